#include "FakeCutVolumeSource.h"
#include "FakeSceneQuery.h"
#include "LogCapture.h"
#include "ObjectFactory.h"
#include "WallFixture.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Math/Plane.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using arch::ConstraintSurface;
using arch::Object;
using math::Transform3;
using testing_support::LogCapture;
using V3 = math::Vector3<float>;

namespace
{
// An object that also offers volumes of its own, as a roof's model does.
class VolumeObject : public Object
{
public:
    VolumeObject(arch::Storey& storey, arch::Id id, arch::EConstraintType type)
        : Object(Transform3(), arch_test::unitObjectBox(), type, &storey, id, "volumes")
    {
    }
    void getConstraintSurfaces(std::vector<ConstraintSurface>& out) const override
    {
        Object::getConstraintSurfaces(out);
        out.insert(out.end(), volumes.begin(), volumes.end());
    }
    // A horizontal volume surface at height z, facing up.
    void addVolume(const std::string& name, float z)
    {
        ConstraintSurface surface;
        surface.element = this;
        surface.id = "Boolean_" + name;
        surface.plane = math::Plane(V3(0, 0, 1), -z);
        surface.center = V3(0, 0, z);
        math::Polygon3 polygon;
        polygon.outer = {V3(-5, -5, z), V3(5, -5, z), V3(5, 5, z), V3(-5, 5, z)};
        surface.polygons.push_back(polygon);
        volumes.push_back(surface);
    }
    std::vector<ConstraintSurface> volumes;
};

// The collection's arguments by name, all off by default.
struct Query
{
    bool wallSides = false, wallCenters = false, ceilingSidesOnly = false, roofEdges = false, gables = false;
    bool sidesOut = false, centersOut = false, sidesIn = false, booleans = false;
    bool roofTops = false, roofs = false, otherObjects = false, floors = false, ceilings = false;
    bool facingWallsOnly = false;
    V3 point{0, 0, 0};
    bool visibleOnly = false;
    const Object* excluded = nullptr;
};

// Every kind of candidate at once.
Query everything()
{
    Query q;
    q.wallSides = q.wallCenters = q.roofEdges = q.gables = true;
    q.sidesOut = q.centersOut = q.sidesIn = q.booleans = true;
    q.roofTops = q.roofs = q.otherObjects = q.floors = q.ceilings = true;
    return q;
}

class SurfaceCollection : public arch_test::WallFixture
{
protected:
    ~SurfaceCollection() override
    {
        architecture.setSceneQuery(nullptr);
        arch_test::destroyObjects(storey);
        architecture.setCutVolumeSource(nullptr);
    }
    std::vector<ConstraintSurface> collect(const Query& q)
    {
        std::vector<ConstraintSurface> out;
        storey.collectConstraintSurfaces(q.wallSides, q.wallCenters, q.ceilingSidesOnly, q.roofEdges, q.gables,
                                         q.sidesOut, q.centersOut, q.sidesIn, q.booleans, q.roofTops, q.roofs,
                                         q.otherObjects, q.floors, q.ceilings, q.facingWallsOnly, q.point,
                                         q.visibleOnly, q.excluded, out);
        return out;
    }
    VolumeObject* createVolumeObject(arch::EConstraintType type)
    {
        return new VolumeObject(storey, architecture.newId(), type);
    }
    static bool has(const std::vector<ConstraintSurface>& surfaces, const std::string& part)
    {
        return std::any_of(surfaces.begin(), surfaces.end(),
                           [&](const ConstraintSurface& s) { return s.id.find(part) != std::string::npos; });
    }
    // What offers each surface, runs of the same kind shown once: "wall",
    // "object", the ground's id, or the room surface's id.
    static std::string kinds(const std::vector<ConstraintSurface>& surfaces)
    {
        std::string text;
        std::string last;
        for (const ConstraintSurface& s : surfaces)
        {
            std::string kind = s.id;
            if (s.element && s.element->asNode())
                kind = "wall";
            else if (s.element && s.element->asObject())
                kind = "object";
            if (kind == last && (kind == "wall" || kind == "object"))
                continue;
            text += (text.empty() ? "" : " ") + kind;
            last = kind;
        }
        return text;
    }

