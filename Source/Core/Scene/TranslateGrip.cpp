/*
 * Builds a square handle from a main part and an overlay part that share one quad and one texture.
 * Setters only record what is wanted; the visibility and scale properties carry it out when they
 * are read, which the edition-mode update does before the entity's own step.
 */
#include "Core/Scene/TranslateGrip.h"

#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/SceneNode.h"

namespace core
{
namespace
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

const char* const kMainPrefix = "translateGrip_";
const char* const kOverlayPrefix = "translateGripOverlay_";
const char* const kOverlaySuffix = "Overlay";

GripParts::Quad squareQuad(float half)
{
    // Corners and texture coordinates are paired by position, so reordering one list alone would
    // turn or distort the image.
    const float h = TranslateGrip::kQuadHeight;
    return {{V3(-half, -half, h), V3(half, -half, h), V3(half, half, h), V3(-half, half, h)},
            {V2(0.0f, 0.0f), V2(0.0f, 1.0f), V2(1.0f, 1.0f), V2(1.0f, 0.0f)}};
}
} // namespace

TranslateGrip::TranslateGrip(int index, const std::string& texture, float size)
    : Entity(eKindGrip), mIndex(index), mExtent(2.0f * (index == kShapeAll ? size : kSmallHalfSide))
{
    const std::string word = shapeName(index);
    // A size of 30 gives shape 2 an extent of 60 and corners at 30 either side; the other shapes
    // always reach 10.
    const GripParts::Quad quad = squareQuad(0.5f * mExtent);
    mMainSubEntity = GripParts::createTexturedPart(*this, word, kMainPrefix + word, texture, quad);
    mOverlaySubEntity =
        GripParts::createTexturedPart(*this, word + kOverlaySuffix, kOverlayPrefix + word, texture, quad);
    GripParts::showInOverlay(*mOverlaySubEntity, kOverlayOrder);
    // The selection tool hands pans on highlighted entities to their
    // pressed, dragged and released operations.
    setHighlighted(true);
}

TranslateGrip::~TranslateGrip() = default;

std::string TranslateGrip::shapeName(int index)
{
    switch (index)
    {
    case 0:
        return "horizontal";
    case 1:
        return "vertical";
    default:
        return "all";
    }
}

void TranslateGrip::setSubEntitiesVisible(bool on)
{
    mVisible.set(on);
}

void TranslateGrip::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    // The results are dropped: reading is what brings the parts and the node up to date.
    visibleDirty.get();
    scaleDirty.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

bool TranslateGrip::isActive() const
{
    return mPosition.get() != GripParts::kNoDrag;
}

unsigned int TranslateGrip::visibleDirtyBinding()
{
    // The base version is named explicitly, since the override would only store the flag again.
    Entity::setSubEntitiesVisible(GripParts::isShown(mVisible.get()));
    return nextRebuildCount(visibleDirty);
}

V3 TranslateGrip::scaleDirtyBinding()
{
    engine3D::SceneNode* node = sceneNode.get();
    if (!node)
        return V3(1.0f, 1.0f, 1.0f);
    const float s = GripParts::keepScreenSize(*node);
    return V3(s, s, s);
}
} // namespace core
