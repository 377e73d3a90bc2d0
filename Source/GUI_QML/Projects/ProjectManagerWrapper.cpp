/*
 * Stands between the project manager and the QML project browser. Reports from the manager arrive
 * in the listener methods, which change the owned list first and then emit the signals that make
 * QML read again; calls from QML go the other way, to the manager or the list. Values of the open
 * project take a separate path: update() evaluates them once per frame, and their getters return
 * only the cached result. The list asks back for the sort mode and the open folder, so both are
 * stored before the list is told to act on them.
 */
#include "GUI_QML/Projects/ProjectManagerWrapper.h"

#include "Architecture/Architecture.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <QModelIndex>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace qml
{
namespace
{
ProjectManagerWrapper* gProjectManagerWrapper = nullptr;

core::ProjectManager* projectManager()
{
    return core::ProjectManager::instance();
}

QString projectsFolder()
{
    const core::ProjectManager* projects = projectManager();
    return projects ? QString::fromStdString(projects->getProjectsPath()) : QString();
}

// One of the manager's cloud lists, in its order; empty without a manager.
QStringList cloudList(const std::vector<std::string>& (core::ProjectManager::*list)() const)
{
    QStringList converted;
    // The getter to call comes in as a member function pointer, so the cloud properties share this
    // one conversion.
    if (const core::ProjectManager* projects = projectManager())
        for (const std::string& text : (projects->*list)())
            converted << QString::fromStdString(text);
    return converted;
}

// The key of the folder holding a project archive; empty at the top.
std::string folderKeyOf(const std::string& path)
{
    // A project directly in the projects folder has that folder as its directory and gives an
    // empty key; one in "<projects>/a" gives "a".
    return ProjectManagerWrapper::toProjectKey(utilities::directoryName(path));
}
} // namespace

ProjectManagerWrapper::ProjectManagerWrapper() : QObject(nullptr)
{
    // Both pointers are set before the list is built, because the list asks the installed wrapper
    // for its sort mode and open folder.
    gProjectManagerWrapper = this;
    install(this);
    // The order the user chose last, kept in the settings file.
    if (const core::Settings* settings = core::Settings::instance())
        mSorting = settings->getProjectsSorting();
    // Built last: the first refresh must already find the saved sort mode in mSorting.
    mModel = new ProjectModel();
    mModel->refresh();
}

ProjectManagerWrapper::~ProjectManagerWrapper()
{
    // The manager outlives its user interface: it must not report to a
    // wrapper that is gone.
    if (core::ProjectManager* projects = projectManager())
        projects->setListener(nullptr);
    // Deleted only after the listener is detached, since the manager's reports change the list.
    // The interface's own pointer is cleared later still, by the base destructor.
    delete mModel;
    mModel = nullptr;
    if (gProjectManagerWrapper == this)
        gProjectManagerWrapper = nullptr;
}

ProjectManagerWrapper* ProjectManagerWrapper::getInstance()
{
    return gProjectManagerWrapper;
}

QString ProjectManagerWrapper::toRelativeProjectPath(const QString& path)
{
    const QString folder = projectsFolder();
    if (folder.isEmpty())
        return path;
    // Removed once, and only as a whole folder: "<projects>2/x" is another
    // folder, and a later repetition of the folder's text is a name.
    if (path == folder)
        return QString();
    // The slash belongs to the test but is not cut off: with the folder "/u/P", the path
    // "/u/P/a/b" gives "/a/b".
    if (path.startsWith(folder + QLatin1Char('/')))
        return path.mid(folder.size());
    return path;
}

// Expects a folder key such as "a/b", without a leading slash, because the separator is added
// here.
QString ProjectManagerWrapper::toAbsoluteProjectPath(const QString& relative)
{
    const QString folder = projectsFolder();
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

bool ProjectManagerWrapper::isRelativeProjectPath(const QString& path)
{
    return !path.startsWith(projectsFolder());
}

// Accepts a full path or a key: "<projects>/a/b" becomes "/a/b" and then "a/b", while "a/b" comes
// out unchanged. The manager's reports and the open folder can therefore be compared as keys.
std::string ProjectManagerWrapper::toProjectKey(const std::string& path)
{
    return utilities::trim(toRelativeProjectPath(QString::fromStdString(path)).toStdString(), "/");
}

void ProjectManagerWrapper::update()
{
    // Frames drawn before the engine exists have neither a site nor an open
    // project (the engine's set-up opens one): the values are first read on
    // the engine's first frame, so that QML hears each of them once at start.
    const core::Application* application = core::Application::instance();
    // Without any application the update goes on, and the bindings that need one give 0.
    if (application && !application->isInitialized())
        return;
    // Must precede the reads below: it marks values as stale when a source object was exchanged,
    // and those reads then evaluate them in this same frame.
    followBindingSources();
    mIndoorAreaSize.get();
    mOutdoorAreaSize.get();
    mProjectName.get();
    mCurrentProjectGalleryId.get();
}

void ProjectManagerWrapper::followBindingSources()
{
    const core::Application* application = core::Application::instance();
    // The addresses are only compared, never followed, so a remembered object may have been
    // destroyed since. Without an application its site manager and selection tool count as null
    // too.
    const void* sources[4] = {application, application ? application->architectureSiteManager() : nullptr,
                              application ? application->selectionTool() : nullptr, projectManager()};
    if (std::equal(std::begin(sources), std::end(sources), std::begin(mBindingSources)))
        return;
    std::copy(std::begin(sources), std::end(sources), std::begin(mBindingSources));
    // A property that was never evaluated has no cached value to discard; its first get()
    // evaluates it anyway. On the first update this loop therefore marks nothing, and only the
    // addresses are remembered.
    for (utilities::PropertyDirty* property : std::initializer_list<utilities::PropertyDirty*>{
             &mIndoorAreaSize, &mOutdoorAreaSize, &mProjectName, &mCurrentProjectGalleryId})
        if (!property->isNeverEvaluated())
            property->setDirty();
}

float ProjectManagerWrapper::indoorAreaSizeBinding()
{
    const core::Application* application = core::Application::instance();
    return application ? application->getIndoorAreaSize() : 0.0f;
}

float ProjectManagerWrapper::outdoorAreaSizeBinding()
{
    const core::Application* application = core::Application::instance();
    if (!application)
        return 0.0f;
    // A press on the scene (a wall dragged, say) holds the value, so that
    // the user interface does not follow every step of the drag.
    const core::ISelectionTool* selection = application->selectionTool();
    // Returning the cached value makes the evaluation end in no change, so no signal goes out
    // during the press. If the press comes before the first evaluation there is nothing to hold,
    // and 0 is given.
    if (selection && selection->pressedEntity())
        return mOutdoorAreaSize.isNeverEvaluated() ? 0.0f : mOutdoorAreaSize.cachedValue();
    const arch::Architecture* architecture = application->architecture();
    return architecture ? architecture->outdoorAreaSize() : 0.0f;
}

std::string ProjectManagerWrapper::projectNameBinding()
{
    // No manager and no open project both end in an empty name, so closing a project counts as a
    // change of the name.
    const core::ProjectManager* projects = projectManager();
    const core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    return current ? current->getName() : std::string();
}

std::string ProjectManagerWrapper::currentProjectGalleryIdBinding()
{
    const core::ProjectManager* projects = projectManager();
    const core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    return current ? current->getGalleryId() : std::string();
}

void ProjectManagerWrapper::onIndoorAreaSizeChanged()
{
    emit currentProjectIndoorAreaSizeChanged();
}

void ProjectManagerWrapper::onOutdoorAreaSizeChanged()
{
    emit currentProjectOutdoorAreaSizeChanged();
}

// The key is read straight from the manager and has no cached property to report its changes, so
// it is announced together with the name.
void ProjectManagerWrapper::onProjectNameChanged()
{
    emit currentProjectKeyChanged();
    emit currentProjectNameChanged();
}

void ProjectManagerWrapper::onCurrentProjectGalleryIdChanged()
{
    emit currentProjectGalleryIdChanged();
}

bool ProjectManagerWrapper::hasCurrentProject() const
{
    const core::ProjectManager* projects = projectManager();
    return projects && projects->hasCurrentProject();
}

QString ProjectManagerWrapper::currentProjectGalleryId() const
{
    // Reads the cache instead of calling get(), so that a read from QML neither evaluates the
    // binding nor emits a signal in the middle of it. The area and name getters below work the
    // same way.
    return mCurrentProjectGalleryId.isNeverEvaluated()
               ? QString()
               : QString::fromStdString(mCurrentProjectGalleryId.cachedValue());
}

float ProjectManagerWrapper::currentProjectIndoorAreaSize() const
{
    return mIndoorAreaSize.isNeverEvaluated() ? 0.0f : mIndoorAreaSize.cachedValue();
}

float ProjectManagerWrapper::currentProjectOutdoorAreaSize() const
{
    return mOutdoorAreaSize.isNeverEvaluated() ? 0.0f : mOutdoorAreaSize.cachedValue();
}

QString ProjectManagerWrapper::currentProjectName() const
{
    return mProjectName.isNeverEvaluated() ? QString() : QString::fromStdString(mProjectName.cachedValue());
}

int ProjectManagerWrapper::currentProject() const
{
    // This index counts in the manager's path order and is not a row of the list, whose order
    // depends on the sort mode.
    const core::ProjectManager* projects = projectManager();
    return projects ? projects->getCurrentProjectIndex() : -1;
}

QString ProjectManagerWrapper::currentProjectKey() const
{
    const core::ProjectManager* projects = projectManager();
    const core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    return current ? QString::fromStdString(current->getFilePath()) : QString();
}

QString ProjectManagerWrapper::projectsCurrentPath() const
{
    return QString::fromStdString(mProjectsCurrentPath);
}

void ProjectManagerWrapper::setProjectsCurrentPath(const QString& path)
{
    const std::string folder = path.toStdString();
    // Works as a toggle: with "a" open, writing "a" closes it and writing "b" opens "b" in its
    // place. The new state is stored before openFolder, since the list can ask for the open folder
    // while it changes its rows.
    mProjectsCurrentPath = folder == mProjectsCurrentPath ? std::string() : folder;
    mModel->openFolder(mProjectsCurrentPath);
    // Carries the key written, not the resulting state: closing "a" also sends "a". Receivers must
    // read the property to learn whether a folder is open.
    emit projectsCurrentPathChanged(path);
}

void ProjectManagerWrapper::setSorting(int sorting)
{
    const bool changed = sorting != mSorting;
    // Stored before sorting, because the list reads the mode back through sorting(). Choosing the
    // same mode again still sorts the list and reports it, but neither saves the mode nor emits
    // sortingChanged.
    mSorting = sorting;
    mModel->sort(0);
    emit projectsChanged();
    if (!changed)
        return;
    // The model reads any other value as its default order: only the four
    // orders are kept for the next start.
    core::Settings* settings = core::Settings::instance();
    // A value such as 7 is still held in mSorting and signalled, but the settings keep the last
    // valid mode.
    if (settings && sorting >= 0 && sorting <= 3)
        settings->setProjectsSorting(sorting);
    emit sortingChanged(mSorting);
}

bool ProjectManagerWrapper::folderSelected() const
{
    return mModel->hasSelectedDirectory();
}

bool ProjectManagerWrapper::hasSelection() const
{
    return mModel->hasSelection();
}

int ProjectManagerWrapper::forceUpdate() const
{
    const core::ProjectManager* projects = projectManager();
    // True only between the two reports of a reset; projectsReset emits the matching signal for
    // both.
    return projects && projects->isResetting() ? 1 : 0;
}

void ProjectManagerWrapper::setForceUpdateThumbnail(const QString& key)
{
    // Writing the same key twice signals once; to signal the same key again, another value must be
    // written in between.
    if (key == mForceUpdateThumbnail)
        return;
    mForceUpdateThumbnail = key;
    emit forceUpdateThumbnailChanged(mForceUpdateThumbnail);
}

void ProjectManagerWrapper::setIsDragging(bool dragging)
{
    if (dragging == mIsDragging)
        return;
    mIsDragging = dragging;
    emit isDraggingChanged();
}

void ProjectManagerWrapper::setRenameNewDirectoryPopUp(bool popUp)
{
    if (popUp == mRenameNewDirectoryPopUp)
        return;
    mRenameNewDirectoryPopUp = popUp;
    emit renameNewDirectoryPopUpChanged();
}

QStringList ProjectManagerWrapper::cloudDeletedProjects() const
{
    return cloudList(&core::ProjectManager::getCloudDeletedProjects);
}

void ProjectManagerWrapper::setCloudDeletedProjects(const QStringList& projects)
{
    std::vector<std::string> list;
    list.reserve(static_cast<size_t>(projects.size()));
    for (const QString& project : projects)
        list.push_back(project.toStdString());
    // No signal is emitted here: it follows from the manager's report, which arrives in
    // cloudDeletedProjectsChanged.
    if (core::ProjectManager* registry = projectManager())
        registry->setCloudDeletedProjects(list);
}

QStringList ProjectManagerWrapper::cloudConflictProjects() const
{
    return cloudList(&core::ProjectManager::getCloudConflictProjects);
}

QStringList ProjectManagerWrapper::cloudConflictDeviceNames() const
{
    return cloudList(&core::ProjectManager::getCloudConflictDeviceNames);
}

QStringList ProjectManagerWrapper::cloudConflictLocalDates() const
{
    return cloudList(&core::ProjectManager::getCloudConflictLocalDates);
}

QStringList ProjectManagerWrapper::cloudConflictCloudDates() const
{
    return cloudList(&core::ProjectManager::getCloudConflictCloudDates);
}

int ProjectManagerWrapper::createNewProject(const QString& name)
{
    core::ProjectManager* projects = projectManager();
    return projects ? projects->createNewProject(name.toStdString(), std::string(), false) : -1;
}

int ProjectManagerWrapper::createNewProjectAsCurrent(const QString& name)
{
    core::ProjectManager* projects = projectManager();
    if (!projects)
        return -1;
    // A negative result is the manager's refusal; it is passed on before the new-element row is
    // touched, so no signal goes out.
    const int created = projects->createNewProjectAsCurrent(name.toStdString(), std::string(), false);
    if (created < 0)
        return created;
    const core::Project* project = projects->getProjectAt(created);
    // Turns the manager's index into a list row by way of the archive path: index 5 in path order
    // may well be row 1 when the newest come first. An entry the list does not show has an invalid
    // index, whose row is -1.
    mIndexOfNewElement = project ? mModel->indexOf(false, project->getFilePath()).row() : -1;
    emit indexOfNewElementChanged();
    return mIndexOfNewElement;
}

void ProjectManagerWrapper::closeCurrentProject()
{
    core::ProjectManager* projects = projectManager();
    if (!projects)
        return;
    core::Application* application = core::Application::instance();
    // Asked before anything changes: a refusal leaves the project open and emits nothing.
    if (application && !application->mayDiscardUnsavedWork())
        return;
    projects->closeCurrentProject();
    emit currentProjectChanged(projects->getCurrentProjectIndex());
    emit hasCurrentProjectChanged(false);
}

int ProjectManagerWrapper::copyProject(int index)
{
    core::ProjectManager* projects = projectManager();
    return projects ? projects->copyProject(projects->getProjectAt(index)) : -1;
}

void ProjectManagerWrapper::deleteAllProjects()
{
    if (core::ProjectManager* projects = projectManager())
        projects->deleteAllProjects();
}

void ProjectManagerWrapper::createNewDirectory(const QString& name)
{
    // Uses the open folder's key as the parent. The list is not changed here; the new entry comes
    // with the manager's directoryAdded report.
    if (core::ProjectManager* projects = projectManager())
        projects->createNewDirectory(name.toStdString(), mProjectsCurrentPath);
}

void ProjectManagerWrapper::filterModel(const QString& text)
{
    const std::string typed = text.toStdString();
    // The list is given the text as typed, not this derived key. The key is kept until a reset
    // that rebuilds the list clears it.
    mFilterKey = utilities::searchKey(typed);
    mModel->filter(typed);
}

QString ProjectManagerWrapper::findNonExistingNameForProject(const QString& name)
{
    std::string unique = name.toStdString();
    std::string path;
    // The manager writes its result back into the name passed in; the path it also fills is not
    // used here. Without a manager the name returns unchanged.
    if (const core::ProjectManager* projects = projectManager())
        projects->findNonExistingNameForProject(mProjectsCurrentPath, unique, path);
    return QString::fromStdString(unique);
}

void ProjectManagerWrapper::emitProjectsChanged()
{
    emit projectsChanged();
    // Index and flag are read from the manager at this moment, so the manager must already be in
    // its new state when it reports.
    emit currentProjectChanged(currentProject());
    emit hasCurrentProjectChanged(hasCurrentProject());
}

void ProjectManagerWrapper::addEntryOnce(const std::string& key, bool isDirectory)
{
    // A metadata write refreshes the list: a project registered before its
    // first write is listed by that refresh already.
    if (!mModel->indexOf(isDirectory, key).isValid())
        mModel->addEntry(key, isDirectory);
}

void ProjectManagerWrapper::projectAdded(core::ProjectManager*, std::string path)
{
    // A project of a folder that is not open gets its entry when the folder opens.
    const std::string folder = folderKeyOf(path);
    // With folder "a" open, a project in "a" or at the top is listed, while one in "b" is left out
    // and no signal is sent.
    if (!folder.empty() && folder != mProjectsCurrentPath)
        return;
    addEntryOnce(path, false);
    emitProjectsChanged();
}

void ProjectManagerWrapper::projectRemoved(core::ProjectManager*, std::string path)
{
    // No test for the open folder as in projectAdded: the signals go out whether or not the list
    // showed the project, because the current index may have shifted with the removal.
    mModel->removeEntry(false, path);
    emitProjectsChanged();
}

void ProjectManagerWrapper::projectRenamed(core::ProjectManager*, std::string oldPath, std::string newPath)
{
    // The entry's own data-changed report shows the new name.
    mModel->renameEntry(oldPath, newPath);
}

void ProjectManagerWrapper::directoryAdded(core::ProjectManager*, std::string directory)
{
    addEntryOnce(directory, true);
    emit projectsChanged();
}

void ProjectManagerWrapper::directoryRemoved(core::ProjectManager*, std::string directory)
{
    mModel->removeEntry(true, directory);
    emit projectsChanged();
}

void ProjectManagerWrapper::directoryMoved(core::ProjectManager*, std::string oldPath, std::string newPath)
{
    // Both paths are reduced to keys because the open folder is kept as a key; the list itself
    // gets the paths as reported.
    const std::string oldKey = toProjectKey(oldPath);
    const std::string newKey = toProjectKey(newPath);
    // The open folder stays open under its new key; the list lays its block
    // out by that key.
    if (!mProjectsCurrentPath.empty() && mProjectsCurrentPath == oldKey)
        mProjectsCurrentPath = newKey;
    // Comes after the open folder's key was updated, as the list asks for that key while it
    // rearranges its rows.
    mModel->directoryMoved(oldPath, newPath);
}

// Shares its name with the signal; the emits below pass one argument and so reach the signal, not
// this method again.
void ProjectManagerWrapper::currentProjectChanged(core::ProjectManager* reporter, int index)
{
    if (index < 0)
    {
        // A project that failed to load leaves no editor behind: the
        // projects show again, its tile marked as damaged.
        mModel->clearCurrent();
        // Every row is reported as changed, not just one, since the report does not say which
        // project was affected. An empty list is skipped because it has no last row to name: rows
        // - 1 would be -1.
        if (const int rows = mModel->rowCount(QModelIndex()); rows > 0)
            emit mModel->dataChanged(mModel->index(0, 0), mModel->index(rows - 1, 0));
        emit currentProjectChanged(index);
        emit hasCurrentProjectChanged(false);
        return;
    }
    const core::Project* project = reporter ? reporter->getProjectAt(index) : nullptr;
    // An index the manager has no project for gives an empty path. The list is marked before the
    // signals, so that QML finds the right entry when it reacts.
    mModel->setCurrentEntry(project ? project->getFilePath() : std::string());
    emit currentProjectChanged(index);
    emit hasCurrentProjectChanged(reporter && reporter->hasCurrentProject());
}

void ProjectManagerWrapper::projectOpened(std::string path)
{
    const QModelIndex entry = mModel->indexOf(false, path);
    // Only this one entry is drawn again. A project the list does not show, for instance in a
    // closed folder, has no valid index and nothing is reported.
    if (entry.isValid())
        emit mModel->dataChanged(entry, entry);
}

void ProjectManagerWrapper::projectsReset(core::ProjectManager* reporter)
{
    const bool resetting = reporter && reporter->isResetting();
    // The first report has resetting true, rebuilds and sets the flag; the second has it false,
    // finds the flag set and skips the rebuild, which would only repeat the work. A single report
    // outside a reset finds the flag clear and rebuilds as well.
    if (resetting || !mRebuiltInReset)
    {
        mFilterKey.clear();
        mModel->refresh();
    }
    // Taking over resetting arms the skip after the first report and disarms it after the second,
    // ready for the next reset.
    mRebuiltInReset = resetting;
    emit forceUpdateChanged(resetting);
    emitProjectsChanged();
}

// The cloud reports from here on pass no data: each emits the signal of the same name without an
// argument, and QML then fetches the list from the manager through the property's getter.
void ProjectManagerWrapper::cloudDeletedProjectsChanged(core::ProjectManager*)
{
    emit cloudDeletedProjectsChanged();
}

void ProjectManagerWrapper::cloudConflictProjectsChanged(core::ProjectManager*)
{
    emit cloudConflictProjectsChanged();
}

void ProjectManagerWrapper::cloudConflictDeviceNamesChanged(core::ProjectManager*)
{
    emit cloudConflictDeviceNamesChanged();
}

void ProjectManagerWrapper::cloudConflictLocalDatesChanged(core::ProjectManager*)
{
    emit cloudConflictLocalDatesChanged();
}

void ProjectManagerWrapper::cloudConflictCloudDatesChanged(core::ProjectManager*)
{
    emit cloudConflictCloudDatesChanged();
}
} // namespace qml
