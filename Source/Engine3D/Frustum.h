#pragma once

#include "Math/AABB3.h"
#include "Math/Matrix4.h"
#include "Math/Plane.h"
#include "Math/Ray.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <string>

namespace engine3D
{
// The projection half of a camera: the projection parameters as observable
// properties, the OpenGL-style projection matrix built from them (perspective,
// orthographic, each with an optional infinite far plane), the view matrix
// its owner supplies, their product and the six world-space clipping planes
// extracted from it. Matrices are column-major; points are column vectors.
class Frustum
{
public:
    enum EProjectionType : int32_t
    {
        // Set only by interpolate while it blends two frusta of different
        // kinds; the projection matrix is then left as blended.
        Blended = 0,
        Perspective = 1,
        Orthographic = 2,
    };

    // Bits of dirtyFlags.
    static constexpr int32_t kProjectionDirty = 2;
    static constexpr int32_t kPlanesDirty = 4;
    static constexpr int32_t kViewProjectionDirty = 8;
    static constexpr int32_t kAllDirty = kProjectionDirty | kPlanesDirty | kViewProjectionDirty;

    // Indices into planes.
    enum EPlane
    {
        eNearPlane = 0,
        eFarPlane = 1,
        eLeftPlane = 2,
        eRightPlane = 3,
        eTopPlane = 4,
        eBottomPlane = 5,
    };

    static constexpr float kDefaultFieldOfView = 1.0471976f;
    static constexpr float kDefaultFarPlane = 150.0f;
    static constexpr float kDefaultNearPlane = 0.1f;
    static constexpr float kDefaultAspectRatio = 1.33f;
    static constexpr float kDefaultOrthoHeight = 1000.0f;

    // Perspective frusta.
    Frustum();
    explicit Frustum(float fieldOfView);
    Frustum(float fieldOfView, float aspectRatio);
    Frustum(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    // An orthographic frustum.
    Frustum(float fieldOfView, float orthoHeight, float aspectRatio, float nearPlane, float farPlane);
    // Copies every member, dirty bits included; recomputes nothing.
    Frustum(const Frustum& other);
    Frustum& operator=(const Frustum&) = delete;

    // Rebuilds projectionMatrix and bounds from the parameters (a blended
    // frustum keeps both) and clears the projection bit.
    void updateProjection();
    // Brings projection and view-projection up to date and re-extracts the planes.
    void updatePlanes();

    // Stores the angle (radians) and recomputes everything, also when the
    // angle is unchanged.
    void setFieldOfView(float fieldOfView);
    // A changed ratio refreshes the projection and planes at once.
    void setAspectRatio(float aspectRatio);
    // Sets the orthographic height from a width; recomputes nothing.
    void setOrthoWidth(float width);
    // A changed distance marks the projection out of date; nothing is recomputed.
    void setNearPlane(float nearPlane);
    void setFarPlane(float farPlane);
    // A matrix that differs bit for bit is stored and the planes re-extracted.
    void setViewMatrix(const math::Matrix4& matrix);
    // Refreshes projection and view-projection (not the planes).
    const math::Matrix4& getViewProjectionMatrix();

    // Copies another frustum into this one; only changed parameters notify.
    void assign(const Frustum& other);

    // The view-space ray through a point in normalised device coordinates.
    math::Ray unproject(const math::Vector2<float>& ndc) const;
    // The world size of one pixel of a width x height viewport at a view
    // distance, as (horizontal, vertical, horizontal); (0, 0, 0) when the
    // distance projects to a w too close to 0.
    math::Vector3<float> getSizeAtDistance(int width, int height, float distance);
    // Makes this frustum the blend of two others at t (0: from, 1: to).
    void interpolate(const Frustum& from, const Frustum& to, float t);

    // False when the box lies wholly outside one of the planes as they are;
    // an empty box is never visible.
    bool intersectsAABB(const math::AABB3& box) const;
    // The same after bringing the matrices and planes up to date.
    bool updateAndIntersectsAABB(const math::AABB3& box);

    // The four far corners and the eye, for pasting into a 3D viewer.
    std::string toString() const;
    void logPyramid() const;

    void emptySlot() {}

    utilities::BasicProperty<EProjectionType, Frustum, &Frustum::emptySlot> type{this, Perspective};
    // Vertical angle in radians (perspective).
    utilities::BasicProperty<float, Frustum, &Frustum::emptySlot> fieldOfView{this, kDefaultFieldOfView};
    // 0 puts the far plane at infinity.
    utilities::BasicProperty<float, Frustum, &Frustum::emptySlot> farPlane{this, kDefaultFarPlane};
    utilities::BasicProperty<float, Frustum, &Frustum::emptySlot> nearPlane{this, kDefaultNearPlane};
    utilities::BasicProperty<float, Frustum, &Frustum::emptySlot> aspectRatio{this, kDefaultAspectRatio};
    // Height of the orthographic volume in world units.
    utilities::BasicProperty<float, Frustum, &Frustum::emptySlot> orthoHeight{this, kDefaultOrthoHeight};
    // View-space box around the view volume.
    math::AABB3 bounds;
    // World space, in EPlane order; a plane keeps n.p + d >= 0 inside.
    math::Plane planes[6];
    math::Matrix4 projectionMatrix = math::Matrix4::ZERO;
    math::Matrix4 viewMatrix = math::Matrix4::ZERO;
    utilities::BasicProperty<math::Matrix4, Frustum, &Frustum::emptySlot> viewProjectionMatrix{this,
                                                                                                math::Matrix4::ZERO};
    int32_t dirtyFlags = -1;

private:
    Frustum(EProjectionType projection, float fieldOfViewValue, float orthoHeightValue, float aspectRatioValue,
            float nearPlaneValue, float farPlaneValue);

    // The projection and bounds of the current parameters; false for a
    // blended frustum, whose matrix is not derived from them.
    bool buildProjection(math::Matrix4& matrix, math::AABB3& box) const;
    // The projection and bounds as they would be after updateProjection,
    // without changing this frustum.
    void currentProjection(math::Matrix4& matrix, math::AABB3& box) const;
    void refreshViewProjection();
    // Stores through the property when the bits differ, so that +0 and -0
    // count as a change.
    void storeViewProjection(const math::Matrix4& matrix);

    // Planes whose extracted normal vanished (before any view matrix, for
    // instance): stored as (0, 0, 1) but ignored by the box tests, which
    // would otherwise cull every box behind that arbitrary plane.
    uint8_t mDegeneratePlanes = 0;
};
} // namespace engine3D
