#pragma once

#include "Core/Entities/Entity.h"
#include "Core/Scene/GripHandle.h"
#include "Core/Scene/GripParts.h"
#include "Math/Plane.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <string>

namespace core
{
class SubEntity;

// The arrow-shaped handle that stretches a selection along one direction:
// its node's local +z axis. Its entity takes the pointer: the press fixes a
// point in the plane of the node's local x and z axes, and each drag reports
// the pointer's move in that plane, whole and measured along the axis. The
// handle keeps one size on screen and hides during scene captures.
class ScaleGrip : public GripHandle
{
public:
    // The pickable entity of the handle; it hands the pointer back to it.
    class ScaleGripEntity : public Entity
    {
    public:
        explicit ScaleGripEntity(ScaleGrip* grip);

        void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
        bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
        bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;

        ScaleGrip* grip() const { return mGrip; }

    private:
        ScaleGrip* mGrip;
    };

    // The handle's quad, in its node's frame before the screen scale: it
    // stands in the local x-z plane, kQuadOffset along local y, and reaches
    // kQuadLength along local +z.
    static constexpr float kQuadHalfWidth = 29.618643f;
    static constexpr float kQuadLength = 60.0f;
    static constexpr float kQuadOffset = 5.0f;
    static constexpr unsigned int kOverlayOrder = 13;

    // index: the scale direction code chosen by the owner (see directionName);
    // reports to owner, which may be null.
    explicit ScaleGrip(int index, IObjectGrips* owner = nullptr);
    ~ScaleGrip() override;

    int index() const { return mIndex; }
    // The part's name for a direction code: "horizontal" for 0 and 1,
    // "vertical" for 2, 3, 8 and 17, "corner" for the others.
    static std::string directionName(int index);

    // The node's parent, read with dependency recording.
    engine3D::SceneNode* parentNode() const;
    // The uniform screen-constant scale of the node, brought up to date.
    math::Vector3<float> scale() const { return scaleProperty.get(); }

    // The unit world direction of the node's local +z axis; (0, 0, 1) when
    // it vanishes.
    math::Vector3<float> computeScaleDirection() const;
    // The plane through the node's world position holding its local x and z
    // axes; its normal is z' x x' of their unit world directions.
    math::Plane computeDragPlane() const;

    // The world point of the press in the drag plane; GripParts::kNoDrag
    // while no drag is in progress.
    const math::Vector3<float>& pressPoint() const { return mPressPoint; }
    const math::Plane& dragPlane() const { return mDragPlane; }

    void update(EEditionModeState state, float dt, int flags) override;

    // The drag protocol, also reached through the entity. pressed takes the
    // drag plane and the press point under the screen position (the
    // fallback is where the point stays when nothing projects it, without a
    // scene manager); moved reports the move to the screen position (false,
    // reporting nothing, when no drag is in progress); released reports,
    // then ends the drag.
    void pressed(const math::Vector2<int32_t>& screenPosition, const math::Vector3<float>& fallback);
    bool moved(const math::Vector2<int32_t>& screenPosition);
    bool released();

    SubEntity* handleSubEntity() const { return mHandleSubEntity; }

    math::Vector3<float> scaleBinding();

private:
    // The point where the camera ray through the pixel meets the drag plane,
    // starting from `from`, which stays when there is no scene manager.
    math::Vector3<float> projectOnDragPlane(const math::Vector2<int32_t>& screenPosition,
                                            math::Vector3<float> from) const;
    // The unit world direction of the node's local axis; (0, 0, 1) when it
    // vanishes.
    math::Vector3<float> worldAxis(const math::Vector3<float>& localAxis) const;

    int mIndex;
    SubEntity* mHandleSubEntity = nullptr;
    math::Vector3<float> mPressPoint = GripParts::kNoDrag;
    math::Plane mDragPlane{math::Vector3<float>(0.0f, 0.0f, 0.0f), 0.0f};

public:
    utilities::Property<math::Vector3<float>, ScaleGrip, &ScaleGrip::scaleBinding, &ScaleGrip::emptySlot>
        scaleProperty{this};
};
} // namespace core
