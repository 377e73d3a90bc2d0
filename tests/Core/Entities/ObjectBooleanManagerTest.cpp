/*
 * Checks how registerModelBooleans turns the sub meshes of a mesh into Boolean3D volumes, which
 * getBooleans then returns as a list for each model path. The first test gives each name its own
 * manager and checks the volumes built from it. The second keeps one manager from creation to
 * destruction and checks that its lists stay in place, gain no duplicates, and that instance()
 * follows its lifetime.
 */
#include "Core/Entities/ObjectBooleanManager.h"
#include "BooleanTestMeshes.h"
#include "LogCapture.h"
#include "RecordingGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using core::Boolean3D;
using core::ObjectBooleanManager;
using testing_support::LogCapture;
using booleantest::makeSquaresMesh;

TEST(ObjectBooleanManager, MeshesAreSortedByName)
{
    struct Case
    {
        const char* name;
        int subMeshes;
        size_t volumes;
        // Not compared when volumes is 0, since the loop over the list then has no pass; the value
        // given for chair_b_seat has no effect.
        Boolean3D::Type type;
        // Log lines expected, one for each opening: b_o with two sub meshes logs the "1" line
        // twice, while the other types log none.
        int openingLines;
    };
    // The marker may stand anywhere in the name. b_rooftop_1 also contains b_roof yet must give
    // Rooftop, and a_b_ceiling_b_roof holds two markers and must give Ceiling.
    const Case cases[] = {
        {"b_o", 2, 2, Boolean3D::Opening, 2},
        {"window:b_frame", 1, 1, Boolean3D::Opening, 1},
        {"chair_b_seat", 1, 0, Boolean3D::Opening, 0},
        {"x_b_floor_y", 1, 1, Boolean3D::Floor, 0},
        {"pool_b_piscine", 1, 1, Boolean3D::Floor, 0},
        {"b_rooftop_1", 1, 1, Boolean3D::Rooftop, 0},
        {"b_roof_2", 1, 1, Boolean3D::Roof, 0},
        {"a_b_ceiling_b_roof", 1, 1, Boolean3D::Ceiling, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rendertest::RecordingGL gl;
        // Every case registers under the same path, so a new manager is needed to keep the volumes
        // of earlier cases out of the count.
        ObjectBooleanManager manager;
        LogCapture log;
        const std::unique_ptr<engine3D::Mesh> mesh = makeSquaresMesh(c.name, c.subMeshes);
        manager.registerModelBooleans(nullptr, "model.mod", mesh.get());
        const ObjectBooleanManager::BooleanList& volumes = manager.getBooleans("model.mod");
        ASSERT_EQ(volumes.size(), c.volumes);
        for (const Boolean3D& volume : volumes)
        {
            EXPECT_EQ(volume.name, c.name);
            EXPECT_EQ(volume.type, c.type);
            // Openings are outlined in (x, z), where a level square has no area.
            if (volume.type != Boolean3D::Opening)
            {
                EXPECT_EQ(volume.multiPolygon2D.size(), 1u);
            }
            if (volume.type == Boolean3D::Floor)
            {
                EXPECT_GT(volume.plane.normal.z, 0.0f);
            }
        }
        EXPECT_EQ(log.count(eLogLevelInfo, "1 Sub mesh founded"), c.openingLines);
    }
}

TEST(ObjectBooleanManager, EntriesAreFilledLaterAndNeverDoubled)
{
    rendertest::RecordingGL gl;
    EXPECT_EQ(ObjectBooleanManager::instance(), nullptr);
    // Held by pointer so that the test can destroy it before its end and look at instance()
    // afterwards.
    auto manager = std::make_unique<ObjectBooleanManager>();
    EXPECT_EQ(ObjectBooleanManager::instance(), manager.get());

    // A path asked for first gets an empty entry that a registration fills.
    const ObjectBooleanManager::BooleanList& entry = manager->getBooleans("a.mod");
    EXPECT_TRUE(entry.empty());
    const std::unique_ptr<engine3D::Mesh> first = makeSquaresMesh("b_o", 1);
    manager->registerModelBooleans(nullptr, "a.mod", first.get());
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_EQ(&manager->getBooleans("a.mod"), &entry);
    // Paths are matched with their case, so this one gets a separate, empty entry.
    EXPECT_TRUE(manager->getBooleans("A.mod").empty());

    // A volume held across further registrations stays where it was (checked
    // by the address sanitizer when it is read), and the same model read
    // again in another cache group adds nothing.
    const Boolean3D* held = &entry.front();
    const std::unique_ptr<engine3D::Mesh> floor = makeSquaresMesh("b_floor", 3);
    manager->registerModelBooleans(nullptr, "a.mod", floor.get());
    const std::unique_ptr<engine3D::Mesh> again = makeSquaresMesh("b_o", 1);
    manager->registerModelBooleans(nullptr, "a.mod", again.get());
    const std::unique_ptr<engine3D::Mesh> floorAgain = makeSquaresMesh("b_floor", 3);
    manager->registerModelBooleans(nullptr, "a.mod", floorAgain.get());
    // One opening plus three floor squares; had the repeated meshes been added again, there would
    // be 8.
    EXPECT_EQ(entry.size(), 4u);
    EXPECT_EQ(held, &entry.front());
    EXPECT_EQ(held->name, "b_o");
    EXPECT_EQ(held->points.size(), 6u);

    // entry and held refer into the manager, so they must not be read after this.
    manager.reset();
    EXPECT_EQ(ObjectBooleanManager::instance(), nullptr);
}
} // namespace
