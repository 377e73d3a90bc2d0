#include "Engine3D/PickLayer.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Constants.h"
#include "Math/GeometryQueries.h"
#include "Math/Ray.h"
#include "Math/Vector2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine3D
{
namespace
{
constexpr int kLastGridIndex = PickRecord::kGridSide - 1;
constexpr float kGridSideFloat = float(PickRecord::kGridSide);
constexpr float kGridCentre = kGridSideFloat / 2.0f;

math::Vector2<float> deviceCoordinates(int x, int y, int width, int height)
{
    return math::Vector2<float>(2.0f * float(x) / float(width) - 1.0f,
                                2.0f * float(height - y) / float(height) - 1.0f);
}

// M (p, 1) with all four components.
math::Vector4<float> transform4(const math::Matrix4& m, const math::Vector3<float>& p)
{
    return math::Vector4<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14],
                                m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
}

// Whether the triangle of pick indices starting at i reads only existing
// positions: index lists may name vertices past the end of the array.
bool indicesInRange(const std::vector<uint16_t>& indices, size_t i, size_t positionCount)
{
    return indices[i] < positionCount && indices[i + 1] < positionCount && indices[i + 2] < positionCount;
}

// The grid column or row of a coordinate, truncated toward zero and kept
// within -1 .. 61 before the conversion so that huge or undefined values
// never reach the integer cast.
int gridIndex(double coordinate)
{
    if (!(coordinate > -1.0))
        return -1;
    if (!(coordinate < double(PickRecord::kGridSide)))
        return PickRecord::kGridSide;
    return int(coordinate);
}

// The ray/triangle determinant is compared with a threshold relative to the
// triangle's edges and the ray direction: an absolute threshold would make
// every small triangle unpickable, however squarely it faces the ray.
constexpr float kRelativeParallelThreshold = 1e-6f;
} // namespace

PickLayer::TouchSize PickLayer::touchSize(double dpi, double devicePixelRatio)
{
    TouchSize size;
    size.limit = float(dpi * devicePixelRatio * 0.07874016);
    const float radius = 3.0f * size.limit;
    // Also keeps an unset or undefined dpi from reaching the integer cast.
    size.radius = radius > 0.0f && radius < 1e6f ? int(radius) : 0;
    return size;
}

Renderable* PickLayer::pickRay(const RenderList<Renderable>& list, Camera& camera, int x, int y, int viewportWidth,
                               int viewportHeight, const std::function<bool(Renderable*)>& accept,
                               math::Vector3<float>* hitPoint)
{
    if (list.empty() || viewportWidth <= 0 || viewportHeight <= 0)
        return nullptr;
    const math::Ray ray = camera.unproject(deviceCoordinates(x, y, viewportWidth, viewportHeight));
    const float length = ray.direction.length();
    const math::Vector3<float> direction =
        length < math::LENGTH_THRESHOLD ? math::Vector3<float>(0.0f, 0.0f, 1.0f) : ray.direction * (1.0f / length);

    float bestDistance = FLT_MAX;
    Renderable* best = nullptr;
    for (Renderable* renderable : list)
    {
        if (!accept(renderable))
            continue;
        const VertexData* vertexData = renderable->getVertexData();
        if (!vertexData || vertexData->getMode() != kPrimitiveModeTriangles)
            continue;
        const math::Matrix4& matrix = renderable->getMatrix();
        // Singular: the zero matrix, whose zero ray direction meets nothing.
        const math::Matrix4 inverse = matrix.inverse(0.0f);
        const math::Vector3<float> origin = inverse.transformPoint(ray.origin);
        const math::Vector3<float> modelDirection = inverse.transformPoint(ray.origin + direction) - origin;
        const float directionSquared = modelDirection.dot(modelDirection);

        const std::vector<uint16_t>& indices = vertexData->getIndices();
        const std::vector<math::Vector3<float>>& positions = vertexData->getVertexPositions();
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            if (!indicesInRange(indices, i, positions.size()))
                continue;
            const math::Vector3<float>& k0 = positions[indices[i]];
            const math::Vector3<float>& k1 = positions[indices[i + 1]];
            const math::Vector3<float>& k2 = positions[indices[i + 2]];
            const math::Vector3<float> e1 = k1 - k0;
            const math::Vector3<float> e2 = k2 - k0;
            const float threshold =
                kRelativeParallelThreshold * std::sqrt(e1.dot(e1) * e2.dot(e2) * directionSquared);
            if (!(threshold > 0.0f))
                continue; // a degenerate triangle or no direction
            float t = 0.0f;
            if (math::rayTriangleIntersection(k0, k1, k2, origin, modelDirection, threshold, t) &&
                t < bestDistance)
            {
                bestDistance = t;
                best = renderable;
            }
        }
        if (hitPoint && best == renderable)
            *hitPoint = matrix.transformPoint(origin + modelDirection * bestDistance);
    }
    return best;
}

