/*
 * Links a drawable object to its vertex data, its scene's layers, the caster lists of its shadow
 * lights and a shared queue of transforms waiting to be applied. Setters undo an old registration
 * before making the new one, and the destructor withdraws the object from whatever could still
 * point to it. A moved object waits in the queue until updatePendingTransforms evaluates
 * transformDirty, which refreshes matrix, box and face culling. Shadow lights and caster slots are
 * parallel vectors: entry i of one belongs to entry i of the other, so both must change together.
 */
#include "Engine3D/Renderable.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Scene.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/VertexData.h"
#include "Math/Transform3.h"
#include "Utilities/PropertyEvaluationStack.h"

#include <algorithm>
#include <cmath>

namespace engine3D
{
namespace
{
// getName returns a reference, so an unnamed renderable needs a string that outlives the call.
const std::string kNoName;

math::AABB3 boxThrough(VertexData* vertexData, const math::Matrix4& matrix)
{
    if (!vertexData)
        return math::AABB3();
    math::AABB3 box = vertexData->getAABB();
    box.transformByMatrix(matrix);
    return box;
}

// The inverse transpose of the upper 3x3 of m (its cofactors over its
// determinant) in a 4x4 with 0 in the fourth row and column and 1 in the
// corner; a singular 3x3 gives zeros there.
math::Matrix4 normalMatrixOf(const math::Matrix4& m)
{
    const auto a = [&m](size_t row, size_t column) { return m.at(row, column); };
    float cofactor[3][3];
    for (size_t row = 0; row < 3; ++row)
    {
        for (size_t column = 0; column < 3; ++column)
        {
            // The cyclic indices already carry the cofactor's sign, so no alternating factor is
            // needed. Row 0, column 1 gives a(1,2) * a(2,0) - a(1,0) * a(2,2), the negated minor.
            const size_t r0 = (row + 1) % 3, r1 = (row + 2) % 3;
            const size_t c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            cofactor[row][column] = a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
        }
    }
    const float determinant = a(0, 0) * cofactor[0][0] + a(0, 1) * cofactor[0][1] + a(0, 2) * cofactor[0][2];
    math::Matrix4 result = math::Matrix4::ZERO;
    result[15] = 1.0f;
    // Written as a negated test so that a NaN determinant also takes this exit; a plain comparison
    // with 0 would let it through.
    if (!(std::fabs(determinant) > 0.0f))
        return result;
    // The cofactors are not transposed before the division, which is what makes this the inverse
    // transpose. A scale of (2, 1, 1) has determinant 2 and diagonal cofactors 1, 2, 2, giving
    // 0.5, 1, 1.
    for (size_t row = 0; row < 3; ++row)
    {
        for (size_t column = 0; column < 3; ++column)
            result.at(row, column) = cofactor[row][column] / determinant;
    }
    return result;
}

template <typename T>
void eraseFirst(std::vector<T*>& list, const T* item)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
}

RenderList<Renderable>& casterList(Light* light, bool batchable)
{
    return batchable ? light->mBatchableCasters : light->mNonBatchableCasters;
}

// Marks a light in whose lists no position is known. As a hint it fails the range check in
// holdsAt, so leaveCasterList falls back to searching.
constexpr uint32_t kNoCasterSlot = 0xFFFFFFFFu;

// Where the item stands in the list, or count when absent.
uint32_t findCaster(const RenderList<Renderable>& list, const Renderable* item)
{
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.items[i] == item)
            return i;
    return list.count;
}

bool holdsAt(const RenderList<Renderable>& list, const Renderable* item, uint32_t slot)
{
    // The range is checked first: a slot at or past count may hold a leftover pointer or lie
    // outside the storage.
    return slot < list.count && list.items[slot] == item;
}
} // namespace

