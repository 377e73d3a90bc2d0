// The application wrapper's scene exports (OBJ files, the JSON dump of the
// meshes, the VR description) and the sharing of project archives.
#include "Core/Application/Application.h"
#include "Core/Exports/SceneExporter.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>

#include <string>
#include <vector>

namespace qml
{
namespace
{
platform::PlatformSpecifications* exportPlatform()
{
    return platform::PlatformSpecifications::instance();
}

// The popup is given the text as it stands: a "%" of a path is no format.
void exportPopup(const char* file, int line, const std::string& title, const std::string& text)
{
    // Without a platform the message is dropped, so callers need no test of their own.
    if (platform::PlatformSpecifications* platform = exportPlatform())
        platform->errorPopup(file, line, title, text);
}

// The user's first Desktop folder followed by the name and "/".
std::string desktopExportFolder(const char* name)
{
    // A Desktop of "/home/user/Desktop" and the name "Out" give "/home/user/Desktop/Out/". The
    // closing slash lets a caller append a file name directly.
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    const QString desktop = desktops.isEmpty() ? QString() : desktops.first();
    return desktop.toStdString() + "/" + name + "/";
}
} // namespace

// Runs the exporter directly, without mApplication, and reports the outcome in a popup either way.
void ApplicationWrapper::export3DScene()
{
    core::SceneExporter exporter;
    exporter.mCopyTextures = true;
    const std::string folder = desktopExportFolder("Cblk_Exported_OBJ");
    // An existing folder is used again, so a second export goes to the same "export.obj" path as
    // the first.
    if (!platform::FileHelper::fileExists(folder))
        platform::FileHelper::mkPath(folder);
    const std::string path = folder + "export.obj";
    if (exporter.exportObj(path))
        exportPopup(__FILE__, __LINE__, "COOL", "Project exported to '" + path + "'");
    else
        exportPopup(__FILE__, __LINE__, "ERROR", "Project was not exported");
}

// Unlike export3DScene, this neither creates the folder nor shows a popup; it just hands the
// folder's path to the core.
void ApplicationWrapper::export3DSceneForTamarind()
{
    if (mApplication)
        mApplication->export3DSceneForTamarind(desktopExportFolder("Cblk_Exported_Tamarind_OBJ"));
}

void ApplicationWrapper::export3DSceneForAR()
{
    if (mApplication)
        mApplication->export3DSceneForAR();
}

// The clipboard's text is replaced in both cases: by the JSON on success and by the word "error"
// on failure, so whoever pastes can tell that the export failed.
void ApplicationWrapper::export3DSceneInJsonToClipboard()
{
    core::SceneExporter exporter;
    std::string text;
    if (!exporter.copyMeshesAsJsonToClipboard(text))
        text = "error";
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

void ApplicationWrapper::exportForVR()
{
    // Filled by the core with its reason. It stays empty when there is no application, and the
    // popup then shows the bare "Error exporting VR".
    std::string refusal;
    if (mApplication && mApplication->exportForVR(&refusal))
    {
        const platform::PlatformSpecifications* platform = exportPlatform();
        // With a temporary path of "/tmp" the message ends in "/tmp/exportVR.xml". The test of the
        // platform guards the call alone: without a platform exportPopup shows nothing anyway.
        exportPopup(__FILE__, __LINE__, "OK",
              "VR Exported to " + (platform ? platform->temporaryPath() : std::string()) + "/exportVR.xml");
    }
    else
        exportPopup(__FILE__, __LINE__, "KO", refusal.empty() ? "Error exporting VR" : "Error exporting VR: " + refusal);
}

// The core's string is passed on unchanged; an empty one is returned without an application.
QString ApplicationWrapper::exportLegoObj()
{
    return mApplication ? QString::fromStdString(mApplication->exportLegoObj()) : QString();
}

QString ApplicationWrapper::exportPrint3dObj(bool exportObjects)
{
    return mApplication ? QString::fromStdString(mApplication->exportPrint3dObj(exportObjects)) : QString();
}

bool ApplicationWrapper::isARAvailable() const
{
    platform::PlatformSpecifications* platform = exportPlatform();
    return platform && platform->isARAvailable();
}

// The core's own export runs first and the copy is prepared after it, from the project's file
// path. Keep this order, which the two sharing methods below follow as well.
void ApplicationWrapper::saveAsCblkProject()
{
    if (mApplication)
        mApplication->exportCblkProject();
    const std::string copy = prepareCurrentProjectForExport();
    platform::PlatformSpecifications* platform = exportPlatform();
    // With no copy prepared there is nothing to offer, and the method ends without a message.
    if (!copy.empty() && platform)
        platform->saveFilesAs({copy}, true);
}

// Takes the same steps as saveAsCblkProject up to the last one, where the copy goes to the
// platform's sharing instead of its save dialog.
void ApplicationWrapper::exportCblkProject()
{
    if (mApplication)
        mApplication->exportCblkProject();
    const std::string copy = prepareCurrentProjectForExport();
    platform::PlatformSpecifications* platform = exportPlatform();
    if (!copy.empty() && platform)
        platform->shareFiles({copy}, 1);
}

void ApplicationWrapper::exportCblkAllProjects()
{
    if (mApplication)
        mApplication->exportCblkProject();
    const std::vector<std::string> copies = prepareAllProjectsForExport();
    platform::PlatformSpecifications* platform = exportPlatform();
    if (!copies.empty() && platform)
        platform->shareFiles(copies, 1);
}

// Returns the path of the prepared copy, or an empty string when there is no project manager, no
// current project or no copy made. Callers take the empty string as the sign to stop.
std::string ApplicationWrapper::prepareCurrentProjectForExport()
{
    core::ProjectManager* projects = core::ProjectManager::instance();
    const core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    if (!current)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "No current project to prepare for export");
        return std::string();
    }
    // One path goes in, so the front of the list is the current project's copy.
    const std::vector<std::string> copies = projects->prepareProjectsForExport({current->getFilePath()});
    return copies.empty() ? std::string() : copies.front();
}

// Null projects are logged and left out, so the list handed on can be shorter than the project
// list.
std::vector<std::string> ApplicationWrapper::prepareAllProjectsForExport()
{
    core::ProjectManager* projects = core::ProjectManager::instance();
    if (!projects)
        return {};
    // The copies keep the archives' file names with their extension (the
    // import takes nothing else), and two projects of one name in different
    // folders get a copy each rather than one overwriting the other.
    std::vector<std::string> paths;
    const std::vector<core::Project*> all = projects->getProjects();
    // The log counts from one: a null at index 0 of three projects reads "Null project 1/3". The
    // casts match the "%d" of the format, which a size_t would not.
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i])
            paths.push_back(all[i]->getFilePath());
        else
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Null project %d/%d", int(i + 1), int(all.size()));
    }
    return projects->prepareProjectsForExport(paths);
}
} // namespace qml
