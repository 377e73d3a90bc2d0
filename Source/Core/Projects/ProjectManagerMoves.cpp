// Renaming and moving projects and project folders. Every change on disk is a
// rename that refuses an existing target, so nothing of the user's is ever
// replaced; a folder moves as one rename with everything in it (sub-folders,
// backups and files the registry does not know), and the registry is then
// re-keyed below it.

#include "Core/Projects/ProjectManager.h"

#include "Core/Projects/ProjectManagerListener.h"
#include "Core/Projects/ProjectNameRules.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

namespace core
{
namespace
{
const size_t kMaxMovedNameBytes = 100;
const char* const kWrongNameKey = "PROJECTS_MENU_ERROR_WRONG_NAME";
const char* const kTooLongKey = "PROJECTS_MENU_ERROR_NAME_TOO_LONG";
const char* const kProjectExistsKey = "PROJECTS_MENU_RENAME_OR_MOVE_ERROR_ALREADY_EXIST";
const char* const kFolderExistsKey = "PROJECT_MENU_MOVE_ERROR_FOLDER_ALREADY_EXIST";

bool refuseMove(int line, const char* key)
{
    showProjectError(__FILE__, line, key);
    return false;
}

// The popup key that refuses the name of a project, or null.
const char* refusedProjectName(const std::string& name)
{
    if (name.size() > kMaxMovedNameBytes)
        return kTooLongKey;
    if (hasForbiddenCharacter(name) || isHiddenName(name))
        return kWrongNameKey;
    return nullptr;
}

// Whether some folder of the relative path (without leading or trailing "/";
// empty for the projects folder) could not be listed or leaves the projects
// folder: a forbidden character, an empty part, a hidden one or "..".
bool isRefusedDirectory(const std::string& directory)
{
    if (directory.empty())
        return false;
    for (const std::string& part : utilities::split(directory, "/"))
        if (hasForbiddenCharacter(part) || isHiddenName(part))
            return true;
    return false;
}

// The record's new name, written into its archive; the record keeps its old
// name when the archive cannot be written.
bool renameRecord(Project& project, const std::string& name)
{
    const std::string oldName = project.getName();
    if (project.rename(name))
        return true;
    project.setName(oldName);
    return false;
}

void uploadToCloud(const Project* project)
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (project && platform)
        platform->uploadProjectToCloud(project->getUuid(), true);
}

// Moves the entries of one kind (files or folders) of a library folder into
// another, each by a rename that never replaces, and removes the old folder
// when nothing is left in it. The folder of a project holds its screenshots,
// but may also be the parent of the folders of the projects in a projects
// folder of the same name: a project takes only its files along, a projects
// folder only its sub-folders.
void moveLibraryEntries(const std::string& from, const std::string& to, int kind)
{
    if (from == to || !platform::FileHelper::isDirectory(from))
        return;
    for (const std::string& name : platform::FileHelper::listDirectory(from, kind | platform::FileHelper::eListHidden))
    {
        const std::string target = to + "/" + name;
        if (platform::FileHelper::fileExists(target))
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Image library: '%s' kept, '%s' exists",
                           (from + "/" + name).c_str(), target.c_str());
            continue;
        }
        if (!platform::FileHelper::mkPath(to) || !platform::FileHelper::rename(from + "/" + name, target))
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Image library: '%s' not moved to '%s'",
                           (from + "/" + name).c_str(), target.c_str());
    }
    if (platform::FileHelper::listDirectory(from, platform::FileHelper::eListAll | platform::FileHelper::eListHidden)
            .empty())
        platform::FileHelper::deleteDirectory(from);
}
} // namespace

bool ProjectManager::renameProject(Project* project, const std::string& newName, bool upload)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::renameProject - project null");
        return false;
    }
    const std::string oldName = project->getName();
    if (newName == oldName)
        return false;
    if (const char* key = refusedProjectName(newName))
        return refuseMove(__LINE__, key);
    const std::string oldPath = getProjectFilePath(project);
    if (oldPath.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::renameProject - project not registered");
        return false;
    }
    const std::string newPath = utilities::directoryName(oldPath) + "/" + newName + ".cblk";
    if (platform::FileHelper::fileExists(newPath))
        return refuseMove(__LINE__, kProjectExistsKey);
    const std::string directory = project->getRelativeDirectory();
    if (!renameRecord(*project, newName))
        return false;
    if (!platform::FileHelper::moveFile(oldPath, newPath))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ProjectManager::renameProject - platform::FileHelper::rename failed : '%s' to '%s'",
                       oldPath.c_str(), newPath.c_str());
        // The archive stays where it is: its metadata and the record go back
        // to the name of its file.
        project->rename(oldName);
        return false;
    }
    moveRegistration(project, oldPath, newPath);
    if (mListener)
        mListener->projectRenamed(this, oldPath, newPath);
    if (upload)
        uploadToCloud(project);
    moveLibraryEntries(imageLibraryFolderFor(directory, oldName), imageLibraryFolderFor(directory, newName),
                       platform::FileHelper::eListFiles);
    return true;
}

