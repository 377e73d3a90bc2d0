/*
 * Draws a room in plan, 3D and print, and lights it. The constructor creates one sub-entity per
 * part, a label and a lamp, each of the latter two on its own node. From then on the per-frame
 * update reads a chain of properties in a fixed order: the lamp, the mode, the visibility of the
 * parts, the materials and finally the geometry. The visibility bindings all start from one
 * snapshot of mode, camera, storey class and room flags, so they judge the same situation. Parts
 * other than the fill, floor and floor thickness own a renderable only while they are shown. The
 * destructor undoes the wiring in reverse dependency, letting users of the lamp go before it is
 * deleted.
 */
#include "Core/Entities/RoomEntity.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Utilities/Profiler.h"
#include "Utilities/PropertyEvaluationStack.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>

namespace core
{
namespace
{
// Render flags of the floor and of the surfaces made on demand; the plan fill goes on the plan
// layer instead.
constexpr uint16_t kElementLayer = 32;
// The lighting constants shared with the other entities.
constexpr float kIndoorShadowIntensityFactor = 0.6666667f;
// Ambient shares by situation: this one for the floor under a ceiling and for the slab openings,
// the next for surfaces lit from outdoors, the last for a ceiling seen in first person.
constexpr float kIndoorAmbientRatio = 0.3f;
constexpr float kOutdoorSunLightAmbientRatio = 0.7f;
constexpr float kCeilingAmbientRatio = 0.75f;
// The names are looked up by part number, so their order must follow the Part enumeration.
constexpr const char* kNames[RoomEntity::ePartCount] = {
    "room_fill",    "room_fillOpeningsStrokes", "room_topSlabTop",         "room_topSlabOpenings",
    "room_ceiling", "room_floor",               "room_bottomSlabOpenings", "room_bottomSlabBottom",
    "room_floorThickness"};
// The six surfaces drawn in 3D.
constexpr RoomEntity::Part kSurfaces[] = {RoomEntity::ePartTopSlabTop,         RoomEntity::ePartTopSlabOpenings,
                                          RoomEntity::ePartCeiling,            RoomEntity::ePartFloor,
                                          RoomEntity::ePartBottomSlabOpenings, RoomEntity::ePartBottomSlabBottom};

engine3D::Scene* applicationScene()
{
    const Application* application = Application::instance();
    return application ? application->architectureScene() : nullptr;
}

// A renderable over the empty vertex data of a triangle storage, dynamic
// usage; GL buffers only once a render engine exists.
engine3D::Renderable* newTriangleRenderable(const char* name, bool withNormals)
{
    // The plan fill is flat-coloured and passes false here; the floor, its thickness and the 3D
    // surfaces pass true.
    engine3D::DynamicStorage storage;
    storage.begin(engine3D::kPrimitiveModeTriangles, 0, withNormals, withNormals, withNormals);
    const bool withGL = engine3D::RenderEngine::instance() != nullptr;
    auto* renderable = new engine3D::Renderable(name);
    renderable->setVertexData(storage.createVertexData(true, withGL, true).release(), true);
    return renderable;
}

} // namespace

RoomEntity::RoomEntity(arch::Room* room, StoreyNode* storeyNode) : StructureEntity(room, storeyNode)
{
    createSubEntities();
    if (Settings* settings = Settings::instance())
    {
        settings->addListener(this);
        // Remembered so that the destructor removes the listener only if it was added.
        mListensToSettings = true;
    }
    if (mSubEntityList.capacity() < 2)
        mSubEntityList.reserve(2);
    // The two parts that are shown together in the print modes.
    mSubEntityList.push_back(part(ePartFloor));
    mSubEntityList.push_back(part(ePartFloorThickness));

    const ArchitectureSite* site = architectureSite();
    arch::Architecture* model = site ? site->architecture() : nullptr;
    // The queries look for what meets this room's volume. Their callbacks capture this entity and
    // read the room at each call, so they follow later changes of contour, height or slabs without
    // being set up again.
    collidingObjectsQuery.architecture = model;
    collidingObjectsQuery.geometryCallback = [this]() -> const math::Ring2<float>& { return contourRing(); };
    collidingObjectsQuery.bottomCallback = [this] { return lowestAltitude(); };
    collidingObjectsQuery.heightCallback = [this] { return verticalExtent(); };
    // Narrows the hits to objects that bring booleans of their own; the others cannot cut the
    // floor.
    collidingObjectsQuery.filterCallback = [this](arch::Object* object) { return objectHasBooleans(object); };
    collidingNodeListsQuery.architecture = model;
    collidingNodeListsQuery.boxCallback = [this] { return contourBox(); };
}

void RoomEntity::createSubEntities()
{
    setHighlighted(false);
    mLabelAnchorNode.reset(createSiteChildNode());
    mLabelNode = std::make_unique<engine3D::SceneNode>();
    // The label hangs from the anchor through a second node, so the anchor carries the position in
    // the site and the inner node the lift and the facing.
    mLabelAnchorNode->addChild(mLabelNode.get());

    // The parts must exist before anything else here, since the following steps reach them through
    // part().
    for (int index = 0; index < ePartCount; ++index)
    {
        mParts[size_t(index)] = createSubEntity(kNames[index]);
        if (index == ePartFill || index == ePartFillOpeningsStrokes)
            mParts[size_t(index)]->material()->setShaderProgram("DiffuseColor");
    }
    engine3D::MaterialManager::getInstance()->getMaterialOrStandIn("gris_001.mat", part(ePartFloorThickness)->material());

    engine3D::Renderable* fill = newTriangleRenderable("RoomFill", false);
    fill->setScene(applicationScene());
    fill->setRenderFlags(kPlanLayer);
    fill->renderOrder = 0;
    fill->setVisible(part(ePartFill)->isVisible());
    part(ePartFill)->addRenderable(fill);
    // The floor and its thickness get their renderables once and keep them; the other 3D surfaces
    // get theirs in ensureRenderable when first shown.
    part(ePartFloor)->addRenderable(newTriangleRenderable("RoomFloorTop", true));
    part(ePartFloorThickness)->addRenderable(newTriangleRenderable("RoomThickness", true));

    for (const Part which : {ePartTopSlabTop, ePartTopSlabOpenings, ePartCeiling, ePartFloor, ePartBottomSlabOpenings,
                             ePartBottomSlabBottom, ePartFill, ePartFillOpeningsStrokes})
        part(which)->setFlag3(which == ePartFloor || which == ePartFill);
    // The floor thickness is left out of the loop, and the strokes around the openings are not
    // pickable, so a click on them reaches the fill.
    for (int index = 0; index < ePartFloorThickness; ++index)
        part(Part(index))->setPickable(index != ePartFillOpeningsStrokes);
    setSelectable(isOnCurrentStorey());

    mLabel = std::make_unique<TextEntity>();
    mLabel->addedToScene();
    mLabel->setHorizontalAlignment(2);
    mLabel->setVerticalAlignment(2);
    mLabel->setScene(applicationScene());
    mLabel->setRenderFlags(kOverlayLayer);
    mLabelNode->attachObject(mLabel.get());
    // The label floats one unit above its anchor and faces straight along the vertical axis with y
    // as up, so that it reads upright in the view from above.
    mLabelNode->setPositionZ(1.0f);
    mLabelNode->lookAt(math::Vector3<float>(0.0f, 0.0f, 1.0f), math::Vector3<float>(0.0f, 0.0f, -1.0f),
                       math::Vector3<float>(0.0f, 1.0f, 0.0f));

    const arch::Room* bound = room();
    const float altitude = bound && bound->contour() ? bound->contour()->altitude() : 0.0f;
    const std::string debugName = bound ? bound->getDebugName() : std::string();
    // The first call only measures. A debug name "Room A" at altitude 2.5 gives "RoomEntity - Room
    // A - 2.500000", 30 characters; a negative result, which means a formatting error, leaves an
    // empty name.
    const int length = std::snprintf(nullptr, 0, "RoomEntity - %s - %f", debugName.c_str(), double(altitude));
    std::string lightName(size_t(length > 0 ? length : 0), '\0');
    // The size is one more than the string's length because snprintf also writes the closing zero,
    // which lands on the string's own terminator.
    std::snprintf(lightName.data(), lightName.size() + 1, "RoomEntity - %s - %f", debugName.c_str(),
                  double(altitude));
    mRoomLight = std::make_unique<engine3D::Light>();
    mRoomLight->setName(lightName);
    mRoomLight->setType(engine3D::eLightTypePoint);
    mRoomLight->mIntensity = 0.015f;
    mRoomLight->mAttenuation = math::Vector3<float>(0.015f, 0.0f, 0.0005f);
    mRoomLight->mOffset = math::Vector3<float>(0.0f, 0.0f, 1.2f);
    // The lamp starts switched off; onEditionModeStateChanged turns it on for the 3D mode and for
    // the transitions between 2D and 3D.
    mRoomLight->setActive(false);
    mRoomLight->setCastShadows(false);
    mRoomLight->setShadowIntensity(0.1f);
    mLightNode.reset(createSiteChildNode());
    mLightNode->attachObject(mRoomLight.get());

    for (const Part surface : kSurfaces)
        part(surface)->setFlag7(true);
    for (const Part surface : {ePartTopSlabTop, ePartTopSlabOpenings, ePartCeiling, ePartBottomSlabOpenings})
        part(surface)->setShadowCosTheta(-0.1f);
    // Needs the lamp created above, whose colour it sets.
    updateLightColour();
    SubEntity* floor = part(ePartFloor);
    // The floor's renderable was made without a scene or render flags, unlike the fill, and
    // receives them here.
    for (size_t index = 0; index < floor->renderableCount(); ++index)
    {
        floor->renderable(index)->setScene(applicationScene());
        floor->renderable(index)->setRenderFlags(kElementLayer);
    }
}

RoomEntity::~RoomEntity()
{
    // A drag left open would keep collecting later commands in a group
    // that no drop or exit of this entity can close any more.
    closeDragGroup(false);
    if (mListensToSettings)
        if (Settings* settings = Settings::instance())
            settings->removeListener(this);
    // The surfaces' renderables leave the scene before the nodes and the lamp go.
    for (const Part surface : kSurfaces)
    {
        SubEntity* surfacePart = part(surface);
        for (size_t index = 0; index < surfacePart->renderableCount(); ++index)
            if (engine3D::Renderable* renderable = surfacePart->renderable(index))
                renderable->setScene(nullptr);
    }
    // Child and attached objects are taken off their nodes first, so that no node is deleted while
    // it still refers to another object owned here.
    mLabelAnchorNode->removeChild(mLabelNode.get());
    mLabelNode->detachObject(mLabel.get());
    // The list is read anew on each pass because detaching shortens it.
    while (!mLightNode->movableObjects.value().empty())
        mLightNode->detachObject(mLightNode->movableObjects.value().back());
    mLabel->removedFromScene();
    mLabel.reset();
    mLabelAnchorNode.reset();
    mLightNode.reset();
    mLabelNode.reset();
    // Must come before the reset below: other entities' parts may still hold the bare pointer to
    // the lamp.
    releaseRoomLight();
    mRoomLight.reset();
}

void RoomEntity::releaseRoomLight()
{
    // Renderables do not hear of a point light's end: every part that took
    // the light (this entity's, the walls' around it, the objects' inside
    // it) lets go first.
    SubEntity::releasePointLight(mRoomLight.get());
}

void RoomEntity::removedFromScene()
{
    // Detaching the anchor takes the label along, since the label's node is its child.
    mLabelAnchorNode->setParent(nullptr);
    StructureEntity::removedFromScene();
}

void RoomEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    utilities::ProfileScope profile("RoomEntity::updateApplicationEditionModeState");
    // The light is placed before the surfaces are rebuilt, and the
    // visibility flags settle before the 3D rebuild that reads them. The
    // plan, label and material steps wait for a bound room.
    const bool bound = room() != nullptr;
    // The results are ignored; reading a property runs its binding if an input has changed. Some
    // bindings read others in turn, as the lamp's does with the visibility of ceiling and floor,
    // so those may already be up to date when their own line is reached.
    assignedLight.get();
    editionModeState.get();
    isTerrain.get();
    if (bound)
        textDirty.get();
    subEntititesVisibleDirty.get();
    if (bound)
    {
        fillSubEntityDirty.get();
        floorMaterial.get();
        topSlabTopMaterial.get();
        bottomSlabBottomMaterial.get();
        topSlabOpeningsMaterial.get();
        bottomSlabOpeningsMaterial.get();
        ceilingMaterial.get();
    }
    isCeilingVisible.get();
    isTopSlabTopVisible.get();
    isFloor3DVisible.get();
    threeDSubEntitiesDirty.get();
    renderingStateDirty.get();
    floorObjectsBooleans.get();
    // The label is updated after the step that fills in its text, so it shows the new text in the
    // same frame.
    mLabel->updateApplicationEditionModeState(state, dt, flags);
    StructureEntity::updateApplicationEditionModeState(state, dt, flags);
}

