#pragma once

#include "SceneManagerFixture.h"

#include "PlanBuilder.h"

#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SelectionModel.h"
#include "Utilities/Property.h"

#include <string>
#include <vector>

namespace selectiontest
{
using Selections = core::SelectionModel::Selections;

// Counts the evaluations of a binding that reads the model's list, so that a
// test sees whether a change reached the dependents.
class SelectionsWatcher
{
public:
    explicit SelectionsWatcher(const core::SelectionModel& model) : mModel(model) { size.get(); }

    size_t sizeBinding()
    {
        ++evaluations;
        return mModel.selections().size();
    }
    void emptySlot() {}

    int evaluations = 0;
    utilities::Property<size_t, SelectionsWatcher, &SelectionsWatcher::sizeBinding, &SelectionsWatcher::emptySlot> size{
        this};

private:
    const core::SelectionModel& mModel;
};

// A started application with a site whose storey holds an open chain of
// three walls (nodes n[0] to n[3]) and a square room, each drawn in a command
// group of the application, and a selection model of its own.
class SelectionScene
{
public:
    SelectionScene()
    {
        harness.createSite();
        chain = drawLine({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, false);
        for (arch::Node* node = chain->firstNode(); node; node = node->nextNode())
            n.push_back(node);
        application().beginCommandGroup("SelectionScene::room", false);
        arch_test::PlanBuilder builder(storey());
        arch::NodeList* contour = builder.draw({{{10.0f, 0.0f}, {14.0f, 0.0f}, {14.0f, 4.0f}, {10.0f, 4.0f}}, true});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        room = storey().createRoom(snapshot);
        application().endCommandGroup();
        // The storey node makes the entities of new walls at the next frame.
        harness.frame();
    }

    core::Application& application() { return harness.application(); }
    core::ArchitectureSite& site() { return *harness.sceneManager().architectureSiteManager()->architectureSite(); }
    arch::Storey& storey() { return *site().currentStoreyNode()->storey(); }

    arch::NodeList* drawLine(const std::vector<math::Vector2<float>>& points, bool closed, float altitude = 0.0f)
    {
        application().beginCommandGroup("SelectionScene::line", false);
        arch_test::PlanBuilder builder(storey());
        builder.shareControlPoints = true;
        arch::NodeList* list = builder.draw({points, closed, 2.5f, 0.2f, altitude});
        application().endCommandGroup();
        harness.frame();
        return list;
    }

    static core::ElementEntity* entityOf(const arch::Element* element)
    {
        return element ? static_cast<core::ElementEntity*>(element->getEntity()) : nullptr;
    }
    static core::SelectionModel::Selection range(const arch::Node* start, const arch::Node* end)
    {
        return {arch::Id(), start->getId(), end->getId()};
    }
    static core::SelectionModel::Selection elementSelection(const arch::Element* element)
    {
        return {element->getId(), arch::Id(), arch::Id()};
    }
    // The first wall between the node and its next node.
    static arch::Wall* wallAfter(const arch::Node* node)
    {
        const std::vector<arch::Wall*> walls = node->wallsToNextNode(true);
        return walls.empty() ? nullptr : walls.front();
    }

    scenetest::SceneManagerHarness harness;
    arch::NodeList* chain = nullptr;
    std::vector<arch::Node*> n;
    arch::Room* room = nullptr;
    core::SelectionModel model;
};
} // namespace selectiontest
