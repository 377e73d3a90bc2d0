/*
 * Implements what scene entities share: ownership of named sub-entities, settings passed on to
 * them, interaction defaults, selection state and reports to the scene manager. The parts live in
 * a map keyed by name, which owns them, and the broadcasting setters simply walk it. Selection
 * changes pass through the selectable flag before they reach the stored state and the selected or
 * deselected hooks. The bounding box is gathered from the parts on request, and mesh names are
 * sorted into numbered kinds by an ordered rule table.
 */
#include "Core/Entities/Entity.h"

#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace core
{
namespace
{
// The scene manager the application holds, or null (no application, or no
// manager installed yet): then the entity tells nobody.
ISceneManager* installedSceneManager()
{
    const Application* application = Application::instance();
    return application ? application->sceneManager() : nullptr;
}

// The name under which a dropped material joins the recently used textures.
std::string recentTextureName(const engine3D::Material& material)
{
    const std::shared_ptr<engine3D::Texture>& texture = material.getTexture(0);
    // Without a texture in slot 0 the material's own name has to serve.
    if (!texture)
        return material.getName();
    std::string name = texture->getName();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts at the first occurrence of each extension and drops all that follows:
    // "textures/oak.jpg" has become "oak.jpg" by now and ends as "oak". The search is
    // case-sensitive, so "oak.JPG" stays whole.
    for (const char* extension : {".webp", ".jpg", ".jpeg", ".png"})
    {
        const size_t found = name.find(extension);
        if (found != std::string::npos)
            name.erase(found);
    }
    return name;
}

// One row of the table below: the kind to give a mesh whose name matches the text in the stated
// way. Comparisons are case-sensitive.
struct MeshPartRule
{
    enum EMatch
    {
        eMatchEquals,
        eMatchContains,
        eMatchStartsWith,
    };
    int kind;
    EMatch match;
    const char* text;

    bool matches(const std::string& name) const
    {
        switch (match)
        {
        case eMatchEquals:
            return name == text;
        case eMatchContains:
            return name.find(text) != std::string::npos;
        case eMatchStartsWith:
            return name.find(text) == 0;
        }
        return false;
    }
};

// Tried in order; the first rule that matches gives the kind. "b_rooftop"
// comes before "b_roof", and every boolean rule before the top-view ones.
const MeshPartRule kMeshPartRules[] = {
    {1, MeshPartRule::eMatchEquals, "b_o"},
    {2, MeshPartRule::eMatchEquals, "b_i"},
    {3, MeshPartRule::eMatchContains, "b_ceiling"},
    {4, MeshPartRule::eMatchContains, "b_piscine"},
    {4, MeshPartRule::eMatchContains, "b_floor"},
    {5, MeshPartRule::eMatchContains, "b_rooftop"},
    {6, MeshPartRule::eMatchContains, "b_roof"},
    {7, MeshPartRule::eMatchStartsWith, "b_"},
    {7, MeshPartRule::eMatchEquals, "b"},
    {7, MeshPartRule::eMatchContains, ":b"},
    {8, MeshPartRule::eMatchStartsWith, "i_"},
    {8, MeshPartRule::eMatchEquals, "i"},
    {8, MeshPartRule::eMatchContains, ":i"},
    {9, MeshPartRule::eMatchStartsWith, "topview_"},
    {9, MeshPartRule::eMatchEquals, "topview"},
    {9, MeshPartRule::eMatchContains, ":topview"},
    {10, MeshPartRule::eMatchStartsWith, "baytopview_"},
    {10, MeshPartRule::eMatchEquals, "baytopview"},
};
} // namespace

Entity::Entity(uint32_t kind) : mKind(kind) {}

Entity::~Entity()
{
    // Done in the destructor's body, while this class's members still exist for a part that refers
    // back to its entity.
    destroyAllSubEntities();
}

// The call must not destroy the part it receives: that would erase the map entry on which the loop
// stands.
template <typename Call>
void Entity::forEachSubEntity(Call&& call) const
{
    for (const auto& entry : mSubEntities)
        call(*entry.second);
}

void Entity::addedToScene()
{
    if (ISceneManager* manager = installedSceneManager())
        manager->entityAddedToScene(this);
}

void Entity::removedFromScene()
{
    if (ISceneManager* manager = installedSceneManager())
        manager->entityRemovedFromScene(this);
}

void Entity::setSubEntitiesVisible(bool on)
{
    forEachSubEntity([on](SubEntity& part) { part.setVisible(on); });
}

bool Entity::isVisible() const
{
    // One visible part is enough; an entity without parts counts as not visible.
    for (const auto& entry : mSubEntities)
    {
        if (entry.second->isVisible())
            return true;
    }
    return false;
}

bool Entity::hasVisibleSubEntity() const
{
    for (const auto& entry : mSubEntities)
    {
        // Reads the part's stored flag directly, where isVisible() asks the part's own method.
        if (entry.second->flags.value().testFlag(SubEntity::ePropertyVisible))
            return true;
    }
    return false;
}

void Entity::addLight(engine3D::Light* light)
{
    forEachSubEntity([light](SubEntity& part) { part.addLight(light); });
}

void Entity::removeLight(engine3D::Light* light)
{
    forEachSubEntity([light](SubEntity& part) { part.removeLight(light); });
}

void Entity::addSecondaryLight(engine3D::Light* light)
{
    forEachSubEntity([light](SubEntity& part) { part.addSecondaryLight(light); });
}

void Entity::removeSecondaryLight(engine3D::Light* light)
{
    forEachSubEntity([light](SubEntity& part) { part.removeSecondaryLight(light); });
}

void Entity::clearLights()
{
    forEachSubEntity([](SubEntity& part) { part.clearLights(); });
}

bool Entity::acceptsInteraction(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t)
{
    return true;
}

bool Entity::isSelected() const
{
    return mState.get().testFlag(eStateSelected);
}

void Entity::pressed(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*) {}

bool Entity::released(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    return false;
}

bool Entity::dragged(SubEntity*, const math::Vector3<float>&, engine3D::GUIEvent*)
{
    return false;
}

void Entity::pressCancelled() {}

bool Entity::dragEntered(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t)
{
    return true;
}

void Entity::dragExited(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) {}

// The default drop changes nothing on the entity or the part; it only records the material's name
// among the recent textures.
void Entity::dropped(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>& material, int32_t)
{
    if (!material)
        return;
    if (ISceneManager* manager = installedSceneManager())
        manager->addRecentTexture(recentTextureName(*material));
}

void Entity::dragMoved(SubEntity*, const float*, const std::shared_ptr<engine3D::Material>&, int32_t) {}

bool Entity::subEntityTextureSize(SubEntity* subEntity, float& width, float& height)
{
    const engine3D::Material* material = subEntity ? subEntity->material().get() : nullptr;
    const engine3D::Texture* texture = material ? material->getTexture(0).get() : nullptr;
    if (!texture)
    {
        // Both outputs are written on this path too, so a caller that ignores the result finds -1
        // and not an old value.
        width = -1.0f;
        height = -1.0f;
        return false;
    }
    width = float(texture->getWidth());
    height = float(texture->getHeight());
    return true;
}

void Entity::updateApplicationEditionModeState(EEditionModeState, float, int)
{
    // Only the renderables marked since the last update are visited, this
    // entity's among them: a frame where nothing moved does not walk the scene.
    engine3D::Renderable::updatePendingTransforms();
}

void Entity::selected() {}

void Entity::deselected() {}

SubEntity* Entity::createSubEntity(const std::string& name)
{
    // For a new name, operator[] inserts an empty slot, so the test below tells a first use from a
    // replacement.
    std::unique_ptr<SubEntity>& slot = mSubEntities[name];
    // A part already filed under the name would otherwise be owned by nobody:
    // it would leak, and its renderables would go on drawing.
    if (slot)
    {
        slot->setVisible(false);
        slot->setEntity(nullptr);
    }
    // The new part is built before the assignment deletes the replaced one. Pointers to the
    // replaced part dangle from here on.
    slot = std::make_unique<SubEntity>(name, this);
    return slot.get();
}

void Entity::destroySubEntity(SubEntity* subEntity)
{
    // Found by name, then confirmed by address, so that another entity's part with the same name
    // does not cause this entity's part to be deleted. A null argument takes the warning path as
    // well.
    const auto found = subEntity ? mSubEntities.find(subEntity->name()) : mSubEntities.end();
    if (found == mSubEntities.end() || found->second.get() != subEntity)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Entity::destroySubEntity: \"%s\" is not a sub-entity of this entity; nothing destroyed",
                       subEntity ? subEntity->name().c_str() : "");
        return;
    }
    // Hiding and detaching must come before the erase, which deletes the part and leaves the
    // caller's pointer dangling.
    subEntity->setVisible(false);
    subEntity->setEntity(nullptr);
    mSubEntities.erase(found);
}