    arch_test::FakeSceneQuery scene;
    arch_test::FakeCutVolumeSource volumes;
};

TEST_F(SurfaceCollection, AnEmptyStoreyOffersTheGroundAlone)
{
    for (const Query& q : {Query(), everything()})
    {
        const std::vector<ConstraintSurface> surfaces = collect(q);
        ASSERT_EQ(1u, surfaces.size());
        EXPECT_EQ("Ground", surfaces[0].id);
        EXPECT_EQ(nullptr, surfaces[0].element);
    }
    // Appends: what the caller had stays in front.
    std::vector<ConstraintSurface> out(1);
    out[0].id = "mine";
    storey.collectConstraintSurfaces(false, false, false, false, false, false, false, false, false, false, false,
                                     false, false, false, false, V3(0, 0, 0), false, nullptr, out);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ("mine", out[0].id);
}

// The ground turns into the plane of the viewed level only when the 2D view
// shows a level above (or below) the ground and the caller asks for what is
// shown.
TEST_F(SurfaceCollection, GroundOrVirtual2D)
{
    struct Case
    {
        bool installed;
        bool visibleOnly;
        int mode;
        float altitude;
        const char* id;
    };
    const Case cases[] = {
        {true, true, 0, 2.5f, "Virtual2D"},  {true, true, 0, -3.0f, "Virtual2D"}, {true, true, 0, 0.0005f, "Ground"},
        {true, true, 1, 2.5f, "Ground"},     {true, false, 0, 2.5f, "Ground"},   {false, true, 0, 2.5f, "Ground"},
    };
    for (const Case& c : cases)
    {
        scene.mode = c.mode;
        scene.altitude = c.altitude;
        architecture.setSceneQuery(c.installed ? &scene : nullptr);
        LogCapture log;
        Query q;
        q.visibleOnly = c.visibleOnly;
        const std::vector<ConstraintSurface> surfaces = collect(q);
        const std::string what = std::string(c.id) + " altitude " + std::to_string(c.altitude);
        ASSERT_EQ(1u, surfaces.size()) << what;
        const ConstraintSurface& ground = surfaces[0];
        EXPECT_EQ(c.id, ground.id) << what;
        EXPECT_EQ(V3(0, 0, 1), ground.plane.normal) << what;
        const float z = ground.id == "Virtual2D" ? c.altitude : 0.0f;
        EXPECT_EQ(-z, ground.plane.d) << what;
        EXPECT_EQ(V3(0, 0, z), ground.center) << what;
        EXPECT_EQ(arch::Environment::groundConstraintSurface().polygons, ground.polygons) << what;
        // Asking for what is shown without a scene is the caller's mistake.
        EXPECT_EQ(!c.installed ? 1 : 0, log.count(eLogLevelError, "without a scene")) << what;
    }
}

// A room with an open list 4 high along its first side: the list raises a
// gable over the room's top slab, whose roof edge is offered only with gables.
TEST_F(SurfaceCollection, GableSurfacesNeedTheirFlag)
{
    roomOfSize(4, 3);
    draw({{0, 0}, {4, 0}}, false, 4.0f);
    Query q;
    q.roofEdges = true;
    const std::vector<ConstraintSurface> without = collect(q);
    EXPECT_FALSE(has(without, "_gable"));
    EXPECT_TRUE(has(without, "_roof_edge"));
    q.gables = true;
    const std::vector<ConstraintSurface> with = collect(q);
    EXPECT_TRUE(has(with, "_roof_edge_gable"));
    // Roof edges alone: no side or centre surface comes with them.
    for (const ConstraintSurface& surface : with)
    {
        if (surface.element && surface.element->asNode())
        {
            EXPECT_NE(std::string::npos, surface.id.find("_roof_edge")) << surface.id;
        }
    }
}

// A wall side is kept only when the point lies strictly in front of it; a
// volume of an object only when the point is not behind it; the roof's top
// and pan volumes go by their own flags, without a facing test.
TEST_F(SurfaceCollection, FacingTests)
{
    roomOfSize(4, 3);
    VolumeObject* roof = createVolumeObject(arch::ConstraintTypeRoof);
    roof->addVolume("chimney", 1.0f);
    roof->addVolume("b_roof_north", 1.0f);
    roof->addVolume("b_rooftop", 1.0f);

    // One wall side, and a point on its plane away from the plane's point
    // nearest the origin.
    Query sides;
    sides.wallSides = true;
    const std::vector<ConstraintSurface> all = collect(sides);
    auto wall = std::find_if(all.begin(), all.end(), [](const ConstraintSurface& s) {
        return s.element && s.element->asNode() && s.id.find("_side") != std::string::npos;
    });
    ASSERT_NE(all.end(), wall);
    const math::Ring3<float>& ring = wall->polygons.at(0).outer;
    const V3 onWall = (ring[0] + ring[2]) * 0.5f;
    ASSERT_GT(V3(onWall - wall->plane.normal * -wall->plane.d).length(), 0.1f);
    ASSERT_NEAR(0.0f, wall->plane.distance(onWall), 1e-5f);

    // The wall side at the point's place.
    const V3 n = wall->plane.normal;
    const std::pair<V3, bool> wallCases[] = {{onWall, false}, {onWall + n * 0.1f, true}, {onWall - n * 0.1f, false}};
    for (const auto& c : wallCases)
    {
        Query q;
        q.wallSides = q.facingWallsOnly = true;
        q.point = c.first;
        const std::vector<ConstraintSurface> surfaces = collect(q);
        EXPECT_EQ(c.second, std::find(surfaces.begin(), surfaces.end(), *wall) != surfaces.end())
            << c.first.x << " " << c.first.y << " " << c.first.z;
    }
    // The volumes at height 1, facing up; the pans go by the roofs flag alone.
    const std::pair<V3, bool> volumeCases[] = {{V3(2, 2, 1), true}, {V3(2, 2, 1.5f), true}, {V3(2, 2, 0.5f), false}};
    for (const auto& c : volumeCases)
    {
        Query q;
        q.booleans = q.roofs = q.facingWallsOnly = true;
        q.point = c.first;
        const std::vector<ConstraintSurface> surfaces = collect(q);
        EXPECT_EQ(c.second, has(surfaces, "Boolean_chimney")) << c.first.z;
        EXPECT_TRUE(has(surfaces, "Boolean_b_roof_north")) << c.first.z;
        EXPECT_FALSE(has(surfaces, "Boolean_b_rooftop")) << c.first.z;
    }
}

// The same facing test on the volumes of a real roof, turned and moved: a
// point on a volume's plane is not behind it, neither where the placed
// plane holds it only to within rounding nor at the plane's point nearest
// the origin.
TEST_F(SurfaceCollection, FacingTestsOnTheVolumesOfARoof)
{
    // A flat volume, and one sloping at 30 degrees that is not a roof pan.
    volumes.add("thing", arch_test::FakeCutVolumeSource::box("b_pool", arch::eCutVolumeFloor, 0, 0, 1, 2, 0, 1));
    arch::CutVolume slope = arch_test::FakeCutVolumeSource::gableRoof()[0];
    slope.name = "dormer";
    slope.type = arch::eCutVolumeOpening;
    volumes.add("thing", slope);
    architecture.setCutVolumeSource(&volumes);
    const Transform3 world(V3(2.5f, 1.25f, 0.3f), math::Quaternion::fromAxisAngle(V3(0, 0, 1), 0.7f),
                           V3(1.2f, 0.8f, 1.0f));
    Object* roof = arch_test::createObject(storey, arch::ConstraintTypeRoof, world);
    std::vector<ConstraintSurface> offered;
    roof->getConstraintSurfaces(offered);

    for (const char* name : {"Boolean_b_pool", "Boolean_dormer"})
    {
        const auto volume = std::find_if(offered.begin(), offered.end(),
                                         [&](const ConstraintSurface& s) { return s.id == name; });
        ASSERT_NE(offered.end(), volume) << name;
        const V3 n = volume->plane.normal;
        // The corners, and the plane's point nearest the origin.
        std::vector<V3> points = volume->polygons.at(0).outer;
        points.push_back(n * -volume->plane.d);
        for (const V3& onPlane : points)
        {
            ASSERT_NEAR(0.0f, volume->plane.distance(onPlane), 1e-5f) << name;
            const std::pair<V3, bool> cases[] = {
                {onPlane, true}, {onPlane + n * 0.1f, true}, {onPlane - n * 0.1f, false}};
            for (const auto& c : cases)
            {
                Query q;
                q.booleans = q.roofs = q.facingWallsOnly = true;
                q.point = c.first;
                EXPECT_EQ(c.second, has(collect(q), name)) << name << " at " << c.first.toString();
            }
        }
    }
}

// The roof's volumes by the roof flags; roofs and other objects take part by
// their own flags; the excluded object never does.
TEST_F(SurfaceCollection, ObjectFlags)
{
    VolumeObject* roof = createVolumeObject(arch::ConstraintTypeRoof);
    roof->addVolume("b_roof_north", 1.0f);
    roof->addVolume("b_rooftop", 1.0f);
    Object* table = arch_test::createObject(storey, arch::ConstraintTypeWallCollision);

    struct Case
    {
        Query q;
        const char* expected; // ids present, by part
        const char* absent;
    };
    auto make = [](std::initializer_list<bool Query::*> flags) {
        Query q;
        for (bool Query::*flag : flags)
            q.*flag = true;
        return q;
    };
    const Case cases[] = {
        {make({&Query::booleans, &Query::roofs}), "Boolean_b_roof_north", "Boolean_b_rooftop"},
        {make({&Query::booleans, &Query::roofTops}), "Boolean_b_rooftop", "Boolean_b_roof_north"},
        {make({&Query::sidesOut, &Query::otherObjects}), "_sideOut", "_sideIn"},
        {make({&Query::sidesIn, &Query::otherObjects}), "_sideIn", "_centerOut"},
        {make({&Query::centersOut, &Query::otherObjects}), "_centerOut", "_sideOut"},
        // Roofs take part through the roof flags only.
        {make({&Query::sidesOut, &Query::roofs}), "_sideOut", "Boolean_"},
    };
    for (const Case& c : cases)
    {
        const std::vector<ConstraintSurface> surfaces = collect(c.q);
        EXPECT_TRUE(has(surfaces, c.expected)) << c.expected;
        EXPECT_FALSE(has(surfaces, c.absent)) << c.absent;
        for (const ConstraintSurface& s : surfaces)
        {
            if (!s.element)
                continue;
            const bool fromRoof = s.element == roof;
            EXPECT_TRUE(fromRoof ? (c.q.roofs || c.q.roofTops) : c.q.otherObjects) << s.id;
        }
    }
    // Everything asked: the excluded objects offer nothing.
    for (const Object* excluded : {static_cast<const Object*>(roof), static_cast<const Object*>(table)})
    {
        Query q = everything();
        q.excluded = excluded;
        const std::vector<ConstraintSurface> surfaces = collect(q);
        EXPECT_TRUE(std::none_of(surfaces.begin(), surfaces.end(),
                                 [&](const ConstraintSurface& s) { return s.element == excluded; }));
        EXPECT_TRUE(std::any_of(surfaces.begin(), surfaces.end(),
                                [&](const ConstraintSurface& s) { return s.element && s.element != excluded; }));
    }
}

// A room with a higher open list along its first side: the room's wall and
// the gable above it both start at the room's first node, which offers
// each of its surfaces once.
TEST_F(SurfaceCollection, ASharedCarrierNodeContributesOnce)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    draw({{0, 0}, {4, 0}}, false, 4.0f);
    Query q;
    q.wallSides = q.wallCenters = q.roofEdges = q.gables = true;
    const std::vector<ConstraintSurface> surfaces = collect(q);
    for (size_t i = 0; i < surfaces.size(); ++i)
        for (size_t j = i + 1; j < surfaces.size(); ++j)
            EXPECT_NE(surfaces[i], surfaces[j]) << i << " " << j << " " << surfaces[i].id;
    // The gable's surfaces come with the wall's.
    const arch::Node* corner = contour->firstNode();
    EXPECT_TRUE(std::any_of(surfaces.begin(), surfaces.end(), [&](const ConstraintSurface& s) {
        return s.element == corner && s.id.find("_gable") != std::string::npos;
    }));
}

