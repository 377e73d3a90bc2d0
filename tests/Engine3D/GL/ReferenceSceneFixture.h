#pragma once

#include "GLFixture.h"
#include "ReferenceScene.h"
#include "StartUpEnvironment.h"
#include "TestData.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gltest
{
// The reference scene with everything it needs around it: the program's
// shader files, a started render engine and a framebuffer of the scene's
// size standing in for the window's. Skipped (failed in CI) without the
// test font.
class ReferenceSceneFixture : public DetectedGLFixture
{
protected:
    void SetUp() override
    {
        DetectedGLFixture::SetUp();
        if (!hasContext())
            return;
        const std::string family = ReferenceScene::testFontFamily();
        if (family.empty())
        {
            if (testsupport::testDataRequired())
                FAIL() << ReferenceScene::kFontFile << " is missing (required in CI)";
            else
                GTEST_SKIP() << ReferenceScene::kFontFile << " is missing";
        }
        environment = std::make_unique<StartUpEnvironment>(true, HD_PROGRAM_PACKAGE);
        ASSERT_TRUE(engine.init());
        caller = std::make_unique<CallerFramebuffer>(ReferenceScene::kWidth, ReferenceScene::kHeight);
        reference = std::make_unique<ReferenceScene>(family);
    }
    void TearDown() override
    {
        engine3D::RenderDriver::setDebugGroupHook(nullptr);
        reference.reset();
        caller.reset();
        environment.reset();
        GLFixture::TearDown();
    }

    std::unique_ptr<StartUpEnvironment> environment;
    engine3D::RenderEngine engine;
    std::unique_ptr<CallerFramebuffer> caller;
    std::unique_ptr<ReferenceScene> reference;
};
} // namespace gltest
