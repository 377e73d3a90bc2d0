#pragma once

#include "Core/Entities/ElementEntity.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <memory>
#include <vector>

namespace arch
{
class ControlPoint;
class Room;
class Wall;
} // namespace arch

namespace engine3D
{
class SceneNode;
}

namespace core
{
// The scene entity of a control point. While a wall or a room meeting there
// is selected it shows a 2D grip (a textured square kept at one size on
// screen) and, outside the plan, a 3D grip (a vertical line from just above
// the grip altitude down to the lowest selected base). Whatever the
// selection, while a move has snapped the point's x or y it shows a snap
// line through it, long enough to cross the view.
//
// The storey node pools these entities: an unbound one shows nothing. The
// entity is never selected itself; its grip is picked as a grip.
class ControlPointEntity : public ElementEntity
{
public:
    // How far above the grip altitude the entity's node stands.
    static constexpr float kGripLift = 0.02f;
    // Half the side of the 2D grip, in local units before the screen scale.
    static constexpr float kGrip2DHalfSide = 37.5f;
    // Half the length of a snap line, on each side of the camera.
    static constexpr float kSnapLineHalfLength = 400.0f;

    ControlPointEntity(arch::ControlPoint* controlPoint, StoreyNode* storeyNode);
    // Takes the entity off its node and deletes the node.
    ~ControlPointEntity() override;

    // The value of `visible`: the grips are shown.
    bool isVisible() const override;
    // Brings the properties up to date in their order, then the element
    // entity's update.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;
    // Never highlighted.
    void selected() override {}
    void deselected() override {}
    ControlPointEntity* asControlPointEntity() override { return this; }
    const ControlPointEntity* asControlPointEntity() const override { return this; }

    // The bound control point (read with dependency recording), or null.
    arch::ControlPoint* controlPoint() const;
    void setGrip3DVisible(bool on);
    void setGrip2DVisible(bool on);
    void setGrip2DOpacityFactor(float factor);

    SubEntity* grip2D() const { return mGrip2D; }
    SubEntity* grip3D() const { return mGrip3D; }
    SubEntity* snapLineX() const { return mSnapLineX; }
    SubEntity* snapLineY() const { return mSnapLineY; }
    engine3D::SceneNode* ownSceneNode() const { return mOwnNode.get(); }

    math::Vector3<float> positionBinding();
    void onPositionChanged();
    bool visibleBinding();
    bool snapLineXVisibleBinding();
    void onSnapLineXVisibleChanged();
    bool snapLineYVisibleBinding();
    void onSnapLineYVisibleChanged();
    unsigned int snapLineXSubEntitiesDirtyBinding();
    unsigned int snapLineYSubEntitiesDirtyBinding();
    unsigned int scaleDirtyBinding();
    unsigned int renderingStateDirtyBinding();
    float gripAltitudeBinding();

private:
    void createSubEntities();
    void createGrip2D(const char* name);
    // Lays the snap line through the control point along y (alongY) or x,
    // creating its renderable on first use.
    void placeSnapLine(SubEntity& line, bool alongY);
    // The walls of the control point whose entity is selected.
    std::vector<arch::Wall*> selectedWalls(const arch::ControlPoint& point) const;
    // The rooms of the control point whose entity is selected.
    std::vector<arch::Room*> selectedRooms(const arch::ControlPoint& point) const;

    std::unique_ptr<engine3D::SceneNode> mOwnNode;
    SubEntity* mGrip2D = nullptr;
    SubEntity* mGrip3D = nullptr;
    SubEntity* mSnapLineX = nullptr;
    SubEntity* mSnapLineY = nullptr;

    template <auto Binding>
    using Trigger = utilities::Property<unsigned int, ControlPointEntity, Binding, &ControlPointEntity::emptySlot>;

public:
    utilities::Property<math::Vector3<float>, ControlPointEntity, &ControlPointEntity::positionBinding,
                        &ControlPointEntity::onPositionChanged>
        position{this};
    utilities::Property<bool, ControlPointEntity, &ControlPointEntity::visibleBinding, &ControlPointEntity::emptySlot>
        visible{this};
    utilities::Property<bool, ControlPointEntity, &ControlPointEntity::snapLineXVisibleBinding,
                        &ControlPointEntity::onSnapLineXVisibleChanged>
        snapLineXVisible{this};
    utilities::Property<bool, ControlPointEntity, &ControlPointEntity::snapLineYVisibleBinding,
                        &ControlPointEntity::onSnapLineYVisibleChanged>
        snapLineYVisible{this};
    Trigger<&ControlPointEntity::snapLineXSubEntitiesDirtyBinding> snapLineXSubEntitiesDirty{this};
    Trigger<&ControlPointEntity::snapLineYSubEntitiesDirtyBinding> snapLineYSubEntitiesDirty{this};
    Trigger<&ControlPointEntity::scaleDirtyBinding> scaleDirty{this};
    Trigger<&ControlPointEntity::renderingStateDirtyBinding> renderingStateDirty{this};
    utilities::Property<float, ControlPointEntity, &ControlPointEntity::gripAltitudeBinding,
                        &ControlPointEntity::emptySlot>
        gripAltitude{this};
};
} // namespace core
