/*
 * Checks the float math types against hand-worked results and against each other. Quaternions,
 * matrices and transforms describe the same motion in several forms, so many tests send one input
 * down two paths, such as a composed transform and a product of matrices, and compare the ends
 * within a tolerance. Exact comparison is kept for results that involve no rounding and for
 * sentinel values such as the zero matrix or an empty box. Random cases draw from generators with
 * fixed seeds local to each test, so no state passes between tests.
 */
#include "Math/AABB2.h"
#include "Math/AABB3.h"
#include "Math/Constants.h"
#include "Math/Matrix4.h"
#include "Math/Plane.h"
#include "Math/Quaternion.h"
#include "Math/Transform2.h"
#include "Math/Transform3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

using math::AABB3;
using math::Matrix4;
using math::Plane;
using math::Quaternion;
using math::Transform3;
using V3 = math::Vector3<float>;

namespace
{
constexpr float kPi = math::Constants<float>::PI;

Quaternion aboutZ(float angle)
{
    return Quaternion::fromAxisAngle(V3(0, 0, 1), angle);
}

// Four independent normal draws, scaled to length one, favour no direction, so rotations are
// spread evenly. The order in which the constructor arguments are evaluated is unspecified, so one
// seed may give different quaternions on different compilers.
Quaternion randomUnitQuaternion(std::mt19937& rng)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    Quaternion q(n(rng), n(rng), n(rng), n(rng));
    return q * (1.0f / q.length());
}

// Compares component by component, so q and -q count as different although they rotate alike.
// Callers must know which sign to expect.
void expectNear(const Quaternion& a, const Quaternion& b, float tol)
{
    EXPECT_NEAR(a.w, b.w, tol);
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const V3& a, const V3& b, float tol)
{
    EXPECT_TRUE(a.equals(b, tol)) << a.toString() << " vs " << b.toString();
}

void expectNear(const Matrix4& a, const Matrix4& b, float tol)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}
} // namespace

TEST(Quaternion, ProductRotationAndMatrix)
{
    // A quaternion holds half the angle: the cosine and sine of 45 degrees make a turn of 90
    // degrees about z.
    const Quaternion q(std::cos(kPi / 4), 0, 0, std::sin(kPi / 4));
    EXPECT_EQ(Quaternion::IDENTITY * q, q);
    EXPECT_EQ(q * Quaternion::IDENTITY, q);
    expectNear(q.rotate(V3(1, 0, 0)), V3(0, 1, 0), 1e-6f);

    const std::array<float, 9> m = q.toMatrix3();
    // The first three elements are the image of the x axis, here +y, and the next three that of
    // the y axis, here -x.
    const float expected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
    expectNear(Quaternion::fromMatrix(m), q, 1e-6f);

    // q1 * q2 applies q2 first: x about z by 90 deg, then about x by 90 deg.
    const Quaternion qx = Quaternion::fromAxisAngle(V3(1, 0, 0), kPi / 2);
    expectNear((qx * q).rotate(V3(1, 0, 0)), V3(0, 0, 1), 1e-6f);

    // The zero quaternion has no inverse and comes back as zero instead of dividing by its length.
    // Otherwise the inverse divides by the squared length: 2 / 4 = 0.5.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).inverse(), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(Quaternion(2, 0, 0, 0).inverse(), Quaternion(0.5f, 0, 0, 0));
}

TEST(Quaternion, FromMatrixInvertsToMatrixForRandomRotations)
{
    std::mt19937 rng(12);
    for (int i = 0; i < 10000; ++i)
    {
        const Quaternion q = randomUnitQuaternion(rng);
        const Quaternion back = Quaternion::fromMatrix(q.toMatrix3());
        // The matrix is the same for q and -q, so fromMatrix may return either. A negative dot
        // product reveals the opposite sign, which is undone before subtracting.
        const float sign = back.dot(q) < 0.0f ? -1.0f : 1.0f;
        const Quaternion d = back * sign + (-q);
        ASSERT_LT(std::max({std::abs(d.w), std::abs(d.x), std::abs(d.y), std::abs(d.z)}), 1e-5f)
            << "case " << i << ": " << q.toString() << " gave " << back.toString();
    }
}

