/*
 * Colours the parts of an object entity from its current state. One binding gathers the selection,
 * the validity, any dragged child and the scene's constraint surface, then writes filters and
 * colours straight into the sub-entities' materials. The count it returns carries none of that
 * state: the visible result lies in the parts it has changed.
 */
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Object.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"

#include <vector>

namespace core
{
namespace
{
using Colour = SkinManager::Colour;

// The material filter that draws a part highlighted.
constexpr int32_t kFilterHighlight = 1;
constexpr int32_t kFilterNone = 0;
const Colour kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Colour kGhostWhite(1.0f, 1.0f, 1.0f, 0.5f);
const Colour kBayViewWhite(1.0f, 1.0f, 1.0f, 0.7f);

// The colour is written even when the highlight is off; the filter alone decides between the two
// looks.
void setHighlight(SubEntity& part, bool on, const Colour& colour)
{
    engine3D::Material& material = *part.material();
    material.setFilter(on ? kFilterHighlight : kFilterNone);
    material.setHighlightColor(colour.x, colour.y, colour.z, colour.w);
}
} // namespace

uint32_t ObjectEntity::renderingStateDirtyBinding()
{
    const uint32_t count = nextCount(mRenderingStateDirty);
    // While a capture runs (a non-zero mode), a selected object is drawn as if it were not
    // selected.
    const bool selectedShown = isSelected() && StructureEntity::capturingMode() == 0;
    const bool valid = isElementValid();
    const arch::Object* object = getObject();
    const SkinManager* skin = SkinManager::instance();

    const Colour accent = skin ? skin->accentuationColor.get() : kOpaqueWhite;
    const Colour invalid = skin ? skin->invalidColor.get() : kOpaqueWhite;
    // The tint follows the object's own isValid(), while the decision to highlight uses
    // isElementValid(). With no object the invalid colour is taken.
    const Colour base = object && object->isValid() ? accent : invalid;
    // The alpha is fixed at 0.5, whatever alpha the skin colour has.
    const Colour highlight(base.x, base.y, base.z, 0.5f);

    // A parent shows itself while one of the objects it carries is moved.
    bool childMoved = false;
    std::vector<ObjectEntity*> children;
    appendChildObjectEntities(children);
    for (const ObjectEntity* child : children)
        childMoved = childMoved || (child && child->isBeingDragged());
    const Application* application = Application::instance();
    const ISceneManager* scene = application ? application->sceneManager() : nullptr;
    const bool highlighted = selectedShown || !valid || childMoved;
    // Without an application, scene manager or element this is false.
    const bool shownAsSurface = scene && element() && scene->hasConstraintSurfaceOf(element());

    for (SubEntity* part : mDrawnSubEntities)
        setHighlight(*part, highlighted || shownAsSurface, highlight);
    for (SubEntity* part : mBooleanSubEntities)
    {
        // A dragged child or a constraint surface highlights the drawn parts but leaves these
        // volumes plain.
        if (!selectedShown && valid)
        {
            part->setDiffuseColour(kOpaqueWhite);
            part->material()->setFilter(kFilterNone);
            continue;
        }
        // The volumes show as a pale ghost of what the object cuts away.
        part->material()->setShaderProgram("auto 3D");
        part->setDiffuseColour(kGhostWhite);
        setHighlight(*part, true, highlight);
    }
    if (mBayViewSubEntity)
        mBayViewSubEntity->setDiffuseColour(valid ? kBayViewWhite : invalid);
    // Without a skin manager the plan symbols keep the colour they had.
    if (skin)
    {
        for (SubEntity* part : mTopViewSubEntities)
            part->setDiffuseColour(skin->objectTopViewColor.get());
        for (SubEntity* part : mBayTopViewSubEntities)
            part->setDiffuseColour(skin->objectBayTopViewColor.get());
    }
    return count;
}
} // namespace core
