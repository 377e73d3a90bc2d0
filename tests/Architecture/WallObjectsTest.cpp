#include "WallObjectFixture.h"

#include "Architecture/ConstraintSurface.h"

#include <gtest/gtest.h>

namespace
{
class WallObjects : public arch_test::WallObjectFixture
{
};

// An object that offers one horizontal surface, "Top_sideOut", over its
// box, as a table does.
class Carrier : public arch::Object
{
public:
    Carrier(arch::Storey& storey, arch::Id id, const math::AABB3& box, const math::Transform3& transform)
        : arch::Object(transform, box, arch::ConstraintTypeWallCollision, &storey, id, "carrier")
    {
    }
    void getConstraintSurfaces(std::vector<arch::ConstraintSurface>& out) const override
    {
        const math::AABB3 box = computeWorldAABB();
        arch::ConstraintSurface top;
        top.element = const_cast<Carrier*>(this);
        top.id = "Top_sideOut";
        top.center = math::Vector3<float>((box.minimum.x + box.maximum.x) / 2, (box.minimum.y + box.maximum.y) / 2,
                                          box.maximum.z);
        top.plane = math::Plane(math::Vector3<float>(0, 0, 1), -box.maximum.z);
        math::Polygon3 polygon;
        polygon.outer = {math::Vector3<float>(box.minimum.x, box.minimum.y, box.maximum.z),
                         math::Vector3<float>(box.maximum.x, box.minimum.y, box.maximum.z),
                         math::Vector3<float>(box.maximum.x, box.maximum.y, box.maximum.z),
                         math::Vector3<float>(box.minimum.x, box.maximum.y, box.maximum.z)};
        top.polygons.push_back(polygon);
        out.push_back(top);
    }
    void getConstraintSurfacesNamed(const std::string& name, std::vector<arch::ConstraintSurface>& out) const override
    {
        std::vector<arch::ConstraintSurface> all;
        getConstraintSurfaces(all);
        for (const arch::ConstraintSurface& surface : all)
            if (surface.id == name)
                out.push_back(surface);
    }
};

// Objects hung on the left side of a wall from altitude 1 to 3.5: their box
// stays inside that band, the floor of the band winning over its top.
TEST_F(WallObjects, KeptInTheWallsBand)
{
    arch::NodeList* list = draw({{0, 0}, {8, 0}}, false, 2.5f, 1.0f);
    arch::Node* node = list->firstNode();
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        float relativeZ;
        float height;
        float expectedZ;
    };
    const Case cases[] = {
        {"inside, kept", arch::ConstraintTypeWall, 0.5f, 1.0f, 1.5f},
        {"top above, lowered to the top", arch::ConstraintTypeWall, 2.0f, 1.0f, 2.5f},
        {"shelf top above, lowered", arch::ConstraintTypeWallAttached, 2.0f, 1.0f, 2.5f},
        // Lowered by 1 to 0.5, then raised until its collision box, 1 mm
        // over its model's bottom, meets the floor.
        {"taller than the band, on its floor", arch::ConstraintTypeWall, 0.5f, 3.0f, 0.999f},
        {"shelf taller than the band, on its floor", arch::ConstraintTypeWallAttached, 0.5f, 3.0f, 1.0f},
        {"not a wall object, left alone", arch::ConstraintTypeFlyingAllowed, 2.0f, 1.0f, 3.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        x += 1.0f;
        arch::Object* object = window(node, x, c.relativeZ, c.height, c.type);
        EXPECT_NEAR(c.expectedZ, object->transform().position.z, 1e-5f);
    }
}

TEST_F(WallObjects, FollowTheBandWhenTheWallChanges)
{
    arch::NodeList* list = draw({{0, 0}, {8, 0}});
    arch::Object* object = window(list->firstNode(), 2, 2.0f);
    EXPECT_NEAR(1.5f, object->transform().position.z, 1e-5f);
    // A list raising the wall above widens the band: the window goes back
    // up to where its record puts it.
    draw({{0, 0}, {8, 0}}, false, 2.5f, 2.5f);
    EXPECT_NEAR(2.0f, object->transform().position.z, 1e-5f);
}

// Along a room's side the bottom slab never widens the band, and for a Wall
// object no slab does; a shelf outside reaches up the top slab.
TEST_F(WallObjects, SlabsOfARoomSide)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    arch::Node* node = contour->firstNode();
    arch::Object* windowOutside =
        attach(arch::ConstraintTypeWall, {{node, "eNodeAnchorSideRight_center"}}, at(1, 0, 2.0f));
    arch::Object* shelfOutside =
        attach(arch::ConstraintTypeWallAttached, {{node, "eNodeAnchorSideRight_side"}}, at(2, 0, 2.0f));
    arch::Object* shelfInside =
        attach(arch::ConstraintTypeWallAttached, {{node, "eNodeAnchorSideLeft_side"}}, at(3, 0, 2.0f));
    EXPECT_NEAR(1.5f, windowOutside->transform().position.z, 1e-5f);
    EXPECT_NEAR(1.75f, shelfOutside->transform().position.z, 1e-5f);
    EXPECT_NEAR(1.5f, shelfInside->transform().position.z, 1e-5f);
}

// An object hanging on another object is not held in any wall band.
TEST_F(WallObjects, ObjectsOnObjectsKeepTheirPlace)
{
    unsigned id = 900;
    for (arch::EConstraintType type : {arch::ConstraintTypeWall, arch::ConstraintTypeWallAttached})
    {
        SCOPED_TRACE(type);
        arch::Object* table = new Carrier(storey, arch::Id(id++), boxOfHeight(0.75f), at(5, 5, 0));
        arch::Object* onTable = attach(type, {{table, "Top_sideOut"}});
        ASSERT_EQ(std::make_pair(0.0f, 0.75f), onTable->getAllowedAltitudeRange());
        // On the table's top, above the table's band (0, 0.75).
        EXPECT_NEAR(0.75f, onTable->transform().position.z, 1e-5f);
    }
}
} // namespace