TEST(Quaternion, Text)
{
    // A zero turn has no axis of its own; the text then shows the x axis.
    EXPECT_EQ(Quaternion::IDENTITY.toString(),
              "w:1.000000000,x:0.000000000,y:0.000000000,z:0.000000000 axis (1.000000000,0.000000000,0.000000000) "
              "angle 0.000000 deg");
    const std::string text = aboutZ(kPi / 2).toString();
    // Only leading digits are matched, because the last ones depend on rounding.
    EXPECT_NE(text.find("axis (0.000000000,0.000000000,0.99999"), std::string::npos) << text;
    EXPECT_NE(text.find("angle 90.0000"), std::string::npos) << text;
}

TEST(Matrix4, InverseOfRandomMatricesAndSingularOnes)
{
    EXPECT_EQ(Matrix4::IDENTITY.inverse(0.0f), Matrix4::IDENTITY);
    Matrix4 zeroRow = Matrix4::IDENTITY;
    for (size_t c = 0; c < 4; ++c)
        zeroRow.at(2, c) = 0.0f;
    // A singular matrix yields the zero matrix as its inverse, which callers can test for since no
    // real inverse is zero.
    EXPECT_EQ(zeroRow.inverse(0.0f), Matrix4::ZERO);
    EXPECT_EQ(Matrix4::ZERO.inverse(0.0f), Matrix4::ZERO);

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    int tested = 0;
    while (tested < 1000)
    {
        Matrix4 m;
        for (float& e : m.m)
            e = u(rng);
        // Keep the condition reasonable so that float precision can meet 1e-4.
        for (size_t i = 0; i < 4; ++i)
            m.at(i, i) += 4.0f;
        const Matrix4 inv = m.inverse(1e-6f);
        ASSERT_NE(inv, Matrix4::ZERO);
        expectNear(m * inv, Matrix4::IDENTITY, 1e-4f);
        expectNear(inv * m, Matrix4::IDENTITY, 1e-4f);
        ++tested;
    }
}

TEST(Transform3, MatrixAndComposition)
{
    EXPECT_EQ(Transform3().toMatrix(), Matrix4::IDENTITY);
    const Matrix4 scaled = Transform3(V3(1, 2, 3), Quaternion::IDENTITY, V3(2, 2, 2)).toMatrix();
    // The translation sits in elements 12 to 14, and the scale is on the diagonal.
    const Matrix4 expected = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}};
    EXPECT_EQ(scaled, expected);

    const Transform3 a(V3(1, 0, 0), aboutZ(kPi / 2), V3(2, 2, 2));
    const Transform3 b(V3(1, 0, 0), Quaternion::IDENTITY, V3(3, 3, 3));
    const Transform3 ab = a * b;
    // b's position (1, 0, 0) is scaled by a to (2, 0, 0), turned to (0, 2, 0), then moved by (1,
    // 0, 0) to (1, 2, 0).
    expectNear(ab.position, V3(1, 2, 0), 1e-6f);
    expectNear(ab.rotation, aboutZ(kPi / 2), 1e-7f);
    EXPECT_EQ(ab.scale, V3(6, 6, 6));

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    std::uniform_real_distribution<float> s(0.2f, 3.0f);
    for (int i = 0; i < 500; ++i)
    {
        // The left transform needs a uniform scale. An uneven one applied after tb's rotation
        // would shear, which a position, rotation and scale cannot express, so the product would
        // no longer match the matrices. The right transform's scale acts first and may be uneven.
        const float k = s(rng);
        const Transform3 ta(V3(u(rng), u(rng), u(rng)), randomUnitQuaternion(rng), V3(k, k, k));
        const Transform3 tb(V3(u(rng), u(rng), u(rng)), randomUnitQuaternion(rng), V3(s(rng), s(rng), s(rng)));
        expectNear((ta * tb).toMatrix(), ta.toMatrix() * tb.toMatrix(), 1e-4f * 10.0f);
        const V3 p(u(rng), u(rng), u(rng));
        expectNear((ta * tb).transformPoint(p), ta.transformPoint(tb.transformPoint(p)), 1e-3f);
        expectNear(ta.toMatrix().transformPoint(p), ta.transformPoint(p), 1e-4f);
    }
}

