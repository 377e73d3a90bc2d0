#pragma once

#include "Core/Entities/Entity.h"
#include "Core/Scene/GripHandle.h"
#include "Core/Scene/GripParts.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

namespace core
{
class SubEntity;

// The curved-arrow handle that turns a selection about the vertical axis
// through a pivot. Its entity takes the pointer: the press fixes the start
// direction from the pivot, each drag reports the angle turned since, seen
// from above, and the release ends the drag. The handle keeps one size on
// screen and hides during scene captures.
class RotateGrip : public GripHandle
{
public:
    // The pickable entity of the handle; it hands the pointer back to it.
    class RotateGripEntity : public Entity
    {
    public:
        explicit RotateGripEntity(RotateGrip* grip);

        void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
        bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
        bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;

        RotateGrip* grip() const { return mGrip; }

    private:
        RotateGrip* mGrip;
    };

    // The handle's quad, in its node's frame before the screen scale: the
    // image's arrow sits off the node's origin towards +x and -y.
    static constexpr float kQuadNear = 43.92857f;
    static constexpr float kQuadFar = 60.000004f;
    static constexpr float kQuadHeight = 5.0f;
    static constexpr unsigned int kOverlayOrder = 12;

    // Reports to owner, which may be null.
    explicit RotateGrip(IObjectGrips* owner = nullptr);
    ~RotateGrip() override;

    void setPivot(const math::Vector3<float>& pivot) { mPivot = pivot; }
    const math::Vector3<float>& pivot() const { return mPivot; }
    // Replace one part of the node's local transform; readers are told only
    // of a change.
    void setNodePosition(const math::Vector3<float>& position);
    void setNodeRotation(const math::Quaternion& rotation);

    // A drag is in progress (the drag position is read with dependency
    // recording).
    bool isActive() const;
    // The world point where the current drag started; GripParts::kNoDrag
    // while none is in progress.
    const math::Vector3<float>& dragStart() const { return mPosition.value(); }

    // Brings the visibility and the screen scale up to date, then runs the
    // entity's own step.
    void update(EEditionModeState state, float dt, int flags) override;

    // The drag protocol, also reached through the entity. pressed starts the
    // drag at the world point; moved reports the angle turned since (false,
    // reporting nothing, when no drag is in progress); released ends it.
    void pressed(const math::Vector3<float>& point);
    bool moved(const math::Vector3<float>& point);
    bool released();

    // The signed angle in radians from the direction start - pivot to the
    // direction point - pivot, seen from above: both are normalised, flattened
    // onto the ground and normalised again; counter-clockwise is positive,
    // the opposite direction gives +pi and a vanishing direction counts as
    // perpendicular (pi/2).
    static float turnAngle(const math::Vector3<float>& start, const math::Vector3<float>& point,
                           const math::Vector3<float>& pivot);

    SubEntity* gripSubEntity() const { return mGripSubEntity; }
    SubEntity* overlaySubEntity() const { return mOverlaySubEntity; }

    // Keeps the node at one size on screen.
    unsigned int scaleDirtyBinding();

private:
    math::Vector3<float> mPivot{0.0f, 0.0f, 0.0f};
    SubEntity* mGripSubEntity = nullptr;
    SubEntity* mOverlaySubEntity = nullptr;
    utilities::BasicProperty<math::Vector3<float>, GripHandle, &GripHandle::emptySlot> mPosition{this, GripParts::kNoDrag};

public:
    utilities::Property<unsigned int, RotateGrip, &RotateGrip::scaleDirtyBinding, &RotateGrip::emptySlot> scaleDirty{
        this};
};
} // namespace core
