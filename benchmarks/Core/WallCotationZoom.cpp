// One zoom step of the plan with 500 wall dimension lines shown: the step
// changes the pixel size, so the next frame rebuilds every line once (arrows,
// segments, box, label placement and edit icon). The figure is the time of
// that frame; the counter "rebuildsPerLine" checks that each line was
// rebuilt exactly once per step. Labels use a font of fixed metrics, so text
// layout costs next to nothing here.

#include "FakeFont.h"
#include "PlanBuilder.h"

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/DefaultEntityCreators.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Camera/NothingKnownCameraManagerHost.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kColumns = 25;
constexpr int kRows = 20;
// 25 columns by 20 rows make 500 walls, and the setup below creates one dimension line for each
// wall entity of the storey node.
constexpr int kLineCount = kColumns * kRows;

// An 800 x 600 plan view.
class PlanViewHost : public core::NothingKnownCameraManagerHost
{
public:
    ViewportSize mainViewportSize() const override { return {800, 600}; }
};

// Gives null for a null wall and for a wall with no entity bound to it, so a run end without a
// wall can be passed straight in. The static_cast relies on a wall's entity being an
// ElementEntity.
core::WallEntity* entityOf(arch::Wall* wall)
{
    auto* entity = wall ? static_cast<core::ElementEntity*>(wall->getEntity()) : nullptr;
    return entity ? entity->asWallEntity() : nullptr;
}

void WallCotationsZoomStep(benchmark::State& state)
{
    // Registered before any wall entity exists, so that the lookup of this name finds a material
    // already in memory. The pointer is kept because the same material is unregistered at the end.
    auto plaster = std::make_shared<engine3D::Material>();
    plaster->setName("enduit_004");
    engine3D::MaterialManager::getInstance()->registerMaterial(plaster);
    engine3D::FontCache::instance().setFactory([](const std::string& name, float size, float scale) {
        return std::make_unique<entitytest::FakeFont>(name, size, scale);
    });
    {
        core::Localizer localizer;
        localizer.setMetricSource([] { return true; });
        core::SkinManager skin;
        skin.guiFont.set("Sans");
        PlanViewHost host;
        core::CameraManager cameras(&host);
        // Same value as the narrow step of the timed loop, which begins with 21, so the first
        // timed frame already sees a changed zoom.
        cameras.setOrthoZoom(20.0f);
        engine3D::SceneNode root;
        arch::Architecture architecture(9);
        arch::Storey& storey = *architecture.createStorey();
        utilities::UndoStack stack;
        // Declared after the architecture and the undo stack, so it is destroyed before them and
        // its storey outlives it.
        core::StoreyNode node(&storey, nullptr);
        core::registerDefaultEntityCreators(node);

        auto* group = new utilities::UndoCommandGroup();
        stack.push(group);
        // The group is current only while the walls are drawn; it is reset to null before the
        // entities are read.
        architecture.setCurrentCommandGroup(group);
        arch_test::PlanBuilder builder(storey);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                // Each wall spans 2.0 by 0.5 in cells of 3.0 by 2.0, so neighbours do not touch:
                // column 1 starts at x = 3 while column 0 ends at x = 2. The last wall starts at
                // (72, 38).
                const math::Vector2<float> start(3.0f * float(column), 2.0f * float(row));
                builder.draw({{start, start + math::Vector2<float>(2.0f, 0.5f)}, false, 2.5f, 0.2f, 0.0f});
            }
        architecture.setCurrentCommandGroup(nullptr);

        // Each wall's left run, made as the wall entity makes it, and shown.
        std::vector<core::WallCotationEntity*> lines;
        for (core::WallEntity* entity : node.wallEntities())
        {
            arch::Wall& wall = *entity->wall();
            // A run end names its own wall, end and side, which need not be those asked for. The
            // line is therefore built from the returned values, not from this entity.
            const arch::Wall::CotationRunEnd start = wall.getCotationRunEnd(arch::eWallSideLeft, arch::eControlPointStart);
            const arch::Wall::CotationRunEnd end = wall.getCotationRunEnd(arch::eWallSideLeft, arch::eControlPointEnd);
            auto* line = new core::WallCotationEntity(entityOf(start.wall), start.end, start.side, entityOf(end.wall),
                                                      end.end, end.side);
            line->createSubEntities();
            root.attachObject(line);
            line->addedToScene();
            // Hiding first makes the next call a change from hidden to shown, whatever state the
            // line was created in.
            line->setSubEntitiesVisible(false);
            line->setSubEntitiesVisible(true);
            lines.push_back(line);
        }
        // Used for both the warm-up and the timed loop, so the two do the same work. It captures
        // the list by reference and must not outlive it.
        const auto frame = [&lines] {
            for (core::WallCotationEntity* line : lines)
                line->updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
        };
        // Lets the work left by creating and showing the lines finish before the starting count is
        // read and the timing begins.
        for (int n = 0; n < 5; ++n)
            frame();

        // The warm-up has already raised these counts, so only the difference from this sum is
        // reported.
        unsigned long before = 0;
        for (const core::WallCotationEntity* line : lines)
            before += line->dirty.cachedValue();
        bool wide = false;
        for (auto _ : state)
        {
            // Alternates 21, 20, 21 and so on. Setting one value repeatedly would leave the zoom
            // unchanged after the first step, and the later frames would have nothing to rebuild.
            wide = !wide;
            cameras.setOrthoZoom(wide ? 21.0f : 20.0f);
            frame();
        }
        unsigned long after = 0;
        for (const core::WallCotationEntity* line : lines)
            after += line->dirty.cachedValue();
        state.counters["lines"] = double(lines.size());
        // With 500 lines and 10 iterations, a difference of 5000 gives 5000 / (10 * 500) = 1. The
        // divisor falls back to 1 for an empty list to avoid dividing zero by zero.
        state.counters["rebuildsPerLine"] =
            double(after - before) / (double(state.iterations()) * double(lines.empty() ? 1 : lines.size()));
        state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
    }
    // Done after the inner block has closed, when the storey node, scene root and architecture
    // that could still use the font factory or the plaster are gone.
    engine3D::FontCache::instance().setFactory({});
    engine3D::MaterialManager::getInstance()->unregisterMaterial(plaster);
}
BENCHMARK(WallCotationsZoomStep)->Unit(benchmark::kMillisecond);
} // namespace