TEST(Transform3, EqualityComparesRotationBits)
{
    Transform3 a;
    Transform3 b;
    EXPECT_EQ(a, b);
    // Negative zero equals zero as a number but differs in its sign bit, so this alone makes the
    // transforms unequal.
    b.rotation.x = -0.0f;
    EXPECT_NE(a, b);
    b = a;
    b.position.x = -0.0f; // positions compare by value
    EXPECT_EQ(a, b);
}

TEST(Transform3, Interpolation)
{
    const Transform3 a(V3(0, 0, 0), aboutZ(0.2f), V3(1, 1, 1));
    const Transform3 b(V3(2, 4, 6), aboutZ(1.4f), V3(3, 3, 3));
    for (bool slerp : {true, false})
    {
        const Transform3 at0 = a.interpolate(b, 0.0f, slerp);
        EXPECT_EQ(at0.position, a.position);
        EXPECT_EQ(at0.scale, a.scale);
        expectNear(at0.rotation, a.rotation, 1e-6f);
        const Transform3 at1 = a.interpolate(b, 1.0f, slerp);
        expectNear(at1.rotation, b.rotation, 1e-6f);
        const Transform3 half = a.interpolate(b, 0.5f, slerp);
        EXPECT_EQ(half.position, V3(1, 2, 3));
        // Halfway between 0.2 and 1.4 is 0.8. Both blends agree here by symmetry; at other
        // fractions a normalised linear blend would drift from the even-speed one.
        expectNear(half.rotation, aboutZ(0.8f), 1e-5f);
        // Identical rotations stay as they are.
        EXPECT_EQ(a.interpolate(Transform3(V3(0.0f), a.rotation, V3(1.0f)), 0.3f, true).rotation, a.rotation);
    }

    // q and -q are the same rotation: both blends stay on it.
    const Quaternion q = Quaternion::fromAxisAngle(V3(0.6f, 0, 0.8f), 1.0f);
    const Transform3 pa(V3(0.0f), q, V3(1.0f));
    const Transform3 pb(V3(0.0f), -q, V3(1.0f));
    // Blending without first aligning the signs would give 0.5 q - 0.5 q = 0, which cannot be
    // normalised.
    expectNear(pa.interpolate(pb, 0.5f, false).rotation, q, 1e-6f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    {
        const Quaternion r = pa.interpolate(pb, t, true).rotation;
        EXPECT_NEAR(r.length(), 1.0f, 1e-5f) << t;
        // The absolute value accepts q or -q, as either is the same rotation.
        EXPECT_NEAR(std::abs(r.dot(q)), 1.0f, 1e-5f) << t;
    }
    // Nearly antipodal and nearly equal pairs give unit results too.
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; ++i)
    {
        const Quaternion r = randomUnitQuaternion(rng);
        Quaternion near = r * (i % 2 ? -1.0f : 1.0f);
        // The nudge keeps the pair from being exactly equal or opposite. It also leaves this input
        // slightly off unit length, hence the looser tolerance below.
        near.x += 1e-4f;
        const Quaternion m = Transform3(V3(0.0f), r, V3(1.0f)).interpolate(Transform3(V3(0.0f), near, V3(1.0f)), 0.7f, true).rotation;
        ASSERT_NEAR(m.length(), 1.0f, 1e-3f) << i;
    }
}

