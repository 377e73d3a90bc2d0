/*
 * Checks the routines that translate or transform geometry against point images worked out
 * separately in expected(). Each table row pairs a routine with the map it should apply and with
 * two readers, one for the points it takes in and one for where their images land. The add() and
 * all() overloads flatten any of the containers used here into one list of 3D points, so a single
 * loop can compare them index by index. Two further tests use hand-worked numbers and the case
 * where input and output are the same vector.
 */
#include "Math/GeometryTransforms.h"

#include "Math/Matrix4.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using math::Transform2;
using math::Transform3;
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;
using Ring2f = math::Ring2<float>;
using Ring3f = math::Ring3<float>;
using Polygon3 = math::Polygon<Ring3f>;
using Segment2f = math::Segment2<float>;
using Segment3f = math::Segment3<float>;
using Points = std::vector<V3>;

namespace
{
// One container of every kind the routines move, each with distinct points;
// an empty ring and a polygon without holes among them.
struct Geometry
{
    std::vector<V2> points2{{1, 0}, {0, 1}, {-2, 3}};
    Ring2f ring{{0, 0}, {4, 0}, {4, 4}};
    // The empty ring sits between two filled ones, so a loop that stopped at it would leave the
    // last ring unmoved and fail the comparison.
    std::vector<Ring2f> rings{{{0, 0}, {1, 0}, {1, 1}}, {}, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}};
    math::MultiLineString2<float> lines{{{7, 1}, {8, 2}}, {{-1, -1}, {-2, -3}, {-4, -5}}};
    math::Polygon2 polygon{{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                           {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, {{5, 5}, {5, 6}, {6, 6}}}};
    // Copies polygon, so it must stay declared after it: member initialisers run in declaration
    // order.
    math::MultiPolygon2 multi{polygon, math::Polygon2{{{20, 0}, {30, 0}, {30, 5}}, {}}};
    std::vector<Segment2f> segments2{{{0, 0}, {3, 4}}, {{-1, 2}, {2, -1}}};
    std::vector<V3> points3{{1, 2, 3}, {-4, 5, -6}, {0, -1, 0.25f}};
    std::vector<std::vector<V3>> polylines3{{{0, 0, 0}, {1, 1, 1}}, {}, {{2, 0, 1}}};
    std::vector<Polygon3> polygons3{
        {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}}},
        {{{0, 0, 1}, {0, 3, 1}, {3, 3, 1}}, {}}};
    std::vector<Segment3f> segments3{{{0, 0, 0}, {1, 2, 3}}, {{-3, 2, 1}, {0, 0, 9}}};
    std::vector<V2> output;

    // Each {} replaces the default initialiser of one member. A member added to the struct without
    // another {} here would keep its sample points after clear().
    void clear() { *this = Geometry{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}; }
};

// Planar points get z = 0, the same z that expected() returns for the 2D maps.
void add(Points& out, const V2& p)
{
    out.emplace_back(p, 0.0f);
}
void add(Points& out, const V3& p)
{
    out.push_back(p);
}
// Calls itself for nested vectors. The point overloads must stay above it, because a call inside
// the template does not find overloads declared later in this namespace for these types.
template <typename P>
void add(Points& out, const std::vector<P>& points)
{
    for (const P& p : points)
        add(out, p);
}
void add(Points& out, const math::Polygon2& polygon)
{
    add(out, polygon.outer);
    for (const Ring2f& hole : polygon.inners)
        add(out, hole);
}
void add(Points& out, const Polygon3& polygon)
{
    add(out, polygon.outer);
    for (const Ring3f& hole : polygon.inners)
        add(out, hole);
}
void add(Points& out, const Segment2f& s)
{
    add(out, s.start);
    add(out, s.end);
}
void add(Points& out, const Segment3f& s)
{
    add(out, s.start);
    add(out, s.end);
}
// Nested containers flatten in container order.
template <typename C>
Points all(const C& container)
{
    Points out;
    for (const auto& item : container)
        add(out, item);
    return out;
}
// Passes the polygon whole to add(), which gives the outer ring and then the holes; the template
// above would try to loop over it as a container.
Points all(const math::Polygon2& polygon)
{
    Points out;
    add(out, polygon);
    return out;
}

const V2 kOffset2(10.0f, -20.0f);
const V3 kOffset3(1.0f, -2.0f, 0.5f);
// The sine and cosine satisfy 0.36 + 0.64 = 1, so they form a pure rotation. The unequal scales
// make a wrong order of scaling and rotating show in the result.
Transform2 makeTransform2()
{
    Transform2 t;
    t.position = V2(1.0f, 2.0f);
    t.s = 0.6f;
    t.c = 0.8f;
    t.scale = V2(2.0f, 0.5f);
    return t;
}
const Transform2 kTransform2 = makeTransform2();
const Transform3 kTransform3(V3(1.0f, 2.0f, 5.0f),
                             math::Quaternion::fromAxisAngle(V3(0.0f, 0.6f, 0.8f), 1.2f), V3(2.0f, 1.0f, 0.5f));

