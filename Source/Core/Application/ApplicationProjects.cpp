#include "Core/Application/Application.h"

#include "Core/Application/IProject.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Application/IToolManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/Trophies/Trophies.h"
#include "Core/core.pb.h"
#include "Engine3D/RenderDriver.h"
#include "Platform/FileHelper.h"
#include "Platform/HeldArchive.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/PathUtils.h"
#include "Utilities/UndoStack.h"

#include <algorithm>
#include <string>
#include <vector>

namespace core
{
namespace
{
void logProjectEvent(const char* event, const Project& project)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent(event, {{"Name", project.getName()}}, false);
}

void showErrorPopup(const std::string& title, const std::string& text)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(__FILE__, __LINE__, title, text);
}
} // namespace

bool Application::loadProject(Project* project, bool viewShown)
{
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Application::loadProject: no project");
        return false;
    }
    logProjectEvent("Load_project_Start", *project);
    // Set before the reset, so that the reset does not save the project
    // that was open before.
    mProjectLoading = true;
    resetProjectState(true);
    mUnsavedWork = false;
    mProjectWrittenSinceLoad = false;

    const std::string path = project->getFilePath();
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Loading project %s", path.c_str());
    const std::string cameraMode = project->getCameraMode();
    mListeners.notify([](ApplicationListener& listener) { listener.onProjectLoading(); });
    if (!viewShown)
        if (CameraManager* cameraManager = CameraManager::instance())
            cameraManager->startNextPassageAtItsEnd();
    if (cameraMode == "2D")
        switchTo2D(true);
    else
        switchTo3D(true);
    if (mSettings)
        mSettings->setMultiSelection(false);

    // Every way out below pops what this pushes.
    engine3D::RenderDriver::push();
    const bool loaded = loadProjectArchive(project);
    engine3D::RenderDriver::pop();
    if (loaded)
    {
        mProjectLoading = false;
        logProjectEvent("Load_project_Complete", *project);
    }
    mListeners.notify([loaded](ApplicationListener& listener) { listener.onProjectLoaded(loaded); });
    return loaded;
}

bool Application::loadProjectArchive(Project* project)
{
    using platform::FileHelper;
    const std::string path = project->getFilePath();
    std::vector<FileHelper::ArchiveEntry> entries;
    size_t unread = 0;
    // The read holds the scene to its own cap: a larger one is left out.
    const bool read = FileHelper::readArchiveEntries(path, {}, Project::archiveReadLimits(), entries, &unread);
    // The scene is parsed where the read left it, never copied (it may take
    // hundreds of megabytes); found again by name, as the picture conversion
    // adds and removes entries.
    const auto scene = [&entries]() -> const std::string* {
        const auto found = std::find_if(entries.begin(), entries.end(), [](const FileHelper::ArchiveEntry& entry) {
            return entry.name == Project::kSceneEntry;
        });
        return found == entries.end() ? nullptr : &found->bytes;
    };
    if (!read || !scene())
    {
        if (!mImportOpening)
            showErrorPopup(mLocalizer ? mLocalizer->translate("TEXT_ERROR") : std::string("TEXT_ERROR"),
                           mLocalizer ? mLocalizer->translate("LOADING_PROJECT_ERROR")
                                      : std::string("LOADING_PROJECT_ERROR"));
        // A read refused whole, or a scene refused for its size, has logged
        // its one ERROR with the reason.
        if (read && FileHelper::archiveEntrySize(path, Project::kSceneEntry) <= int64_t(Project::kMaxSceneBytes))
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't open project.");
        return false;
    }
    bool changed = false;
    bool overtaken = false;
    const bool loaded = [&] {
        // The scene's loaders read the materials and pictures it names from
        // the archive: they get the converted ones from memory, as the file
        // is written once at the end.
        const platform::HeldArchive held(path, entries);
        const auto finish = [&](bool result) {
            overtaken = held.overtaken();
            return result;
        };
        changed = convertProjectImageEntries(entries, path);
        // Older projects lack fields the schema now marks required: the
        // model's loaders read what is there.
        proto::core::SceneManager message;
        const std::string* bytes = scene();
        if (!bytes || !message.ParsePartialFromString(*bytes))
        {
            if (!mImportOpening)
                showErrorPopup("Error", "Can't parse project.");
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project.");
            return finish(false);
        }
        SceneManager* sceneManager = SceneManager::instance();
        if (!sceneManager || !sceneManager->loadProject(message))
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't load project, created with a newer version");
            return finish(false);
        }
        removeDegenerateNodeLists();
        changed = dropUnusedProjectEntries(entries) || changed;
        return finish(true);
    }();
    if (!changed)
        return loaded;
    if (!overtaken)
    {
        writeEditedArchive(path, entries, unread);
        return loaded;
    }
    // The file was written while the load held it: the edits start again
    // from what it holds now.
    rewriteArchive(path, [this, &path, loaded](std::vector<FileHelper::ArchiveEntry>& current) {
        const bool converted = convertProjectImageEntries(current, path);
        return (loaded && dropUnusedProjectEntries(current)) || converted;
    });
    return loaded;
}

