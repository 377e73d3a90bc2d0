/*
 * Frames the print area with measured strips and labels while the 3D-print mode is active. Each
 * update reads two properties for their side effects: the first binding attaches the labels to
 * nodes and recomputes placements, texts and strip mesh, the second decides whether mesh and
 * labels show. The constructor makes the labels, but their nodes wait until the ruler itself hangs
 * on a node, so rebuilding depends on that step having succeeded. The application's services are
 * looked up at each use, and a null one leads to a default or a hidden ruler.
 */
#include "Core/Entities/RulerEntity.h"

#include "Core/Application/Application.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Math/Transform3.h"

#include <cstdio>
#include <string>
#include <vector>

namespace core
{
namespace
{
// Labels in the overlay layer, strips in the layer of the catalogue objects.
constexpr uint16_t kLayerLabels = 0x40;
constexpr uint16_t kLayerStrips = 0x20;
constexpr uint32_t kLabelOrder = 15;
constexpr uint32_t kStripOrder = 14;
constexpr float kFontSize = 90.0f;
// One inch is 2.54 cm, so a centimetre is 1 / 2.54 = 0.3937 inches.
constexpr float kInchesPerCentimetre = 0.39370078f;
// Label size in world units per font pixel at the small scale (1/86).
constexpr float kLabelScale = 0.011627907f;
// Distances in printed units: labels from the print area, strips from it
// and the strips' width.
constexpr float kLabelDistance = 1.5f;
constexpr float kStripGap = 0.75f;
// With the gap, a strip covers 0.75 to 1.25 printed units from the area, which leaves the label
// centres at 1.5 beyond its outer edge.
constexpr float kStripWidth = 0.5f;
// Only the upper half of the strip texture is drawn.
constexpr float kStripTextureHeight = 0.5f;
// Labels and strips share this one height above the plan.
constexpr float kHeight = 0.1f;
constexpr int kCaptureHidingRuler = 3;
// The placeholders stay as label text until the first rebuild writes the measured lengths.
constexpr const char* kWidthPlaceholder = "TestTextWidth";
constexpr const char* kLengthPlaceholder = "TestTextLength";

using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

bool isEnteringPreview()
{
    const CameraManager* camera = CameraManager::instance();
    return camera && camera->getPerspectiveCameraState() == TransitionToPrint3DPreview;
}

IPrintExporter* printExporter()
{
    const Application* app = Application::instance();
    return app ? app->printExporter() : nullptr;
}

// The text of a printed length: two decimals and " cm" in metric display,
// or a space and the inch mark otherwise.
std::string printedLengthText(float printedLength, bool metric)
{
    // Even the largest float needs only 39 digits, a sign, the point and two decimals, so 64 bytes
    // hold any finite value.
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", double(printedLength));
    return std::string(text) + (metric ? " cm" : " \"");
}

bool isMetric()
{
    // Without a localizer the display counts as metric.
    const Localizer* localizer = Localizer::instance();
    return !localizer || localizer->isInMeters();
}
} // namespace

RulerEntity::RulerEntity(ArchitectureSite* site) : Entity(eKindDimension), mSite(site)
{
    createSubEntities();
}

RulerEntity::~RulerEntity()
{
    for (TextEntity*& label : mLabels)
    {
        label->removedFromScene();
        // The node pointer has to be read before the label is deleted. It is null if the ruler was
        // never attached, and deleting null does nothing.
        engine3D::SceneNode* node = label->sceneNode.value();
        delete label;
        label = nullptr;
        // The node is ours: it would otherwise stay under the environment
        // node, empty, when the ruler is replaced.
        delete node;
    }
}

void RulerEntity::createSubEntities()
{
    // The mesh starts without a renderable; the first rebuild adds it.
    mMesh = createSubEntity("mesh");
    mMesh->material()->setShaderProgram("DiffuseTexture");

    engine3D::Scene* scene = Application::instance() ? Application::instance()->architectureScene() : nullptr;
    for (size_t index = 0; index < mLabels.size(); ++index)
    {
        auto* label = new TextEntity();
        const bool width = index == eLabelWidthAbove || index == eLabelWidthBelow;
        label->setText(width ? kWidthPlaceholder : kLengthPlaceholder);
        label->setColor(math::Vector4<float>(0.0f, 0.0f, 0.0f, 1.0f));
        label->setHorizontalAlignment(2);
        label->setVerticalAlignment(2);
        // The labels take their size from the scale of their nodes, which the rebuild sets from
        // the print scale, rather than keeping a fixed size on screen.
        label->setConstantScreenSize(false);
        label->setScene(scene);
        label->setRenderFlags(kLayerLabels);
        label->setRenderOrder(kLabelOrder);
        label->addedToScene();
        mLabels[index] = label;
    }
}

void RulerEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // Geometry comes before visibility, and both before the labels' own update, so the labels are
    // updated with the text and placement of this pass.
    rulerSubEntityDirty.get();
    subEntititesVisibleDirty.get();
    for (TextEntity* label : mLabels)
        label->updateApplicationEditionModeState(state, dt, flags);
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

bool RulerEntity::createLabelNodes()
{
    // The first label answers for all four, since the loop below attaches them together.
    if (mLabels[0]->sceneNode.get())
        return true;
    engine3D::SceneNode* own = sceneNode.get();
    // The label nodes hang from the ruler's node: without one there is
    // nowhere to put them yet, and the next update after the attachment
    // creates them.
    if (!own)
        return false;
    for (size_t index = 0; index < mLabels.size(); ++index)
    {
        auto* node = new engine3D::SceneNode();
        own->addChild(node);
        node->attachObject(mLabels[index]);
        mLabelNodes[index] = node;
    }
    return true;
}

uint32_t RulerEntity::rulerSubEntityDirtyBinding()
{
    // The node creation stands first in the condition, so it happens in every edition mode, and a
    // rebuild never meets a null label node. The geometry is left as it was outside the print mode
    // and during the transition into the preview.
    if (createLabelNodes() && currentEditionMode() == eEditionModeStatePrint3D && !isEnteringPreview())
        rebuild();
    return nextRebuildCount(rulerSubEntityDirty);
}

void RulerEntity::rebuild()
{
    // The print area in world units.
    V2 size(10.0f, 10.0f);
    V2 centre(0.0f, 0.0f);
    // Without an exporter the area stays 10 by 10 world units around the origin.
    const IPrintExporter* exporter = printExporter();
    if (exporter)
    {
        exporter->roomExclusionCounter();
        size = exporter->getCurrentRoomSetSize();
        centre = exporter->getCurrentRoomSetCenter();
    }
    const float xmin = centre.x - size.x / 2.0f;
    const float xmax = centre.x + size.x / 2.0f;
    const float ymin = centre.y - size.y / 2.0f;
    const float ymax = centre.y + size.y / 2.0f;

    // k world-to-print factor, u printed units per world unit.
    const float k = exporter && exporter->getPrintScale() != 0 ? 2.0f : 1.0f;
    const bool metric = isMetric();
    // For a side of 10 world units at the large scale, metric display gives u = 2 and a printed
    // length of 20.00 cm; imperial display gives u = 0.787 and 7.87 inches.
    const float u = metric ? k : k * kInchesPerCentimetre;

    // Labels.
    const float s = kLabelScale / k;
    // Dividing by u turns a printed distance into world units: 1.5 becomes 0.75 in metric display
    // at the large scale. The label size is divided by k alone, so it prints equally large in both
    // unit systems.
    const float d = kLabelDistance / u;
    const struct
    {
        V3 eye;
        V3 up;
    } placements[eLabelCount] = {
        {V3(centre.x, ymax + d, kHeight), V3(0.0f, 1.0f, 0.0f)},
        {V3(centre.x, ymin - d, kHeight), V3(0.0f, -1.0f, 0.0f)},
        {V3(xmax + d, centre.y, kHeight), V3(1.0f, 0.0f, 0.0f)},
        {V3(xmin - d, centre.y, kHeight), V3(-1.0f, 0.0f, 0.0f)},
    };
    for (size_t index = 0; index < mLabels.size(); ++index)
    {
        const V3& eye = placements[index].eye;
        math::Transform3 transform;
        // Each label is seen from straight above, its target lying directly below the eye. The up
        // vector is horizontal, so it can't be parallel to the view, and it points away from the
        // print area.
        transform.lookAt(eye, V3(eye.x, eye.y, -1.0f), placements[index].up);
        transform.scale = V3(s, s, s);
        mLabelNodes[index]->transform.set(transform);
    }
    SkinManager* skin = SkinManager::instance();
    const std::string font = skin ? skin->guiFont.get() : std::string();
    // These values serve both as label text and as texture coordinates, which keeps the
    // graduations in step with the printed numbers.
    const float width = size.x * u;
    const float length = size.y * u;
    const std::string widthText = printedLengthText(width, metric);
    const std::string lengthText = printedLengthText(length, metric);
    for (size_t index = 0; index < mLabels.size(); ++index)
    {
        mLabels[index]->setFont(font, kFontSize);
        const bool isWidth = index == eLabelWidthAbove || index == eLabelWidthBelow;
        mLabels[index]->setText(isWidth ? widthText : lengthText);
    }

    // Strips: v = 0 on the edge next to the print area, u along the printed
    // length of the side.
    const float g = kStripGap / u;
    const float h = kStripWidth / u;
    const float v = kStripTextureHeight;
    const float z = kHeight;
    engine3D::DynamicStorage storage;
    // The graduation runs counter-clockwise around the area: this strip counts from xmax to xmin,
    // the left one from ymax to ymin, the lower one from xmin to xmax and the right one from ymin
    // to ymax. Each starts again at 0. Changing a corner's position means changing its texture
    // coordinate with it.
    storage.addTexturedQuad(
        {V3(xmax, ymax + g, z), V3(xmax, ymax + g + h, z), V3(xmin, ymax + g + h, z), V3(xmin, ymax + g, z)},
        {V2(0.0f, 0.0f), V2(0.0f, v), V2(width, v), V2(width, 0.0f)});
    storage.addTexturedQuad(
        {V3(xmax, ymin - g - h, z), V3(xmax, ymin - g, z), V3(xmin, ymin - g, z), V3(xmin, ymin - g - h, z)},
        {V2(width, v), V2(width, 0.0f), V2(0.0f, 0.0f), V2(0.0f, v)});
    storage.addTexturedQuad(
        {V3(xmin - g, ymax, z), V3(xmin - g - h, ymax, z), V3(xmin - g - h, ymin, z), V3(xmin - g, ymin, z)},
        {V2(0.0f, 0.0f), V2(0.0f, v), V2(length, v), V2(length, 0.0f)});
    storage.addTexturedQuad(
        {V3(xmax + g + h, ymax, z), V3(xmax + g, ymax, z), V3(xmax + g, ymin, z), V3(xmax + g + h, ymin, z)},
        {V2(length, v), V2(length, 0.0f), V2(0.0f, 0.0f), V2(0.0f, v)});

    // The renderable is made once and kept; later rebuilds only rewrite its vertices.
    engine3D::Renderable* renderable = mMesh->renderable(0);
    if (!renderable)
    {
        // The strip image is loaded with the first strips rather than with
        // the ruler: a site's ruler is made on every environment change and
        // may outlive the GL context, whereas only a print preview draws it.
        const std::string image = skin ? skin->resolvePath("3D/ruler.webp", true) : std::string();
        mMesh->material()->setDiffuseTexture(image, true, true);
        renderable = new engine3D::Renderable("Ruler");
        renderable->setVertexData(storage.createVertexData(true, entityVertexDataUsesGL(), true).release(), true);
        mMesh->addRenderable(renderable);
        renderable->setScene(Application::instance() ? Application::instance()->architectureScene() : nullptr);
        renderable->setRenderFlags(kLayerStrips);
        renderable->renderOrder = kStripOrder;
    }
    // There are four quads whatever the area's size, so the vertex data made on the first pass
    // fits every later one.
    storage.updateVertexData(*renderable->getVertexData());
    // The bounds must follow the vertices, which move whenever the print area or the scale
    // changes.
    renderable->updateAABB();
    mMesh->refreshRenderable(0);
    mMesh->setFlag1(false);
    mMesh->setSunLightEnabled(true);
    mMesh->setFlag7(false);
    const Application* app = Application::instance();
    engine3D::Light* sun = app && app->sceneManager() ? app->sceneManager()->sunLight() : nullptr;
    // Rebuilds repeat, so the check keeps the sun from being added again each time.
    if (sun && !mMesh->hasLight(sun))
        mMesh->addLight(sun);
}

uint32_t RulerEntity::subEntititesVisibleDirtyBinding()
{
    const Application* app = Application::instance();
    const IPrintableObjExporterWrapper* wrapper = app ? app->printableObjExporterWrapper() : nullptr;
    const IThumbnailManager* thumbnails = app ? app->thumbnailManager() : nullptr;
    const IPrintExporter* exporter = printExporter();
    // A missing wrapper or exporter hides the ruler, as does an area with no included room. A
    // missing thumbnail manager counts as capturing mode 0, which doesn't hide it. The null tests
    // precede the calls they guard.
    const bool visible = currentEditionMode() == eEditionModeStatePrint3D && !isEnteringPreview() && wrapper &&
                         wrapper->scaleVisible() &&
                         (thumbnails ? thumbnails->getCapturingMode() : 0) != kCaptureHidingRuler && exporter &&
                         exporter->countIncludedRooms() > 0;
    mMesh->setVisible(visible);
    for (TextEntity* label : mLabels)
        label->setSubEntitiesVisible(visible);
    return nextRebuildCount(subEntititesVisibleDirty);
}
} // namespace core
