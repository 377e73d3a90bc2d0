#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The start-up check of the graphics driver: warns the user once when the
// machine runs a known-bad driver or no hardware driver at all. The start-up goes
// on whatever the outcome.
namespace qml
{
struct VideoControllerInfo
{
    std::string name;
    std::string driverVersion;
};

enum class GPUDriverWarning
{
    None,
    BadDriver,     // a driver version known for bugs
    MissingDriver, // only the system's basic (software) display driver
};

// Fills `controllers` with the graphics device of the first OpenGL context (an
// offscreen surface of the running Qt GUI application): its renderer string as
// the name, with Mesa's "Mesa " or "Mesa DRI " prefix removed, and its version
// string as the driver version. Prints what it finds, or which step failed, to
// standard output. Returns false when no context could be made current.
bool queryVideoControllers(std::vector<VideoControllerInfo>& controllers);

// True when the renderer string names one of Mesa's software rasterisers
// ("llvmpipe", "softpipe", "swrast"): no graphics hardware draws.
bool isSoftwareRenderer(const std::string& renderer);

// The number that orders driver versions "a.b.c.d": a*10^13 + b*10^9 + c*10^5 + d.
// False when the text does not start with four dot-separated numbers.
bool driverVersionKey(const std::string& version, uint64_t& key);

// Applies the driver rules to the controllers in order; the first controller that
// deserves a warning decides and later ones are not visited. A controller of no
// known vendor is logged at ERROR and passes.
GPUDriverWarning checkVideoControllers(const std::vector<VideoControllerInfo>& controllers);

// Shows a warning to the user and returns when it has been dismissed. Without
// one the platform object's message box shows it (and without a platform object
// the warning is only logged); tests install their own.
using GPUWarningPresenter = std::function<void(const std::string& title, const std::string& text)>;
void setGPUWarningPresenter(GPUWarningPresenter presenter);

// The warning's text as the user sees it (empty for None).
std::string gpuWarningText(GPUDriverWarning warning);

// Queries the controllers, applies the rules and presents at most one warning,
// which is also logged at WARNING. After the bad-driver warning the page with the
// update instructions is opened in the browser (through the platform object). A
// failed query warns nobody.
void checkGPUDriverVersion();
} // namespace qml
