#pragma once

#include "Engine3D/ISubEntity.h"
#include "Math/AABB3.h"
#include "Math/Transform3.h"
#include "Math/Vector4.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Flags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class Light;
class Material;
class Renderable;
class VertexData;
} // namespace engine3D

namespace core
{
class Entity;

// One named drawable part of a scene entity (a wall face, a room's floor, a
// mesh part of a catalogue object). It owns the renderables that draw the
// part and the one material they share, lists the lights that shine on the
// part, and caches the part's rendering values so that only real changes
// reach the material (each material change forces the batches to compare
// and hash it again).
//
// Entities create sub-entities with Entity::createSubEntity and delete them
// with Entity::destroySubEntity; the entity owns them.
class SubEntity final : public engine3D::ISubEntity
{
public:
    enum EProperty : int32_t
    {
        ePropertyVisible = 1,
        ePropertyFlag1 = 2,
        ePropertySunLightEnabled = 4,
        ePropertyFlag3 = 8,
        ePropertyPickable = 64,
        // Mirrored into each renderable's shadowCullFaceEnabled.
        ePropertyFlag7 = 128,
    };
    using PropertyFlags = util::Flags<EProperty>;

    // Visible, with a new material named after the part that picks the
    // "auto 3D" lighting variants. Entities call Entity::createSubEntity.
    SubEntity(const std::string& name, Entity* entity);
    ~SubEntity() override;
    SubEntity(const SubEntity&) = delete;
    SubEntity& operator=(const SubEntity&) = delete;

    // What a renderable's world transform asks of its part (read with
    // dependency recording).
    engine3D::MovableObject* owningObject() const override;
    math::Transform3 subEntityTransform() const override;

    const std::string& name() const { return mName; }
    // The owning entity, read with dependency recording; null once the
    // entity has let go of the part.
    Entity* entity() const { return mEntity.get(); }
    void setEntity(Entity* entity) { mEntity.set(entity); }

    // Renderables. The sub-entity owns them; slots may be empty.
    // Places a renderable at an index, growing the list with empty slots as
    // needed. The renderable takes the part's material, flags, lights and
    // visibility, and the owning entity recomputes its box. A different
    // renderable already in the slot is deleted.
    void setRenderable(size_t index, engine3D::Renderable* renderable);
    void addRenderable(engine3D::Renderable* renderable) { setRenderable(mRenderables.size(), renderable); }
    // Null out of range.
    engine3D::Renderable* renderable(size_t index) const;
    size_t renderableCount() const { return mRenderables.size(); }
    // The vertex data of the renderable at the index; null out of range or
    // for an empty slot.
    engine3D::VertexData* vertexData(size_t index) const;
    // Deletes every renderable, last first.
    void clearRenderables();
    // Takes the renderable out of the list without deleting it: the caller
    // owns it again, and it no longer names this part as its owner. A
    // renderable that is not listed is left alone.
    void removeRenderable(engine3D::Renderable* renderable);
    // After the geometry of the renderable at the index changed: the owning
    // entity recomputes its box.
    void refreshRenderable(size_t index);

    // Materials. The material is created once and never replaced.
    const std::shared_ptr<engine3D::Material>& material() const { return mMaterial; }
    // Sets the diffuse colour (r, g, b, a) of the part's material.
    void setDiffuseColour(const math::Vector4<float>& colour);
    const std::shared_ptr<engine3D::Material>& defaultMaterial() const { return mDefaultMaterial; }
    // Keeps a private copy of the material; null drops the copy.
    void setDefaultMaterial(const std::shared_ptr<engine3D::Material>& material);

    // The union of the renderables' local boxes, rebuilt from the empty box
    // (so it shrinks with the geometry); each box is read with dependency
    // recording.
    void updateBoundingBox();
    const math::AABB3& boundingBox() const { return mBoundingBox; }