arch::Room* RoomEntity::room() const
{
    arch::Element* bound = element();
    return bound ? bound->asRoom() : nullptr;
}

std::string RoomEntity::roomName() const
{
    const arch::Room* bound = room();
    return bound ? bound->name() : std::string();
}

void RoomEntity::setRoomName(const std::string& name)
{
    if (arch::Room* bound = room())
        bound->setName(name, true);
}

math::AABB3 RoomEntity::aabb() const
{
    if (const arch::Room* bound = room())
        return bound->aabb();
    // Without a room the box is inverted, its minimum above its maximum, so that merging it with a
    // real box yields just that box.
    const float big = std::numeric_limits<float>::max();
    return math::AABB3(math::Vector3<float>(big), math::Vector3<float>(-big));
}

void RoomEntity::objectEntities(std::vector<ObjectEntity*>& out) const
{
    const arch::Room* bound = room();
    if (!bound)
        return;
    std::vector<arch::Object*> objects;
    // The entities are appended to the caller's list, which is not cleared. Objects that have no
    // entity yet are passed over.
    bound->getConstrainedObjects(objects);
    for (const arch::Object* object : objects)
        if (auto* entity = static_cast<ElementEntity*>(object->getEntity()))
            if (ObjectEntity* objectEntity = entity->asObjectEntity())
                out.push_back(objectEntity);
}

