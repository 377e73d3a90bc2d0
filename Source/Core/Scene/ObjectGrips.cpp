/*
 * Turns drags of the rotate handle into transforms of the selected objects and plans, and builds,
 * colours, shows and dismantles the decoration around them. A press empties the open command group
 * and fixes the pivot. Moves undo the previous step and apply the angle measured from the press,
 * and the release checks the objects and undoes the group if one ended invalid. mRotationPivot and
 * mSnapSuppressed carry the drag from press to release, so the three calls must come in that
 * order. The decoration's members exist between addedToScene and tearDown, and code that can run
 * outside that span tests them for null.
 */
#include "Core/Scene/ObjectGrips.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Plan.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/Grid.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/RotateGrip.h"
#include "Core/Scene/ScaleGrip.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Math/AABB3.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"

#include <cmath>
#include <limits>

namespace core
{
namespace
{
using GripV3 = math::Vector3<float>;

const char* const kTranslateGripTexture = "controlPoint.webp";
constexpr float kTranslateGripSize = 37.5f;
constexpr int kTranslateGripShape = 2;
// Dimension line kinds and colour schemes, in member order.
constexpr int kDimensionKinds[] = {0, 1, 3, 4, 5, 6};
// Read in parallel with kDimensionKinds: position 2 gives a line of kind 3 with scheme 5. Both
// arrays need kDimensionCount entries.
constexpr int kDimensionSchemes[] = {3, 3, 5, 5, 5, 5};
constexpr float kOverlayAlpha = 0.2f;

// The yaw of the rotation about +z.
float yawOfRotation(const math::Quaternion& q)
{
    // For a pure turn a about +z, w = cos(a/2) and z = sin(a/2), so the arguments reduce to sin(a)
    // and cos(a). The result lies in [-pi, pi].
    return std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}

// The nearest multiple of the step.
float snapToStep(float value, float step)
{
    // Adding a half before floor rounds to the nearest step on both sides of zero, where a plain
    // cast would round towards zero. With a step of 0.2618, 0.4 gives floor(2.03) = 2 steps and
    // -0.4 gives floor(-1.03) = -2 steps. An exact half goes up.
    return static_cast<float>(static_cast<long long>(std::floor(value / step + 0.5f))) * step;
}

void undoOpenCommandGroup()
{
    // Puts the elements back to their state at the press, so callers must do this before they read
    // any transform.
    if (Application* application = Application::instance())
        application->commandGroupController().undoCurrentCommandGroup();
}

bool hasOpenCommandGroup()
{
    const Application* application = Application::instance();
    return application && application->hasCommandGroup();
}

bool isGridSnapOn()
{
    const SceneManager* scene = SceneManager::instance();
    const Grid* grid = scene ? scene->grid() : nullptr;
    // Without a scene manager or a grid, snapping counts as off.
    return grid && grid->isSnapEnabled();
}

void setPartColour(SubEntity* part, const math::Vector4<float>& colour)
{
    // The contour parts are null until addedToScene creates them, and the colour binding can be
    // evaluated before that.
    if (part && part->material())
        part->material()->setDiffuseColor(colour.x, colour.y, colour.z, colour.w);
}

// Keeps an object only when its placement, with the records it holds now,
// is one it may be left at.
bool acceptsCurrentPlacement(const arch::Object& object)
{
    return object.isPlacementValid(object.constraints2());
}
} // namespace

SceneManager::ObjectGrips::ObjectGrips() : Entity(eKindElement)
{
}

SceneManager::ObjectGrips::~ObjectGrips()
{
    // Harmless after removedFromScene, since tearDown skips members that are already gone.
    tearDown();
}

engine3D::SceneNode* SceneManager::ObjectGrips::createChildNode()
{
    // mNodes owns the node and the parent only links to it. The raw pointer handed out survives
    // growth of the vector, because only the unique_ptrs move.
    mNodes.push_back(std::make_unique<engine3D::SceneNode>());
    engine3D::SceneNode* node = mNodes.back().get();
    if (engine3D::SceneNode* parent = sceneNode.value())
        parent->addChild(node);
    return node;
}

void SceneManager::ObjectGrips::addedToScene()
{
    Entity::addedToScene();
    // A second call must not leave the first set of members behind.
    tearDown();

    mGripNode = createChildNode();
    mRotateGrip = std::make_unique<RotateGrip>(this);
    mRotateGrip->attachTo(mGripNode);

    mTranslateGripNode = createChildNode();
    mTranslateGrip = std::make_unique<TranslateGrip>(kTranslateGripShape, kTranslateGripTexture, kTranslateGripSize);
    mTranslateGrip->addedToScene();
    mTranslateGripNode->attachObject(mTranslateGrip.get());

    // Position and direction code differ: position 5 holds code 6, position 6 code 5 and position
    // 9 code 17. scaleGrip() takes the position.
    for (size_t i = 0; i < kScaleGripCount; ++i)
    {
        mScaleGripNodes[i] = createChildNode();
        mScaleGrips[i] = std::make_unique<ScaleGrip>(kScaleGripIndices[i], this);
        mScaleGrips[i]->attachTo(mScaleGripNodes[i]);
    }

    mContourFill = createSubEntity("selectionContourFill");
    mContourStroke = createSubEntity("selectionContourStroke");
    mContourFillOverlay = createSubEntity("selectionContourFillOverlay");
    mContourStrokeOverlay = createSubEntity("selectionContourStrokeOverlay");
    for (SubEntity* part : {mContourFill, mContourStroke, mContourFillOverlay, mContourStrokeOverlay})
        part->material()->setShaderProgram("DiffuseColor");
    // The strokes get their fixed black here; the fills wait for the skin's accent colour in
    // renderingStateDirtyBinding.
    setPartColour(mContourStroke, {0.0f, 0.0f, 0.0f, 1.0f});
    mContourStroke->material()->setLineWidth(1.0f);
    setPartColour(mContourStrokeOverlay, {0.0f, 0.0f, 0.0f, kOverlayAlpha});
    mContourStrokeOverlay->material()->setLineWidth(1.0f);

    mDimensionNodeA = createChildNode();
    mDimensionNodeB = createChildNode();
    for (size_t i = 0; i < kDimensionCount; ++i)
    {
        mDimensions[i] = std::make_unique<ObjectCotationEntity>();
        ObjectCotationEntity& line = *mDimensions[i];
        line.createSubEntities(kDimensionKinds[i], kDimensionSchemes[i]);
        // The first two lines, width and depth, hang under node A with frames that cannot be
        // picked; the four distance lines hang under node B.
        if (i < 2)
            line.setFramePickable(false);
        (i < 2 ? mDimensionNodeA : mDimensionNodeB)->attachObject(&line);
        line.addedToScene();
    }
    // Nothing shows until the selection asks for it.
    setAllVisible(false, nullptr);
}

void SceneManager::ObjectGrips::removedFromScene()
{
    tearDown();
    Entity::removedFromScene();
}

void SceneManager::ObjectGrips::tearDown()
{
    // Handles and lines go before mNodes is cleared, because they hang under those nodes. The move
    // handle and the lines are entities and are told that they leave the scene before they are
    // deleted.
    mRotateGrip.reset();
    if (mTranslateGrip)
        mTranslateGrip->removedFromScene();
    mTranslateGrip.reset();
    for (std::unique_ptr<ScaleGrip>& grip : mScaleGrips)
        grip.reset();
    for (std::unique_ptr<ObjectCotationEntity>& line : mDimensions)
    {
        if (line)
            line->removedFromScene();
        line.reset();
    }
    // A node leaves its parent as it goes; the handles under it went first.
    mNodes.clear();
    // These pointed into mNodes and would dangle from here on.
    mGripNode = nullptr;
    mTranslateGripNode = nullptr;
    mScaleGripNodes.fill(nullptr);
    mDimensionNodeA = nullptr;
    mDimensionNodeB = nullptr;
}

void SceneManager::ObjectGrips::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // Reading the two properties evaluates their bindings if something they recorded has changed;
    // the values are not needed. This comes first so that the handles are coloured and placed
    // before they take their own step.
    renderingStateDirty.get();
    dirty.get();
    if (mRotateGrip)
        mRotateGrip->update(state, dt, flags);
    for (const std::unique_ptr<ScaleGrip>& grip : mScaleGrips)
        if (grip)
            grip->update(state, dt, flags);
    if (mTranslateGrip)
        mTranslateGrip->updateApplicationEditionModeState(state, dt, flags);
    for (const std::unique_ptr<ObjectCotationEntity>& line : mDimensions)
        if (line)
            line->updateApplicationEditionModeState(state, dt, flags);
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

void SceneManager::ObjectGrips::setAllVisible(bool visible, ObjectEntity* objectEntity)
{
    if (mRotateGrip)
        mRotateGrip->setVisible(visible);
    if (mTranslateGrip)
        mTranslateGrip->setSubEntitiesVisible(visible);
    for (const std::unique_ptr<ScaleGrip>& grip : mScaleGrips)
        if (grip)
            grip->setVisible(visible);
    for (SubEntity* part : {mContourFill, mContourStroke, mContourFillOverlay, mContourStrokeOverlay})
        if (part)
            part->setVisible(visible);
    for (const std::unique_ptr<ObjectCotationEntity>& line : mDimensions)
    {
        if (!line)
            continue;
        // Set for hidden lines too, so that hiding with a null entity also makes them let go of
        // the object they measured.
        line->setObjectEntity(objectEntity);
        line->setSubEntitiesVisible(visible);
    }
}

ScaleGrip* SceneManager::ObjectGrips::scaleGrip(size_t position) const
{
    return position < kScaleGripCount ? mScaleGrips[position].get() : nullptr;
}

ObjectCotationEntity* SceneManager::ObjectGrips::dimension(size_t position) const
{
    return position < kDimensionCount ? mDimensions[position].get() : nullptr;
}

// Kind 3 gives position 2 and kind 6 position 5, matching kDimensionKinds. The size lines, kinds 0
// and 1, give null here and are reached through dimension().
ObjectCotationEntity* SceneManager::ObjectGrips::cotationEntity(int kind) const
{
    // Kinds 3 to 6 follow the two size lines.
    return kind >= 3 && kind <= 6 ? dimension(static_cast<size_t>(kind - 1)) : nullptr;
}

unsigned int SceneManager::ObjectGrips::renderingStateDirtyBinding()
{
    const SkinManager* skin = SkinManager::instance();
    if (skin)
    {
        // Read with get() so that a change of accent colour evaluates this binding again.
        const SkinManager::Colour accent = skin->accentuationColor.get();
        setPartColour(mContourFill, accent);
        setPartColour(mContourFillOverlay, {accent.x, accent.y, accent.z, kOverlayAlpha});
    }
    return nextRebuildCount(renderingStateDirty);
}

// The list is filled even when the result is false, and an entry may then have neither an object
// nor a plan. A caller that ignores the result must test both pointers.
bool SceneManager::ObjectGrips::selectedObjectsAndPlans(std::vector<Selected>& selected)
{
    selected.clear();
    const Application* application = Application::instance();
    const ISelectionModel* model = application ? application->selectionModel() : nullptr;
    if (!model)
        return false;
    bool onlyObjectsAndPlans = true;
    for (ElementEntity* entity : model->elementEntitySelections())
    {
        Selected entry;
        entry.entity = entity;
        if (const ObjectEntity* objectEntity = entity ? entity->asObjectEntity() : nullptr)
            entry.object = objectEntity->getObject();
        else if (const PlanEntity* planEntity = entity ? entity->asPlanEntity() : nullptr)
            entry.plan = planEntity->plan();
        // An object or plan entity that has lost its element counts as foreign too.
        if (!entry.object && !entry.plan)
            onlyObjectsAndPlans = false;
        selected.push_back(entry);
    }
    return onlyObjectsAndPlans && !selected.empty();
}

// Rotation ----------------------------------------------------------------------

void SceneManager::ObjectGrips::rotateGripPressed(RotateGrip* grip)
{
    // The result is ignored on purpose: a mixed selection still gets a pivot from the objects and
    // plans in it.
    std::vector<Selected> selected;
    selectedObjectsAndPlans(selected);
    // Several elements turn together without grid snapping. The user's
    // setting is left alone: a rotation that never ends must not turn it
    // off for good.
    mSnapSuppressed = selected.size() > 1;
    if (mSnapSuppressed)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "start rotate");
    // Comes before the boxes are read, so that the pivot is the centre of the state at the press.
    undoOpenCommandGroup();

