// The operations the project browser calls on the project manager's wrapper:
// queries, opening and saving, deleting, duplicating, exporting and moving
// projects and folders, and the cloud, which the platform answers.
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "GUI_QML/Services/DictionaryConversion.h"

#include "Core/Application/Application.h"
#include "Core/Projects/Dictionary.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <QDir>
#include <QModelIndex>

namespace qml
{
namespace
{
// The result may be null, so callers in this file test it before use. They ask again on each call
// and keep no pointer in the wrapper.
core::ProjectManager* manager()
{
    return core::ProjectManager::instance();
}

// May be null just like the manager. Callers then skip the platform's part of the work or return
// an empty result.
platform::PlatformSpecifications* platformObject()
{
    return platform::PlatformSpecifications::instance();
}

// A key of the list or a path QML passes, as an absolute path: folder keys
// and relative paths are taken below the projects folder.
std::string absolutePathOf(const QString& path)
{
    // A path that is not relative comes back unchanged, without cleaning.
    if (!ProjectManagerWrapper::isRelativeProjectPath(path))
        return path.toStdString();
    // Cleaning folds "." and ".." and doubled separators, so "A/../B" becomes "B" below the
    // projects folder. The drop operations compare these paths as plain strings, so two spellings
    // of one place must come out alike.
    return QDir::cleanPath(ProjectManagerWrapper::toAbsoluteProjectPath(path)).toStdString();
}

// The key of the folder that holds the entry at the absolute path; empty at
// the top.
std::string parentKeyOf(const std::string& path)
{
    // With the projects folder at /P, "/P/Kitchen/a.cblk" gives the directory "/P/Kitchen" and so
    // the key "Kitchen".
    return ProjectManagerWrapper::toProjectKey(utilities::directoryName(path));
}

// The application renders and stores the open project's thumbnail, so that
// what leaves the program shows the project as it is now.
void refreshCurrentProjectThumbnail()
{
    if (core::Application* application = core::Application::instance())
        application->exportCblkProject();
}

// The keys of the selected entries, in row order: projects and folders.
void splitSelection(const ProjectModel& model, std::vector<std::string>& projects, std::vector<std::string>& folders)
{
    // The keys are copied out, so the two lists stay valid when the model is rebuilt while the
    // caller works through them.
    for (const ProjectModel::ModelStorage& entry : model.entries())
        if (entry.selected)
            (entry.isDirectory ? folders : projects).push_back(entry.key);
}

// True when the destination folder is the folder or lies inside it (keys).
bool isFolderOrInside(const std::string& destination, const std::string& folder)
{
    // The added slash keeps siblings with a common prefix apart: "Kitchen/Old" lies inside
    // "Kitchen", but "Kitchen2" does not.
    return destination == folder || utilities::startsWith(destination, folder + "/");
}

// "true" or "false".
const char* flagText(bool flag)
{
    return flag ? "true" : "false";
}

void logEntries(const std::vector<ProjectModel::ModelStorage>& entries)
{
    for (const ProjectModel::ModelStorage& entry : entries)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "key : %s\n\tfolder : %s\tcurrent : %s\tin folder : %s\n",
                       entry.key.c_str(), flagText(entry.isDirectory), flagText(entry.isCurrent),
                       flagText(entry.inDirectory));
}
} // namespace

// Counts the project paths the manager knows, not the rows of the list, so folders shown as rows
// play no part. Zero without a manager.
int ProjectManagerWrapper::getProjectsCount() const
{
    const core::ProjectManager* projects = manager();
    return projects ? static_cast<int>(projects->getProjectPaths().size()) : 0;
}

// The row of the open project in the list model, found by its file path. It is -1 when no project
// is open, and also when the model returns an invalid index, whose row is -1.
int ProjectManagerWrapper::getCurrentProjectIndex() const
{
    const core::ProjectManager* projects = manager();
    const core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    return current ? mModel->indexOf(false, current->getFilePath()).row() : -1;
}

