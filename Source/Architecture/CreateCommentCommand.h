#pragma once

#include "Architecture/CommentSnapshot.h"
#include "Architecture/CreateElementCommand.h"
#include "Architecture/ECommandKind.h"

namespace arch
{
using CreateCommentCommand =
    CreateElementCommand<Comment, CommentSnapshot, eCommandKindCreateComment, &Storey::createCommentWithoutCommand,
                         &Storey::comment, &Storey::destroyCommentWithoutCommand>;
} // namespace arch
