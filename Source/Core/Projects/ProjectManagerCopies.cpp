// Creating, copying and deleting projects and project directories, and the
// rules that keep their names valid and unique on disk.

#include "Core/Projects/ProjectManager.h"

#include "Core/Application/Application.h"
#include "Core/DatabaseManager/DateTimer.h"
#include "Core/Projects/InterruptedSaves.h"
#include "Core/Projects/ProjectNameRules.h"
#include "Core/Projects/ProjectManagerListener.h"
#include "Core/Trophies/Trophies.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"
#include "Utilities/Uuid.h"

#include <algorithm>

namespace core
{
namespace
{
// Measured in bytes, as std::string::size() counts them: 60 accented letters of two UTF-8 bytes
// each make 120 and are refused.
const size_t kMaxTypedNameBytes = 100;
// Names that are repaired rather than refused may be longer than typed ones. Up to 200 bytes they
// stay whole; from 201 on they are cut to the length below, which leaves room for a " ( 1 )"
// suffix and the extension.
const size_t kMaxStoredNameBytes = 200;
const size_t kCutNameBytes = 150;
const char* const kDuplicateSuffixKey = "DUPLICATE_PROJECT_NAME_SUFFIX";
const char* const kCreateTrophy = "laventure_commence";

// A relative directory that climbs out of the projects folder.
bool leavesProjectsFolder(const std::string& directory)
{
    // Whole parts are compared, so "a/../b" is caught while a folder called "a..b" passes.
    for (const std::string& part : utilities::split(directory, "/"))
        if (part == "..")
            return true;
    return false;
}

std::vector<std::string> sortedListing(const std::string& folder, int flags)
{
    std::vector<std::string> names = platform::FileHelper::listDirectory(folder, flags);
    // Sorting makes the order of registration, and so of the listener's calls, the same whatever
    // order the file system lists in.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Builds the key under which a project is registered as well as its place on disk: "Houses" and
// "Villa" give "<projects>/Houses/Villa.cblk". An empty directory adds no second slash, which
// would make a different key for the same file.
std::string ProjectManager::archivePathFor(const std::string& directory, const std::string& name) const
{
    std::string path = getProjectsPath() + "/";
    if (!directory.empty())
        path += directory + "/";
    return path + name + ".cblk";
}

// The index is the entry's current position in mProjects, or -1 when the path is not registered.
// It holds only until a project is added or removed.
int ProjectManager::indexOfPath(const std::string& path) const
{
    const auto found = mProjects.find(path);
    return found == mProjects.end() ? -1 : static_cast<int>(std::distance(mProjects.begin(), found));
}

void ProjectManager::registerDirectory(const std::string& directory)
{
    // insert() reports false for a directory already known, so callers may register the same one
    // repeatedly and the listener hears of it once.
    if (mDirectories.insert(directory).second && mListener)
        mListener->directoryAdded(this, directory);
}

// Shared first half of both ways of creating a project. It returns 0 once the archive is on disk,
// otherwise a negative code that the callers hand back unchanged. No Project exists yet, so a
// refusal leaves no record to undo. path is filled in only after the name has passed its checks.
int ProjectManager::copyTemplateForNewProject(const std::string& name, const std::string& directory, bool showErrors,
                                              std::string& path)
{
    if (name.size() > kMaxTypedNameBytes)
    {
        if (showErrors)
            showProjectError(__FILE__, __LINE__, "PROJECTS_MENU_ERROR_NAME_TOO_LONG");
        return -4;
    }
    if (hasForbiddenCharacter(name) || isHiddenName(name))
    {
        if (showErrors)
            showProjectError(__FILE__, __LINE__, "PROJECTS_MENU_ERROR_WRONG_NAME");
        return -1;
    }
    path = archivePathFor(directory, name);
    // A taken name is refused here, unlike in copyProject, which looks for a free one: the user
    // typed this name and is asked for another.
    if (platform::FileHelper::fileExists(path))
    {
        if (showErrors)
            showProjectError(__FILE__, __LINE__, "PROJECTS_MENU_CREATE_ERROR_ALREADY_EXIST");
        return -2;
    }
    // The new archive starts as a copy of the empty template, so the template has to be in place
    // before any project is created.
    if (!platform::FileHelper::copyFile(getEmptyProjectTemplatePath(), path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ProjectManager::createNewProject - platform::FileHelper::copyFile failed");
        return -3;
    }
    return 0;
}

int ProjectManager::createNewProject(const std::string& name, const std::string& directory, bool showErrors)
{
    std::string path;
    // Any non-zero code means nothing was created, and it goes straight back to the caller.
    if (const int refused = copyTemplateForNewProject(name, directory, showErrors, path))
        return refused;
    Project* project = new Project;
    project->setName(name);
    // Registration comes before saveMetaData, because saving an unregistered project writes
    // nothing and the archive would keep the template's metadata.
    addProject(path, project);
    project->saveMetaData();
    if (Trophies* trophies = Trophies::instance())
        trophies->incrementTrophy(kCreateTrophy);
    // Looked up only now, since the position depends on the other registered paths.
    return indexOfPath(path);
}

int ProjectManager::createNewProjectAsCurrent(const std::string& name, const std::string& directory,
                                              bool showErrors)
{
    std::string path;
    if (const int refused = copyTemplateForNewProject(name, directory, showErrors, path))
        return refused;
    Project* project = new Project;
    // Only the path is set here, without addProject, so that projectAdded can wait until the
    // opening has been tried. As in createNewProject, it must precede the save.
    setProjectPath(project, path);
    project->setName(name);
    // A new project opens on the plan, where the drawing starts.
    project->setCameraMode("2D");
    project->saveMetaData();
    // The project stays registered when it does not open: its archive is
    // there, and the list shows it.
    setCurrentProject(project);
    if (mListener)
        mListener->projectAdded(this, path);
    if (Trophies* trophies = Trophies::instance())
        trophies->incrementTrophy(kCreateTrophy);
    return indexOfPath(path);
}

bool ProjectManager::createNewDirectory(const std::string& name, const std::string& parentDirectory)
{
    if (hasForbiddenCharacter(name) || isHiddenName(name))
    {
        showProjectError(__FILE__, __LINE__, "NEW_DIRECTORY_ERROR_WRONG_NAME");
        return false;
    }
    const std::string projects = getProjectsPath();
    // parentDirectory is relative to the projects folder: "Houses" and "Old" give
    // "<projects>/Houses/Old", and an empty parent gives "<projects>/Old".
    const std::string path = projects + (parentDirectory.empty() ? std::string() : "/" + parentDirectory) + "/" + name;
    if (platform::FileHelper::fileExists(path))
    {
        showProjectError(__FILE__, __LINE__, "PROJECT_MENU_MOVE_ERROR_FOLDER_ALREADY_EXIST");
        return false;
    }
    if (!platform::FileHelper::mkPath(path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "platform::FileHelper::mkPath failed");
        return false;
    }
    // Directories are registered relative to the projects folder, as "Houses/Old", never by their
    // full path.
    registerDirectory(utilities::relativePath(projects, path));
    return true;
}

// Here parentFolder is a full path, unlike the relative parent of createNewDirectory. The result
// is also a full path, or an empty string when the folder could not be made.
std::string ProjectManager::createDirectoryWithDefaultName(const std::string& parentFolder)
{
    std::string path;
    findNonExistingDirectoryName(parentFolder + "/" + translateKey("PROJECTS_MENU_NEW_DIRECTORY_DEFAULT_NAME"),
                                 path);
    if (!platform::FileHelper::mkPath(path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "platform::FileHelper::mkPath failed");
        return std::string();
    }
    registerDirectory(utilities::relativePath(getProjectsPath(), path));
    return path;
}

void ProjectManager::addProject(const std::string& path, Project* project)
{
    if (!project)
        return;
    setProjectPath(project, path);
    const std::string directory = project->getRelativeDirectory();
    // The directory is announced before the project, so a listener already knows the folder when
    // its project arrives. A project directly in the projects folder has an empty directory, which
    // is not registered.
    if (!directory.empty())
        registerDirectory(directory);
    if (mListener)
        mListener->projectAdded(this, path);
}

int ProjectManager::copyProject(Project* project)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "copyProject project failed, no project");
        return -1;
    }
    const std::string source = getProjectFilePath(project);
    std::string name = project->getName() + " " + translateKey(kDuplicateSuffixKey);
    std::string target;
    // Both name and target are updated: if "Villa copy" is taken, name becomes "Villa copy ( 1 )"
    // and target ends in "Villa copy ( 1 ).cblk". The name set on the copy below therefore matches
    // its file.
    findNonExistingNameForProject(project->getRelativeDirectory(), name, target);
    if (!platform::FileHelper::copyFile(source, target))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::copyProject cant copy file '%s' to '%s'",
                       source.c_str(), target.c_str());
        return 0;
    }
    Project* copy = new Project;
    *copy = *project;
    // The copy is not registered yet: these metadata rewrites write nothing.
    copy->setUuid(utilities::generateUuid());
    // The copy has just received its own identifier, so the cloud state taken over from the source
    // does not apply to it.
    copy->setIsOnCloud(false);
    copy->setName(name);
    copy->inheritGalleryIds(*project);
    copy->setLastModificationDate(static_cast<uint64_t>(currentTimeMs()));
    addProject(target, copy);
    copy->setIsDefaultProject(false);
    // Now that the copy is registered, this save carries the new identifier, name and date into
    // the archive, which until here still holds the source's metadata.
    copy->saveMetaData();
    return indexOfPath(target);
}

