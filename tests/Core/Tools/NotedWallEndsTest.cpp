#include "FakeAutoRoomContext.h"
#include "ModelSession.h"
#include "PlatformTestSupport.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/OpeningWallReach.h"
#include "Architecture/Storey.h"
#include "Core/AutoRoomCreation/AutoRoomCreation.h"
#include "Core/Tools/MergeSolverService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using V2 = math::Vector2<float>;

// A project with the merge solver and the automatic room's context, as the
// drawing tools edit it.
struct Project
{
    Project()
    {
        session.create();
        session.architecture.setMergeService(&solver);
        context.storey = &storey();
    }
    ~Project() { session.architecture.setMergeService(nullptr); }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    arch::Storey& storey() { return session.storey(); }

    // An open list through the points; a point given twice shares its
    // control point. Its nodes are not customised: a straight pass may
    // dissolve.
    arch::NodeList* list(const std::vector<V2>& points)
    {
        arch::NodeList* drawn = nullptr;
        session.inGroup([&]() {
            drawn = storey().createNodeList();
            for (const V2& p : points)
            {
                arch::Node* node = arch_test::drawNode(storey(), p, controlPointIdAt(p));
                node->setFlags(util::Flags<arch::ENodeFlag>());
                drawn->appendNode(node);
            }
        });
        return drawn;
    }
    // A 1 m window at the place, turned along x, held by one record on the
    // segment starting at `start`.
    arch::Object* window(arch::Node* start, const V2& at)
    {
        arch::Object* hung = nullptr;
        session.inGroup([&]() {
            const math::Transform3 place(math::Vector3<float>(at.x, at.y, 1.0f), math::Quaternion::IDENTITY,
                                         math::Vector3<float>(1, 1, 1));
            hung = arch_test::createObjectOfType(storey(), "window", place);
            const std::vector<arch::ObjectConstraint2> records =
                arch::centreRecords(start, arch_test::ModelSession::windowBox(), place);
            ASSERT_FALSE(records.empty());
            hung->setConstraints2({records.front()});
        });
        return hung;
    }
    arch::Id controlPointIdAt(const V2& p)
    {
        for (const auto& entry : storey().controlPoints())
            if (entry.second->position().xy() == p)
                return entry.first;
        return arch::Id::INVALID;
    }
    arch::Node* segmentFrom(const V2& a, const V2& b)
    {
        for (arch::Node* node : storey().nodes())
            if (node->nodeList() && node->nextNode() && node->position() == a && node->nextNode()->position() == b)
                return node;
        return nullptr;
    }

    // Deletes the wall from (10, 0) to (12, 0), as the selection tool
    // deletes it, in its own undo step.
    void deleteFarWall()
    {
        arch::Node* far = segmentFrom({10, 0}, {12, 0});
        ASSERT_NE(nullptr, far);
        session.inGroup([&]() {
            storey().destroyNodes({far});
            storey().reattachDetachedObjects();
        });
    }

    arch_test::ModelSession session;
    core::MergeSolverService solver{session.architecture};
    core_test::FakeAutoRoomContext context;
    testsupport::TestPlatform platform;
};

