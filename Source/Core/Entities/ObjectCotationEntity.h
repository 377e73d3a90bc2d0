#pragma once

#include "Core/Entities/CotationEntity.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"

namespace arch
{
class Object;
}

namespace math
{
struct Transform3;
}

namespace core
{
class ObjectEntity;

// One dimension line of a catalogue object in the plan. Its kind decides
// what it measures: the object's width (0) or depth (1) along its outline,
// or the free distance from the object to the nearest wall or object
// towards world -x (3), +y (4), +x (5) or -y (6); a wall-mounted object
// measures along its wall to the end of the wall face instead. A click on a
// distance line opens the application's value editor at the label, and a
// typed value moves the object so that the distance takes it, in one
// undoable command group. The owner attaches size lines to a node carrying
// the object's position and yaw, distance lines to one carrying only its
// position; the end points are expressed in those frames.
class ObjectCotationEntity : public CotationEntity
{
public:
    enum EKind
    {
        eKindWidth = 0,
        eKindDepth = 1,
        eKindTowardsMinusX = 3,
        eKindTowardsPlusY = 4,
        eKindTowardsPlusX = 5,
        eKindTowardsMinusY = 6
    };
    enum EColourScheme
    {
        eColourSchemeSelected = 3,
        eColourSchemeDistance = 5
    };
    // The label's distance above the plan.
    static constexpr float kLabelAltitude = 12.0f;
    // The editor's range maximum when the opposite line meets nothing.
    static constexpr float kOpenRangeMaximum = 100.0f;
    // Edited positions stay within this many metres of the origin on x and y:
    // the site's extent.
    static constexpr float kSiteHalfExtent = 50.0f;
    static constexpr const char* kEditGroupLabel = "ObjectCotationEntity::cotationEdited";

    ObjectCotationEntity();
    // Closes the value editor when it shows this line.
    ~ObjectCotationEntity() override;

    // Stores the kind and the colour scheme, then builds the parts and the
    // label; the box fill is pickable.
    void createSubEntities(int kind, int colourScheme);
    void setObjectEntity(ObjectEntity* objectEntity);
    ObjectEntity* objectEntity() const { return measuredEntity.value(); }
    // Whether a click on the box reaches the line.
    void setFramePickable(bool pickable);

    // Nothing when unchanged; hiding also closes the value editor on this
    // line.
    void setSubEntitiesVisible(bool on) override;
    // Opens the value editor at the label with the length and the range the
    // opposite line leaves; always handled.
    bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event) override;
    virtual ObjectCotationEntity* asObjectCotationEntity() { return this; }

    // Moves the object so that the measured distance becomes the value, in
    // one command group; a size line changes nothing.
    void cotationEdited(float value);
    // The transform cotationEdited gives the object for the value, without
    // moving it: the object's own for a size line, the identity without an
    // object.
    math::Transform3 editedTransform(float value) const;

    int kind() const { return mKind; }
    int colourScheme() const { return mColourScheme; }
    // +1 or -1: the half turn that keeps a size label reading upright.
    float labelSign() const { return mLabelSign; }
    // Set by a measurement along a wall whose measuring corner lies past the
    // end of the wall face.
    bool overhangsWallEnd() const { return mOverhangsWallEnd; }
    // The end points of the last measurement, in the node's frame.
    const math::Vector2<float>& firstPoint() const { return mFirstPoint; }
    const math::Vector2<float>& secondPoint() const { return mSecondPoint; }

protected:
    void updateGeometry() override;
    void applyRenderingState() override;

private:
    struct Footprint;
    void measureSize(const Footprint& footprint);
    void measureFreeDistance(const arch::Object& object, const Footprint& footprint);
    void measureAlongWall(const arch::Object& object, const Footprint& footprint);
    float depthLabelSlide(const Footprint& footprint) const;
    void buildMeshes(const math::Vector2<float>& p1, const math::Vector2<float>& p2, float boxSlide = 0.0f);
    void placeLabel(const math::Vector3<float>& up, const math::Vector3<float>& position);

    int mKind = -1;
    float mLabelSign = 1.0f;
    int mColourScheme = 0;
    bool mOverhangsWallEnd = false;
    math::Vector2<float> mFirstPoint{0.0f, 0.0f};
    math::Vector2<float> mSecondPoint{0.0f, 0.0f};

public:
    utilities::BasicProperty<ObjectEntity*, ObjectCotationEntity, &ObjectCotationEntity::emptySlot> measuredEntity{
        this, nullptr};
};
} // namespace core
