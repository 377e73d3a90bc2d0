#pragma once

#include "Architecture/Element.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"

#include <string>

namespace proto
{
namespace arch
{
class Plan;
}
} // namespace proto

namespace arch
{
// The background plan of a storey: an imported image laid under the
// drawing. The model keeps where the image lies, its extent in its own
// space, its scale and aspect ratio and how opaque it is drawn; the image
// itself is a project file that the scene loads and draws.
class Plan : public Element
{
public:
    // Registers the plan with the storey, which tells the listeners.
    Plan(const math::Transform3& transform, const math::AABB3& box, const math::Vector2<float>& echelle,
         float imageRatio, float opacity, Storey* storey, Id id, const std::string& typeName);

    Plan* asPlan() override { return this; }
    const Plan* asPlan() const override { return this; }
    // The box under the transform; an empty box stays empty.
    math::AABB3 computeWorldAABB() const override;

    const math::Transform3& transform() const { return mTransform.get(); }
    float opacity() const { return mOpacity.get(); }
    const math::AABB3& box() const { return mBox; }
    const std::string& typeName() const { return mTypeName; }
    const math::Vector2<float>& echelle() const { return mEchelle; }
    float imageRatio() const { return mImageRatio; }

    // Undoable; a command is recorded even for the current value.
    void setTransform(const math::Transform3& transform);
    void setOpacity(float opacity);
    // Store and notify only on a change.
    void setTransformWithoutCommand(const math::Transform3& transform) { mTransform.set(transform); }
    void setOpacityWithoutCommand(float opacity) { mOpacity.set(opacity); }

    // Reads the old 2D forms of transform and box where present.
    void load(const proto::arch::Plan& message);
    // Writes no deprecated field and no box.
    void save(proto::arch::Plan& message) const;

private:
    utilities::BasicProperty<math::Transform3, Plan, &Plan::emptySlot> mTransform;
    math::AABB3 mBox;
    std::string mTypeName;
    math::Vector2<float> mEchelle;
    float mImageRatio;
    utilities::BasicProperty<float, Plan, &Plan::emptySlot> mOpacity;
};
} // namespace arch