    // Flags.
    // Shows or hides every renderable of the part.
    void setVisible(bool on);
    // Dependency-recording read of the visible flag.
    bool isVisible() const { return testFlags(ePropertyVisible); }
    void setPickable(bool on);
    // These two re-apply the material values only when the flag changes.
    void setFlag1(bool on);
    void setSunLightEnabled(bool on);
    void setFlag3(bool on);
    void setFlag7(bool on);
    // True when any bit of the mask is set; records the read.
    bool testFlags(int32_t mask) const { return (flags.get().value() & mask) != 0; }

    // Material values: each reaches the material only when it changes.
    void setOpacity(float value);
    void setOpacityFactor(float value);
    void setAmbientRatio(float value);
    void setShadowIntensityFactor(float value);
    void setSunLightAmbientRatio(float value);
    void setShadowCosTheta(float value);
    void setAmbientColor(float r, float g, float b);
    // Sends the sun-light flag, the opacity, the ambient colour, the shadow
    // intensity factor, the ambient ratio and the light counts to the
    // material (not the sun-light ambient ratio nor the shadow cos-theta).
    void refreshMaterial();

    float opacity() const { return mOpacity; }
    float opacityFactor() const { return mOpacityFactor; }
    float ambientRatio() const { return mAmbientRatio; }
    float shadowIntensityFactor() const { return mShadowIntensityFactor; }
    float sunLightAmbientRatio() const { return mSunLightAmbientRatio; }
    float shadowCosTheta() const { return mShadowCosTheta; }

    // Lights (listed, never owned). Shadow lights cast shadow maps on the
    // part; secondary lights are the point lights lighting it.
    void addLight(engine3D::Light* light);
    void removeLight(engine3D::Light* light);
    void addSecondaryLight(engine3D::Light* light);
    void removeSecondaryLight(engine3D::Light* light);
    // Empties both lists here and in every renderable; the material's light
    // counts become 0.
    void clearLights();
    // Takes the light, every time it is listed, from the point lights of each
    // part that lists it and of their renderables: what a light's owner does
    // before deleting it. The parts holding a light are indexed, so the cost
    // follows the holders, not the number of parts in the scene.
    static void releasePointLight(engine3D::Light* light);
    bool hasLight(const engine3D::Light* light) const;
    const std::vector<engine3D::Light*>& shadowLights() const { return mShadowLights; }
    const std::vector<engine3D::Light*>& pointLights() const { return mPointLights; }

    void emptySlot() {}

    utilities::BasicProperty<PropertyFlags, SubEntity, &SubEntity::emptySlot> flags{this, PropertyFlags(ePropertyVisible)};
    // The part's transform inside the frame of the entity's scene node.
    utilities::BasicProperty<math::Transform3, SubEntity, &SubEntity::emptySlot> transform{this};

private:
    void storeFlag(EProperty flag, bool on);
    // The flag as stored, without recording a read. The setters and the
    // material refresh compare and copy with it: the light bindings that call
    // them would otherwise depend on every flag of the part, and a part
    // shown or hidden after its lights were set would have them set again
    // on the next frame.
    bool storedFlag(EProperty flag) const;
    // Calls apply on every renderable of the list, skipping empty slots.
    template <typename Apply>
    void forEachRenderable(Apply&& apply) const;
    // Renderable-side bookkeeping when a renderable leaves the list.
    void letGo(engine3D::Renderable& renderable) const;
    void updateOwnerBox() const;

    std::string mName;
    utilities::BasicProperty<Entity*, SubEntity, &SubEntity::emptySlot> mEntity;
    std::vector<engine3D::Light*> mShadowLights;
    std::vector<engine3D::Light*> mPointLights;
    std::vector<std::unique_ptr<engine3D::Renderable>> mRenderables;
    std::shared_ptr<engine3D::Material> mMaterial;
    std::shared_ptr<engine3D::Material> mDefaultMaterial;
    float mAmbientColor[3] = {1.0f, 1.0f, 1.0f};
    math::AABB3 mBoundingBox;
    float mOpacity;
    float mOpacityFactor = 1.0f;
    float mShadowIntensityFactor;
    float mAmbientRatio;
    float mSunLightAmbientRatio;
    float mShadowCosTheta;
};
} // namespace core