void RoomEntity::wallEntities(std::vector<WallEntity*>& out) const
{
    const arch::Room* bound = room();
    if (!bound)
        return;
    std::vector<arch::Wall*> walls;
    // Appends as objectEntities does, and likewise skips walls without a wall entity.
    bound->getWalls(walls, false);
    for (const arch::Wall* wall : walls)
        if (auto* entity = static_cast<ElementEntity*>(wall->getEntity()))
            if (WallEntity* wallEntity = entity->asWallEntity())
                out.push_back(wallEntity);
}

void RoomEntity::updateLightColour()
{
    const engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    // Without a render engine shadows count as off. With shadows the lamp is made 1.3 times
    // brighter.
    const bool shadows = engine && (uint32_t(engine->getRenderFlags()) & engine3D::kRenderOptionShadows) != 0;
    mRoomLight->mColor = math::Vector3<float>(shadows ? 1.3f : 1.0f);
}

void RoomEntity::ensureRenderable(Part which, const char* name)
{
    SubEntity* surface = part(which);
    // A surface that already has a renderable is left alone, which lets the visibility step call
    // this on every evaluation.
    if (surface->renderable(0))
        return;
    engine3D::Renderable* renderable = newTriangleRenderable(name, true);
    renderable->setScene(applicationScene());
    renderable->setRenderFlags(kElementLayer);
    // The ceiling is seen from below in the room and from above through
    // cut-away views.
    if (which == ePartCeiling)
        renderable->cullFaceEnabled = false;
    surface->addRenderable(renderable);
}