int ProjectManager::copyDirectory(const std::string& directory)
{
    // An empty directory would stand for the whole projects folder. Results are -1 for that, 0 for
    // a failed copy and 1 for success.
    if (directory.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "copyDirectory failed, no directory to duplicate");
        return -1;
    }
    const std::string projects = getProjectsPath();
    const std::string source = projects + "/" + directory;
    std::string target;
    findNonExistingDirectoryName(source + " " + translateKey(kDuplicateSuffixKey), target);
    if (!platform::FileHelper::copyDirectory(source, target))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "ProjectManager::copyDirectory cant copy directory '%s' to '%s'", source.c_str(),
                       target.c_str());
        // A half copy would show as a folder missing some of its projects.
        if (platform::FileHelper::fileExists(target))
            platform::FileHelper::deleteDirectory(target);
        return 0;
    }
    registerTree(target, utilities::relativePath(projects, target));
    return 1;
}

// folder is the path on disk and directory the same place relative to the projects folder; both
// grow by the same name at each level. A directory is registered before its archives and
// sub-folders, so the listener meets parents first.
void ProjectManager::registerTree(const std::string& folder, const std::string& directory)
{
    registerDirectory(directory);
    // An archive left as side files by an interrupted save comes back in its
    // own folder, under its own name, before the archives are read.
    restoreInterruptedSaves(folder);
    for (const std::string& name : sortedListing(folder, platform::FileHelper::eListFiles))
    {
        if (utilities::fileExtension(name) != "cblk")
            continue;
        registerArchive(folder + "/" + name);
    }
    for (const std::string& name : sortedListing(folder, platform::FileHelper::eListDirectories))
        registerTree(folder + "/" + name, directory + "/" + name);
}

