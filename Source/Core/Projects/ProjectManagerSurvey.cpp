#include "Core/Projects/ProjectManager.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Projects/ApplicationViewState.h"
#include "Core/Projects/Dictionary.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Math/Segment2.h"

#include <array>
#include <cmath>

namespace core
{
namespace
{
const char* const kSurface = "surface";
const char* const kRolls = "rolls";
const char* const kRollsJoined = "rollsJoined";
const char* const kName = "name";
const char* const kOverlayColor = "overlayColor";
const char* const kCategory = "category";
const char* const kFileName = "fileName";
const char* const kCeilingSurface = "ceilingSurface";
const char* const kWallSurface = "wallSurface";
const char* const kMaterials = "materials";
const char* const kOutsideNameKey = "METRE_OUTSIDE_ROOM_NAME";

// Wall covering: strips of a roll's width, rolls of this length; every strip
// is cut this much higher than the wall, and more for a joined pattern.
constexpr float kRollWidth = 0.53f;
constexpr float kRollLength = 10.0f;
constexpr float kStripMargin = 0.1f;
constexpr float kJoinedPatternMargin = 0.3f;

// The site and storey the survey measures: the current site's current
// storey; null members when there is none.
struct SurveyedStorey
{
    ArchitectureSite* site = nullptr;
    arch::Storey* storey = nullptr;
};

SurveyedStorey currentStorey()
{
    SurveyedStorey surveyed;
    Application* application = Application::instance();
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    surveyed.site = sites ? sites->architectureSite() : nullptr;
    StoreyNode* node = surveyed.site ? surveyed.site->currentStoreyNode() : nullptr;
    surveyed.storey = node ? node->storey() : nullptr;
    return surveyed;
}

// A floor, ceiling or wall-side entry without rolls: the surface, the name
// and the overlay colour of the part's material.
Dictionary materialEntry(const SubEntity* part, float surface)
{
    Dictionary entry;
    entry[kSurface] = surface;
    const engine3D::Material* material = part ? part->material().get() : nullptr;
    entry[kName] = material ? material->getName() : std::string();
    static const float kNoOverlay[3] = {-1.0f, -1.0f, -1.0f};
    entry[kOverlayColor] = ProjectManager::overlayColorOf(material ? material->getOverlayColor() : kNoOverlay);
    return entry;
}

// The entry as it is first added to a list: with its catalogue category and
// file name.
Dictionary withCatalogueRecord(Dictionary entry)
{
    std::string category;
    std::string fileName;
    ProjectManager::getMaterialCategoryAndFileName(entry.text(kName), category, fileName);
    entry[kCategory] = category;
    entry[kFileName] = fileName;
    return entry;
}

// The measuring of the rooms survey: the room entries in order, and the
// outside's wall surface and materials.
class RoomsSurvey
{
public:
    explicit RoomsSurvey(ArchitectureSite& site) : mSite(site) {}

    void addRoom(arch::Room& room);
    void addFreeWallsOutsideRooms(const std::vector<arch::Wall*>& walls);
    std::vector<Dictionary> result(const std::string& outsideName) const;

private:
    // The side's entry adds its surface to the running total and is merged
    // into the list; nothing for a wall without an entity.
    void addSide(arch::Wall* wall, arch::EWallSide side, float& total, std::vector<Dictionary>& list) const;
    // The chunk whose sides stand for a slab's: the first chunk below that is
    // not a slab, else the first chunk above, else the slab itself.
    static arch::Wall* sideDecidingWall(arch::Wall* wall);

