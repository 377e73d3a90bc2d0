// The print preview: the printable models in the scene, a slab under every
// printed floor, the room sets cut to the printer's volume, the camera on the
// printed selection and the order's preview picture.

#include "Core/Print/PrintableObjExporter.h"

#include "Architecture/Architecture.h"
#include "Architecture/EConstraintType.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine3D
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using PrintRoom = PrintableObjExporter::PrintRoom;
using RoomSet = PrintableObjExporter::RoomSet;
using Triangle = PrintableObjExporter::Triangle;

constexpr float kPreviewPi = 3.14159265358979f;

// Null when the application, its site manager or the site is missing. Callers test for that and
// then skip the step that needs a site, so the preview degrades instead of stopping.
core::ArchitectureSite* previewSite()
{
    const core::Application* application = core::Application::instance();
    core::IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    return sites ? sites->architectureSite() : nullptr;
}

const arch::Room* previewRoomModel(const PrintRoom& room)
{
    return room.mEntity ? room.mEntity->room() : nullptr;
}

// The largest distance from the point to a node of the room's contour.
float contourReach(const PrintRoom& room, const V2& point)
{
    const arch::Room* model = previewRoomModel(room);
    const arch::NodeList* contour = model ? model->contour() : nullptr;
    // A room without a model or contour has reach 0, so it never enlarges a radius taken from this
    // value.
    if (!contour)
        return 0.0f;
    std::vector<arch::Node*> nodes;
    contour->nodes(nodes);
    float reach = 0.0f;
    for (const arch::Node* node : nodes)
        reach = std::max(reach, node->position().distance(point));
    return reach;
}

// Scale 0 is the small scale and any other value the large one; the splitting code passes 0 or 1.
bool fitsAt(const RoomSet& set, int scale)
{
    return scale == 0 ? set.mFitsSmall : set.mFitsLarge;
}

bool fitsAt(const PrintRoom& room, int scale)
{
    return scale == 0 ? room.mFitsSmall : room.mFitsLarge;
}

// A piece cut for one scale is offered at that scale only and counts as
// never priced.
void offerAtScaleOnly(RoomSet& set, int scale)
{
    // Only the other scale's flag is cleared. The flag of the given scale is left as it was, so
    // this withdraws an offer and never grants one.
    if (scale == 0)
        set.mPrintableLarge = false;
    else
        set.mPrintableSmall = false;
    set.mChanges.insert(PrintableObjExporter::kNeverPriced);
}

// Within a set cut from another, each entity is printed by one room: the
// room that printed it before when it is there, else the first room that
// shares it takes it over.
template <typename Print>
void settleOwners(RoomSet& set, std::vector<Print> PrintRoom::*owned, std::vector<Print> PrintRoom::*shared)
{
    // All owned entities of all rooms are gathered before anything is handed over. Doing both in
    // one pass would let an early sharer claim an entity that a later room of the set already
    // prints.
    std::set<const void*> printed;
    for (const PrintRoom& room : set.mRooms)
        for (const Print& print : room.*owned)
            printed.insert(print.mEntity);
    for (PrintRoom& room : set.mRooms)
    {
        std::vector<Print> stay;
        // The insert succeeds only for an entity nobody in the set prints yet. If the owner of
        // wall W went to another piece and rooms B and C share W, B's insert succeeds and W joins
        // B's owned list, while C's fails and W stays in C's shared list.
        for (Print& print : room.*shared)
            (printed.insert(print.mEntity).second ? room.*owned : stay).push_back(print);
        room.*shared = std::move(stay);
    }
}

void settleOwners(RoomSet& set)
{
    settleOwners(set, &PrintRoom::mWalls, &PrintRoom::mSharedWalls);
    settleOwners(set, &PrintRoom::mObjects, &PrintRoom::mSharedObjects);
}

// The corners of a side quad (its two triangles) as one sorted key; a
// degenerate quad pads with the largest index.
using QuadKey = std::array<uint32_t, 4>;

struct QuadKeyHash
{
    // Keys arrive sorted, so the same corners hash alike in whatever order the triangles listed
    // them.
    size_t operator()(const QuadKey& key) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : key)
            h = (h ^ v) * 1099511628211ull;
        return size_t(h ^ (h >> 31));
    }
};

// Makes the key independent of winding and of the diagonal that cuts the quad. With triangles (0,
// 6, 4) and (0, 2, 6) the sorted corners are 0, 0, 2, 4, 6, 6 and the key is {0, 2, 4, 6}; the
// same quad cut as (0, 4, 2) and (4, 6, 2) gives that key too.
QuadKey quadKey(const Triangle& a, const Triangle& b)
{
    std::array<uint32_t, 6> corners{{a[0], a[1], a[2], b[0], b[1], b[2]}};
    std::sort(corners.begin(), corners.end());
    QuadKey key;
    key.fill(std::numeric_limits<uint32_t>::max());
    size_t count = 0;
    for (size_t i = 0; i < corners.size() && count < key.size(); ++i)
        if (i == 0 || corners[i] != corners[i - 1])
            key[count++] = corners[i];
    return key;
}
} // namespace