// An unknown UUID or a missing manager gives the literal text "ERROR", not an empty string, so a
// caller that tests for failure must compare with that text.
QString ProjectManagerWrapper::getProjectNameByUUID(const QString& uuid) const
{
    const core::ProjectManager* projects = manager();
    const core::Project* project = projects ? projects->getProjectByUUID(uuid.toStdString()) : nullptr;
    return project ? QString::fromStdString(project->getName()) : QStringLiteral("ERROR");
}

// Returns the path of the thumbnail, not the picture. For the open project the thumbnail is stored
// again first, so this getter can write to disk although it is const. An unknown UUID gives an
// empty string.
QString ProjectManagerWrapper::getProjectThumbnailByUUID(const QString& uuid) const
{
    const core::ProjectManager* projects = manager();
    core::Project* project = projects ? projects->getProjectByUUID(uuid.toStdString()) : nullptr;
    if (!project)
        return QString();
    // The open project may have changed since its thumbnail was stored.
    if (project == projects->getCurrentProject())
        project->saveThumbnail();
    return ProjectModel::thumbnailPath(project->getFilePath());
}

QVariantList ProjectManagerWrapper::getCurrentProjectMaterialsSurfaces() const
{
    core::ProjectManager* projects = manager();
    return projects ? toVariantList(projects->getCurrentProjectMaterialsSurfaces()) : QVariantList();
}

QVariantList ProjectManagerWrapper::getCurrentProjectRoomsSurfaces() const
{
    core::ProjectManager* projects = manager();
    return projects ? toVariantList(projects->getCurrentProjectRoomsSurfaces()) : QVariantList();
}

QString ProjectManagerWrapper::getCloudThumbnail(const QString& projectUUID) const
{
    platform::PlatformSpecifications* platform = platformObject();
    return platform ? QString::fromStdString(platform->getCloudThumbnail(projectUUID.toStdString())) : QString();
}

// The index goes to the manager as it is, with no range check here. The manager's answer is the
// result, and a missing manager counts as failure.
bool ProjectManagerWrapper::setCurrentProject(int index)
{
    core::ProjectManager* projects = manager();
    return projects && projects->setCurrentProject(index);
}

// Translates the key into the manager's index and opens by that. A key without a project is passed
// on as -1, so the manager decides what the call returns.
bool ProjectManagerWrapper::setCurrentProject(const QString& key)
{
    core::ProjectManager* projects = manager();
    if (!projects)
        return false;
    const core::Project* project = projects->getProjectByPath(key.toStdString());
    return projects->setCurrentProject(project ? projects->indexOfProject(project) : -1);
}

void ProjectManagerWrapper::saveCurrentProject()
{
    if (core::ProjectManager* projects = manager())
        projects->saveCurrentProjectMetaData();
}

// Turns the open project into a sample: it is taken off the cloud, saved, and its file is copied
// into the sample projects' folder under the project's own name. The copy comes last because it is
// made from the file on disk, which must already hold the cleared cloud mark.
void ProjectManagerWrapper::setDefaultProject()
{
    core::ProjectManager* projects = manager();
    core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    if (!current)
        return;
    const std::string name = current->getName();
    // The name becomes a file name inside the sample projects' folder: one
    // that names another place is refused before anything is written.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "setDefaultProject: refused project name '%s'",
                       name.c_str());
        return;
    }
    if (platform::PlatformSpecifications* platform = platformObject())
        platform->deleteProjectFromCloud(current->getUuid());
    // Cleared even when there is no platform object, and before both saves, so that what they
    // write no longer marks the project as being on the cloud.
    current->setIsOnCloud(false);
    current->saveMetaData();
    projects->saveCurrentProject(true);
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    // By now the project has been saved and its cloud copy given up for deletion. Only the copy
    // into the samples is skipped, and nothing is rolled back.
    if (!locator)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "setDefaultProject: no resource locator");
        return;
    }
    const std::string folder = locator->resolvePath("/Projects/" + core::Application::productName(), true);
    // A project named "Loft" ends up as "Loft.cblk" in that folder, whatever its own file is
    // called.
    platform::FileHelper::copyFile(current->getFilePath(), folder + "/" + name + ".cblk");
}

