/*
 * Turns the world transform and the projection values into the matrices, direction and position
 * the rest of the engine reads. A getter calls refresh, which reads transformDirty; when that is
 * out of date, transformDirtyBinding rewrites the derived members, and the getter then hands out
 * the member itself or a value of the frustum. The setters only pass values on to the frustum. One
 * file-wide pointer holds the current camera.
 */
#include "Engine3D/Camera.h"

#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"

#include <array>

namespace engine3D
{
namespace
{
// Not owned; null until the first setCurrent.
Camera* gCurrentCamera = nullptr;
}

Camera::Camera() = default;

Camera::~Camera() = default;

Frustum& Camera::getFrustum()
{
    refresh();
    return frustum;
}

const math::Matrix4& Camera::getViewMatrix()
{
    refresh();
    return viewMatrix;
}

const math::Matrix4& Camera::getViewRotationMatrix()
{
    refresh();
    return viewRotationMatrix;
}

const math::Vector3<float>& Camera::getDirection()
{
    refresh();
    return direction;
}

float Camera::getFieldOfView()
{
    refresh();
    return frustum.fieldOfView.get();
}

float Camera::getAspectRatio()
{
    refresh();
    return frustum.aspectRatio.get();
}

float Camera::getNearPlane()
{
    refresh();
    return frustum.nearPlane.get();
}

float Camera::getFarPlane()
{
    refresh();
    return frustum.farPlane.get();
}

// No refresh here or in the other setters: transformDirtyBinding reads the projection values, so
// the next getter sees the change.
void Camera::setFieldOfView(float value)
{
    frustum.setFieldOfView(value);
}

void Camera::setAspectRatio(float value)
{
    frustum.setAspectRatio(value);
}

void Camera::setNearPlane(float value)
{
    frustum.setNearPlane(value);
}

void Camera::setFarPlane(float value)
{
    frustum.setFarPlane(value);
}

void Camera::setFrustum(const Frustum& other)
{
    frustum.assign(other);
}

unsigned int Camera::transformDirtyBinding()
{
    // Read so that any change of the projection also makes the camera dirty.
    frustum.type.get();
    frustum.fieldOfView.get();
    frustum.farPlane.get();
    frustum.nearPlane.get();
    frustum.aspectRatio.get();
    frustum.orthoHeight.get();
    frustum.viewProjectionMatrix.get();

    const math::Transform3& world = worldTransform.get();
    const math::Vector3<float>& p = world.position;
    // Column-major: R(r, c) = r3[c * 3 + r].
    const std::array<float, 9> r3 = world.rotation.toMatrix3();
    const auto R = [&r3](size_t row, size_t column) { return r3[column * 3 + row]; };

    // The third column, r3[6] to r3[8], is where local +z points in the world; negated it gives
    // the viewing direction, so an unrotated camera looks along (0, 0, -1).
    direction = math::Vector3<float>(-R(0, 2), -R(1, 2), -R(2, 2));
    if (p != position.value())
        position.set(p);

    // The translation -R^T p; the transform's scale plays no part.
    viewMatrix = math::Transform3::viewMatrix(world.rotation, p);
    viewRotationMatrix = viewMatrix;
    // Elements 12 to 14 hold the translation in column-major order.
    viewRotationMatrix[12] = 0.0f;
    viewRotationMatrix[13] = 0.0f;
    viewRotationMatrix[14] = 0.0f;
    frustum.setViewMatrix(viewMatrix);

    // Runs 0, 1, 2 and so on; wrapping at the maximum still gives a value different from the last.
    return transformDirty.isNeverEvaluated() ? 0u : transformDirty.cachedValue() + 1u;
}

math::Ray Camera::unproject(const math::Vector2<float>& ndc)
{
    const math::Ray viewRay = frustum.unproject(ndc);
    const SceneNode* node = sceneNode.get();
    if (!node)
        return viewRay;
    const math::Transform3& world = node->worldTransform.get();
    // The direction is only rotated, while the origin is also moved: a view-space origin of (0, 0,
    // 0) lands on world.position.
    return math::Ray(world.rotation.rotate(viewRay.direction).normalized(math::LENGTH_THRESHOLD),
                     world.rotation.rotate(viewRay.origin) + world.position);
}

math::Vector2<float> Camera::projectToPlane(const math::Vector3<float>& point)
{
    const math::Matrix4& m = frustum.getViewProjectionMatrix();
    return math::Vector2<float>(m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12],
                                m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13]);
}

void Camera::setCurrent(Camera* camera)
{
    gCurrentCamera = camera;
}

Camera* Camera::getCurrent()
{
    return gCurrentCamera;
}
} // namespace engine3D
