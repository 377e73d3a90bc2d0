/*
 * Fills a comment snapshot either with the default colour and the unnumbered mark, or with the
 * values of an existing comment.
 */
#include "Architecture/CommentSnapshot.h"

#include "Architecture/Comment.h"

namespace arch
{
CommentSnapshot::CommentSnapshot()
    : ElementSnapshot(eElementTypeComment), color(Comment::DEFAULT_COLOR), number(Comment::UNNUMBERED)
{
}

CommentSnapshot::CommentSnapshot(const Comment& comment)
    : ElementSnapshot(comment), position(comment.getPosition()), text(comment.getText()),
      color(comment.getColor()), number(comment.getNumber())
{
}
} // namespace arch
