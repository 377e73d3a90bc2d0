#include "Core/Application/Application.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IProject.h"
#include "Core/Application/IProjectManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Exports/SceneExporter.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace core
{
namespace
{
// The VR viewer's limits.
constexpr int kMaxIndoorArea = 200;
constexpr int kMaxExportedObjects = 80;
constexpr int kMaxLevels = 3;
constexpr float kMinWallHeight = 1.5f;
constexpr float kMinBigRoomArea = 2.0f;
constexpr float kMinBigRoomHeight = 1.5f;
constexpr const char* kVRArchiveEntry = "exportVR.xml";
// Heights closer than this are one.
constexpr float kAltitudeTolerance = 0.001f;

VRExportData record(const char* code, float limit = -1.0f, float value = -1.0f)
{
    VRExportData data;
    data.code = code;
    data.limit = limit;
    data.value = value;
    return data;
}

// The room an attachment record lies in: the element itself, or the room of
// its node list (the element, or the list of the element's node).
const arch::Room* roomOf(const arch::Element* element)
{
    if (!element)
        return nullptr;
    if (const arch::Room* room = element->asRoom())
        return room;
    const arch::NodeList* list = element->asNodeList();
    if (!list)
        if (const arch::Node* node = element->asNode())
            list = node->nodeList();
    return list ? list->room() : nullptr;
}

// Whether a room of the object's storey whose ceiling is shown holds the
// object's base: its plan position on the floor inside the room's walls,
// its bottom between the room's floor and ceiling.
bool standsInRoomWithCeiling(const arch::Object& object)
{
    const arch::Storey* storey = object.storey();
    if (!storey)
        return false;
    const math::Vector3<float>& base = object.transform().position;
    const math::Vector2<float> point(base.x, base.y);
    for (const arch::Room* room : storey->rooms())
    {
        const arch::NodeList* contour = room ? room->contour() : nullptr;
        if (!contour || !room->isCeilingVisible())
            continue;
        const float floor = contour->altitude();
        if (base.z > floor - kAltitudeTolerance && base.z < floor + room->getHeight() &&
            arch::Room::shapeContains(room->getFillGeometry(), point))
            return true;
    }
    return false;
}

// Whether the viewer leaves the object out: hidden, on the ground outside
// the house, in a room whose ceiling is hidden, or a catalogue object the
// viewer has no model of. An object put down in the plan rests on the ground
// surface even inside a room: standing in a room with its ceiling shown, it
// is inside the house the viewer shows.
bool isSkippedForVR(const arch::Object& object, const DatabaseManager* catalogue)
{
    if (!object.isVisible())
        return true;
    const std::vector<arch::ObjectConstraint2>& constraints = object.constraints2();
    if (!constraints.empty() && constraints.front().surfaceId == "Ground" && !standsInRoomWithCeiling(object))
        return true;
    for (const arch::ObjectConstraint2& constraint : constraints)
    {
        const arch::Room* room = roomOf(constraint.element);
        if (room && !room->isCeilingVisible())
            return true;
    }
    const ObjectInformation* information = catalogue ? catalogue->getObjectById(object.typeName()) : nullptr;
    return information && !information->hasVRMapping;
}

// The levels whose highest wall standing on them is above the viewer's
// smallest wall height.
int levelsWithHighWalls(const arch::Architecture& model)
{
    int count = 0;
    for (const arch::Architecture::StoreyDesc* level : model.storeyDescs())
    {
        float highest = 0.0f;
        for (const arch::NodeList* list : level->mNodeListsAt.get())
            highest = std::max(highest, list->maxHeight());
        if (highest > kMinWallHeight)
            ++count;
    }
    return count;
}

bool hasBigRoom(const arch::Storey* storey)
{
    if (!storey)
        return false;
    const std::vector<arch::Room*>& rooms = storey->rooms();
    return std::any_of(rooms.begin(), rooms.end(), [](const arch::Room* room) {
        return room->isCeilingVisible() && room->getIndoorAreaSize() >= kMinBigRoomArea &&
               room->getHeight() >= kMinBigRoomHeight;
    });
}

// What a failed check's record tells the user: the limit it passed, with the
// measured value where there is one.
std::string refusalOf(const VRExportData& check)
{
    if (check.code == "PROJECT_TOO_BIG")
        return utilities::format("the indoor area is %.1f m\xC2\xB2, above the limit of %.0f m\xC2\xB2",
                                 double(check.value), double(check.limit));
    if (check.code == "TOO_MANY_VISIBLE_OBJECTS")
        return utilities::format("%.0f objects to show, above the limit of %.0f", double(check.value),
                                 double(check.limit));
    if (check.code == "TOO_MANY_STORIES")
        return utilities::format("%.0f levels, above the limit of %.0f", double(check.value), double(check.limit));
    if (check.code == "NO_BIG_ROOM")
        return utilities::format("no room of at least %.0f m\xC2\xB2 and %.1f m high with its ceiling shown",
                                 double(kMinBigRoomArea), double(kMinBigRoomHeight));
    if (check.code == "NO_PROJECT_OPENED")
        return "no project is open";
    if (check.code == "NO_ARCHITECTURE")
        return "the project has no house";
    return check.code;
}

// The failed checks' reasons joined in their order; the last record lists
// the objects left out and is no failure.
std::string refusalOf(const std::vector<VRExportData>& checks)
{
    std::string text;
    for (size_t i = 0; i + 1 < checks.size(); ++i)
        text += (text.empty() ? "" : "; ") + refusalOf(checks[i]);
    return text;
}
} // namespace

std::vector<VRExportData> Application::exportVRDatas()
{
    saveCurrentProject();
    if (!mProjectManager || !mProjectManager->getCurrentProject())
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "exportVRDatas error : no project opened");
        return {record("NO_PROJECT_OPENED"), record("OBJECTS_TO_SKIP")};
    }
    ArchitectureSite* site = mArchitectureSiteManager ? mArchitectureSiteManager->architectureSite() : nullptr;
    if (!site || !site->architecture())
        return {record("NO_ARCHITECTURE"), record("OBJECTS_TO_SKIP")};
    const arch::Architecture& model = *site->architecture();

    std::vector<VRExportData> results;
    const float area = model.indoorAreaSize();
    if (static_cast<int>(area) > kMaxIndoorArea)
        results.push_back(record("PROJECT_TOO_BIG", float(kMaxIndoorArea), area));

    std::vector<ObjectEntity*> skipped;
    int exported = 0;
    if (const StoreyNode* storeyNode = site->currentStoreyNode())
    {
        for (ElementEntity* entity : storeyNode->entities())
        {
            ObjectEntity* objectEntity = entity ? entity->asObjectEntity() : nullptr;
            const arch::Object* object = objectEntity ? objectEntity->getObject() : nullptr;
            if (!object)
                continue;
            if (isSkippedForVR(*object, mDatabaseManager.get()))
                skipped.push_back(objectEntity);
            else
                ++exported;
        }
    }
    if (exported > kMaxExportedObjects)
        results.push_back(record("TOO_MANY_VISIBLE_OBJECTS", float(kMaxExportedObjects), float(exported)));

    const int levels = levelsWithHighWalls(model);
    if (levels > kMaxLevels)
        results.push_back(record("TOO_MANY_STORIES", float(kMaxLevels), float(levels)));

    if (!hasBigRoom(model.currentStorey()))
        results.push_back(record("NO_BIG_ROOM"));

    VRExportData skip = record("OBJECTS_TO_SKIP", -1.0f, float(skipped.size()));
    skip.objects = std::move(skipped);
    results.push_back(std::move(skip));
    return results;
}

