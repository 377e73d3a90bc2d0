#include "WallObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Two rooms side by side, (0,0)-(4,3) and (4,0)-(8,3), a list standing on
// the first room's south wall, and a free wall going on straight from
// (8,0) through (12,0) to (16,0).
class WallOpenings : public arch_test::WallObjectFixture
{
protected:
    WallOpenings()
    {
        west = draw({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, true);
        east = draw({{4, 0}, {8, 0}, {8, 3}, {4, 3}}, true);
        westRoom = roomOn(west);
        roomOn(east);
        upper = draw({{0, 0}, {4, 0}}, false, 2.5f, 2.75f);
        free = draw({{8, 0}, {12, 0}, {16, 0}});
    }
    static int count(const std::vector<arch::Object*>& objects, const arch::Object* object)
    {
        return static_cast<int>(std::count(objects.begin(), objects.end(), object));
    }

    arch::NodeList* west = nullptr;
    arch::NodeList* east = nullptr;
    arch::NodeList* upper = nullptr;
    arch::NodeList* free = nullptr;
    arch::Room* westRoom = nullptr;
};

TEST_F(WallOpenings, ObjectsOfTheChunksAndOfTheirStraightNeighbours)
{
    arch::Node* westSouth = west->firstNode();
    arch::Node* eastSouth = east->firstNode();
    // The east room's node at (4,3), on the wall it shares.
    arch::Node* eastWest = eastSouth->nextNode()->nextNode()->nextNode();
    ASSERT_EQ(controlPointAt(4, 3), eastWest->controlPoint());
    arch::Node* freeFirst = free->firstNode();
    arch::Node* freeSecond = freeFirst->nextNode();
    arch::Object* southWindow = window(westSouth, 2, 1);
    arch::Object* upperWindow = window(upper->firstNode(), 2, 1);
    arch::Object* eastWindow = window(eastSouth, 2, 1);
    arch::Object* sharedWindow = window(eastWest, 1.5f, 1);
    arch::Object* freeWindow = window(freeFirst, 2, 1);
    arch::Object* farWindow = window(freeSecond, 2, 1);
    // On the floor first, on the south wall's node second.
    arch::Object* onFloor =
        attach(arch::ConstraintTypeWallCollision, {{westRoom, "floor"}, {westSouth, "eNodeAnchorSideLeft_side"}});

    arch::Wall* south = chunk({0, 0}, {4, 0});
    arch::Wall* southUpper = chunk({0, 0}, {4, 0}, 2.75f);
    arch::Wall* eastSouthChunk = chunk({4, 0}, {8, 0});
    arch::Wall* shared = chunk({4, 0}, {4, 3});
    arch::Wall* freeChunk = chunk({8, 0}, {12, 0});
    ASSERT_TRUE(south && southUpper && eastSouthChunk && shared && freeChunk);

    EXPECT_EQ(std::vector<arch::Object*>{southWindow}, south->getConstrainedObjects());
    EXPECT_EQ(std::vector<arch::Object*>{southWindow}, south->getPrimaryConstrainedObjects());
    EXPECT_EQ(std::vector<arch::Object*>{upperWindow}, southUpper->getPrimaryConstrainedObjects());

    struct Case
    {
        const char* name;
        arch::Wall* wall;
        std::vector<arch::Object*> in;
        std::vector<arch::Object*> out;
    };
    const Case cases[] = {
        // Its own, the one on the chunk above on the same control points, and
        // those of the east room's wall going on straight.
        {"south wall", south, {southWindow, upperWindow, eastWindow}, {sharedWindow, freeWindow, onFloor}},
        {"chunk above", southUpper, {southWindow, upperWindow}, {sharedWindow, onFloor}},
        // Straight on at both ends; the shared wall meets it at a right angle.
        {"east room's south wall",
         eastSouthChunk,
         {eastWindow, southWindow, upperWindow, freeWindow},
         {sharedWindow, farWindow}},
        // Every neighbour meets it at a right angle.
        {"shared wall", shared, {sharedWindow}, {southWindow, eastWindow, upperWindow}},
        // Two straight neighbours, one of them alone at its end.
        {"free wall", freeChunk, {freeWindow, eastWindow, farWindow}, {southWindow}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<arch::Object*> objects;
        c.wall->getBooleanObjects(objects);
        for (const arch::Object* object : c.in)
            EXPECT_EQ(1, count(objects, object));
        for (const arch::Object* object : c.out)
            EXPECT_EQ(0, count(objects, object));

        for (const arch::Object* object : objects)
            EXPECT_EQ(1, count(objects, object));
        EXPECT_EQ(0, count(c.wall->getConstrainedObjects(), onFloor));
        EXPECT_EQ(0, count(c.wall->getPrimaryConstrainedObjects(), onFloor));
    }

    // Turned away from the free wall, the far part adds nothing any more.
    begin();
    controlPointAt(16, 0)->setPosition({12, 4});
    end();
    EXPECT_EQ(0, count(freeChunk->getBooleanObjects(), farWindow));
    EXPECT_EQ(1, count(freeChunk->getBooleanObjects(), freeWindow));
}

TEST_F(WallOpenings, ParallelAxes)
{
    // Hand-built chunks on points of their own, far from the plan.
    arch_test::PlanBuilder loose(storey);
    begin();
    arch::ControlPoint* a = loose.draw({{{30, 30}}})->firstNode()->controlPoint();
    arch::ControlPoint* b = loose.draw({{{30, 30}}})->firstNode()->controlPoint();
    end();
    ASSERT_NE(a, b);
    arch::Wall* point = storey.createWall(a, 0, b, 0, 0.0f, 2.5f, arch::eWallTypeGable);
    arch::Wall* axis = handChunk({20, 20}, {24, 20});
    struct Case
    {
        const char* name;
        float degrees;
        bool reversed;
        bool parallel;
    };
    const Case cases[] = {
        {"same direction", 0, false, true},
        {"opposite direction", 0, true, true},
        {"2 degrees off", 2, false, true},
        {"2 degrees off, opposite", 2, true, true},
        {"3 degrees off", 3, false, false},
        {"right angle", 90, false, false},
    };
    float y = 40.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        y += 2.0f;
        const float angle = c.degrees * 3.14159265f / 180.0f;
        math::Vector2<float> from(20, y);
        math::Vector2<float> to(20 + 4 * std::cos(angle), y + 4 * std::sin(angle));
        if (c.reversed)
            std::swap(from, to);
        arch::Wall* other = handChunk(from, to);
        EXPECT_EQ(c.parallel, axis->isParallelTo(*other, 0.001f));
        EXPECT_EQ(c.parallel, other->isParallelTo(*axis, 0.001f));
        EXPECT_FALSE(point->isParallelTo(*other, 0.001f));
    }
    EXPECT_FALSE(point->isParallelTo(*point, 0.001f));
    EXPECT_TRUE(axis->isParallelTo(*axis, 0.001f));
}
} // namespace
