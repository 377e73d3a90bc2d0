// Damaged projects opened as the program opens them: through the scene
// manager of a started application, with the real merge solver completing an
// older-format project, and frames run afterwards.
#include "EngineHarness.h"
#include "PersistenceFixture.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Core/core.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace damagedscenetest
{
// The lines logged at ERROR from the index on.
std::vector<std::string> errorsSince(const apptest::ApplicationEnvironment& environment, size_t from)
{
    const std::vector<std::string> errors = environment.logged(eLogLevelError);
    return std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(std::min(from, errors.size())),
                                    errors.end());
}
} // namespace damagedscenetest

// Numbers far beyond the model's range in an older-format project: the load
// repair drops or repairs the element with one ERROR, the rest opens, and
// frames run on it (the merge solver's completion and the floors included).
TEST(DamagedProjects, HugeNumbersOpenThroughAStartedApplication)
{
    using namespace damagedscenetest;
    struct Case
    {
        const char* name;
        std::function<void(proto::arch::Storey&)> damage;
        const char* logged;
        std::function<void(arch::Storey&)> check;
    };
    const std::vector<Case> cases = {
        {"a node at a huge coordinate",
         [](proto::arch::Storey& storey) { storey.mutable_nodes(0)->mutable_position()->set_x(-2.5e30f); },
         "Node 10 holds a position out of the model's range: dropped",
         [](arch::Storey& storey) {
             EXPECT_EQ(storey.node(arch::Id(10)), nullptr);
             for (uint32_t id : {11u, 12u, 13u, 14u, 15u})
                 EXPECT_NE(storey.node(arch::Id(id)), nullptr) << id;
             EXPECT_NE(storey.nodeList(arch::Id(21)), nullptr);
         }},
        {"a huge wall thickness",
         [](proto::arch::Storey& storey) {
             proto::arch::Node& node = *storey.mutable_nodes(1);
             for (proto::arch::NodeAnchor* anchor : {node.mutable_next_anchor(), node.mutable_prev_anchor()})
                 for (proto::arch::NodeAnchorSide* side : {anchor->mutable_left_side(), anchor->mutable_right_side()})
                     side->set_thickness(3.5e12f);
         },
         "Node 11 holds 4 values out of the model's range: repaired",
         [](arch::Storey& storey) {
             const arch::Node* node = storey.node(arch::Id(11));
             ASSERT_NE(node, nullptr);
             EXPECT_FLOAT_EQ(node->anchorSide(arch::eNodeAnchorNext, arch::eNodeAnchorSideLeft)->thickness(), 0.2f);
             // The square room of 4 x 3 between axes keeps a floor inside them.
             ASSERT_EQ(storey.rooms().size(), 1u);
             const float area = storey.rooms().front()->getIndoorAreaSize();
             EXPECT_GT(area, 8.0f);
             EXPECT_LT(area, 12.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        enginetest::EngineHarness engine;
        proto::arch::Architecture architecture = arch_test::readArchitectureFixture("v2-room-and-free-wall.txtpb");
        ASSERT_TRUE(architecture.v2project());
        c.damage(*architecture.mutable_storeys(0));
        proto::core::SceneManager project;
        project.set_protoversion(9);
        *project.mutable_architecture_site_manager()->add_architecture_sites()->mutable_architecture() = architecture;

        const size_t before = engine.environment().logged(eLogLevelError).size();
        ASSERT_TRUE(engine.sceneManager().loadProject(project));
        for (int frame = 0; frame < 3; ++frame)
            engine.frame();
        const std::vector<std::string> errors = errorsSince(engine.environment(), before);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        c.check(engine.storey());
    }
}