// Deletes by the manager's index. True only if the index names a project and the manager reports
// the deletion as done; the outcome of the cloud request does not count.
bool ProjectManagerWrapper::deleteProject(int index)
{
    core::ProjectManager* projects = manager();
    if (!projects)
        return false;
    // Must come before the local deletion: the cloud call reads the UUID from the record at this
    // index, and afterwards the index no longer stands for this project.
    deleteProjectFromCloud(index);
    core::Project* project = projects->getProjectAt(index);
    return project && projects->deleteProject(project, true);
}

// Deletes by UUID and then removes the folder the project was in if nothing is left there. It
// makes no cloud request of its own, unlike the deletion by index.
bool ProjectManagerWrapper::deleteProjectWihtUUID(const QString& uuid)
{
    core::ProjectManager* projects = manager();
    core::Project* project = projects ? projects->getProjectByUUID(uuid.toStdString()) : nullptr;
    if (!project)
        return false;
    // Read while the project still exists, since its record must not be used once the manager has
    // deleted it.
    const std::string folder = parentKeyOf(project->getFilePath());
    const bool deleted = projects->deleteProject(project, false);
    if (deleted)
        deleteDirectoryIfEmpty(folder);
    return deleted;
}

void ProjectManagerWrapper::deleteProjectFromCloud(int index)
{
    const core::ProjectManager* projects = manager();
    const core::Project* project = projects ? projects->getProjectAt(index) : nullptr;
    platform::PlatformSpecifications* platform = platformObject();
    if (project && platform)
        platform->deleteProjectFromCloud(project->getUuid());
}

// Deletes the marked projects first, then the marked folders, and then the folders that the
// deleted projects have left empty.
void ProjectManagerWrapper::deleteSelection()
{
    core::ProjectManager* projects = manager();
    if (!projects)
        return;
    // Keys, not records: each deletion's reports change the list, and a
    // record is looked up only when its turn comes.
    std::vector<std::string> projectKeys;
    std::vector<std::string> folders;
    splitSelection(*mModel, projectKeys, folders);
    if (projectKeys.empty() && folders.empty())
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "deleteSelection: nothing is selected");
    for (const std::string& key : projectKeys)
        projects->deleteProject(projects->getProjectByPath(key), true);
    for (const std::string& folder : folders)
        projects->deleteDirectory(projects->getDirectory(folder));
    // Several keys may share a parent. With two projects from "Kitchen" the first pass removes the
    // empty folder and the second finds no directory and does nothing. The same holds for a parent
    // that was itself selected and is already gone.
    for (const std::string& key : projectKeys)
        deleteDirectoryIfEmpty(parentKeyOf(key));
    mModel->realignFolderContents();
    mModel->clearSelection();
}

// Copies the marked projects, then the marked folders. The keys are collected before the first
// copy, so new entries are not picked up and copied in turn.
void ProjectManagerWrapper::duplicateSelection()
{
    core::ProjectManager* projects = manager();
    if (!projects)
        return;
    std::vector<std::string> projectKeys;
    std::vector<std::string> folders;
    splitSelection(*mModel, projectKeys, folders);
    for (const std::string& key : projectKeys)
        projects->copyProject(projects->getProjectByPath(key));
    for (const std::string& folder : folders)
        projects->copyDirectory(projects->getDirectory(folder));
    mModel->clearSelection();
}

void ProjectManagerWrapper::resetSelection()
{
    mModel->clearSelection();
}