std::string RoomEntity::defaultRoomName(bool terrain)
{
    const char* const key = terrain ? "2D_VIEW_TERRAIN" : "2D_VIEW_ROOM";
    const Localizer* localizer = Localizer::instance();
    // Without a localizer the key itself serves as title, and without a current storey the name
    // list is empty, so the result is then "2D_VIEW_ROOM 01" or its terrain counterpart.
    const std::string title = localizer ? localizer->translate(key) : std::string(key);
    const Application* application = Application::instance();
    const IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    const arch::Architecture* model = sites ? sites->architecture() : nullptr;
    const arch::Storey* storey = model ? model->currentStorey() : nullptr;
    return firstFreeRoomName(title, terrain, storey ? storey->rooms() : std::vector<arch::Room*>());
}

std::string RoomEntity::firstFreeRoomName(const std::string& title, bool terrain,
                                          const std::vector<arch::Room*>& rooms)
{
    // Takes the lowest free number, filling gaps: with "Room 01" and "Room 03" in use the answer
    // is "Room 02". The loop ends because the list is finite, and numbers past 99 simply grow to
    // three digits.
    for (unsigned int counter = 1;; ++counter)
    {
        char number[16];
        std::snprintf(number, sizeof(number), "%02u", counter);
        const std::string name = title + " " + number;
        bool taken = false;
        // Rooms and terrains are numbered apart: a terrain that happens to bear the same name does
        // not block it for a room.
        for (const arch::Room* other : rooms)
            taken = taken || (other->isTerrain() == terrain && other->name() == name);
        if (!taken)
            return name;
    }
}

const math::Ring2<float>& RoomEntity::contourRing() const
{
    // A static empty ring, so that the returned reference stays valid when there is no room or no
    // contour.
    static const math::Ring2<float> kNone;
    const arch::Room* bound = room();
    const arch::NodeList* contour = bound ? bound->contour() : nullptr;
    return contour ? contour->polygon() : kNone;
}

float RoomEntity::lowestAltitude() const
{
    const arch::Room* bound = room();
    const arch::NodeList* contour = bound ? bound->contour() : nullptr;
    // The contour lies on the floor, so the room's volume begins one bottom slab lower. With a
    // contour at 3.0 and a bottom slab of 0.2 this is 2.8.
    return contour ? contour->altitude() - bound->bottomSlabThickness() : 0.0f;
}

