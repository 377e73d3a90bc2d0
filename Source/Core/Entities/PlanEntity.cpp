/*
 * Shows a storey's background plan as a textured rectangle and lets the user move it. The
 * constructor reads the image from the open project's archive, builds the rectangle on a node of
 * its own and gives it the texture. Two lazily evaluated properties then carry the bound plan's
 * state into the scene: one copies the transform to the node, the other applies layer, draw order
 * and opacity. A drag changes the plan itself, never the node, so the picture follows through the
 * transform property. The press must come first, since it records the start transform and offset
 * on which each drag step builds.
 */
#include "Core/Entities/PlanEntity.h"

#include "Architecture/Plan.h"
#include "Core/Application/Application.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <cfloat>
#include <vector>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;

// The rectangle lies this far above the plan's origin.
constexpr float kPlanLift = 0.01f;
// Render flags of the rectangle: the first in the 2D mode, the second in every other mode.
constexpr uint16_t kLayer2D = 8;
constexpr uint16_t kLayerOther = 32;
const char* const kPlanName = "Plan";

// Marks the press offset as unset; it holds this value from construction to the first press and
// again after each release.
V3 noPress()
{
    return V3(FLT_MAX, FLT_MAX, FLT_MAX);
}
} // namespace

const char* const PlanEntity::kWebpImageEntry = "Plans/plan.webp";
const char* const PlanEntity::kPngImageEntry = "Plans/plan.png";

PlanEntity::PlanEntity(arch::Plan* plan, StoreyNode* storeyNode)
    : ElementEntity(plan, storeyNode), mPressOffset(noPress())
{
    std::string bytes;
    // Read before the texture is set below, because reading also fills in the archive and entry
    // names that form the texture's cache key.
    readImage(bytes);

    // The member owns the node, while the base class is only given the bare pointer.
    mOwnNode.reset(createSiteChildNode());
    setSceneNode(mOwnNode.get());
    const bool current = isOnCurrentStorey();
    setSelectable(current);

    createPlanSubEntity();
    engine3D::Material& material = *mPlanSubEntity->material();
    material.setShaderProgram("DiffuseColorTexture");
    material.setDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
    // The texture is cached under the archive and the entry: a plan of
    // another project must never be served from a texture still alive.
    if (bytes.empty())
        material.setDiffuseTextureFromImage(std::string(), std::string(), true, false);
    else
        material.setDiffuseTextureFromImage(mImageArchive + "/" + mImageEntry, bytes, true, false);
    mPlanSubEntity->setFlag3(current);
    mPlanSubEntity->setVisible(true);
}

PlanEntity::~PlanEntity()
{
    mDragGroup.cancel();
    clearLights();
    // The base class lets go of the node before the next line deletes it, so no pointer to a dead
    // node is left behind.
    setSceneNode(nullptr);
    mOwnNode.reset();
}

void PlanEntity::readImage(std::string& bytes)
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::installed();
    const std::string archive = paths ? paths->getOpenProjectArchive() : std::string();
    if (!archive.empty())
    {
        // Plans imported as PNG are stored under their own name.
        for (const char* entry : {kWebpImageEntry, kPngImageEntry})
        {
            // Each attempt reads into its own string, so a failed or partial read never reaches
            // the caller's bytes.
            std::string read;
            if (platform::FileHelper::readFileFromArchive(archive, entry, read, false,
                                                           platform::FileHelper::kMaxImageEntryBytes) &&
                !read.empty())
            {
                bytes.swap(read);
                mImageArchive = archive;
                mImageEntry = entry;
                return;
            }
        }
    }
    // Reached when no project is open as well as when both entries fail or are empty. The bytes
    // then stay empty and the constructor falls back to a texture without a source.
    utilities::log(eLogLevelError, __FILE__, __LINE__, "Error loading '%s' or '%s' from '%s'", "plan.webp",
                   "plan.png", archive.c_str());
}

