/*
 * Creates a comment from a stored snapshot on redo and destroys it on undo. The snapshot's id
 * becomes the command's element id, which is how undo finds the comment again.
 */
#include "Architecture/CreateCommentCommand.h"

#include "Architecture/ECommandKind.h"
#include "Architecture/Storey.h"

namespace arch
{
CreateCommentCommand::CreateCommentCommand(const CommentSnapshot& snapshot, Storey* storey)
    : ElementCommand(eCommandKindCreateComment, snapshot.id, storey->architecture()), mSnapshot(snapshot),
      mStorey(storey)
{
}

void CreateCommentCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    mStorey->createCommentWithoutCommand(mSnapshot);
}

void CreateCommentCommand::undo()
{
    // If the id finds nothing, undo only reports it and still runs the base undo.
    if (Comment* comment = mStorey->comment(mElementId))
        mStorey->destroyCommentWithoutCommand(comment);
    else
        reportMissing("undo");
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