void PickLayer::pickTriangles(const RenderList<Renderable>& list, Camera& camera, int x, int y, int viewportWidth,
                              int viewportHeight, int radius, const std::vector<Renderable*>* excluded,
                              std::function<bool(Renderable*)> skip, std::vector<PickRecordList>* output)
{
    if (!output)
        return;
    output->emplace_back();
    if (list.empty() || viewportWidth <= 0 || viewportHeight <= 0)
        return;
    std::vector<PickRecord>& records = output->back().records;

    const math::Vector2<float> ndc = deviceCoordinates(x, y, viewportWidth, viewportHeight);
    const float side = float(2 * radius);
    const float sx = 2.0f * side / float(viewportWidth);
    const float sy = 2.0f * side / float(viewportHeight);
    math::Matrix4 grid = math::Matrix4::ZERO;
    grid.at(0, 0) = kGridSideFloat / sx;
    grid.at(0, 3) = kGridCentre - ndc.x * kGridSideFloat / sx;
    grid.at(1, 1) = kGridSideFloat / sy;
    grid.at(1, 3) = kGridCentre - ndc.y * kGridSideFloat / sy;
    grid.at(2, 2) = 1.0f;
    grid.at(2, 3) = 1.0f;
    grid.at(3, 3) = 1.0f;

    // The camera does not change during the call, so the two matrices and
    // their inverses serve every renderable.
    Frustum& frustum = camera.getFrustum();
    if (frustum.dirtyFlags & Frustum::kProjectionDirty)
        frustum.updateProjection();
    const math::Matrix4 gridProjection = grid * frustum.projectionMatrix;
    const math::Matrix4& view = camera.getViewMatrix();
    const math::Matrix4 inverseGridProjection = gridProjection.inverse(0.0f);
    const math::Matrix4 inverseView = view.inverse(0.0f);
    const math::Matrix4 gridView = gridProjection * view;

    std::vector<math::Vector4<float>> gridPositions;
    for (Renderable* renderable : list)
    {
        if (!renderable->isPickable())
            continue;
        if (skip && skip(renderable))
            continue;
        if (excluded && std::find(excluded->begin(), excluded->end(), renderable) != excluded->end())
            continue;
        const VertexData* vertexData = renderable->getVertexData();
        if (!vertexData || vertexData->getMode() != kPrimitiveModeTriangles)
            continue;

        // Each vertex is taken to grid space once, however many triangles share it.
        const math::Matrix4 toGrid = gridView * renderable->getMatrix();
        const std::vector<math::Vector3<float>>& positions = vertexData->getVertexPositions();
        gridPositions.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
            gridPositions[i] = transform4(toGrid, positions[i]);

        records.emplace_back();
        PickRecord& record = records.back();
        record.renderable = renderable;
        record.depth.fill(FLT_MAX);
        record.inverseGridProjection = inverseGridProjection;
        record.inverseView = inverseView;
        const std::vector<uint16_t>& indices = vertexData->getIndices();
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            if (!indicesInRange(indices, i, positions.size()))
                continue;
            rasterizeTriangle(gridPositions[indices[i]], gridPositions[indices[i + 1]], gridPositions[indices[i + 2]],
                              renderable->cullFaceEnabled, int(renderable->getCullFace()), record.depth);
        }
        const bool covered =
            std::any_of(record.depth.begin(), record.depth.end(), [](float depth) { return depth < FLT_MAX; });
        if (!covered)
            records.pop_back();
    }
}

