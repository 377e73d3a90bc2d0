// Whole frames of the architecture scene's reference house on Mesa's
// software renderer: 320 x 240 and 1280 x 720, with 0, 1 and 3 shadow maps,
// 0 and 4 samples, ambient occlusion off and on. Besides the time per frame
// (render and copy to the caller), each pass's milliseconds per frame from
// the render driver's debug groups (GL finished at each group's start and
// end, so that the work lands in the pass that issued it).

// The GL names come with the context's Qt headers.
#include "SoftwareGLContext.h"

#include "ReferenceScene.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The render target standing in for the window's framebuffer.
struct CallerTarget
{
    CallerTarget(int width, int height)
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        f.genFramebuffers(1, &framebuffer);
        f.genRenderbuffers(2, renderbuffers);
        f.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
        f.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        f.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
        f.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        f.bindRenderbuffer(GL_RENDERBUFFER, 0);
        f.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    }
    ~CallerTarget()
    {
        const engine3D::GLFunctions& f = engine3D::gl();
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        f.deleteFramebuffers(1, &framebuffer);
        f.deleteRenderbuffers(2, renderbuffers);
    }
    engine3D::GLuint framebuffer = 0;
    engine3D::GLuint renderbuffers[2] = {0, 0};
};

// The passes whose times are reported, by their debug-group labels.
const char* const kPasses[] = {"Render shadow maps", "SkyDome", "Ground", "BatchableElements", "Elements",
                               "Lens flare occlusion query", "Post-effects", "Lens flare draw", "Overlay3D"};

void ArchitectureFrame(benchmark::State& state)
{
    const benchsupport::GLResources resources(HD_PROGRAM_PACKAGE);
    if (resources.error())
    {
        state.SkipWithError(resources.error());
        return;
    }
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const engine3D::ViewportRect rect{0, 0, width, height};
    const engine3D::GLFunctions& f = engine3D::gl();
    engine3D::RenderEngine engine;
    if (!engine.init())
    {
        state.SkipWithError("the render engine cannot start");
        return;
    }
    {
        CallerTarget caller(width, height);
        gltest::ReferenceScene reference(gltest::ReferenceScene::testFontFamily());
        reference.setViewportSize(width, height);
        gltest::ReferenceScene::Options options;
        options.shadows = state.range(2) > 0;
        options.shadowMaps = int32_t(state.range(2));
        options.samples = int32_t(state.range(3));
        options.sao = state.range(4) != 0;
        reference.configure(options);
        for (int i = 0; i < 3; ++i)
        {
            reference.scene().render(rect);
            reference.scene().blit(rect);
        }
        f.finish();

        std::map<std::string, double> seconds;
        // Labels are copied: a group's text may be a temporary of its opener.
        std::vector<std::pair<std::string, Clock::time_point>> open;
        engine3D::RenderDriver::setDebugGroupHook([&](const std::string* label) {
            f.finish();
            if (label)
            {
                open.emplace_back(*label, Clock::now());
                return;
            }
            if (open.empty())
                return;
            seconds[open.back().first] += std::chrono::duration<double>(Clock::now() - open.back().second).count();
            open.pop_back();
        });
        for (auto _ : state)
        {
            reference.scene().render(rect);
            reference.scene().blit(rect);
            f.finish();
        }
        engine3D::RenderDriver::setDebugGroupHook(nullptr);
        for (const char* pass : kPasses)
            state.counters[pass] =
                benchmark::Counter(seconds[pass] * 1000.0 / double(state.iterations()), benchmark::Counter::kDefaults);
    }
}
BENCHMARK(ArchitectureFrame)
    ->ArgNames({"w", "h", "maps", "samples", "sao"})
    ->ArgsProduct({{320}, {240}, {0, 1, 3}, {0, 4}, {0, 1}})
    ->ArgsProduct({{1280}, {720}, {0, 1, 3}, {0, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
} // namespace