    math::AABB3 box;
    for (const Selected& entry : selected)
    {
        if (entry.object)
            box.merge(entry.object->aabb());
        else if (entry.plan)
            box.merge(entry.plan->aabb());
    }
    // With no object or plan selected the box stays empty and the pivot is NaN. rotateGripMoved
    // turns nothing in that case, because selectedObjectsAndPlans fails as well.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mRotationPivot = box.isEmpty() ? GripV3(nan, nan, nan) : box.center();
    if (grip)
        grip->setPivot(mRotationPivot);
}

void SceneManager::ObjectGrips::rotateGripMoved(RotateGrip*, float angle)
{
    std::vector<Selected> selected;
    if (!selectedObjectsAndPlans(selected))
        return;
    // The angle counts from the press, not from the last move, so the last step has to go before
    // the transforms are read. Otherwise moves to 0.3 and then 0.5 would add up to 0.8.
    undoOpenCommandGroup();
    const GripV3 pivot = mRotationPivot;
    const bool gridSnap = isGridSnapOn() && !mSnapSuppressed;
    for (const Selected& entry : selected)
    {
        math::Transform3 t = entry.object ? entry.object->transform() : entry.plan->transform();
        const float y0 = yawOfRotation(t.rotation);
        float offset = 0.0f;
        float value = y0 + angle;
        if (entry.object && !entry.object->constraints2().empty())
        {
            // Snap relative to the surface the object is attached to.
            const float relative = yawOfRotation(entry.object->constraints2().front().transform.rotation);
            // The offset is added back after snapping. With y0 = 1.0, relative = 0.2 and angle =
            // 0.4, value is 0.6, which snaps to 0.5236 and gives a yaw of 1.3236. Without snapping
            // the offset cancels out and the yaw is y0 + angle.
            offset = y0 - relative;
            value = relative + angle;
        }
        const bool wallObject = entry.object && entry.object->constraintType() == arch::ConstraintTypeWall;
        // Wall objects snap even with the grid off or several elements selected, and only by half
        // turns: from a relative yaw of 0, an angle of 1.5 stays at 0 and 1.7 flips to pi.
        if (gridSnap || wallObject)
            value = snapToStep(value, wallObject ? kWallRotationStep : kRotationStep);
        const float yaw = offset + value;
        // The turn left after snapping, not the raw angle, also moves the position, so that place
        // and orientation stay in step.
        const float turn = yaw - y0;
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        // A copy, because x is overwritten before y is computed from it. About the pivot (2, 0), a
        // quarter turn takes (3, 0) to (2, 1); z is kept.
        const GripV3 p = t.position;
        t.position.x = pivot.x + (p.x - pivot.x) * c - (p.y - pivot.y) * s;
        t.position.y = pivot.y + (p.y - pivot.y) * c + (p.x - pivot.x) * s;
        t.rotation = math::Quaternion(std::cos(yaw * 0.5f), 0.0f, 0.0f, std::sin(yaw * 0.5f));
        if (entry.object)
        {
            entry.object->setTransform(t);
            entry.object->setTransformWithConstraints(t);
        }
        else
        {
            entry.plan->setTransform(t);
        }
    }
}

