#include "Core/Application/Application.h"

#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Application/IToolManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Engine3D/Scene.h"
#include "Platform/PlatformSpecifications.h"

namespace core
{
namespace
{
// The 3D-view tool state in which the catalogue browser is open over the 3D
// view; a switch to the plan closes it.
constexpr int kToolState3DBrowser = 4;
constexpr int kToolStateInactive = 0;
constexpr int kToolStateSelection = 1;

void logTimedAnalyticsEvent(const char* event)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent(event, true);
}

// The print preview and the passages into it are drawn on light grey, the
// other modes on black.
bool hasPreviewBackground(EEditionModeState state)
{
    return state == eEditionModeStatePrint3D || state == eEditionModeStateTransition2DToPrint3D ||
           state == eEditionModeStateTransition3DToPrint3D;
}
} // namespace

void Application::setEditionModeStateForCapture(EEditionModeState state)
{
    mEditionModeForCapture = true;
    mEditionModeState.set(state);
    mEditionModeForCapture = false;
}

void Application::onEditionModeStateChanged()
{
    const EEditionModeState state = mEditionModeState.value();
    if (mArchitectureScene)
    {
        if (hasPreviewBackground(state))
            mArchitectureScene->setClearColor(0.96f, 0.96f, 0.96f, 1.0f);
        else
            mArchitectureScene->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // A picture's mode is drawn only: told to the tools, a switch to the 3D
    // view would end the wall being drawn; told to the interface, it would
    // hide the plan's panels and the field that has the focus.
    if (mEditionModeForCapture)
        return;
    if (state == eEditionModeState2D || state == eEditionModeState3D || state == eEditionModeStatePrint3D)
        updateToolsForVisitorMode();
    mListeners.notify([state](ApplicationListener& listener) { listener.onEditionModeChanged(state); });
    // The plan and the 3D view, and the passages into them, are the view the
    // project opens in next time.
    const char* cameraMode = nullptr;
    if (state == eEditionModeState2D || state == eEditionModeStateTransition3DTo2D)
        cameraMode = "2D";
    else if (state == eEditionModeState3D || state == eEditionModeStateTransition2DTo3D)
        cameraMode = "3D";
    ProjectManager* projects = ProjectManager::instance();
    if (Project* project = cameraMode && projects ? projects->getCurrentProject() : nullptr)
    {
        // The mode the project holds already is not written again: each load
        // passes through its saved mode and would rewrite the archive it has
        // just read. The project list hears of it as after a write.
        if (project->getCameraMode() == cameraMode)
        {
            projects->notifyProjectsReset();
            return;
        }
        project->setCameraMode(cameraMode);
        project->saveMetaData();
    }
}

void Application::switchEditionMode()
{
    switch (mEditionModeState.value())
    {
    case eEditionModeState2D:
        switchTo3D(false);
        finishWallCotationEdition();
        break;
    case eEditionModeState3D:
    case eEditionModeStatePrint3D:
        switchTo2D(false);
        break;
    default:
        // A passage is running: the camera manager ends it.
        break;
    }
}

void Application::switchTo2D(bool force)
{
    const EEditionModeState state = mEditionModeState.value();
    if (state == eEditionModeState2D && !force)
        return;
    if (mToolManager && mToolManager->toolState3D() == kToolState3DBrowser)
        setSelectedBrowser(0);
    setEditionModeState(state == eEditionModeStatePrint3D ? eEditionModeStateTransitionPrint3DTo2D
                                                          : eEditionModeStateTransition3DTo2D);
    logTimedAnalyticsEvent("Switch_to_2D_view");
}

void Application::switchTo3D(bool force)
{
    if (mEditionModeState.value() == eEditionModeState3D && !force)
        return;
    setEditionModeState(eEditionModeStateTransition2DTo3D);
    CameraManager* cameraManager = CameraManager::instance();
    if (cameraManager && cameraManager->getPerspectiveCameraState() == Print3DPreview)
        cameraManager->setPerspectiveCameraState(OrbitalCamera);
    logTimedAnalyticsEvent("Switch_to_3D_view");
}

void Application::activateEditionModePrint3D()
{
    if (mSelectionTool)
        mSelectionTool->clearSelection();
    updateToolsForVisitorMode();
    const EEditionModeState state = mEditionModeState.value();
    if (state == eEditionModeStatePrint3D)
        return;
    setEditionModeState(state == eEditionModeState3D ? eEditionModeStateTransition3DToPrint3D
                                                     : eEditionModeStateTransition2DToPrint3D);
    if (!mPrintExporter)
        createPrintExporter();
    mPrintExporter->enterPrintMode();
}

void Application::setSelectedBrowser(int state)
{
    if (!mToolManager)
        return;
    mToolManager->setToolState3D(0);
    mToolManager->setToolState3D(state);
}

void Application::onIsInVisitorModeChanged()
{
    if (mIsInVisitorMode.value() && mToolManager && mToolManager->toolState3D() != 0)
        setSelectedBrowser(0);
    updateToolsForVisitorMode();
    mListeners.notify([this](ApplicationListener& listener) { listener.onIsInVisitorModeChanged(this); });
}

void Application::updateToolsForVisitorMode()
{
    const bool inVisitorMode = mIsInVisitorMode.get();
    if (!mToolManager)
        return;
    const int wanted = inVisitorMode ? kToolStateInactive : kToolStateSelection;
    if (mToolManager->toolState() != wanted)
        mToolManager->setToolState(wanted);
}

void Application::setExportFor3DPrintProgress(float progress)
{
    mExportFor3DPrintProgress = progress;
    mListeners.notify(
        [progress](ApplicationListener& listener) { listener.onExportFor3DPrintProgressChanged(progress); });
}

void Application::setExportFor3DPrintProgressVisibility(bool visible)
{
    mExportFor3DPrintProgressVisibility = visible;
    mListeners.notify(
        [visible](ApplicationListener& listener) { listener.onExportFor3DPrintProgressVisibilityChanged(visible); });
}
} // namespace core