TEST(Transform3, LookAt)
{
    Transform3 t;
    t.scale = V3(2, 2, 2);
    // Looking from +z towards the origin is looking along -z, the direction an unrotated transform
    // already faces. The scale must survive the call.
    t.lookAt(V3(0, 0, 5), V3(0, 0, 0), V3(0, 1, 0));
    expectNear(t.rotation, Quaternion::IDENTITY, 1e-7f);
    EXPECT_EQ(t.position, V3(0, 0, 5));
    EXPECT_EQ(t.scale, V3(2, 2, 2));

    // Local -z looks at the target.
    t.lookAt(V3(3, 0, 0), V3(0, 0, 0), V3(0, 0, 1));
    expectNear(t.rotation.rotate(V3(0, 0, -1)), V3(-1, 0, 0), 1e-6f);
    expectNear(t.rotation.rotate(V3(0, 1, 0)), V3(0, 0, 1), 1e-6f);

    // Up along the view direction: the right vector falls back to +z.
    t.lookAt(V3(0, 5, 0), V3(0, 0, 0), V3(0, 1, 0));
    expectNear(t.rotation.rotate(V3(1, 0, 0)), V3(0, 0, 1), 1e-6f);
}

TEST(Transform3, PlaneBasisRotation)
{
    EXPECT_EQ(math::computePlaneBasisRotation(V3(0, 0, 1)), Quaternion::IDENTITY);
    // A normal along -z also gets the identity, so it is not turned to +z.
    EXPECT_EQ(math::computePlaneBasisRotation(V3(0, 0, -1)), Quaternion::IDENTITY);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        const V3 n = V3(u(rng), u(rng), u(rng)).normalized(0.1f);
        // A zero vector has no direction to turn, and normals close to the z axis are left out
        // because the identity result above does not bring -z to +z.
        if (n == V3::ZERO || std::abs(n.z) >= 0.999f)
            continue;
        const Quaternion r = math::computePlaneBasisRotation(n);
        expectNear(r.rotate(n), V3(0, 0, 1), 1e-5f);
    }
    std::vector<V3> points = {V3(1, 0, 0), V3(0, 2, 0)};
    math::rotatePoints(points, aboutZ(kPi / 2));
    expectNear(points[0], V3(0, 1, 0), 1e-6f);
    expectNear(points[1], V3(-2, 0, 0), 1e-6f);
    // The list starts with one entry to show that converted points are appended: 1 + 2 = 3
    // entries, with points[1] last.
    std::vector<math::Vector2<float>> flat = {math::Vector2<float>(7, 7)};
    math::toVector2List(points, flat);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0], math::Vector2<float>(7, 7));
    EXPECT_EQ(flat[2].x, points[1].x);
}

TEST(Plane, TransformAndText)
{
    Plane ground(V3(0, 0, 1), 0.0f);
    Matrix4 lift = Matrix4::IDENTITY;
    lift[14] = 2.0f;
    ground.transform(lift);
    EXPECT_EQ(ground.normal, V3(0, 0, 1));
    // Points on the plane satisfy normal · p + d = 0, so lifting it to z = 2 makes d = -2. The
    // text prints the negated value, the distance along the normal.
    EXPECT_EQ(ground.d, -2.0f);
    EXPECT_EQ(ground.toString(), "normal = (0.000000000,0.000000000,1.000000000) distance = 2.000000000");

    // Rotated and scaled: points of the plane stay on it and the normal stays unit.
    const Transform3 t(V3(1, -2, 3), Quaternion::fromAxisAngle(V3(0.6f, 0.8f, 0), 0.7f), V3(2, 0.5f, 3));
    // This plane is x + y + z = 0.5, which the three points below satisfy. Under the uneven scale,
    // a normal transformed like an ordinary direction would no longer be perpendicular to the
    // moved points.
    Plane p(V3(1, 1, 1), V3(0.5f, 0, 0));
    const V3 onPlane[3] = {V3(0.5f, 0, 0), V3(0, 0.5f, 0), V3(1, -1, 0.5f)};
    p.transform(t.toMatrix());
    EXPECT_NEAR(p.normal.length(), 1.0f, 1e-6f);
    for (const V3& q : onPlane)
        EXPECT_NEAR(p.distance(t.transformPoint(q)), 0.0f, 1e-5f);

    Plane singular(V3(0, 0, 1), 1.0f);
    singular.transform(Matrix4::ZERO);
    // With no inverse to use, the normal becomes zero rather than NaN.
    EXPECT_EQ(singular.normal, V3(0, 0, 0));
}