bool ProjectManager::moveProject(Project* project, const std::string& directory, bool upload)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::moveProject - project null");
        return false;
    }
    const std::string target = utilities::trim(directory, "/");
    const std::string oldDirectory = project->getRelativeDirectory();
    if (target == oldDirectory)
        return false;
    if (isRefusedDirectory(target))
        return refuseMove(__LINE__, kWrongNameKey);
    if (!relocateProject(project, project->getName(), target))
        return false;
    // A folder the move emptied goes; a backup or any file of the user's
    // keeps it (hidden files count).
    const std::string left = getProjectsPath() + "/" + oldDirectory;
    if (!oldDirectory.empty() &&
        platform::FileHelper::listDirectory(left, platform::FileHelper::eListAll | platform::FileHelper::eListHidden)
            .empty())
        deleteDirectory(oldDirectory);
    if (upload)
        uploadToCloud(project);
    return true;
}

bool ProjectManager::renameOrMoveProject(Project* project, const std::string& newName, const std::string& directory)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::renameOrMoveProject - project null");
        return false;
    }
    const std::string target = utilities::trim(directory, "/");
    if (newName == project->getName() && target == project->getRelativeDirectory())
        return false;
    if (const char* key = refusedProjectName(newName))
        return refuseMove(__LINE__, key);
    if (isRefusedDirectory(target))
        return refuseMove(__LINE__, kWrongNameKey);
    return relocateProject(project, newName, target);
}

bool ProjectManager::relocateProject(Project* project, const std::string& newName, const std::string& directory)
{
    const std::string oldPath = getProjectFilePath(project);
    if (oldPath.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::moveProject - project not registered");
        return false;
    }
    const std::string oldName = project->getName();
    const std::string oldDirectory = project->getRelativeDirectory();
    const std::string newPath = archivePathFor(directory, newName);
    if (platform::FileHelper::fileExists(newPath))
        return refuseMove(__LINE__, kProjectExistsKey);
    if (!makeRegisteredDirectory(directory))
        return false;
    const bool renamed = newName != oldName;
    if (renamed && !renameRecord(*project, newName))
        return false;
    if (!platform::FileHelper::moveFile(oldPath, newPath))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ProjectManager::renameProject - platform::FileHelper::rename failed : '%s' to '%s'",
                       oldPath.c_str(), newPath.c_str());
        // The archive did not move: it keeps the name of its file.
        if (renamed)
            project->rename(oldName);
        return false;
    }
    if (mListener)
        mListener->projectRemoved(this, oldPath);
    moveRegistration(project, oldPath, newPath);
    if (mListener)
        mListener->projectAdded(this, newPath);
    // The screenshots are found under the folder the project came from.
    moveLibraryEntries(imageLibraryFolderFor(oldDirectory, oldName), imageLibraryFolderFor(directory, newName),
                       platform::FileHelper::eListFiles);
    return true;
}

bool ProjectManager::makeRegisteredDirectory(const std::string& directory)
{
    if (directory.empty())
        return true;
    const std::string folder = getProjectsPath() + "/" + directory;
    if (!platform::FileHelper::isDirectory(folder) && !platform::FileHelper::mkPath(folder))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "platform::FileHelper::mkPath failed");
        return false;
    }
    // Parents first, as the start-up scan would find them.
    std::string prefix;
    for (const std::string& part : utilities::split(directory, "/"))
    {
        prefix += prefix.empty() ? part : "/" + part;
        registerDirectory(prefix);
    }
    return true;
}

