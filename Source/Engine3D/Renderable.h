#pragma once

#include "Engine3D/MovableObject.h"
#include "Math/AABB3.h"
#include "Math/Matrix4.h"
#include "Math/Vector3.h"
#include "Utilities/DirtySlotProperty.h"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine3D
{
class DynamicStorage;
class Light;
class Material;
class Scene;
class VertexData;

// A pointer that remembers the type it was stored with, so that a reader
// can ask for it back as that type only.
struct TaggedPointer
{
    template <typename T>
    void set(T* pointer)
    {
        object = pointer;
        type = &typeid(T);
    }
    // The pointer when it was stored as a T, else null.
    template <typename T>
    T* get() const
    {
        return *type == typeid(T) ? static_cast<T*>(object) : nullptr;
    }

    void* object = nullptr;
    const std::type_info* type = &typeid(void);
};

// The unit of drawing: one vertex data drawn with one shared material at one
// model matrix, into the render layers of one scene that its render flags
// select while it is visible. It also carries what the passes need to sort,
// cull, batch and light it.
//
// Every renderable is registered with the render engine from construction
// to destruction and gets there an id, unique among the live renderables,
// that its object-id colour encodes (one byte per channel).
class Renderable : public MovableObject
{
public:
    static constexpr uint16_t kVisibleFlag = 0x8000;
    // GL_FRONT and GL_BACK.
    static constexpr uint32_t kCullFront = 0x404;
    static constexpr uint32_t kCullBack = 0x405;

    explicit Renderable(const std::string& name = std::string());
    ~Renderable() override;

    // The empty string when the renderable has no name.
    const std::string& getName() const;

    // Drawing state.
    void setMaterial(const std::shared_ptr<Material>& material);
    const std::shared_ptr<Material>& getMaterial() const { return mMaterial; }
    // The same vertex data again changes nothing, not even the owned flag.
    // Owned vertex data is deleted when replaced and with the renderable.
    void setVertexData(VertexData* vertexData, bool owned);
    VertexData* getVertexData() const { return mVertexData; }
    // Called by a vertex data that this renderable draws as it is deleted
    // (a mesh cache cleared before the scene): the renderable lets go of it
    // without touching it.
    void vertexDataDeleted(const VertexData* vertexData);
    bool ownsVertexData() const { return mOwnsVertexData; }
    // Created once per renderable; owned by it.
    DynamicStorage* createDynamicStorage();
    DynamicStorage* getDynamicStorage() const { return mDynamicStorage.get(); }
    bool hasDynamicStorage() const { return mDynamicStorage != nullptr; }
    // Has a dynamic storage and an opaque material: which caster list of a
    // shadow light holds the renderable.
    bool usesDynamicStorage() const;
    // Stores the model matrix and recomputes the box and, for vertex data
    // with normals, the normal matrix.
    void setMatrix(const math::Matrix4& matrix);
    const math::Matrix4& getMatrix() const { return mMatrix; }
    const math::Matrix4& getNormalMatrix() const { return mNormalMatrix; }
    // The box and the local box again from the current vertex data.
    void updateAABB();
    // The vertex data's box through the model matrix.
    const math::AABB3& getAABB() const { return mBox; }
    // The sort distance becomes the squared distance from point to the box centre.
    void computeCameraDistance(const math::Vector3<float>& point);
    // The sort distance becomes the squared height difference to the box centre.
    void computeHeightDistance(const math::Vector3<float>& point);
    void setPickable(bool pickable) { mPickable = pickable; }
    bool isPickable() const { return mPickable; }
    // GL_FRONT while the world transform mirrors, else GL_BACK.
    uint32_t getCullFace() const { return mCullFace; }
    // The world transform has an odd number of negative scale components.
    bool isMirrored() const { return mMirrored; }

    // Object id and its colour: each byte of the 24-bit id over 255, so the
    // colour survives an 8-bit target exactly. Id 0 (black) is no renderable.
    uint32_t getId() const { return mId; }
    const float* getIdColour() const { return mIdColour; }

    // Visibility and layers.
    Scene* getScene() const { return mScene; }
    uint16_t getRenderFlags() const { return mRenderFlags; }
    bool isVisible() const { return (mRenderFlags & kVisibleFlag) != 0; }
    // While visible, replaces the layer bits and moves the renderable in and
    // out of the layers whose bits changed; while invisible, only stores the
    // layer bits (the visible bit is changed by setVisible alone).
    void setRenderFlags(uint16_t flags);
    void setVisible(bool visible);
    void setScene(Scene* scene);

    // Lights.
    // Appends without a duplicate check; the material's point-light count follows.
    void addPointLight(Light* light);
    void removePointLight(Light* light);
    // A light already listed changes nothing. The renderable joins the
    // light's batchable or non-batchable casters (usesDynamicStorage).
    void addShadowLight(Light* light);
    void removeShadowLight(Light* light);
    // Leaves every light; the material's counts stay as they are.
    void clearLights();
    const std::vector<Light*>& getShadowLights() const { return mShadowLights; }
    const std::vector<Light*>& getPointLights() const { return mPointLights; }
    uintptr_t getPointLightsKey() const { return mPointLightsKey; }
    uintptr_t getShadowLightsKey() const { return mShadowLightsKey; }
    // The sum of both keys: equal keys and equal materials may share a batch.
    uintptr_t getLightsKey() const { return mPointLightsKey + mShadowLightsKey; }
    // After a change of material or dynamic storage, with what
    // usesDynamicStorage answered before it: moves the renderable to the
    // other caster list of each shadow light when the answer changed.
    void moveBetweenCasterLists(bool previouslyUsedDynamicStorage);
    // The other's uniforms into this material (both set), its lights and
    // keys, render order and culling. Registers nothing in the lights.
    void copyRenderState(const Renderable& other);

    // Brings the drawing state up to date with the world transform.
    uint32_t getTransformDirty() { return transformDirty.get(); }
    // Brings every renderable whose world transform may have changed since
    // its last update up to date, in the order they were marked. A frame
    // with nothing moved costs nothing, however many renderables there are.
    static void updatePendingTransforms();

    void emptySlot() {}
    uint32_t transformDirtyBinding();
    // Files the renderable for the next updatePendingTransforms (once).
    void markTransformPending();

    // Plain state that the owners set directly.
    // First sort key of the render lists.
    uint32_t renderOrder = 0;
    // Second sort key, written by the distance functions.
    float sortDistance = 0.0f;
    // False draws both faces in the colour and object-id passes and in picking.
    bool cullFaceEnabled = true;
    // False draws both faces into shadow maps.
    bool shadowCullFaceEnabled = true;
    // What a pick of this renderable stands for.
    TaggedPointer pickOwner;
    // The owning sub-entity, for the entities' own use.
    TaggedPointer owner;

    // A change counter: reading it after the world transform changed
    // recomputes the matrix, normal matrix, culling face and box.
    utilities::DirtySlotProperty<uint32_t, Renderable, &Renderable::transformDirtyBinding, &Renderable::emptySlot,
                                 &Renderable::markTransformPending>
        transformDirty{this};

private:
    void dropPendingTransform();
    void takeOutOfCasterLists();
    // Takes this renderable out of the caster list of shadow light `index`
    // that holds it, starting from its slot hint.
    void leaveCasterList(size_t index);
    // Puts it at the end of one caster list of shadow light `index`.
    void joinCasterList(size_t index, bool batchable);
    // The slot hint for the light, after another renderable's removal moved
    // this one.
    void setCasterSlot(const Light* light, uint32_t slot);
    void refreshBox();

    std::unique_ptr<std::string> mName;
    Scene* mScene = nullptr;
    uint16_t mRenderFlags = kVisibleFlag;
    math::Matrix4 mMatrix = math::Matrix4::IDENTITY;
    math::Matrix4 mNormalMatrix = math::Matrix4::IDENTITY;
    std::shared_ptr<Material> mMaterial;
    VertexData* mVertexData = nullptr;
    math::AABB3 mBox;
    uint32_t mId = 0;
    // Index in the pending-transform list; -1 while not filed there.
    int32_t mPendingTransformIndex = -1;
    float mIdColour[3] = {0.0f, 0.0f, 0.0f};
    std::vector<Light*> mShadowLights;
    // Beside each shadow light, where this renderable stands in that light's
    // caster list, so that leaving it does not search a list as long as the
    // house. Only a hint: a list sorted for drawing since, or a light copied
    // from another renderable, is searched instead (kNoCasterSlot).
    std::vector<uint32_t> mCasterSlots;
    std::vector<Light*> mPointLights;
    uintptr_t mPointLightsKey = 0;
    uintptr_t mShadowLightsKey = 0;
    uint32_t mCullFace = kCullBack;
    std::unique_ptr<DynamicStorage> mDynamicStorage;
    bool mOwnsVertexData = false;
    bool mPickable = false;
    bool mMirrored = false;
};
} // namespace engine3D
