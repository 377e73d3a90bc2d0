// The catalogue views QML binds to: the size text of a grid of object tiles
// read over and over, as bindings read it every frame, and the refresh of
// the "new" badges after one tile is marked seen among many live tiles.

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Settings/Settings.h"
#include "Core/Settings/SettingsServices.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/MeshManager.h"
#include "Entities/InMemoryModels.h"
#include "LzhamPackedFiles.h"
#include "Platform/ResourceLocator.h"
#include "GUI_QML/Catalogue/CategoryProperties.h"
#include "GUI_QML/Catalogue/ObjectProperties.h"
#include "RecordingGL.h"

#include <QDir>
#include <QTemporaryDir>


#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kTiles = 50;
constexpr int kReadsPerTile = 10;
constexpr int kLiveViews = 2000;
constexpr int kMapEntries = 5000;
// The mesh manager's group of the catalogue's models.
const char* const kModelGroup = "default";

class NoBooleans : public engine3D::IModelBooleanRegistry
{
public:
    void registerModelBooleans(engine3D::MeshManager*, const std::string&, engine3D::Mesh*) override {}
};

std::vector<std::unique_ptr<core::ObjectInformation>> records(int count)
{
    std::vector<std::unique_ptr<core::ObjectInformation>> made;
    for (int i = 0; i < count; ++i)
    {
        made.push_back(std::make_unique<core::ObjectInformation>());
        made.back()->id = "object_" + std::to_string(i);
    }
    return made;
}

// The catalogue's model files in a folder of their own: for each object a
// ".mod" file of one box-shaped mesh (two triangles) and its empty library.
struct ModelFiles
{
    explicit ModelFiles(const std::vector<std::unique_ptr<core::ObjectInformation>>& objects)
    {
        using V3 = math::Vector3<float>;
        const std::string models = root.path().toStdString() + "/Database/Models/";
        QDir().mkpath(QString::fromStdString(models));
        for (const std::unique_ptr<core::ObjectInformation>& object : objects)
        {
            proto::engine3D::Model model;
            *model.add_meshes() = objecttest::triangleMeshRecord(
                "box", {{V3(0, 0, 0), V3(1, 0, 0), V3(1, 0.5f, 2)}, {V3(0, 0, 0), V3(1, 0.5f, 2), V3(0, 0.5f, 2)}},
                false);
            std::string serialised;
            model.SerializeToString(&serialised);
            lzhamfixtures::writeFileAtomically(
                models + object->id + ".mod",
                lzhamfixtures::packModFile(std::vector<uint8_t>(serialised.begin(), serialised.end())));
            proto::engine3D::MaterialsLibrary library;
            library.set_name(object->id);
            lzhamfixtures::writeMessageFile(models + object->id + ".matl", library);
        }
    }
    QTemporaryDir root;
};

// 50 tiles of distinct objects whose size text is read 10 times per tile and
// iteration, measured as the program measures it: the model's meshes loaded
// through the mesh manager from the model files. A mesh load is a read that
// found the model's meshes not yet loaded.
void CatalogueTileSizes(benchmark::State& state)
{
    rendertest::RecordingGL gl;
    NoBooleans booleans;
    engine3D::IModelBooleanRegistry::install(&booleans);
    const std::vector<std::unique_ptr<core::ObjectInformation>> objects = records(kTiles);
    const ModelFiles files(objects);
    const platform::ResourceLocator locator(files.root.path().toStdString(), files.root.path().toStdString(),
                                            "/nonexistent");
    engine3D::MeshManager meshManager;
    core::Localizer localizer;
    int64_t loads = 0;
    core::ObjectInformation::setLocatedDimensionsFunction([&meshManager, &loads](const core::ObjectInformation& record) {
        std::vector<engine3D::Mesh*> cached;
        if (!meshManager.findMeshes(kModelGroup, core::ObjectEntity::getModelPath(record.id), cached))
            ++loads;
        return core::ObjectEntity::computeLocatedDimensions(record.id);
    });
    std::vector<std::unique_ptr<qml::ObjectProperties>> tiles;
    for (const std::unique_ptr<core::ObjectInformation>& object : objects)
        tiles.push_back(std::make_unique<qml::ObjectProperties>(object.get()));

    int64_t reads = 0;
    int64_t empty = 0;
    for (auto _ : state)
        for (const std::unique_ptr<qml::ObjectProperties>& tile : tiles)
            for (int read = 0; read < kReadsPerTile; ++read)
            {
                empty += tile->locatedDimensions().isEmpty() ? 1 : 0;
                ++reads;
            }
    if (empty != 0)
        state.SkipWithError("a model did not measure");
    state.counters["tiles"] = kTiles;
    state.counters["reads"] = double(reads);
    state.counters["mesh loads"] = double(loads);
    state.counters["mesh loads after the first round"] = double(loads - kTiles);
    tiles.clear();
    core::ObjectInformation::setLocatedDimensionsFunction(nullptr);
    engine3D::IModelBooleanRegistry::install(nullptr);
}
BENCHMARK(CatalogueTileSizes)->Unit(benchmark::kMicrosecond);

