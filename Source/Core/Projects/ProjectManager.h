#pragma once

#include "Architecture/EWallSide.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Projects/Project.h"
#include "Engine3D/IProjectPaths.h"
#include "Utilities/BasicProperty.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace core
{
class Dictionary;
struct DictionaryColor;
class ProjectManagerListener;
class WallEntity;

// The registry of the user's projects: every project archive of the projects
// folder is registered under its path with a record the manager owns, one
// project at a time is the current (open) one, and one listener hears of
// every change. One instance per process, made and deleted by the
// application; GUI thread only. While it lives it is the engine's source of
// the user's folders and of the open project's archive.
class ProjectManager : public IProjectManager, public engine3D::IProjectPaths
{
public:
    ProjectManager();
    // Deletes every registered record.
    ~ProjectManager() override;
    ProjectManager(const ProjectManager&) = delete;
    ProjectManager& operator=(const ProjectManager&) = delete;

    // The manager, or null before its construction and after its destruction.
    static ProjectManager* instance();

    void emptySlot() {}

    // The folder "projects" of the user's data folder (the platform's backup
    // folder unless a root was given): returned, or appended to the text.
    std::string getProjectsPath() const;
    void getProjectsPath(std::string& path) const;
    // The user's imported pictures, projects folder + "/../ImportedTextures",
    // and the materials made from them, imported textures + "/Materials";
    // returned, or appended to the text. The "/../" step is kept as text.
    std::string getImportedTexturesPath() const;
    void getImportedTexturesPath(std::string& path) const;
    std::string getMaterialsPath() const;
    void getMaterialsPath(std::string& path) const;
    // The new-project template beside the projects folder,
    // projects folder + "/../empty_project.cblk".
    std::string getEmptyProjectTemplatePath() const;
    // The registered directories, relative to the projects folder, in byte order.
    std::vector<std::string> getDirectories() const;

    // The engine's view of the folders above and of the open project's archive.
    std::string getMaterialsFolder() const override { return getMaterialsPath(); }
    std::string getImportedTexturesFolder() const override { return getImportedTexturesPath(); }
    std::string getOpenProjectArchive() const override;

    // Has the application write the new-project template beside the projects
    // folder; its result.
    bool createEmptyProjectTemplate();
    // Writes the registered projects and directories to the log.
    void dumpProjectsInfo() const;
    // Brings projects of the older layout (a folder holding "project.proto"
    // and "project.meta") into archives at the top of the projects folder,
    // and the imported pictures out of the projects folder. Registers nothing.
    void convertFolderProjects();

    // Creating, copying and deleting (ProjectManagerCopies.cpp). Relative
    // directories are paths below the projects folder, "" for the top.
    //
    // A new project from the template, named as typed by the user: its index
    // in path order, or -4 (more than 100 bytes), -1 (a forbidden character,
    // empty, or starting with "."), -2 (the archive exists), -3 (the template
    // could not be copied). Popups only when asked for.
    int createNewProject(const std::string& name, const std::string& directory, bool showErrors);
    // The same, and the new project becomes the current one (loaded by the
    // application) before the listener hears of it.
    int createNewProjectAsCurrent(const std::string& name, const std::string& directory, bool showErrors);
    // A new folder below the parent directory; a refusal shows its popup.
    bool createNewDirectory(const std::string& name, const std::string& parentDirectory);
    // A new folder with the default name, made unique, in the absolute parent
    // folder: its absolute path, empty on failure.
    std::string createDirectoryWithDefaultName(const std::string& parentFolder);
    // Registers the record under the archive path (see setProjectPath), and
    // its directory when new, and tells the listener.
    void addProject(const std::string& path, Project* project);
    // A copy of the project's archive beside it, named after it with the
    // duplicate suffix: the copy's index, -1 without a record, 0 when the
    // file could not be copied.
    int copyProject(Project* project);
    // A copy of the directory and everything below it beside it, with its
    // projects and folders registered: 1 done, 0 failed, -1 no directory.
    int copyDirectory(const std::string& directory);
    // Deletes the project's archive and its record (closing it first when it
    // is open); false keeps both. byUser has no effect on this platform.
    bool deleteProject(Project* project, bool byUser);
    // Deletes the directory with everything below it, unregistering every
    // project and directory it held.
    bool deleteDirectory(const std::string& directory);
    // Deletes every registered project; the directories stay.
    void deleteAllProjects();
    // Ends the open project in the application; then none is current.
    void closeCurrentProject();
    // Makes a name taken from a file or a stored name usable on disk (no
    // forbidden character, not hidden, cut on a character boundary when too
    // long), then unique in the directory; the name and its archive path.
    void findValidNameForProject(const std::string& directory, std::string& name, std::string& path) const;
    // The name, or the name followed by " ( n )", that no file or folder of
    // the directory has yet; the name and its archive path.
    void findNonExistingNameForProject(const std::string& directory, std::string& name, std::string& path) const;
    // The path, or the path followed by "(n)", where nothing exists yet.
    static void findNonExistingDirectoryName(const std::string& path, std::string& unique);

    // Moving and renaming (ProjectManagerMoves.cpp). Every refusal shows its
    // popup and changes nothing; names and folder names hold no forbidden
    // character, are not empty and do not start with ".", and a new project
    // name or folder path has at most 100 bytes. Files are renamed, never
    // replaced; the registry and the listener follow the disk.
    //
    // A new name for the project in its folder (the listener hears
    // projectRenamed); its screenshots follow. False for the same name, and
    // when the archive cannot be renamed (the record and the archive keep
    // the old name). The upload flag hands the project to the cloud upload.
    bool renameProject(Project* project, const std::string& newName, bool upload);
    // Moves the project into the folder (relative, "/" at either end
    // ignored, "" for the top), which is created and registered when
    // missing; the folder it left goes when nothing is left in it. The
    // listener hears projectRemoved and projectAdded; its screenshots follow.
    bool moveProject(Project* project, const std::string& directory, bool upload);
    // Both at once; the folder it left stays.
    bool renameOrMoveProject(Project* project, const std::string& newName, const std::string& directory);
    // Renames the folder (relative) in place, with everything in it, in one
    // rename on disk; the projects and folders below it are registered under
    // their new paths and the listener hears directoryMoved (absolute paths).
    bool moveDirectory(const std::string& directory, const std::string& newName);
    // Moves the folder with everything in it to the new relative path (not
    // inside itself; its missing parents are created). The listener hears
    // projectRemoved for each project below it, directoryRemoved for it and
    // its sub-folders (deepest first), directoryAdded for the new ones, then
    // projectAdded for each project. A failure changes nothing registered.
    bool moveDirectoryTo(const std::string& directory, const std::string& destination);

    // The image library (ProjectManagerImageLibrary.cpp): screenshots of the
    // projects, "Screenshot_NNNNNN.jpg" in one folder per project, named
    // after the project's relative folder and name, below the user's data
    // folder + "/ImageLibrary".
    std::string getImageLibraryPath() const;
    // The library folder of the project.
    std::string getImageLibraryFolder(const Project* project) const;
    // A screenshot of the current view for the current project, numbered
    // after the highest number its folder holds: its path, or "" without a
    // current project, a capture, or a folder to write to.
    std::string imageLibraryTakeScreenshot();
    // Every screenshot of every registered project, in the order found.
    std::multimap<Project*, std::string> getImageLibrary() const;
    // Deletes one screenshot of the project's folder; the project's last
    // one takes the folder with it.
    bool imageLibraryDeleteImage(Project* project, const std::string& path);
    // Deletes the project's screenshots and its folder; the folders of
    // projects that lie below it (a projects folder of the same name) stay.
    bool imageLibraryDeleteProject(Project* project);

    // Registers the record under the archive path, which the record's name
    // then follows (a rename that rewrites its metadata when they differ).
    // The manager owns the record from then on. Nothing is notified.
    void setProjectPath(Project* project, const std::string& path);
    // The path the record is registered under; an empty text when none.
    const std::string& getProjectFilePath(const Project* project) const;
    // The record registered under exactly that path, or null.
    Project* getProjectByPath(const std::string& path) const;

    // Fills the registry from the projects folder, once, at start-up, on an
    // empty registry: creates the folder when missing, copies the sample
    // projects when the settings file did not load, converts the older
    // folder layout, shortens over-long archive names, then registers every
    // archive (folders without notification; one whose metadata does not
    // read marked damaged; a uuid met a second time is replaced by a fresh
    // one). No project is current
    // afterwards.
    void loadProjects();
    bool areProjectsLoaded() const { return mProjectsLoaded; }
    bool isEmptyProjectTemplateReady() const { return mEmptyProjectTemplateReady; }
    // Copies the sample projects of the program's resources into the
    // projects folder and marks the copies as sample projects. An existing
    // file of the same name is neither overwritten nor marked.
    void restoreDefaultProjects();
    // True when the file is a project of the older format: two bytes or more
    // that do not start a zip archive ("PK", in any case).
    static bool isV2Project(const std::string& path);

    // Opens the project at the index in path order, or the record, as the
    // current project, and keeps it as the one to reopen at the next start.
    // False for a negative index, a null record, a missing project, an open
    // command group or a failed load (which leaves no project current).
    bool setCurrentProject(int index);
    bool setCurrentProject(Project* project);
    // The open project, read as a dependency of a binding being evaluated.
    Project* getCurrentProject() const override { return mCurrentProject.get(); }
    bool hasCurrentProject() const { return mCurrentProject.get() != nullptr; }
    // The open project's index in path order; -1 when none is open.
    int getCurrentProjectIndex() const { return indexOfProject(mCurrentProject.value()); }
    // Saves the open project's archive; false when none is open.
    bool saveCurrentProject(bool flag) override;
    // Rewrites the open project's metadata; false when none is open.
    bool saveCurrentProjectMetaData();
    // Hands the open project to the platform's cloud upload.
    void uploadCurrentProjectToCloud();

    // Lookups; indexes count in path order from 0.
    int indexOfProject(const Project* project) const;
    Project* getProjectAt(int index) const;
    // The first project in path order with that uuid, or null.
    Project* getProjectByUUID(const std::string& uuid) const;
    std::string getProjectPath(const Project* project) const;
    std::vector<Project*> getProjects() const;
    // The paths the projects are registered under, in the same order.
    std::vector<std::string> getProjectPaths() const;
    // Folders of the projects folder, relative to it, without a leading or
    // trailing "/"; the projects folder itself is never one.
    const std::set<std::string>& getDirectorySet() const { return mDirectories; }
    // The registered folder equal to the text, its last name, and its full
    // path; empty texts when it is not registered.
    std::string getDirectory(const std::string& directory) const;
    std::string getDirectoryName(const std::string& directory) const;
    std::string getDirectoryPath(const std::string& directory) const;

    // The cloud lists; the four conflict lists are parallel.
    const std::vector<std::string>& getCloudDeletedProjects() const { return mCloudDeletedProjects; }
    const std::vector<std::string>& getCloudConflictProjects() const { return mCloudConflictProjects; }
    const std::vector<std::string>& getCloudConflictDeviceNames() const { return mCloudConflictDeviceNames; }
    const std::vector<std::string>& getCloudConflictLocalDates() const { return mCloudConflictLocalDates; }
    const std::vector<std::string>& getCloudConflictCloudDates() const { return mCloudConflictCloudDates; }
    void setCloudDeletedProjects(const std::vector<std::string>& projects);
    void addCloudDeletedProject(const std::string& project);
    // Adds a conflict unless the project already has one.
    void addCloudConflict(const std::string& project, const std::string& deviceName, const std::string& cloudDate,
                          const std::string& localDate);
    // Drops the first conflict; nothing when there is none.
    void shiftCloudArrays();

    // Project files crossing the projects folder's boundary
    // (ProjectManagerImport.cpp).
    //
    // Brings the project file at the path (or "file://" URL) into the top of
    // the projects folder under its own name, with a blank and the imported
    // suffix's translation appended when asked, made valid and unique: a
    // copy of an archive of the current format, or a new project holding the
    // conversion of a file of the older format, registered with a fresh
    // uuid, its source's gallery lineage, off the cloud and modified now.
    // The imported project's index in path order, or a negative number: a
    // name not ending in ".cblk", a failed copy, a copy whose metadata does
    // not read (the copy is deleted, nothing is registered), a new project
    // refused by its name, or an older file that does not convert (the new
    // project is deleted again).
    int importCompressedProject(const std::string& location, bool withSuffix);
    // Why the file at the location is no project to import or open, as the
    // localisation key of a reason in plain words: not a project archive,
    // an archive holding no project, a project too large, a damaged file.
    static std::string importRefusalReason(const std::string& location);
    // Copies each registered project of the list, in its order, into the
    // temporary folder under its archive's file name without the characters
    // / \ % * | " < > : ~ ?, replacing an older copy there; a name already
    // given to an earlier project of the list is numbered as a project name
    // is. Copies never claim the cloud, while the projects keep their flag.
    // The copies' paths (also of a copy that failed, logged); no entry for a
    // path that is not registered.
    std::vector<std::string> prepareProjectsForExport(const std::vector<std::string>& paths);

    // The project-list refresh: the listener hears projectsReset twice, the
    // first time while isResetting is true.
    void notifyProjectsReset();
    bool isResetting() const { return mResetting; }
    // Replaces the single listener; null removes it. Never owned.
    void setListener(ProjectManagerListener* listener) { mListener = listener; }

    // The quantity survey of the current site's current storey
    // (ProjectManagerSurvey.cpp). Each runs between saving and restoring the
    // application's view state and changes nothing in the project. Material
    // entries hold "surface", "name", "overlayColor", "category" and
    // "fileName", wall sides also "rolls" and "rollsJoined"; one entry per
    // material name and overlay colour, in the order of first appearance.
    // Empty without a current storey.
    std::vector<Dictionary> getCurrentProjectMaterialsSurfaces();
    // One entry per measured room, in the storey's order ("name", "surface",
    // "ceilingSurface", "wallSurface", "materials"), then the outside entry
    // when a wall side faces outside.
    std::vector<Dictionary> getCurrentProjectRoomsSurfaces();
    // The entry of a long side (eWallSideLeft or eWallSideRight) of the wall
    // entity: its faces' surface with the end faces of that side, the rolls
    // of wall covering it takes, its material's name and overlay colour.
    static Dictionary buildWallSideEntry(WallEntity* entity, arch::EWallSide side);
    // Sets "rolls" and "rollsJoined" for a side of that surface and plan
    // length: strips of 0.53 m, rolls of 10 m, every strip 0.1 m higher than
    // the wall and 0.3 m more for joined patterns. 0 for a length of 0.
    static void setWallCoveringRolls(Dictionary& entry, float surface, float length);
    // The colour of a material's overlay (three components from 0 to 1, red
    // -1 for none): white without one, else each component times 255.
    static DictionaryColor overlayColorOf(const float* overlay);
    // A copy of the first entry of the list with that name and overlay
    // colour, its position in `index`; an empty dictionary and `index`
    // unchanged when there is none.
    static Dictionary findMaterialEntry(const std::string& name, const DictionaryColor& overlayColor,
                                        const std::vector<Dictionary>& list, int& index);
    // The catalogue's category and file name of the material: "null" and
    // "" when the catalogue does not know it.
    static void getMaterialCategoryAndFileName(const std::string& name, std::string& category, std::string& fileName);
    // Adds the entry's "surface", "rolls" and "rollsJoined" to the same
    // material's entry of the list, or appends the entry with its catalogue
    // category and file name.
    static void mergeMaterialEntry(Dictionary entry, std::vector<Dictionary>& list);

private:
    friend class ProjectManagerTestPeer;

    // Deletes the record unless it is still registered under another path;
    // a deleted current project stops being current.
    void releaseIfUnregistered(Project* project);
    // What both forms of setCurrentProject do first: the thread's id logged,
    // a refusal while a command group is open, the catalogue browser closed.
    bool mayOpenProject();
    // The steps of setCurrentProject once the project to open is known.
    bool openAsCurrent(Project* project);
    // The project to reopen at the next start, in the settings.
    static void keepProjectToReopen(const std::string& path, int index);
    // Registers the record under its new archive path instead of the old
    // one; the project kept to reopen follows its archive.
    void moveRegistration(Project* project, const std::string& oldPath, const std::string& newPath);
    void shortenLongArchiveNames(const std::string& root);
    // Reads the archive's metadata into a new record and registers it
    // (addProject). An archive whose metadata does not read is registered
    // all the same, under its file's name and marked damaged, with an ERROR
    // line.
    Project* registerArchive(const std::string& path);
    void notifyCloudConflictsChanged();
    // The older-format branch of importCompressedProject under the valid,
    // unique name.
    int importV2Project(const std::string& source, const std::string& name, const Project& sourceRecord);
    // The checks of a new project's name and the template's copy to its
    // archive path: 0, or the refusal's negative code.
    int copyTemplateForNewProject(const std::string& name, const std::string& directory, bool showErrors,
                                  std::string& path);
    // The archive path of a project of that name in the relative directory.
    std::string archivePathFor(const std::string& directory, const std::string& name) const;
    // The position of the path in path order, -1 when it is not registered.
    int indexOfPath(const std::string& path) const;
    // Adds the relative directory to the set and tells the listener, once.
    void registerDirectory(const std::string& directory);
    // Registers the folders and archives below the folder (whose own relative
    // path is given) after restoring its interrupted saves.
    void registerTree(const std::string& folder, const std::string& directory);

    // The moves' shared steps (ProjectManagerMoves.cpp). Registers the
    // folder and its missing parents, creating them on disk; false when
    // they cannot be made.
    bool makeRegisteredDirectory(const std::string& directory);
    // Gives the project its new name and folder on disk and in the registry,
    // after the checks; the record and the archive keep the old name when
    // the archive cannot be renamed.
    bool relocateProject(Project* project, const std::string& newName, const std::string& directory);
    // Renames the folder tree on disk in one step and registers everything
    // below it under the new path; the old and new archive paths of the
    // projects, and the old and new relative paths of the folders (shallowest
    // first), in `projects` and `directories`.
    bool relocateDirectory(const std::string& directory, const std::string& newDirectory,
                           std::vector<std::pair<std::string, std::string>>& projects,
                           std::vector<std::pair<std::string, std::string>>& directories);
    // The library folder of a project of that relative folder and name.
    std::string imageLibraryFolderFor(const std::string& directory, const std::string& name) const;

    std::string mRootPath;
    std::map<std::string, Project*> mProjects;
    std::set<std::string> mDirectories;
    utilities::BasicProperty<Project*, ProjectManager, &ProjectManager::emptySlot> mCurrentProject{this, nullptr};
    bool mEmptyProjectTemplateReady = false;
    bool mResetting = false;
    bool mProjectsLoaded = false;
    ProjectManagerListener* mListener = nullptr;
    std::vector<std::string> mCloudDeletedProjects;
    std::vector<std::string> mCloudConflictProjects;
    std::vector<std::string> mCloudConflictDeviceNames;
    std::vector<std::string> mCloudConflictLocalDates;
    std::vector<std::string> mCloudConflictCloudDates;
};
} // namespace core