void PlanEntity::createPlanSubEntity()
{
    const arch::Plan* bound = plan();
    const math::Vector2<float> echelle = bound ? bound->echelle() : math::Vector2<float>(1.0f, 1.0f);
    mPlanSubEntity = createSubEntity(kPlanName);
    // The screen's density never enters: the plan's size in the scene is the
    // scale against which walls are traced.
    const float hx = echelle.x * 0.5f;
    // Half sizes centre the rectangle on the plan's origin: a size of 10 by 8 gives corners from
    // (-5, -4) to (5, 4).
    const float hy = echelle.y * 0.5f;
    engine3D::DynamicStorage storage;
    storage.addTexturedQuad({V3(-hx, -hy, kPlanLift), V3(hx, -hy, kPlanLift), V3(hx, hy, kPlanLift),
                             V3(-hx, hy, kPlanLift)},
                            {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
    // GL buffers are asked for only when a render engine exists, so the entity can also be built
    // without one.
    const bool withGL = engine3D::RenderEngine::instance() != nullptr;
    auto* renderable = new engine3D::Renderable(kPlanName);
    renderable->setVertexData(storage.createVertexData(false, withGL, false).release(), true);
    mPlanSubEntity->addRenderable(renderable);
    mPlanSubEntity->setPickable(true);
    const Application* application = Application::instance();
    renderable->setScene(application ? application->architectureScene() : nullptr);
}

void PlanEntity::removedFromScene()
{
    // The renderables go first, while the entity is still part of the scene.
    if (mPlanSubEntity)
        mPlanSubEntity->clearRenderables();
    ElementEntity::removedFromScene();
}

arch::Plan* PlanEntity::plan() const
{
    arch::Element* bound = element();
    return bound ? bound->asPlan() : nullptr;
}

float PlanEntity::planOpacity() const
{
    const arch::Plan* bound = plan();
    return bound ? bound->opacity() : 1.0f;
}

void PlanEntity::setPlanOpacity(float opacity)
{
    // Written so that a NaN, which fails every comparison, becomes 0.
    const float clamped = opacity > 0.0f ? (opacity > 1.0f ? 1.0f : opacity) : 0.0f;
    if (arch::Plan* bound = plan())
        bound->setOpacity(clamped);
}

void PlanEntity::resetRotation()
{
    arch::Plan* bound = plan();
    if (!bound)
        return;
    // From the current transform: a plan never pressed in this session keeps
    // its place and size.
    const math::Transform3& current = bound->transform();
    bound->setTransform(math::Transform3(current.position, math::Quaternion::IDENTITY, current.scale));
}

void PlanEntity::pressed(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    const arch::Plan* bound = plan();
    if (!bound)
        return;
    mPressTransform = bound->transform();
    // The offset keeps the grabbed point under the pointer. With the plan at (2, 3) and a press at
    // (5, 5) it is (-3, -2), so a drag to (6, 5) puts the plan at (3, 3).
    mPressOffset = mPressTransform.position - point;
    if (isSelected())
        mDragGroup.begin("PlanEntity::pressed drag begin");
}

bool PlanEntity::dragged(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    // Without a group of its own (the plan was not selected at the press)
    // the undo below would empty whatever group someone else has open.
    if (!mDragGroup.isOpen())
        return false;
    // The previous drag step is undone before the new one is set, so the group holds one move from
    // the start transform instead of a chain of small ones.
    DragCommandGroup::undoCurrent();
    if (arch::Plan* bound = plan())
        bound->setTransform(
            math::Transform3(point + mPressOffset, mPressTransform.rotation, mPressTransform.scale));
    return true;
}

bool PlanEntity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    // The group is finished only if the press opened one; a release on an unselected plan reports
    // itself as not handled.
    const bool handled = mDragGroup.isOpen() && mDragGroup.finish(isElementValid());
    mPressOffset = noPress();
    return handled;
}

void PlanEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // The values are dropped on purpose: reading the properties is what runs their bindings when
    // an input has changed.
    mTransform.get();
    renderingStateDirty.get();
    ElementEntity::updateApplicationEditionModeState(state, dt, flags);
}

void PlanEntity::selected()
{
    setHighlighted(true);
}

void PlanEntity::deselected()
{
    setHighlighted(false);
    isScaling = false;
}

math::Transform3 PlanEntity::transformBinding()
{
    const arch::Plan* bound = plan();
    const math::Transform3 value = bound ? bound->transform() : math::Transform3();
    // The scene node is updated as a side effect of evaluating the property; without a plan it
    // gets the default transform.
    if (engine3D::SceneNode* node = sceneNode.get())
        node->transform.set(value);
    return value;
}

unsigned int PlanEntity::renderingStateDirtyBinding()
{
    const Application* application = Application::instance();
    const EEditionModeState mode = application ? application->getEditionModeState() : eEditionModeState2D;
    if (engine3D::Renderable* renderable = mPlanSubEntity ? mPlanSubEntity->renderable(0) : nullptr)
    {
        const bool plan2D = mode == eEditionModeState2D;
        renderable->setRenderFlags(plan2D ? kLayer2D : kLayerOther);
        // The draw order is raised only in 2D, where the rectangle shares its view with the flat
        // drawing.
        renderable->renderOrder = plan2D ? 1u : 0u;
    }
    if (const arch::Plan* bound = plan())
        mPlanSubEntity->setOpacity(bound->opacity());
    return nextRebuildCount(renderingStateDirty);
}
} // namespace core
