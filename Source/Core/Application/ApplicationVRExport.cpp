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

// Whether the viewer leaves the object out: hidden, on the ground, in a room
// whose ceiling is hidden, or a catalogue object the viewer has no model of.
bool isSkippedForVR(const arch::Object& object, const DatabaseManager* catalogue)
{
    if (!object.isVisible())
        return true;
    const std::vector<arch::ObjectConstraint2>& constraints = object.constraints2();
    if (!constraints.empty() && constraints.front().surfaceId == "Ground")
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

bool Application::exportForVR()
{
    const IProject* project = mProjectManager ? mProjectManager->getCurrentProject() : nullptr;
    if (!project)
        return false;
    const std::string archive = project->getFilePath();
    platform::FileHelper::removeFileFromArchive(archive, kVRArchiveEntry);

    const std::vector<VRExportData> checks = exportVRDatas();
    if (checks.size() > 1)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error Export VR");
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
