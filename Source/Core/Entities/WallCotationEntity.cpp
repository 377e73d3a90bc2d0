#include "Core/Entities/WallCotationEntity.h"

#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Constants.h"
#include "Math/Segment2.h"
#include "Math/Transform3.h"
#include "Math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Colour = math::Vector4<float>;

constexpr double kHalfPi = 1.5707963267948966;
// Measures the label before any text was laid out; replaced by the length.
constexpr const char* kPlaceholderText = "1,0 m";
// Print images and screenshots: dark lines and text, no box.
constexpr int32_t kCapturingModePrint = 2;
constexpr int32_t kTransparencyAlways = 2;
// The extra gap of the line from the wall while wall dimensions are edited.
constexpr float kEditingGapPixels = 5.0f;
// The corners of a run lie along its first chunk within this cosine (15
// degrees: the chunks turn by 2 at most, their faces step by a thickness).
constexpr float kAlongTheRun = 0.966f;
// The icon starts this many pixels after the label box.
constexpr float kIconGapPixels = 2.5f;
constexpr float kIconAltitude = 3.0f;
constexpr uint32_t kIconOrder = 2;
constexpr float kLabelAltitude = 12.0f;

struct CotationColours
{
    Colour line;
    Colour fill;
    Colour border;
    Colour text;
    float textSize = 20.0f;
    std::string icon;
};

// The run end (wall, side) belongs to the run measured from startWall's
// startSide to endWall's endSide.
bool runEndMatches(const arch::Wall::CotationRunEnd& runEnd, const arch::Wall* startWall, arch::EWallSide startSide,
                   const arch::Wall* endWall, arch::EWallSide endSide)
{
    return (runEnd.wall == startWall && runEnd.side == startSide) || (runEnd.wall == endWall && runEnd.side == endSide);
}

} // namespace

WallCotationEntity::WallCotationEntity(WallEntity* startWallEntity, arch::EControlPoint startEnd,
                                       arch::EWallSide startSide, WallEntity* endWallEntity,
                                       arch::EControlPoint endEnd, arch::EWallSide endSide)
    : CotationEntity({"CotationArrowLine", "CotationArrows", "CotationBorder", "CotationBorderLine"}),
      mStartWallEntity(startWallEntity), mStartEnd(startEnd), mStartSide(startSide), mEndWallEntity(endWallEntity),
      mEndEnd(endEnd), mEndSide(endSide)
{
    if (mStartWallEntity == mEndWallEntity)
    {
        if (mStartWallEntity)
            mStartWallEntity->setDimensionEntity(mStartSide, this);
        return;
    }
    if (mStartWallEntity)
        mStartWallEntity->setDimensionEntity(mStartSide, this);
    if (mEndWallEntity)
        mEndWallEntity->setDimensionEntity(mEndSide, this);
}

WallCotationEntity::~WallCotationEntity()
{
    // The application would otherwise keep editing a deleted line.
    Application* app = Application::instance();
    if (app && app->editedWallCotation().entity == this)
        app->editWallCotation(nullptr, 0.0f, 0.0f, V3(0.0f, 0.0f, 0.0f), false);
}

void WallCotationEntity::createSubEntities()
{
    CotationEntity::createSubEntities();
    mFrameFill->material()->setTransparencyType(kTransparencyAlways);
    mEditIcon = createSubEntity("editIcon");
    mEditIcon->material()->setShaderProgram("DiffuseTexture");
    mEditIcon->setVisible(false);
    mEditIcon->setPickable(false);
}

void WallCotationEntity::destroyOnce()
{
    if (mBeingDestroyed)
        return;
    mBeingDestroyed = true;
    removedFromScene();
    delete this;
}