// Scoped, so that enumerators can share the names of the transform types without hiding them in
// expected().
enum class Map
{
    Translate2,
    Translate3,
    Transform2,
    Transform3,
};

// The expected image of a point, computed independently of the routines:
// the 2D similarity from its formula, the 3D transform through its matrix.
V3 expected(Map map, const V3& p)
{
    switch (map)
    {
    case Map::Translate2:
        return V3(p.x + kOffset2.x, p.y + kOffset2.y, 0.0f);
    case Map::Translate3:
        return p + kOffset3;
    case Map::Transform2:
    {
        // Scale, then rotate, then move: (1, 0) scales to (2, 0), turns to (1.6, 1.2) and ends at
        // (2.6, 3.2).
        const Transform2& t = kTransform2;
        return V3(t.c * (t.scale.x * p.x) - t.s * (t.scale.y * p.y) + t.position.x,
                  t.s * (t.scale.x * p.x) + t.c * (t.scale.y * p.y) + t.position.y, 0.0f);
    }
    case Map::Transform3:
        return kTransform3.toMatrix().transformPoint(p);
    }
    return p;
}

struct Row
{
    const char* name;
    Map map;
    std::function<void(Geometry&)> apply;
    std::function<Points(const Geometry&)> before; // the points the routine reads
    std::function<Points(const Geometry&)> after;  // where their images end up
};

// The member pointer is captured by value, so the returned function stays valid after this call.
// The member's type picks the all() overload at compile time.
template <typename Member>
std::function<Points(const Geometry&)> field(Member member)
{
    return [member](const Geometry& g) { return all(g.*member); };
}
} // namespace