float RoomEntity::verticalExtent() const
{
    const arch::Room* bound = room();
    // Measured from lowestAltitude: a height of 2.5 with slabs of 0.2 and 0.3 gives 3.0, so a
    // volume that begins at 2.8 ends at 5.8.
    return bound ? bound->getHeight() + bound->bottomSlabThickness() + bound->topSlabThickness() : 0.0f;
}

bool RoomEntity::objectHasBooleans(arch::Object* object) const
{
    auto* entity = object ? static_cast<ElementEntity*>(object->getEntity()) : nullptr;
    const ObjectEntity* objectEntity = entity ? entity->asObjectEntity() : nullptr;
    // An object without an object entity counts as having no booleans.
    return objectEntity && !objectEntity->getModelBooleans().empty();
}

math::AABB2 RoomEntity::contourBox() const
{
    const arch::Room* bound = room();
    const arch::NodeList* contour = bound ? bound->contour() : nullptr;
    return contour ? contour->externalPolygonAABB() : math::AABB2();
}

// The steps below keep their change counters; the surfaces, the plan
// drawing, the label and the visibility rules fill them in.
EEditionModeState RoomEntity::editionModeStateBinding()
{
    const Application* application = Application::instance();
    return application ? application->getEditionModeState() : eEditionModeState2D;
}

StructureEntity::VisibilityByCurrentStoreyAltitude RoomEntity::visibilityByCurrentStoreyAltitudeBinding()
{
    const arch::Room* bound = room();
    // Without a room the class is "above storey", which keeps the surfaces out of every view but
    // the first-person one.
    if (!bound)
        return eStructureAboveStorey;
    arch::NodeList* contour = bound->contour();
    const float bottom = contour ? contour->altitude() : 0.0f;
    // The span that is classified starts at the contour, not at the underside of the bottom slab
    // as in lowestAltitude, and ends at the top of the upper slab.
    const float top = bottom + bound->getHeight() + bound->topSlabThickness();
    std::vector<arch::NodeList*> own;
    if (contour)
        own.push_back(contour);
    return classifyByCurrentStoreyAltitude(referenceAltitude(own), bottom, top);
}

RoomEntity::Inputs RoomEntity::visibilityInputs()
{
    Inputs in;
    // Each binding calls this itself rather than sharing a stored copy, so the properties read
    // here become inputs of that binding and a change reruns it.
    in.mode = visibilityEditionMode(editionModeState.get());
    in.perspective = perspectiveCameraState();
    in.storey = mVisibilityByCurrentStoreyAltitude.get();
    const arch::Room* bound = room();
    const Application* application = Application::instance();
    in.ceilingFlag = bound && bound->isCeilingVisible();
    in.terrain = bound && bound->isTerrain();
    // A print export leaves out the rooms whose ceiling is switched off.
    in.printHidden = application && application->isRoomsWithoutCeilingHidden() && !in.ceilingFlag;
    return in;
}

bool RoomEntity::Inputs::firstPerson() const
{
    return perspective == FPSCamera || perspective == TransitionToFPSTarget;
}

bool RoomEntity::Inputs::printPreview() const
{
    return perspective == Print3DPreview || perspective == TransitionPrint3DPreviewToPrint3DPreview;
}

bool RoomEntity::Inputs::printMode() const
{
    // The transitions towards print count as print here, whereas subEntititesVisibleDirtyBinding
    // tests for the settled print mode alone.
    return mode == eEditionModeStatePrint3D || mode == eEditionModeStateTransition2DToPrint3D ||
           mode == eEditionModeStateTransition3DToPrint3D;
}

bool RoomEntity::visibilityBinding()
{
    const Inputs in = visibilityInputs();
    // Comes first so that a room left out of the print is hidden even for a first-person camera.
    if (in.printHidden)
        return false;
    // In plan a room that ends at the storey is drawn as well as one that crosses it. In 3D
    // everything up to the storey shows, and a first-person camera lifts even that limit.
    if (in.mode == eEditionModeState2D)
        return in.storey == eStructureCrossesStorey || in.storey == eStructureEndsAtStorey;
    return in.firstPerson() || in.storey != eStructureAboveStorey;
}

void RoomEntity::showPart(Part which, bool shown)
{
    SubEntity* surface = part(which);
    surface->setVisible(shown);
    // Hidden renderables are taken out of the scene, not merely marked invisible. Only renderables
    // that exist now are reached; ensureRenderable gives a later one its scene itself.
    engine3D::Scene* scene = shown ? applicationScene() : nullptr;
    for (size_t index = 0; index < surface->renderableCount(); ++index)
        if (engine3D::Renderable* renderable = surface->renderable(index))
            renderable->setScene(scene);
}