    ArchitectureSite& mSite;
    std::vector<Dictionary> mRooms;
    float mOutsideWallSurface = 0.0f;
    std::vector<Dictionary> mOutsideMaterials;
};

void RoomsSurvey::addSide(arch::Wall* wall, arch::EWallSide side, float& total, std::vector<Dictionary>& list) const
{
    WallEntity* entity = mSite.getWallEntity(wall);
    if (!entity)
        return;
    const Dictionary entry = ProjectManager::buildWallSideEntry(entity, side);
    total += entry.number(kSurface);
    ProjectManager::mergeMaterialEntry(entry, list);
}

arch::Wall* RoomsSurvey::sideDecidingWall(arch::Wall* wall)
{
    if (!wall->isSlab())
        return wall;
    arch::Wall* below = wall->getFirstBelowWall(false);
    if (below && !below->isSlab())
        return below;
    if (arch::Wall* above = wall->getFirstAboveWall(false))
        return above;
    return wall;
}

void RoomsSurvey::addRoom(arch::Room& room)
{
    RoomEntity* roomEntity = mSite.getRoomEntity(&room);
    Dictionary entry;
    entry[kName] = room.name();
    entry[kSurface] = room.getIndoorAreaExcludingBooleansSize();
    entry[kCeilingSurface] = 0.0f;
    std::vector<Dictionary> materials;
    float wallSurface = 0.0f;

    // The floor and the ceiling each have their own entry, never merged.
    materials.push_back(withCatalogueRecord(
        materialEntry(roomEntity ? roomEntity->part(RoomEntity::ePartFloor) : nullptr, entry.number(kSurface))));
    if (room.isCeilingVisible())
    {
        const float ceiling = room.getIndoorCeilingAreaExcludingBooleansSize();
        entry[kCeilingSurface] = ceiling;
        materials.push_back(withCatalogueRecord(
            materialEntry(roomEntity ? roomEntity->part(RoomEntity::ePartCeiling) : nullptr, ceiling)));
    }

    // The contour's walls: the side facing the room is the room's; the
    // other side is the outside's when no other room lies there.
    std::vector<arch::Wall*> walls;
    room.getWalls(walls, true);
    for (arch::Wall* wall : walls)
    {
        if (!wall->isVisible())
            continue;
        arch::Wall* deciding = sideDecidingWall(wall);
        addSide(wall, deciding->getInteriorSide(&room), wallSurface, materials);
        const arch::EWallSide opposite = deciding->getOppositeSide(&room);
        if (deciding->isInterior(opposite) && deciding->getRooms().size() <= 1)
            addSide(wall, opposite, mOutsideWallSurface, mOutsideMaterials);
    }

    // What stands inside the room: the outer faces of the rooms drawn in it
    // and both sides of its free walls.
    std::vector<arch::NodeList*> lists;
    room.getNodeLists(lists);
    for (const arch::NodeList* list : lists)
    {
        for (arch::NodeList* inner : list->constrainedNodeLists())
        {
            arch::Room* innerRoom = inner->room();
            if (innerRoom && innerRoom != &room)
            {
                std::vector<arch::Wall*> innerWalls;
                innerRoom->getWalls(innerWalls, true);
                for (arch::Wall* wall : innerWalls)
                    if (wall->isVisible())
                        addSide(wall, wall->getOppositeSide(innerRoom), wallSurface, materials);
            }
            std::vector<arch::Wall*> along;
            inner->collectWalls(along, true);
            for (arch::Wall* wall : along)
            {
                if (!wall->isVisible() || !wall->isFree())
                    continue;
                addSide(wall, arch::eWallSideLeft, wallSurface, materials);
                addSide(wall, arch::eWallSideRight, wallSurface, materials);
            }
        }
    }

    entry[kWallSurface] = wallSurface;
    entry[kMaterials] = materials;
    // A room with neither floor nor walls to measure is left out.
    if (entry.number(kSurface) > 0.0f || wallSurface > 0.0f)
        mRooms.push_back(entry);
}

void RoomsSurvey::addFreeWallsOutsideRooms(const std::vector<arch::Wall*>& walls)
{
    for (arch::Wall* wall : walls)
    {
        if (!wall->isFree() || !wall->isVisible() || wall->getContainingRoom())
            continue;
        addSide(wall, arch::eWallSideLeft, mOutsideWallSurface, mOutsideMaterials);
        addSide(wall, arch::eWallSideRight, mOutsideWallSurface, mOutsideMaterials);
    }
}

std::vector<Dictionary> RoomsSurvey::result(const std::string& outsideName) const
{
    std::vector<Dictionary> entries = mRooms;
    // The outside has no floor of its own: it is listed only when a wall side
    // faces it.
    if (mOutsideWallSurface > 0.0f)
    {
        Dictionary outside;
        outside[kName] = outsideName;
        outside[kSurface] = 0.0f;
        outside[kWallSurface] = mOutsideWallSurface;
        outside[kMaterials] = mOutsideMaterials;
        entries.push_back(outside);
    }
    return entries;
}
} // namespace

DictionaryColor ProjectManager::overlayColorOf(const float* overlay)
{
    if (!overlay || overlay[0] == -1.0f)
        return DictionaryColor{255, 255, 255};
    // Truncated toward zero, as the catalogue's colour indexes are.
    return DictionaryColor{static_cast<int>(overlay[0] * 255.0f), static_cast<int>(overlay[1] * 255.0f),
                           static_cast<int>(overlay[2] * 255.0f)};
}

void ProjectManager::setWallCoveringRolls(Dictionary& entry, float surface, float length)
{
    // A side without plan length takes no strip; dividing by its length
    // would put NaN or infinity in the user interface.
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(surface))
    {
        entry[kRolls] = 0.0f;
        entry[kRollsJoined] = 0.0f;
        return;
    }
    const float strips = std::ceil(length / kRollWidth);
    const float height = surface / length + kStripMargin;
    entry[kRolls] = std::ceil(strips / (kRollLength / height));
    entry[kRollsJoined] = std::ceil(strips / (kRollLength / (height + kJoinedPatternMargin)));
}

