#pragma once

#include "Core/Projects/ProjectManagerListener.h"
#include "GUI_QML/Projects/IProjectManagerWrapper.h"
#include "GUI_QML/Projects/ProjectModel.h"
#include "Utilities/Property.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <string>
#include <vector>

namespace qml
{
// The user's projects as the QML user interface sees them ("projectManager",
// its list "projectsModel"): the state of the project browser (open folder,
// sort mode, drag and rename flags), the project manager's reports turned
// into QML signals and into incremental changes of the owned list, the
// manager's operations for QML, and four values of the open project (indoor
// and outdoor area, name, gallery id) brought up to date once per frame by
// update(). One instance per process, reachable through getInstance() from
// its construction to its destruction; GUI thread only.
//
// Reading `projects` has no side effect: the list is rebuilt when the
// manager reports a reset, a sort mode is chosen or a search is made, and
// follows every other report row by row, so that a selection survives the
// user interface's reads.
class ProjectManagerWrapper : public QObject, public core::ProjectManagerListener, public IProjectManagerWrapper
{
    Q_OBJECT
    Q_PROPERTY(bool hasCurrentProject READ hasCurrentProject NOTIFY hasCurrentProjectChanged)
    Q_PROPERTY(QString currentProjectGalleryId READ currentProjectGalleryId NOTIFY currentProjectGalleryIdChanged)
    Q_PROPERTY(int currentProject READ currentProject NOTIFY currentProjectChanged)
    Q_PROPERTY(qml::ProjectModel* projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(QString projectsCurrentPath READ projectsCurrentPath WRITE setProjectsCurrentPath NOTIFY
                   projectsCurrentPathChanged)
    Q_PROPERTY(int sorting READ sorting WRITE setSorting NOTIFY sortingChanged)
    Q_PROPERTY(bool folderSelected READ folderSelected NOTIFY folderSelectedChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(int forceUpdate READ forceUpdate NOTIFY forceUpdateChanged)
    Q_PROPERTY(QString forceUpdateThumbnail READ forceUpdateThumbnail WRITE setForceUpdateThumbnail NOTIFY
                   forceUpdateThumbnailChanged)
    Q_PROPERTY(float currentProjectIndoorAreaSize READ currentProjectIndoorAreaSize NOTIFY
                   currentProjectIndoorAreaSizeChanged)
    Q_PROPERTY(float currentProjectOutdoorAreaSize READ currentProjectOutdoorAreaSize NOTIFY
                   currentProjectOutdoorAreaSizeChanged)
    Q_PROPERTY(QString currentProjectName READ currentProjectName NOTIFY currentProjectNameChanged)
    Q_PROPERTY(QString currentProjectKey READ currentProjectKey NOTIFY currentProjectKeyChanged)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setIsDragging NOTIFY isDraggingChanged)
    Q_PROPERTY(bool renameNewDirectoryPopUp READ renameNewDirectoryPopUp WRITE setRenameNewDirectoryPopUp NOTIFY
                   renameNewDirectoryPopUpChanged)
    Q_PROPERTY(int indexOfNewElement READ indexOfNewElement NOTIFY indexOfNewElementChanged)
    Q_PROPERTY(QStringList cloudDeletedProjects READ cloudDeletedProjects WRITE setCloudDeletedProjects NOTIFY
                   cloudDeletedProjectsChanged)
    Q_PROPERTY(QStringList cloudConflictProjects READ cloudConflictProjects NOTIFY cloudConflictProjectsChanged)
    Q_PROPERTY(QStringList cloudConflictDeviceNames READ cloudConflictDeviceNames NOTIFY
                   cloudConflictDeviceNamesChanged)
    Q_PROPERTY(QStringList cloudConflictLocalDates READ cloudConflictLocalDates NOTIFY cloudConflictLocalDatesChanged)
    Q_PROPERTY(QStringList cloudConflictCloudDates READ cloudConflictCloudDates NOTIFY cloudConflictCloudDatesChanged)

public:
    // Without a parent; the list is built from the project manager at once.
    // Whoever makes it makes it the manager's listener.
    ProjectManagerWrapper();
    // Deletes the list and leaves the project manager's listener slot empty.
    ~ProjectManagerWrapper() override;
    ProjectManagerWrapper(const ProjectManagerWrapper&) = delete;
    ProjectManagerWrapper& operator=(const ProjectManagerWrapper&) = delete;

    // The wrapper, or null before its construction and after its destruction.
    static ProjectManagerWrapper* getInstance();

    // Paths of the user's projects folder (the project manager's; "/"
    // separators). The relative form of a path inside the folder is the
    // rest after the folder's own path, so it starts with "/"; the folder
    // itself gives an empty text, and any other path, even one that merely
    // starts with the folder's text ("<projects>2/x"), is returned whole.
    static QString toRelativeProjectPath(const QString& path);
    // The folder's path, "/" and the relative path; the folder alone for "".
    static QString toAbsoluteProjectPath(const QString& relative);
    // True unless the path starts with the folder's path.
    static bool isRelativeProjectPath(const QString& path);
    // The relative form without "/" at either end: the key of a folder.
    static std::string toProjectKey(const std::string& path);

    // The per-frame update, after the application's: the four values of
    // the open project are brought up to date, in the order indoor area,
    // outdoor area, name, gallery id; a changed one emits its signal now.
    // Nothing is read while an application exists without its engine.
    void update();

    // The owned list.
    ProjectModel* model() const { return mModel; }

    bool hasCurrentProject() const;
    // The values as the last update left them: empty and 0 before the first.
    QString currentProjectGalleryId() const;
    float currentProjectIndoorAreaSize() const;
    float currentProjectOutdoorAreaSize() const;
    QString currentProjectName() const;
    // The project manager's, read directly: the open project's index in
    // path order (-1 for none) and its archive path (empty for none).
    int currentProject() const;
    QString currentProjectKey() const;
    ProjectModel* projects() const { return mModel; }
    // The open folder's key, relative to the projects folder. Writing the
    // open folder's key closes it; another key opens that folder. The
    // signal carries the key written, also when it closed the folder.
    QString projectsCurrentPath() const override;
    void setProjectsCurrentPath(const QString& path);
    // The list's sort mode, 0 to 3; a write always sorts the list again.
    int sorting() const override { return mSorting; }
    void setSorting(int sorting);
    // Some entry of the list is selected (a folder, for folderSelected).
    bool folderSelected() const;
    bool hasSelection() const;
    // 1 while the project manager reports the first half of a reset, else 0.
    int forceUpdate() const;
    QString forceUpdateThumbnail() const { return mForceUpdateThumbnail; }
    void setForceUpdateThumbnail(const QString& key);
    bool isDragging() const { return mIsDragging; }
    void setIsDragging(bool dragging);
    bool renameNewDirectoryPopUp() const { return mRenameNewDirectoryPopUp; }
    void setRenameNewDirectoryPopUp(bool popUp);
    // The row of the entry just created.
    int indexOfNewElement() const { return mIndexOfNewElement; }
    // The project manager's cloud lists, in their order.
    QStringList cloudDeletedProjects() const;
    // Hands the list to the project manager, which reports the change back.
    void setCloudDeletedProjects(const QStringList& projects);
    QStringList cloudConflictProjects() const;
    QStringList cloudConflictDeviceNames() const;
    QStringList cloudConflictLocalDates() const;
    QStringList cloudConflictCloudDates() const;

    // The project manager's operations for QML. A new project goes to the
    // top of the projects folder whatever folder is open: its index in path
    // order, or the manager's negative refusal code.
    Q_INVOKABLE int createNewProject(const QString& name);
    // The same, the project opened as the current one; the row of its entry
    // becomes indexOfNewElement (-1 when the list shows none) and is
    // returned. A refusal returns the manager's code and changes nothing.
    Q_INVOKABLE int createNewProjectAsCurrent(const QString& name);
    Q_INVOKABLE void closeCurrentProject();
    // A copy of the project at the index in path order: the copy's index, or
    // the manager's failure value.
    Q_INVOKABLE int copyProject(int index);
    Q_INVOKABLE void deleteAllProjects();
    // A new folder inside the open folder, at the top when none is open.
    Q_INVOKABLE void createNewDirectory(const QString& name);
    // Shows the projects whose name holds the text (accents and case
    // ignored); an empty text shows the whole list again.
    Q_INVOKABLE void filterModel(const QString& text);
    // The name, or the name numbered, that nothing in the open folder has.
    Q_INVOKABLE QString findNonExistingNameForProject(const QString& name);

    // The operations below (ProjectManagerWrapperOperations.cpp) leave the
    // list's updates to the manager's reports; none shows a message of its
    // own, failures are the manager's logs and popups.
    //
    // Queries. The projects registered; the list's row of the open project
    // (-1 without one, or while its folder is closed); the name of the
    // project with that uuid ("ERROR" for none); its thumbnail address
    // (empty for none), the open project's thumbnail stored afresh first.
    Q_INVOKABLE int getProjectsCount() const;
    Q_INVOKABLE int getCurrentProjectIndex() const;
    Q_INVOKABLE QString getProjectNameByUUID(const QString& uuid) const;
    Q_INVOKABLE QString getProjectThumbnailByUUID(const QString& uuid) const;
    // The quantity survey of the open project, one map per material or room.
    Q_INVOKABLE QVariantList getCurrentProjectMaterialsSurfaces() const;
    Q_INVOKABLE QVariantList getCurrentProjectRoomsSurfaces() const;
    Q_INVOKABLE QString getCloudThumbnail(const QString& projectUUID) const;

    // Opens the project at the index in path order, or registered under the
    // archive path; the manager's result.
    Q_INVOKABLE bool setCurrentProject(int index);
    Q_INVOKABLE bool setCurrentProject(const QString& key);
    // Rewrites the open project's metadata alone; its scene is left as saved.
    Q_INVOKABLE void saveCurrentProject();
    // Copies the open project, saved, among the edition's sample projects.
    Q_INVOKABLE void setDefaultProject();

    // Deletion. By index in path order or by uuid: false when no project
    // matches or the manager refuses. By uuid, the folder the deletion
    // leaves empty goes too (hidden files count: a backup keeps it).
    Q_INVOKABLE bool deleteProject(int index);
    Q_INVOKABLE bool deleteProjectWihtUUID(const QString& uuid);
    Q_INVOKABLE void deleteProjectFromCloud(int index);
    // The selected projects, then the selected folders, then the folders the
    // projects left empty; the selection is cleared afterwards.
    Q_INVOKABLE void deleteSelection();
    // Copies of the selected projects, then of the selected folders.
    Q_INVOKABLE void duplicateSelection();
    Q_INVOKABLE void resetSelection();

    // Exports: copies of the selected projects (of the open one when nothing
    // is selected) go to the platform's save-as, which removes them after,
    // or to its sharing; the open project's thumbnail is stored first.
    Q_INVOKABLE void saveSelection();
    Q_INVOKABLE void exportSelection();
    Q_INVOKABLE void exportCurrentProject();

    // Moves. Projects are archive paths, folders keys relative to the
    // projects folder ("" the top). A project moved is touched first.
    Q_INVOKABLE void moveProject(const QString& project, const QString& folder);
    Q_INVOKABLE void moveDirectory(const QString& folder, const QString& destination);
    // An entry dropped on a project: a project makes a new folder at the top
    // holding both, opened, its row the new element, with the rename popup
    // raised; a folder takes the project in.
    Q_INVOKABLE void projectDropOnAnother(const QString& dragged, const QString& target);
    // A project dropped, with the whole selection, on an entry. Dropped on a
    // folder from the top, they go into that folder; otherwise into the
    // folder holding the entry (the top for an empty destination). Nothing
    // moves when the folder already holds the project; selected folders go
    // under their own name, never into themselves; the folder the project
    // left goes when nothing is left in it.
    Q_INVOKABLE void projectMoveToAnother(const QString& destination, const QString& dragged);

    // The platform's cloud; nothing happens there on this platform.
    Q_INVOKABLE void getCloudVersion(const QString& uuid);
    Q_INVOKABLE void updateProjectsFromCloud();
    Q_INVOKABLE void uploadProjectToCloudWithUUID(const QString& uuid, bool testConflict);
    // The project at the index in path order when there is one, else the
    // open project; nothing without either.
    Q_INVOKABLE void uploadProjectToCloudWithIndex(int projectIndexIfNoCurrentProject);
    Q_INVOKABLE void shiftCloudArrays();

    // Diagnostics written to the log: the list's rows and the open folder's
    // block; the manager's registry.
    Q_INVOKABLE void dumpProjectsInfoGUI() const;
    Q_INVOKABLE void dumpProjectsInfoBackend() const;

    // core::ProjectManagerListener
    void projectAdded(core::ProjectManager* manager, std::string path) override;
    void projectRemoved(core::ProjectManager* manager, std::string path) override;
    void projectRenamed(core::ProjectManager* manager, std::string oldPath, std::string newPath) override;
    void directoryAdded(core::ProjectManager* manager, std::string directory) override;
    void directoryRemoved(core::ProjectManager* manager, std::string directory) override;
    void directoryMoved(core::ProjectManager* manager, std::string oldPath, std::string newPath) override;
    void currentProjectChanged(core::ProjectManager* manager, int index) override;
    void projectOpened(std::string path) override;
    void projectsReset(core::ProjectManager* manager) override;
    void cloudDeletedProjectsChanged(core::ProjectManager* manager) override;
    void cloudConflictProjectsChanged(core::ProjectManager* manager) override;
    void cloudConflictDeviceNamesChanged(core::ProjectManager* manager) override;
    void cloudConflictLocalDatesChanged(core::ProjectManager* manager) override;
    void cloudConflictCloudDatesChanged(core::ProjectManager* manager) override;

signals:
    void hasCurrentProjectChanged(bool flag);
    void currentProjectGalleryIdChanged();
    void forceUpdateChanged(bool flag);
    void forceUpdateThumbnailChanged(QString key);
    void currentProjectChanged(int index);
    void currentProjectNameChanged();
    void currentProjectKeyChanged();
    // The list changed; it is the same object, read `projects` again.
    void projectsChanged();
    void projectsCurrentPathChanged(QString path);
    void sortingChanged(int sorting);
    // Also the list's reports of a selection mark set or cleared.
    void folderSelectedChanged() override;
    void hasSelectionChanged() override;
    void isDraggingChanged();
    void renameNewDirectoryPopUpChanged();
    void indexOfNewElementChanged();
    void currentProjectIndoorAreaSizeChanged();
    void currentProjectOutdoorAreaSizeChanged();
    void cloudDeletedProjectsChanged();
    void cloudConflictProjectsChanged();
    void cloudConflictDeviceNamesChanged();
    void cloudConflictLocalDatesChanged();
    void cloudConflictCloudDatesChanged();

private:
    // The three signals of a change of the projects: the list, the current
    // project's index and whether there is one.
    void emitProjectsChanged();
    // moveProject on an archive path and a folder key.
    void moveProjectTo(const std::string& path, const std::string& folder);
    // The folder (key) into the destination folder (key, "" the top) under
    // its own name; nothing when it stands there already or the destination
    // is the folder itself or lies inside it.
    void moveDirectoryInto(const std::string& folder, const std::string& destination);
    // Copies for an export of the selection, of the open project when
    // nothing is selected, after the open project's thumbnail was stored.
    std::vector<std::string> prepareSelectionForExport();
    // The folder of the projects folder (relative key) goes when nothing,
    // hidden entries included, is left in it; never the projects folder.
    void deleteDirectoryIfEmpty(const std::string& folder);
    // Adds the entry unless the list shows it already.
    void addEntryOnce(const std::string& key, bool isDirectory);
    // What the bindings reach without a property telling when it changes:
    // when one of them is another object than at the last update, every
    // evaluated value is read afresh.
    void followBindingSources();

    float indoorAreaSizeBinding();
    float outdoorAreaSizeBinding();
    std::string projectNameBinding();
    std::string currentProjectGalleryIdBinding();
    void onIndoorAreaSizeChanged();
    void onOutdoorAreaSizeChanged();
    void onProjectNameChanged();
    void onCurrentProjectGalleryIdChanged();

    std::string mProjectsCurrentPath;
    ProjectModel* mModel = nullptr;
    int mSorting = 1;
    bool mIsDragging = false;
    bool mRenameNewDirectoryPopUp = false;
    int mIndexOfNewElement = 0;
    std::string mFilterKey;
    QString mForceUpdateThumbnail;
    // The manager reports a reset twice; the list is rebuilt in the first
    // report, which set this, and not again in the second.
    bool mRebuiltInReset = false;
    const void* mBindingSources[4] = {nullptr, nullptr, nullptr, nullptr};
    utilities::Property<float, ProjectManagerWrapper, &ProjectManagerWrapper::indoorAreaSizeBinding,
                        &ProjectManagerWrapper::onIndoorAreaSizeChanged>
        mIndoorAreaSize{this};
    utilities::Property<float, ProjectManagerWrapper, &ProjectManagerWrapper::outdoorAreaSizeBinding,
                        &ProjectManagerWrapper::onOutdoorAreaSizeChanged>
        mOutdoorAreaSize{this};
    utilities::Property<std::string, ProjectManagerWrapper, &ProjectManagerWrapper::projectNameBinding,
                        &ProjectManagerWrapper::onProjectNameChanged>
        mProjectName{this};
    utilities::Property<std::string, ProjectManagerWrapper, &ProjectManagerWrapper::currentProjectGalleryIdBinding,
                        &ProjectManagerWrapper::onCurrentProjectGalleryIdChanged>
        mCurrentProjectGalleryId{this};
};
} // namespace qml
