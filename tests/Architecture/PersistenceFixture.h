#pragma once

#include "FakeStoreyNodeFactory.h"
#include "PersistenceHelpers.h"

#include "Architecture/Architecture.h"
#include "Architecture/ArchitectureListener.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/Wall.h"
#include "Architecture/architecture.pb.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace arch_test
{
// Reads a text-format fixture of the fixtures folder; a missing required
// field is allowed, as the loader allows it.
inline proto::arch::Architecture readArchitectureFixture(const std::string& name)
{
    std::ifstream file(std::string(HD_ARCHITECTURE_FIXTURE_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    proto::arch::Architecture message;
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);
    EXPECT_TRUE(parser.ParseFromString(text.str(), &message)) << name;
    return message;
}

// Journals what an architecture and its storeys tell, by kind: "environment",
// "storeyCreated", "storeyDestroyed", "wire", "comment", "room", "wall",
// "plan". It listens to every storey the architecture creates.
class LoadJournal : public arch::ArchitectureListener, public arch::StoreyListener
{
public:
    void environmentChanged(arch::Environment*) override { events.push_back("environment"); }
    void storeyCreated(arch::Storey* storey) override
    {
        events.push_back("storeyCreated");
        storey->addListener(this);
    }
    void storeyDestroyed(arch::Storey* storey) override
    {
        events.push_back("storeyDestroyed");
        storey->removeListener(this);
    }
    void wireCreated(arch::Wire*) override { events.push_back("wire"); }
    void commentCreated(arch::Comment*) override { events.push_back("comment"); }
    void roomCreated(arch::Room*) override { events.push_back("room"); }
    void wallCreated(arch::Wall*) override { events.push_back("wall"); }
    void planCreated(arch::Plan*) override { events.push_back("plan"); }

    // The events with each run of equal ones told once.
    std::vector<std::string> runs() const
    {
        std::vector<std::string> out;
        for (const std::string& event : events)
            if (out.empty() || out.back() != event)
                out.push_back(event);
        return out;
    }
    int count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& each : events)
            n += each == event ? 1 : 0;
        return n;
    }

    std::vector<std::string> events;
};

// The box the fake storey node gives every plan.
inline math::AABB3 fakePlanBox()
{
    return math::AABB3(math::Vector3<float>(-1.0f, -1.0f, 0.0f), math::Vector3<float>(1.0f, 1.0f, 0.0f));
}

// An architecture that journals what it tells and has a fake storey node
// installed, and the square-room fixture to load into it.
class PersistenceFixture : public testing::Test
{
protected:
    PersistenceFixture()
    {
        architecture.addListener(&journal);
        architecture.setStoreyNodeFactory(&factory);
    }

    proto::arch::Architecture fixture = readArchitectureFixture("square-room.txtpb");
    LoadJournal journal;
    FakeStoreyNodeFactory factory{fakePlanBox()};
    arch::Architecture architecture{9};
};
} // namespace arch_test
