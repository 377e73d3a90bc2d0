#pragma once

#include "Engine3D/Frustum.h"
#include "Engine3D/MovableObject.h"
#include "Math/Matrix4.h"
#include "Math/Ray.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

namespace engine3D
{
// The object through which the engine looks at a scene. It looks down its
// local -z axis with +y up. From its world transform it derives, lazily
// through transformDirty, the view matrix, the view-rotation matrix, the
// world position and the viewing direction, and hands the view matrix to
// its frustum. Every getter refreshes them first.
class Camera : public MovableObject
{
public:
    static constexpr float kDefaultFieldOfView = 1.2217305f; // 70 degrees
    static constexpr float kDefaultAspectRatio = 1.3333334f; // 4/3

    Camera();
    ~Camera() override;

    Frustum& getFrustum();
    const math::Matrix4& getViewMatrix();
    const math::Matrix4& getViewRotationMatrix();
    const math::Vector3<float>& getDirection();
    float getFieldOfView();
    float getAspectRatio();
    float getNearPlane();
    float getFarPlane();

    // Recomputes the projection also when the angle is unchanged.
    void setFieldOfView(float fieldOfView);
    // A changed ratio refreshes the projection and planes at once.
    void setAspectRatio(float aspectRatio);
    // A changed distance marks the projection out of date; nothing is recomputed.
    void setNearPlane(float nearPlane);
    void setFarPlane(float farPlane);
    void setFrustum(const Frustum& other);

    // The world ray through a point in normalised device coordinates: from
    // the camera through the point in perspective, parallel to the viewing
    // direction in orthographic projection. Without a scene node, the
    // view-space ray.
    math::Ray unproject(const math::Vector2<float>& ndc);
    // Normalised device x and y of a world point, without division by w
    // (meant for the orthographic view, where w is 1).
    math::Vector2<float> projectToPlane(const math::Vector3<float>& point);

    // The camera the view is drawn with, or null.
    static void setCurrent(Camera* camera);
    static Camera* getCurrent();

    void emptySlot() {}
    void onTransformDirtyChanged() {}
    // Rebuilds the derived members; the result counts the evaluations, so
    // every rebuild notifies the dependents.
    unsigned int transformDirtyBinding();

    // World position, kept equal to the world transform's position.
    utilities::BasicProperty<math::Vector3<float>, Camera, &Camera::emptySlot> position{
        this, math::Vector3<float>(0.0f, 0.0f, 0.0f)};
    Frustum frustum{kDefaultFieldOfView, kDefaultAspectRatio};
    math::Vector3<float> direction{0.0f, 0.0f, 0.0f};
    math::Matrix4 viewMatrix = math::Matrix4::ZERO;
    // The view matrix without its translation.
    math::Matrix4 viewRotationMatrix = math::Matrix4::ZERO;
    utilities::Property<unsigned int, Camera, &Camera::transformDirtyBinding, &Camera::onTransformDirtyChanged>
        transformDirty{this};

private:
    void refresh() { transformDirty.get(); }
};
} // namespace engine3D
