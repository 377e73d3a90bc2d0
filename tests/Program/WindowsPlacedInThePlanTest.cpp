// Doors and windows put down in the plan, end to end: a new project, four
// walls drawn with the wall tool make a room, and two windows and a door are
// dragged from the catalogue onto three of its walls in the plan, the view a
// project opens in. Where they stand is read from the archive the program
// saves and from the VR description of the 3D scene, which gives each
// object's place in it.
#include "Architecture/architecture.pb.h"
#include "Core/core.pb.h"
#include "DrivenProgram.h"
#include "PlatformTestSupport.h"
#include "ProgramHarness.h"
#include "UiLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace windows_placed_in_the_plan_test
{
namespace ui = testsupport::uilayout;
using Scene = programtest::DrivenProgram::Scene;
using namespace std::chrono_literals;


struct Opening
{
    const char* search; // what the user types in the catalogue's search field
    const char* id;
    // A point of the wall it is dropped on: a new object hangs off the
    // pointer up and to the left, which along its wall does not matter.
    std::array<int, 2> wall;
    float bottom; // metres above the floor
};
// A window's sill is 0.90 m, as the sample house's casement windows stand.
const Opening kOpenings[] = {
    {"Casement window", "window_01", {500, 200}, 0.9f},
    {"Small casement window", "window_small_01", {700, 350}, 0.9f},
    {"Front door", "door_01", {620, 200}, 0.0f},
};

// The ground storey's objects by catalogue id; only the last of an id.
std::map<std::string, proto::arch::Object> objectsById(const Scene& scene)
{
    std::map<std::string, proto::arch::Object> objects;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return objects;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
        for (const proto::arch::Object& object : storey.objects())
            objects[object.type_name()] = object;
    return objects;
}

// The ids of the ground storey's wall nodes.
std::set<uint32_t> nodeIds(const Scene& scene)
{
    std::set<uint32_t> ids;
    const proto::core::ArchitectureSiteManager& sites = scene.architecture_site_manager();
    if (sites.architecture_sites_size() == 0)
        return ids;
    for (const proto::arch::Storey& storey : sites.architecture_sites(0).architecture().storeys())
        for (const proto::arch::Node& node : storey.nodes())
            ids.insert(node.super().super().id().value());
    return ids;
}

// The bottom of each described object, by name: its place's height plus its
// box's lowest point (the objects are only turned about the vertical).
std::map<std::string, float> describedBottoms(const std::string& xml)
{
    std::map<std::string, float> bottoms;
    const std::string open = "<object name=\"";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
    {
        const size_t start = at + open.size();
        const std::string name = xml.substr(start, xml.find('"', start) - start);
        const size_t position = xml.find("<position>", at);
        const size_t minimum = xml.find("<min>", at);
        float x = 0, y = 0, z = 0, bx = 0, by = 0, bz = 0;
        if (position == std::string::npos || minimum == std::string::npos ||
            std::sscanf(xml.c_str() + position, "<position>%f,%f,%f", &x, &y, &z) != 3 ||
            std::sscanf(xml.c_str() + minimum, "<min>%f,%f,%f", &bx, &by, &bz) != 3)
            continue;
        bottoms[name] = z + bz;
    }
    return bottoms;
}

class WindowsPlacedInThePlan : public programtest::DrivenProgram
{
protected:
    WindowsPlacedInThePlan() : DrivenProgram(false, "windows-in-the-plan") {}

    void startEachTest() override
    {
        std::string failure;
        ASSERT_TRUE(startOnDrawnRoom("My house", failure)) << failure;
    }
};
} // namespace windows_placed_in_the_plan_test

using namespace windows_placed_in_the_plan_test;

// Each opening found by its name and dragged onto its wall in the plan:
// the archive holds it in that wall with its bottom at its height, the
// windows on their sills and the door on the floor, and the 3D scene
// describes it there.
TEST_F(WindowsPlacedInThePlan, WindowsStandOnTheirSillsAndADoorOnTheFloor)
{
    ASSERT_TRUE(clickThenPause(ui::kCatalogueJoineries));
    size_t placed = 0;
    for (const Opening& opening : kOpenings)
    {
        SCOPED_TRACE(opening.id);
        ASSERT_TRUE(clickThenPause(ui::kCatalogueSearch));
        ASSERT_TRUE(xdotool({"key", "ctrl+a", "type", opening.search}));
        ASSERT_TRUE(xdotool({"key", "Return", "sleep", "1"}));
        ASSERT_TRUE(dragFrom(ui::kCatalogueFirstFound, opening.wall));
        ASSERT_FALSE(picture(std::string("dropped-") + opening.id).empty());
        ++placed;
        const Scene scene = savedWhen([&](const Scene& saved) { return objectsById(saved).size() == placed; });
        ASSERT_EQ(objectsById(scene).count(opening.id), 1u) << testsupport::lastLines(program->output());
    }
    ASSERT_TRUE(clickThenPause(ui::kCatalogueClose));
    ASSERT_FALSE(picture("plan").empty());

    const Scene scene = testsupport::decodedScene(home);
    const std::map<std::string, proto::arch::Object> objects = objectsById(scene);
    const std::set<uint32_t> nodes = nodeIds(scene);
    for (const Opening& opening : kOpenings)
    {
        SCOPED_TRACE(opening.id);
        ASSERT_EQ(objects.count(opening.id), 1u);
        const proto::arch::Object& object = objects.at(opening.id);
        ASSERT_GT(object.constraints2_size(), 0);
        EXPECT_EQ(nodes.count(object.constraints2(0).element_id().value()), 1u) << "not held by a wall";
        // The catalogue's doors and windows start at their origin's height.
        EXPECT_NEAR(object.transform().position().z(), opening.bottom, 0.001f);
    }

    ASSERT_TRUE(clickUntilReady(ui::kViewSwitch, "3D")) << startFailure();
    ASSERT_FALSE(picture("3d").empty());
    const std::string description = exportForVR(ui::kShare3D);
    ASSERT_FALSE(description.empty()) << typed;
    const std::map<std::string, float> bottoms = describedBottoms(testsupport::readText(description));
    for (const Opening& opening : kOpenings)
    {
        SCOPED_TRACE(opening.id);
        ASSERT_EQ(bottoms.count(opening.id), 1u) << testsupport::readText(description);
        EXPECT_NEAR(bottoms.at(opening.id), opening.bottom, 0.001f);
    }
    expectCleanEnd();
}