unsigned int RoomEntity::subEntititesVisibleDirtyBinding()
{
    const Inputs in = visibilityInputs();
    const bool visible = mVisibility.get();
    const bool plan = in.mode == eEditionModeState2D;
    const bool print = in.mode == eEditionModeStatePrint3D;
    bool printOther = false;
    // True for a room that is printed without being in the print selection. Such a room is drawn
    // with its fill, while the selected ones get the 3D floor and its thickness.
    if (print)
        if (const IPrintExporter* exporter = printExporter())
            printOther = exporter->isRoomPrinted(this) && !exporter->isRoomInPrintSelection(this);
    // The capturing mode is asked for only when the room is visible; otherwise 0 stands in, and
    // the fill is off anyway.
    int32_t capture = 0;
    if (visible)
        capture = capturingMode();
    const bool fillShown =
        visible && (plan || (print && printOther)) && capture != 1 && capture != 2 && !in.printHidden;
    // The strokes need both a shown fill and at least one object that cuts the floor; the cuts are
    // not even looked up while the fill is hidden.
    const bool openingsStrokesShown = fillShown && !floorObjectsBooleans.get().empty();
    showPart(ePartFill, fillShown);
    showPart(ePartFillOpeningsStrokes, openingsStrokesShown);

    engine3D::Material* fillMaterial = part(ePartFill)->material().get();
    engine3D::Material* outlineMaterial = part(ePartFillOpeningsStrokes)->material().get();
    engine3D::Material* floorMaterial3D = part(ePartFloor)->material().get();
    // In print the fill is an opaque, lit surface like the rest of the model; in plan it is flat
    // and may be transparent, letting what lies under it show through.
    fillMaterial->setShaderProgram(print ? "auto 3D" : "DiffuseColor");
    fillMaterial->setTransparencyEnabled(!print);
    outlineMaterial->setShaderProgram(print ? "auto 3D" : "DiffuseColor");
    outlineMaterial->setTransparencyEnabled(false);
    floorMaterial3D->setTransparencyEnabled(!print);

    const bool topSlabTop = isTopSlabTopVisible.get();
    const bool ceiling = isCeilingVisible.get();
    const bool shown3D = !plan && !in.printHidden;
    // The orbital camera looks into the rooms from above, as the scene
    // export's orbital view of a level does with all its ceilings taken
    // away: it draws no ceiling, so that the furniture shows. The room keeps
    // its ceiling (its light and the lighting of its surfaces follow it).
    const bool orbital = !in.printMode() && (in.perspective == OrbitalCamera || in.perspective == TransitionToOrbital ||
                                             in.perspective == TransitionToOrbitalTarget);
    // The entries follow the order of the two arrays below. Take a room with its ceiling on that
    // ends at the storey, seen by the orbital camera in 3D mode: slab top, openings and both
    // bottom surfaces are shown, and only the ceiling is not.
    const bool shown[] = {
        shown3D && topSlabTop,
        shown3D &&
            (in.perspective == FPSCamera || in.storey == eStructureEndsAtStorey ||
             in.storey == eStructureBelowStorey) &&
            (topSlabTop || ceiling),
        shown3D && ceiling && !orbital,
        visible && shown3D && !print,
        visible && shown3D && !print,
    };
    constexpr Part kShownIn3D[] = {ePartTopSlabTop, ePartTopSlabOpenings, ePartCeiling, ePartBottomSlabOpenings,
                                   ePartBottomSlabBottom};
    constexpr const char* kRenderableNames[] = {"RoomTopSlabTop", "RoomTopSlabOpenings", "RoomCeiling",
                                                "RoomBottomSlabOpenings", "RoomBottomSlabBottom"};
    // Switching comes before creating: this loop acts on renderables left from earlier
    // evaluations, and the next one adds those that are wanted or drops the rest.
    for (size_t index = 0; index < std::size(kShownIn3D); ++index)
        showPart(kShownIn3D[index], shown[index]);
    {
        // Adding or dropping a renderable refits the entity's box from every
        // renderable's box. Those reads are not this step's inputs: recorded,
        // the surfaces' rebuild, which refits the boxes, would run this step
        // and then the rebuild once more on the next frame.
        const utilities::ScopedDependencySuspension untracked;
        for (size_t index = 0; index < std::size(kShownIn3D); ++index)
        {
            if (shown[index])
                ensureRenderable(kShownIn3D[index], kRenderableNames[index]);
            else
                part(kShownIn3D[index])->clearRenderables();
        }
    }

    const bool anyShown = fillShown || openingsStrokesShown || std::find(std::begin(shown), std::end(shown), true) !=
                                                                     std::end(shown);
    // The floor and its thickness are switched by other steps, so their present state is asked
    // for. The selection is given up only when no part of the room remains to be seen.
    if (!anyShown && !part(ePartFloor)->isVisible() && !part(ePartFloorThickness)->isVisible())
        leaveSelection();
    return nextRebuildCount(subEntititesVisibleDirty);
}

