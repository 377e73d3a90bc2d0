// The post-effect chain on Mesa's software renderer: light scattering, CEL
// shading and ambient occlusion (six passes in all) over the off-screen
// buffers at 320 x 240 and 1280 x 720, with the figure per pass.

// The GL names come with the context's Qt headers.
#include "SoftwareGLContext.h"

#include "Engine3D/Camera.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/PostEffectLightScattering.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/SceneNode.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void PostEffectChain(benchmark::State& state)
{
    const benchsupport::GLResources resources(HD_PROGRAM_PACKAGE);
    if (resources.error())
    {
        state.SkipWithError(resources.error());
        return;
    }
    const engine3D::GLFunctions& f = engine3D::gl();
    const engine3D::ViewportRect rect{0, 0, int32_t(state.range(0)), int32_t(state.range(1))};
    {
        engine3D::Camera camera;
        engine3D::SceneNode cameraNode;
        cameraNode.attachObject(&camera);
        engine3D::Light sun;
        engine3D::SceneNode sunNode;
        sunNode.attachObject(&sun);
        engine3D::PostEffectLightScattering scattering;
        scattering.setCamera(&camera);
        scattering.mLight = &sun;
        engine3D::PostEffectCELShading cel;
        engine3D::PostEffectSAO sao;
        sao.setCamera(&camera);
        engine3D::OffscreenBuffers buffers;
        buffers.addPostEffect(&scattering);
        buffers.addPostEffect(&cel);
        buffers.addPostEffect(&sao);
        bool recreated = false;
        buffers.updateRenderTargetBuffers(rect, 0, true, recreated);
        buffers.prepareEffects(0);
        f.bindFramebuffer(GL_FRAMEBUFFER, buffers.mMainFramebuffer);
        buffers.attachMainBuffers(0, 0);
        f.viewport(0, 0, rect.width, rect.height);
        f.clearColor(0.3f, 0.5f, 0.7f, 1.0f);
        f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        f.disable(GL_DEPTH_TEST);
        f.disable(GL_BLEND);
        int passes = 0;
        for (engine3D::PostEffect* effect : buffers.mPostEffects)
            passes += engine3D::OffscreenBuffers::isActive(*effect) ? effect->getPassCount() : 0;
        for (auto _ : state)
        {
            buffers.applyPostEffects(0);
            f.finish();
        }
        f.bindFramebuffer(GL_FRAMEBUFFER, 0);
        state.counters["passes"] = double(passes);
        // Seconds per pass, in wall time: the software renderer draws on threads of its own.
        state.counters["per_pass"] = benchmark::Counter(
            double(passes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
}
BENCHMARK(PostEffectChain)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