void WallCotationEntity::removedFromScene()
{
    // A wall entity whose slot held this line destroys it as it lets go.
    // While the line is still leaving, that destruction waits for the end of
    // this call: deleting the line half way would run the rest of the
    // removal on freed memory.
    const bool alreadyDestroying = mBeingDestroyed;
    mBeingDestroyed = true;
    WallEntity* start = mStartWallEntity;
    WallEntity* end = mEndWallEntity;
    mStartWallEntity = nullptr;
    mEndWallEntity = nullptr;
    const auto holds = [this](const WallEntity* entity, arch::EWallSide side) {
        return entity && (side == arch::eWallSideLeft ? entity->leftDimensionEntity()
                                                      : entity->rightDimensionEntity()) == this;
    };
    const bool held = holds(start, mStartSide) || (start != end && holds(end, mEndSide));
    if (start)
        start->removeDimensionEntity(mStartSide, this);
    if (end && end != start)
        end->removeDimensionEntity(mEndSide, this);
    CotationEntity::removedFromScene();
    if (alreadyDestroying)
        return;
    if (held)
    {
        delete this;
        return;
    }
    mBeingDestroyed = false;
}

void WallCotationEntity::setSubEntitiesVisible(bool on)
{
    if (on == visible.value())
        return;
    visible.set(on);
    CotationEntity::setSubEntitiesVisible(on);
    if (TextEntity* label = labelText())
        label->setSubEntitiesVisible(false);
    if (mEditIcon)
        mEditIcon->setVisible(false);
    renderingStateDirty.setDirty();
}

bool WallCotationEntity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    if (Application* app = Application::instance())
    {
        const V3 at = labelNode() ? labelNode()->worldTransform.get().position : V3(0.0f, 0.0f, 0.0f);
        app->editWallCotation(this, length(), kEditMaximum, at, true);
    }
    return true;
}

V3 WallCotationEntity::scaleDirtyBinding()
{
    return trackedPixelSize();
}

