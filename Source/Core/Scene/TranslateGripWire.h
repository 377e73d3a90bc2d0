#pragma once

#include "Core/Entities/Entity.h"
#include "Core/Scene/GripParts.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <cstdint>

namespace core
{
class SubEntity;
class WireEntity;

// The small coloured square drawn above one end of a selected wire: index 0
// at its start point, index 1 at its end point. It takes the pointer itself:
// a press, a drag and a release are handed to the scene manager's wire grip
// set, which moves that end of the wire. It is drawn in the skin's accent
// colour while the wire is valid and in red while it is not, kept at one size
// on screen and hidden during scene captures.
class TranslateGripWire : public Entity
{
public:
    static constexpr float kHalfSide = 14.0f;
    // How far above the wire's end the square is drawn.
    static constexpr float kLift = 20.0f;
    // The growth base of its screen scale.
    static constexpr float kWorldScaleBase = 1.0f;

    explicit TranslateGripWire(int index);
    ~TranslateGripWire() override;

    // Whether the owner wants the square shown; readers are told only of a
    // change. A scene capture hides it whatever this says.
    void setSubEntitiesVisible(bool on) override;
    // Keeps the press point and starts moving the wire end.
    void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    // Ends the move (also without a press before it); always true.
    bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    // Moves the wire end by the point's offset from the press; always true.
    bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    // Placement, visibility and colour, then the entity's own step.
    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    int index() const { return mIndex; }
    SubEntity* subEntity() const { return mSubEntity; }
    WireEntity* wireEntity() const { return mWireEntity.get(); }
    // The wire the square belongs to (not owned); null detaches it.
    void setWireEntity(WireEntity* entity) { mWireEntity.set(entity); }
    // A drag is under way between a press and a release.
    bool isDragging() const { return mPressPosition.value() != GripParts::kNoDrag; }

    unsigned int transformDirtyBinding();
    unsigned int visibleDirtyBinding();
    unsigned int renderingStateDirtyBinding();

private:
    SubEntity* mSubEntity = nullptr;
    uint8_t mIndex;
    utilities::BasicProperty<math::Vector3<float>, Entity, &Entity::emptySlot> mPressPosition{this,
                                                                                              GripParts::kNoDrag};

public:
    utilities::Property<unsigned int, TranslateGripWire, &TranslateGripWire::transformDirtyBinding,
                        &TranslateGripWire::emptySlot>
        transformDirty{this};

private:
    utilities::BasicProperty<bool, Entity, &Entity::emptySlot> mVisible{this, false};

public:
    utilities::Property<unsigned int, TranslateGripWire, &TranslateGripWire::visibleDirtyBinding,
                        &TranslateGripWire::emptySlot>
        visibleDirty{this};
    utilities::Property<unsigned int, TranslateGripWire, &TranslateGripWire::renderingStateDirtyBinding,
                        &TranslateGripWire::emptySlot>
        renderingStateDirty{this};

private:
    utilities::BasicProperty<WireEntity*, Entity, &Entity::emptySlot> mWireEntity{this, nullptr};
};
} // namespace core