// Turns the collected room sets into the list the preview offers. The steps build on each other:
// elements are pruned before slabs are built, unprintable rooms go before connectivity and fit are
// judged, and circles are computed only once no set will be cut any more.
void PrintableObjExporter::runPrepareSceneForPreview()
{
    mUnprintableRoomNames[0].clear();
    mUnprintableRoomNames[1].clear();
    // Must come before the pruning, which drops objects by whether they have sub-entities,
    // something this step may change.
    preparePreviewObjects();
    pruneHiddenElements();
    for (const RoomSet& set : mRoomSets)
        for (const PrintRoom& room : set.mRooms)
            buildFloorSlab(room);
    removeUnprintableRooms();
    // Removing rooms can break the link between others, so connectivity is checked only after the
    // removal.
    splitDisconnectedRoomSets(mRoomSets);

    for (RoomSet& set : mRoomSets)
    {
        updateRoomSetFit(set);
        for (const PrintRoom& room : set.mRooms)
        {
            // List 0 is for the small scale and list 1 for the large one; a room too big for both
            // is named in both. Rooms taken out above are no longer in the sets and are not named.
            if (!room.mFitsSmall)
                mUnprintableRoomNames[0].push_back(QString::fromLocal8Bit(room.mName.c_str()));
            if (!room.mFitsLarge)
                mUnprintableRoomNames[1].push_back(QString::fromLocal8Bit(room.mName.c_str()));
        }
    }
    // Remembered before the pieces are added: an unchanged count further down means that neither
    // scale needed cutting.
    const size_t wholeSets = mRoomSets.size();

    std::vector<RoomSet> small;
    // Both splits read the whole sets in mRoomSets, so the pieces are kept in separate vectors
    // until the two are done.
    splitRoomSetsForScale(0, small);
    mSmallScaleSplit = !small.empty();
    std::vector<RoomSet> large;
    splitRoomSetsForScale(1, large);
    splitDisconnectedRoomSets(large);
    // Splitting a disconnected piece builds new sets holding only its rooms, so the small scale
    // has to be withdrawn again here.
    for (RoomSet& set : large)
        set.mPrintableSmall = false;
    mLargeScaleSplit = !large.empty();
    // Pieces for the large scale first, then those for the small one, then
    // the whole sets.
    mRoomSets.insert(mRoomSets.begin(), small.begin(), small.end());
    mRoomSets.insert(mRoomSets.begin(), large.begin(), large.end());

    const bool printable = std::any_of(mRoomSets.begin(), mRoomSets.end(),
                                       [](const RoomSet& set) { return set.mFitsSmall || set.mFitsLarge; });
    // Nothing fits at either scale: the circles, the offers and the price request are all skipped.
    if (!printable)
    {
        showUnprintableProject();
        return;
    }

    core::IPrintableObjExporterWrapper* wrapper = printWrapper();
    core::ArchitectureSite* site = previewSite();
    core::StoreyNode* storeyNode = site ? site->currentStoreyNode() : nullptr;
    if (arch::Storey* storey = storeyNode ? storeyNode->storey() : nullptr)
    {
        // The test covers every wall of the current storey, not just those in the room sets; one
        // wall below kThinWall is enough.
        const std::vector<arch::Wall*>& walls = storey->walls();
        const bool thin = std::any_of(walls.begin(), walls.end(),
                                      [](const arch::Wall* wall) { return wall && wall->getThickness() < kThinWall; });
        if (thin && wrapper)
            wrapper->setWallsTooThinSilently(true);
    }

    for (RoomSet& set : mRoomSets)
    {
        for (PrintRoom& room : set.mRooms)
        {
            const arch::Room* model = previewRoomModel(room);
            // The set's circle averages these centroids, so all rooms of a set get theirs before
            // computeRoomSetCircle runs. A room without a model counts as centred on the origin.
            room.mCentroid = model ? model->getContourCentroid() : V2(0.0f, 0.0f);
            room.mRadius = contourReach(room, room.mCentroid);
        }
        computeRoomSetCircle(set);
        for (PrintRoom& room : set.mRooms)
        {
            if (!room.mParentRoom)
                continue;
            const core::RoomEntity* parent = room.mParentRoom;
            // A child in the same set as its parent cannot be switched on its own. When the parent
            // is not in this set, because it was removed or put elsewhere, the link is cut and the
            // child keeps its own switch.
            if (std::any_of(set.mRooms.begin(), set.mRooms.end(),
                            [parent](const PrintRoom& other) { return other.mEntity == parent; }))
                room.mTogglable = false;
            else
                room.mParentRoom = nullptr;
        }
    }

    // Without pieces each set is offered twice: first for the small scale,
    // then, as a copy at the end, for the large one.
    if (wholeSets > 0 && mRoomSets.size() == wholeSets)
    {
        // Sets A and B become A and B for the small scale, followed by copies of A and B for the
        // large one. The copy is taken before the original loses its large offer, and sets are
        // reached by index because push_back may move the vector's storage.
        for (size_t index = 0; index < wholeSets; ++index)
        {
            mRoomSets.push_back(mRoomSets[index]);
            mRoomSets[index].mPrintableLarge = false;
            mRoomSets.back().mPrintableSmall = false;
        }
    }
    showPreview();
}

