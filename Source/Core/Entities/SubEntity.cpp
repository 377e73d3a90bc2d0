/*
 * Keeps one drawable part of an entity: renderables held in numbered slots, one material they
 * share, and the lights that reach them. Flags, light lists and cached material values are stored
 * in the part and pushed to the renderables or the material by the setters, so a renderable put in
 * a slot later can be given the same state. An index shared by the parts maps a light to those
 * that list it as a point light, which lets a light be withdrawn from them in one call. The
 * point-light list and that index must change together.
 */
#include "Core/Entities/SubEntity.h"

#include "Core/Entities/Entity.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace core
{
namespace
{
// The parts that list each light among their point lights. Parts enter when
// they take a light and leave when they no longer list it or are deleted.
using PointLightHolders = std::unordered_map<const engine3D::Light*, std::unordered_set<SubEntity*>>;

// A function-local static is built on the first call, so the index is ready whatever the order in
// which other static objects are initialised.
PointLightHolders& pointLightHolders()
{
    static PointLightHolders holders;
    return holders;
}

// Drops the light's entry with its last part, so the index holds no empty sets. The light serves
// as a key and is not dereferenced; an unknown light or part changes nothing.
void forgetHolder(const engine3D::Light* light, SubEntity* part)
{
    PointLightHolders& holders = pointLightHolders();
    const auto found = holders.find(light);
    if (found == holders.end())
        return;
    found->second.erase(part);
    if (found->second.empty())
        holders.erase(found);
}

// Removes one occurrence at most. The light lists may hold the same light twice, and a removal
// then undoes a single addition.
template <typename T>
void eraseFirst(std::vector<T*>& list, const T* item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

// Stores value in cached and applies it when it differs from what is cached:
// the material hashes its state again after every setter.
template <typename Apply>
void forwardChange(float& cached, float value, Apply&& apply)
{
    if (value == cached)
        return;
    // Stored before the call because the setters' lambdas read the cached member, not the value
    // passed in.
    cached = value;
    apply();
}
} // namespace

// The cached values are read back from the material because forwardChange skips a value equal to
// the cache: a cache out of step with the material would swallow a setter's call.
SubEntity::SubEntity(const std::string& name, Entity* entity)
    : mName(name), mEntity(this, entity), mMaterial(std::make_shared<engine3D::Material>())
{
    mMaterial->setName(name);
    mMaterial->setShaderProgramAutoSelectionMask(engine3D::Material::kAuto3DMask);
    // Start from the material's own values so that both agree.
    mOpacity = mMaterial->getOpacity();
    mShadowIntensityFactor = mMaterial->getShadowIntensityFactor();
    mAmbientRatio = mMaterial->getAmbientRatio();
    mSunLightAmbientRatio = mMaterial->getSunLightAmbientRatio();
    mShadowCosTheta = mMaterial->getShadowCosTheta();
}

SubEntity::~SubEntity()
{
    // Leaves the index while the list still tells which lights to look up; otherwise
    // releasePointLight would reach a deleted part. A light listed twice is harmless, as the
    // second lookup finds nothing to erase.
    for (const engine3D::Light* light : mPointLights)
        forgetHolder(light, this);
    // The renderables go first: their world transforms still read this part.
    mRenderables.clear();
}

engine3D::MovableObject* SubEntity::owningObject() const
{
    return mEntity.get();
}

math::Transform3 SubEntity::subEntityTransform() const
{
    return transform.get();
}

// Skips the empty slots that setRenderable can leave. The callback must not add or remove slots,
// since the loop is walking the vector.
template <typename Apply>
void SubEntity::forEachRenderable(Apply&& apply) const
{
    for (const std::unique_ptr<engine3D::Renderable>& renderable : mRenderables)
    {
        if (renderable)
            apply(*renderable);
    }
}

// Takes ownership of the renderable and deletes the one that held the slot. Null just empties the
// slot and leaves the list's length as it is.
void SubEntity::setRenderable(size_t index, engine3D::Renderable* renderable)
{
    // Setting index 2 on an empty list makes three slots, with 0 and 1 null. The growth comes
    // before the reference to the slot is taken, because a resize can move the elements.
    if (mRenderables.size() <= index)
        mRenderables.resize(index + 1);
    std::unique_ptr<engine3D::Renderable>& slot = mRenderables[index];
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep its
    // address, hence the comparison.
    if (slot.get() != renderable)
        slot.reset(renderable);
    if (!renderable)
        return;

    // The setters reach just the renderables present when they run, so a newcomer is brought up to
    // the part's current flags, material and lights here. A new per-renderable setting needs a
    // line in this block too.
    const PropertyFlags current = flags.value();
    renderable->setMaterial(mMaterial);
    renderable->shadowCullFaceEnabled = current.testFlag(ePropertyFlag7);
    renderable->setPickable(current.testFlag(ePropertyPickable));
    renderable->pickOwner.set(this);
    renderable->owner.set(this);
    renderable->setSubEntity(this);
    renderable->setVisible(current.testFlag(ePropertyVisible));
    for (engine3D::Light* light : mPointLights)
        renderable->addPointLight(light);
    for (engine3D::Light* light : mShadowLights)
        renderable->addShadowLight(light);
    updateOwnerBox();
}

// Null for an index past the end as well as for an empty slot. The part keeps ownership.
engine3D::Renderable* SubEntity::renderable(size_t index) const
{
    return index < mRenderables.size() ? mRenderables[index].get() : nullptr;
}

engine3D::VertexData* SubEntity::vertexData(size_t index) const
{
    const engine3D::Renderable* found = renderable(index);
    return found ? found->getVertexData() : nullptr;
}

void SubEntity::letGo(engine3D::Renderable& renderable) const
{
    // The list has one entry per addition, so a light added twice is also taken off twice.
    for (engine3D::Light* light : mPointLights)
        renderable.removePointLight(light);
    renderable.setSubEntity(nullptr);
    // A renderable handed back to the caller may outlive this part: a pick of
    // it must not lead to a deleted sub-entity.
    renderable.pickOwner = engine3D::TaggedPointer();
    renderable.owner = engine3D::TaggedPointer();
}

// Works from the back, unhooking a renderable from the part before pop_back deletes it. The part's
// lights, flags and material stay, ready for the next setRenderable.
void SubEntity::clearRenderables()
{
    while (!mRenderables.empty())
    {
        if (engine3D::Renderable* last = mRenderables.back().get())
            letGo(*last);
        mRenderables.pop_back();
    }
}

// Hands the renderable back to the caller, who owns it from then on. One that is not in a slot is
// left alone.
void SubEntity::removeRenderable(engine3D::Renderable* renderable)
{
    const auto found = std::find_if(mRenderables.begin(), mRenderables.end(),
                                    [renderable](const auto& slot) { return slot.get() == renderable; });
    // The null test matters even after a successful search: null would match an empty slot, and
    // that slot would be erased.
    if (!renderable || found == mRenderables.end())
        return;
    letGo(*renderable);
    // Ownership is given up before the erase, which would otherwise delete the renderable.
    found->release();
    // Erasing shifts the later slots down: after slot 1 of three goes, the renderable that was at
    // index 2 answers to index 1.
    mRenderables.erase(found);
}

// The index is ignored, because the owner's box is updated as a whole.
void SubEntity::refreshRenderable(size_t)
{
    updateOwnerBox();
}

void SubEntity::updateOwnerBox() const
{
    if (Entity* owner = mEntity.value())
        owner->updateAABB();
}

void SubEntity::setDefaultMaterial(const std::shared_ptr<engine3D::Material>& material)
{
    if (!material)
    {
        mDefaultMaterial.reset();
        return;
    }
    if (!mDefaultMaterial)
        mDefaultMaterial = std::make_shared<engine3D::Material>();
    // Copies the values into the part's own material, so the caller's object is not shared. An
    // existing default is overwritten in place, and holders of that pointer see the new values.
    mDefaultMaterial->copy(*material);
}

void SubEntity::updateBoundingBox()
{
    // Rebuilt from empty: widening the previous box would never let it shrink
    // when the geometry does, and the entity's box would only ever grow.
    mBoundingBox.clear();
    forEachRenderable([this](engine3D::Renderable& renderable) { mBoundingBox.merge(renderable.aabb.get()); });
}

// Changes one flag and writes the whole set back, so the others keep their values. Renderables and
// material are not touched; pushing the change to them is the calling setter's work.
void SubEntity::storeFlag(EProperty flag, bool on)
{
    PropertyFlags updated = flags.value();
    updated.setFlag(flag, on);
    flags.set(updated);
}

void SubEntity::setVisible(bool on)
{
    // Every renderable, not only the first: a part drawn by several
    // renderables would otherwise stay partly drawn when hidden.
    forEachRenderable([on](engine3D::Renderable& renderable) { renderable.setVisible(on); });
    storeFlag(ePropertyVisible, on);
}

void SubEntity::setPickable(bool on)
{
    storeFlag(ePropertyPickable, on);
    forEachRenderable([this, on](engine3D::Renderable& renderable) {
        renderable.setPickable(on);
        renderable.pickOwner.set(this);
    });
}

bool SubEntity::storedFlag(EProperty flag) const
{
    // The outer value() takes the flags out of the property, the inner one yields their bits.
    return (flags.value().value() & flag) != 0;
}

void SubEntity::setFlag1(bool on)
{
    if (storedFlag(ePropertyFlag1) == on)
        return;
    storeFlag(ePropertyFlag1, on);
    refreshMaterial();
}

void SubEntity::setSunLightEnabled(bool on)
{
    if (storedFlag(ePropertySunLightEnabled) == on)
        return;
    // Must be stored before the refresh, which reads the flag back to set the material.
    storeFlag(ePropertySunLightEnabled, on);
    refreshMaterial();
}

void SubEntity::setFlag3(bool on)
{
    storeFlag(ePropertyFlag3, on);
}

void SubEntity::setFlag7(bool on)
{
    storeFlag(ePropertyFlag7, on);
    forEachRenderable([on](engine3D::Renderable& renderable) { renderable.shadowCullFaceEnabled = on; });
}

void SubEntity::setOpacity(float value)
{
    // The material receives the product, so opacity and factor can change independently. Opacity
    // 0.8 with factor 0.5 gives 0.4, and setting the factor back to 1 restores 0.8.
    forwardChange(mOpacity, value, [this] { mMaterial->setOpacity(mOpacity * mOpacityFactor); });
}

void SubEntity::setOpacityFactor(float value)
{
    forwardChange(mOpacityFactor, value, [this] { mMaterial->setOpacity(mOpacity * mOpacityFactor); });
}

void SubEntity::setAmbientRatio(float value)
{
    forwardChange(mAmbientRatio, value, [this] { mMaterial->setAmbientRatio(mAmbientRatio); });
}

void SubEntity::setShadowIntensityFactor(float value)
{
    forwardChange(mShadowIntensityFactor, value,
                  [this] { mMaterial->setShadowIntensityFactor(mShadowIntensityFactor); });
}

void SubEntity::setSunLightAmbientRatio(float value)
{
    forwardChange(mSunLightAmbientRatio, value,
                  [this] { mMaterial->setSunLightAmbientRatio(mSunLightAmbientRatio); });
}

void SubEntity::setShadowCosTheta(float value)
{
    forwardChange(mShadowCosTheta, value, [this] { mMaterial->setShadowCosTheta(mShadowCosTheta); });
}

void SubEntity::setAmbientColor(float r, float g, float b)
{
    // Skips the setter only when the three components are all unchanged.
    if (r == mAmbientColor[0] && g == mAmbientColor[1] && b == mAmbientColor[2])
        return;
    mAmbientColor[0] = r;
    mAmbientColor[1] = g;
    mAmbientColor[2] = b;
    mMaterial->setAmbientColor(r, g, b);
}

void SubEntity::refreshMaterial()
{
    mMaterial->setSunLightEnabled(storedFlag(ePropertySunLightEnabled));
    mMaterial->setOpacity(mOpacityFactor * mOpacity);
    mMaterial->setAmbientColor(mAmbientColor[0], mAmbientColor[1], mAmbientColor[2]);
    mMaterial->setShadowIntensityFactor(mShadowIntensityFactor);
    mMaterial->setAmbientRatio(mAmbientRatio);
    // The counts are taken from the list sizes, so this has to run after the lists change; the
    // methods that add or remove a light do not call it.
    mMaterial->setPointLightCount(int32_t(mPointLights.size()));
    mMaterial->setShadowMapCount(int32_t(mShadowLights.size()));
}

// Puts the light among the shadow lights, the list that hasLight searches. These lights are not
// entered in the index, so releasePointLight does not withdraw them.
void SubEntity::addLight(engine3D::Light* light)
{
    mShadowLights.push_back(light);
    forEachRenderable([light](engine3D::Renderable& renderable) { renderable.addShadowLight(light); });
}

void SubEntity::removeLight(engine3D::Light* light)
{
    forEachRenderable([light](engine3D::Renderable& renderable) { renderable.removeShadowLight(light); });
    eraseFirst(mShadowLights, light);
}

void SubEntity::addSecondaryLight(engine3D::Light* light)
{
    mPointLights.push_back(light);
    // The set holds the part once however often the light is added, while the list above gains an
    // entry with each call.
    pointLightHolders()[light].insert(this);
    forEachRenderable([light](engine3D::Renderable& renderable) { renderable.addPointLight(light); });
}

void SubEntity::removeSecondaryLight(engine3D::Light* light)
{
    forEachRenderable([light](engine3D::Renderable& renderable) { renderable.removePointLight(light); });
    eraseFirst(mPointLights, light);
    // A light added twice is still listed after one removal, so the part stays in the index until
    // the last entry goes.
    if (std::find(mPointLights.begin(), mPointLights.end(), light) == mPointLights.end())
        forgetHolder(light, this);
}

// Withdraws the light from the parts that list it as a point light, working from the index and not
// from one part's state. A light without an entry is ignored.
void SubEntity::releasePointLight(engine3D::Light* light)
{
    PointLightHolders& holders = pointLightHolders();
    const auto found = holders.find(light);
    if (found == holders.end())
        return;
    // Taken out of the index first: the removals below would otherwise
    // erase from the set being walked.
    const std::unordered_set<SubEntity*> parts = std::move(found->second);
    holders.erase(found);
    for (SubEntity* part : parts)
    {
        std::vector<engine3D::Light*>& listed = part->mPointLights;
        // One round per listing: a light added twice is taken off the renderables twice, matching
        // the two additions, before the loop ends.
        while (std::find(listed.begin(), listed.end(), light) != listed.end())
        {
            part->forEachRenderable([light](engine3D::Renderable& renderable) { renderable.removePointLight(light); });
            eraseFirst(listed, light);
        }
    }
}

void SubEntity::clearLights()
{
    // Done before the lists are cleared, since mPointLights is what names the index entries to
    // leave.
    for (const engine3D::Light* light : mPointLights)
        forgetHolder(light, this);
    forEachRenderable([](engine3D::Renderable& renderable) { renderable.clearLights(); });
    mShadowLights.clear();
    mPointLights.clear();
    mMaterial->setPointLightCount(0);
    mMaterial->setShadowMapCount(0);
}

bool SubEntity::hasLight(const engine3D::Light* light) const
{
    // Looks at the shadow lights alone: a light added through addSecondaryLight gives false.
    return std::find(mShadowLights.begin(), mShadowLights.end(), light) != mShadowLights.end();
}

void SubEntity::setDiffuseColour(const math::Vector4<float>& colour)
{
    // The colour is not cached, so each call reaches the material, and refreshMaterial does not
    // apply it again.
    mMaterial->setDiffuseColor(colour.x, colour.y, colour.z, colour.w);
}
} // namespace core