bool RoomEntity::isCeilingVisibleBinding()
{
    const Inputs in = visibilityInputs();
    // A room that crosses the storey keeps its ceiling here; the orbital view leaves it undrawn in
    // a later step but still lights the room as a closed one.
    return in.ceilingFlag && (in.storey != eStructureAboveStorey || in.firstPerson()) && !in.terrain &&
           !in.printHidden;
}

bool RoomEntity::isTopSlabTopVisibleBinding()
{
    const Inputs in = visibilityInputs();
    // The upper face of the slab shows only if the room lies entirely at or below the storey. A
    // crossing room would cover the level being looked at, so it qualifies only in first person
    // outside the 2D mode.
    const bool placed =
        in.storey == eStructureEndsAtStorey || in.storey == eStructureBelowStorey ||
        (in.mode != eEditionModeState2D && in.firstPerson());
    // The print preview leaves the slab top off, which keeps the rooms open to view.
    return in.ceilingFlag && placed && !in.terrain && !in.printPreview() && !in.printHidden;
}

bool RoomEntity::isFloor3DVisibleBinding()
{
    const Inputs in = visibilityInputs();
    if (in.perspective == TransitionToPrint3DPreview || in.mode == eEditionModeState2D || in.printHidden)
        return false;
    // Only the settled first-person camera lifts the storey limit here. During the flight towards
    // it the floors of rooms above stay hidden, although Inputs::firstPerson is already true.
    if (in.storey == eStructureAboveStorey && in.perspective != FPSCamera)
        return false;
    if (!in.printMode())
        return true;
    const IPrintExporter* exporter = printExporter();
    // In the print modes the 3D floor is kept for rooms in the selection, and without an exporter
    // no floor is shown.
    return exporter && exporter->isRoomInPrintSelection(this);
}

void RoomEntity::onIsFloor3DVisibleChanged()
{
    const bool shown = isFloor3DVisible.get();
    showPart(ePartFloor, shown);
    // The thickness makes the floor a solid plate for printing; in the other modes it stays hidden
    // even when the floor shows.
    showPart(ePartFloorThickness, shown && visibilityInputs().printMode());
}

void RoomEntity::onEditionModeStateChanged()
{
    switch (visibilityEditionMode(editionModeState.get()))
    {
    case eEditionModeState2D:
        mRoomLight->setActive(false);
        mRoomLight->setCastShadows(false);
        // The thickness is hidden here too, because the mode can change without the floor's
        // visibility changing, and then onIsFloor3DVisibleChanged would not be the one to do it.
        showPart(ePartFloorThickness, false);
        break;
    case eEditionModeState3D:
    case eEditionModeStateTransition2DTo3D:
    // Both transitions between plan and 3D keep the lamp on, so the room is lit for the whole of
    // the animation.
    case eEditionModeStateTransition3DTo2D:
        mRoomLight->setActive(true);
        mRoomLight->setCastShadows(true);
        showPart(ePartFloorThickness, false);
        break;
    case eEditionModeStatePrint3D:
    case eEditionModeStateTransition2DToPrint3D:
    case eEditionModeStateTransition3DToPrint3D:
    {
        // Print is lit without the room's lamp, as in plan.
        mRoomLight->setActive(false);
        mRoomLight->setCastShadows(false);
        const IPrintExporter* exporter = printExporter();
        // While the camera is still on its way to the preview both parts stay hidden, the same
        // rule that isFloor3DVisibleBinding applies to the floor.
        const bool printed = perspectiveCameraState() != TransitionToPrint3DPreview && exporter &&
                             exporter->isRoomInPrintSelection(this);
        showPart(ePartFloor, printed);
        showPart(ePartFloorThickness, printed);
        break;
    }
    default:
        break;
    }
}

bool RoomEntity::isTerrainBinding()
{
    const arch::Room* bound = room();
    return bound && bound->isTerrain();
}