// Common first half of saving and sharing: returns the paths of the files made ready to leave the
// program. An empty result means there is nothing to hand over, and both callers check for it.
std::vector<std::string> ProjectManagerWrapper::prepareSelectionForExport()
{
    // Has to run before the files are prepared, or they would carry the older thumbnail.
    refreshCurrentProjectThumbnail();
    core::ProjectManager* projects = manager();
    if (!projects)
        return {};
    std::vector<std::string> keys = mModel->selectedKeys();
    // With nothing marked the open project stands in for the selection. With nothing open either,
    // the list stays empty.
    if (keys.empty() && projects->getCurrentProject())
        keys.push_back(projects->getCurrentProject()->getFilePath());
    return projects->prepareProjectsForExport(keys);
}

void ProjectManagerWrapper::saveSelection()
{
    const std::vector<std::string> copies = prepareSelectionForExport();
    platform::PlatformSpecifications* platform = platformObject();
    if (!copies.empty() && platform)
        platform->saveFilesAs(copies, true);
}

void ProjectManagerWrapper::exportSelection()
{
    const std::vector<std::string> copies = prepareSelectionForExport();
    platform::PlatformSpecifications* platform = platformObject();
    if (!copies.empty() && platform)
        platform->shareFiles(copies, 1);
}

// Shares the open project alone and ignores the marks in the list, whereas exportSelection falls
// back to the open project only when nothing is marked.
void ProjectManagerWrapper::exportCurrentProject()
{
    refreshCurrentProjectThumbnail();
    const QString key = currentProjectKey();
    core::ProjectManager* projects = manager();
    if (key.isEmpty() || !projects)
        return;
    const std::vector<std::string> copies = projects->prepareProjectsForExport({key.toStdString()});
    platform::PlatformSpecifications* platform = platformObject();
    if (!copies.empty() && platform)
        platform->shareFiles(copies, 1);
}

void ProjectManagerWrapper::moveProject(const QString& project, const QString& folder)
{
    moveProjectTo(project.toStdString(), folder.toStdString());
}

// All project moves in this file end here. The folder is a key, with the empty string for the top,
// and slashes at its ends do not matter for the comparison: "/Kitchen/" equals "Kitchen". A
// project that is already in the folder is left alone, so its time stamp does not change either.
void ProjectManagerWrapper::moveProjectTo(const std::string& path, const std::string& folder)
{
    core::ProjectManager* projects = manager();
    if (!projects)
        return;
    core::Project* project = projects->getProjectByPath(path);
    if (project && project->getRelativeDirectory() == utilities::trim(folder, "/"))
        return;
    // Moved counts as changed: the project sorts as the newest.
    if (project)
        project->touch();
    projects->moveProject(project, folder, true);
}

// The destination is the full new key of the folder, its last name included, so this can rename as
// well as move. moveDirectoryInto takes the new parent instead.
void ProjectManagerWrapper::moveDirectory(const QString& folder, const QString& destination)
{
    core::ProjectManager* projects = manager();
    const std::string key = utilities::trim(folder.toStdString(), "/");
    const std::string target = utilities::trim(destination.toStdString(), "/");
    // Onto itself or into its own sub-folder: nothing moves, no popup.
    if (projects && !isFolderOrInside(target, key))
        projects->moveDirectoryTo(key, target);
}

// Keeps the folder's own name and changes only its parent: "A/B" into "C" becomes "C/B", and into
// the top (an empty destination) becomes "B".
void ProjectManagerWrapper::moveDirectoryInto(const std::string& folder, const std::string& destination)
{
    core::ProjectManager* projects = manager();
    if (!projects || folder.empty())
        return;
    // A folder cannot become its own descendant: nothing moves, no popup.
    if (isFolderOrInside(destination, folder))
        return;
    const std::string name = utilities::fileName(folder);
    const std::string target = destination.empty() ? name : destination + "/" + name;
    // Equal keys mean the folder is already there, as with "A/B" into "A" or "A" into the top.
    if (target != folder)
        projects->moveDirectoryTo(folder, target);
}