// Selects the first set printable at the current scale, frames it and brings the application and
// the wrapper up to date with the final list of sets.
void PrintableObjExporter::showPreview()
{
    // The list's size stands for "no set selected" and remains when the loop finds none, so users
    // of the index must check its range, as framePreviewCamera does.
    mCurrentRoomSet = static_cast<int>(mRoomSets.size());
    for (size_t index = 0; index < mRoomSets.size(); ++index)
        if (isPrintableAtScale(mRoomSets[index]))
        {
            mCurrentRoomSet = static_cast<int>(index);
            break;
        }
    // Comes before the framing, which aims at mAllRoomSetsCenter when all sets are shown together.
    updateAllRoomSetsBounds();
    framePreviewCamera();
    core::Application* application = core::Application::instance();
    if (application)
        application->setExportFor3DPrintProgressVisibility(false);
    core::IPrintableObjExporterWrapper* wrapper = printWrapper();
    if (wrapper)
    {
        wrapper->syncModelWasCut();
        wrapper->updateSizeText();
    }
    if (application)
        application->update(0.0f);
    if (wrapper)
        wrapper->askPrice(true, false);
    // The readers of the printed sets answer for the final sets.
    printedSetsChanged();
}

// The ending of the preparation when no set fits at any scale. There is no set to frame, so the
// camera gets fixed distances around the origin, the wrapper is told, and the view goes back to
// 2D.
void PrintableObjExporter::showUnprintableProject()
{
    core::CameraManager* cameras = core::CameraManager::instance();
    if (cameras)
    {
        cameras->setPosition(V3(0.0f, 0.0f, 0.0f));
        cameras->setPrint3DPreviewMaxDistance(2.0f);
        cameras->setPrint3DPreviewDistance(1.0f);
        cameras->setPrint3DPreviewReference(1.0f, V3(0.0f, 0.0f, 0.0f));
        cameras->enterPrint3DPreview();
    }
    disconnect(this, &PrintableObjExporter::onProgress, this, &PrintableObjExporter::updateProgressBar);
    core::Application* application = core::Application::instance();
    if (application)
        application->setExportFor3DPrintProgressVisibility(false);
    if (core::IPrintableObjExporterWrapper* wrapper = printWrapper())
        wrapper->setUnprintableProject(true);
    if (application)
        application->switchTo2D(false);
    if (cameras)
        cameras->setPerspectiveCameraState(core::OrbitalCamera);
}

// Decides which objects of the current storey can be printed and gives those their materials.
// Without a site nothing is changed.
void PrintableObjExporter::preparePreviewObjects()
{
    core::ArchitectureSite* site = previewSite();
    if (!site)
        return;
    std::vector<core::ObjectEntity*> entities;
    site->currentStoreyObjectEntities(entities);
    for (core::ObjectEntity* entity : entities)
    {
        const arch::Object* object = entity->getObject();
        if (!object)
            continue;
        const SceneNode* node = entity->sceneNode.value();
        // The object's own bottom plus the lift of its scene node. A wall-attached object with no
        // previous node is skipped when its bottom is at 0.9, but stays when it is at 0.05, within
        // the 0.1 tolerance.
        const float height = object->getWorldBottom() + (node ? node->worldTransform.get().position.z : 0.0f);
        const arch::EConstraintType type = object->constraintType();
        // Ceiling objects, and objects hanging free of any wall, cannot
        // stand on the printed floor.
        if (type == arch::ConstraintTypeRoomCeiling ||
            (type == arch::ConstraintTypeWallAttached && !object->constraint().prevNode && height > 0.1f))
        {
            if (entity->hasSubEntities())
                entity->clearPrintParts();
            continue;
        }
        // Only an object that has no sub-entities yet gets a model from the cache folder, looked
        // up by its type name; a missing file leaves the object without one, and
        // pruneHiddenElements then drops it if it still has no parts.
        if (!mCacheFolder.empty() && !entity->hasSubEntities())
        {
            const std::string path = mCacheFolder + "/" + object->typeName() + ".mod";
            if (platform::FileHelper::fileExists(path))
                entity->setSubEntityMaterial("default", path);
        }
        entity->reloadMaterials();
    }
}

