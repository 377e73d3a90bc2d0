#include "PersistenceFixture.h"

#include "Architecture/Element.h"
#include "Architecture/Environment.h"

#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Mutated copies of a saved square room: each loads or is refused by the
// parser, without a crash, and leaves a registry whose every id names a live
// element of the storey or the environment, and a model that saves.
class LoadRobustness : public arch_test::PersistenceFixture
{
protected:
    // The fixture loaded and saved once: the bytes every mutation starts from.
    std::string savedBytes()
    {
        architecture.load(fixture, architecture.version());
        proto::arch::Architecture saved;
        architecture.save(saved);
        return arch_test::deterministicBytes(saved);
    }

    // The ids the message names, and a band of small ones.
    static std::set<uint32_t> candidateIds(const proto::arch::Architecture& message)
    {
        std::set<uint32_t> ids;
        for (uint32_t id = 1; id < 128; ++id)
            ids.insert(id);
        for (const proto::arch::Storey& storey : message.storeys())
        {
            for (const proto::arch::Node& entry : storey.nodes())
                ids.insert(entry.super().super().id().value());
            for (const proto::arch::NodeList& entry : storey.node_lists())
                ids.insert(entry.super().super().id().value());
            for (const proto::arch::ControlPoint& entry : storey.control_points())
                ids.insert(entry.super().super().id().value());
            for (const proto::arch::Room& entry : storey.rooms())
                ids.insert(entry.super().super().super().id().value());
        }
        return ids;
    }

    static void loadAndCheck(const proto::arch::Architecture& message)
    {
        arch_test::FakeStoreyNodeFactory factory{arch_test::fakePlanBox()};
        arch::Architecture loaded(9);
        loaded.setStoreyNodeFactory(&factory);
        loaded.load(message, 9);
        arch::Storey* storey = loaded.currentStorey();
        for (uint32_t value : candidateIds(message))
        {
            const arch::Id id(value);
            const arch::Identifier* holder = loaded.element(id);
            if (!holder)
                continue;
            const bool inStorey = storey && storey->element(id) == holder;
            const bool isEnvironment = loaded.environment() == holder;
            EXPECT_TRUE(inStorey || isEnvironment) << "id " << value;
        }
        if (storey)
        {
            proto::arch::Architecture again;
            loaded.save(again);
            EXPECT_EQ(1, again.storeys_size());
        }
    }
};

TEST_F(LoadRobustness, DamagedReferencesLoadIntoAConsistentModel)
{
    proto::arch::Architecture base;
    ASSERT_TRUE(base.ParsePartialFromString(savedBytes()));
    ASSERT_EQ(1, base.storeys_size());
    ASSERT_GE(base.storeys(0).nodes_size(), 2);
    struct Case
    {
        const char* name;
        std::function<void(proto::arch::Storey&)> damage;
    };
    const std::vector<Case> cases = {
        {"control point naming node 999",
         [](proto::arch::Storey& s) { s.mutable_control_points(0)->add_node_ids()->set_value(999); }},
        {"a node listed twice",
         [](proto::arch::Storey& s) {
             s.mutable_node_lists(0)->add_node_ids()->CopyFrom(s.node_lists(0).node_ids(1));
         }},
        {"closed one-node list",
         [](proto::arch::Storey& s) {
             proto::arch::NodeList& list = *s.mutable_node_lists(0);
             while (list.node_ids_size() > 1)
                 list.mutable_node_ids()->RemoveLast();
             list.set_closed(true);
         }},
        {"two elements with one id",
         [](proto::arch::Storey& s) {
             proto::arch::ControlPoint& point = *s.add_control_points();
             point.CopyFrom(s.control_points(0));
             point.mutable_super()->mutable_super()->mutable_id()->CopyFrom(s.nodes(1).super().super().id());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        proto::arch::Architecture message = base;
        c.damage(*message.mutable_storeys(0));
        loadAndCheck(message);
    }
}

// Seeded byte mutations; HD_LOAD_MUTATIONS sets how many. The default
// reaches a plan entry whose id clashes, once registered under one id and
// then renamed by its own load.
TEST_F(LoadRobustness, MutatedBytesLoadOrAreRefused)
{
    const std::string base = savedBytes();
    ASSERT_FALSE(base.empty());
    int count = 600;
    if (const char* value = std::getenv("HD_LOAD_MUTATIONS"))
        count = std::max(0, std::atoi(value));
    // The parser's complaints about broken strings are expected here.
    google::protobuf::LogSilencer silence;
    std::mt19937 random(47);
    for (int i = 0; i < count; ++i)
    {
        std::string bytes = base;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        proto::arch::Architecture message;
        if (!message.ParsePartialFromString(bytes))
            continue;
        SCOPED_TRACE("mutation " + std::to_string(i));
        loadAndCheck(message);
    }
}
} // namespace