// A window 1 m wide held by a free wall, its centre in it, reaching past
// the wall's free end: 0.3 m, or 0.1 m past both ends of a stub 0.8 m long.
// An edit destroys nodes near that end without freeing it: a control point
// the walls run straight through dissolves, a segment of no length at the
// end is merged away, or an automatic room takes over the walls the stub
// leaves from. Then a wall far off is deleted, as the selection tool deletes
// it. The window stays where it stood through both: only the deletion that
// frees an end moves or takes the doors and windows there, in its own undo
// step.
TEST(NotedWallEnds, AnEditThatFreesNoEndLeavesNoEndToTheNextDeletion)
{
    struct Case
    {
        const char* what;
        std::function<arch::Object*(Project&)> draw;
        std::function<void(Project&)> edit;
    };
    const Case cases[] = {
        {"a pass-through dissolved",
         [](Project& p) {
             p.list({{0, 0}, {1, 0}, {4, 0}});
             return p.window(p.segmentFrom({1, 0}, {4, 0}), {3.8f, 0});
         },
         [](Project& p) {
             arch::ControlPoint* point = p.storey().controlPoint(p.controlPointIdAt({1, 0}));
             p.session.inGroup([&]() { EXPECT_TRUE(point->dissolve(nullptr)); });
         }},
        {"a segment of no length merged away",
         [](Project& p) {
             p.list({{0, 0}, {4, 0}, {4, 0}});
             return p.window(p.segmentFrom({0, 0}, {4, 0}), {3.8f, 0});
         },
         [](Project& p) {
             arch::NodeList* list = p.segmentFrom({0, 0}, {4, 0})->nodeList();
             std::vector<arch::ControlPoint*> merged;
             p.session.inGroup([&]() { EXPECT_FALSE(list->mergeCoincidentNodes(merged)); });
             EXPECT_EQ(2u, list->nodeCount());
         }},
        {"an automatic room",
         [](Project& p) {
             p.list({{-0.8f, 0}, {0, 0}, {4, 0}});
             p.list({{4, 0}, {4, 4}, {0, 4}, {0, 0}});
             return p.window(p.segmentFrom({-0.8f, 0}, {0, 0}), {-0.4f, 0});
         },
         [](Project& p) {
             std::vector<arch::Id> ids;
             for (const V2& corner : {V2(0, 0), V2(4, 0), V2(4, 4), V2(0, 4)})
                 ids.push_back(p.controlPointIdAt(corner));
             p.session.inGroup(
                 [&]() { AutoRoomCreation::createRoomsFromControlPoints(ids, false, "", "", false, true); });
             EXPECT_EQ(1u, p.storey().rooms().size());
         }},
    };
    for (const Case& c : cases)
    {
        Project project;
        project.list({{10, 0}, {12, 0}});
        arch::Object* window = c.draw(project);
        ASSERT_NE(nullptr, window) << c.what;
        const arch::Id id = window->getId();
        const arch::OpeningWallReach reach = arch::openingWallReach(*window);
        ASSERT_TRUE(reach.standsIn()) << c.what;
        ASSERT_TRUE(reach.low < -0.09f || reach.high > reach.length + 0.09f) << c.what << ": past the end";
        const math::Vector3<float> stood = window->transform().position;

        c.edit(project);
        window = project.storey().object(id);
        ASSERT_NE(nullptr, window) << c.what;
        EXPECT_LT(window->transform().position.distance(stood), 1e-4f) << c.what;

        project.deleteFarWall();
        window = project.storey().object(id);
        ASSERT_NE(nullptr, window) << c.what;
        EXPECT_LT(window->transform().position.distance(stood), 1e-4f) << c.what << ": moved by the deletion";
    }
}

// A wall from (0, 0) to (4, 0) holds a window 1 m wide centred 0.2 m from
// its end, reaching 0.3 m past it; a list of two nodes on the wall's end
// point (a stub merged to no length) collapses to that point and goes. The
// wall's end is left free: the collapse slides the window back onto the
// wall in its own undo step, and a wall deleted far off afterwards moves
// nothing.
TEST(NotedWallEnds, AListCollapsingToAPointKeepsTheOpeningsOffTheEndItFrees)
{
    Project project;
    project.list({{10, 0}, {12, 0}});
    project.list({{0, 0}, {4, 0}});
    arch::Object* window = project.window(project.segmentFrom({0, 0}, {4, 0}), {3.8f, 0});
    ASSERT_NE(nullptr, window);
    const arch::Id id = window->getId();
    ASSERT_GT(arch::openingWallReach(*window).high, 4.29f);
    const math::Vector3<float> stood = window->transform().position;
    arch::NodeList* stub = project.list({{4, 0}, {4, 0}});
    ASSERT_EQ(3u, project.storey().controlPoint(project.controlPointIdAt({4, 0}))->nodeCount());

    std::vector<arch::ControlPoint*> merged;
    project.session.inGroup([&]() { EXPECT_TRUE(stub->mergeCoincidentNodes(merged)); });
    ASSERT_EQ(1u, project.storey().controlPoint(project.controlPointIdAt({4, 0}))->nodeCount());
    window = project.storey().object(id);
    ASSERT_NE(nullptr, window);
    const arch::OpeningWallReach reach = arch::openingWallReach(*window);
    EXPECT_NEAR(reach.high, 4.0f, 1e-3f) << "the window still reaches past the freed end";
    const math::Vector3<float> kept = window->transform().position;
    EXPECT_NEAR(kept.x, 3.5f, 1e-3f);

    project.deleteFarWall();
    window = project.storey().object(id);
    ASSERT_NE(nullptr, window);
    EXPECT_LT(window->transform().position.distance(kept), 1e-4f) << "moved by the deletion";

    // The deletion's step leaves the window where it is; the collapse's
    // step puts it back past the end.
    project.session.undo();
    EXPECT_LT(project.storey().object(id)->transform().position.distance(kept), 1e-4f);
    project.session.undo();
    EXPECT_LT(project.storey().object(id)->transform().position.distance(stood), 1e-4f);
}
} // namespace
