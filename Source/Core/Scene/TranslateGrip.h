#pragma once

#include "Core/Entities/Entity.h"
#include "Core/Scene/GripParts.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <string>

namespace core
{
class SubEntity;

// The square handle that moves a selection: an entity of kind grip with a
// pickable part and an overlay copy of it, kept at one size on screen by
// scaling the scene node it hangs on, hidden during scene captures. It
// reports nothing itself: the selection tool recognises it as a move handle.
class TranslateGrip : public Entity
{
public:
    // Half the side of the square of any shape but kShapeAll.
    static constexpr float kSmallHalfSide = 10.0f;
    static constexpr float kQuadHeight = 5.0f;
    static constexpr unsigned int kOverlayOrder = 11;
    // The shape whose square takes the size given at construction.
    static constexpr int kShapeAll = 2;

    // index: the shape (0 "horizontal", 1 "vertical", 2 "all"); texture: the
    // skin image; size: half the side of the square, used by shape 2 only
    // (the others are 20 wide).
    TranslateGrip(int index, const std::string& texture, float size);
    ~TranslateGrip() override;

    // The word naming the parts of a shape: "horizontal" for 0, "vertical"
    // for 1, "all" for the others.
    static std::string shapeName(int index);

    // Whether the owner wants the handle shown; readers are told only of a
    // change. A scene capture hides the handle whatever this says.
    void setSubEntitiesVisible(bool on) override;
    // Brings the visibility and the screen scale up to date, then runs the
    // entity's own step.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    int index() const { return mIndex; }
    // A drag is in progress (read with dependency recording). Nothing sets
    // one yet, so this stays false.
    bool isActive() const;
    // The side of the square before the screen scale.
    float extent() const { return mExtent; }
    // The screen scale given to the scene node, brought up to date; (1, 1, 1)
    // while the entity has no node.
    math::Vector3<float> scale() const { return scaleDirty.get(); }

    SubEntity* mainSubEntity() const { return mMainSubEntity; }
    SubEntity* overlaySubEntity() const { return mOverlaySubEntity; }

    unsigned int visibleDirtyBinding();
    math::Vector3<float> scaleDirtyBinding();

private:
    int mIndex;
    SubEntity* mMainSubEntity = nullptr;
    SubEntity* mOverlaySubEntity = nullptr;
    utilities::BasicProperty<math::Vector3<float>, Entity, &Entity::emptySlot> mPosition{this, GripParts::kNoDrag};
    utilities::BasicProperty<bool, Entity, &Entity::emptySlot> mVisible{this, false};
    float mExtent;

public:
    utilities::Property<unsigned int, TranslateGrip, &TranslateGrip::visibleDirtyBinding, &TranslateGrip::emptySlot>
        visibleDirty{this};
    utilities::Property<math::Vector3<float>, TranslateGrip, &TranslateGrip::scaleDirtyBinding,
                        &TranslateGrip::emptySlot>
        scaleDirty{this};
};
} // namespace core
