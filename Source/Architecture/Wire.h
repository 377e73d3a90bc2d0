#pragma once

#include "Architecture/Element.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"

#include <utility>

namespace proto
{
namespace arch
{
class Wire;
}
} // namespace proto

namespace arch
{
// An electrical wire drawn as one straight segment between two points. It
// is valid exactly while it is at least 0.2 long: the flag follows the
// points whenever they are stored, so undo, redo and loading keep it right.
class Wire : public Element
{
public:
    using Points = std::pair<math::Vector3<float>, math::Vector3<float>>;

    // The single-precision square of 0.2: shorter wires are invalid.
    static constexpr float MIN_SQUARED_LENGTH = 0.040000003f;

    // Built by the storey; registers itself with it, which tells the listeners.
    Wire(Storey* storey, Id id);
    // Built for loading: not registered, no id until load.
    explicit Wire(Storey* storey);

    Wire* asWire() override { return this; }
    const Wire* asWire() const override { return this; }
    // The smallest box holding both points.
    math::AABB3 computeWorldAABB() const override;

    const math::Vector3<float>& getStartPoint() const { return mStartPoint.get(); }
    const math::Vector3<float>& getEndPoint() const { return mEndPoint.get(); }

    // Undoable: both points change in one command; unchanged points add none.
    void setPoints(const math::Vector3<float>& start, const math::Vector3<float>& end);
    // Stores each point that differs, then sets the valid flag from the length.
    void setPointsWithoutCommand(const Points& points);

    // A missing point reads as (0, 0, 0).
    void load(const proto::arch::Wire& message);
    // Writes all three fields.
    void save(proto::arch::Wire& message) const;

private:
    void updateValidity();

    utilities::BasicProperty<math::Vector3<float>, Wire, &Wire::emptySlot> mStartPoint;
    utilities::BasicProperty<math::Vector3<float>, Wire, &Wire::emptySlot> mEndPoint;
};
} // namespace arch