Renderable::Renderable(const std::string& name)
    : mName(name.empty() ? nullptr : std::make_unique<std::string>(name))
{
    // A new renderable has never computed its drawing state.
    markTransformPending();
    if (RenderEngine* engine = RenderEngine::instance())
        mId = engine->registerRenderable(this);
    // Spreads the low 24 bits of the id over three channels, high byte first: id 258 (0x000102)
    // becomes 0, 1/255, 2/255. Ids that differ only above bit 23 share a colour.
    mIdColour[0] = float(double((mId >> 16) & 0xFF) / 255.0);
    mIdColour[1] = float(double((mId >> 8) & 0xFF) / 255.0);
    mIdColour[2] = float(double(mId & 0xFF) / 255.0);
}

Renderable::~Renderable()
{
    // Only a visible renderable stands in the scene's layers, so a hidden one has nothing to
    // withdraw. This must run before mScene is cleared below.
    if (mScene && isVisible())
        mScene->removeRenderable(this, mRenderFlags);
    mName.reset();
    mScene = nullptr;
    mMaterial.reset();
    if (mVertexData)
    {
        // The vertex data is told before it may be deleted, and shared data drops its pointer to
        // this object.
        mVertexData->removeRenderable(this);
        if (mOwnsVertexData)
            delete mVertexData;
        mVertexData = nullptr;
        mOwnsVertexData = false;
        mBox = math::AABB3();
    }
    if (RenderEngine* engine = RenderEngine::instance())
        engine->unregisterRenderable(this);
    // Walks mShadowLights and mCasterSlots, so both must still be intact here.
    takeOutOfCasterLists();
    mDynamicStorage.reset();
    // Otherwise the queue would keep a pointer to a destroyed object, and the next
    // updatePendingTransforms would call into it.
    dropPendingTransform();
}

const std::string& Renderable::getName() const
{
    return mName ? *mName : kNoName;
}

void Renderable::setMaterial(const std::shared_ptr<Material>& material)
{
    if (material != mMaterial)
        mMaterial = material;
}

void Renderable::setVertexData(VertexData* vertexData, bool owned)
{
    // Passing the data already held changes nothing, the ownership flag included.
    if (vertexData == mVertexData)
        return;
    if (mVertexData)
    {
        mVertexData->removeRenderable(this);
        if (mOwnsVertexData)
            delete mVertexData;
    }
    mVertexData = vertexData;
    mOwnsVertexData = owned;
    if (mVertexData)
        mVertexData->addRenderable(this);
    updateAABB();
}

void Renderable::vertexDataDeleted(const VertexData* vertexData)
{
    // A notice about data that has since been replaced is ignored. For the current data, pointer
    // and ownership are both dropped, so neither the destructor nor setVertexData touches or
    // deletes it again.
    if (vertexData != mVertexData)
        return;
    mVertexData = nullptr;
    mOwnsVertexData = false;
    mBox = math::AABB3();
}

DynamicStorage* Renderable::createDynamicStorage()
{
    mDynamicStorage = std::make_unique<DynamicStorage>();
    return mDynamicStorage.get();
}

bool Renderable::usesDynamicStorage() const
{
    // The answer depends on the storage and on the material, so a change to either can move the
    // renderable between a light's two caster lists; see moveBetweenCasterLists.
    return mDynamicStorage && mMaterial && !mMaterial->isTransparent();
}

void Renderable::setMatrix(const math::Matrix4& matrix)
{
    mMatrix = matrix;
    mBox = boxThrough(mVertexData, mMatrix);
    // The normal matrix is worked out only for vertex data that has normals; otherwise the stored
    // one stays as it is.
    if (mVertexData && mVertexData->getFormat().hasAttribute(eVertexAttributeNormal))
        mNormalMatrix = normalMatrixOf(mMatrix);
}

void Renderable::updateAABB()
{
    mBox = boxThrough(mVertexData, mMatrix);
    if (mVertexData)
        setAABB(mVertexData->getAABB());
}

void Renderable::computeCameraDistance(const math::Vector3<float>& point)
{
    const math::Vector3<float> d = point - mBox.center();
    // The squared distance sorts the same way as the distance and saves a square root: an offset
    // of (3, 4, 0) stores 25.
    sortDistance = d.x * d.x + d.y * d.y + d.z * d.z;
}