bool ProjectManager::moveDirectory(const std::string& directory, const std::string& newName)
{
    const std::string folder = utilities::trim(directory, "/");
    if (folder.empty() || isRefusedDirectory(folder))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::moveDirectory - no folder '%s'",
                       directory.c_str());
        return false;
    }
    if (hasForbiddenCharacter(newName) || isHiddenName(newName))
        return refuseMove(__LINE__, kWrongNameKey);
    const std::string parent = utilities::directoryName(folder);
    const std::string newFolder = parent.empty() ? newName : parent + "/" + newName;
    if (newFolder.size() > kMaxMovedNameBytes)
        return refuseMove(__LINE__, kTooLongKey);
    const std::string projects = getProjectsPath();
    const std::string oldPath = platform::FileHelper::absolutePath(projects + "/" + folder);
    const std::string newPath = platform::FileHelper::absolutePath(projects + "/" + newFolder);
    if (platform::FileHelper::fileExists(newPath))
        return refuseMove(__LINE__, kFolderExistsKey);

    std::vector<std::pair<std::string, std::string>> movedProjects;
    std::vector<std::pair<std::string, std::string>> movedDirectories;
    if (!relocateDirectory(folder, newFolder, movedProjects, movedDirectories))
        return false;
    for (const auto& moved : movedProjects)
        uploadToCloud(getProjectByPath(moved.second));
    if (mListener)
        mListener->directoryMoved(this, oldPath, newPath);
    return true;
}

bool ProjectManager::moveDirectoryTo(const std::string& directory, const std::string& destination)
{
    const std::string folder = utilities::trim(directory, "/");
    const std::string target = utilities::trim(destination, "/");
    if (folder.empty() || isRefusedDirectory(folder) || target.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::moveDirectoryTo - no move of '%s' to '%s'",
                       directory.c_str(), destination.c_str());
        return false;
    }
    // Into itself would make the folder its own descendant.
    if (isRefusedDirectory(target) || isWithinDirectory(target, folder))
        return refuseMove(__LINE__, kWrongNameKey);
    if (platform::FileHelper::fileExists(getProjectsPath() + "/" + target))
        return refuseMove(__LINE__, kFolderExistsKey);
    if (!makeRegisteredDirectory(utilities::directoryName(target)))
        return false;

    std::vector<std::pair<std::string, std::string>> movedProjects;
    std::vector<std::pair<std::string, std::string>> movedDirectories;
    if (!relocateDirectory(folder, target, movedProjects, movedDirectories))
        return false;
    if (!mListener)
        return true;
    for (const auto& moved : movedProjects)
        mListener->projectRemoved(this, moved.first);
    for (auto moved = movedDirectories.rbegin(); moved != movedDirectories.rend(); ++moved)
        mListener->directoryRemoved(this, moved->first);
    for (const auto& moved : movedDirectories)
        mListener->directoryAdded(this, moved.second);
    for (const auto& moved : movedProjects)
        mListener->projectAdded(this, moved.second);
    return true;
}

bool ProjectManager::relocateDirectory(const std::string& directory, const std::string& newDirectory,
                                       std::vector<std::pair<std::string, std::string>>& projects,
                                       std::vector<std::pair<std::string, std::string>>& directories)
{
    const std::string root = getProjectsPath();
    const std::string from = root + "/" + directory;
    const std::string to = root + "/" + newDirectory;
    if (!platform::FileHelper::isDirectory(from))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::moveDirectory - no folder '%s'",
                       from.c_str());
        return false;
    }
    if (!platform::FileHelper::rename(from, to))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ProjectManager::moveDirectory - platform::FileHelper::rename failed : '%s' to '%s'",
                       from.c_str(), to.c_str());
        return false;
    }

    // The map keys are built from the projects path as text, so they are
    // matched as text too.
    const std::string prefix = from + "/";
    for (const auto& [path, project] : mProjects)
        if (utilities::startsWith(path, prefix))
            projects.emplace_back(path, to + "/" + path.substr(prefix.size()));
    for (const auto& [oldPath, newPath] : projects)
    {
        moveRegistration(mProjects[oldPath], oldPath, newPath);
    }

    // The set's byte order puts a folder before the folders inside it.
    directories.emplace_back(directory, newDirectory);
    for (const std::string& registered : mDirectories)
        if (registered != directory && isWithinDirectory(registered, directory))
            directories.emplace_back(registered, newDirectory + registered.substr(directory.size()));
    for (const auto& moved : directories)
        mDirectories.erase(moved.first);
    for (const auto& moved : directories)
        mDirectories.insert(moved.second);

    // The library folders of the projects below follow; the screenshots of
    // a project named like the folder stay with that project.
    moveLibraryEntries(getImageLibraryPath() + "/" + directory, getImageLibraryPath() + "/" + newDirectory,
                       platform::FileHelper::eListDirectories);
    return true;
}
} // namespace core
