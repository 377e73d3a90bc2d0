/*
 * Reads the renderer and version strings from a temporary OpenGL context, judges them against a
 * small rule table and shows at most one warning. checkGPUDriverVersion drives the sequence:
 * queryVideoControllers fills the list, checkVideoControllers turns it into a verdict,
 * gpuWarningText supplies the wording, and either the installed presenter or the platform object
 * displays it. The presenter is the one piece of state kept between calls, so it has to be set
 * before the check runs to have an effect.
 */
#include "Platform/GPUDriverCheck.h"

#include "Platform/LinuxSpecifications.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdio>
#include <iostream>

namespace qml
{
namespace
{
const char* const kKnownBadModel = "Intel(R) HD Graphics 4600";
const char* const kFirstGoodDriver = "10.18.14.4432";
const char* const kWarningTitle = "Warning";
const char* const kBadDriverText =
    "You are using a graphic driver version known for containing bugs, please update it.\n\n"
    "Follow the instructions on the web page that will be opened when closing this popup.";
const char* const kMissingDriverText = "The driver of your graphic card is not installed. Please check with your "
                                       "hardware device vendor to install/reinstall it";
const char* const kDriverInstructionsUrl = "https://www.intel.com/content/www/us/en/support/detect.html";

// What a matching rule leads to; only CheckKnownBadModel goes on to look at the driver version.
enum class RuleAction
{
    CheckKnownBadModel, // the model prefix: only the known-bad model with an old driver warns
    Pass,               // a vendor driver
    MissingDriver,      // the system's basic display driver, or Mesa's software renderers
};

struct ControllerRule
{
    const char* marker;
    bool atStart; // the name starts with the marker; otherwise it contains it anywhere
    RuleAction action;
};

// Tried in order for each controller; the first matching rule decides.
const ControllerRule kControllerRules[] = {
    {"Intel(R)", true, RuleAction::CheckKnownBadModel},
    {"NVIDIA", false, RuleAction::Pass},
    {"AMD", false, RuleAction::Pass},
    {"ATI", false, RuleAction::Pass},
    {"Microsoft", false, RuleAction::MissingDriver},
};

// Mesa's software rasterisers, named anywhere in the renderer string.
const char* const kSoftwareRenderers[] = {"llvmpipe", "softpipe", "swrast"};
// Returned directly by ruleFor after isSoftwareRenderer has matched, so its empty marker is never
// searched for; only the action counts.
const ControllerRule kSoftwareRendererRule = {"", false, RuleAction::MissingDriver};

const ControllerRule* ruleFor(const std::string& name)
{
    for (const ControllerRule& rule : kControllerRules)
    {
        const std::size_t at = name.find(rule.marker);
        // A marker found later in the name does not satisfy an atStart rule: "Intel(R) HD Graphics
        // 4600" matches at position 0, while "Mesa Intel(R) ..." would not, which is why the
        // prefix is removed beforehand.
        if (rule.atStart ? at == 0 : at != std::string::npos)
        {
            return &rule;
        }
    }
    // The software names are tried only after the table, so a vendor marker in the same string
    // wins. Null means that nothing recognised the name.
    return isSoftwareRenderer(name) ? &kSoftwareRendererRule : nullptr;
}

GPUWarningPresenter& presenter()
{
    // Built on first use, so it can be set during static initialisation too; it stays empty until
    // a presenter is installed.
    static GPUWarningPresenter instance;
    return instance;
}

std::string glString(QOpenGLFunctions* functions, GLenum name)
{
    const GLubyte* text = functions->glGetString(name);
    // glGetString returns null on an error, and a std::string must not be built from null.
    return text ? reinterpret_cast<const char*>(text) : "";
}

// "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" names the device after Mesa's prefix.
std::string withoutMesaPrefix(const std::string& renderer)
{
    // The longer prefix has to come first: removing "Mesa " from "Mesa DRI Intel(R) ..." would
    // leave "DRI Intel(R) ...", which the Intel rule does not match.
    for (const char* prefix : {"Mesa DRI ", "Mesa "})
    {
        // Searching backwards from position 0 can only match at the very start, so "Mesa" further
        // inside the name is left alone.
        if (renderer.rfind(prefix, 0) == 0)
        {
            return renderer.substr(std::string(prefix).size());
        }
    }
    return renderer;
}
} // namespace

bool isSoftwareRenderer(const std::string& renderer)
{
    for (const char* name : kSoftwareRenderers)
    {
        if (renderer.find(name) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

bool queryVideoControllers(std::vector<VideoControllerInfo>& controllers)
{
    // Offscreen surfaces and contexts need a QGuiApplication. The cast also yields null when there
    // is no application object at all or only a console one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        std::cout << "Failed to create an OpenGL context: no GUI application" << std::endl;
        return false;
    }
    // Declared before the context so that it is destroyed after it.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create())
    {
        std::cout << "Failed to create an OpenGL context" << std::endl;
        return false;
    }
    if (!surface.isValid() || !context.makeCurrent(&surface))
    {
        std::cout << "Failed to make the OpenGL context current" << std::endl;
        return false;
    }
    QOpenGLFunctions* functions = context.functions();
    const std::string vendor = glString(functions, GL_VENDOR);
    VideoControllerInfo controller;
    controller.name = withoutMesaPrefix(glString(functions, GL_RENDERER));
    controller.driverVersion = glString(functions, GL_VERSION);
    // The strings were copied into std::string above, so they outlive the current context.
    context.doneCurrent();

    std::cout << " GPU vendor : " << vendor << std::endl;
    std::cout << " GPU model : " << controller.name << std::endl;
    std::cout << " GPU Driver version : " << controller.driverVersion << std::endl;
    controllers.push_back(controller);
    return true;
}

bool driverVersionKey(const std::string& version, uint64_t& key)
{
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    // Text after the fourth number is ignored, but fewer than four numbers fail and leave key
    // untouched.
    if (std::sscanf(version.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
    {
        return false;
    }
    // Negative parts have no meaning in a version; read as unsigned they would
    // wrap into huge keys, so they make the text unreadable instead.
    if (a < 0 || b < 0 || c < 0 || d < 0)
    {
        return false;
    }
    // Each part gets its own range of decimal digits, so keys compare like the versions, part by
    // part, as long as b and c stay below 10000 and d below 100000. For example, 10.18.14.4432
    // becomes 100018001404432.
    key = uint64_t(a) * 10000000000000ull + uint64_t(b) * 1000000000ull + uint64_t(c) * 100000ull + uint64_t(d);
    return true;
}

GPUDriverWarning checkVideoControllers(const std::vector<VideoControllerInfo>& controllers)
{
    uint64_t firstGood = 0;
    // The result can be ignored because the constant has four valid parts.
    driverVersionKey(kFirstGoodDriver, firstGood);
    for (const VideoControllerInfo& controller : controllers)
    {
        const ControllerRule* rule = ruleFor(controller.name);
        if (rule == nullptr)
        {
            Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__,
                        "Unknown GPU Driver model = \"%s\" version = \"%s\"", controller.name.c_str(),
                        controller.driverVersion.c_str());
            // An unknown controller does not end the check; the ones after it are still judged.
            continue;
        }
        switch (rule->action)
        {
        case RuleAction::CheckKnownBadModel:
        {
            uint64_t key = 0;
            // The model must match in full and the version must be readable; otherwise the
            // controller passes. The comparison is strict: 10.18.14.4400 gives 100018001404400 and
            // warns, while the first good version itself does not.
            if (controller.name == kKnownBadModel && driverVersionKey(controller.driverVersion, key) &&
                key < firstGood)
            {
                return GPUDriverWarning::BadDriver;
            }
            // Leaves only the switch, so the loop moves on to the next controller.
            break;
        }
        case RuleAction::Pass:
            break;
        case RuleAction::MissingDriver:
            return GPUDriverWarning::MissingDriver;
        }
    }
    return GPUDriverWarning::None;
}

void setGPUWarningPresenter(GPUWarningPresenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

std::string gpuWarningText(GPUDriverWarning warning)
{
    switch (warning)
    {
    case GPUDriverWarning::BadDriver:
        return kBadDriverText;
    case GPUDriverWarning::MissingDriver:
        return kMissingDriverText;
    case GPUDriverWarning::None:
        break;
    }
    return std::string();
}

void checkGPUDriverVersion()
{
    std::vector<VideoControllerInfo> controllers;
    if (!queryVideoControllers(controllers))
    {
        return;
    }
    const GPUDriverWarning warning = checkVideoControllers(controllers);
    if (warning == GPUDriverWarning::None)
    {
        return;
    }
    const std::string text = gpuWarningText(warning);
    // Logged before anything is shown, so the warning is recorded even without a user interface.
    // The text is passed as an argument so that it is not read as a format string.
    Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__, "%s", text.c_str());
    platform::PlatformSpecifications* platformObject = platform::PlatformSpecifications::instance();
    // An installed presenter takes precedence over the platform's message box.
    if (presenter())
    {
        presenter()(kWarningTitle, text);
    }
    else if (platformObject)
    {
        platformObject->messagePopup(kWarningTitle, text);
    }
    else
    {
        return; // no user interface yet: the log line stands
    }
    if (warning == GPUDriverWarning::BadDriver)
    {
        // The cast gives null for a null object or another platform type, and then no page is
        // opened.
        if (auto* desktop = dynamic_cast<platform::LinuxSpecifications*>(platformObject))
        {
            desktop->openURL(kDriverInstructionsUrl);
        }
    }
}
} // namespace qml
