/*
 * Picks a single renderable along the ray through a pixel of the test viewport and checks which
 * one comes back and where it was hit. Each case fills a render list with fixture items, whose
 * meshes must outlive the pick, and casts from a camera at the origin. The tests cover the hit
 * point against an analytic one, the choice between candidates, and geometry that must be missed.
 */
#include "PickFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using engine3D::PickLayer;
using engine3D::Renderable;
using engine3D::RenderList;
using namespace picktest;

namespace
{
const auto acceptAll = [](Renderable*) { return true; };

// A null hit asks for the renderable alone.
Renderable* pick(CameraRig& rig, RenderList<Renderable>& list, int x, int y, Vec* hit = nullptr,
                 const std::function<bool(Renderable*)>& accept = acceptAll)
{
    return PickLayer::pickRay(list, rig.camera, x, y, kWidth, kHeight, accept, hit);
}
} // namespace

// Face-on triangles at known distances: the hit distance is the world
// distance along the unit ray, also through a scaled and moved model matrix,
// and small triangles are hit as surely as large ones.
TEST(PickRay, FaceOnHitIsTheAnalyticPoint)
{
    struct Case
    {
        const char* name;
        int x, y;
        std::vector<Vec> triangle; // model space
        math::Matrix4 matrix;
    };
    // No matrix here rotates, so every triangle keeps a constant z and the check can use a single
    // plane. For "scaled up", z = -1 becomes -4.
    const Case cases[] = {
        {"one metre at five metres", 400, 300, triangleAround(0, 0, -5, 1), math::Matrix4::IDENTITY},
        {"ten centimetres at one metre", 400, 300, triangleAround(0, 0, -1, 0.05f), math::Matrix4::IDENTITY},
        {"one millimetre at half a metre", 400, 300, triangleAround(0, 0, -0.5f, 0.0005f), math::Matrix4::IDENTITY},
        {"scaled down and moved", 400, 300, triangleAround(0, 0, 0, 1),
         transformMatrix(Vec(0, 0, -3), Vec(0.01f, 0.01f, 0.01f))},
        {"scaled up", 400, 300, triangleAround(0, 0, -1, 1), transformMatrix(Vec(0, 0, 0), Vec(4, 4, 4))},
        {"off centre", 100, 50, triangleAround(0, 0, -10, 30), math::Matrix4::IDENTITY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CameraRig rig;
        Item item("item", c.triangle, {}, c.matrix);
        RenderList<Renderable> list;
        list.push(&item.renderable);

        // The analytic hit: the plane z = zPlane (world) along the camera ray.
        const float ndcX = 2.0f * float(c.x) / kWidth - 1.0f;
        // Pixel rows grow downward but device y grows upward, hence the flip: y = 50 gives 2 * 550
        // / 600 - 1 = 0.833.
        const float ndcY = 2.0f * float(kHeight - c.y) / kHeight - 1.0f;
        const float t = std::tan(rig.camera.getFieldOfView() / 2.0f);
        // The ray in camera space, scaled so that half the view height is 1. Pixel (100, 50) has
        // ndcX -0.75, which the 4:3 aspect ratio turns into x = -1. The camera is not moved, so
        // this is also the world direction.
        Vec direction(rig.camera.getAspectRatio() * ndcX, ndcY, -1.0f / t);
        direction = direction * (1.0f / direction.length());
        const float zPlane = c.matrix.transformPoint(c.triangle[0]).z;
        // Both values are negative ahead of the camera, so the distance is positive, and the unit
        // direction makes it a world length.
        const float distance = zPlane / direction.z;
        const Vec expected = direction * distance;

        // No expected point lies here, so a pick that left hit unwritten would fail the checks
        // below.
        Vec hit(-99, -99, -99);
        EXPECT_EQ(pick(rig, list, c.x, c.y, &hit), &item.renderable);
        EXPECT_NEAR(hit.x, expected.x, 1e-5f * std::max(1.0f, distance));
        EXPECT_NEAR(hit.y, expected.y, 1e-5f * std::max(1.0f, distance));
        EXPECT_NEAR(hit.z, expected.z, 1e-5f * std::max(1.0f, distance));
        EXPECT_NEAR((hit - Vec(0, 0, 0)).length(), distance, 1e-5f * std::max(1.0f, distance));
    }
}

// The accept function alone decides who takes part; among equal distances
// the first in list order wins, and only a strictly nearer hit replaces it.
TEST(PickRay, ListOrderAndAcceptDecide)
{
    CameraRig rig;
    Item first("first", triangleAround(0, 0, -5, 1));
    Item second("second", triangleAround(0, 0, -5, 1));
    Item nearer("nearer", triangleAround(0, 0, -4, 1));
    // The nearest of the four, so it must win once accepted although its pickable flag is off: the
    // ray pick leaves that flag to the accept function.
    Item hidden("not pickable", triangleAround(0, 0, -3, 1));
    hidden.renderable.setPickable(false);

    struct Case
    {
        const char* name;
        std::vector<Renderable*> list;
        std::function<bool(Renderable*)> accept;
        const Renderable* expected;
    };
    const auto refuse = [](const Renderable* refused) {
        return [refused](Renderable* r) { return r != refused; };
    };
    const Case cases[] = {
        {"tie: first wins", {&first.renderable, &second.renderable}, acceptAll, &first.renderable},
        {"tie, reversed", {&second.renderable, &first.renderable}, acceptAll, &second.renderable},
        {"nearer later wins", {&first.renderable, &nearer.renderable}, acceptAll, &nearer.renderable},
        {"refused nearer", {&first.renderable, &nearer.renderable}, refuse(&nearer.renderable), &first.renderable},
        {"not pickable but accepted", {&first.renderable, &hidden.renderable}, acceptAll, &hidden.renderable},
        {"nothing accepted", {&first.renderable}, [](Renderable*) { return false; }, nullptr},
        {"empty list", {}, acceptAll, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // listOf appends, so each case needs a fresh list.
        RenderList<Renderable> list;
        listOf(list, c.list);
        EXPECT_EQ(pick(rig, list, 400, 300, nullptr, c.accept), c.expected);
    }
}

// What the ray pick must not hit, each with a triangle right on the ray.
TEST(PickRay, NoHit)
{
    struct Case
    {
        const char* name;
        std::vector<Vec> points;
        std::vector<uint16_t> indices;
        math::Matrix4 matrix;
        int32_t mode;
    };
    const std::vector<Vec> onRay = triangleAround(0, 0, -5, 1);
    // Spans x from 2.5 to 3.5, clear of the ray along x = y = 0. The on-ray vertices follow as 3,
    // 4 and 5, so the indices 0 to 4 stop one short of the triangle that would be hit.
    std::vector<Vec> withOffRay = triangleAround(3, 3, -5, 0.5f);
    withOffRay.insert(withOffRay.end(), onRay.begin(), onRay.end());
    // The edge-on triangle lies in the plane x = 0, which contains the ray, so there is no single
    // crossing point. The singular matrix flattens z to 0 and has no inverse. The triangle at z =
    // 5 would be met only at distance -5.
    const Case cases[] = {
        {"lines", onRay, {0, 1, 2}, math::Matrix4::IDENTITY, 1},
        {"singular matrix", onRay, {0, 1, 2}, transformMatrix(Vec(0, 0, 0), Vec(1, 1, 0)), 4},
        {"trailing incomplete triangle", withOffRay, {0, 1, 2, 3, 4}, math::Matrix4::IDENTITY, 4},
        {"index past the vertices", onRay, {0, 1, 7}, math::Matrix4::IDENTITY, 4},
        {"edge-on", {Vec(0, -1, -4), Vec(0, 1, -4), Vec(0, 0, -6)}, {0, 1, 2}, math::Matrix4::IDENTITY, 4},
        {"degenerate", {Vec(0, 0, -5), Vec(0, 0, -5), Vec(0, 0, -5)}, {0, 1, 2}, math::Matrix4::IDENTITY, 4},
        {"behind the camera", triangleAround(0, 0, 5, 1), {0, 1, 2}, math::Matrix4::IDENTITY, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CameraRig rig;
        Item item("item", c.points, c.indices, c.matrix, c.mode);
        RenderList<Renderable> list;
        list.push(&item.renderable);
        Vec hit(7, 7, 7);
        EXPECT_EQ(pick(rig, list, 400, 300, &hit), nullptr);
        // A miss must leave the caller's point untouched.
        EXPECT_EQ(hit, Vec(7, 7, 7));
    }
}
