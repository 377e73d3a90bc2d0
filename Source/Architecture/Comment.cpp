/*
 * Implements a comment's properties, their undoable setters and its storage in a message. The
 * public setters go through pushChange(), which wraps the matching setter without command,
 * together with the old and new value, in a command. Loading calls those plain setters directly,
 * so it leaves nothing to undo.
 */
#include "Architecture/Comment.h"

#include "Architecture/Architecture.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"

namespace arch
{
const math::Vector4<float> Comment::DEFAULT_COLOR(0.0f, 0.34f, 0.78f, 1.0f);

Comment::Comment(Storey* storey, Id id)
    : Element(storey, id), mPosition(this, math::Vector3<float>(0.0f)), mText(this), mColor(this, DEFAULT_COLOR),
      mNumber(this, UNNUMBERED)
{
    mType = eElementTypeComment;
    mTypeMask |= 1u << eElementTypeComment;
    // Comes last, so that the type and the properties are already set when the storey sees the
    // comment.
    if (storey)
        storey->registerComment(this);
}

Comment::Comment(Storey* storey)
    : Element(storey, Id::INVALID), mPosition(this, math::Vector3<float>(0.0f)), mText(this),
      mColor(this, DEFAULT_COLOR), mNumber(this, UNNUMBERED)
{
    mType = eElementTypeComment;
    mTypeMask |= 1u << eElementTypeComment;
}

math::AABB3 Comment::computeWorldAABB() const
{
    math::AABB3 box;
    box.merge(getPosition());
    return box;
}

// Value is the setter's parameter type, such as a const reference, and Stored the plain type of
// the property; they are separate so that both can be deduced.
template <typename Value, typename Stored>
void Comment::pushChange(void (Comment::*setter)(Value), const Stored& current, const Stored& value)
{
    if (value == current)
        return;
    Architecture* owner = architecture();
    // The command gets the comment's id, not its address. For a new comment, setNumber(3) records
    // UNNUMBERED as the old value and 3 as the new one; a second setNumber(3) stops at the test
    // above. The owner is used unchecked, so a changed value requires a comment that belongs to an
    // architecture.
    owner->pushCommand(new SetPropertyCommand<Comment, Value>(mId, setter, current, value, owner));
}

void Comment::setPosition(const math::Vector3<float>& position)
{
    pushChange(&Comment::setPositionWithoutCommand, mPosition.value(), position);
}

void Comment::setText(const std::string& text)
{
    pushChange(&Comment::setTextWithoutCommand, mText.value(), text);
}

void Comment::setColor(const math::Vector4<float>& color)
{
    pushChange(&Comment::setColorWithoutCommand, mColor.value(), color);
}

void Comment::setNumber(int number)
{
    pushChange(&Comment::setNumberWithoutCommand, mNumber.value(), number);
}

void Comment::load(const proto::arch::Comment& message)
{
    Element::load(message.super());
    math::Vector3<float> position;
    position.fromMessage(message.position());
    setPositionWithoutCommand(position);
    setTextWithoutCommand(message.text());
    math::Vector4<float> color;
    color.fromMessage(message.color());
    setColorWithoutCommand(color);
    setNumberWithoutCommand(message.number());
}

void Comment::save(proto::arch::Comment& message) const
{
    Element::save(*message.mutable_super());
    getPosition().toMessage(*message.mutable_position());
    message.set_text(getText());
    getColor().toMessage(*message.mutable_color());
    message.set_number(getNumber());
}
} // namespace arch