bool WallCotationEntity::selectedBinding()
{
    const Application* app = Application::instance();
    const ISelectionModel* model = app ? app->selectionModel() : nullptr;
    if (!model)
        return false;
    const arch::Wall* startWall = mStartWallEntity ? mStartWallEntity->wall() : nullptr;
    const arch::Wall* endWall = mEndWallEntity ? mEndWallEntity->wall() : nullptr;
    const auto matches = [&](const arch::Wall* wall, arch::EWallSide side, arch::EControlPoint end) {
        return runEndMatches(wall->getCotationRunEnd(side, end), startWall, mStartSide, endWall, mEndSide);
    };
    std::vector<WallEntity*> roomWalls;
    for (ElementEntity* entity : model->elementEntitySelections())
    {
        if (!entity)
            continue;
        if (const WallEntity* wallEntity = entity->asWallEntity())
        {
            const arch::Wall* wall = wallEntity->wall();
            if (!wall)
                continue;
            for (const arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
                for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                    if (matches(wall, side, end))
                        return true;
        }
        else if (const RoomEntity* roomEntity = entity->asRoomEntity())
        {
            // A selected room selects the runs along its own side of each of
            // its walls.
            const arch::Room* room = roomEntity->room();
            roomWalls.clear();
            roomEntity->wallEntities(roomWalls);
            for (const WallEntity* wallEntity : roomWalls)
            {
                const arch::Wall* wall = wallEntity ? wallEntity->wall() : nullptr;
                if (!wall)
                    continue;
                const arch::EWallSide side =
                    wall->getRoomByWallSide(arch::eWallSideLeft) == room ? arch::eWallSideLeft : arch::eWallSideRight;
                if (matches(wall, side, arch::eControlPointStart) || matches(wall, side, arch::eControlPointEnd))
                    return true;
            }
        }
    }
    return false;
}

math::Quaternion WallCotationEntity::labelRotation(const V2& direction)
{
    const float c = direction.x;
    float theta = 0.0f;
    if (c >= 0.9999999f)
        theta = 0.0f;
    else if (c <= -0.9999999f)
        theta = math::Constants<float>::PI;
    else
        theta = static_cast<float>(std::acos(static_cast<double>(c)));
    // Upwards directions turn the other way.
    if (-direction.y < 0.0f)
        theta = -theta;
    // Folded into a quarter turn either way, so that no label reads upside
    // down; the single-precision quarter turn lies just past the bound.
    if (static_cast<double>(theta) > kHalfPi)
        theta -= math::Constants<float>::PI;
    else if (static_cast<double>(theta) < -kHalfPi)
        theta += math::Constants<float>::PI;
    return math::Quaternion(std::cos(theta / 2.0f), 0.0f, 0.0f, -std::sin(theta / 2.0f));
}

void WallCotationEntity::updateGeometry()
{
    if (!canBuildGeometry() || !mStartWallEntity || !mEndWallEntity)
        return;
    const arch::Wall* startWall = mStartWallEntity->wall();
    const arch::Wall* endWall = mEndWallEntity->wall();
    if (!startWall || !endWall)
        return;

    const V3 pixelSize = scaleDirty.get();
    const float s = pixelSize.x;
    TextEntity& label = *labelText();
    float textHeight = label.textHeight();
    if (textHeight < 0.01f)
    {
        label.setText(kPlaceholderText);
        textHeight = label.textHeight();
    }
    const float halfLabelHeight = (textHeight + CotationGeometry::kLabelMarginPixels) * s / 2.0f;
    float offset = halfLabelHeight;
    if (selected.get())
    {
        const Application* app = Application::instance();
        const ISceneManager* scene = app ? app->sceneManager() : nullptr;
        const IContextualMenuInterface* menu = app ? app->contextualMenuInterface() : nullptr;
        offset += scene ? scene->wallTranslateGripHeight() : 0.0f;
        if (menu && menu->isChangingWallDimension())
            offset += kEditingGapPixels * s;
    }

    V2 p1 = startWall->getCornerPoint(mStartEnd, mStartSide);
    V2 p2 = endWall->getCornerPoint(mEndEnd, mEndSide);
    // A line along a run follows the first chunk's axis: the chunks of a
    // run are straight within 2 degrees, but their faces stand out by their
    // own thickness, and a line from one face corner to the other would
    // slant from a thick chunk's face to a thin one's. A line across from
    // one wall to another (the corners not along the axis) keeps the
    // corners' direction, and a collapsed run (both corners on one point)
    // keeps no direction and stays on its corner.
    const math::Segment2<float> axis = startWall->getSegment();
    const V2 corners = CotationGeometry::unitDirection(p1, p2);
    V2 d = CotationGeometry::unitDirection(axis.start, axis.end);
    if (d.dot(corners) < 0.0f)
        d = d * -1.0f;
    const bool alongTheRun = corners != V2(0.0f, 0.0f) && d != V2(0.0f, 0.0f) && d.dot(corners) >= kAlongTheRun;
    if (!alongTheRun)
        d = corners;
    // Outwards from the faces: the run's side, seen from its first end.
    const bool leftOfLine = (mStartSide == arch::eWallSideLeft) == (mStartEnd == arch::eControlPointStart);
    const V2 n = leftOfLine ? V2(-d.y, d.x) : V2(d.y, -d.x);
    // Along a run both ends stand off the outermost face, where the run is
    // measured.
    if (alongTheRun)
    {
        const float out1 = p1.dot(n);
        const float out2 = p2.dot(n);
        const float outermost = std::max(out1, out2);
        p1 = p1 + n * (outermost - out1);
        p2 = p2 + n * (outermost - out2);
    }
    mLabelOffset = V2(pixelSize.x > 0.0f ? offset * n.x / pixelSize.x : 0.0f,
                      pixelSize.y > 0.0f ? offset * n.y / pixelSize.y : 0.0f);
    const V2 start = p1 + n * offset;
    V2 end = p2 + n * offset;

    // The label sits above the line's middle, turned along the line.
    const V2 middle = (start + end) * 0.5f;
    const CotationGeometry geometry = buildDimensionMeshes(start, end, s, false);
    const math::Quaternion rotation = labelRotation(CotationGeometry::unitDirection(start, end));
    engine3D::SceneNode& node = *labelNode();
    math::Transform3 placed = node.transform.value();
    placed.position = V3(middle.x, middle.y, kLabelAltitude);
    placed.rotation = rotation;
    node.transform.set(placed);

    placeEditIcon(middle, rotation, halfLabelHeight, geometry.halfLabelLength, pixelSize);
    if (Application* app = Application::instance())
        app->requestRepaint();
}

void WallCotationEntity::placeEditIcon(const V2& middle, const math::Quaternion& rotation, float halfLabelHeight,
                                       float halfLabelLength, const V3& pixelSize)
{
    const float s = pixelSize.x;
    const float k = s > 0.0f ? halfLabelHeight / s : 0.0f;
    // The quad only changes with the label's height in pixels.
    if (k != mIconHalfSize || !mEditIcon->renderable(0))
    {
        engine3D::DynamicStorage icon;
        // Each corner takes the texture corner in the same turning order, so
        // the picture is not mirrored about its diagonal.
        icon.addTexturedQuad({V3(-k, -k, kIconAltitude), V3(k, -k, kIconAltitude), V3(k, k, kIconAltitude),
                              V3(-k, k, kIconAltitude)},
                             {V2(0.0f, 0.0f), V2(1.0f, 0.0f), V2(1.0f, 1.0f), V2(0.0f, 1.0f)});
        fillFromStorage("CotationEditIcon", mEditIcon, icon, kIconOrder);
        mIconHalfSize = k;
        countMeshBuild();
    }

    const V3 along = rotation.rotate(V3(halfLabelHeight + halfLabelLength + kIconGapPixels * s, 0.0f, 0.0f));
    const math::Transform3 placed(V3(middle.x + along.x, middle.y + along.y, along.z + CotationGeometry::kLineAltitude),
                                  rotation, pixelSize);
    const math::Transform3& current = mEditIcon->transform.value();
    if (!(placed.position == current.position) || !(placed.rotation == current.rotation) ||
        !(placed.scale == current.scale))
        mEditIcon->transform.set(placed);
}

void WallCotationEntity::applyRenderingState()
{
    const Application* app = Application::instance();
    const IThumbnailManager* thumbnails = app ? app->thumbnailManager() : nullptr;
    const IContextualMenuInterface* menu = app ? app->contextualMenuInterface() : nullptr;
    SkinManager* skin = SkinManager::instance();
    const int32_t capturing = thumbnails ? thumbnails->getCapturingMode() : 0;
    const bool editing = selected.get() && menu && menu->isChangingWallDimension();

    CotationColours colours;
    if (capturing == kCapturingModePrint)
    {
        colours.line = Colour{0.1f, 0.1f, 0.1f, 0.7f};
        colours.fill = Colour{1.0f, 1.0f, 1.0f, 0.0f};
        colours.border = Colour{1.0f, 1.0f, 1.0f, 0.0f};
        colours.text = Colour{0.1f, 0.1f, 0.1f, 0.7f};
    }
    else if (!skin)
    {
        return;
    }
    else if (editing)
    {
        colours.line = skin->dimensionLineSelectedColor.get();
        colours.fill = skin->dimensionFrameSelectedColor.get();
        colours.border = skin->dimensionFrameBorderSelectedColor.get();
        colours.text = skin->dimensionTextSelectedColor.get();
        colours.textSize = 30.0f;
        colours.icon = skin->resolvePath(skin->dimensionEditIcon.get(), true);
    }
    else
    {
        colours.line = skin->dimensionLineColor.get();
        colours.fill = skin->dimensionFrameColor.get();
        colours.border = skin->dimensionFrameBorderColor.get();
        colours.text = skin->dimensionTextColor.get();
    }

    const bool shown = visible.get();
    const bool withIcon = shown && !colours.icon.empty();
    mArrow->setDiffuseColour(colours.line);
    mLine->setDiffuseColour(colours.line);
    TextEntity& label = *labelText();
    label.setColor(colours.text);
    mFrameFill->setDiffuseColour(colours.fill);
    mFrameBorder->setDiffuseColour(colours.border);
    mFrameFill->setPickable(withIcon);
    if (skin)
        label.setFont(skin->guiFont.get(), colours.textSize);
    // A collapsed line keeps its label hidden: its length is 0.
    label.setSubEntitiesVisible(shown && length() > 0.0f);
    mEditIcon->setVisible(withIcon);
    mEditIcon->setPickable(withIcon);
    if (colours.icon.empty())
        mEditIcon->material()->setTexture(0, nullptr);
    else
        mEditIcon->material()->setDiffuseTexture(colours.icon, false, false);
    if (Application* repaint = Application::instance())
        repaint->requestRepaint();
}
} // namespace core
