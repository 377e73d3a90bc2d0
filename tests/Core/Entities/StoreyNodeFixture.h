#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/StoreyNodeListener.h"
#include "EntityTestSupport.h"
#include "FakeSelectionModel.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace entitytest
{
// A storey-node listener that journals what it hears and keeps, per entity,
// the number of additions minus removals.
class RecordingNodeListener : public core::StoreyNodeListener
{
public:
    void entityAdded(core::ElementEntity* entity) override
    {
        journal.push_back({"added", entity});
        ++balance[entity];
    }
    void entityRemoved(core::ElementEntity* entity) override
    {
        journal.push_back({"removed", entity});
        --balance[entity];
    }
    // The entities whose additions outnumber their removals, in pointer order.
    std::vector<core::ElementEntity*> held() const
    {
        std::vector<core::ElementEntity*> result;
        for (const auto& entry : balance)
            if (entry.second != 0)
                result.push_back(entry.first);
        return result;
    }

    struct Entry
    {
        std::string what;
        core::ElementEntity* entity;
        bool operator==(const Entry& other) const { return what == other.what && entity == other.entity; }
    };
    std::vector<Entry> journal;
    std::map<core::ElementEntity*, int> balance;
};

// A real model with one storey, a node on it whose walls and control points
// get plain element entities from recording creators, and an application
// holding the fake selection model.
class StoreyNodeFixture
{
public:
    StoreyNodeFixture()
    {
        app.application.setSelectionModel(&selection);
        for (const arch::EElementType type : {arch::eElementTypeWall, arch::eElementTypeControlPoint})
            node->setEntityCreator(type, [this](arch::Element* element, core::StoreyNode* owner) {
                ++created;
                return new core::ElementEntity(element, owner);
            });
    }
    ~StoreyNodeFixture()
    {
        node.reset();
        app.application.setSelectionModel(nullptr);
    }

    // A wall between no control points: the model regenerates nothing for it.
    arch::Wall* wall() { return storey.createWall(nullptr, 0, nullptr, 0, 0.0f, 2.5f, arch::eWallTypeNormal); }
    arch::ControlPoint* controlPoint()
    {
        arch::ControlPointSnapshot snapshot;
        snapshot.id = architecture.newId();
        return storey.createControlPointWithoutCommand(snapshot);
    }
    static core::ElementEntity* entityOf(const arch::Element* element)
    {
        return static_cast<core::ElementEntity*>(element->getEntity());
    }

    ApplicationWithSceneManager app;
    core_test::FakeSelectionModel selection;
    arch::Architecture architecture{9};
    arch::Storey& storey = *architecture.createStorey();
    std::unique_ptr<core::StoreyNode> node = std::make_unique<core::StoreyNode>(&storey, nullptr);
    int created = 0;
};
} // namespace entitytest
