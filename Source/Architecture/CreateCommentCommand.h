#pragma once

#include "Architecture/CommentSnapshot.h"
#include "Architecture/ElementCommand.h"

namespace arch
{
class Storey;

// Builds a comment from its snapshot on redo and destroys it on undo.
class CreateCommentCommand : public ElementCommand
{
public:
    // The snapshot must carry the comment's id.
    CreateCommentCommand(const CommentSnapshot& snapshot, Storey* storey);

    void redo() override;
    void undo() override;

private:
    CommentSnapshot mSnapshot;
    Storey* mStorey;
};
} // namespace arch
