/*
 * Destroys a comment on redo and creates it again on undo. The constructor copies the comment into
 * a snapshot while it still exists, and undo builds from that copy.
 */
#include "Architecture/DestroyCommentCommand.h"

#include "Architecture/Comment.h"
#include "Architecture/ECommandKind.h"
#include "Architecture/Storey.h"

namespace arch
{
DestroyCommentCommand::DestroyCommentCommand(Comment* comment, Storey* storey)
    : ElementCommand(eCommandKindDestroyComment, comment->getId(), storey->architecture()), mSnapshot(*comment),
      mStorey(storey), mComment(comment)
{
}

void DestroyCommentCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    Comment* comment = mComment ? mComment : mStorey->comment(mElementId);
    // Cleared before the destruction, so a later redo looks up the id instead of using the old
    // pointer.
    mComment = nullptr;
    if (comment)
        mStorey->destroyCommentWithoutCommand(comment);
    else
        reportMissing("redo");
}

void DestroyCommentCommand::undo()
{
    mStorey->createCommentWithoutCommand(mSnapshot);
    utilities::UndoCommandGroup::undo();
}
} // namespace arch