// Drops rooms, walls and objects that have nothing to show, so that later steps can rely on each
// room having an entity. A set may end up with no rooms; removeUnprintableRooms erases such sets.
void PrintableObjExporter::pruneHiddenElements()
{
    for (RoomSet& set : mRoomSets)
    {
        set.mRooms.erase(std::remove_if(set.mRooms.begin(), set.mRooms.end(),
                                        [](const PrintRoom& room) {
                                            return !room.mEntity || room.mEntity->subEntityList().empty();
                                        }),
                         set.mRooms.end());
        for (PrintRoom& room : set.mRooms)
        {
            room.mWalls.erase(std::remove_if(room.mWalls.begin(), room.mWalls.end(),
                                             [](const PrintWall& wall) {
                                                 // A wall needs both something drawn and a visible
                                                 // model. The null tests come first, as the later
                                                 // ones dereference the pointers.
                                                 return !wall.mEntity || wall.mEntity->subEntityList().empty() ||
                                                        !wall.mWall || !wall.mWall->isVisible();
                                             }),
                              room.mWalls.end());
            room.mObjects.erase(std::remove_if(room.mObjects.begin(), room.mObjects.end(),
                                               [](const PrintObject& object) {
                                                   return !object.mEntity || !object.mEntity->hasSubEntities() ||
                                                          !object.mObject || !object.mObject->isVisible();
                                               }),
                                room.mObjects.end());
        }
    }
}

// Writes one triangle for each floor triangle, starting at index first, and returns the index
// after the last one. The slab must already be large enough. Each corner argument picks a corner
// of the floor triangle; its offset is 0 for the top copy of that vertex or the vertex count for
// the bottom copy.
size_t PrintableObjExporter::addSlabTriangles(std::vector<Triangle>& slab, const std::vector<Triangle>& floor,
                                              size_t first, int corner0, int corner1, int corner2, uint32_t offset0,
                                              uint32_t offset1, uint32_t offset2)
{
    for (const Triangle& triangle : floor)
        slab[first++] = {{triangle[size_t(corner0)] + offset0, triangle[size_t(corner1)] + offset1,
                          triangle[size_t(corner2)] + offset2}};
    return first;
}

// Extrudes the floor downwards. Vertex i of the floor is vertex i on top and vertex i + n below.
// The triangles form eight groups of equal size, with floor triangle t at place t in each group;
// removeDuplicateSideFaces depends on exactly this layout.
void PrintableObjExporter::buildSlabMesh(const PrintableMesh& floor, PrintableMesh& slab)
{
    const uint32_t n = static_cast<uint32_t>(floor.mPositions.size());
    slab.mPositions = floor.mPositions;
    slab.mPositions.insert(slab.mPositions.end(), floor.mPositions.begin(), floor.mPositions.end());
    // Only the second half moves down, so the top keeps the height of the floor.
    for (size_t i = n; i < slab.mPositions.size(); ++i)
        slab.mPositions[i][2] -= kSlabThickness;
    slab.mTexcoords = floor.mTexcoords;
    // Gives every position a texture coordinate, even if the floor came with fewer.
    slab.mTexcoords.resize(n, Texcoord{{0.0f, 0.0f}});
    slab.mTexcoords.insert(slab.mTexcoords.end(), slab.mTexcoords.begin(), slab.mTexcoords.end());

    // Top, bottom (reversed), then two triangles on each edge of each floor
    // triangle: edge (c2, c0), edge (c1, c2), edge (c0, c1).
    slab.mTriangles.assign(floor.mTriangles.size() * 8, Triangle{{0, 0, 0}});
    size_t at = 0;
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 0, 1, 2, 0, 0, 0);
    // Corners 1 and 2 change places, which turns the face over so that it looks down.
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 0, 2, 1, n, n, n);
    // This group and the next form one quad. For the floor triangle (0, 1, 2) with n = 4 they give
    // (0, 6, 4) and (0, 2, 6), the wall below the edge from 2 to 0.
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 0, 2, 0, 0, n, n);
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 0, 2, 2, 0, 0, n);
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 1, 2, 1, n, 0, 0);
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 2, 2, 1, n, 0, n);
    at = addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 0, 0, 1, 0, n, 0);
    addSlabTriangles(slab.mTriangles, floor.mTriangles, at, 0, 1, 1, n, n, 0);
}

