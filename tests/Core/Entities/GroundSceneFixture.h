#pragma once

#include "ObjectEntityFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/NodeListSnapshot.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISelectionModel.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Entities/GroundEntity.h"
#include "Engine3D/VertexData.h"

#include <algorithm>
#include <vector>

namespace groundtest
{
using math::Vector2;
using math::Vector3;
using objecttest::box;
using objecttest::modelMesh;

using GroundSiteManager = objecttest::ModelCommandGroupSite;

// A selection tool whose pressed entity is observable.
class PressingTool : public core::ISelectionTool
{
public:
    core::Entity* pressedEntity() const override { return pressed.get(); }
    void emptySlot() {}
    utilities::BasicProperty<core::Entity*, PressingTool, &PressingTool::emptySlot> pressed{this, nullptr};
};

// A thumbnail manager whose capturing mode is observable.
class CapturingThumbnails : public core::IThumbnailManager
{
public:
    int getCapturingMode() const override { return mode.get(); }
    void emptySlot() {}
    utilities::BasicProperty<int, CapturingThumbnails, &CapturingThumbnails::emptySlot> mode{this, 0};
};

// The object scene in 3D with its site installed, and the helpers that
// draw rooms and place pools on the ground.
class GroundScene : public objecttest::ObjectScene
{
public:
    GroundScene()
    {
        app.application.setArchitectureSiteManager(&siteManager);
        app.application.setSelectionTool(&tool);
        app.application.setThumbnailManager(&thumbnails);
        app.application.setEditionModeState(core::eEditionModeState3D);
        // A pool: a basin 1.2 m deep whose floor volume is a 2 x 4 m rectangle.
        models.add("pool", modelMesh("basin", {{"shell", box(-1.0f, -2.0f, -1.2f, 1.0f, 2.0f, 0.0f)}}));
        models.add("pool", modelMesh("pool_b_floor", {{"cut", box(-1.0f, -2.0f, 0.0f, 1.0f, 2.0f, 0.0f)}}));
    }
    ~GroundScene()
    {
        app.application.setThumbnailManager(nullptr);
        app.application.setSelectionTool(nullptr);
        app.application.setArchitectureSiteManager(nullptr);
    }

    core::GroundEntity& ground() { return *site->groundEntity(); }
    // A frame of the site, which brings its ground up to date.
    void update() { site->setEditionModeState(0.016f); }

    // A closed node list through the points at the altitude.
    arch::NodeList* contour(const std::vector<Vector2<float>>& points, float altitude = 0.0f)
    {
        arch::NodeListSnapshot snapshot;
        snapshot.id = architecture().newId();
        arch::NodeList* list = storey().createNodeListWithoutCommand(snapshot);
        for (const Vector2<float>& point : points)
        {
            arch::NodeSnapshot node;
            node.id = architecture().newId();
            node.position = point;
            list->appendNodeWithoutCommand(storey().createNodeWithoutCommand(node));
        }
        list->closeWithoutCommand();
        list->setAltitudeWithoutCommand(altitude);
        return list;
    }
    arch::Room* room(arch::NodeList* contour)
    {
        arch::RoomSnapshot snapshot;
        snapshot.id = architecture().newId();
        snapshot.contourId = contour->getId();
        return storey().createRoomWithoutCommand(snapshot);
    }
    arch::NodeList* squareRoom(float x0, float y0, float size, float altitude = 0.0f)
    {
        arch::NodeList* list = contour({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, altitude);
        room(list);
        return list;
    }
    arch::Object* pool(float x, float y, float z, arch::EConstraintType type = arch::ConstraintTypeWallCollision)
    {
        return place("pool", type, Vector3<float>(x, y, z));
    }

    GroundSiteManager siteManager{*site};
    PressingTool tool;
    CapturingThumbnails thumbnails;
};

// A selection model holding selected elements in an observable list.
class ElementSelection : public core::ISelectionModel
{
public:
    bool isEntitySelected(const core::Entity*) const override { return false; }
    void elementDestroyed(arch::Element*) override {}
    void nodeListSplit(arch::NodeList*, arch::Node*, int, arch::NodeList*) override {}
    std::vector<arch::Element*> selectedElements() const override { return elements.get(); }
    void emptySlot() {}
    utilities::BasicProperty<std::vector<arch::Element*>, ElementSelection, &ElementSelection::emptySlot> elements{
        this, {}};
};

// The positions of the vertex data, read from its vertex array (shared-index
// data keeps no pick list); none without data.
inline std::vector<Vector3<float>> positionsOf(const engine3D::VertexData* data)
{
    std::vector<Vector3<float>> positions;
    if (!data)
        return positions;
    for (uint32_t n = 0; n < data->getVertexCount(); ++n)
    {
        const auto* xyz = reinterpret_cast<const float*>(data->getVertex(n));
        positions.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    return positions;
}
} // namespace groundtest