bool ProjectManager::deleteProject(Project* project, bool /*byUser*/)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::deleteProject - project null");
        return false;
    }
    // Closed before its file is touched, so the application no longer works on an archive that is
    // about to go. If the deletion then fails, the project stays registered but closed.
    if (project == mCurrentProject.value())
        closeCurrentProject();
    const std::string path = getProjectFilePath(project);
    if (path.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "ProjectManager::deleteProject - project not registered");
        return false;
    }
    if (!platform::FileHelper::deleteFile(path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Failed to remove project directory : \"%s\".",
                       path.c_str());
        return false;
    }
    // Side files of an older interrupted save would bring the project back
    // at the next start.
    for (const std::string& side : {Project::temporaryPath(path), Project::backupPath(path)})
        if (platform::FileHelper::fileExists(side))
            platform::FileHelper::deleteFile(side);
    if (project == mCurrentProject.value())
        mCurrentProject.set(nullptr);
    // path is a local copy, so it can still be given to the listener after the entry is gone.
    mProjects.erase(path);
    if (mListener)
        mListener->projectRemoved(this, path);
    // Must come after the erase, as until then the project still counts as registered. Callers
    // should not use the pointer after a successful deletion.
    releaseIfUnregistered(project);
    return true;
}

bool ProjectManager::deleteDirectory(const std::string& directory)
{
    // "/Houses/" becomes "Houses", the form in which directories are registered and compared.
    const std::string trimmed = utilities::trim(directory, "/");
    // An empty directory here is the projects folder itself.
    if (trimmed.empty())
        return false;
    if (leavesProjectsFolder(trimmed))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "deleteDirectory refused outside the projects: '%s'",
                       directory.c_str());
        return false;
    }
    const std::string folder = platform::FileHelper::absolutePath(getProjectsPath() + "/" + trimmed);
    if (Project* current = mCurrentProject.value();
        current && isWithinDirectory(current->getRelativeDirectory(), trimmed))
        deleteProject(current, true);
    // Every project below the folder goes, sub-folders included: a record
    // left registered would point at a file deleted with the folder.
    std::vector<std::string> paths;
    // The paths are copied first because deleteProject erases from mProjects, which would
    // invalidate an iterator held by this loop.
    for (const auto& [path, project] : mProjects)
        paths.push_back(path);
    // Each path is looked up again, so an entry removed in the meantime is skipped.
    for (const std::string& path : paths)
        if (Project* project = getProjectByPath(path);
            project && isWithinDirectory(project->getRelativeDirectory(), trimmed))
            deleteProject(project, true);
    // On failure the directories stay registered, since the folder may still be on disk.
    if (!platform::FileHelper::deleteDirectory(folder))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Failed to remove project directory : \"%s\".",
                       folder.c_str());
        return false;
    }
    // Deepest first, the directory itself last.
    const std::vector<std::string> registered(mDirectories.rbegin(), mDirectories.rend());
    for (const std::string& candidate : registered)
    {
        if (candidate == trimmed || !isWithinDirectory(candidate, trimmed))
            continue;
        mDirectories.erase(candidate);
        if (mListener)
            mListener->directoryRemoved(this, candidate);
    }
    mDirectories.erase(trimmed);
    if (mListener)
        mListener->directoryRemoved(this, trimmed);
    return true;
}