// Removes the side walls that stand between two neighbouring floor triangles. A square floor of
// two triangles gives 16 slab triangles; the shared diagonal accounts for 4 of them, and the 12
// left are a closed box.
void PrintableObjExporter::removeDuplicateSideFaces(PrintableMesh& slab)
{
    // Without the eight equal groups the index arithmetic below would pair unrelated triangles, so
    // the slab is left as it is. An empty slab passes and stays empty.
    if (slab.mTriangles.size() % 8 != 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "PrintableObjExporter: a slab of %d triangles is not made of eight groups",
                       int(slab.mTriangles.size()));
        return;
    }
    std::vector<Triangle> welded;
    // Neighbouring triangles may have separate vertices at the same place. Their shared edge is
    // recognised only through common indices, so the keys are made from the welded triangles,
    // which must keep the order of the originals.
    weldVertices(slab, welded, true);
    const size_t count = welded.size() / 8;

    // Each side quad is keyed by its corners: a key met twice is an edge
    // between two floor triangles, inside the slab.
    std::unordered_map<QuadKey, uint32_t, QuadKeyHash> uses;
    uses.reserve(count * 3);
    const auto quad = [&welded, count](size_t group, size_t t) {
        // The two triangles of a side quad stand at the same place t in two consecutive groups.
        return quadKey(welded[group * count + t], welded[(group + 1) * count + t]);
    };
    // Steps by two because groups 2 and 3, 4 and 5, 6 and 7 are the halves of one quad each; every
    // quad is counted once.
    for (size_t group = 2; group < 8; group += 2)
        for (size_t t = 0; t < count; ++t)
            ++uses[quad(group, t)];

    // Groups 0 and 1, the top and the bottom, are kept whole.
    std::vector<Triangle> kept(welded.begin(), welded.begin() + std::ptrdiff_t(2 * count));
    for (size_t group = 2; group < 8; ++group)
    {
        // Goes back to the even group of the pair, 5 to 4 for example, so both halves of a quad
        // look up the same count and are kept or dropped together.
        const size_t first = group - group % 2;
        for (size_t t = 0; t < count; ++t)
            if (uses[quad(first, t)] == 1)
                kept.push_back(welded[group * count + t]);
    }
    slab.mTriangles.swap(kept);
}

// Builds the slab from the floor part of the room's entity and hands it back to that entity as its
// thickness mesh. The room sets themselves are not touched.
void PrintableObjExporter::buildFloorSlab(const PrintRoom& room)
{
    core::RoomEntity* entity = room.mEntity;
    if (!entity)
        return;
    const SceneNode* node = entity->sceneNode.value();
    // The floor is taken to world space first, so the slab's thickness is measured along the
    // world's z axis.
    const math::Matrix4 matrix = node ? node->worldTransform.get().toMatrix() : math::Transform3().toMatrix();
    PrintableMesh floor;
    GatheredParts parts;
    // The slab's textures are the floor's; the preview records none.
    TextureMap textures;
    // When no floor mesh is collected, floor stays empty and so does everything derived from it.
    if (collectSubEntityMesh(entity->part(core::RoomEntity::ePartFloor), textures, parts))
    {
        transformVertices(*parts.mVertexData.front(), floor, matrix.data(), 0, 0.0f, V2(0.0f, 0.0f));
        copyTexcoords(parts.mVertexData, floor);
        buildTriangleIndices(floor, parts.mVertexData, 1, 2);
    }
    PrintableMesh slab;
    buildSlabMesh(floor, slab);
    removeDuplicateSideFaces(slab);

    // Unindexed: every face gets its own flat normal.
    std::vector<V3> points;
    std::vector<V2> texcoords;
    points.reserve(slab.mTriangles.size() * 3);
    texcoords.reserve(slab.mTriangles.size() * 3);
    for (const Triangle& triangle : slab.mTriangles)
        for (uint32_t corner : triangle)
        {
            const std::array<float, 3>& p = slab.mPositions[corner];
            points.emplace_back(p[0], p[1], p[2]);
            const Texcoord& uv = slab.mTexcoords[corner];
            texcoords.emplace_back(uv[0], uv[1]);
        }
    // With room for tangents: the room's thickness part draws a format that
    // holds them, and computes them itself.
    DynamicStorage storage;
    storage.begin(kPrimitiveModeTriangles, uint32_t(points.size()), true, true, true);
    if (!points.empty())
        storage.addTriangles(points, &texcoords);
    // Also called with an empty storage, so a room without floor triangles is given an empty mesh.
    entity->setFloorThicknessMesh(storage);
}

