// Project files crossing the boundary of the projects folder: imports from
// anywhere on disk, and the temporary copies made for sharing or saving
// elsewhere.
#include "Core/Projects/ProjectManager.h"

#include "Core/DatabaseManager/DateTimer.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"
#include "Utilities/Uuid.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace core
{
namespace
{
const char* const kProjectFileExtension = "cblk";
const char* const kImportedSuffixKey = "IMPORTED_PROJECT_NAME_SUFFIX";
// Taken out of the file names of export copies, so that every system the
// copy travels to accepts its name.
const char* const kExportForbiddenCharacters = "/\\%*|\"<>:~?";

// The extension in any case: "House.CBLK" is a project file too.
bool isArchiveFileName(const std::string& name)
{
    return name.find('.') != std::string::npos &&
           utilities::toLower(utilities::fileExtension(name)) == kProjectFileExtension;
}

std::string cleanedExportName(std::string name)
{
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return c != '\0' && std::strchr(kExportForbiddenCharacters, c); }),
               name.end());
    return name;
}

// The copy's path in the folder for the file name, numbered " ( n )" before
// its extension as project names are, past every path already taken.
std::string untakenExportPath(const std::string& folder, const std::string& fileName,
                              const std::set<std::string>& taken)
{
    std::string path = folder + "/" + fileName;
    const size_t dot = fileName.rfind('.');
    const std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    for (int n = 1; taken.count(path); ++n)
        path = folder + "/" + base + " ( " + std::to_string(n) + " )" + extension;
    return path;
}

// An imported project is a new one: a uuid of its own, the source's place in
// the gallery lineage, off the cloud, modified now; the metadata rewritten.
void giveImportedIdentity(Project& imported, const Project& sourceRecord)
{
    imported.setUuid(utilities::generateUuid());
    imported.inheritGalleryIds(sourceRecord);
    imported.setIsOnCloud(false);
    imported.saveMetaData();
    imported.setLastModificationDate(static_cast<uint64_t>(currentTimeMs()));
    imported.saveMetaData();
}
} // namespace

int ProjectManager::importCompressedProject(const std::string& location, bool withSuffix)
{
    const std::string source = utilities::replaceAll(location, "file://", "");
    // A name handed over may be no file: one line says so, where each step
    // below would log its own failure on it.
    const bool folder = platform::FileHelper::isDirectory(source);
    if (folder || !platform::FileHelper::fileExists(source))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't import '%s': %s", source.c_str(),
                       folder ? "it is a folder, not a file" : "the file does not exist");
        return -1;
    }
    if (!isArchiveFileName(utilities::fileName(source)))
        return -1;

    // The source's gallery lineage, which the imported project inherits; a
    // source whose metadata does not read leaves a new record's values. A
    // file of the older format holds none, and reading it as an archive
    // would only log a failure.
    const bool older = isV2Project(source);
    Project sourceRecord;
    if (!older)
        sourceRecord.loadMetaData(source);

    std::string name = utilities::fileNameWithoutExtension(source);
    if (withSuffix)
    {
        const Localizer* localizer = Localizer::instance();
        name += " " + (localizer ? localizer->translate(kImportedSuffixKey) : std::string(kImportedSuffixKey));
    }
    // A name taken from a file: characters no project name may hold become
    // "_", and a name that would hide the archive is changed.
    std::string target;
    findValidNameForProject(std::string(), name, target);

    // Files of the older format carry the same extension: they are converted
    // into a new project, not copied.
    if (older)
        return importV2Project(source, name, sourceRecord);

    if (!platform::FileHelper::copyFile(source, target))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Application::importCompressedProject Failed to copy '%s' to '%s'", source.c_str(),
                       target.c_str());
        return -1;
    }
    // A copy whose metadata does not read is no project: registered, it
    // would show default metadata and overwrite them at the first save.
    auto project = std::make_unique<Project>();
    if (!project->loadMetaData(target))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Application::importCompressedProject Failed to read the project of '%s'", source.c_str());
        platform::FileHelper::deleteFile(target);
        return -1;
    }
    Project* imported = project.release();
    addProject(target, imported);
    giveImportedIdentity(*imported, sourceRecord);
    return indexOfPath(target);
}

