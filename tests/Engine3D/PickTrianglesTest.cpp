#include "PickFixture.h"

#include "Math/Quaternion.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

using engine3D::PickLayer;
using engine3D::PickRecord;
using engine3D::PickRecordList;
using engine3D::Renderable;
using engine3D::RenderList;
using V4 = math::Vector4<float>;
using namespace picktest;

namespace
{
constexpr int kRadius = 20;
constexpr int kAll = PickRecord::kGridPoints;

int samples(const PickRecord::DepthGrid& depth)
{
    return int(std::count_if(depth.begin(), depth.end(), [](float d) { return d < FLT_MAX; }));
}

std::vector<PickRecordList> sample(CameraRig& rig, RenderList<Renderable>& list, int x, int y,
                                   const std::vector<Renderable*>* excluded = nullptr,
                                   std::function<bool(Renderable*)> skip = nullptr)
{
    std::vector<PickRecordList> output;
    PickLayer::pickTriangles(list, rig.camera, x, y, kWidth, kHeight, kRadius, excluded, std::move(skip), &output);
    return output;
}

// The pixel of grid point (column, row) around the pointer (x, y).
void pixelOf(int x, int y, int column, int row, double& px, double& py)
{
    const double step = 2.0 * kRadius / PickRecord::kGridSide;
    px = x + (column - 30.5) * step;
    py = y - (row - 30.5) * step; // rows grow upward
}
} // namespace

// The pointer sits at the centre of the grid: mapping grid point (30.5,
// 30.5) back through the record's inverse and forward through the camera's
// projection gives the pointer's device coordinates.
TEST(PickTriangles, PointerMapsToDeviceCoordinates)
{
    struct Case
    {
        int x, y;
        float ndcX, ndcY;
    };
    const Case cases[] = {{400, 300, 0, 0}, {0, 0, -1, 1}, {800, 600, 1, -1}, {200, 450, -0.5f, -0.5f}};
    CameraRig rig;
    Item wall("wall", triangleAround(0, 0, -5, 100));
    RenderList<Renderable> list;
    list.push(&wall.renderable);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const std::vector<PickRecordList> output = sample(rig, list, c.x, c.y);
        ASSERT_EQ(output.size(), 1u);
        ASSERT_EQ(output[0].records.size(), 1u);
        const PickRecord& record = output[0].records[0];
        const math::Matrix4& g = record.inverseGridProjection;
        float view[4];
        for (size_t k = 0; k < 4; ++k)
            view[k] = g[k] * 30.5f + g[4 + k] * 30.5f + g[8 + k] * 1.0f + g[12 + k];
        const math::Matrix4& p = rig.camera.getFrustum().projectionMatrix;
        float clip[4];
        for (size_t k = 0; k < 4; ++k)
            clip[k] = p[k] * view[0] + p[4 + k] * view[1] + p[8 + k] * view[2] + p[12 + k] * view[3];
        EXPECT_NEAR(clip[0] / clip[3], c.ndcX, 1e-4f);
        EXPECT_NEAR(clip[1] / clip[3], c.ndcY, 1e-4f);
        EXPECT_TRUE(record.inverseView == math::Matrix4::IDENTITY);
    }
}