// 2,000 live tiles over a new-status map of 5,000 objects, none new.
struct LiveTiles
{
    LiveTiles()
    {
        for (const std::unique_ptr<core::ObjectInformation>& object : objects)
            map[object->id] = false;
        settings.setObjectsNewStatus(map);
        for (int i = 0; i < kLiveViews; ++i)
            tiles.push_back(std::make_unique<qml::ObjectProperties>(objects[size_t(i)].get()));
        for (const std::unique_ptr<qml::ObjectProperties>& tile : tiles)
            QObject::connect(tile.get(), &qml::ObjectProperties::isNewChanged, [this] { ++changed; });
    }

    // The next tile in turn, its object marked new again and brought to the
    // views, so that it can be marked seen once more; counts no change.
    qml::ObjectProperties& nextTile()
    {
        qml::ObjectProperties& tile = *tiles[size_t(round++ % kLiveViews)];
        map[tile.id().toStdString()] = true;
        settings.setObjectsNewStatus(map);
        map[tile.id().toStdString()] = false;
        qml::ObjectProperties::updateDirtyInstances();
        changed = 0;
        return tile;
    }

    const platform::ResourceLocator locator{"/nonexistent", "/nonexistent", "/nonexistent"};
    core::Settings settings{core::SettingsServices{[] { return false; }, {}, {}, {}, {}, {}}};
    core::DatabaseManager catalogue{settings};
    const std::vector<std::unique_ptr<core::ObjectInformation>> objects = records(kMapEntries);
    core::NewStatusStore::NewStatusMap map;
    std::vector<std::unique_ptr<qml::ObjectProperties>> tiles;
    int changed = 0;
    int round = 0;
};

// One tile is marked seen, and the next frame's refresh brings every queued
// badge up to date (only the seen one changes). Timed from the mark to the
// end of the refresh; the re-marking of the object as new between rounds is
// not timed.
void CatalogueBadgeRefresh(benchmark::State& state)
{
    LiveTiles live;
    size_t queued = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        qml::ObjectProperties& tile = live.nextTile();
        state.ResumeTiming();

        tile.setIsOld();
        queued = qml::ObjectProperties::queuedInstanceCount();
        qml::ObjectProperties::updateDirtyInstances();
    }
    state.counters["live views"] = kLiveViews;
    state.counters["map entries"] = double(live.settings.getObjectsNewStatus().size());
    state.counters["queued by one mark"] = double(queued);
    state.counters["badges changed"] = live.changed;
}
BENCHMARK(CatalogueBadgeRefresh)->Unit(benchmark::kMicrosecond);

// The input item's per-frame refresh of the catalogue views, the category
// queue then the object queue as its engine update runs them, over 300
// frames with the 2,000 live tiles: one tile is marked seen before the
// first frame. Timed: the 300 refreshes.
void FrameBadgeRefresh(benchmark::State& state)
{
    constexpr int kFrames = 300;
    LiveTiles live;
    int changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        live.nextTile().setIsOld();
        state.ResumeTiming();

        for (int frame = 0; frame < kFrames; ++frame)
        {
            qml::CategoryProperties::updateDirtyInstances();
            qml::ObjectProperties::updateDirtyInstances();
        }
        changed = live.changed;
    }
    state.counters["live views"] = kLiveViews;
    state.counters["frames"] = kFrames;
    state.counters["badges changed"] = changed;
}
BENCHMARK(FrameBadgeRefresh)->Unit(benchmark::kMicrosecond);
} // namespace