// Rebuilds the lighting of all six surfaces from nothing. The main question is whether the room
// has a visible ceiling: if so it is an interior lit by its lamp, otherwise it is open and the sun
// reaches its floor.
engine3D::Light* RoomEntity::assignedLightBinding()
{
    const Inputs in = visibilityInputs();
    const arch::Room* bound = room();
    if (bound)
    {
        const math::Vector2<float> centre = bound->getGravityCenter();
        const float altitude = bound->contour() ? bound->contour()->altitude() : 0.0f;
        // The lamp's node hangs 0.4 below the ceiling over the centre of gravity: a contour at 0
        // and a height of 2.5 put it at 2.1. The lamp's own offset is separate from this.
        mLightNode->setPosition(math::Vector3<float>(centre.x, centre.y, altitude + bound->getHeight() - 0.4f));
    }
    // Cleared before any light is added, or each evaluation would stack the same lights once more.
    for (const Part surface : kSurfaces)
        part(surface)->clearLights();

    engine3D::Light* light = mRoomLight.get();
    const Application* application = Application::instance();
    const ISceneManager* sceneManager = application ? application->sceneManager() : nullptr;
    engine3D::Light* mainLight = sceneManager ? sceneManager->mainLight() : nullptr;
    // A null main light is skipped: the surface keeps only its own lights.
    const auto addMainLight = [mainLight](SubEntity& surface) {
        if (mainLight)
            surface.addLight(mainLight);
    };
    // Both helpers set the sun switch, the shadow factor and an ambient ratio, so a surface that
    // passes from indoors to outdoors or back does not keep the other case's sun setting.
    const auto lightIndoors = [light](SubEntity& surface, float ambientRatio) {
        surface.setSunLightEnabled(false);
        surface.addSecondaryLight(light);
        surface.setShadowIntensityFactor(kIndoorShadowIntensityFactor);
        surface.setAmbientRatio(ambientRatio);
    };
    const auto lightOutdoors = [](SubEntity& surface, bool flag1) {
        surface.setSunLightEnabled(true);
        surface.setFlag1(flag1);
        surface.setShadowIntensityFactor(1.0f);
        surface.setSunLightAmbientRatio(kOutdoorSunLightAmbientRatio);
    };

    SubEntity& floor = *part(ePartFloor);
    const bool ceiling = isCeilingVisible.get();
    if (ceiling)
    {
        lightIndoors(floor, kIndoorAmbientRatio);
        // In first person the lamp is also added as a regular light to the floor, on top of its
        // secondary role; the other views keep just the secondary one.
        if (in.mode != eEditionModeState2D && in.firstPerson())
            floor.addLight(light);
        // Seen from inside, the ceiling takes the room's lamp; seen from
        // above (every view but the first-person one) it is the room's top,
        // lit by the sun and the sky's ambient like the slab top, so that it
        // darkens with the time of day instead of glowing with a lamp that
        // lies on its other side.
        if (in.firstPerson())
            lightIndoors(*part(ePartCeiling), kCeilingAmbientRatio);
        else
            lightOutdoors(*part(ePartCeiling), true);
        addMainLight(*part(ePartCeiling));
        lightOutdoors(*part(ePartTopSlabTop), true);
        addMainLight(*part(ePartTopSlabTop));
    }
    else
    {
        // The print preview draws the open floor without the sun's shadows.
        lightOutdoors(floor, !in.printPreview());
        if (in.printPreview())
            part(ePartFloorThickness)->setFlag1(false);
        lightOutdoors(*part(ePartBottomSlabOpenings), !in.printPreview());
    }
    // The main light goes to the floor only while the floor is drawn. Reading the property here
    // also reruns this step when that changes.
    if (isFloor3DVisible.get())
        addMainLight(floor);
    // The underside is an outer face of the building, so it is lit from outdoors with or without a
    // ceiling.
    lightOutdoors(*part(ePartBottomSlabBottom), !in.printPreview());
    addMainLight(*part(ePartBottomSlabBottom));
    // The faces inside the slab openings end up with indoor lighting and the main light in both
    // cases.
    for (const Part openings : {ePartTopSlabOpenings, ePartBottomSlabOpenings})
    {
        lightIndoors(*part(openings), kIndoorAmbientRatio);
        addMainLight(*part(openings));
    }
    // The setters above pass a value on only when it changes: a surface whose
    // flags were already right would keep its material's first ambient colour
    // (black) and light counts, and a ceiling seen in 3D would stay black.
    for (const Part surface : kSurfaces)
        part(surface)->refreshMaterial();
    // Readers get the lamp only for a room with a visible ceiling; null tells them that the room
    // is open to the sun.
    return ceiling ? light : nullptr;
}
} // namespace core
