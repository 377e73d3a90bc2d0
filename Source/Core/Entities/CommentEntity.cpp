/*
 * Shows a comment in the plan as a tinted icon with a number and lets the user drag it. The
 * constructor builds the nodes, the icon quad and the label once. After that the per-frame update
 * reads the properties: their bindings fetch place, colour and number from the bound comment, and
 * their change handlers pass the results to the node, the icon's material and the label. Dragging
 * runs through pressed, dragged and released, which share the grab offset and one command group.
 * It writes only the comment's position; the icon follows through the transform property.
 */
#include "Core/Entities/CommentEntity.h"

#include "Architecture/Comment.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Platform/PlatformSpecifications.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;
using V4 = math::Vector4<float>;

const char* const kIconName = "comment";
const char* const kIconFile = "tool_comment_white.svg";
// Allowed difference per channel: a stored blue of 0.345 still matches the palette's 0.34. The
// entries lie much further apart than this, so a colour matches one of them at most.
constexpr float kPaletteTolerance = 0.01f;
const std::array<V4, 4> kPalette{{
    {0.0f, 0.34f, 0.78f, 1.0f}, // blue
    {0.0f, 0.77f, 0.31f, 1.0f}, // green
    {0.78f, 0.0f, 0.0f, 1.0f},  // red
    {0.94f, 0.70f, 0.0f, 1.0f}, // yellow
}};

// Marks the press fields as unset. Whether a drag is running is decided by the command group, not
// by this value.
V3 noPress()
{
    return V3(FLT_MAX, FLT_MAX, FLT_MAX);
}

// Alpha is compared too, so a half-transparent palette colour does not match.
bool withinTolerance(const V4& a, const V4& b)
{
    return std::fabs(a.x - b.x) <= kPaletteTolerance && std::fabs(a.y - b.y) <= kPaletteTolerance &&
           std::fabs(a.z - b.z) <= kPaletteTolerance && std::fabs(a.w - b.w) <= kPaletteTolerance;
}

} // namespace

CommentEntity::CommentEntity(arch::Comment* comment, StoreyNode* storeyNode)
    : ElementEntity(comment, storeyNode), mGrabOffset(noPress()), mPressPosition(noPress())
{
    buildMeshes();
}

CommentEntity::~CommentEntity()
{
    // The drag ends first, while the entity's parts still exist.
    mDragGroup.cancel();
    if (mLabel)
    {
        mLabel->setSceneNode(nullptr);
        mLabel->removedFromScene();
        mLabel.reset();
    }
    if (mLabelNode)
    {
        // The parent was given a raw pointer to this node, so the node has to leave it before it
        // is deleted.
        if (engine3D::SceneNode* parent = mLabelNode->parent.value())
            parent->removeChild(mLabelNode.get());
        mLabelNode.reset();
    }
    // The entity lets go of the node before the node is deleted, so that it does not keep a
    // dangling pointer.
    setSceneNode(nullptr);
    mOwnNode.reset();
}

bool CommentEntity::isPhone()
{
    // Without platform information the larger, non-phone sizes apply.
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform && platform->deviceType() == platform::PlatformSpecifications::DeviceTypePhone;
}

void CommentEntity::buildMeshes()
{
    const bool phone = isPhone();
    mOwnNode.reset(createSiteChildNode());
    setSceneNode(mOwnNode.get());
    // One reading serves both the entity's selectable state and the icon's picking below.
    const bool current = isOnCurrentStorey();
    setSelectable(current);
    setHighlighted(false);

    mIcon = createSubEntity(kIconName);
    // Half the side of the icon, which is thus 52.5 or 75 units wide before the node's scale. The
    // phone values of the icon, the label's offset (5.6 to 8) and the font (28 to 40) are all 0.7
    // of the others; change them together to keep the proportions.
    const float h = phone ? 26.25f : 37.5f;
    engine3D::DynamicStorage storage;
    storage.addTexturedQuad({V3(-h, h, 0.0f), V3(h, h, 0.0f), V3(h, -h, 0.0f), V3(-h, -h, 0.0f)},
                            {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}});
    // The quad is built even when no render engine exists; only this flag differs.
    const bool withGL = engine3D::RenderEngine::instance() != nullptr;
    auto* renderable = new engine3D::Renderable(kIconName);
    // release() gives up the ownership here, so nothing in this method deletes the vertex data.
    renderable->setVertexData(storage.createVertexData(false, withGL, false).release(), true);
    mIcon->addRenderable(renderable);
    mIcon->setPickable(current);

    engine3D::Material& material = *mIcon->material();
    material.setShaderProgram("DiffuseColorTexture");
    SkinManager* skin = SkinManager::instance();
    material.setDiffuseTexture(skin ? skin->resolvePath(kIconFile, true) : std::string(), true, false);
    renderable->setScene(currentArchitectureScene());
    renderable->setRenderFlags(kOverlayLayer);
    renderable->cullFaceEnabled = false;

    // Hangs below the icon's node, so the label follows the icon's moves and scale without any
    // code of its own.
    mLabelNode = std::make_unique<engine3D::SceneNode>();
    mOwnNode->addChild(mLabelNode.get());

    mLabel = std::make_unique<TextEntity>();
    mLabel->setColor(V4(0.0f, 0.0f, 0.0f, 1.0f));
    // The label is sized in font pixels under the icon's node, whose scale
    // already keeps the icon at one size on screen.
    mLabel->setConstantScreenSize(false);
    mLabel->addedToScene();
    mLabel->setSubEntitiesVisible(true);
    mLabel->setScene(currentArchitectureScene());
    mLabel->setRenderFlags(kOverlayLayer);
    mLabel->setSceneNode(mLabelNode.get());
    // The offset is in the icon node's units: at a node scale of 0.5, the 8 units become 4 in the
    // plan.
    mLabelNode->transform.set(
        math::Transform3(V3(0.0f, phone ? 5.6f : 8.0f, 0.0f), math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f)));
}

