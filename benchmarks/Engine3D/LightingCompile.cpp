// Compiling and linking the lighting program on Mesa's software renderer:
// 50 typical variants (sun-lit, mostly textured, zero to two shadow maps and
// point lights, some normal maps and cut-outs) from the program's own shader
// files, each compiled from its texts as a material's first use does.

#include "SoftwareGLContext.h"

#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Texture.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kVariants = 50;

// The define blocks of the variants, all render options on as the start-up
// gives them on this driver.
std::vector<std::string> typicalDefineBlocks()
{
    std::mt19937 random(50u);
    const auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
    const auto texture = std::make_shared<engine3D::Texture>("t.webp", 4, 4, false, engine3D::Texture::kFormatRGB, 1, 0);
    std::vector<std::string> blocks;
    while (int(blocks.size()) < kVariants)
    {
        engine3D::Material material;
        material.setSunLightEnabled(pick(8) != 0);
        if (pick(4) != 0)
            material.setTexture(0, texture);
        if (pick(3) == 0)
            material.setTexture(1, texture);
        material.setTransparencyType(pick(4) == 0 ? 1 : 0);
        material.setTransparencyEnabled(pick(2) != 0);
        material.setFilter(pick(10) == 0 ? 1 : 0);
        if (pick(10) == 0)
            material.setOverlayColor(1.0f, 0.5f, 0.0f);
        material.setShadowMapCount(pick(3));
        material.setPointLightCount(pick(3));
        const std::string block = engine3D::writeLightingDefines(material, engine3D::Material::kAuto3DMask, 15u, false);
        bool seen = false;
        for (const std::string& b : blocks)
            seen = seen || b == block;
        if (!seen)
            blocks.push_back(block);
    }
    return blocks;
}

void LightingVariantsCompile(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no GL context");
        return;
    }
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_PROGRAM_PACKAGE, false);
    platform::ResourceLocator locator{root, "/nonexistent/user", "/nonexistent/backup"};
    std::string vertex;
    std::string fragment;
    if (root.empty() || !engine3D::Shader::readPackageText(locator.resolvePath("/Shader/Lighting.vsh"), vertex) ||
        !engine3D::Shader::readPackageText(locator.resolvePath("/Shader/Lighting.fsh"), fragment))
    {
        state.SkipWithError("the program's package has no lighting shaders");
        return;
    }
    const std::vector<std::string> blocks = typicalDefineBlocks();
    int failures = 0;
    for (auto _ : state)
    {
        for (const std::string& block : blocks)
        {
            engine3D::ShaderProgram program(block + vertex, block + fragment, false, "Lighting");
            failures += program.getGLName() == 0 ? 1 : 0;
        }
    }
    state.counters["variants"] = double(blocks.size());
    state.counters["failures"] = double(failures);
    // Seconds per variant.
    state.counters["per_variant"] = benchmark::Counter(
        double(blocks.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LightingVariantsCompile)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