// The scene hides elements only for a caller that asks for what is shown.
TEST_F(SurfaceCollection, HiddenElementsAreSkippedOnlyWhenAskedFor)
{
    arch::NodeList* contour = roomOfSize(4, 3);
    arch::Room* room = contour->room();
    ASSERT_NE(nullptr, room);
    Object* table = arch_test::createObject(storey, arch::ConstraintTypeWallCollision,
                                            Transform3(V3(2, 1.5f, 0), math::Quaternion::IDENTITY, V3(1, 1, 1)));
    architecture.setSceneQuery(&scene);

    enum Hide
    {
        None,
        Walls,
        TheObject,
        TheRoom,
        Ceiling,
        TopSlabTop
    };
    struct Case
    {
        Hide hide;
        bool visibleOnly;
        const char* kinds;
    };
    const Case cases[] = {
        {None, true, "wall object Ground floor topSlabTop ceiling"},
        {Walls, true, "object Ground floor topSlabTop ceiling"},
        {Walls, false, "wall object Ground floor topSlabTop ceiling"},
        {TheObject, true, "wall Ground floor topSlabTop ceiling"},
        {TheObject, false, "wall object Ground floor topSlabTop ceiling"},
        {TheRoom, true, "wall object Ground"},
        {TheRoom, false, "wall object Ground floor topSlabTop ceiling"},
        {Ceiling, true, "wall object Ground floor topSlabTop"},
        {TopSlabTop, true, "wall object Ground floor ceiling"},
        {TopSlabTop, false, "wall object Ground floor topSlabTop ceiling"},
    };
    for (const Case& c : cases)
    {
        scene = arch_test::FakeSceneQuery();
        if (c.hide == Walls)
            for (arch::Wall* wall : storey.walls())
                scene.hiddenWalls.insert(wall);
        if (c.hide == TheObject)
            scene.hiddenObjects.insert(table);
        if (c.hide == TheRoom)
            scene.hiddenRooms.insert(room);
        if (c.hide == Ceiling)
            scene.hiddenCeilings.insert(room);
        if (c.hide == TopSlabTop)
            scene.hiddenTopSlabTops.insert(room);
        Query q = everything();
        q.visibleOnly = c.visibleOnly;
        EXPECT_EQ(c.kinds, kinds(collect(q))) << c.hide << " " << c.visibleOnly;
    }
}

