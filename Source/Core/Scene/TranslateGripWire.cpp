/*
 * Draws one square handle at an end of a selected wire and passes pointer drags on it to the wire
 * grip set. The frame step reads three bindings for their effect: they write position, visibility
 * and colour into the one sub-entity built by the constructor. Pointer events run beside that step
 * and share only the press point, which is set by a press, measured against by each drag and reset
 * by a release. The wire itself is changed by the grip set, not here, and the square follows it
 * when its placement is next worked out.
 */
#include "Core/Scene/TranslateGripWire.h"

#include "Architecture/Wire.h"
#include "Core/Entities/RebuildCount.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WireEntity.h"
#include "Core/Scene/WireGrips.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Math/Transform3.h"

#include <string>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;

const char* const kWireSquareName = "TranslateGripWire";

// Null while there is no scene manager; the three pointer handlers then skip the hand-over but
// still keep the press point up to date.
SceneManager::WireGrips* wireGrips()
{
    SceneManager* manager = SceneManager::instance();
    return manager ? &manager->wireGrips() : nullptr;
}
} // namespace

TranslateGripWire::TranslateGripWire(int index) : Entity(eKindTranslateGrip), mIndex(uint8_t(index))
{
    const float h = kHalfSide;
    // The corners go round the origin in the z = 0 plane, a square of 28 by 28 units before the
    // screen scale is applied.
    mSubEntity = GripParts::createColouredPart(*this, "TranslateGripWire_" + std::to_string(index), kWireSquareName,
                                               {V3(-h, -h, 0.0f), V3(h, -h, 0.0f), V3(h, h, 0.0f), V3(-h, h, 0.0f)});
    GripParts::disableFaceCulling(*mSubEntity);
    GripParts::showInOverlay(*mSubEntity, 0);
    // Highlighted: the selection tool hands pans on the square to pressed,
    // dragged and released.
    setHighlighted(true);
}

TranslateGripWire::~TranslateGripWire() = default;

void TranslateGripWire::setSubEntitiesVisible(bool on)
{
    mVisible.set(on);
}

void TranslateGripWire::pressed(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    // Offsets are measured from this point, not from the previous drag event: a press at x = 10
    // followed by drags to 12 and 15 reports 2, then 5.
    mPressPosition.set(point);
    if (SceneManager::WireGrips* grips = wireGrips())
        grips->translateGripPressed(*this);
}

bool TranslateGripWire::dragged(SubEntity*, const math::Vector3<float>& point, engine3D::GUIEvent*)
{
    // A drag that no press started has no origin to measure from.
    if (isDragging())
        if (SceneManager::WireGrips* grips = wireGrips())
            grips->translateGripMoved(*this, point - mPressPosition.value());
    return true;
}

bool TranslateGripWire::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    // Back to the marker isDragging() compares with, so drags are ignored until the next press.
    mPressPosition.set(GripParts::kNoDrag);
    if (SceneManager::WireGrips* grips = wireGrips())
        grips->translateGripReleased(*this);
    return true;
}

void TranslateGripWire::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    transformDirty.get();
    visibleDirty.get();
    renderingStateDirty.get();
    Entity::updateApplicationEditionModeState(state, dt, flags);
}

unsigned int TranslateGripWire::transformDirtyBinding()
{
    const WireEntity* entity = mWireEntity.get();
    const arch::Wire* wire = entity ? entity->wire() : nullptr;
    const engine3D::SceneNode* node = sceneNode.get();
    if (!wire || !node)
        return nextRebuildCount(transformDirty);
    // The wire's grip nodes stay at the site's origin, so the square's own
    // transform carries the end's world position.
    const float s = GripParts::screenScale(node->worldTransform.get().position, kWorldScaleBase);
    // Starting from the present transform keeps its other parts, as only position and scale are
    // replaced. A wire end at (100, 50, 0) puts the square at (100, 50, 20).
    math::Transform3 placed = mSubEntity->transform.value();
    placed.position = (mIndex == 0 ? wire->getStartPoint() : wire->getEndPoint()) + V3(0.0f, 0.0f, kLift);
    placed.scale = V3(s, s, s);
    mSubEntity->transform.set(placed);
    return nextRebuildCount(transformDirty);
}

unsigned int TranslateGripWire::visibleDirtyBinding()
{
    mSubEntity->setVisible(GripParts::isShown(mVisible.get()));
    return nextRebuildCount(visibleDirty);
}

unsigned int TranslateGripWire::renderingStateDirtyBinding()
{
    const WireEntity* entity = mWireEntity.get();
    const arch::Wire* wire = entity ? entity->wire() : nullptr;
    if (!wire)
        return nextRebuildCount(renderingStateDirty);
    engine3D::Material& material = *mSubEntity->material();
    const SkinManager* skin = SkinManager::instance();
    // A valid wire without a skin manager enters neither branch and keeps its present colour, so
    // red stays reserved for an invalid wire.
    if (wire->isValid() && skin)
    {
        const SkinManager::Colour& accent = skin->accentuationColor.get();
        material.setDiffuseColor(accent.x, accent.y, accent.z, accent.w);
    }
    else if (!wire->isValid())
        material.setDiffuseColor(1.0f, 0.0f, 0.0f, 1.0f);
    return nextRebuildCount(renderingStateDirty);
}
} // namespace core
