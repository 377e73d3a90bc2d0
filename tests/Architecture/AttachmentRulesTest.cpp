/*
 * Checks the rules that decide which side of an object meets a surface and how the object is
 * turned to fit it. The functions under test are static and work on plain values, so no storey or
 * object is built. The tests follow the order of the calculation: side codes and their normals,
 * then the side closest to a direction, then the side chosen for a constraint type, and last the
 * rotation that brings that side onto the surface normal. Most are tables of named cases, and the
 * name is printed when a case fails.
 */
#include "Architecture/Object.h"
#include "Math/AABB3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using arch::EObjectSide;
using arch::Object;
using math::Quaternion;
using V3 = math::Vector3<float>;

namespace
{
// In the order of the side codes 0 to 5. The order matters, because closestAxisDirection settles a
// tie in favour of the side listed first.
const std::vector<EObjectSide> ALL_SIDES = {arch::eObjectSideLeft,  arch::eObjectSideRight,
                                            arch::eObjectSideFront, arch::eObjectSideBack,
                                            arch::eObjectSideBottom, arch::eObjectSideTop};
// 1 m wide, 0.2 m deep and 1.2 m high, with the origin in the middle of the bottom face.
const math::AABB3 WINDOW_BOX(V3(-0.5f, -0.1f, 0.0f), V3(0.5f, 0.1f, 1.2f));

Quaternion turn(const V3& axis, float degrees)
{
    return Quaternion::fromAxisAngle(axis, degrees * 3.14159265f / 180.0f);
}

TEST(AttachmentRules, AxisCodesHaveTheirFaceNormalsAndTexts)
{
    // The index is the side code, so each axis takes two codes, negative direction first. Left is
    // -X, Front is -Y and Bottom is -Z.
    const V3 normals[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const char* const names[] = {"Left", "Right", "Front", "Back", "Bottom", "Top"};
    for (int code = 0; code < 6; ++code)
    {
        EXPECT_EQ(math::AABB3::axisNormal(code), normals[code]) << code;
        EXPECT_STREQ(arch::objectSideName(static_cast<EObjectSide>(code)), names[code]);
    }
    // Codes outside 0 to 5 give the zero vector, on both sides of the range.
    for (int code : {-1, 6, 7, 255})
        EXPECT_EQ(math::AABB3::axisNormal(code), V3::ZERO) << code;
    EXPECT_STREQ(arch::objectSideName(arch::eObjectSideInvalid), "Invalid");
    EXPECT_STREQ(arch::objectSideName(static_cast<EObjectSide>(200)), "Invalid");

    EXPECT_STREQ(arch::constraintTypeName(arch::ConstraintTypeWallCollision), "WallCollision");
    EXPECT_STREQ(arch::constraintTypeName(arch::ConstraintTypeWallAttached), "WallAttached");
    EXPECT_STREQ(arch::constraintTypeName(arch::eConstraintTypeDormer), "Dormer");
    // Unlike the side names, which fall back to "Invalid", an unknown constraint type gives an
    // empty text.
    EXPECT_STREQ(arch::constraintTypeName(static_cast<arch::EConstraintType>(11)), "");
    EXPECT_STREQ(arch::constraintTypeName(static_cast<arch::EConstraintType>(-1)), "");
}

TEST(AttachmentRules, ClosestAxisIsTheFirstOfTheSmallestAngle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        V3 direction;
        std::vector<EObjectSide> codes;
        EObjectSide expected;
    };
    // Length does not matter, only the angle: {0, -5, 1} is closest to -Y. A side is returned even
    // if none fits well: +Z is 90 degrees from Left and 180 from Bottom, so Left wins. A zero
    // direction ties with every side and gives the first one listed. With NaN no comparison
    // succeeds, so the result is Invalid, as it is for an empty list.
    const Case cases[] = {
        {"tie between +X and +Y", {1, 1, 0}, ALL_SIDES, arch::eObjectSideRight},
        {"tie, +Y listed first", {1, 1, 0}, {arch::eObjectSideBack, arch::eObjectSideRight}, arch::eObjectSideBack},
        {"unnormalised", {0, -5, 1}, ALL_SIDES, arch::eObjectSideFront},
        {"only unfitting codes", {0, 0, 1}, {arch::eObjectSideLeft, arch::eObjectSideBottom}, arch::eObjectSideLeft},
        {"zero direction", {0, 0, 0}, {arch::eObjectSideTop, arch::eObjectSideLeft}, arch::eObjectSideTop},
        {"no codes", {1, 0, 0}, {}, arch::eObjectSideInvalid},
        {"NaN direction", {nan, 0, 1}, ALL_SIDES, arch::eObjectSideInvalid},
    };
    // Cast to int so that a failure prints the numbers of the sides.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(Object::closestAxisDirection(c.direction, c.codes)), static_cast<int>(c.expected))
            << c.name;
}

TEST(AttachmentRules, AttachmentAxisFollowsTheConstraintType)
{
    const V3 floor(0, 0, 1);
    const V3 ceiling(0, 0, -1);
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        V3 normal;
        Quaternion rotation;
        EObjectSide expected;
    };
    // For WallCollision the side is the one that faces along the normal after the object's
    // rotation: with a quarter turn about Z, the object's -Y points to +X, so a wall facing +X
    // gives Front. Wall objects give Back whatever their rotation, except under a ceiling, where
    // it is Bottom. A normal 0.0009 off straight down still counts as a ceiling. Ceiling lamps,
    // holes, chimneys and dormers give Bottom on whatever surface is listed here.
    const Case cases[] = {
        {"lamp on a floor", arch::ConstraintTypeWallCollision, floor, Quaternion::IDENTITY, arch::eObjectSideTop},
        {"lamp upside down", arch::ConstraintTypeWallCollision, floor, turn({1, 0, 0}, 180), arch::eObjectSideBottom},
        {"turned lamp at a wall", arch::ConstraintTypeWallCollision, {1, 0, 0}, turn({0, 0, 1}, 90),
         arch::eObjectSideFront},
        {"window, wall +X", arch::ConstraintTypeWall, {1, 0, 0}, Quaternion::IDENTITY, arch::eObjectSideBack},
        {"window, wall -Y", arch::ConstraintTypeWall, {0, -1, 0}, turn({0, 0, 1}, 30), arch::eObjectSideBack},
        {"window, floor", arch::ConstraintTypeWall, floor, Quaternion::IDENTITY, arch::eObjectSideBack},
        {"window, ceiling", arch::ConstraintTypeWall, ceiling, Quaternion::IDENTITY, arch::eObjectSideBottom},
        {"window, nearly a ceiling", arch::ConstraintTypeWall, {0.0009f, 0, -1}, Quaternion::IDENTITY,
         arch::eObjectSideBottom},
        {"shelf, ceiling", arch::ConstraintTypeWallAttached, ceiling, Quaternion::IDENTITY, arch::eObjectSideBottom},
        {"ceiling lamp on a wall", arch::ConstraintTypeRoomCeiling, {1, 0, 0}, Quaternion::IDENTITY,
         arch::eObjectSideBottom},
        {"hole", arch::ConstraintTypeHole, floor, Quaternion::IDENTITY, arch::eObjectSideBottom},
        {"chimney", arch::eConstraintTypeChimney, {1, 0, 0}, Quaternion::IDENTITY, arch::eObjectSideBottom},
        {"dormer", arch::eConstraintTypeDormer, floor, Quaternion::IDENTITY, arch::eObjectSideBottom},
        {"roof, NaN normal", arch::ConstraintTypeRoof, {std::nanf(""), 0, 0}, Quaternion::IDENTITY,
         arch::eObjectSideInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(Object::getAttachmentAxis(c.normal, c.rotation, c.type)), static_cast<int>(c.expected))
            << c.name;
}

TEST(AttachmentRules, AttachmentRotationTurnsTheAxisOntoTheNormal)
{
    // Yaw first (+Y towards the normal's horizontal part), then the tilt
    // about the axis perpendicular to both.
    const Quaternion quarterRight(std::sqrt(0.5f), 0.0f, 0.0f, -std::sqrt(0.5f));
    // The earlier tilt of 40 degrees must leave no trace: the result is a pure turn of -90 degrees
    // about Z, which takes +Y to +X.
    const Quaternion window = Object::computeAttachmentRotation({1, 0, 0}, turn({1, 1, 0}, 40), WINDOW_BOX,
                                                                arch::eObjectSideBack, arch::ConstraintTypeWall);
    EXPECT_NEAR(window.w, quarterRight.w, 1e-6f);
    EXPECT_NEAR(window.z, quarterRight.z, 1e-6f);
    EXPECT_NEAR(window.x, 0.0f, 1e-6f);
    EXPECT_NEAR(window.y, 0.0f, 1e-6f);

    struct Case
    {
        EObjectSide axis;
        V3 normal;
    };
    // The normals have length 1 (0.6 and 0.8 give 0.36 + 0.64), so they can be compared with the
    // turned axis directly. The first case is a half turn and the fifth needs no turn; in both,
    // axis and normal are parallel, and their cross product gives no axis to turn about.
    const Case cases[] = {
        {arch::eObjectSideBack, {0, -1, 0}}, {arch::eObjectSideBack, {0.6f, 0.8f, 0}},
        {arch::eObjectSideBack, {0.6f, 0, 0.8f}}, {arch::eObjectSideTop, {1, 0, 0}},
        {arch::eObjectSideTop, {0, 0, 1}},     {arch::eObjectSideLeft, {0, 1, 0}},
        {arch::eObjectSideFront, {-0.6f, 0, -0.8f}},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Object::computeAttachmentRotation(c.normal, turn({0, 0, 1}, 25), WINDOW_BOX, c.axis,
                                                               arch::ConstraintTypeWallCollision);
        // Compares where the axis ends up and not the quaternion, so a spin about the normal would
        // not be noticed here. The window above is the case that fixes the whole rotation.
        const V3 turnedAxis = q.rotate(math::AABB3::axisNormal(c.axis));
        EXPECT_TRUE(turnedAxis.equals(c.normal, 1e-5f))
            << arch::objectSideName(c.axis) << " onto " << c.normal.toString() << " gives " << turnedAxis.toString();
        // A quaternion whose length drifts from 1 is no longer a pure rotation.
        EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
    }
}

TEST(AttachmentRules, CeilingAndBottomAxisKeepTheRotation)
{
    const Quaternion yaw = turn({0, 0, 1}, 30);
    // A yaw with a tilt on top, so that keeping everything and keeping only the yaw give different
    // results.
    const Quaternion tilted = yaw * turn({1, 0, 0}, 20);
    struct Case
    {
        const char* name;
        arch::EConstraintType type;
        V3 normal;
        EObjectSide axis;
        Quaternion expected;
    };
    // Holes and dormers under a ceiling lose the tilt and keep the yaw of 30 degrees, about w =
    // 0.966 and z = 0.259; for the dormer this holds even with Back as the axis. The other cases,
    // all with the Bottom axis, return the rotation unchanged, including a hole on a floor.
    const Case cases[] = {
        {"hole under a ceiling", arch::ConstraintTypeHole, {0, 0, -1}, arch::eObjectSideBottom, yaw},
        {"dormer under a ceiling, any axis", arch::eConstraintTypeDormer, {0, 0, -1}, arch::eObjectSideBack, yaw},
        {"hole on a floor", arch::ConstraintTypeHole, {0, 0, 1}, arch::eObjectSideBottom, tilted},
        {"ceiling lamp", arch::ConstraintTypeRoomCeiling, {0, 0, -1}, arch::eObjectSideBottom, tilted},
        {"window under a ceiling", arch::ConstraintTypeWall, {0, 0, -1}, arch::eObjectSideBottom, tilted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Quaternion q = Object::computeAttachmentRotation(c.normal, tilted, WINDOW_BOX, c.axis, c.type);
        // Comparing the components also fixes the sign: the negated quaternion means the same
        // rotation but would fail.
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
    }
}
} // namespace