TEST(GeometryTransforms, EveryLoopMapsEveryPointInOrder)
{
    // In-place routines read and write the same field. The transformAppend row differs: it reads
    // points2 and finds the images in output, which starts empty.
    const Row rows[] = {
        {"translateRings2", Map::Translate2, [](Geometry& g) { math::translateRings2(g.rings, kOffset2); },
         field(&Geometry::rings), field(&Geometry::rings)},
        {"translate ring", Map::Translate2, [](Geometry& g) { math::translate(g.ring, kOffset2); },
         field(&Geometry::ring), field(&Geometry::ring)},
        {"translate points2", Map::Translate2, [](Geometry& g) { math::translate(g.points2, kOffset2); },
         field(&Geometry::points2), field(&Geometry::points2)},
        {"translate points3", Map::Translate3, [](Geometry& g) { math::translate(g.points3, kOffset3); },
         field(&Geometry::points3), field(&Geometry::points3)},
        {"translate polygon with holes", Map::Translate2, [](Geometry& g) { math::translate(g.polygon, kOffset2); },
         field(&Geometry::polygon), field(&Geometry::polygon)},
        {"translate multipolygon", Map::Translate2, [](Geometry& g) { math::translate(g.multi, kOffset2); },
         field(&Geometry::multi), field(&Geometry::multi)},
        {"translatePolylines3", Map::Translate3, [](Geometry& g) { math::translatePolylines3(g.polylines3, kOffset3); },
         field(&Geometry::polylines3), field(&Geometry::polylines3)},
        {"translateSegments2", Map::Translate2, [](Geometry& g) { math::translateSegments2(g.segments2, kOffset2); },
         field(&Geometry::segments2), field(&Geometry::segments2)},
        {"transformRing2", Map::Transform2, [](Geometry& g) { math::transformRing2(g.ring, kTransform2); },
         field(&Geometry::ring), field(&Geometry::ring)},
        {"transform points2", Map::Transform2, [](Geometry& g) { math::transform(g.points2, kTransform2); },
         field(&Geometry::points2), field(&Geometry::points2)},
        {"transformAppend", Map::Transform2,
         [](Geometry& g) { math::transformAppend(g.points2, kTransform2, g.output); }, field(&Geometry::points2),
         field(&Geometry::output)},
        {"transformRings2 rings", Map::Transform2, [](Geometry& g) { math::transformRings2(g.rings, kTransform2); },
         field(&Geometry::rings), field(&Geometry::rings)},
        {"transformRings2 line strings", Map::Transform2,
         [](Geometry& g) { math::transformRings2(g.lines, kTransform2); }, field(&Geometry::lines),
         field(&Geometry::lines)},
        {"transformSegments2", Map::Transform2,
         [](Geometry& g) { math::transformSegments2(g.segments2, kTransform2); }, field(&Geometry::segments2),
         field(&Geometry::segments2)},
        {"transform points3", Map::Transform3, [](Geometry& g) { math::transform(g.points3, kTransform3); },
         field(&Geometry::points3), field(&Geometry::points3)},
        {"transformPolylines3", Map::Transform3,
         [](Geometry& g) { math::transformPolylines3(g.polylines3, kTransform3); }, field(&Geometry::polylines3),
         field(&Geometry::polylines3)},
        {"transformPolygons3 with holes", Map::Transform3,
         [](Geometry& g) { math::transformPolygons3(g.polygons3, kTransform3); }, field(&Geometry::polygons3),
         field(&Geometry::polygons3)},
        {"transformSegments3", Map::Transform3,
         [](Geometry& g) { math::transformSegments3(g.segments3, kTransform3); }, field(&Geometry::segments3),
         field(&Geometry::segments3)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh sample for each row, since the routines change it and one row must not feed the
        // next.
        Geometry g;
        // Has to be taken before apply(), which overwrites these points in most rows.
        const Points before = row.before(g);
        // Keeps the loop below from passing on nothing. The smallest samples give exactly three
        // points, such as polylines3 with 2 + 0 + 1.
        ASSERT_GE(before.size(), 3u);
        row.apply(g);
        const Points after = row.after(g);
        // Guards the indexing of after below. A failure here leaves the whole test, so later rows
        // do not run.
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
        {
            const V3 want = expected(row.map, before[i]);
            // The matrix used for the expected 3D image may round differently from the routine,
            // hence the tolerance. The other maps are compared with ==, so expected() must keep
            // its order of float operations.
            if (row.map == Map::Transform3)
                EXPECT_TRUE(after[i].equals(want, 1e-5f)) << i << ": " << after[i].toString() << " vs " << want.toString();
            else
                EXPECT_EQ(after[i], want) << i << ": " << after[i].toString() << " vs " << want.toString();
        }

        // Empty containers stay empty.
        Geometry empty;
        empty.clear();
        row.apply(empty);
        EXPECT_TRUE(row.after(empty).empty());
    }
}

TEST(GeometryTransforms, QuarterTurnWithScaleAndLift)
{
    Transform2 t;
    t.position = V2(1.0f, 2.0f);
    t.s = 1.0f;
    t.c = 0.0f;
    t.scale = V2(2.0f, 1.0f);
    Ring2f ring{{1, 0}, {0, 1}};
    // Scaling comes before the turn: (1, 0) becomes (2, 0), then (0, 2), then (1, 4). Turning
    // first would give (1, 3).
    math::transformRing2(ring, t);
    EXPECT_EQ(ring, (Ring2f{{1, 4}, {0, 2}}));

    const Transform3 lift(V3(0, 0, 5), math::Quaternion::IDENTITY, V3(1, 1, 1));
    std::vector<Polygon3> polygons = Geometry().polygons3;
    math::transformPolygons3(polygons, lift);
    // Only z changes, by 5. A hole of the first polygon and the outer ring of the second show that
    // both loops go all the way through.
    EXPECT_EQ(polygons[0].inners[0], (Ring3f{{1, 1, 5}, {2, 1, 5}, {2, 2, 5}}));
    EXPECT_EQ(polygons[1].outer, (Ring3f{{0, 0, 6}, {0, 3, 6}, {3, 3, 6}}));
}

TEST(GeometryTransforms, AppendLeavesItsInputUnchanged)
{
    const std::vector<V2> input{{1, 0}, {0, 1}, {2, 2}};
    std::vector<V2> output{{-7, -7}};
    math::transformAppend(input, kTransform2, output);
    EXPECT_EQ(input, (std::vector<V2>{{1, 0}, {0, 1}, {2, 2}}));
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[0], V2(-7, -7));
    // The existing element shifts the images by one, so index 3 holds the image of input[2].
    EXPECT_EQ(output[3], kTransform2.transformPoint(V2(2, 2)));

    // Into itself: the original points stay and their images follow. Without
    // care the appends would move the points being read.
    std::vector<V2> same = input;
    // Asks for no spare capacity, so that appending has to reallocate while the same vector is
    // being read.
    same.shrink_to_fit();
    math::transformAppend(same, kTransform2, same);
    // Six means that only the three original points were read, not the images added during the
    // call.
    ASSERT_EQ(same.size(), 6u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(same[i], input[i]);
        EXPECT_EQ(same[i + 3], kTransform2.transformPoint(input[i]));
    }
}