// Takes out terrain rooms and rooms whose ceiling is not visible, after passing on what they
// print. A room without a model is kept. Sets left without rooms are erased, including those
// emptied by the earlier pruning.
void PrintableObjExporter::removeUnprintableRooms()
{
    for (RoomSet& set : mRoomSets)
    {
        // A copy, because excludeRoomInSet changes the set's own record and the state from before
        // the exclusions is put back at the end.
        const std::set<int> changes = set.mChanges;
        std::vector<const core::RoomEntity*> removed;
        for (PrintRoom& room : set.mRooms)
        {
            const arch::Room* model = previewRoomModel(room);
            if (!model || !(model->isTerrain() || !model->isCeilingVisible()))
                continue;
            // The room goes, so what it printed goes to the rooms sharing
            // it whether or not the user may leave it out; its parent's own
            // freedom is kept, as the room leaves with its exclusion.
            PrintRoom* parent = nullptr;
            for (PrintRoom& other : set.mRooms)
                if (room.mParentRoom && other.mEntity == room.mParentRoom)
                    parent = &other;
            const bool parentTogglable = parent ? parent->mTogglable : false;
            room.mTogglable = true;
            excludeRoomInSet(set, room.mEntity);
            if (parent)
                parent->mTogglable = parentTogglable;
            // Rooms are only noted here and erased after the loop: erasing now would invalidate
            // the loop and the pointer to the parent.
            removed.push_back(room.mEntity);
        }
        if (removed.empty())
            continue;
        set.mRooms.erase(std::remove_if(set.mRooms.begin(), set.mRooms.end(),
                                        [&removed](const PrintRoom& room) {
                                            return std::find(removed.begin(), removed.end(), room.mEntity) !=
                                                   removed.end();
                                        }),
                         set.mRooms.end());
        // The exclusions above marked rooms that are gone.
        set.mChanges = changes;
    }
    mRoomSets.erase(std::remove_if(mRoomSets.begin(), mRoomSets.end(),
                                   [](const RoomSet& set) { return set.mRooms.empty(); }),
                    mRoomSets.end());
}

// Replaces each set whose rooms do not all hang together by sets that do. Starting from the first
// room it follows shared walls and node list constraints to the other rooms of the set. With A
// joined to B but C and D alone, {A, B, C, D} becomes {A, B} and {C, D}, and the latter is later
// split into {C} and {D}.
void PrintableObjExporter::splitDisconnectedRoomSets(std::vector<RoomSet>& sets)
{
    core::ArchitectureSite* site = previewSite();
    size_t index = 0;
    while (index < sets.size())
    {
        // This reference ends its life at the erase below; the rooms are copied into the two new
        // sets before that.
        const RoomSet& set = sets[index];
        if (set.mRooms.empty() || !site)
        {
            ++index;
            continue;
        }
        const auto inSet = [&set](const core::RoomEntity* entity) {
            return entity && std::any_of(set.mRooms.begin(), set.mRooms.end(),
                                         [entity](const PrintRoom& room) { return room.mEntity == entity; });
        };
        std::vector<const core::RoomEntity*> reached{set.mRooms.front().mEntity};
        const auto reach = [&](const arch::Room* room) {
            const core::RoomEntity* entity = room ? site->getRoomEntity(room) : nullptr;
            // Rooms outside the set are ignored, so two rooms joined only through an outside room
            // count as separate. The search for duplicates keeps the walk finite when links form a
            // circle.
            if (inSet(entity) && std::find(reached.begin(), reached.end(), entity) == reached.end())
                reached.push_back(entity);
        };
        // The list grows while it is walked, so the loop uses an index and reads the size anew
        // each time.
        for (size_t k = 0; k < reached.size(); ++k)
        {
            const arch::Room* room = reached[k] ? reached[k]->room() : nullptr;
            if (!room)
                continue;
            std::vector<arch::NodeList*> lists;
            room->getNodeLists(lists);
            for (const arch::NodeList* list : lists)
            {
                // Constraints are followed both ways: here to the list this one is attached to,
                // and further down to the lists attached to this one.
                if (const arch::NodeList* carrier = list->constraint().nodeList)
                    reach(carrier->room());
                std::vector<arch::Wall*> walls;
                list->collectWalls(walls, false);
                for (const arch::Wall* wall : walls)
                    for (const arch::Room* adjacent : wall->getRooms())
                        reach(adjacent);
                for (const arch::NodeList* constrained : list->constrainedNodeLists())
                    reach(constrained->room());
            }
        }
        // Compares distinct entities with the number of rooms, which takes for granted that an
        // entity appears only once in a set.
        if (reached.size() >= set.mRooms.size())
        {
            ++index;
            continue;
        }
        RoomSet joined;
        RoomSet rest;
        for (const PrintRoom& room : set.mRooms)
            (std::find(reached.begin(), reached.end(), room.mEntity) != reached.end() ? joined : rest)
                .mRooms.push_back(room);
        // The new sets start with rooms only. Owners are settled since a wall's printing room may
        // now be in the other part, and fit and bounds are worked out afresh.
        for (RoomSet* part : {&joined, &rest})
        {
            settleOwners(*part);
            part->mChanges.insert(kNeverPriced);
            updateRoomSetFit(*part);
            updateIncludedBounds(*part);
        }
        // The index is not advanced: the next set moves into this place. Both parts go to the end
        // and are examined again, which is how a rest that is still disconnected gets split
        // further.
        sets.erase(sets.begin() + std::ptrdiff_t(index));
        sets.push_back(std::move(joined));
        sets.push_back(std::move(rest));
    }
}

