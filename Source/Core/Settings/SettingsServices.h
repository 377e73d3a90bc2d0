#pragma once

#include <functional>

namespace core
{
// What the user settings ask of the application, the renderer and the
// selection tool, filled by whoever creates the settings. An empty member
// answers "nothing known": not initialised, MSAA available, CEL shading at
// level 0 only, no repaint, multi-selection off.
struct SettingsServices
{
    // False while the application starts: saves write nothing until then.
    std::function<bool()> isApplicationInitialized;
    std::function<bool()> isMSAAAvailable;
    // Whether the CEL-shading effect runs at the given level (0 is always possible).
    std::function<bool(int level)> isCELShadingAvailable;
    std::function<void()> requestRepaint;
    std::function<bool()> isMultiSelectionActive;
    std::function<void(bool active)> setMultiSelection;
};
} // namespace core
