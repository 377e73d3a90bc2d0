#pragma once

#include "Architecture/EWallSide.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Projects/Project.h"
#include "Utilities/BasicProperty.h"

#include <map>
#include <string>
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
// application; GUI thread only.
class ProjectManager : public IProjectManager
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

    // Registers the record under the archive path, which the record's name
    // then follows (a rename that rewrites its metadata when they differ).
    // The manager owns the record from then on. Nothing is notified.
    void setProjectPath(Project* project, const std::string& path);
    // The path the record is registered under; an empty text when none.
    const std::string& getProjectFilePath(const Project* project) const;
    // The record registered under exactly that path, or null.
    Project* getProjectByPath(const std::string& path) const;

    // The open project, read as a dependency of a binding being evaluated.
    Project* getCurrentProject() const override { return mCurrentProject.get(); }
    bool hasCurrentProject() const { return mCurrentProject.get() != nullptr; }
    // Saves the open project's archive; false when none is open.
    bool saveCurrentProject(bool flag) override;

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

    std::string mRootPath;
    std::map<std::string, Project*> mProjects;
    utilities::BasicProperty<Project*, ProjectManager, &ProjectManager::emptySlot> mCurrentProject{this, nullptr};
    bool mResetting = false;
    ProjectManagerListener* mListener = nullptr;
};
} // namespace core
