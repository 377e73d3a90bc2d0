// The project manager's start-up scan of the projects folder, the sample
// projects and the test for the older project format.
#include "Core/Application/Application.h"
#include "Core/Projects/InterruptedSaves.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"
#include "Utilities/Uuid.h"

namespace core
{
namespace
{
const char* const kArchiveExtension = "cblk";
// Longer base names are shortened to their first kShortenedNameBytes bytes
// followed by " (n)".
const size_t kLongestBaseName = 200;
const size_t kShortenedNameBytes = 142;
const int kShortenedNameTries = 100000;

bool isArchiveName(const std::string& name)
{
    return utilities::fileExtension(name) == kArchiveExtension;
}
} // namespace

void ProjectManager::loadProjects()
{
    const std::string root = getProjectsPath();
    if (!platform::FileHelper::isDirectory(root) && !platform::FileHelper::mkPath(root))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Unable to create the backup directory of projects");

    const Application* application = Application::instance();
    // A first launch (or a settings file that did not read) gets the samples.
    if (application && !application->isSettingsLoaded())
        restoreDefaultProjects();
    convertFolderProjects();
    // Archives whose last save was interrupted come back in their own folder
    // before anything is listed, so that each is registered once, by its
    // own name.
    restoreInterruptedSaves(root);
    for (const std::string& folder :
         platform::FileHelper::listDirectoryRecursively(root, platform::FileHelper::eListDirectories))
        restoreInterruptedSaves(root + "/" + folder);
    shortenLongArchiveNames(root);

    // Hidden entries (side files, hidden folders) are no projects of the user.
    const std::vector<std::string> entries =
        platform::FileHelper::listDirectoryRecursively(root, platform::FileHelper::eListAll);
    // Folders first, so that registering their projects announces no folder:
    // the list is read whole once the scan is over.
    for (const std::string& entry : entries)
        if (platform::FileHelper::isDirectory(root + "/" + entry))
            mDirectories.insert(entry);

    std::set<std::string> uuids;
    for (const std::string& entry : entries)
    {
        const std::string path = root + "/" + entry;
        if (!isArchiveName(entry) || platform::FileHelper::isDirectory(path) || getProjectByPath(path))
            continue;
        Project* project = registerArchive(path);
        if (!project)
            continue;
        // Two archives with one uuid are one project to the cloud and the
        // gallery: the first in listing order keeps it, a later one becomes
        // a project of its own.
        const std::string uuid = project->getUuid();
        if (!uuid.empty() && uuids.count(uuid))
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "uuid already exist '%s' -> reset it", uuid.c_str());
            project->setIsOnCloud(false);
            project->saveMetaData();
            project->setUuid(utilities::generateUuid());
        }
        if (!project->getUuid().empty())
            uuids.insert(project->getUuid());
    }

    if (mCurrentProject.value())
        mCurrentProject.set(nullptr);
    mProjectsLoaded = true;
}

Project* ProjectManager::registerArchive(const std::string& path)
{
    Project* project = new Project;
    if (!project->loadMetaData(path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Failed to load project : \"%s\".",
                       utilities::fileName(path).c_str());
        // Listed all the same, under its file's name and marked damaged: a
        // file the user cannot see in the list is one they cannot delete.
        // The record stays as made (a metadata message that does not parse
        // fills nothing), dated back to nothing rather than to this start.
        project->setName(utilities::fileNameWithoutExtension(path));
        project->setLastModificationDate(0);
        project->setDamaged(true);
    }
    addProject(path, project);
    return project;
}

void ProjectManager::shortenLongArchiveNames(const std::string& root)
{
    // Only archives: a folder or a picture with a long name is the user's
    // own and keeps it.
    for (const std::string& entry :
         platform::FileHelper::listDirectoryRecursively(root, platform::FileHelper::eListFiles))
    {
        if (!isArchiveName(entry))
            continue;
        const std::string baseName = utilities::fileNameWithoutExtension(entry);
        if (baseName.size() <= kLongestBaseName)
            continue;
        const std::string path = root + "/" + entry;
        const std::string folder = utilities::directoryName(path);
        // Cut on a character boundary: half a character makes a name that
        // is no valid text.
        const std::string shortened = utilities::utf8Prefix(baseName, kShortenedNameBytes);
        for (int n = 0; n < kShortenedNameTries; ++n)
        {
            const std::string candidate =
                utilities::format("%s/%s (%d).%s", folder.c_str(), shortened.c_str(), n, kArchiveExtension);
            if (platform::FileHelper::fileExists(candidate))
                continue;
            platform::FileHelper::rename(path, candidate);
            break;
        }
    }
}

void ProjectManager::restoreDefaultProjects()
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    if (!locator)
        return;
    const std::string samples = locator->resolvePath("/Projects/" + Application::productName(), true);
    const std::string root = getProjectsPath();
    for (const std::string& name : platform::FileHelper::listDirectory(samples, platform::FileHelper::eListFiles))
    {
        const std::string source = samples + "/" + name;
        const std::string target = root + "/" + name;
        // A file of the user's with a sample's name keeps its content and its
        // gallery identity: only copies are marked as samples.
        if (platform::FileHelper::fileExists(target))
            continue;
        if (!platform::FileHelper::copyFile(source, target))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant copy default project : '%s' to '%s'",
                           source.c_str(), target.c_str());
            continue;
        }
        Project sample;
        if (sample.loadMetaData(target))
            sample.saveAsDefaultProject(target);
    }
}

bool ProjectManager::isV2Project(const std::string& path)
{
    std::string content;
    if (!platform::FileHelper::readFile(path, content))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Error Application::isV2Project open error '%s' ",
                       path.c_str());
        return false;
    }
    if (content.size() < 2)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Error Application::isV2Project read error fileContent.size() = %d  fileName = '%s' ",
                       static_cast<int>(content.size()), path.c_str());
        return false;
    }
    // A zip archive starts with "PK".
    return utilities::toLower(content.substr(0, 2)) != "pk";
}
} // namespace core