void Renderable::computeHeightDistance(const math::Vector3<float>& point)
{
    const float d = point.z - mBox.center().z;
    // Squaring makes above and below count alike: with the point at height 10, centres at 7 and 13
    // both store 9.
    sortDistance = d * d;
}

void Renderable::setRenderFlags(uint16_t flags)
{
    if (!isVisible())
    {
        // Visibility changes through setVisible only: a visible bit stored
        // here would mark the renderable visible without listing it anywhere.
        mRenderFlags = uint16_t(flags & ~kVisibleFlag);
        return;
    }
    const uint16_t previous = mRenderFlags;
    mRenderFlags = uint16_t(flags | kVisibleFlag);
    if (!mScene)
        return;
    // Only layers whose membership changes are touched. Going from layer bits 2 to 6, with masks 2
    // and 4, adds the renderable to the second layer and leaves the first alone, so it is not
    // listed there twice.
    for (int32_t layer = 0; layer < mScene->getRenderLayerCount(); ++layer)
    {
        const uint16_t mask = mScene->getRenderLayerMask(layer);
        const bool now = (mRenderFlags & mask) != 0;
        const bool before = (previous & mask) != 0;
        if (now && !before)
            mScene->addRenderable(this, uint16_t(mask | kVisibleFlag));
        else if (!now && before)
            mScene->removeRenderable(this, uint16_t(mask | kVisibleFlag));
    }
}

// The bit changes before the scene is told, so the scene receives the new flags. Without a scene
// only the bit is kept, and setScene does the listing later.
void Renderable::setVisible(bool visible)
{
    if (visible == isVisible())
        return;
    if (visible)
    {
        mRenderFlags = uint16_t(mRenderFlags | kVisibleFlag);
        if (mScene)
            mScene->addRenderable(this, mRenderFlags);
        return;
    }
    mRenderFlags = uint16_t(mRenderFlags & ~kVisibleFlag);
    if (mScene)
        mScene->removeRenderable(this, mRenderFlags);
}

void Renderable::setScene(Scene* scene)
{
    if (scene == mScene)
        return;
    // The old scene must be left while mScene still points to it. A hidden renderable changes
    // scene without being listed; setVisible lists it when it is shown.
    if (mScene && isVisible())
        mScene->removeRenderable(this, mRenderFlags);
    mScene = scene;
    if (mScene && isVisible())
        mScene->addRenderable(this, mRenderFlags);
}

void Renderable::addPointLight(Light* light)
{
    mPointLights.push_back(light);
    // The key is the sum of the light addresses, so the same lights added in another order give
    // the same key. Unsigned wrap-around does no harm, since removal subtracts exactly what was
    // added. A light added twice is stored and counted twice.
    mPointLightsKey += reinterpret_cast<uintptr_t>(light);
    if (mMaterial)
        mMaterial->setPointLightCount(int32_t(mPointLights.size()));
}

void Renderable::removePointLight(Light* light)
{
    // The key is reduced only when the light is really present, and by one entry, matching the
    // single entry that eraseFirst takes out.
    if (std::find(mPointLights.begin(), mPointLights.end(), light) != mPointLights.end())
    {
        eraseFirst(mPointLights, light);
        mPointLightsKey -= reinterpret_cast<uintptr_t>(light);
    }
    if (mMaterial)
        mMaterial->setPointLightCount(int32_t(mPointLights.size()));
}

void Renderable::addShadowLight(Light* light)
{
    // Unlike point lights, a shadow light is held once: a second entry would put this renderable
    // into the caster list twice.
    if (std::find(mShadowLights.begin(), mShadowLights.end(), light) != mShadowLights.end())
        return;
    mShadowLights.push_back(light);
    // The slot entry must exist before joinCasterList, which writes to it by index.
    mCasterSlots.push_back(kNoCasterSlot);
    joinCasterList(mShadowLights.size() - 1, usesDynamicStorage());
    mShadowLightsKey += reinterpret_cast<uintptr_t>(light);
    if (mMaterial)
        mMaterial->setShadowMapCount(int32_t(mShadowLights.size()));
}

