// The folders of the project manager: the user's folders beside the projects
// folder, the registered directories, the new-project template, the
// diagnostic dump and the conversion of the older folder layout.

#include "Core/Projects/ProjectManager.h"

#include "Core/Application/Application.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <sstream>

namespace core
{
namespace
{
const char* const kImportedTexturesFolder = "ImportedTextures";
const char* const kMaterialsFolder = "Materials";
const char* const kEmptyProjectTemplate = "empty_project.cblk";
const char* const kLegacySceneFile = "project.proto";
const char* const kLegacyMetaDataFile = "project.meta";
// The older versions kept their scratch projects in a folder of this name.
const char* const kLegacyScratchFolder = "-1";

// Whether an archive lies anywhere below the folder.
bool holdsArchive(const std::string& folder)
{
    for (const std::string& path : platform::FileHelper::listDirectoryRecursively(folder,
                                                                                 platform::FileHelper::eListFiles))
        if (utilities::endsWith(utilities::toLower(path), ".cblk"))
            return true;
    return false;
}
} // namespace

std::string ProjectManager::getImportedTexturesPath() const
{
    std::string path;
    getImportedTexturesPath(path);
    return path;
}

void ProjectManager::getImportedTexturesPath(std::string& path) const
{
    getProjectsPath(path);
    path += "/../";
    path += kImportedTexturesFolder;
}

std::string ProjectManager::getMaterialsPath() const
{
    std::string path;
    getMaterialsPath(path);
    return path;
}

void ProjectManager::getMaterialsPath(std::string& path) const
{
    getImportedTexturesPath(path);
    path += "/";
    path += kMaterialsFolder;
}

std::string ProjectManager::getEmptyProjectTemplatePath() const
{
    return getProjectsPath() + "/../" + kEmptyProjectTemplate;
}

std::vector<std::string> ProjectManager::getDirectories() const
{
    return std::vector<std::string>(mDirectories.begin(), mDirectories.end());
}

std::string ProjectManager::getOpenProjectArchive() const
{
    const Project* project = mCurrentProject.value();
    return project ? getProjectFilePath(project) : std::string();
}

bool ProjectManager::createEmptyProjectTemplate()
{
    Application* application = Application::instance();
    if (!application)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No application to write the empty project template");
        return false;
    }
    // The template's path goes through the projects folder ("/../").
    platform::FileHelper::mkPath(getProjectsPath());
    const bool result = application->createEmptyProject();
    mEmptyProjectTemplateReady = true;
    return result;
}

void ProjectManager::dumpProjectsInfo() const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Dumping projects informations");
    for (const auto& [path, project] : mProjects)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Projects %s in path %s", project->getName().c_str(),
                       path.c_str());
    for (const std::string& directory : mDirectories)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Directory registered %s", directory.c_str());
}

void ProjectManager::convertFolderProjects()
{
    const std::string projects = getProjectsPath();
    const std::string oldTextures = projects + "/" + kImportedTexturesFolder;
    if (platform::FileHelper::isDirectory(oldTextures))
    {
        const std::string textures = getImportedTexturesPath();
        // Two folders of pictures are not merged here: the old one stays.
        if (platform::FileHelper::fileExists(textures))
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "'%s' kept: '%s' exists", oldTextures.c_str(),
                           textures.c_str());
        else
            platform::FileHelper::rename(oldTextures, textures);
    }

    for (const std::string& name : platform::FileHelper::listDirectory(projects, platform::FileHelper::eListDirectories))
    {
        const std::string folder = projects + "/" + name;
        // Only the scratch folder itself goes, and only while it holds no
        // project: a user's folder "-1 old" reads as -1 too, and must stay.
        if (name == kLegacyScratchFolder)
        {
            if (!holdsArchive(folder))
                platform::FileHelper::deleteDirectory(folder);
            continue;
        }
        if (!platform::FileHelper::fileExists(folder + "/" + kLegacySceneFile) ||
            !platform::FileHelper::fileExists(folder + "/" + kLegacyMetaDataFile))
            continue;

        std::string projectName;
        std::string bytes;
        if (platform::FileHelper::readFile(folder + "/" + kLegacyMetaDataFile, bytes))
        {
            Project stored;
            std::istringstream stream(bytes);
            if (stored.readMetaData(stream))
                projectName = stored.getName();
        }
        // Without a stored name the folder's own name serves: an empty one
        // would give the hidden archive ".cblk", never listed.
        if (projectName.empty())
            projectName = name;
        std::string archive;
        findValidNameForProject(std::string(), projectName, archive);
        if (platform::FileHelper::archiveProjectDirectory(archive, folder) &&
            platform::FileHelper::deleteDirectory(folder))
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Convertion OK : '%s'", folder.c_str());
    }
}
} // namespace core