// Walls, objects, the ground, then per room its floor, top slab top and
// ceiling; the floor and ceiling only with their flags, the top slab top always.
TEST_F(SurfaceCollection, OutputOrder)
{
    roomOfSize(4, 3);
    roomOn(square(10, 0, 3));
    arch_test::createObject(storey, arch::ConstraintTypeWallCollision,
                            Transform3(V3(2, 1.5f, 0), math::Quaternion::IDENTITY, V3(1, 1, 1)));
    EXPECT_EQ("wall object Ground floor topSlabTop ceiling floor topSlabTop ceiling", kinds(collect(everything())));
    Query q = everything();
    q.floors = q.ceilings = false;
    EXPECT_EQ("wall object Ground topSlabTop topSlabTop", kinds(collect(q)));
}

// With ceilingSidesOnly, a wall that has a room with a shown ceiling on one
// side offers only that side; a wall with no such room offers both.
TEST_F(SurfaceCollection, CeilingSidesOnly)
{
    roomOfSize(4, 3);
    draw({{10, 0}, {14, 0}});
    Query q;
    q.wallCenters = q.ceilingSidesOnly = true;
    std::vector<std::string> roomWallIds;
    std::vector<std::string> freeWallIds;
    for (const ConstraintSurface& s : collect(q))
    {
        if (!s.element || !s.element->asNode())
            continue;
        const bool free = s.element->asNode()->nodeList()->room() == nullptr;
        (free ? freeWallIds : roomWallIds).push_back(s.id);
    }
    ASSERT_FALSE(roomWallIds.empty());
    const std::string first = roomWallIds.front().substr(0, roomWallIds.front().find('_'));
    for (const std::string& id : roomWallIds)
        EXPECT_EQ(0u, id.find(first)) << id;
    EXPECT_TRUE(std::any_of(freeWallIds.begin(), freeWallIds.end(),
                            [](const std::string& id) { return id.find("eNodeAnchorSideLeft") == 0; }));
    EXPECT_TRUE(std::any_of(freeWallIds.begin(), freeWallIds.end(),
                            [](const std::string& id) { return id.find("eNodeAnchorSideRight") == 0; }));
}
} // namespace