// Every sample of a renderable with two overlapping triangles against the
// nearer of the two points GLU's gluProject gives for the camera ray
// through that sample (window z times two is the stored depth).
TEST(PickTriangles, DepthsAgreeWithGluProject)
{
    CameraRig rig;
    const Vec eye(1, 2, 3);
    const math::Quaternion turn = math::Quaternion::fromAxisAngle(Vec(0, 1, 0), 0.3f);
    rig.node.setPosition(eye);
    rig.node.setRotation(turn);
    const Vec forward = turn.rotate(Vec(0, 0, -1));
    const Vec right = turn.rotate(Vec(1, 0, 0));
    const Vec up(0, 1, 0);

    // A large slanted triangle through the point 6 m ahead, and a small
    // face-on one 5 m ahead whose edges cross the pick square.
    const Vec centre = eye + forward * 6.0f;
    Vec normal = -forward + Vec(0.3f, 0.4f, 0.0f);
    normal = normal * (1.0f / normal.length());
    Vec u = normal.cross(up);
    u = u * (1.0f / u.length());
    const Vec v = normal.cross(u);
    const Vec near = eye + forward * 5.0f;
    const std::vector<Vec> points = {
        centre + u * 30.0f, centre - u * 15.0f + v * 26.0f, centre - u * 15.0f - v * 26.0f,
        near - right * 2.0f - up * 2.0f, near + right * 0.05f + up * 0.03f, near - right * 2.0f + up * 2.0f,
    };
    Item item("item", points);
    item.renderable.cullFaceEnabled = false;
    RenderList<Renderable> list;
    list.push(&item.renderable);

    const int x = 400, y = 300;
    const std::vector<PickRecordList> output = sample(rig, list, x, y);
    ASSERT_EQ(output.size(), 1u);
    ASSERT_EQ(output[0].records.size(), 1u);
    const PickRecord::DepthGrid& depth = output[0].records[0].depth;
    EXPECT_EQ(samples(depth), kAll);

    double modelView[16], projection[16];
    const math::Matrix4& view = rig.camera.getViewMatrix();
    const math::Matrix4& projectionMatrix = rig.camera.getFrustum().projectionMatrix;
    for (size_t i = 0; i < 16; ++i)
    {
        modelView[i] = view[i];
        projection[i] = projectionMatrix[i];
    }
    const GLint viewport[4] = {0, 0, kWidth, kHeight};
    int compared = 0;
    for (int row = 0; row < PickRecord::kGridSide; ++row)
    {
        for (int column = 0; column < PickRecord::kGridSide; ++column)
        {
            double px = 0.0, py = 0.0;
            pixelOf(x, y, column, row, px, py);
            const math::Ray ray = rig.camera.unproject(
                math::Vector2<float>(float(2.0 * px / kWidth - 1.0), float(2.0 * (kHeight - py) / kHeight - 1.0)));
            double expected = FLT_MAX;
            bool nearEdge = false;
            for (size_t t = 0; t < points.size(); t += 3)
            {
                const Vec& a = points[t];
                const Vec e1 = points[t + 1] - a, e2 = points[t + 2] - a;
                const Vec n = e1.cross(e2);
                const double along = double(n.dot(a - ray.origin)) / double(n.dot(ray.direction));
                const Vec hit = ray.origin + ray.direction * float(along);
                // Barycentric coordinates of the hit, normalised by the area.
                const double area = n.dot(n);
                const double b1 = (hit - a).cross(e2).dot(n) / area;
                const double b2 = e1.cross(hit - a).dot(n) / area;
                const double b0 = 1.0 - b1 - b2;
                const double inside = std::min({b0, b1, b2});
                if (std::abs(inside) < 1e-3)
                    nearEdge = true;
                if (inside <= 0.0)
                    continue;
                GLdouble wx = 0, wy = 0, wz = 0;
                ASSERT_EQ(gluProject(hit.x, hit.y, hit.z, modelView, projection, viewport, &wx, &wy, &wz), GL_TRUE);
                EXPECT_NEAR(wx, px, 1e-2);
                EXPECT_NEAR(wy, kHeight - py, 1e-2);
                expected = std::min(expected, 2.0 * wz);
            }
            if (nearEdge)
                continue;
            ++compared;
            const float got = depth[size_t(row * PickRecord::kGridSide + column)];
            if (expected == FLT_MAX)
                EXPECT_EQ(got, FLT_MAX) << column << "," << row;
            else
                EXPECT_NEAR(got, expected, 1e-4) << column << "," << row;
        }
    }
    EXPECT_GT(compared, kAll * 9 / 10);
    // Both triangles show: the small one is nearer where it covers.
    EXPECT_LT(*std::min_element(depth.begin(), depth.end()), *std::max_element(depth.begin(), depth.end()));
}