// Cuts each set too big for the scale into pieces that fit and appends them to the vector; the
// whole sets stay as they are. Suppose lengths add up and 8 fits: rooms of 4, 3, 5 and 2 lose the
// 4 and then the 3, leaving {5, 2}. Neither removed room fits back in, so they form a second
// piece, {4, 3}.
void PrintableObjExporter::splitRoomSetsForScale(int scale, std::vector<RoomSet>& pieces)
{
    const size_t firstPiece = pieces.size();
    for (const RoomSet& whole : mRoomSets)
    {
        if (fitsAt(whole, scale))
            continue;
        RoomSet cut = whole;
        std::vector<PrintRoom> left;
        while (!cut.mRooms.empty())
        {
            PrintRoom room = cut.mRooms.front();
            cut.mRooms.erase(cut.mRooms.begin());
            // A room too big on its own is not kept for later, so it is in no piece at this scale.
            if (fitsAt(room, scale))
                left.push_back(std::move(room));
            if (cut.mRooms.empty())
                break;
            // The fit must be recomputed after each removal, as the flags still describe the set
            // with the removed room.
            updateRoomSetFit(cut);
            if (fitsAt(cut, scale))
                break;
        }
        // Adds what still fits; a room that does not leaves the set as it
        // was, its fit included.
        const auto fill = [this, scale, &left](RoomSet& set) {
            for (auto room = left.begin(); room != left.end();)
            {
                set.mRooms.push_back(*room);
                updateRoomSetFit(set);
                if (fitsAt(set, scale))
                {
                    room = left.erase(room);
                    continue;
                }
                // The room is still at the back, so pop_back takes out exactly the one just tried.
                // The fit is then recomputed because the failed attempt has overwritten it.
                set.mRooms.pop_back();
                updateRoomSetFit(set);
                ++room;
            }
        };
        // Dropping rooms from the front can free more space than needed, so the removed rooms are
        // tried again here before new pieces are opened.
        fill(cut);
        offerAtScaleOnly(cut, scale);
        // Empty when no remainder ever fitted and no removed room could be put back.
        if (!cut.mRooms.empty())
            pieces.push_back(std::move(cut));
        while (!left.empty())
        {
            RoomSet piece;
            (scale == 0 ? piece.mFitsSmall : piece.mFitsLarge) = true;
            const size_t before = left.size();
            fill(piece);
            offerAtScaleOnly(piece, scale);
            if (!piece.mRooms.empty())
                pieces.push_back(std::move(piece));
            // A room that fits alone always starts a piece; this only guards
            // against a fit that changed meanwhile.
            if (left.size() == before)
                left.erase(left.begin());
        }
    }

    // A child room is printed with its parent.
    std::map<const core::RoomEntity*, size_t> parents;
    // Runs after all the cutting, when each parent's final piece is known, and looks only at
    // pieces added by this call.
    for (size_t p = firstPiece; p < pieces.size(); ++p)
        for (const PrintRoom& room : pieces[p].mRooms)
            if (room.mHasChildRoom)
                parents[room.mEntity] = p;
    for (size_t p = firstPiece; p < pieces.size(); ++p)
    {
        std::vector<PrintRoom>& rooms = pieces[p].mRooms;
        for (size_t r = 0; r < rooms.size();)
        {
            const auto parent = parents.find(rooms[r].mParentRoom);
            // A parent that ended up in no piece is not in the map, and its child then stays where
            // it is.
            if (rooms[r].mParentRoom && parent != parents.end() && parent->second != p)
            {
                // The target is always a different piece, so its growth does not disturb the list
                // being walked. After the erase the next room stands at r, hence no increment.
                pieces[parent->second].mRooms.push_back(rooms[r]);
                rooms.erase(rooms.begin() + std::ptrdiff_t(r));
                continue;
            }
            ++r;
        }
    }
    pieces.erase(std::remove_if(pieces.begin() + std::ptrdiff_t(firstPiece), pieces.end(),
                                [](const RoomSet& piece) { return piece.mRooms.empty(); }),
                 pieces.end());
    // Comes last because moving children changes which rooms share a piece, and with it who must
    // print a shared wall or object.
    for (size_t p = firstPiece; p < pieces.size(); ++p)
        settleOwners(pieces[p]);
}

// The centre is the plain mean of the room centroids, and the radius reaches the farthest contour
// node from there. Two 4 by 4 rooms side by side with centroids (2, 2) and (6, 2) give the centre
// (4, 2) and a radius of about 4.47, the distance to the corner (0, 0). The rooms' own centroids
// must be set beforehand.
void PrintableObjExporter::computeRoomSetCircle(RoomSet& set) const
{
    V2 sum(0.0f, 0.0f);
    for (const PrintRoom& room : set.mRooms)
        sum = sum + room.mCentroid;
    // An empty set gets the origin and radius 0, which avoids dividing by zero.
    set.mCentroid = set.mRooms.empty() ? V2(0.0f, 0.0f) : sum * (1.0f / float(set.mRooms.size()));
    set.mRadius = 0.0f;
    for (const PrintRoom& room : set.mRooms)
        set.mRadius = std::max(set.mRadius, contourReach(room, set.mCentroid));
}