arch::Comment* CommentEntity::comment() const
{
    // Null both when no element is bound and when the element is not a comment, so callers have to
    // check the result.
    arch::Element* bound = element();
    return bound ? bound->asComment() : nullptr;
}

void CommentEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // The returned values are not needed: reading a property is what evaluates its binding and
    // lets its change handler run.
    transform.get();
    color.get();
    number.get();
    visible.get();
    renderingStateDirty.get();
    // Comes after the properties, so that a new number or font reaches the label before its own
    // update.
    mLabel->updateApplicationEditionModeState(state, dt, flags);
    ElementEntity::updateApplicationEditionModeState(state, dt, flags);
}

void CommentEntity::selected()
{
    setHighlighted(true);
}

void CommentEntity::deselected()
{
    setHighlighted(false);
}

math::Transform3 CommentEntity::transformBinding()
{
    const arch::Comment* bound = comment();
    const V3 place = bound ? bound->getPosition() : V3(0.0f, 0.0f, 0.0f);
    // The comment's own z is ignored: a comment at (3, 4, 1) puts the icon at (3, 4, 12).
    const V3 at(place.x, place.y, kAltitude);
    float scale = 1.0f;
    if (const CameraManager* cameras = CameraManager::instance())
    {
        // Read so that a camera move or a zoom evaluates the transform again.
        cameras->getCameraTransform();
        cameras->orthoZoom.get();
        // The scale is measured at the icon's raised position, not at the comment's. Without a
        // camera manager it stays 1.
        scale = cameras->getWorldScale(at, kWorldScaleBase);
    }
    return math::Transform3(at, math::Quaternion::IDENTITY, V3(scale, scale, scale));
}

void CommentEntity::onTransformChanged()
{
    if (engine3D::SceneNode* node = sceneNode.value())
        node->transform.set(transform.cachedValue());
}

math::Vector4<float> CommentEntity::colorBinding()
{
    const arch::Comment* bound = comment();
    // The transparent black for a missing comment matches no palette entry, as those all have
    // alpha 1, so the icon keeps its tint.
    return bound ? bound->getColor() : V4(0.0f, 0.0f, 0.0f, 0.0f);
}

void CommentEntity::onColorChanged()
{
    // The tint is taken from the matching palette entry, not from the comment's value, so small
    // deviations disappear. A colour outside the palette leaves the material as it was.
    const V4& value = color.cachedValue();
    for (const V4& entry : kPalette)
        if (withinTolerance(value, entry))
        {
            mIcon->material()->setDiffuseColor(entry.x, entry.y, entry.z, entry.w);
            return;
        }
}

int CommentEntity::numberBinding()
{
    const arch::Comment* bound = comment();
    return bound ? bound->getNumber() : 0;
}

void CommentEntity::onNumberChanged()
{
    // Enough for a 32-bit int: the longest, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number.cachedValue());
    mLabel->setText(text);
    mLabel->setSubEntitiesVisible(true);
}

bool CommentEntity::visibleBinding()
{
    const Application* application = Application::instance();
    // Without an application, the comment counts as hidden.
    return application && application->getEditionModeState() == eEditionModeState2D;
}

void CommentEntity::onVisibleChanged()
{
    const bool shown = visible.cachedValue();
    setSubEntitiesVisible(shown);
    mLabel->setSubEntitiesVisible(shown);
    // Only a selected comment that has just been hidden goes on, so that leaving the plan does not
    // keep an invisible comment selected. The whole selection is cleared, not just this entity.
    if (shown || !isSelected())
        return;
    const Application* application = Application::instance();
    if (ISelectionTool* tool = application ? application->selectionTool() : nullptr)
        tool->clearSelection();
}

unsigned int CommentEntity::renderingStateDirtyBinding()
{
    // The work happens in the binding itself, as this property's change slot is empty. Reading the
    // font property here makes a change of the skin's font run it again.
    if (const SkinManager* skin = SkinManager::instance())
        mLabel->setFont(skin->guiFont.get(), isPhone() ? 28.0f : 40.0f);
    return nextRebuildCount(renderingStateDirty);
}

void CommentEntity::pressed(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    const arch::Comment* bound = comment();
    if (!bound)
        return;
    mPressPosition = bound->getPosition();
    // Keeps the grabbed spot under the pointer. With the comment at (10, 5) and a press at (10.4,
    // 5.2) the offset is (-0.4, -0.2), and a drag to (20, 8) places the comment at (19.6, 7.8).
    mGrabOffset = mPressPosition - point;
    // A press on an unselected comment opens no group, and dragged then refuses to move it.
    if (isSelected())
        mDragGroup.begin("CommentEntity::pressed drag begin");
}

bool CommentEntity::dragged(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    // Without a group of its own (the comment was not selected at the
    // press) the undo below would empty whatever group someone else has open.
    if (!mDragGroup.isOpen())
        return false;
    // Takes back the move of the previous drag event, so the group holds one move from the press
    // position however many events arrive.
    DragCommandGroup::undoCurrent();
    // The z comes from the press position, so a drag never changes the comment's height.
    if (arch::Comment* bound = comment())
        bound->setPosition(V3(point.x + mGrabOffset.x, point.y + mGrabOffset.y, mPressPosition.z));
    return true;
}

bool CommentEntity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    // finish is called only for an open group, and is told whether the element is still valid. A
    // release without a drag group returns false.
    const bool handled = mDragGroup.isOpen() && mDragGroup.finish(isElementValid());
    mGrabOffset = noPress();
    mPressPosition = noPress();
    return handled;
}
} // namespace core
