#pragma once

#include "PlanBuilder.h"

#include "Architecture/EConstraintType.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Math/Constants.h"
#include "Math/Quaternion.h"

#include <string>
#include <vector>

namespace arch_test
{
// A generated house on one storey, the size of a large real one: rooms of
// 4 m x 4 m on a grid 5 m apart (20 columns), each a closed contour of four
// walls 2.5 m high and 0.2 m thick; in each room a door in the middle of its
// south wall and a window in the middle of its east wall (both wall
// objects); the furniture spread over the rooms in turn, up to nine pieces
// a room on a 3 x 3 grid, then the grid again 0.1 m higher. 200 rooms give
// 800 walls, 400 doors and windows and, with the default, 600 pieces.
//
// The caller opens the undo group the plan is drawn in.
struct HouseSize
{
    int rooms = 200;
    int openingsPerRoom = 2;
    int furniture = 600;
};

struct GeneratedHouse
{
    std::vector<arch::Room*> rooms;
    std::vector<arch::NodeList*> contours;
    std::vector<arch::Object*> openings;
    std::vector<arch::Object*> furniture;
};

class HouseGenerator
{
public:
    static constexpr int kColumns = 20;
    static constexpr float kSide = 4.0f;
    static constexpr float kSpacing = 5.0f;
    static constexpr float kHeight = 2.5f;
    static constexpr float kThickness = 0.2f;

    // The corner of the room at the index (its south-west inner corner).
    static math::Vector2<float> roomCorner(int index)
    {
        return {float(index % kColumns) * kSpacing, float(index / kColumns) * kSpacing};
    }

    // The opening at the index of a room: a door (0) on the south wall's
    // axis, a window (1) on the east wall's, turned to face along the wall.
    static arch::ObjectSnapshot openingSnapshot(int room, int which, const std::string& typeName)
    {
        const math::Vector2<float> corner = roomCorner(room);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.constraintType = arch::ConstraintTypeWall;
        const bool door = which % 2 == 0;
        snapshot.localBox = door ? math::AABB3({-0.45f, -0.1f, 0.0f}, {0.45f, 0.1f, 2.1f})
                                 : math::AABB3({-0.6f, -0.1f, 0.9f}, {0.6f, 0.1f, 2.1f});
        if (door)
            snapshot.transform.position = {corner.x + kSide * 0.5f, corner.y, 0.0f};
        else
        {
            snapshot.transform.position = {corner.x + kSide, corner.y + kSide * 0.5f, 0.0f};
            snapshot.transform.rotation =
                math::Quaternion::fromAxisAngle(math::Vector3<float>(0.0f, 0.0f, 1.0f), math::Constants<float>::HALF_PI);
        }
        return snapshot;
    }

    // The piece of furniture at the index: its room in turn, its place on
    // the room's 3 x 3 grid, its level above the floor.
    static arch::ObjectSnapshot furnitureSnapshot(int index, int rooms, const std::string& typeName)
    {
        const int room = index % rooms;
        const int slot = (index / rooms) % 9;
        const int level = index / (rooms * 9);
        const math::Vector2<float> corner = roomCorner(room);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.constraintType = arch::ConstraintTypeWallCollision;
        snapshot.localBox = math::AABB3({-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 0.8f});
        snapshot.transform.position = {corner.x + 0.8f + float(slot % 3) * 1.2f,
                                       corner.y + 0.8f + float(slot / 3) * 1.2f, float(level) * 0.1f};
        return snapshot;
    }

    // Draws the rooms, then the openings, then the furniture, all without
    // undo commands for the objects; typeName names every object's model.
    static GeneratedHouse build(arch::Storey& storey, const HouseSize& size, const std::string& typeName)
    {
        GeneratedHouse house;
        PlanBuilder builder(storey);
        for (int index = 0; index < size.rooms; ++index)
        {
            const math::Vector2<float> c = roomCorner(index);
            arch::NodeList* contour = builder.draw(
                {{{c.x, c.y}, {c.x + kSide, c.y}, {c.x + kSide, c.y + kSide}, {c.x, c.y + kSide}},
                 true,
                 kHeight,
                 kThickness,
                 0.0f});
            if (!contour)
                continue;
            house.contours.push_back(contour);
            arch::RoomSnapshot snapshot;
            snapshot.contourId = contour->getId();
            if (arch::Room* room = storey.createRoom(snapshot))
                house.rooms.push_back(room);
        }
        for (int index = 0; index < size.rooms; ++index)
            for (int which = 0; which < size.openingsPerRoom; ++which)
                if (arch::Object* object =
                        storey.createObjectWithoutCommand(openingSnapshot(index, which, typeName)))
                    house.openings.push_back(object);
        for (int index = 0; index < size.furniture && size.rooms > 0; ++index)
            if (arch::Object* object =
                    storey.createObjectWithoutCommand(furnitureSnapshot(index, size.rooms, typeName)))
                house.furniture.push_back(object);
        return house;
    }
};
} // namespace arch_test