void SceneManager::ObjectGrips::rotateGripReleased(RotateGrip*)
{
    // Cleared before the early return, so that the suppression ends with the drag whatever the
    // selection holds by now.
    mSnapSuppressed = false;
    std::vector<Selected> selected;
    if (!hasOpenCommandGroup() || !selectedObjectsAndPlans(selected))
        return;
    // Several elements are attached anew where they ended, and each record
    // decides that element's validity: it is refused when the object's
    // surface records no longer give a place it may be left at (off the
    // site, or an object without any place of its own).
    if (selected.size() > 1)
        for (const Selected& entry : selected)
        {
            if (!entry.object)
                continue;
            arch::Object& object = *entry.object;
            // Taken before the new record is computed, while the object still holds its old
            // surface records. The predicate below gives this one verdict for whatever record it
            // is asked about.
            const bool placementValid = acceptsCurrentPlacement(object);
            const arch::ObjectConstraint record = object.computeConstraintFromPosition(
                object.transform(), [placementValid](const arch::ObjectConstraint&) { return placementValid; });
            // settleRelease reads this flag to decide whether the whole rotation is undone.
            object.setValid(record.valid);
            object.setConstraint(record);
        }
    settleRelease(selected, &Application::notifyObjectsRotated);
}

void SceneManager::ObjectGrips::settleRelease(const std::vector<Selected>& selected, void (Application::*notify)())
{
    // Decided over every object before anything is undone: an undo inside
    // the pass would let later objects record attachments computed on the
    // reverted transforms into the emptied group.
    bool anyInvalid = false;
    for (const Selected& entry : selected)
        if (entry.object && !entry.object->isValid())
            anyInvalid = true;
    // All or nothing: if one of three objects is invalid, a single undo reverts all three.
    if (anyInvalid)
        undoOpenCommandGroup();
    Application* application = Application::instance();
    for (const Selected& entry : selected)
    {
        if (!entry.object)
            continue;
        // The flag has served its purpose once the undo is decided, and a reverted object must not
        // stay marked invalid. The notification goes out after an undo as well.
        entry.object->setValid(true);
        if (application)
            (application->*notify)();
    }
}

// Unlike the rotation, a scale press stores nothing; the body is here because the interface
// declares the method pure virtual.
void SceneManager::ObjectGrips::scaleGripPressed(ScaleGrip*)
{
}
} // namespace core