// Handles a drop onto a project. A dragged project and the target are put together into a new
// folder, which is then opened and offered for renaming. If a folder was dragged, the target
// project moves into it. Folders left empty by this are removed at the end.
void ProjectManagerWrapper::projectDropOnAnother(const QString& dragged, const QString& target)
{
    core::ProjectManager* projects = manager();
    if (!projects)
        return;
    const std::string draggedPath = absolutePathOf(dragged);
    const std::string targetPath = absolutePathOf(target);
    // A project dropped where it was picked up is no request.
    if (draggedPath == targetPath)
        return;
    // The target must be a project the manager knows. A folder or an unknown path is logged and
    // refused before anything is created or moved.
    if (!projects->getProjectByPath(targetPath))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "projectDropOnAnother: no project '%s'",
                       targetPath.c_str());
        return;
    }
    const std::string draggedParent = parentKeyOf(draggedPath);
    const std::string targetParent = parentKeyOf(targetPath);
    // Only an existing plain file counts as a dragged project; whatever else was dragged takes the
    // other branch.
    if (platform::FileHelper::fileExists(draggedPath) && !platform::FileHelper::isDirectory(draggedPath))
    {
        if (!mProjectsCurrentPath.empty())
            setProjectsCurrentPath(QString());
        // The new folder goes to the top: the list shows folders of the top
        // only, and a folder made inside the one the projects came from
        // would keep that folder from going once they have left it.
        const std::string created = projects->createDirectoryWithDefaultName(projects->getProjectsPath());
        // Without a folder there is nowhere to move to, so both projects stay where they are.
        if (created.empty())
            return;
        const std::string key = toProjectKey(created);
        moveProjectTo(draggedPath, key);
        moveProjectTo(targetPath, key);
        setProjectsCurrentPath(QString::fromStdString(key));
        // Looked up only after both moves and the change of folder, because each can alter the
        // rows. The member is set before the signal goes out, so that a handler reads the new row.
        mIndexOfNewElement = mModel->indexOf(true, key).row();
        emit indexOfNewElementChanged();
        setRenameNewDirectoryPopUp(true);
    }
    else
    {
        // The dragged folder itself stays in place: dropping "Kitchen" on "a.cblk" puts a.cblk
        // into "Kitchen".
        moveProjectTo(targetPath, toProjectKey(draggedPath));
    }
    // When both came from the same folder, the second call finds it already gone. Projects from
    // the top have an empty parent key, for which the call returns at once.
    deleteDirectoryIfEmpty(draggedParent);
    deleteDirectoryIfEmpty(targetParent);
}

// Moves the dragged project, and the rest of the selection with it, to a folder worked out from
// the destination. The destination may be empty, a folder or a project.
void ProjectManagerWrapper::projectMoveToAnother(const QString& destination, const QString& dragged)
{
    if (!manager())
        return;
    const std::string draggedPath = absolutePathOf(dragged);
    const std::string draggedParent = parentKeyOf(draggedPath);
    // An empty destination is the top, not the projects folder's parent.
    const std::string destinationPath = destination.isEmpty() ? std::string() : absolutePathOf(destination);
    const bool ontoFolder = !destinationPath.empty() && platform::FileHelper::isDirectory(destinationPath);
    // Dropped on the folder it is already in: the whole request ends here, for the other selected
    // entries too.
    if (ontoFolder && toProjectKey(destinationPath) == draggedParent)
        return;
    std::string folder;
    // Only a project from the top goes into the folder it is dropped on. One that is inside a
    // folder goes to the level of the destination: from "Bath" onto the top folder "Kitchen" gives
    // an empty key, the top. A destination that is a project gives the folder holding that
    // project, and an empty destination leaves the key empty.
    if (ontoFolder && draggedParent.empty())
        folder = toProjectKey(destinationPath);
    else if (!destinationPath.empty())
        folder = parentKeyOf(destinationPath);

    // Taken before the first move: its reports rebuild the list, which
    // clears every selection mark.
    const std::vector<std::string> selection = mModel->selectedKeys();
    moveProjectTo(draggedPath, folder);
    for (const std::string& key : selection)
    {
        const std::string path = absolutePathOf(QString::fromStdString(key));
        // The dragged project is often part of the selection and has been moved already, so its
        // old path must not be handled again.
        if (path == draggedPath)
            continue;
        // Selected folders keep their name below the new parent. moveDirectoryInto refuses a move
        // of a folder into itself, which can happen when the destination is among the selected
        // entries.
        if (platform::FileHelper::isDirectory(path))
            moveDirectoryInto(toProjectKey(path), folder);
        else
            moveProjectTo(path, folder);
    }
    // Only the dragged project's former folder is checked here, not those of the other selected
    // entries.
    deleteDirectoryIfEmpty(draggedParent);
}

