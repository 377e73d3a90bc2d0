#pragma once

#include "LogCapture.h"
#include "PlanBuilder.h"
#include "Scene/SceneManagerFixture.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallCotationEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/UndoStack.h"

#include <cmath>
#include <string>
#include <vector>

namespace wallcotationedit
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// What the application tells its listeners about dimension editing.
class CotationListener : public core::ApplicationListener
{
public:
    struct Edit
    {
        float value;
        float rangeMax;
        int x;
        int y;
        bool visible;
    };
    struct Shown
    {
        core::ObjectCotationEntity* entity;
        float value;
        float rangeMax;
        int x;
        int y;
        bool visible;
    };

    void onEditWallCotation(core::Application*, float value, float rangeMax, int x, int y, bool visible) override
    {
        edits.push_back({value, rangeMax, x, y, visible});
    }
    void onCotationShown(core::ObjectCotationEntity* entity, float value, float rangeMax, int x, int y,
                         bool visible) override
    {
        shown.push_back({entity, value, rangeMax, x, y, visible});
    }
    void onCotationHidden() override { ++hidden; }

    std::vector<Edit> edits;
    std::vector<Shown> shown;
    int hidden = 0;
};

// A started application with the scene manager's engine set-up, a current
// site, walls drawn with the model's plan builder and wall dimension lines
// made as the wall entities make theirs.
class CotationPlan
{
public:
    CotationPlan() : site(harness.createSite()) { application().addListener(&listener); }
    ~CotationPlan() { application().removeListener(&listener); }
    CotationPlan(const CotationPlan&) = delete;
    CotationPlan& operator=(const CotationPlan&) = delete;

    core::Application& application() { return harness.application(); }
    arch::Storey& storey() { return *site.currentStoreyNode()->storey(); }

    // A line of walls, or a closed ring holding a room, in a command group of
    // its own (or in the open one when asked); the walls and their entities
    // are made as a frame makes them.
    arch::NodeList* draw(const std::vector<V2>& points, bool closedRoom = false, float thickness = 0.2f,
                         bool inOpenGroup = false)
    {
        if (!inOpenGroup)
            application().beginCommandGroup("CotationPlan::draw", false);
        arch_test::PlanBuilder builder(storey());
        arch_test::PlanBuilder::Line line;
        line.points = points;
        line.closed = closedRoom;
        line.thickness = thickness;
        arch::NodeList* list = builder.draw(line);
        if (closedRoom)
        {
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            storey().createRoom(snapshot);
        }
        if (!inOpenGroup)
            application().endCommandGroup();
        // The entities are made as a frame reads them.
        storey().walls();
        site.currentStoreyNode()->wallEntities();
        return list;
    }

    // The wall joining the two control points standing at the points.
    arch::Wall* wallBetween(const V2& a, const V2& b)
    {
        const arch::ControlPoint* p = at(a);
        const arch::ControlPoint* q = at(b);
        for (arch::Wall* wall : storey().walls())
            if (p && q && wall->hasControlPoint(p, q))
                return wall;
        return nullptr;
    }
    arch::ControlPoint* at(const V2& point)
    {
        for (const auto& entry : storey().controlPoints())
        {
            const V3& p = entry.second->position();
            if (std::fabs(p.x - point.x) < 1e-4f && std::fabs(p.y - point.y) < 1e-4f)
                return entry.second;
        }
        return nullptr;
    }
    V2 planOf(arch::Id id)
    {
        const arch::ControlPoint* point = storey().controlPoint(id);
        return point ? V2(point->position().x, point->position().y) : V2(NAN, NAN);
    }

    // A dimension line from the first wall's end and side to the second's,
    // built, attached and shown as a wall entity builds its own.
    core::WallCotationEntity* line(arch::Wall* first, arch::EControlPoint firstEnd, arch::EWallSide firstSide,
                                   arch::Wall* second, arch::EControlPoint secondEnd, arch::EWallSide secondSide)
    {
        auto* made = new core::WallCotationEntity(site.getWallEntity(first), firstEnd, firstSide,
                                                  site.getWallEntity(second), secondEnd, secondSide);
        made->createSubEntities();
        harness.sceneManager().rootNode()->attachObject(made);
        made->addedToScene();
        made->setSubEntitiesVisible(false);
        made->setSubEntitiesVisible(true);
        return made;
    }
    // The line of a wall's own run on that side.
    core::WallCotationEntity* runLine(arch::Wall* wall, arch::EWallSide side)
    {
        const arch::Wall::CotationRunEnd start = wall->getCotationRunEnd(side, arch::eControlPointStart);
        const arch::Wall::CotationRunEnd end = wall->getCotationRunEnd(side, arch::eControlPointEnd);
        return line(start.wall, start.end, start.side, end.wall, end.end, end.side);
    }
    // Taps the line as the user does: the line hands its own value.
    void tap(core::WallCotationEntity* tapped)
    {
        application().editWallCotation(tapped, tapped->length(), core::WallCotationEntity::kEditMaximum,
                                       V3(0.0f, 0.0f, 0.0f), true);
    }

    int undoSteps() { return application().commandGroupController().undoStack().count(); }

    scenetest::SceneManagerHarness harness;
    core::ArchitectureSite& site;
    CotationListener listener;
};
} // namespace wallcotationedit