void PickLayer::rasterizeTriangle(const math::Vector4<float>& p0, const math::Vector4<float>& p1,
                                  const math::Vector4<float>& p2, bool cullingEnabled, int cullFace,
                                  PickRecord::DepthGrid& depth)
{
    const double x0 = p0.x, y0 = p0.y, w0 = p0.w;
    const double x1 = p1.x, y1 = p1.y, w1 = p1.w;
    const double x2 = p2.x, y2 = p2.y, w2 = p2.w;
    // Positive for a triangle counter-clockwise on screen.
    const double det = x0 * (y1 * w2 - w1 * y2) - y0 * (x1 * w2 - w1 * x2) + w0 * (x1 * y2 - y1 * x2);
    if (cullingEnabled)
    {
        if (cullFace == int(Renderable::kCullBack) && !(det >= 0.001))
            return;
        if (cullFace == int(Renderable::kCullFront) && !(det <= -0.001))
            return;
    }
    else if (!(std::abs(det) >= 0.001))
    {
        return;
    }
    if (det == 0.0)
        return; // seen exactly edge-on: no inside to sample

    int minX = 0, minY = 0, maxX = kLastGridIndex, maxY = kLastGridIndex;
    // A vertex at or behind the camera plane does not project to a point
    // that bounds the triangle: a floor running past the viewer would be
    // missed. Such triangles are sampled over the whole grid.
    if (w0 > 0.0 && w1 > 0.0 && w2 > 0.0)
    {
        const int xs[3] = {gridIndex(x0 / w0), gridIndex(x1 / w1), gridIndex(x2 / w2)};
        const int ys[3] = {gridIndex(y0 / w0), gridIndex(y1 / w1), gridIndex(y2 / w2)};
        minX = std::max(0, std::min({xs[0], xs[1], xs[2]}));
        minY = std::max(0, std::min({ys[0], ys[1], ys[2]}));
        maxX = std::min(kLastGridIndex, std::max({xs[0], xs[1], xs[2]}));
        maxY = std::min(kLastGridIndex, std::max({ys[0], ys[1], ys[2]}));
    }
    // Only an empty box is skipped: a box one column or one row wide may
    // still hold samples of a thin item.
    if (minX > maxX || minY > maxY)
        return;

    // Edge functions: the rows of the inverse of the matrix whose columns
    // are the vertices' (x, y, w), applied to (X, Y, 1).
    const double inv = 1.0 / det;
    const double a0 = (y1 * w2 - w1 * y2) * inv, b0 = (w1 * x2 - x1 * w2) * inv, c0 = (x1 * y2 - y1 * x2) * inv;
    const double a1 = (y2 * w0 - w2 * y0) * inv, b1 = (w2 * x0 - x2 * w0) * inv, c1 = (x2 * y0 - y2 * x0) * inv;
    const double a2 = (y0 * w1 - w0 * y1) * inv, b2 = (w0 * x1 - x0 * w1) * inv, c2 = (x0 * y1 - y0 * x1) * inv;
    const double z0 = p0.z, z1 = p1.z, z2 = p2.z;
    for (int row = minY; row <= maxY; ++row)
    {
        const double Y = row;
        for (int column = minX; column <= maxX; ++column)
        {
            const double X = column;
            const double e0 = a0 * X + b0 * Y + c0;
            const double e1 = a1 * X + b1 * Y + c1;
            const double e2 = a2 * X + b2 * Y + c2;
            if (!(e0 > 0.0 && e1 > 0.0 && e2 > 0.0))
                continue;
            const double d = z0 * e0 + z1 * e1 + z2 * e2;
            float& stored = depth[size_t(row * PickRecord::kGridSide + column)];
            if (d > 0.0 && d < stored)
                stored = float(d);
        }
    }
}
} // namespace engine3D
