// The four distance lines of the selected object recomputed after a
// selection change, on a storey of 250 square rooms (1,000 walls) holding
// 2,000 free objects, eight per room: each line casts its ray against the
// walls its box meets and against every object of the storey. Each step
// hands the lines the other of two selected objects and runs their frame
// update.

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Engine3D/SceneNode.h"
#include "FakeSceneManager.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include "BenchmarkHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

constexpr int kRoomCount = 250;
constexpr int kRoomsPerRow = 25;
// Smaller than the pitch, so neighbouring rooms stand 0.2 apart and share no corner.
constexpr float kRoom = 1.8f;
constexpr float kPitch = 2.0f;
constexpr int kObjectsPerRoom = 8;

// The storey, the two selectable objects and the four lines, built once per benchmark run. The
// constructor wires scene, history and model before creating anything in the storey, and the
// destructor undoes this in reverse.
class DistanceScene
{
public:
    DistanceScene()
    {
        application.setSceneManager(&scene);
        architecture.createDefaultEnvironment();
        storey = architecture.createStorey();
        auto* group = new utilities::UndoCommandGroup();
        history.push(group);
        // The group is current while the nodes and walls are created, and stays so until the
        // destructor.
        architecture.setCurrentCommandGroup(group);
        for (int index = 0; index < kRoomCount; ++index)
        {
            // Rooms fill rows of 25, ten rows in all. Room 130 is column 5 of row 5, which puts
            // its corner at (-15, 0).
            const float x0 = static_cast<float>(index % kRoomsPerRow) * kPitch - 25.0f;
            const float y0 = static_cast<float>(index / kRoomsPerRow) * kPitch - 10.0f;
            arch::NodeList* list = storey->createNodeList();
            for (const V2& point : {V2(x0, y0), V2(x0 + kRoom, y0), V2(x0 + kRoom, y0 + kRoom), V2(x0, y0 + kRoom)})
            {
                arch::Node* node = storey->createNodeAt(point, util::Flags<arch::ENodeFlag>());
                // Both anchors of a corner get the same values, so the two walls meeting there
                // match in height and thickness.
                for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
                {
                    node->anchor(anchor)->setHeight(2.5f);
                    node->anchor(anchor)->setThickness(0.1f);
                }
                list->appendNode(node);
            }
            // Joins the last corner to the first, giving the room its fourth wall.
            list->close();
            for (int n = 0; n < kObjectsPerRoom; ++n)
            {
                arch::ObjectSnapshot snapshot;
                snapshot.typeName = "chair";
                snapshot.constraintType = arch::ConstraintTypeWallCollision;
                snapshot.localBox = math::AABB3(V3(-0.1f, -0.1f, 0.0f), V3(0.1f, 0.1f, 0.8f));
                // Two rows of four: n = 5 lands at x0 + 0.7, y0 + 1.3. Across a row the 0.2 wide
                // boxes cover x0 + 0.2 to x0 + 1.6, clear of each other and of the wall lines.
                snapshot.transform.position =
                    V3(x0 + 0.3f + 0.4f * static_cast<float>(n % 4), y0 + 0.5f + 0.8f * static_cast<float>(n / 4), 0.0f);
                // Appended room by room, so object n of room r sits at index 8 * r + n; the two
                // picks below rely on it.
                objects.push_back(storey->createObjectWithoutCommand(snapshot));
            }
        }
        storey->walls();
        // Object 0 of room 130 at (-14.7, 0.5) and object 5 of room 131 at (-12.3, 1.3):
        // neighbouring rooms, but different places within them, so the measured distances change
        // with the selection.
        first = std::make_unique<core::ObjectEntity>(objects[kObjectsPerRoom * 130], nullptr);
        second = std::make_unique<core::ObjectEntity>(objects[kObjectsPerRoom * 131 + 5], nullptr);
        // One line for each kind from 3 to 6.
        for (int kind = 3; kind <= 6; ++kind)
        {
            auto line = std::make_unique<core::ObjectCotationEntity>();
            line->createSubEntities(kind, 5);
            // The node gets a plain pointer while the vector below keeps ownership, so every line
            // has to be detached before the vector is cleared.
            node.attachObject(line.get());
            line->addedToScene();
            lines.push_back(std::move(line));
        }
    }
    // Lines leave the scene and the node before they are destroyed, and go before the entities
    // they were last handed. The command group is unset before the history that received it is
    // cleared, and the application lets go of the scene last.
    ~DistanceScene()
    {
        for (const std::unique_ptr<core::ObjectCotationEntity>& line : lines)
        {
            line->removedFromScene();
            node.detachObject(line.get());
        }
        lines.clear();
        first.reset();
        second.reset();
        architecture.setCurrentCommandGroup(nullptr);
        history.clear();
        application.setSceneManager(nullptr);
    }

    // Hands every line the object and brings the lines up to date.
    float select(core::ObjectEntity* entity)
    {
        // The summed lengths give the caller a result that depends on every line's update.
        float total = 0.0f;
        for (const std::unique_ptr<core::ObjectCotationEntity>& line : lines)
        {
            line->setObjectEntity(entity);
            line->updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
            total += line->length();
        }
        return total;
    }

    // Declared first, so it exists before the application is constructed and outlives every other
    // member.
    benchsupport::BenchmarkHome home;
    core::Application application;
    core_test::FakeSceneManager scene;
    arch::Architecture architecture{9};
    arch::Storey* storey = nullptr;
    utilities::UndoStack history;
    std::vector<arch::Object*> objects;
    std::unique_ptr<core::ObjectEntity> first;
    std::unique_ptr<core::ObjectEntity> second;
    engine3D::SceneNode node;
    std::vector<std::unique_ptr<core::ObjectCotationEntity>> lines;
};

void ObjectDistanceLinesSelectionChange(benchmark::State& state)
{
    DistanceScene distanceScene;
    if (!distanceScene.home.ok)
        return state.SkipWithError("no temporary home");
    int step = 0;
    float total = 0.0f;
    for (auto _ : state)
    {
        // Even steps select the first object and odd steps the second, so no step repeats the
        // selection of the one before.
        total = distanceScene.select(step++ % 2 == 0 ? distanceScene.first.get() : distanceScene.second.get());
        benchmark::DoNotOptimize(total);
    }
    state.counters["objects"] = static_cast<double>(distanceScene.storey->objects().size());
    state.counters["walls"] = static_cast<double>(distanceScene.storey->walls().size());
    // The sum from the last step only, so it belongs to whichever object that step selected.
    state.counters["measured length"] = static_cast<double>(total);
}
BENCHMARK(ObjectDistanceLinesSelectionChange)->Unit(benchmark::kMicrosecond);
} // namespace
