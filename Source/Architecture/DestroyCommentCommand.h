#pragma once

#include "Architecture/CommentSnapshot.h"
#include "Architecture/ElementCommand.h"

namespace arch
{
class Comment;
class Storey;

// Destroys a comment on redo and builds it again from its snapshot, under
// its id, on undo.
class DestroyCommentCommand : public ElementCommand
{
public:
    DestroyCommentCommand(Comment* comment, Storey* storey);

    void redo() override;
    void undo() override;

private:
    CommentSnapshot mSnapshot;
    Storey* mStorey;
    // The comment the command was built from, until the first redo; later
    // runs find the re-created comment by id.
    Comment* mComment;
};
} // namespace arch
