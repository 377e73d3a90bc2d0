/*
 * Derives a projection matrix, view-space bounds, a view-projection matrix and six planes from
 * projection parameters and a view matrix, and tests boxes against the planes. The stages depend
 * on each other in that order, and dirtyFlags records which are stale. Some setters rebuild at
 * once, while others only mark the stages and leave the work to a later update. The const methods
 * intersectsAABB and toString read the stored results as they are, so an update has to come first.
 * interpolate is the exception to the flow: it writes a blended projection directly, without
 * deriving it from the parameters.
 */
#include "Engine3D/Frustum.h"

#include "Math/Constants.h"
#include "Utilities/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine3D
{
namespace
{
// Far and near distances that stand in for 0 when the bounds are built.
constexpr float kInfiniteFarDistance = 100000.0f;
constexpr float kZeroNearDistance = 0.0001f;

// Stricter than operator== in that it tells 0 from -0, and looser in that a NaN equals the same
// NaN bits.
bool sameBits(const math::Matrix4& a, const math::Matrix4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// The blend arithmetic of boxes: an empty operand gives an empty result.
math::AABB3 boxDifference(const math::AABB3& a, const math::AABB3& b)
{
    if (a.isEmpty() || b.isEmpty())
        return math::AABB3();
    const math::AABB3 result(a.minimum - b.minimum, a.maximum - b.maximum);
    return result.isEmpty() ? math::AABB3() : result;
}

math::AABB3 boxScaled(const math::AABB3& a, float t)
{
    return a.isEmpty() ? math::AABB3() : math::AABB3(a.minimum * t, a.maximum * t);
}

math::AABB3 boxSum(const math::AABB3& a, const math::AABB3& b)
{
    if (a.isEmpty() || b.isEmpty())
        return math::AABB3();
    return math::AABB3(a.minimum + b.minimum, a.maximum + b.maximum);
}

math::Vector3<float> projected(const math::Matrix4& m, const math::Vector3<float>& p, float& w)
{
    // The matrix is stored by columns, so its last row is at 3, 7, 11 and 15. For the perspective
    // matrix of buildProjection this gives w = -p.z, the distance in front of the eye.
    w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return m.transformPoint(p);
}
} // namespace

Frustum::Frustum()
    : Frustum(Perspective, kDefaultFieldOfView, kDefaultOrthoHeight, kDefaultAspectRatio, kDefaultNearPlane,
              kDefaultFarPlane)
{
}

Frustum::Frustum(float fieldOfViewValue)
    : Frustum(Perspective, fieldOfViewValue, kDefaultOrthoHeight, kDefaultAspectRatio, kDefaultNearPlane,
              kDefaultFarPlane)
{
}

Frustum::Frustum(float fieldOfViewValue, float aspectRatioValue)
    : Frustum(Perspective, fieldOfViewValue, kDefaultOrthoHeight, aspectRatioValue, kDefaultNearPlane,
              kDefaultFarPlane)
{
}

Frustum::Frustum(float fieldOfViewValue, float aspectRatioValue, float nearPlaneValue, float farPlaneValue)
    : Frustum(Perspective, fieldOfViewValue, kDefaultOrthoHeight, aspectRatioValue, nearPlaneValue, farPlaneValue)
{
}

// Of the constructors without a projection argument, this one with an ortho height is the one that
// selects Orthographic.
Frustum::Frustum(float fieldOfViewValue, float orthoHeightValue, float aspectRatioValue, float nearPlaneValue,
                 float farPlaneValue)
    : Frustum(Orthographic, fieldOfViewValue, orthoHeightValue, aspectRatioValue, nearPlaneValue, farPlaneValue)
{
}

Frustum::Frustum(EProjectionType projection, float fieldOfViewValue, float orthoHeightValue, float aspectRatioValue,
                 float nearPlaneValue, float farPlaneValue)
    : type(this, projection), fieldOfView(this, fieldOfViewValue), farPlane(this, farPlaneValue),
      nearPlane(this, nearPlaneValue), aspectRatio(this, aspectRatioValue), orthoHeight(this, orthoHeightValue)
{
    // Until updatePlanes has run, the planes are all zero, and a zero plane rejects no box in
    // intersectsAABB.
    for (math::Plane& plane : planes)
        plane = math::Plane(math::Vector3<float>(0.0f, 0.0f, 0.0f), 0.0f);
    updateProjection();
}

// The properties are built anew with this frustum as their owner argument and take over only the
// values. Cached results are copied along with dirtyFlags, so what is stale in the source is known
// to be stale here.
Frustum::Frustum(const Frustum& other)
    : type(this, other.type.value()), fieldOfView(this, other.fieldOfView.value()),
      farPlane(this, other.farPlane.value()), nearPlane(this, other.nearPlane.value()),
      aspectRatio(this, other.aspectRatio.value()), orthoHeight(this, other.orthoHeight.value()),
      bounds(other.bounds), projectionMatrix(other.projectionMatrix), viewMatrix(other.viewMatrix),
      viewProjectionMatrix(this, other.viewProjectionMatrix.value()), dirtyFlags(other.dirtyFlags),
      mDegeneratePlanes(other.mDegeneratePlanes)
{
    for (size_t i = 0; i < 6; ++i)
        planes[i] = other.planes[i];
}

// Returns false and leaves both outputs untouched for any type other than Perspective and
// Orthographic. Callers rely on this for Blended, whose matrix cannot be rebuilt from the
// parameters.
bool Frustum::buildProjection(math::Matrix4& m, math::AABB3& box) const
{
    const EProjectionType projection = type.get();
    const float fov = fieldOfView.get();
    const float farDistance = farPlane.get();
    const float nearDistance = nearPlane.get();
    const float aspect = aspectRatio.get();
    const float height = orthoHeight.get();
    // A far distance of 0 means no far limit, but the box still needs a finite depth.
    const float farUsed = farDistance == 0.0f ? kInfiniteFarDistance : farDistance;

    if (projection == Perspective)
    {
        // The field of view is the full vertical angle in radians. At 90 degrees, near 1 and
        // aspect 2, t is 1, top is 1 and right is 2, which gives m[0] = 0.5 and m[5] = 1.
        const float t = static_cast<float>(std::tan(static_cast<double>(fov) * 0.5));
        const float top = t * nearDistance;
        const float bottom = -top;
        const float right = t * aspect * nearDistance;
        const float left = -right;
        m = math::Matrix4::ZERO;
        m[0] = 2.0f * nearDistance / (right - left);
        m[5] = 2.0f * nearDistance / (top - bottom);
        m[8] = (right + left) / (right - left);
        m[9] = (top + bottom) / (top - bottom);
        m[11] = -1.0f;
        if (farDistance == 0.0f)
        {
            // The limit of the matrix as far grows, less an epsilon of 1e-5
            // that keeps depth below 1 at any distance.
            m[10] = -0.99999f;
            // At the near distance n, depth is (0.99999n - 1.99999n) / n = -1, and it approaches
            // 0.99999 as the distance grows.
            m[14] = -1.99999f * nearDistance;
        }
        else
        {
            // With near 1 and far 3 these are -2 and -3: depth is (2 - 3) / 1 = -1 at the near
            // plane and (6 - 3) / 3 = 1 at the far plane.
            m[10] = -(farDistance + nearDistance) / (farDistance - nearDistance);
            m[14] = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
        }
        const float nearUsed = nearDistance == 0.0f ? kZeroNearDistance : nearDistance;
        // The cross-section grows in proportion to distance, so a right edge of 2 at near 1
        // becomes 200 at far 100. The box takes the wider of the two sections and reaches to the
        // eye at z = 0, not just to the near plane.
        const float r = farUsed / nearUsed;
        box = math::AABB3(math::Vector3<float>(std::min(left, left * r), std::min(bottom, bottom * r), -farUsed),
                          math::Vector3<float>(std::max(right, right * r), std::max(top, top * r), 0.0f));
        return true;
    }
    if (projection == Orthographic)
    {
        // orthoHeight is the full height of the view. Height 10 at aspect 2 gives top 5 and right
        // 10, so m[0] is 0.1 and m[5] is 0.2.
        const float top = height * 0.5f;
        const float bottom = -top;
        const float right = height * aspect * 0.5f;
        const float left = -right;
        m = math::Matrix4::ZERO;
        m[0] = 2.0f / (right - left);
        m[5] = 2.0f / (top - bottom);
        m[12] = -(right + left) / (right - left);
        m[13] = -(top + bottom) / (top - bottom);
        m[15] = 1.0f;
        if (farDistance == 0.0f)
        {
            // Depth -1 at the near distance, +1 only far beyond any scene.
            m[10] = -0.00001f / nearDistance;
            // Together these put depth +1 at 200001 times the near distance.
            m[14] = -1.00001f;
        }
        else
        {
            m[10] = -2.0f / (farDistance - nearDistance);
            m[14] = -(farDistance + nearDistance) / (farDistance - nearDistance);
        }
        box = math::AABB3(math::Vector3<float>(left, bottom, -farUsed), math::Vector3<float>(right, top, 0.0f));
        return true;
    }
    return false;
}

void Frustum::currentProjection(math::Matrix4& matrix, math::AABB3& box) const
{
    // The stored values are copied first because buildProjection leaves them alone for Blended. A
    // pending rebuild goes to the outputs only, so this frustum stays unchanged and stays dirty.
    matrix = projectionMatrix;
    box = bounds;
    if (dirtyFlags & kProjectionDirty)
        buildProjection(matrix, box);
}

void Frustum::updateProjection()
{
    buildProjection(projectionMatrix, bounds);
    // Only this stage's flag is cleared. The later stages are not marked here, so whoever changes
    // a parameter must mark them too.
    dirtyFlags &= ~kProjectionDirty;
}

void Frustum::storeViewProjection(const math::Matrix4& matrix)
{
    // Matching bits mean no write to the property at all.
    if (sameBits(matrix, viewProjectionMatrix.value()))
        return;
    if (matrix != viewProjectionMatrix.value())
        viewProjectionMatrix.set(matrix);
    else // differs only in the sign of a zero
        viewProjectionMatrix.modify([&matrix](math::Matrix4& value) { value = matrix; });
}

// Uses projectionMatrix as stored, so callers bring a stale projection up to date first. The
// planes are not touched.
void Frustum::refreshViewProjection()
{
    storeViewProjection(projectionMatrix * viewMatrix);
    dirtyFlags &= ~kViewProjectionDirty;
}

void Frustum::updatePlanes()
{
    if (dirtyFlags & kProjectionDirty)
        updateProjection();
    if (dirtyFlags & kViewProjectionDirty)
        refreshViewProjection();

    // Each row of the matrix yields one clip coordinate, and a point is inside when -w <= x, y, z
    // <= w. Adding a row to row 3 or subtracting it therefore gives a plane whose inside is n.p +
    // d >= 0.
    const math::Matrix4& m = viewProjectionMatrix.get();
    const auto row = [&m](size_t i) { return math::Plane(math::Vector3<float>(m[i], m[4 + i], m[8 + i]), m[12 + i]); };
    const auto sum = [](const math::Plane& a, const math::Plane& b, float sign) {
        return math::Plane(a.normal + b.normal * sign, a.d + b.d * sign);
    };
    const math::Plane row0 = row(0), row1 = row(1), row2 = row(2), row3 = row(3);
    // With an identity view, near 1 and far 3, row 2 is (0, 0, -2, -3) and row 3 is (0, 0, -1, 0).
    // Their sum normalises to normal (0, 0, -1) with d = -1, which means z <= -1; their difference
    // gives z >= -3 for the far plane.
    planes[eNearPlane] = sum(row3, row2, 1.0f);
    planes[eFarPlane] = sum(row3, row2, -1.0f);
    planes[eLeftPlane] = sum(row3, row0, 1.0f);
    planes[eRightPlane] = sum(row3, row0, -1.0f);
    planes[eTopPlane] = sum(row3, row1, -1.0f);
    planes[eBottomPlane] = sum(row3, row1, 1.0f);

    mDegeneratePlanes = 0;
    for (size_t i = 0; i < 6; ++i)
    {
        math::Plane& plane = planes[i];
        float length = plane.normal.length();
        if (length >= math::LENGTH_THRESHOLD)
        {
            plane.normal = plane.normal / length;
        }
        else
        {
            plane.normal = math::Vector3<float>(0.0f, 0.0f, 1.0f);
            length = 1.0f;
            mDegeneratePlanes |= static_cast<uint8_t>(1u << i);
        }
        plane.d /= length;
    }
    dirtyFlags &= ~kPlanesDirty;
}

// Has no test for an unchanged value, unlike the other setters, so each call rebuilds everything.
void Frustum::setFieldOfView(float value)
{
    fieldOfView.set(value);
    dirtyFlags |= kAllDirty;
    updatePlanes();
}

void Frustum::setAspectRatio(float value)
{
    if (aspectRatio.value() == value)
        return;
    aspectRatio.set(value);
    dirtyFlags |= kAllDirty;
    updatePlanes();
}

void Frustum::setOrthoWidth(float width)
{
    // Only the height is stored: width 20 at aspect 2 becomes height 10. A later change of aspect
    // keeps that height and alters the width. The aspect ratio must not be 0.
    const float height = width / aspectRatio.value();
    if (orthoHeight.value() == height)
        return;
    orthoHeight.set(height);
    dirtyFlags |= kAllDirty;
}

void Frustum::setNearPlane(float value)
{
    if (nearPlane.value() == value)
        return;
    nearPlane.set(value);
    // Only marks the stages. intersectsAABB keeps using the old planes until updatePlanes or
    // updateAndIntersectsAABB runs.
    dirtyFlags |= kAllDirty;
}

void Frustum::setFarPlane(float value)
{
    if (farPlane.value() == value)
        return;
    farPlane.set(value);
    // The planes wait for the next update, but intersectsAABB reads farPlane directly, so a change
    // to or from 0 affects its far test at once.
    dirtyFlags |= kAllDirty;
}

void Frustum::setViewMatrix(const math::Matrix4& matrix)
{
    if (sameBits(matrix, viewMatrix))
        return;
    viewMatrix = matrix;
    // The projection does not depend on the view, so it is not marked.
    dirtyFlags |= kPlanesDirty | kViewProjectionDirty;
    updatePlanes();
}

// Refreshes the first two stages only; stale planes stay marked for a later update.
const math::Matrix4& Frustum::getViewProjectionMatrix()
{
    if (dirtyFlags & kProjectionDirty)
        updateProjection();
    if (dirtyFlags & kViewProjectionDirty)
        refreshViewProjection();
    return viewProjectionMatrix.get();
}

void Frustum::assign(const Frustum& other)
{
    type.set(other.type.value());
    fieldOfView.set(other.fieldOfView.value());
    farPlane.set(other.farPlane.value());
    nearPlane.set(other.nearPlane.value());
    aspectRatio.set(other.aspectRatio.value());
    orthoHeight.set(other.orthoHeight.value());
    bounds = other.bounds;
    for (size_t i = 0; i < 6; ++i)
        planes[i] = other.planes[i];
    mDegeneratePlanes = other.mDegeneratePlanes;
    projectionMatrix = other.projectionMatrix;
    viewMatrix = other.viewMatrix;
    storeViewProjection(other.viewProjectionMatrix.value());
    // The caches are taken over unrefreshed, so the flags must come with them: a stage that is
    // stale in the other frustum is then rebuilt here on its next update.
    dirtyFlags = other.dirtyFlags;
}

// The ray is in view space, with ndc running from -1 to 1 across the view. An orthographic ray
// points down -z and shifts its origin; otherwise the origin is the eye and the direction varies.
// Blended takes the perspective path.
math::Ray Frustum::unproject(const math::Vector2<float>& ndc) const
{
    const float aspect = aspectRatio.get();
    if (type.get() == Orthographic)
    {
        const float height = orthoHeight.get();
        return math::Ray(math::Vector3<float>(0.0f, 0.0f, -1.0f),
                         math::Vector3<float>(ndc.x * height * aspect * 0.5f, ndc.y * height * 0.5f, 0.0f));
    }
    const float t = static_cast<float>(std::tan(static_cast<double>(fieldOfView.get()) * 0.5));
    // At 90 degrees and aspect 2, the right edge (1, 0) gives (2, 0, -1) before normalising.
    const math::Vector3<float> direction(aspect * ndc.x, ndc.y, -1.0f / t);
    return math::Ray(direction.normalized(math::LENGTH_THRESHOLD), math::Vector3<float>(0.0f, 0.0f, 0.0f));
}

math::Vector3<float> Frustum::getSizeAtDistance(int width, int height, float distance)
{
    if (dirtyFlags & kProjectionDirty)
        updateProjection();
    // The centre of the view and the points half a width and half a height away from it, all at
    // the given distance.
    const math::Vector3<float> points[3] = {
        math::Vector3<float>(0.0f, 0.0f, -distance),
        math::Vector3<float>(static_cast<float>(width) / 2.0f, 0.0f, -distance),
        math::Vector3<float>(0.0f, static_cast<float>(height) / 2.0f, -distance),
    };
    math::Vector3<float> ndc[3];
    for (size_t i = 0; i < 3; ++i)
    {
        float w = 0.0f;
        const math::Vector3<float> clip = projected(projectionMatrix, points[i], w);
        // A point level with the eye, such as distance 0 in perspective, has no projection, so the
        // size is reported as zero.
        if (std::abs(w) < 0.001f)
            return math::Vector3<float>(0.0f, 0.0f, 0.0f);
        ndc[i] = clip / w;
    }
    // With ortho height 10, aspect 2 and a 200 x 100 viewport, the half width of 100 projects to
    // 100 * 0.1 = 10, so sx is 0.1: the 20 visible units spread over 200 pixels. Width and height
    // must not be 0, as both lengths are divisors.
    const float sx = 1.0f / (ndc[1] - ndc[0]).length();
    const float sy = 1.0f / (ndc[2] - ndc[0]).length();
    return math::Vector3<float>(sx, sy, sx);
}

void Frustum::interpolate(const Frustum& from, const Frustum& to, float t)
{
    math::Matrix4 fromProjection, toProjection;
    math::AABB3 fromBounds, toBounds;
    // Reads both ends without changing them, including an end whose rebuild is still pending.
    from.currentProjection(fromProjection, fromBounds);
    to.currentProjection(toProjection, toBounds);

    math::Matrix4 blended;
    // The matrices are blended element by element, which also works between a perspective and an
    // orthographic end.
    for (size_t i = 0; i < 16; ++i)
        blended[i] = fromProjection[i] + (toProjection[i] - fromProjection[i]) * t;
    if (!sameBits(blended, projectionMatrix))
    {
        projectionMatrix = blended;
        // The blend is the projection now: a pending rebuild from the
        // parameters must not replace it.
        dirtyFlags &= ~kProjectionDirty;
        dirtyFlags |= kPlanesDirty | kViewProjectionDirty;
        updatePlanes();
    }
    // Runs even when the blend equals the stored matrix, so a view-projection that was already
    // stale is refreshed too.
    refreshViewProjection();

    const EProjectionType fromType = from.type.get();
    const EProjectionType toType = to.type.get();
    const bool kindsDiffer = fromType != toType;
    // At t = 0.5 a target angle of 1.0 is stored as 0.5. The blended matrix above does not depend
    // on it.
    if (kindsDiffer && toType == Perspective)
        fieldOfView.set(t * to.fieldOfView.get());
    aspectRatio.set(from.aspectRatio.get() + (to.aspectRatio.get() - from.aspectRatio.get()) * t);
    if (kindsDiffer && toType == Orthographic)
        orthoHeight.set(t * to.orthoHeight.get());
    bounds = boxSum(fromBounds, boxScaled(boxDifference(toBounds, fromBounds), t));
    nearPlane.set(from.nearPlane.get() + (to.nearPlane.get() - from.nearPlane.get()) * t);
    farPlane.set(from.farPlane.get() + (to.farPlane.get() - from.farPlane.get()) * t);
    // Between two kinds the type stays Blended until t is exactly 1. buildProjection refuses that
    // type, so a later update cannot overwrite the blended matrix from the parameters.
    type.set(t != 1.0f && kindsDiffer ? Blended : toType);
}

// A box is rejected only when it lies wholly outside a single plane. One that is outside the view
// near an edge or corner, yet crosses every plane's inner side, still counts as intersecting.
bool Frustum::intersectsAABB(const math::AABB3& box) const
{
    if (box.isEmpty())
        return false;
    const math::Vector3<float> centre = (box.minimum + box.maximum) * 0.5f;
    const math::Vector3<float> extent = (box.maximum - box.minimum).abs() * 0.5f;
    const bool infiniteFar = farPlane.get() == 0.0f;
    for (size_t i = 0; i < 6; ++i)
    {
        if ((i == eFarPlane && infiniteFar) || (mDegeneratePlanes & (1u << i)))
            continue;
        const math::Plane& plane = planes[i];
        const math::Vector3<float>& n = plane.normal;
        // The reach is the box's half-size measured along the normal. For the plane z <= -1 and a
        // box from -0.5 to 0.5 in z, the test is 1 > 0 + 0.5, so the box is outside. A box that
        // just touches the plane passes, as the comparison is strict.
        const float reach = std::abs(n.x) * extent.x + std::abs(n.y) * extent.y + std::abs(n.z) * extent.z;
        if (-plane.d > n.dot(centre) + reach)
            return false;
    }
    return true;
}

// Stages are refreshed in dependency order before the test, so this is the call to use after
// setters that only mark.
bool Frustum::updateAndIntersectsAABB(const math::AABB3& box)
{
    if (dirtyFlags & kProjectionDirty)
        updateProjection();
    if (dirtyFlags & kViewProjectionDirty)
        refreshViewProjection();
    if (dirtyFlags & kPlanesDirty)
        updatePlanes();
    return intersectsAABB(box);
}

std::string Frustum::toString() const
{
    const math::Matrix4 inverseViewProjection = viewProjectionMatrix.value().inverse(0.0f);
    // Starts from the z = 1 corners of the clip cube, listed around the square so that they form
    // the pyramid's base; the eye is its apex.
    const math::Vector3<float> corners[4] = {
        inverseViewProjection.transformPoint(math::Vector3<float>(-1.0f, -1.0f, 1.0f)),
        inverseViewProjection.transformPoint(math::Vector3<float>(1.0f, -1.0f, 1.0f)),
        inverseViewProjection.transformPoint(math::Vector3<float>(1.0f, 1.0f, 1.0f)),
        inverseViewProjection.transformPoint(math::Vector3<float>(-1.0f, 1.0f, 1.0f)),
    };
    const math::Vector3<float> eye = viewMatrix.inverse(0.0f).transformPoint(math::Vector3<float>(0.0f, 0.0f, 0.0f));
    char text[512];
    // snprintf cuts the text to the buffer when very large coordinates make it too long.
    std::snprintf(text, sizeof(text),
                  "Pyramide[(%.9f,%.9f,%.9f),(%.9f,%.9f,%.9f),(%.9f,%.9f,%.9f),(%.9f,%.9f,%.9f),(%.9f,%.9f,%.9f)]",
                  corners[0].x, corners[0].y, corners[0].z, corners[1].x, corners[1].y, corners[1].z, corners[2].x,
                  corners[2].y, corners[2].z, corners[3].x, corners[3].y, corners[3].z, eye.x, eye.y, eye.z);
    return text;
}

void Frustum::logPyramid() const
{
    // The temporary string lives until the call ends, so its c_str() stays valid while logging.
    utilities::log(eLogLevelInfo, "Source/Engine3D/Frustum", 355,
                   "Paste into the 3D input bar of https://www.geogebra.org/3d to see the view pyramid: %s\n",
                   toString().c_str());
}
} // namespace engine3D