std::string ProjectManager::importRefusalReason(const std::string& location)
{
    const std::string source = utilities::replaceAll(location, "file://", "");
    // A name given on a command line may name nothing or a folder.
    if (platform::FileHelper::isDirectory(source))
        return "IMPORT_REASON_FOLDER";
    if (!platform::FileHelper::fileExists(source))
        return "IMPORT_REASON_MISSING";
    // The smallest zip archive, one without entries, has 22 bytes.
    const int size = platform::FileHelper::fileExists(source) ? platform::FileHelper::fileSize(source) : 0;
    if (!isArchiveFileName(utilities::fileName(source)) || size < 22)
        return "IMPORT_REASON_NOT_ARCHIVE";
    char head[2] = {};
    std::ifstream(source, std::ios::binary).read(head, 2);
    const bool zipStart = head[0] == 'P' && head[1] == 'K';
    std::vector<std::string> names;
    if (!platform::FileHelper::listFilesInArchive(source, names))
        // An archive's start without the directory at its end: cut short.
        return zipStart ? "IMPORT_REASON_DAMAGED" : "IMPORT_REASON_NOT_ARCHIVE";
    const auto holds = [&names](const char* entry) {
        return std::find(names.begin(), names.end(), entry) != names.end();
    };
    if (!holds(Project::kMetaDataEntry) || !holds(Project::kSceneEntry))
        return "IMPORT_REASON_NOT_PROJECT";
    using platform::FileHelper;
    if (FileHelper::archiveEntrySize(source, Project::kMetaDataEntry) > int64_t(Project::kMaxMetaDataBytes) ||
        FileHelper::archiveEntrySize(source, Project::kSceneEntry) > int64_t(Project::kMaxSceneBytes) ||
        FileHelper::announcedArchiveBytes(source) > int64_t(Project::kMaxArchiveReadBytes))
        return "IMPORT_REASON_TOO_LARGE";
    return "IMPORT_REASON_DAMAGED";
}

int ProjectManager::importV2Project(const std::string& source, const std::string& name, const Project& sourceRecord)
{
    const int index = createNewProject(name, std::string(), true);
    if (index < 0)
        return index;
    Project* project = getProjectAt(index);
    ArchitectureSiteManager* sites = ArchitectureSiteManager::instance();
    if (!project || !sites || !sites->importV2Project(source, *project))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Failed to load V2 project : '%s'", source.c_str());
        // Left in the list, the project without a scene would look like a
        // successful import.
        if (project)
            deleteProject(project, false);
        return -1;
    }
    giveImportedIdentity(*project, sourceRecord);
    return index;
}

std::vector<std::string> ProjectManager::prepareProjectsForExport(const std::vector<std::string>& paths)
{
    std::vector<std::string> copies;
    const platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "prepareProjectsForExport: no platform");
        return copies;
    }
    const std::string folder = platform->temporaryPath();
    // Copies made by this call: two projects whose cleaned names meet must
    // not share one copy, while a copy of an earlier export is replaced.
    std::set<std::string> taken;
    for (const std::string& path : paths)
    {
        Project* project = getProjectByPath(path);
        if (!project)
            continue;
        const std::string copy = untakenExportPath(folder, cleanedExportName(utilities::fileName(path)), taken);
        taken.insert(copy);

        const bool onCloud = project->isOnCloud();
        if (onCloud)
        {
            project->setIsOnCloud(false);
            project->saveMetaData();
        }
        if (platform::FileHelper::fileExists(copy))
            platform::FileHelper::deleteFile(copy);
        if (!platform::FileHelper::copyFile(path, copy))
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "ApplicationWrapper::prepareCurrentProjectForExport error copy '%s' to '%s'", path.c_str(),
                           copy.c_str());
        copies.push_back(copy);
        if (onCloud)
        {
            project->setIsOnCloud(true);
            project->saveMetaData();
        }
    }
    return copies;
}
} // namespace core
