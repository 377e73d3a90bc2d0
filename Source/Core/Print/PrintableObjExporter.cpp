#include "Core/Print/PrintableObjExporter.h"

#include "Core/Application/Application.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Print/FabZatWrapper.h"
#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace engine3D
{
std::atomic<int> gPrintExportAborted{0};

core::IPrintableObjExporterWrapper* PrintableObjExporter::printWrapper()
{
    const core::Application* application = core::Application::instance();
    return application ? application->printableObjExporterWrapper() : nullptr;
}

PrintableObjExporter::PrintableObjExporter() : mFabZatWrapper(new FabZatWrapper())
{
    gPrintExportAborted.exchange(0);
    const platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string temporary = platform ? platform->temporaryPath() : std::string();
    // Without a temporary folder the names stay empty, and every folder step
    // refuses them, rather than working at the file system's root.
    if (temporary.empty())
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: no temporary folder to export into");
    else
        mExportFolder = temporary + "/Cblk_export3Dprint";
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Generate OBJ datas to upload to FabZat into directory '%s'",
                   mExportFolder.c_str());
    if (!mExportFolder.empty())
        mCacheFolder = mExportFolder + "_cache";
    connect(this, &PrintableObjExporter::printableModelsReady, this, &PrintableObjExporter::runPrepareSceneForPreview);
}

PrintableObjExporter::~PrintableObjExporter()
{
    // Destroying a QThread whose run has not returned ends the process.
    wait();
}

void PrintableObjExporter::enterPrintMode()
{
    mSmallScaleSplit = false;
    mLargeScaleSplit = false;
    mExcludedObjects.clear();
    if (core::IPrintableObjExporterWrapper* wrapper = printWrapper())
        wrapper->reset();
    mPrintScale = 0;
    mPrintMaterial.set(e3DPrintMaterialColor);
    mPrintStep = 0;
    mCurrentRoomSet = 0;
    mAllRoomSets = true;
    const core::Application* application = core::Application::instance();
    const core::IProjectManager* projects = application ? application->projectManager() : nullptr;
    mProject = projects ? projects->getCurrentProject() : nullptr;

    // The cache survives from one entry to the next; the export folder does not.
    if (preparePrivateFolder(mExportFolder, true))
        platform::FileHelper::mkPath(mExportFolder + "/textures");
    if (preparePrivateFolder(mCacheFolder, false) && !platform::FileHelper::isDirectory(mCacheFolder + "/textures"))
        platform::FileHelper::mkPath(mCacheFolder + "/textures");

    // Emissions on the GUI thread are direct calls, those of run are queued
    // to the GUI thread. Unique, so that an entry that finds the connection
    // still there does not move the bar twice per emission.
    connect(this, &PrintableObjExporter::onProgress, this, &PrintableObjExporter::updateProgressBar,
            Qt::UniqueConnection);
    computeRoomSets(0.0f, 0.0f);
    // The readers of the printed sets answer for the new sets and scale.
    printedSetsChanged();
    mThreadMode = eThreadModeNone;
    // The printable models follow from the content server, asynchronously.
    downloadFileListHash();
}

void PrintableObjExporter::setPrintMaterial(e3DPrintMaterial material)
{
    mFabZatWrapper->setPrintMaterial(material);
    mPrintMaterial.set(material);
}

bool PrintableObjExporter::preparePrivateFolder(const std::string& path, bool empty)
{
    if (path.empty() || path.front() != '/')
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: refused folder \"%s\": not absolute",
                       path.c_str());
        return false;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) == 0)
    {
        // lstat does not follow a link: a link to a folder is no folder here,
        // so neither the link nor what it points to is ever emptied.
        if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "PrintableObjExporter: refused folder \"%s\": a link, a file or another user's folder "
                           "is in its place",
                           path.c_str());
            return false;
        }
        if (!empty)
        {
            if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__,
                               "PrintableObjExporter: folder \"%s\" cannot be made private: %s", path.c_str(),
                               std::strerror(errno));
                return false;
            }
            return true;
        }
        if (!platform::FileHelper::deleteDirectory(path))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: folder \"%s\" cannot be emptied",
                           path.c_str());
            return false;
        }
    }
    else if (errno != ENOENT)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: folder \"%s\" cannot be read: %s",
                       path.c_str(), std::strerror(errno));
        return false;
    }
    if (mkdir(path.c_str(), 0700) != 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: folder \"%s\" cannot be made: %s",
                       path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void PrintableObjExporter::updateProgressBar(float progress)
{
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgress(progress);
}

void PrintableObjExporter::downloadProgress(float progress)
{
    updateProgressBar(progress);
}

void PrintableObjExporter::downloadFileListHashError(std::string url, std::string errorString)
{
    utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter::downloadFileListHashError() %s",
                   errorString.c_str());
    noInternetConnection(!url.empty());
}

void PrintableObjExporter::downloadFileListError(std::string url, std::string errorString)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "PrintableObjExporter::downloadFileListError() %s",
                   errorString.c_str());
    noInternetConnection(!url.empty());
}

void PrintableObjExporter::downloadFallbackFailed(const std::string& url, const std::string& errorString)
{
    // The content address may carry the service's user name and password.
    utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter::downloadFallback error %s:%s",
                   platform::addressForLog(url).c_str(), errorString.c_str());
}

void PrintableObjExporter::noInternetConnection(bool serviceConfigured)
{
    if (core::IPrintableObjExporterWrapper* wrapper = printWrapper())
    {
        // Without a configured server the user was told to check the
        // connection, which could never help.
        if (!serviceConfigured)
            wrapper->setServiceNotConfigured(true);
        wrapper->setNoInternetConnection(true);
    }
    if (core::Application* application = core::Application::instance())
        application->switchTo2D(false);
    if (core::CameraManager* cameras = core::CameraManager::instance())
        cameras->setPerspectiveCameraState(core::OrbitalCamera);
}
} // namespace engine3D