// Works on a copy of the paths for the same reason as deleteDirectory. Directories stay
// registered, and the reset is announced once, after the last deletion.
void ProjectManager::deleteAllProjects()
{
    std::vector<std::string> paths;
    for (const auto& [path, project] : mProjects)
        paths.push_back(path);
    for (const std::string& path : paths)
        if (Project* project = getProjectByPath(path))
            deleteProject(project, true);
    notifyProjectsReset();
}

void ProjectManager::closeCurrentProject()
{
    if (!mCurrentProject.value())
        return;
    // The application resets while mCurrentProject still names the project being closed; the value
    // is cleared only afterwards.
    if (Application* application = Application::instance())
        application->resetProjectState(true);
    mCurrentProject.set(nullptr);
}

// Repairs a name instead of refusing it. Both name and path are results: the caller must use the
// name as returned, since it may differ from the one passed in.
void ProjectManager::findValidNameForProject(const std::string& directory, std::string& name,
                                             std::string& path) const
{
    // One byte replaces one byte, so the length tested next is unchanged.
    std::replace_if(name.begin(), name.end(), isForbiddenNameCharacter, '_');
    if (name.size() > kMaxStoredNameBytes)
        name = utilities::utf8Prefix(name, kCutNameBytes);
    // A hidden archive would never be listed.
    if (name.empty())
        name = "_";
    else if (name[0] == '.')
        name[0] = '_';
    findNonExistingNameForProject(directory, name, path);
}

void ProjectManager::findNonExistingNameForProject(const std::string& directory, std::string& name,
                                                   std::string& path) const
{
    // Each try starts from the original name, giving "Villa ( 1 )" then "Villa ( 2 )" rather than
    // "Villa ( 1 ) ( 2 )".
    const std::string base = name;
    path = archivePathFor(directory, name);
    for (int n = 1; platform::FileHelper::fileExists(path); ++n)
    {
        name = base + " ( " + std::to_string(n) + " )";
        path = archivePathFor(directory, name);
    }
}

// path and unique must be different strings: unique is rebuilt from path at each try, and a shared
// one would pile up as "New(1)(2)". The result is only free at the time of the check; nothing is
// created here.
void ProjectManager::findNonExistingDirectoryName(const std::string& path, std::string& unique)
{
    unique = path;
    for (int n = 1; platform::FileHelper::fileExists(unique); ++n)
        unique = path + "(" + std::to_string(n) + ")";
}
} // namespace core
