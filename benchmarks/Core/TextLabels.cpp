// 500 text labels of 20 glyphs on llvmpipe with DejaVu Sans at 12 points:
// the first build (label construction, font look-up, layout, renderable and
// vertex buffers) and the rebuild of every label to another text whose
// glyphs the atlas already holds. Figures are per label.

#include "Core/Entities/TextEntity.h"
#include "Engine3D/RenderEngine.h"

#include "SoftwareGLContext.h"

#include <QFontDatabase>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kLabelCount = 500;

// The font family of the test font file; empty when it is missing.
std::string labelFamily()
{
    static const std::string family = [] {
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? std::string() : families.first().toStdString();
    }();
    return family;
}

// Twenty glyphs, no blank: "Room0042-" and eleven letters from the variant on.
std::string labelText(int index, char variant)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "Room%04d-", index);
    std::string text(prefix);
    for (char letter = variant; text.size() < 20; ++letter)
        text += letter;
    return text;
}

struct LabelWorld
{
    benchsupport::GLResources resources{HD_PROGRAM_PACKAGE};
    engine3D::RenderEngine engine;
    std::vector<std::unique_ptr<core::TextEntity>> labels;

    // Makes and builds every label with the variant's texts.
    void build(const std::string& family, char variant)
    {
        labels.reserve(kLabelCount);
        for (int index = 0; index < kLabelCount; ++index)
        {
            labels.push_back(std::make_unique<core::TextEntity>());
            core::TextEntity& label = *labels.back();
            label.setText(labelText(index, variant));
            label.setConstantScreenSize(false);
            label.setRenderFlags(64);
            label.setFont(family, 12.0f);
            label.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
        }
    }
};

bool ready(benchmark::State& state, const LabelWorld& world, const std::string& family)
{
    if (world.resources.error())
    {
        state.SkipWithError(world.resources.error());
        return false;
    }
    if (family.empty())
    {
        state.SkipWithError("the DejaVu Sans font file is missing");
        return false;
    }
    return true;
}

void TextLabelsFirstBuild(benchmark::State& state)
{
    LabelWorld world;
    const std::string family = labelFamily();
    if (!ready(state, world, family))
        return;
    for (auto _ : state)
    {
        world.build(family, 'a');
        state.PauseTiming();
        world.labels.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLabelCount);
}
BENCHMARK(TextLabelsFirstBuild)->Unit(benchmark::kMillisecond);

void TextLabelsWarmAtlasRebuild(benchmark::State& state)
{
    LabelWorld world;
    const std::string family = labelFamily();
    if (!ready(state, world, family))
        return;
    world.build(family, 'a');
    // Both variants' glyphs in the atlas before timing.
    for (int index = 0; index < kLabelCount; ++index)
        world.labels[size_t(index)]->setText(labelText(index, 'k'));
    for (const std::unique_ptr<core::TextEntity>& label : world.labels)
        label->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    char variant = 'a';
    for (auto _ : state)
    {
        for (int index = 0; index < kLabelCount; ++index)
            world.labels[size_t(index)]->setText(labelText(index, variant));
        for (const std::unique_ptr<core::TextEntity>& label : world.labels)
            label->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
        variant = variant == 'a' ? 'k' : 'a';
    }
    state.SetItemsProcessed(state.iterations() * kLabelCount);
    world.labels.clear();
}
BENCHMARK(TextLabelsWarmAtlasRebuild)->Unit(benchmark::kMillisecond);
} // namespace