// Points the camera at the current set, or at the middle of all sets when they are shown together.
// The zoom limit comes from the storey's size and not from the set, so it is the same whichever
// set is selected.
void PrintableObjExporter::framePreviewCamera()
{
    core::CameraManager* cameras = core::CameraManager::instance();
    if (cameras)
    {
        float reach = 3.0f;
        core::ArchitectureSite* site = previewSite();
        if (const arch::Architecture* architecture = site ? site->architecture() : nullptr)
        {
            const math::AABB3 box = architecture->currentStoreyAABB();
            // Half the box's diagonal, but at least 3: a storey of 10 by 8 by 3 has a diagonal of
            // about 13.15, so reach is about 6.58 and the greatest distance about 19.7. An empty
            // box keeps the 3.
            if (!box.isEmpty())
                reach = std::max(reach, (box.maximum - box.minimum).length() * 0.5f);
        }
        V2 centre = mAllRoomSetsCenter;
        float distance = reach;
        if (!mAllRoomSets)
        {
            // The index may be one past the end when no set is printable, and then there is no
            // circle to frame.
            if (mCurrentRoomSet < 0 || size_t(mCurrentRoomSet) >= mRoomSets.size())
                return;
            const RoomSet& set = mRoomSets[size_t(mCurrentRoomSet)];
            centre = set.mCentroid;
            // A set of radius 4 gives about 5.66 here, and the camera starts at twice that, about
            // 11.3.
            distance = std::sqrt(2.0f) * set.mRadius;
        }
        const V3 target(centre.x, centre.y, 0.0f);
        cameras->setPosition(target);
        cameras->setPrint3DPreviewMaxDistance(3.0f * reach);
        cameras->setPrint3DPreviewDistance(2.0f * distance);
        cameras->setPrint3DPreviewReference(distance, target);
        cameras->enterPrint3DPreview();
    }
    disconnect(this, &PrintableObjExporter::onProgress, this, &PrintableObjExporter::updateProgressBar);
}

// Photographs all included rooms of the printable sets at once. A temporary set holding them is
// made current, the camera is turned to it, and afterwards selection and camera are put back.
// Returns false if no picture was written.
bool PrintableObjExporter::savePreviewImage()
{
    const int currentRoomSet = mCurrentRoomSet;
    RoomSet shown;
    for (const RoomSet& set : mRoomSets)
        if (isPrintableAtScale(set))
            for (const PrintRoom& room : set.mRooms)
                if (!room.mExcluded)
                    shown.mRooms.push_back(room);
    computeRoomSetCircle(shown);
    updateIncludedBounds(shown);
    // Copied out now because the set is moved into the list next.
    const V2 centroid = shown.mCentroid;
    const float radius = shown.mRadius;
    mRoomSets.push_back(std::move(shown));
    mCurrentRoomSet = static_cast<int>(mRoomSets.size()) - 1;

    core::CameraManager* cameras = core::CameraManager::instance();
    V3 position(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;
    if (cameras)
    {
        // Everything changed below is saved here, so taking the picture leaves the user's view as
        // it was.
        position = cameras->getPosition();
        distance = cameras->getPrint3DPreviewDistance();
        pitch = cameras->getPrint3DPreviewPitch();
        yaw = cameras->getPrint3DPreviewYaw();
        cameras->setPosition(V3(centroid.x, centroid.y, 0.0f));
        cameras->setPrint3DPreviewDistance(std::sqrt(2.0f) * radius);
        cameras->setPrint3DPreviewPitch(-1.0f);
        // A quarter turn's half: the house seen across its corner.
        cameras->setPrint3DPreviewYaw(kPreviewPi / 4.0f);
    }
    core::Application* application = core::Application::instance();
    const std::string path = mExportFolder + "/" + kPreviewImageName;
    // Without an application or an export folder no screenshot is attempted, and this counts as a
    // failure like any other.
    const bool written = application && !mExportFolder.empty() && application->takeScreenshot(path);
    if (!written)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: the preview \"%s\" was not written",
                       path.c_str());

    // Restored before the temporary set is removed, so the index never points past the end. The
    // pop_back relies on that set still being the last one. Both happen whether or not the picture
    // was written.
    mCurrentRoomSet = currentRoomSet;
    mRoomSets.pop_back();
    if (cameras)
    {
        cameras->setPosition(position);
        cameras->setPrint3DPreviewPitch(pitch);
        cameras->setPrint3DPreviewYaw(yaw);
        cameras->setPrint3DPreviewDistance(distance);
    }
    return written;
}
} // namespace engine3D
