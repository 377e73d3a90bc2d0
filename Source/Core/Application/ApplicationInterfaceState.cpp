/*
 * Answers and changes small pieces of interface state, mostly by passing requests on to the tool
 * manager, the platform or the listeners. The list of hidden chips is the one state saved here.
 * Without a tool manager or platform, the methods that need one do nothing or answer a fixed
 * fallback.
 */
#include "Core/Application/Application.h"

#include "Core/Application/IToolManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace core
{
void Application::displayChip(const std::string& name, bool display)
{
    const auto found = std::find(mChipsToHide.begin(), mChipsToHide.end(), name);
    // A name missing from the list means the chip is shown, so this returns when the wanted state
    // already holds. It also keeps a name from being added twice.
    if (display == (found == mChipsToHide.end()))
        return;
    if (display)
        mChipsToHide.erase(found);
    else
        mChipsToHide.push_back(name);
    saveApplicationData();
}

void Application::setSelectedTool(int tool)
{
    if (mToolManager)
        mToolManager->setToolState(tool);
}

void Application::onFilePicked(const std::string& path)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "picked file: %s", path.c_str());
    mListeners.notify([&path](ApplicationListener& listener) { listener.onPickFileChanged(path); });
}

float Application::centimetersToPixels(float centimeters)
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
        return 0.0f;
    // Centimetres become inches, then pixels: 2.54 cm at 96 dpi and a pixel ratio of 2 give about
    // 192.
    return static_cast<float>(centimeters * 0.39370078 * platform->dpi() * platform->devicePixelRatio());
}

std::array<float, 3> Application::lastPickedOverlayColorValue() const
{
    if (!mToolManager || mToolManager->toolState() != IToolManager::kToolStatePipette)
        return {-1.0f, -1.0f, -1.0f};
    return mToolManager->pipetteOverlayColorValue();
}

int Application::isFavoriteObject(const std::string& id) const
{
    const auto found = std::find_if(mFavoriteObjects.begin(), mFavoriteObjects.end(),
                                    [&id](const ObjectInformation* object) { return object->id == id; });
    // The position in the list, or -1 when the object is no favourite.
    return found == mFavoriteObjects.end() ? -1 : int(found - mFavoriteObjects.begin());
}

bool Application::switchPause()
{
    mUpdatePaused = !mUpdatePaused;
    return mUpdatePaused;
}
} // namespace core