void Entity::destroyAllSubEntities()
{
    // One at a time from the front, so that they go in name order.
    while (!mSubEntities.empty())
        mSubEntities.erase(mSubEntities.begin());
}

bool Entity::hasSubEntity(const SubEntity* subEntity) const
{
    // Compares addresses instead of looking up the name, so the argument is not dereferenced; the
    // cost is a walk over the parts.
    return std::any_of(mSubEntities.begin(), mSubEntities.end(),
                       [subEntity](const auto& entry) { return entry.second.get() == subEntity; });
}

std::vector<SubEntity*> Entity::visibleSubEntities() const
{
    // The pointers are borrowed from the map and hold only until the part is destroyed or replaced
    // under its name. They come in name order.
    std::vector<SubEntity*> parts;
    for (const auto& entry : mSubEntities)
    {
        if (entry.second->isVisible())
            parts.push_back(entry.second.get());
    }
    return parts;
}

void Entity::updateAABB()
{
    math::AABB3 box;
    forEachSubEntity([&box](SubEntity& part) {
        // Each part refreshes its own box before the merge; otherwise the union would be made of
        // old bounds. With no parts, a default box is stored.
        part.updateBoundingBox();
        box.merge(part.boundingBox());
    });
    setAABB(box);
}

math::AABB3 Entity::sceneNodeWorldAABB() const
{
    // Takes the box from the scene node, not the one stored by updateAABB(); without a node the
    // result is a default box.
    const engine3D::SceneNode* node = sceneNode.get();
    return node ? node->worldAABB.get() : math::AABB3();
}

