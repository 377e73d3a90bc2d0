#pragma once

#include "Architecture/EWallSide.h"
#include "Core/Entities/CotationEntity.h"
#include "Math/Quaternion.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

namespace core
{
class WallEntity;

// The dimension line of a run of wall faces on one side, drawn in the plan
// parallel to the faces and outside them, from the run's first corner to its
// last. The wall entities at the two ends of the run share it: its
// constructor registers it in their slot for its side, and leaving the scene
// takes it out again. While the run is selected and the contextual menu is
// changing wall dimensions it shows an edit icon, and a click on the box or
// the icon asks the application to edit the length.
class WallCotationEntity : public CotationEntity
{
public:
    // The largest value the length editor offers, in metres.
    static constexpr float kEditMaximum = 10.0f;

    // The run's first and last wall, each with the end and side where the
    // run meets it. Registers with both wall entities (once when they are
    // the same); an entity they held for that side is destroyed.
    WallCotationEntity(WallEntity* startWallEntity, arch::EControlPoint startEnd, arch::EWallSide startSide,
                       WallEntity* endWallEntity, arch::EControlPoint endEnd, arch::EWallSide endSide);
    // Forgets the edit the application holds on this line, if any.
    ~WallCotationEntity() override;

    // The four shared parts and the label, then the hidden, unpickable edit
    // icon; the box fill is always drawn as transparent.
    void createSubEntities() override;
    // Leaves its wall entities, then takes the label out.
    void removedFromScene() override;
    // Stores the shown state; every part follows it, while the label and the
    // icon wait for the next colour update.
    void setSubEntitiesVisible(bool on) override;
    // Starts the edit of the run's length at the label.
    bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    virtual WallCotationEntity* asWallCotationEntity() { return this; }

    // Removes the line from the scene and deletes it, once: a second call
    // (from the other wall entity, while this one is deleting it) does
    // nothing.
    void destroyOnce();

    WallEntity* startWallEntity() const { return mStartWallEntity; }
    WallEntity* endWallEntity() const { return mEndWallEntity; }
    arch::EWallSide startSide() const { return mStartSide; }
    arch::EWallSide endSide() const { return mEndSide; }
    arch::EControlPoint startEnd() const { return mStartEnd; }
    arch::EControlPoint endEnd() const { return mEndEnd; }
    // The offset of the line from the wall corner, in pixels.
    const math::Vector2<float>& labelOffset() const { return mLabelOffset; }
    SubEntity* editIconSubEntity() const { return mEditIcon; }

    // The rotation about +z that lays a label along the unit direction and
    // keeps it from reading upside down. An exactly vertical direction is
    // always folded, so an upward line reads from top to bottom.
    static math::Quaternion labelRotation(const math::Vector2<float>& direction);

    math::Vector3<float> scaleDirtyBinding();
    bool selectedBinding();

protected:
    void updateGeometry() override;
    void applyRenderingState() override;

private:
    void placeEditIcon(const math::Vector2<float>& middle, const math::Quaternion& rotation, float halfLabelHeight,
                       float halfLabelLength, const math::Vector3<float>& pixelSize);

    WallEntity* mStartWallEntity;
    arch::EControlPoint mStartEnd;
    arch::EWallSide mStartSide;
    WallEntity* mEndWallEntity;
    arch::EControlPoint mEndEnd;
    arch::EWallSide mEndSide;
    math::Vector2<float> mLabelOffset{0.0f, 0.0f};
    SubEntity* mEditIcon = nullptr;
    // The half size in pixels of the icon's quad as last built; negative
    // before the first build.
    float mIconHalfSize = -1.0f;
    bool mBeingDestroyed = false;

public:
    // The shown state last given to setSubEntitiesVisible.
    utilities::BasicProperty<bool, WallCotationEntity, &WallCotationEntity::emptySlot> visible{this, true};
    // The pixel size S: the world length of one pixel of the main view.
    utilities::Property<math::Vector3<float>, WallCotationEntity, &WallCotationEntity::scaleDirtyBinding,
                        &WallCotationEntity::emptySlot>
        scaleDirty{this};
    // The run is part of the current selection.
    utilities::Property<bool, WallCotationEntity, &WallCotationEntity::selectedBinding, &WallCotationEntity::emptySlot>
        selected{this};
};
} // namespace core
