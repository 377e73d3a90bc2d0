/*
 * Places an imported image under a storey and lets its transform and opacity be edited with undo.
 * The public setters push a command holding the old value, the new one and the matching
 * WithoutCommand setter; the constructor and load call those setters directly, so neither leaves
 * an undo step. Load also turns the 2D transform and box of older projects into 3D ones, and since
 * save writes only the current form of the transform, a converted plan is stored in 3D from its
 * next save.
 */
#include "Architecture/Plan.h"

#include "Architecture/Architecture.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"

#include <cmath>

namespace arch
{
Plan::Plan(const math::Transform3& transform, const math::AABB3& box, const math::Vector2<float>& echelle,
           float imageRatio, float opacity, Storey* storey, Id id, const std::string& typeName)
    : Element(storey, id), mTransform(this), mBox(box), mTypeName(typeName), mEchelle(echelle),
      mImageRatio(imageRatio), mOpacity(this, opacity)
{
    setTransformWithoutCommand(transform);
    mType = eElementTypePlan;
    mTypeMask |= 1u << eElementTypePlan;
    // Registration comes last, so that the listeners the storey tells find the transform, box and
    // type already set.
    if (storey)
        storey->registerPlan(this);
}

math::AABB3 Plan::computeWorldAABB() const
{
    // Works on a copy, since mBox must stay in the plan's own space for the next call.
    math::AABB3 world = mBox;
    world.transform(transform());
    return world;
}

void Plan::setTransform(const math::Transform3& transform)
{
    // The command is given the plan's id rather than a pointer to it. The plan must belong to an
    // architecture by now, as that is where the command goes.
    Architecture* owner = architecture();
    owner->pushCommand(new SetPropertyCommand<Plan, const math::Transform3&>(
        mId, &Plan::setTransformWithoutCommand, this->transform(), transform, owner));
}

void Plan::setOpacity(float opacity)
{
    Architecture* owner = architecture();
    owner->pushCommand(
        new SetPropertyCommand<Plan, float>(mId, &Plan::setOpacityWithoutCommand, this->opacity(), opacity, owner));
}

void Plan::load(const proto::arch::Plan& message)
{
    mTypeName = message.type_name();
    // A plan registered before its load (the storey creates it from the
    // entry's snapshot, settling a clash of ids there) keeps the id it is
    // registered under: reading the entry's id again would leave the
    // registry naming an id the plan no longer has.
    const Id registered = getId();
    // Registered means that looking the id up gives this very plan; an element that merely shares
    // the id does not count.
    const bool isRegistered = architecture() && registered.isValid() && architecture()->element(registered) == this;
    Element::load(message.super());
    if (isRegistered)
        mId = registered;
    if (message.has_deprecated_transform2())
    {
        // Projects of the 2D era placed the plan by a turn in the plane at
        // the storey's altitude.
        const proto::math::Transform2f& old = message.deprecated_transform2();
        const float angle =
            static_cast<float>(std::atan2(static_cast<double>(old.orientation().s()),
                                          static_cast<double>(old.orientation().c())));
        // A quaternion for a turn about the vertical axis holds the cosine and sine of half the
        // angle: a stored sine of 1 and cosine of 0 give a quarter turn, so the rotation becomes
        // about (0.707, 0, 0, 0.707).
        const float half = angle / 2.0f;
        math::Transform3 converted;
        converted.position = math::Vector3<float>(old.position().x(), old.position().y(),
                                                  message.super().deprecated_altitude());
        converted.rotation = math::Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half));
        // The 2D form has no vertical scale, so 1 leaves heights unchanged.
        converted.scale = math::Vector3<float>(old.scale().x(), old.scale().y(), 1.0f);
        setTransformWithoutCommand(converted);
    }
    else
    {
        math::Transform3 stored;
        stored.fromMessage(message.transform());
        setTransformWithoutCommand(stored);
    }
    // Without the old field the box the plan was constructed with stays; with it, the box is flat,
    // at height 0 of the plan's own space.
    if (message.has_deprecated_aabb2())
    {
        const proto::math::AABB2f& old = message.deprecated_aabb2();
        mBox = math::AABB3(math::Vector3<float>(old.minimum().x(), old.minimum().y(), 0.0f),
                           math::Vector3<float>(old.maximum().x(), old.maximum().y(), 0.0f));
    }
    mEchelle.fromMessage(message.echelle());
    mImageRatio = message.imageratio();
    setOpacityWithoutCommand(message.opacity());
}

void Plan::save(proto::arch::Plan& message) const
{
    Element::save(*message.mutable_super());
    transform().toMessage(*message.mutable_transform());
    message.set_type_name(mTypeName);
    mEchelle.toMessage(*message.mutable_echelle());
    message.set_imageratio(mImageRatio);
    message.set_opacity(opacity());
}
} // namespace arch
