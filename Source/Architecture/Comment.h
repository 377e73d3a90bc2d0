#pragma once

#include "Architecture/Element.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Utilities/BasicProperty.h"

#include <climits>
#include <string>

namespace proto
{
namespace arch
{
class Comment;
}
} // namespace proto

namespace arch
{
// A numbered note pinned into the building: a point, a text, a colour and
// its number in the storey's numbering (1, 2, 3 ...).
class Comment : public Element
{
public:
    static const math::Vector4<float> DEFAULT_COLOR;
    // A comment's number until the storey renumbers it: it sorts last.
    static constexpr int UNNUMBERED = INT_MAX;

    // Built by the storey; registers itself with it, which tells the listeners.
    Comment(Storey* storey, Id id);
    // Built for loading: not registered, no id until load.
    explicit Comment(Storey* storey);

    Comment* asComment() override { return this; }
    const Comment* asComment() const override { return this; }
    // The box of the single point where the comment is pinned.
    math::AABB3 computeWorldAABB() const override;

    const math::Vector3<float>& getPosition() const { return mPosition.get(); }
    const std::string& getText() const { return mText.get(); }
    const math::Vector4<float>& getColor() const { return mColor.get(); }
    int getNumber() const { return mNumber.get(); }

    // Undoable; an unchanged value adds no command.
    void setPosition(const math::Vector3<float>& position);
    void setText(const std::string& text);
    void setColor(const math::Vector4<float>& color);
    void setNumber(int number);

    void setPositionWithoutCommand(const math::Vector3<float>& position) { mPosition.set(position); }
    void setTextWithoutCommand(const std::string& text) { mText.set(text); }
    void setColorWithoutCommand(const math::Vector4<float>& color) { mColor.set(color); }
    void setNumberWithoutCommand(int number) { mNumber.set(number); }

    // Absent fields read as the message defaults: position and colour zero,
    // empty text, number 0.
    void load(const proto::arch::Comment& message);
    // Writes all five fields.
    void save(proto::arch::Comment& message) const;

private:
    template <typename Value, typename Stored>
    void pushChange(void (Comment::*setter)(Value), const Stored& current, const Stored& value);

    utilities::BasicProperty<math::Vector3<float>, Comment, &Comment::emptySlot> mPosition;
    utilities::BasicProperty<std::string, Comment, &Comment::emptySlot> mText;
    utilities::BasicProperty<math::Vector4<float>, Comment, &Comment::emptySlot> mColor;
    utilities::BasicProperty<int, Comment, &Comment::emptySlot> mNumber;
};
} // namespace arch