TEST(Boxes, TransformAndPoints)
{
    AABB3 empty;
    empty.transform(Transform3(V3(5, 5, 5), aboutZ(1.0f), V3(2, 2, 2)));
    // The inverted limits mark an empty box and must pass through unchanged; scaling FLT_MAX by 2
    // would overflow to infinity.
    EXPECT_EQ(empty.minimum, V3(FLT_MAX));
    EXPECT_EQ(empty.maximum, V3(-FLT_MAX));
    EXPECT_TRUE(empty.isEmpty());
    // An empty box is not equal even to itself, so emptiness has to be tested with isEmpty.
    EXPECT_NE(empty, empty);

    AABB3 cube(V3(-1, -1, -1), V3(1, 1, 1));
    cube.transform(Transform3(V3(0, 0, 10), aboutZ(kPi / 4), V3(1, 1, 1)));
    const float r2 = std::sqrt(2.0f);
    // Turned by 45 degrees, the corners at distance √2 from the axis land on the x and y axes, so
    // the box grows to enclose them.
    expectNear(cube.minimum, V3(-r2, -r2, 9), 1e-5f);
    expectNear(cube.maximum, V3(r2, r2, 11), 1e-5f);
    EXPECT_EQ(cube, cube);

    using V2 = math::Vector2<float>;
    const math::AABB2 none = math::AABB2::fromPoints({});
    EXPECT_EQ(none.minimum, V2(FLT_MAX, FLT_MAX));
    EXPECT_EQ(none.maximum, V2(-FLT_MAX, -FLT_MAX));
    const math::AABB2 box = math::AABB2::fromPoints({V2(1, 5), V2(-2, 3), V2(0, 7)});
    EXPECT_EQ(box.minimum, V2(-2, 3));
    EXPECT_EQ(box.maximum, V2(1, 7));

    math::Transform2 t2;
    t2.position = V2(1, 1);
    t2.s = 1.0f;
    t2.c = 0.0f;
    t2.scale = V2(2, 3);
    // The point (1, 1) scales to (2, 3), turns to (-3, 2) and moves to (-2, 3).
    EXPECT_EQ(t2.transformPoint(V2(1, 1)), V2(1 - 3, 1 + 2));
}

TEST(Boxes, TransformByMatrixDividesEachCornerByW)
{
    // w = x + 1: the corners at x = 1 shrink by half towards the origin.
    Matrix4 m = Matrix4::IDENTITY;
    m[3] = 1.0f;
    AABB3 box(V3(0, 0, 0), V3(1, 1, 1));
    box.transformByMatrix(m);
    EXPECT_EQ(box.minimum, V3(0, 0, 0));
    // Corner (1, 1, 1) has w = 2 and becomes (0.5, 0.5, 0.5), while (0, 1, 1) has w = 1 and stays,
    // so only the x maximum shrinks.
    EXPECT_EQ(box.maximum, V3(0.5f, 1, 1));

    Matrix4 moved = Matrix4::IDENTITY;
    moved[12] = 3.0f;
    moved[5] = -2.0f;
    AABB3 turned(V3(-1, 1, 2), V3(1, 2, 4));
    turned.transformByMatrix(moved);
    // The factor -2 maps y from 1..2 to -2..-4, so the old maximum supplies the new minimum; the
    // limits must be rebuilt from the moved corners.
    EXPECT_EQ(turned, AABB3(V3(2, -4, 2), V3(4, -2, 4)));

    AABB3 empty;
    empty.transformByMatrix(moved);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.minimum, V3(FLT_MAX));
}