void Application::endSiteReferences()
{
    if (isEditingWallCotation() || mEditedCotationGroup)
        cancelWallCotationEdition();
    if (mShownCotation.entity || mShownCotation.shown)
        hideCotation();
    // Each cancel undoes the innermost group, hands the architecture the
    // enclosing one and tells the listeners whether a group is still open.
    while (hasCommandGroup())
        cancelCommandGroup();
}

void Application::resetProjectState(bool save)
{
    endSiteReferences();
    if (mToolManager)
        mToolManager->resetToolState3D();
    // An untouched project is not written again: its date, and so its place
    // among the newest projects, would change with nothing changed in it.
    if (save && mApplicationDeviceState != 0 && hasChangesToSave())
        saveCurrentProject();
    if (mToolManager)
        updateToolsForVisitorMode();
    if (SceneManager* scene = SceneManager::instance())
        scene->clear();
    mCommandGroups->undoStack().clear();
    notifyIsUndoableChanged();
    notifyIsRedoableChanged();
}

bool Application::createEmptyProject()
{
    ProjectManager* projects = ProjectManager::instance();
    if (!projects)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Application::createEmptyProject: no project manager");
        return true;
    }
    const std::string path = projects->getEmptyProjectTemplatePath();
    traceEntry(">" + utilities::fileName(path));
    if (platform::FileHelper::fileExists(path))
        platform::FileHelper::deleteFile(path);
    if (ArchitectureSiteManager* sites = ArchitectureSiteManager::instance())
    {
        endSiteReferences();
        sites->createArchitectureSite();
    }
    // A template that could not be written makes every later project
    // creation fail: the caller hears of it here, not at the next creation.
    Project project;
    return project.saveArchive(false, path);
}

void Application::passCurrentProjectToPlatform()
{
    ProjectManager* projects = ProjectManager::instance();
    Project* project = projects ? projects->getCurrentProject() : nullptr;
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (project && platform)
        platform->projectHook(project->getUuid(), true);
}

void Application::exportCblkProject()
{
    if (IProject* project = mProjectManager ? mProjectManager->getCurrentProject() : nullptr)
        project->saveThumbnail();
}

void Application::importProject(const std::string& path, bool withSuffix, bool open)
{
    if (path.empty())
        return;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "import project: %s", path.c_str());
    ProjectManager* projects = ProjectManager::instance();
    if (!mEngineInitialized || !projects)
        return;
    const int index = projects->importCompressedProject(path, withSuffix);
    bool imported = index >= 0;
    if (imported)
    {
        platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
        Project* project = projects->getProjectAt(index);
        if (project && platform)
            platform->projectHook(project->getUuid(), false);
        if (open)
        {
            // The refusal below is the one message: the load's own is held back.
            mImportOpening = true;
            imported = projects->setCurrentProject(index);
            mImportOpening = false;
            // A copy that does not open is no import: it leaves the projects
            // folder with its side files.
            if (!imported && project)
                projects->deleteProject(project, false);
        }
    }
    if (!imported)
    {
        const auto translated = [this](const std::string& key) {
            return mLocalizer ? mLocalizer->translate(key) : key;
        };
        showErrorPopup(translated("TEXT_ERROR"),
                       translated("IMPORT_PROJECT_ERROR") + " \"" + utilities::fileName(path) + "\": " +
                           translated(ProjectManager::importRefusalReason(path)));
    }
    if (mTrophies)
        mTrophies->incrementTrophy("importateur");
}

void Application::importCblkProject(const std::string& path, bool withSuffix)
{
    importProject(path, withSuffix, true);
}

void Application::importStartupProject(const std::string& path)
{
    if (mEngineInitialized && DatabaseManager::instance())
        importProject(path, true, true);
    else
        mStartupProjectPath = path;
}
} // namespace core
