/*
 * Stores a wire's two points and keeps its valid flag in step with them. An edit through setPoints
 * becomes a command built on setPointsWithoutCommand, which load calls directly, so loading adds
 * no undo step. Both that method and the constructors finish with updateValidity.
 */
#include "Architecture/Wire.h"

#include "Architecture/Architecture.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"

namespace arch
{
// Both points start at the origin, so a new wire has zero length and is invalid until longer
// points are stored.
Wire::Wire(Storey* storey, Id id)
    : Element(storey, id), mStartPoint(this, math::Vector3<float>(0.0f)), mEndPoint(this, math::Vector3<float>(0.0f))
{
    mType = eElementTypeWire;
    mTypeMask |= 1u << eElementTypeWire;
    // Listeners hear of the wire with a flag that already matches its points.
    updateValidity();
    if (storey)
        storey->registerWire(this);
}

Wire::Wire(Storey* storey)
    : Element(storey, Id::INVALID), mStartPoint(this, math::Vector3<float>(0.0f)),
      mEndPoint(this, math::Vector3<float>(0.0f))
{
    mType = eElementTypeWire;
    mTypeMask |= 1u << eElementTypeWire;
    updateValidity();
}

math::AABB3 Wire::computeWorldAABB() const
{
    math::AABB3 box;
    box.merge(getStartPoint());
    box.merge(getEndPoint());
    return box;
}

void Wire::setPoints(const math::Vector3<float>& start, const math::Vector3<float>& end)
{
    const Points current(mStartPoint.value(), mEndPoint.value());
    const Points points(start, end);
    if (points == current)
        return;
    // A real change needs an owning architecture, since the command is pushed there.
    Architecture* owner = architecture();
    owner->pushCommand(
        new SetPropertyCommand<Wire, const Points&>(mId, &Wire::setPointsWithoutCommand, current, points, owner));
}

void Wire::setPointsWithoutCommand(const Points& points)
{
    mStartPoint.set(points.first);
    mEndPoint.set(points.second);
    // Runs after both points are stored; earlier, the span would mix an old point with a new one.
    updateValidity();
}

void Wire::updateValidity()
{
    // Comparing squares avoids a root: length 0.5 gives 0.25 and passes, 0.1 gives 0.01 and fails.
    const math::Vector3<float> span = mEndPoint.value() - mStartPoint.value();
    setValid(span.squaredLength() >= MIN_SQUARED_LENGTH);
}

void Wire::load(const proto::arch::Wire& message)
{
    Element::load(message.super());
    Points points;
    points.first.fromMessage(message.start_point());
    points.second.fromMessage(message.end_point());
    setPointsWithoutCommand(points);
}

void Wire::save(proto::arch::Wire& message) const
{
    Element::save(*message.mutable_super());
    getStartPoint().toMessage(*message.mutable_start_point());
    getEndPoint().toMessage(*message.mutable_end_point());
}
} // namespace arch
