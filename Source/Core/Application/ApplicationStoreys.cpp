#include "Core/Application/Application.h"

#include "Architecture/Architecture.h"
#include "Architecture/StoreyDesc.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Entities/EntityCommon.h"
#include "Utilities/Log.h"

#include <vector>

namespace core
{
namespace
{
// Two altitudes name the same level when they differ by no more than this.

// The manager of the application's current site, or null when there is no
// application, no manager or no current site. Reads the site with dependency
// recording.
IArchitectureSiteManager* currentSiteManager(const Application* application)
{
    IArchitectureSiteManager* manager = application ? application->architectureSiteManager() : nullptr;
    return manager && manager->architectureSite() ? manager : nullptr;
}
} // namespace

int Application::currentStoreyIndexBinding()
{
    IArchitectureSiteManager* manager = currentSiteManager(this);
    const arch::Architecture* model = manager ? manager->architecture() : nullptr;
    if (!model)
        return -1;
    const float altitude = manager->currentStoreyAltitude();
    const std::vector<arch::Architecture::StoreyDesc*>& levels = model->storeyDescs();
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const float level = levels[i]->mAltitude;
        if (level - kAltitudeTolerance <= altitude && altitude <= level + kAltitudeTolerance)
            return static_cast<int>(i);
    }
    return -1;
}

int Application::storeyCountBinding()
{
    const arch::Architecture* model = architecture();
    return model ? static_cast<int>(model->storeyDescs().size()) : 0;
}

float Application::indoorAreaSizeBinding()
{
    if (mSelectionTool && mSelectionTool->pressedEntity())
        return mIndoorAreaSize.isNeverEvaluated() ? 0.0f : mIndoorAreaSize.cachedValue();
    const arch::Architecture* model = architecture();
    return model ? model->indoorAreaSize() : 0.0f;
}

void Application::onCurrentStoreyIndexChanged()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onCurrentStoreyIndexChanged(); });
}

void Application::onStoreyCountBindingChanged()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onStoreyCountChanged(); });
}

void Application::onIndoorAreaSizeChanged()
{
    const float area = mIndoorAreaSize.cachedValue();
    mListeners.notify([this, area](ApplicationListener& listener) { listener.onIndoorAreaSizeChanged(this, area); });
}

int Application::currentStoreyIndex()
{
    IArchitectureSiteManager* manager = currentSiteManager(instance());
    return manager ? manager->currentStoreyIndex() : -1;
}

void Application::setCurrentStoreyIndex(int index)
{
    if (IArchitectureSiteManager* manager = currentSiteManager(instance()))
        manager->setCurrentStoreyIndex(index);
}

float Application::currentStoreyAltitude()
{
    IArchitectureSiteManager* manager = currentSiteManager(instance());
    return manager ? manager->currentStoreyAltitude() : 0.0f;
}

float Application::storeyAltitude(int index)
{
    IArchitectureSiteManager* manager = currentSiteManager(instance());
    const arch::Architecture* model = manager ? manager->architecture() : nullptr;
    if (!model)
        return 0.0f;
    const int count = static_cast<int>(model->storeyDescs().size());
    if (index < 0 || index >= count)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Application::storeyAltitude: no level %d of %d", index,
                       count);
        return 0.0f;
    }
    return manager->storeyAltitude(index);
}

bool Application::changeCurrentStoreyUpper()
{
    IArchitectureSiteManager* manager = currentSiteManager(this);
    if (!manager)
        return false;
    manager->goToUpperStorey();
    notifyStoreyUp();
    return true;
}

void Application::changeCurrentStoreyLower()
{
    if (IArchitectureSiteManager* manager = currentSiteManager(this))
        manager->goToLowerStorey();
}

void Application::deleteStorey(int index)
{
    arch::Architecture* model = architecture();
    if (!model)
        return;
    beginCommandGroup("Application::deleteStorey", false);
    model->deleteStorey(index);
    endCommandGroup();
    // The deletion is confirmed from a dialog: no input reaches the plan
    // afterwards, and the plan draws only when asked for a frame, so it
    // would keep showing the deleted storey's walls until the next zoom or
    // undo. The scene itself is up to date: its entities are gone already.
    requestRepaint();
}

arch::Architecture* Application::architecture() const
{
    IArchitectureSiteManager* manager = currentSiteManager(this);
    return manager ? manager->architecture() : nullptr;
}

void Application::notifyStoreyUp()
{
    mListeners.notify([](ApplicationListener& listener) { listener.onStoreyUp(); });
}
} // namespace core