void Renderable::removeShadowLight(Light* light)
{
    const auto found = std::find(mShadowLights.begin(), mShadowLights.end(), light);
    if (found != mShadowLights.end())
    {
        const size_t index = size_t(found - mShadowLights.begin());
        // Must come before the erasures: it reads the light and the hint at this index. Both
        // vectors then lose the same index and stay parallel.
        leaveCasterList(index);
        mShadowLights.erase(found);
        mCasterSlots.erase(mCasterSlots.begin() + std::ptrdiff_t(index));
        mShadowLightsKey -= reinterpret_cast<uintptr_t>(light);
    }
    if (mMaterial)
        mMaterial->setShadowMapCount(int32_t(mShadowLights.size()));
}

void Renderable::clearLights()
{
    // Needs the light list to find the caster lists, so it runs before the vectors are cleared.
    takeOutOfCasterLists();
    mShadowLights.clear();
    mCasterSlots.clear();
    mPointLights.clear();
    mPointLightsKey = 0;
    mShadowLightsKey = 0;
}

void Renderable::takeOutOfCasterLists()
{
    // Lights copied from another renderable (copyRenderState) were never
    // told about this one and may be gone by now: only living lights are
    // touched.
    const ShadowMapPool& pool = ShadowMapPool::instance();
    for (size_t i = 0; i < mShadowLights.size(); ++i)
        if (pool.hasLight(mShadowLights[i]))
            leaveCasterList(i);
}

void Renderable::leaveCasterList(size_t index)
{
    Light* light = mShadowLights[index];
    const uint32_t hint = mCasterSlots[index];
    // Forgotten before the search, so the entry is right on every way out, including the one where
    // neither list holds this renderable.
    mCasterSlots[index] = kNoCasterSlot;
    // A renderable stands in at most one of the light's two lists. The hint
    // is tried in both before either is searched: the other list may be the
    // long one. The last entry moves into the slot left, as
    // RenderList::remove does.
    RenderList<Renderable>* lists[] = {&light->mBatchableCasters, &light->mNonBatchableCasters};
    RenderList<Renderable>* holder = nullptr;
    uint32_t slot = kNoCasterSlot;
    for (RenderList<Renderable>* list : lists)
        if (!holder && holdsAt(*list, this, hint))
        {
            holder = list;
            slot = hint;
        }
    for (RenderList<Renderable>* list : lists)
        if (!holder)
        {
            // Reached only when the hint matched neither list. findCaster returns count for an
            // absent item, so a slot below count is a real find.
            slot = findCaster(*list, this);
            if (slot < list->count)
                holder = list;
        }
    if (!holder)
        return;
    // With casters A, B, C, D and B leaving slot 1, D moves to slot 1 and count drops to 3. D must
    // then be told its new slot, or its hint would point past the end. When the leaver is itself
    // last, nothing moves and its cleared hint must stay cleared.
    Renderable* moved = holder->items[holder->count - 1];
    holder->items[slot] = moved;
    --holder->count;
    if (moved != this)
        moved->setCasterSlot(light, slot);
}

void Renderable::joinCasterList(size_t index, bool batchable)
{
    RenderList<Renderable>& list = casterList(mShadowLights[index], batchable);
    // When the list cannot grow, the slot stays kNoCasterSlot and the renderable is in neither
    // list. The light remains in mShadowLights, and a later leaveCasterList simply finds nothing.
    if (list.push(this))
        mCasterSlots[index] = list.count - 1;
}

// Called by another renderable whose departure moved this one within the light's list. A light not
// held here is ignored.
void Renderable::setCasterSlot(const Light* light, uint32_t slot)
{
    for (size_t i = 0; i < mShadowLights.size(); ++i)
        if (mShadowLights[i] == light)
            mCasterSlots[i] = slot;
}