Dictionary ProjectManager::buildWallSideEntry(WallEntity* entity, arch::EWallSide side)
{
    Dictionary entry;
    if (!entity)
        return entry;
    // The long face with the two end faces on the same side.
    float surface = entity->faceArea(side);
    if (side == arch::eWallSideRight)
    {
        surface += entity->faceArea(arch::eWallSideBackRight);
        surface += entity->faceArea(arch::eWallSideFrontRight);
    }
    else
    {
        surface += entity->faceArea(arch::eWallSideBackLeft);
        surface += entity->faceArea(arch::eWallSideFrontLeft);
    }
    // The side's own outline edge: where walls meet at an angle the two long
    // edges differ, and the other side's would miscount the strips.
    std::array<math::Segment2<float>, 6> edges;
    entity->outlineEdges(edges);
    const math::Segment2<float>& edge = edges[size_t(side)];
    const float length = (edge.end - edge.start).length();

    entry = materialEntry(entity->face(side), surface);
    setWallCoveringRolls(entry, surface, length);
    return entry;
}

Dictionary ProjectManager::findMaterialEntry(const std::string& name, const DictionaryColor& overlayColor,
                                             const std::vector<Dictionary>& list, int& index)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].text(kName) == name && list[i].color(kOverlayColor) == overlayColor)
        {
            index = static_cast<int>(i);
            return list[i];
        }
    }
    return Dictionary();
}

void ProjectManager::getMaterialCategoryAndFileName(const std::string& name, std::string& category,
                                                    std::string& fileName)
{
    category = "null";
    fileName.clear();
    const DatabaseManager* catalogue = DatabaseManager::instance();
    if (!catalogue)
        return;
    const MaterialInformation record = catalogue->getMaterialById(name);
    if (record.id.empty())
        return;
    category = record.categoryId();
    fileName = record.imported ? record.materialFileName() : record.thumbnailPath(false);
}

void ProjectManager::mergeMaterialEntry(Dictionary entry, std::vector<Dictionary>& list)
{
    int index = -1;
    Dictionary found = findMaterialEntry(entry.text(kName), entry.color(kOverlayColor), list, index);
    if (index < 0)
    {
        list.push_back(withCatalogueRecord(std::move(entry)));
        return;
    }
    // Reading for update inserts an absent key as 0: a merged entry always
    // ends with all three numbers.
    for (const char* key : {kSurface, kRolls, kRollsJoined})
        found[key] = found[key].toNumber() + entry.number(key);
    list[size_t(index)] = found;
}

std::vector<Dictionary> ProjectManager::getCurrentProjectMaterialsSurfaces()
{
    std::vector<Dictionary> list;
    const SurveyedStorey surveyed = currentStorey();
    if (!surveyed.storey)
        return list;
    ApplicationViewState saved;
    saveApplicationViewState(saved);

    const std::vector<arch::Wall*> walls = surveyed.storey->walls();
    for (arch::Wall* wall : walls)
    {
        // Both sides of every visible chunk, slabs and outer faces included.
        WallEntity* entity = wall->isVisible() ? surveyed.site->getWallEntity(wall) : nullptr;
        if (!entity)
            continue;
        mergeMaterialEntry(buildWallSideEntry(entity, arch::eWallSideLeft), list);
        mergeMaterialEntry(buildWallSideEntry(entity, arch::eWallSideRight), list);
    }
    const std::vector<arch::Room*> rooms = surveyed.storey->rooms();
    for (arch::Room* room : rooms)
    {
        RoomEntity* entity = surveyed.site->getRoomEntity(room);
        mergeMaterialEntry(materialEntry(entity ? entity->part(RoomEntity::ePartFloor) : nullptr,
                                         room->getIndoorAreaExcludingBooleansSize()),
                           list);
        if (room->isCeilingVisible())
            mergeMaterialEntry(materialEntry(entity ? entity->part(RoomEntity::ePartCeiling) : nullptr,
                                             room->getIndoorCeilingAreaExcludingBooleansSize()),
                               list);
    }

    restoreApplicationViewState(saved);
    return list;
}

std::vector<Dictionary> ProjectManager::getCurrentProjectRoomsSurfaces()
{
    const SurveyedStorey surveyed = currentStorey();
    if (!surveyed.storey)
        return std::vector<Dictionary>();
    ApplicationViewState saved;
    saveApplicationViewState(saved);

    RoomsSurvey survey(*surveyed.site);
    const std::vector<arch::Room*> rooms = surveyed.storey->rooms();
    for (arch::Room* room : rooms)
        survey.addRoom(*room);
    survey.addFreeWallsOutsideRooms(surveyed.storey->walls());
    const Localizer* localizer = Localizer::instance();
    const std::vector<Dictionary> entries =
        survey.result(localizer ? localizer->translate(kOutsideNameKey) : std::string(kOutsideNameKey));

    restoreApplicationViewState(saved);
    return entries;
}
} // namespace core