void Entity::setSelectable(bool on)
{
    // Clearing the bit leaves the selected state as it is, and setSelectedFlag() then ignores
    // every call, so an entity that should end up deselected must be deselected first.
    mFlags = on ? (mFlags | eFlagSelectable) : (mFlags & ~uint32_t(eFlagSelectable));
}

void Entity::setHighlighted(bool on)
{
    mFlags = on ? (mFlags | eFlagHighlighted) : (mFlags & ~uint32_t(eFlagHighlighted));
}

void Entity::setState(EState bit, bool on)
{
    StateFlags updated = mState.get();
    // Returns before the property is set when the bit already has the wanted value, so an
    // unchanged state is not written again.
    if (updated.testFlag(bit) == on)
        return;
    updated.setFlag(bit, on);
    mState.set(updated);
}

void Entity::setSelectedFlag(bool on)
{
    if ((mFlags & eFlagSelectable) == 0)
        return;
    // The state is stored before the hook runs, so selected() and deselected() already see the new
    // value. The hook runs even when the bit did not change; ElementEntity compares the two values
    // before it calls this.
    setState(eStateSelected, on);
    if (on)
        selected();
    else
        deselected();
}

void Entity::setAmbientRatio(float value)
{
    // Like the setters below, this reaches only the parts that exist now; createSubEntity() does
    // not pass the value on to a part made later.
    forEachSubEntity([value](SubEntity& part) { part.setAmbientRatio(value); });
}

void Entity::setShadowIntensityFactor(float value)
{
    forEachSubEntity([value](SubEntity& part) { part.setShadowIntensityFactor(value); });
}

void Entity::setSunLightAmbientRatio(float value)
{
    forEachSubEntity([value](SubEntity& part) { part.setSunLightAmbientRatio(value); });
}

void Entity::setSubEntitiesOpacity(float value)
{
    forEachSubEntity([value](SubEntity& part) { part.setOpacity(value); });
}

void Entity::setSubEntitiesOpacityFactor(float value)
{
    forEachSubEntity([value](SubEntity& part) { part.setOpacityFactor(value); });
}

void Entity::setSubEntitiesShadowCosTheta(float value)
{
    forEachSubEntity([value](SubEntity& part) { part.setShadowCosTheta(value); });
}

void Entity::setSubEntitiesFlag1(bool on)
{
    forEachSubEntity([on](SubEntity& part) { part.setFlag1(on); });
}

void Entity::setSubEntitiesFlag7(bool on)
{
    forEachSubEntity([on](SubEntity& part) { part.setFlag7(on); });
}

void Entity::setSubEntitiesSunLightEnabled(bool on)
{
    forEachSubEntity([on](SubEntity& part) { part.setSunLightEnabled(on); });
}

int Entity::meshPartKind(const std::string& name)
{
    // The first match wins, so order matters: "b_rooftop_2" gives 5 although it also contains
    // "b_roof", and "b_wall" matches no specific rule and gets 7 from its "b_" prefix.
    for (const MeshPartRule& rule : kMeshPartRules)
    {
        if (rule.matches(name))
            return rule.kind;
    }
    // The table's kinds start at 1, so 0 can only mean that no rule matched.
    return 0;
}
} // namespace core
