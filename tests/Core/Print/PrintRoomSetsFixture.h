#pragma once

#include "PlanBuilder.h"
#include "PrintExporterFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/RoomEntity.h"

#include <algorithm>
#include <vector>

namespace printtest
{
// Plans drawn through the application's site, whose lists share the control
// points where they meet, and the exporter's room sets over them.
class PrintRoomSetsFixture : public PrintExporterFixture
{
protected:
    using PrintRoom = engine3D::PrintableObjExporter::PrintRoom;
    using RoomSet = engine3D::PrintableObjExporter::RoomSet;

    PrintRoomSetsFixture() { builder.shareControlPoints = true; }

    // A room on a closed list of the points.
    arch::Room* room(std::vector<math::Vector2<float>> points, float altitude = 0.0f, float height = 2.5f)
    {
        application().beginCommandGroup("PrintRoomSetsTest::room", false);
        arch::NodeList* contour = builder.draw({std::move(points), true, height, 0.2f, altitude});
        arch::Room* made = nullptr;
        if (contour)
        {
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour->getId();
            made = engine.storey().createRoom(snapshot);
        }
        application().endCommandGroup();
        EXPECT_NE(made, nullptr);
        return made;
    }
    // A w x d rectangle from (x, y).
    arch::Room* rectangle(float x, float y, float w, float d, float height = 2.5f)
    {
        return room({{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}}, 0.0f, height);
    }

    static core::RoomEntity* entityOf(const arch::Room* room)
    {
        auto* element = room ? static_cast<core::ElementEntity*>(room->getEntity()) : nullptr;
        return element ? element->asRoomEntity() : nullptr;
    }

    // An entry, then the sets made printable as the preview makes them.
    engine3D::PrintableObjExporter& enterPrintable()
    {
        engine3D::PrintableObjExporter& exporter = enter();
        for (RoomSet& set : exporter.roomSets())
            exporter.updateRoomSetFit(set);
        exporter.updateAllRoomSetsBounds();
        return exporter;
    }

    // The position (set, room) of the room's entity, or (-1, -1).
    static std::pair<int, int> find(const engine3D::PrintableObjExporter& exporter, const arch::Room* room)
    {
        const core::RoomEntity* entity = entityOf(room);
        const std::vector<RoomSet>& sets = exporter.roomSets();
        for (size_t s = 0; s < sets.size(); ++s)
            for (size_t r = 0; r < sets[s].mRooms.size(); ++r)
                if (sets[s].mRooms[r].mEntity == entity)
                    return {int(s), int(r)};
        return {-1, -1};
    }

    template <typename Print, typename Entity>
    static bool lists(const std::vector<Print>& prints, const Entity* entity)
    {
        return std::any_of(prints.begin(), prints.end(),
                           [entity](const Print& print) { return print.mEntity == entity; });
    }

    arch_test::PlanBuilder builder{engine.storey()};
};
} // namespace printtest
