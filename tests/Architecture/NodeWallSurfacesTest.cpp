#include "WallFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Node;

namespace
{
class NodeWallSurfaces : public arch_test::WallFixture
{
protected:
    // "id bottom..top" for each surface, with its polygon's band.
    static std::multiset<std::string> bands(const Node& node)
    {
        std::multiset<std::string> out;
        for (const ConstraintSurface& surface : node.constraintSurfaces())
        {
            const math::Ring3<float>& ring = surface.polygons.at(0).outer;
            out.insert(surface.id + " " + number(ring[0].z) + ".." + number(ring[2].z));
        }
        return out;
    }
    static std::vector<const ConstraintSurface*> named(const Node& node, const std::string& id)
    {
        std::vector<const ConstraintSurface*> out;
        for (const ConstraintSurface& surface : node.constraintSurfaces())
            if (surface.id == id)
                out.push_back(&surface);
        return out;
    }
};

// Along the first side of a 4 x 3 room: bottom slab, wall, top slab. The
// room lies on the list's left; a slab side facing the room is covered by
// the room's slab.
TEST_F(NodeWallSurfaces, RoomSideOffersNoRoofEdgeAndSlabCoveredSidesNothing)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    const Node& node = *contour->firstNode();
    const std::multiset<std::string> expected = {
        "eNodeAnchorSideRight_center -0.25..0",   "eNodeAnchorSideRight_side -0.25..0",
        "eNodeAnchorSideRight_roof_edge -0.25..0", "eNodeAnchorSideLeft_center 0..2.5",
        "eNodeAnchorSideLeft_side 0..2.5",         "eNodeAnchorSideRight_center 0..2.5",
        "eNodeAnchorSideRight_side 0..2.5",        "eNodeAnchorSideRight_roof_edge 0..2.5",
        "eNodeAnchorSideRight_center 2.5..2.75",   "eNodeAnchorSideRight_side 2.5..2.75",
        "eNodeAnchorSideRight_roof_edge 2.5..2.75",
    };
    EXPECT_EQ(expected, bands(node));

    // The side surface stands on the outline edge outside the room, facing
    // out, with its frame at the node on the list's floor.
    const std::vector<const ConstraintSurface*> sides = named(node, "eNodeAnchorSideRight_side");
    ASSERT_FALSE(sides.empty());
    for (const ConstraintSurface* side : sides)
    {
        EXPECT_EQ(&node, side->element);
        EXPECT_NEAR(0.0f, side->plane.normal.x, 1e-6f);
        EXPECT_NEAR(-1.0f, side->plane.normal.y, 1e-6f);
        EXPECT_EQ(0.0f, side->plane.normal.z);
        for (const math::Vector3<float>& p : side->polygons.at(0).outer)
            EXPECT_NEAR(0.0f, side->plane.distance(p), 1e-6f);
        EXPECT_EQ(math::Vector3<float>(0.0f, 0.0f, 0.0f), side->center);
    }
    // The element interface answers the same surfaces.
    std::vector<ConstraintSurface> offered;
    node.getConstraintSurfaces(offered);
    EXPECT_EQ(node.constraintSurfaces(), offered);
    // The last node of an open list has no segment and so no surface.
    arch::NodeList* open = draw({{10, 0}, {14, 0}});
    EXPECT_TRUE(open->lastNode()->constraintSurfaces().empty());
    EXPECT_FALSE(open->firstNode()->constraintSurfaces().empty());
}

// Two lists on one pair of control points from 0.5, one 2 high and one 4
// high: the chunks [0.5, 2.5] and [2.5, 4.5] both stand along the lower list.
TEST_F(NodeWallSurfaces, ChunksAtTwoAltitudesShareAnIdAndTheListsFloor)
{
    arch::NodeList* low = draw({{0, 0}, {4, 0}}, false, 2.0f, 0.5f);
    draw({{0, 0}, {4, 0}}, false, 4.0f, 0.5f);
    const std::vector<const ConstraintSurface*> sides = named(*low->firstNode(), "eNodeAnchorSideLeft_side");
    ASSERT_EQ(2u, sides.size());
    std::set<std::string> seen;
    for (const ConstraintSurface* side : sides)
    {
        const math::Ring3<float>& ring = side->polygons.at(0).outer;
        seen.insert(number(ring[0].z) + ".." + number(ring[2].z));
        EXPECT_EQ(0.5f, side->center.z);
    }
    EXPECT_EQ((std::set<std::string>{"0.5..2.5", "2.5..4.5"}), seen);
}

// An open list 4 high along the room's side raises a gable over the room's
// top slab. The open list carries no room, yet its gable still offers both
// sides, measured from where the gable starts, as the room's list does.
TEST_F(NodeWallSurfaces, GableAlongAListWithoutARoomKeepsItsSurfaces)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    arch::NodeList* open = draw({{0, 0}, {4, 0}}, false, 4.0f);
    for (const Node* node : {contour->firstNode(), open->firstNode()})
    {
        for (const char* id : {"eNodeAnchorSideRight_center_gable", "eNodeAnchorSideRight_side_gable",
                               "eNodeAnchorSideRight_roof_edge_gable", "eNodeAnchorSideLeft_center_gable",
                               "eNodeAnchorSideLeft_side_gable"})
        {
            const std::vector<const ConstraintSurface*> found = named(*node, id);
            ASSERT_EQ(1u, found.size()) << id;
            EXPECT_EQ(2.75f, found[0]->center.z) << id;
            EXPECT_EQ(2.75f, found[0]->polygons.at(0).outer[0].z) << id;
        }
        EXPECT_TRUE(named(*node, "eNodeAnchorSideLeft_roof_edge_gable").empty());
    }
}

TEST_F(NodeWallSurfaces, LeftSideNamesAreToldFromRightSideNames)
{
    std::vector<std::string> ids;
    for (const char* side : arch::NODE_ANCHOR_SIDE_NAMES)
        for (const char* variant : {"_center", "_side", "_roof_edge"})
            for (const char* gable : {"", "_gable"})
                ids.push_back(std::string(side) + variant + gable);
    for (const std::string& id : ids)
        EXPECT_EQ(id.rfind("eNodeAnchorSideLeft", 0) == 0, Node::isLeftSideSurfaceName(id)) << id;
}
} // namespace