bool Application::exportForVR(std::string* refusal)
{
    const IProject* project = mProjectManager ? mProjectManager->getCurrentProject() : nullptr;
    if (!project)
        return false;
    const std::string archive = project->getFilePath();
    platform::FileHelper::removeFileFromArchive(archive, kVRArchiveEntry);

    const std::vector<VRExportData> checks = exportVRDatas();
    if (checks.size() > 1)
    {
        const std::string reason = refusalOf(checks);
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error Export VR: %s", reason.c_str());
        if (refusal)
            *refusal = reason;
        return false;
    }

    const platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string path = (platform ? platform->temporaryPath() : std::string()) + "/exportVR.xml";
    SceneExporter exporter;
    if (!checks.empty())
        exporter.mExcludedEntities = checks.front().objects;
    // A description that was not written must not leave the file of an
    // earlier export to be read back and stored in its place.
    if (!exporter.exportVRScene(path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant write file '%s' for export vr datas", path.c_str());
        return false;
    }
    std::string text;
    if (!platform::FileHelper::readFile(path, text))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant open file '%s' for export vr datas", path.c_str());
        return false;
    }
    const bool stored = platform::FileHelper::addStringToArchive(archive, kVRArchiveEntry, text, true, true);
    if (!stored)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Cant write xml for VR");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "VRPath : %s", path.c_str());
    return stored;
}
} // namespace core