void Renderable::moveBetweenCasterLists(bool previouslyUsedDynamicStorage)
{
    // The caller passes what usesDynamicStorage returned before its change. Comparing the two
    // answers avoids leaving and rejoining every list when the choice is the same.
    const bool now = usesDynamicStorage();
    if (now == previouslyUsedDynamicStorage)
        return;
    for (size_t i = 0; i < mShadowLights.size(); ++i)
    {
        leaveCasterList(i);
        joinCasterList(i, now);
    }
}

void Renderable::copyRenderState(const Renderable& other)
{
    // Only uniforms are copied, and only when both sides have a material; each renderable keeps
    // its own material object.
    if (mMaterial && other.mMaterial)
        mMaterial->copyUniforms(other.mMaterial.get());
    mShadowLights = other.mShadowLights;
    // One empty slot per copied light keeps the vectors the same length, which the index-based
    // caster methods rely on.
    mCasterSlots.assign(mShadowLights.size(), kNoCasterSlot);
    mShadowLightsKey = other.mShadowLightsKey;
    mPointLights = other.mPointLights;
    mPointLightsKey = other.mPointLightsKey;
    renderOrder = other.renderOrder;
    cullFaceEnabled = other.cullFaceEnabled;
    shadowCullFaceEnabled = other.shadowCullFaceEnabled;
    mCullFace = other.mCullFace;
}

namespace
{
// The renderables whose drawing state may be behind their world transform.
// Main thread only, as the properties that fill it.
std::vector<Renderable*>& pendingTransforms()
{
    static std::vector<Renderable*> pending;
    return pending;
}
} // namespace

void Renderable::markTransformPending()
{
    // A non-negative index means already queued, so a renderable has at most one entry however
    // often it is marked.
    if (mPendingTransformIndex >= 0)
        return;
    std::vector<Renderable*>& pending = pendingTransforms();
    mPendingTransformIndex = static_cast<int32_t>(pending.size());
    pending.push_back(this);
}

void Renderable::dropPendingTransform()
{
    if (mPendingTransformIndex < 0)
        return;
    std::vector<Renderable*>& pending = pendingTransforms();
    // The slot is cleared rather than filled from the back, so the others
    // keep their order.
    pending[static_cast<size_t>(mPendingTransformIndex)] = nullptr;
    mPendingTransformIndex = -1;
}

void Renderable::updatePendingTransforms()
{
    std::vector<Renderable*>& pending = pendingTransforms();
    if (pending.empty())
        return;
    // Called from inside a binding, the reads below must not become that
    // binding's dependencies.
    utilities::ScopedDependencySuspension suspension;
    // By index: an update may file more renderables, or destroy some.
    for (size_t i = 0; i < pending.size(); ++i)
    {
        Renderable* renderable = pending[i];
        if (!renderable)
            continue;
        // Entry and index are reset before the evaluation. If that marks the renderable again, it
        // gets a new entry at the end, which this same loop still reaches.
        pending[i] = nullptr;
        renderable->mPendingTransformIndex = -1;
        renderable->transformDirty.get();
    }
    // Cleared only after the loop, because the stored indices refer to positions in this vector.
    // By now no renderable holds an index into it.
    pending.clear();
}

uint32_t Renderable::transformDirtyBinding()
{
    const math::Transform3& world = worldTransform.get();
    const math::Vector3<float>& scale = world.scale;
    // An odd number of negative scale components turns the faces inside out.
    const int negatives = (scale.x < 0.0f ? 1 : 0) + (scale.y < 0.0f ? 1 : 0) + (scale.z < 0.0f ? 1 : 0);
    // A scale of (-1, 1, 1) has one negative component and culls front faces; (-1, -1, 1) has two,
    // which cancel out, and culls back faces.
    mMirrored = negatives % 2 == 1;
    mCullFace = mMirrored ? kCullFront : kCullBack;
    setMatrix(world.toMatrix());
    // Counts evaluations: 0 the first time, then the previous value plus one, so the result
    // differs from the last even when the matrix is the same. The cached value is read only once
    // there is one.
    return transformDirty.isNeverEvaluated() ? 0u : transformDirty.cachedValue() + 1u;
}
} // namespace engine3D
