#pragma once

#include "ApplicationFixture.h"

#include "Core/Application/Application.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/ShaderProgram.h"

#include <memory>

namespace apptest
{
// A started application in a temporary home whose engine runs on the GL
// test context that is current, at the given size. Going, it also forgets
// the engine's driver state and the program-binary cache, whose file lay in
// the home that goes with it.
struct StartedGLApplication
{
    StartedGLApplication(int width, int height)
    {
        engine3D::RenderDriver::reset();
        application = std::make_unique<core::Application>();
        application->start();
        application->applyDevicePerformance();
        application->engineInit(width, height);
    }
    ~StartedGLApplication()
    {
        application->shutdown();
        application.reset();
        engine3D::ShaderProgram::loadProgramCache(std::string());
        engine3D::RenderDriver::reset();
    }
    StartedGLApplication(const StartedGLApplication&) = delete;
    StartedGLApplication& operator=(const StartedGLApplication&) = delete;

    // A few frames, enough for the scene to follow the model's changes.
    void frames()
    {
        for (int frame = 0; frame < 3; ++frame)
            application->update(0.016f);
    }

    ApplicationEnvironment environment;
    std::unique_ptr<core::Application> application;
};
} // namespace apptest
