#include "WallFixture.h"

#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

using arch::NodeList;
using arch::Room;

namespace
{
class RoomShapes : public arch_test::WallFixture
{
protected:
    static size_t holesOf(const math::MultiPolygon2& shape)
    {
        size_t holes = 0;
        for (const math::Polygon2& polygon : shape)
            holes += polygon.inners.size();
        return holes;
    }
};

TEST_F(RoomShapes, WithNothingEnclosedEachShapeIsItsContourRing)
{
    NodeList* contour = square(0, 0, 4);
    Room* room = roomOn(contour);
    const math::MultiPolygon2* shapes[] = {&room->getFillGeometry(), &room->getCeilingGeometry(),
                                           &room->getOutdoorGeometry()};
    const math::Ring2<float>* rings[] = {&contour->floorPolygon(), &contour->ceilingPolygon(),
                                         &contour->externalPolygon()};
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(1u, shapes[i]->size()) << i;
        EXPECT_EQ(*rings[i], (*shapes[i])[0].outer) << i;
        EXPECT_TRUE((*shapes[i])[0].inners.empty()) << i;
    }
    EXPECT_EQ(contour->topSlabPolygon(), room->getTopSlabGeometry().outer);
    EXPECT_EQ(contour->bottomSlabPolygon(), room->getBottomSlabGeometry().outer);
    EXPECT_TRUE(room->getTopSlabGeometry().inners.empty());

    // A room that lost its contour has empty shapes.
    Room orphan(&storey);
    EXPECT_TRUE(orphan.getFillGeometry().empty());
    EXPECT_TRUE(orphan.getCeilingGeometry().empty());
    EXPECT_TRUE(orphan.getOutdoorGeometry().empty());
    EXPECT_TRUE(orphan.getTopSlabGeometry().outer.empty());
    EXPECT_TRUE(orphan.getBottomSlabGeometry().outer.empty());
}

TEST_F(RoomShapes, EnclosedRoomReachingTheCeilingMakesAHole)
{
    // The outer rooms are 2.5 high; an enclosed room's top slab (0.25) ends
    // at its altitude + height + 0.25.
    struct Case
    {
        float altitude;
        float height;
        bool hole;
    };
    const Case cases[] = {
        {0.0f, 2.25f, true},      // exactly at the ceiling
        {0.0f, 2.2499f, false},   // 0.0001 lower
        {0.0001f, 2.25f, true},   // raised by 0.0001, above it
        {-0.0001f, 2.25f, false}, // sunk by 0.0001
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "altitude " << c.altitude << " height " << c.height);
        NodeList* contour = square(x, 0, 6);
        Room* outer = roomOn(contour);
        Room* inner = roomOn(square(x + 2, 2, 2, c.altitude, c.height));
        ASSERT_FLOAT_EQ(2.5f, outer->getHeight());
        ASSERT_FLOAT_EQ(c.height, inner->getHeight());
        const math::MultiPolygon2& ceiling = outer->getCeilingGeometry();
        const float whole = math::signedArea(contour->ceilingPolygon());
        if (c.hole)
        {
            EXPECT_EQ(1u, holesOf(ceiling));
            EXPECT_NEAR(whole - areaOf(inner->getOutdoorGeometry()), areaOf(ceiling), 1e-3f);
        }
        else
        {
            EXPECT_EQ(0u, holesOf(ceiling));
            EXPECT_NEAR(whole, areaOf(ceiling), 1e-3f);
        }
        x += 10.0f;
    }
}

TEST_F(RoomShapes, EnclosedFillsAreCutFromTheOutdoorShape)
{
    NodeList* contour = square(0, 0, 6);
    Room* outer = roomOn(contour);
    Room* inner = roomOn(square(2, 2, 2));
    const float innerFill = areaOf(inner->getFillGeometry());
    EXPECT_NEAR(1.8f * 1.8f, innerFill, 1e-3f);
    // The fill inside the walls, not the whole square: the walls stay in
    // the outer room's footprint.
    EXPECT_EQ(1u, holesOf(outer->getOutdoorGeometry()));
    EXPECT_NEAR(math::signedArea(contour->externalPolygon()) - innerFill, areaOf(outer->getOutdoorGeometry()), 1e-3f);
    EXPECT_NEAR(5.8f * 5.8f - 2.2f * 2.2f, areaOf(outer->getFillGeometry()), 1e-3f);

    // Without its room the list still cuts the floor but no longer the
    // outdoor shape.
    begin();
    storey.destroyRoom(inner);
    end();
    EXPECT_EQ(0u, holesOf(outer->getOutdoorGeometry()));
    EXPECT_NEAR(5.8f * 5.8f - 2.2f * 2.2f, areaOf(outer->getFillGeometry()), 1e-3f);
}

TEST_F(RoomShapes, EnclosedListsWithoutRoomOrNotClosed)
{
    // A closed list without a room reaching above the ceiling, and an open
    // square list, inside the same room.
    NodeList* contour = square(0, 0, 8);
    Room* room = roomOn(contour);
    square(1, 1, 2, 0.0f, 4.0f);
    draw({{5, 5}, {7, 5}, {7, 7}, {5, 7}}, false);
    ASSERT_EQ(2u, contour->constrainedNodeLists().size());

    // Only the closed list cuts the floor (along its axis) and the fill (at
    // its walls' outer faces); nothing is cut from the ceiling or the
    // outdoor shape.
    EXPECT_NEAR(64.0f - 4.0f, areaOf(room->getGeometry()), 1e-3f);
    EXPECT_NEAR(7.8f * 7.8f - 2.2f * 2.2f, areaOf(room->getFillGeometry()), 1e-3f);
    EXPECT_EQ(0u, holesOf(room->getCeilingGeometry()));
    EXPECT_NEAR(math::signedArea(contour->ceilingPolygon()), areaOf(room->getCeilingGeometry()), 1e-3f);
    EXPECT_EQ(0u, holesOf(room->getOutdoorGeometry()));

    // Closing the open list cuts it out of the floor: it was left out only
    // for being open.
    begin();
    storey.nodeLists().back()->close();
    end();
    EXPECT_NEAR(64.0f - 8.0f, areaOf(room->getGeometry()), 1e-3f);
}
} // namespace