// Facing, culling and the box of the grid-space rasteriser. Vertices are
// (x, y, depth + w, w); counter-clockwise has a positive determinant.
TEST(PickTriangles, RasterizerFacingAndBoxes)
{
    const int back = int(Renderable::kCullBack), front = int(Renderable::kCullFront);
    const V4 a(-100, -100, 1, 1), b(300, -100, 1, 1), c(-100, 300, 1, 1);
    // Nearly edge-on: a sliver along row 5 whose determinant is below 0.001.
    const V4 s0(-10, 4.999995f, 1, 1), s1(70, 4.999995f, 1, 1), s2(30, 5.000005f, 1, 1);
    struct Case
    {
        const char* name;
        V4 p0, p1, p2;
        bool culling;
        int face;
        int expected; // samples; -1 for some
    };
    const Case cases[] = {
        {"ccw, no culling", a, b, c, false, back, kAll},
        {"ccw, cull back", a, b, c, true, back, kAll},
        {"ccw, cull front", a, b, c, true, front, 0},
        {"ccw, cull other face", a, b, c, true, 0, kAll},
        {"cw, no culling", a, c, b, false, back, kAll},
        {"cw, cull back", a, c, b, true, back, 0},
        {"cw, cull front", a, c, b, true, front, kAll},
        {"edge-on, no culling", s0, s1, s2, false, back, 0},
        {"edge-on, cull back", s0, s1, s2, true, back, 0},
        {"edge-on, cull front", s2, s1, s0, true, front, 0},
        {"edge-on, cull other face", s0, s1, s2, true, 0, -1},
        {"one column wide", V4(-0.4f, -10, 1, 1), V4(0.4f, -10, 1, 1), V4(0, 100, 1, 1), false, back, 61},
        {"one row wide", V4(-10, -0.4f, 1, 1), V4(-10, 0.4f, 1, 1), V4(100, 0, 1, 1), false, back, 61},
        // Seen from the camera, the edges through the vertex behind it
        // (w < 0) run off to the right across the square, although all three
        // x / |w| lie at column 10.
        {"vertex behind the camera", V4(10, 20, 1, 1), V4(10, 40, 1, 1), V4(10, -30, -1, -1), false, back, -1},
        {"outside the square", V4(70, 70, 1, 1), V4(90, 70, 1, 1), V4(80, 90, 1, 1), false, back, 0},
        {"behind the near plane", V4(-100, -100, -0.5f, 1), V4(300, -100, -0.5f, 1), V4(-100, 300, -0.5f, 1), false,
         back, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        PickRecord::DepthGrid depth;
        depth.fill(FLT_MAX);
        PickLayer::rasterizeTriangle(k.p0, k.p1, k.p2, k.culling, k.face, depth);
        if (k.expected < 0)
            EXPECT_GT(samples(depth), 0);
        else
            EXPECT_EQ(samples(depth), k.expected);
    }

    // Overlapping triangles keep the smaller depth wherever both cover.
    PickRecord::DepthGrid depth;
    depth.fill(FLT_MAX);
    PickLayer::rasterizeTriangle(V4(-100, -100, 1.5f, 1), V4(300, -100, 1.5f, 1), V4(-100, 300, 1.5f, 1), false, back,
                                 depth);
    // Covers the columns 0 to 30.
    PickLayer::rasterizeTriangle(V4(-1000, -1000, 0.5f, 1), V4(30.5f, -1000, 0.5f, 1), V4(30.5f, 1000, 0.5f, 1), false,
                                 back, depth);
    PickLayer::rasterizeTriangle(V4(-100, -100, 1.0f, 1), V4(300, -100, 1.0f, 1), V4(-100, 300, 1.0f, 1), false, back,
                                 depth);
    for (int row = 0; row < PickRecord::kGridSide; ++row)
    {
        for (int column = 0; column < PickRecord::kGridSide; ++column)
        {
            EXPECT_FLOAT_EQ(depth[size_t(row * 61 + column)], column <= 30 ? 0.5f : 1.0f) << column << "," << row;
        }
    }
}

// A floor running from far ahead to behind the viewer, under a pointer low
// on the screen: a vertex behind the camera must not make the triangle's box
// miss the square. And a triangle turned away from the camera is sampled
// only by a renderable that does not cull.
TEST(PickTriangles, FloorBehindTheViewerAndFacing)
{
    CameraRig rig;
    Item floor("floor", {Vec(-50, -1.7f, -50), Vec(0, -1.7f, 10), Vec(50, -1.7f, -50)});
    RenderList<Renderable> list;
    list.push(&floor.renderable);
    std::vector<PickRecordList> output = sample(rig, list, 400, 500);
    ASSERT_EQ(output[0].records.size(), 1u);
    EXPECT_EQ(samples(output[0].records[0].depth), kAll);

    Item away("away", {Vec(-100, -100, -5), Vec(-100, 200, -5), Vec(200, -100, -5)});
    RenderList<Renderable> awayList;
    awayList.push(&away.renderable);
    EXPECT_TRUE(sample(rig, awayList, 400, 300)[0].records.empty());
    away.renderable.cullFaceEnabled = false;
    output = sample(rig, awayList, 400, 300);
    ASSERT_EQ(output[0].records.size(), 1u);
    EXPECT_EQ(samples(output[0].records[0].depth), kAll);
}

// Renderables that add no record; the record list is appended all the same,
// after what the output already held, and the skip function sees only
// pickable renderables.
TEST(PickTriangles, RenderablesLeftOut)
{
    CameraRig rig;
    Item kept("kept", triangleAround(0, 0, -5, 100));
    Item hidden("not pickable", triangleAround(0, 0, -5, 100));
    hidden.renderable.setPickable(false);
    Item excluded("excluded", triangleAround(0, 0, -5, 100));
    Item skipped("skipped", triangleAround(0, 0, -5, 100));
    Item lines("lines", triangleAround(0, 0, -5, 100), {}, math::Matrix4::IDENTITY, 1);
    Item elsewhere("elsewhere", triangleAround(50, 0, -5, 1));
    RenderList<Renderable> list;
    listOf(list, {&hidden.renderable, &excluded.renderable, &skipped.renderable, &lines.renderable,
                  &elsewhere.renderable, &kept.renderable});
    const std::vector<Renderable*> excludedList = {&excluded.renderable};
    std::vector<Renderable*> asked;
    const auto skip = [&asked, &skipped](Renderable* r) {
        asked.push_back(r);
        return r == &skipped.renderable;
    };

    std::vector<PickRecordList> output(1);
    output[0].startsDepthGroup = true;
    PickLayer::pickTriangles(list, rig.camera, 400, 300, kWidth, kHeight, kRadius, &excludedList, skip, &output);
    ASSERT_EQ(output.size(), 2u);
    EXPECT_TRUE(output[0].startsDepthGroup);
    EXPECT_FALSE(output[1].startsDepthGroup);
    ASSERT_EQ(output[1].records.size(), 1u);
    EXPECT_EQ(output[1].records[0].renderable, &kept.renderable);
    EXPECT_EQ(std::find(asked.begin(), asked.end(), &hidden.renderable), asked.end());

    RenderList<Renderable> empty;
    PickLayer::pickTriangles(empty, rig.camera, 400, 300, kWidth, kHeight, kRadius, nullptr, nullptr, &output);
    ASSERT_EQ(output.size(), 3u);
    EXPECT_TRUE(output[2].records.empty());
}