// Cleans up after moves and deletions. Takes a folder key, and an empty key returns at once
// because it stands for the projects folder itself, which must stay. Repeated calls for one folder
// do no harm, since a missing directory is skipped.
void ProjectManagerWrapper::deleteDirectoryIfEmpty(const std::string& folder)
{
    core::ProjectManager* projects = manager();
    if (!projects || folder.empty())
        return;
    // Hidden entries count: the backup of an interrupted save keeps its folder.
    const std::string path = projects->getProjectsPath() + "/" + folder;
    if (platform::FileHelper::isDirectory(path) &&
        platform::FileHelper::listDirectory(path, platform::FileHelper::eListAll | platform::FileHelper::eListHidden)
            .empty())
        projects->deleteDirectory(folder);
}

void ProjectManagerWrapper::getCloudVersion(const QString& uuid)
{
    if (platform::PlatformSpecifications* platform = platformObject())
        platform->getCloudVersion(uuid.toStdString());
}

void ProjectManagerWrapper::updateProjectsFromCloud()
{
    if (platform::PlatformSpecifications* platform = platformObject())
        platform->updateProjectsFromCloud();
}

void ProjectManagerWrapper::uploadProjectToCloudWithUUID(const QString& uuid, bool testConflict)
{
    if (platform::PlatformSpecifications* platform = platformObject())
        platform->uploadProjectToCloud(uuid.toStdString(), testConflict);
}

// Uploads the project at the index, or the open one when the index is negative, such as -1, or has
// no project. The conflict test is always requested here, while the upload by UUID leaves that to
// the caller.
void ProjectManagerWrapper::uploadProjectToCloudWithIndex(int projectIndexIfNoCurrentProject)
{
    const core::ProjectManager* projects = manager();
    platform::PlatformSpecifications* platform = platformObject();
    if (!projects || !platform)
        return;
    const core::Project* project =
        projectIndexIfNoCurrentProject >= 0 ? projects->getProjectAt(projectIndexIfNoCurrentProject) : nullptr;
    if (!project)
        project = projects->getCurrentProject();
    if (project)
        platform->uploadProjectToCloud(project->getUuid(), true);
}

void ProjectManagerWrapper::shiftCloudArrays()
{
    if (core::ProjectManager* projects = manager())
        projects->shiftCloudArrays();
}

// Logs what the list model holds, first its main entries and then those of the folder view, with a
// line of its own for an empty list. dumpProjectsInfoBackend asks the manager for its side, so the
// two logs can be compared when list and manager disagree.
void ProjectManagerWrapper::dumpProjectsInfoGUI() const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Dumping info about project menu, size %d", mModel->rowCount());
    logEntries(mModel->entries());
    if (mModel->entries().empty())
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "storage array is empty\n");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "\n*** *** *** *** *** *** *** *** *** ***\n");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Info about inside folder project");
    logEntries(mModel->folderEntries());
    if (mModel->folderEntries().empty())
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "insideFolder array is empty\n");
}

void ProjectManagerWrapper::dumpProjectsInfoBackend() const
{
    if (const core::ProjectManager* projects = manager())
        projects->dumpProjectsInfo();
}
} // namespace qml
