#include "Platform/GPUDriverCheck.h"

#include "Utilities/Log.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gWarnings;

void recordWarnings(int32_t level, const char*, int32_t, const std::string& text)
{
    if (level == eLogLevelWarning)
    {
        gWarnings.push_back(text);
    }
}

// The test machines render with Mesa's software rasteriser (under Xvfb in CI):
// the check must take it for the basic display driver, warn once and log it.
TEST(GPUDriverCheckGL, SoftwareRendererCountsAsTheBasicDriver)
{
    std::vector<qml::VideoControllerInfo> controllers;
    HD_REQUIRE_GL_CONTEXT(qml::queryVideoControllers(controllers));
    ASSERT_EQ(controllers.size(), 1u);
    const std::string& name = controllers[0].name;
    if (!qml::isSoftwareRenderer(name))
    {
        GTEST_SKIP() << "hardware renderer " << name;
    }

    std::vector<std::string> shown;
    qml::setGPUWarningPresenter([&](const std::string& title, const std::string& text) {
        shown.push_back(title + ": " + text);
    });
    gWarnings.clear();
    utilities::setLogSink(&recordWarnings);
    qml::checkGPUDriverVersion();
    utilities::setLogSink(nullptr);
    qml::setGPUWarningPresenter(nullptr);

    const std::string text = qml::gpuWarningText(qml::GPUDriverWarning::MissingDriver);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Warning: " + text);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0], text);
}
} // namespace
