#pragma once

#include "Core/Entities/DragCommandGroup.h"
#include "Core/Entities/ElementEntity.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <memory>
#include <string>

namespace arch
{
class Plan;
}

namespace engine3D
{
class SceneNode;
}

namespace core
{
// The scene entity of a storey's background plan: one textured rectangle of
// the plan's size, drawn under the drawing at the plan's transform and
// opacity. The image is the project archive's "Plans/plan.webp", or
// "Plans/plan.png" when the archive holds only that. A press, drags and a
// release on a selected plan move it as one undoable step.
//
// The entity hangs its own scene node on the site's root node.
class PlanEntity : public ElementEntity
{
public:
    // The archive entries the image is read from, in the order tried.
    static const char* const kWebpImageEntry;
    static const char* const kPngImageEntry;

    PlanEntity(arch::Plan* plan, StoreyNode* storeyNode);
    // Cancels a drag still under way, clears the lights and deletes the
    // entity's own scene node.
    ~PlanEntity() override;

    PlanEntity* asPlanEntity() override { return this; }
    const PlanEntity* asPlanEntity() const override { return this; }

    // Deletes the rectangle's renderables, then leaves the scene.
    void removedFromScene() override;
    // The plan stays visible whatever is asked.
    void setSubEntitiesVisible(bool) override {}
    bool acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override
    {
        return true;
    }
    void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    bool dragEntered(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override
    {
        return true;
    }
    // A material dropped on the plan is not recorded.
    void dragExited(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    void dropped(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    void dragMoved(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) override {}
    // Transform, then rendering state, then the element entity's update.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    void selected() override;
    void deselected() override;

    // The bound plan (read with dependency recording), or null.
    arch::Plan* plan() const;
    // The plan's opacity; 1 without a plan.
    float planOpacity() const;
    // Clamped to [0, 1] (NaN becomes 0), recorded as an undoable change.
    void setPlanOpacity(float opacity);
    // The plan's current position and scale with no rotation, recorded as an
    // undoable change.
    void resetRotation();
    math::Transform3 transform() const { return mTransform.get(); }
    // Set while the contextual menu scales the plan; the selection contour
    // reads it. Cleared on deselection.
    bool isScaling = false;
    void setIsScaling(bool on) { isScaling = on; }

    SubEntity* planSubEntity() const { return mPlanSubEntity; }
    // The archive path and entry of the image in use; both empty when none
    // could be read.
    const std::string& imageArchive() const { return mImageArchive; }
    const std::string& imageEntry() const { return mImageEntry; }

    math::Transform3 transformBinding();
    unsigned int renderingStateDirtyBinding();

private:
    // Reads the image of the open project into `bytes`, remembering where it
    // came from; an ERROR line when neither entry can be read.
    void readImage(std::string& bytes);
    void createPlanSubEntity();

    math::Transform3 mPressTransform;
    math::Vector3<float> mPressOffset;
    DragCommandGroup mDragGroup;
    SubEntity* mPlanSubEntity = nullptr;
    std::unique_ptr<engine3D::SceneNode> mOwnNode;
    std::string mImageArchive;
    std::string mImageEntry;

    utilities::Property<math::Transform3, PlanEntity, &PlanEntity::transformBinding, &PlanEntity::emptySlot>
        mTransform{this};

public:
    // A change counter whose evaluation applies the layer, the draw order and
    // the opacity.
    utilities::Property<unsigned int, PlanEntity, &PlanEntity::renderingStateDirtyBinding, &PlanEntity::emptySlot>
        renderingStateDirty{this};
};
} // namespace core
