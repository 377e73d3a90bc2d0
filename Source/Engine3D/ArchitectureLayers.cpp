/*
 * Merges many renderables into few draw batches and prepares the lists that are drawn unmerged. A
 * build optionally culls a list, groups the rest by a policy, and appends each member's geometry
 * to a batch storage paired by index with a batch renderable. Batches are kept from one build to
 * the next and refilled where their primitive mode still fits. Shadow casters go through the same
 * build with a coarser policy. The remaining functions cull, compute sort distances, sort, and
 * update materials.
 */
#include "Engine3D/ArchitectureLayers.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderOrders.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SortRenderables.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Math/Transform3.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace engine3D
{
// Decides what may share a batch when the full look matters: light lists, material and primitive
// mode must all agree, since a batch takes its render state from the group's first member.
struct ArchitectureLayers::MaterialLightsAndModePolicy
{
    static uint32_t hash(const Renderable& r)
    {
        // Different renderables may give the same sum. That costs only an extra comparison,
        // because groupOf confirms a matching hash with equal.
        return uint32_t(r.getMaterial()->getHash() + uint32_t(r.getLightsKey()) +
                        uint32_t(r.getDynamicStorage()->getMode()));
    }
    static bool equal(const Renderable& a, const Renderable& b)
    {
        // Materials are compared by content, so two separate Material objects with equal values
        // can still share a batch.
        return a.getPointLights() == b.getPointLights() && a.getShadowLights() == b.getShadowLights() &&
               *a.getMaterial() == *b.getMaterial() &&
               a.getDynamicStorage()->getMode() == b.getDynamicStorage()->getMode();
    }
};

// Decides what may share a batch when casting shadows. Opaque casters all fall together whatever
// their material, while transparent ones are kept apart by diffuse texture.
struct ArchitectureLayers::ShadowCasterPolicy
{
    static const Texture* diffuse(const Renderable& r) { return r.getMaterial()->getDiffuseTexture().get(); }
    static uint32_t hash(const Renderable& r)
    {
        // Opaque casters all hash to 0 so that they meet in the same slot. For transparent ones
        // the texture's address is cut to 32 bits, which is enough for a hash because equal
        // compares the full pointers.
        return r.getMaterial()->isTransparent() ? uint32_t(reinterpret_cast<uintptr_t>(diffuse(r))) : 0u;
    }
    static bool equal(const Renderable& a, const Renderable& b)
    {
        const bool transparent = a.getMaterial()->isTransparent() || b.getMaterial()->isTransparent();
        return !transparent || diffuse(a) == diffuse(b);
    }
};

namespace
{
// Groups of one build: the members in order and, for the lookup, an open
// addressing table of group indices. Kept per thread and per policy with
// their storage, so a build in the steady state allocates nothing.
template <typename Policy>
struct GroupTable
{
    // The hash is kept so that rehash need not compute it again. The members pointer refers to a
    // list owned by the pool.
    struct Group
    {
        uint32_t hash = 0;
        RenderList<Renderable>* members = nullptr;
    };

    // The group of r, made (with a member list from the pool) when new.
    RenderList<Renderable>& groupOf(Renderable& r)
    {
        // Keeps the table at most half full, so the probe loop below always finds a free slot and
        // ends. The first call makes 16 slots; with 8 groups present 16 is less than 18, and the
        // table doubles to 32. Sizes stay powers of two, as the masking needs.
        if (slots.size() < 2 * (groups.size() + 1))
            rehash(slots.empty() ? 16 : slots.size() * 2);
        const uint32_t h = Policy::hash(r);
        size_t slot = h & (slots.size() - 1);
        while (slots[slot] >= 0)
        {
            Group& group = groups[size_t(slots[slot])];
            // The first member stands for the whole group. This relies on the caller pushing into
            // a new list at once, since an empty one has no first member to compare with.
            if (group.hash == h && Policy::equal(*group.members->items[0], r))
                return *group.members;
            slot = (slot + 1) & (slots.size() - 1);
        }
        if (used == pool.size())
            pool.push_back(std::make_unique<RenderList<Renderable>>());
        RenderList<Renderable>& members = *pool[used++];
        slots[slot] = int32_t(groups.size());
        groups.push_back(Group{h, &members});
        return members;
    }

    // Rebuilds only the slots; the groups keep their order and indices. The size must be a power
    // of two and larger than the number of groups.
    void rehash(size_t size)
    {
        slots.assign(size, -1);
        for (size_t i = 0; i < groups.size(); ++i)
        {
            size_t slot = groups[i].hash & (size - 1);
            while (slots[slot] >= 0)
                slot = (slot + 1) & (size - 1);
            slots[slot] = int32_t(i);
        }
    }

    // Gives every member list back with count 0.
    void clear()
    {
        for (Group& group : groups)
            group.members->resize(0);
        groups.clear();
        std::fill(slots.begin(), slots.end(), -1);
        used = 0;
    }

    // In order of first appearance, which becomes the order of the batches.
    std::vector<Group> groups;
    // Index into groups, or -1 for a free slot.
    std::vector<int32_t> slots;
    // Held through pointers so that the lists stay in place when this vector grows; groups refer
    // to them directly.
    std::vector<std::unique_ptr<RenderList<Renderable>>> pool;
    // How many lists of the pool are handed out in the current build; those after them are free.
    size_t used = 0;
};

// One table per thread and policy, shared by successive builds. A build therefore has to leave it
// cleared, or the next one would find the previous build's renderables in it.
template <typename Policy>
GroupTable<Policy>& groupTable()
{
    thread_local GroupTable<Policy> table;
    return table;
}

bool isTransparent(const Renderable& r)
{
    // A renderable without a material counts as opaque.
    return r.getMaterial() && r.getMaterial()->isTransparent();
}
} // namespace

// prepareBatchSlot looks for reusable objects in slots that a resize to 0 has put past the count,
// so these lists have to keep them.
ArchitectureLayers::ArchitectureLayers(bool glBuffers) : mGLBuffers(glBuffers)
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        mBatchStorages[layer].keepSpareItems = true;
        mBatchRenderables[layer].keepSpareItems = true;
    }
}

// The batch lists own their objects. The renderables registered per layer are not deleted here.
ArchitectureLayers::~ArchitectureLayers()
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        mBatchRenderables[layer].deleteEverySlot();
        mBatchStorages[layer].deleteEverySlot();
    }
}

// A renderable goes into the list of every layer whose bit is set in flags, so it can be in
// several at once.
void ArchitectureLayers::addRenderable(Renderable* renderable, uint16_t flags)
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        if (flags & getRenderLayerMask(layer))
            mLayerRenderables[layer].push(renderable);
    }
}

// Needs the flags the renderable was added with: a layer missing from them keeps its pointer to
// the renderable.
void ArchitectureLayers::removeRenderable(Renderable* renderable, uint16_t flags)
{
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        if (flags & getRenderLayerMask(layer))
            mLayerRenderables[layer].remove(renderable);
    }
}

// Leaves slot k with an empty storage and a batch carrying the render state of first. Both lists
// are indexed by the same k and must grow together. buildBatches raises k one at a time, so no
// slot is passed over.
void ArchitectureLayers::prepareBatchSlot(uint32_t k, const Renderable& first, RenderList<DynamicStorage>& storages,
                                          RenderList<Renderable>& batches)
{
    if (k >= storages.count)
    {
        storages.resize(k + 1);
        batches.resize(k + 1);
    }
    const DynamicStorage& model = *first.getDynamicStorage();
    DynamicStorage* storage = storages.items[k];
    Renderable* batch = batches.items[k];
    // A kept batch draws with the primitive mode its vertex data was made with.
    if (storage && batch && batch->getVertexData() && batch->getVertexData()->getMode() == model.getMode())
    {
        storage->setVertexCount(0);
        batch->copyRenderState(first);
        return;
    }
    delete batch;
    delete storage;
    storage = new DynamicStorage();
    storage->begin(model.getMode(), 0, model.hasNormals(), model.hasTexCoords(), model.hasTangents());
    batch = new Renderable();
    batch->setMaterial(std::make_shared<Material>());
    // release() gives up the smart pointer's ownership, and the batch receives the raw pointer.
    batch->setVertexData(storage->createVertexData(true, mGLBuffers, true).release(), true);
    batch->copyRenderState(first);
    storages.items[k] = storage;
    batches.items[k] = batch;
}

// Fills storages and batches from source in three steps: cull, group, append. culled is written
// only when cull is set; otherwise source is used directly and the frustum is not consulted.
template <typename Policy>
void ArchitectureLayers::buildBatches(int32_t layer, Frustum& frustum, bool cull, const RenderList<Renderable>& source,
                                      RenderList<Renderable>& culled, RenderList<DynamicStorage>& storages,
                                      RenderList<Renderable>& batches)
{
    if (cull)
        cullRenderList(frustum, source, culled);
    const RenderList<Renderable>& members = cull ? culled : source;

    GroupTable<Policy>& table = groupTable<Policy>();
    // On the other layers transparent renderables are left out of the batches.
    const bool keepsTransparent = layer == 7 || layer == 8;
    for (Renderable* r : members)
    {
        const DynamicStorage* storage = r->getDynamicStorage();
        // Needed before grouping, since the policies use the material and the storage without
        // checking them for null.
        if (!storage || storage->getVertexCount() == 0 || !r->getMaterial())
            continue;
        if (!keepsTransparent && isTransparent(*r))
            continue;
        table.groupOf(*r).push(r);
    }

    // Layer 8 makes its batches anew every frame.
    if (layer == 8)
    {
        // With the slots emptied, prepareBatchSlot finds nothing to reuse and creates each storage
        // and batch again.
        storages.deleteEverySlot();
        batches.deleteEverySlot();
    }
    // Restarts the count, so that after the loop it covers just the batches filled in this build.
    storages.resize(0);
    batches.resize(0);

    uint32_t k = 0;
    for (const auto& group : table.groups)
    {
        const Renderable& first = *group.members->items[0];
        prepareBatchSlot(k, first, storages, batches);
        for (Renderable* member : *group.members)
        {
            DynamicStorage& part = *member->getDynamicStorage();
            // Members of one batch have different matrices, so each one's is set on its storage
            // before that storage is appended.
            part.setTransform(member->getMatrix().data());
            if (storages.items[k]->append(part))
                continue;
            // The batch is full: the group goes on in a further batch. A
            // member too large for any batch is left out.
            if (storages.items[k]->getVertexCount() == 0)
                continue;
            // If A and B fill the batch, C goes into the next slot with the same render state, and
            // the members after C follow it there.
            prepareBatchSlot(++k, first, storages, batches);
            storages.items[k]->append(part);
        }
        // Moves on to a fresh slot, so two groups do not share a batch.
        ++k;
    }
    // Drops the pointers to this build's renderables from the table shared with the next build.
    table.clear();
}

// The template's body is in this source file, so other files can link only to the policies
// instantiated here. A new policy needs its own instantiation.
template void ArchitectureLayers::buildBatches<ArchitectureLayers::MaterialLightsAndModePolicy>(
    int32_t, Frustum&, bool, const RenderList<Renderable>&, RenderList<Renderable>&, RenderList<DynamicStorage>&,
    RenderList<Renderable>&);
template void ArchitectureLayers::buildBatches<ArchitectureLayers::ShadowCasterPolicy>(
    int32_t, Frustum&, bool, const RenderList<Renderable>&, RenderList<Renderable>&, RenderList<DynamicStorage>&,
    RenderList<Renderable>&);

// Output is emptied before source is read, so the two must be different lists.
void ArchitectureLayers::cullRenderList(Frustum& frustum, const RenderList<Renderable>& source,
                                        RenderList<Renderable>& output)
{
    output.resize(0);
    output.reserve(source.count);
    for (Renderable* r : source)
    {
        if (frustum.updateAndIntersectsAABB(r->getAABB()))
            output.push(r);
    }
}

// With transparentOnly set, opaque renderables keep whatever distance they had before.
void ArchitectureLayers::computeCameraDistances(const math::Transform3& camera, const RenderList<Renderable>& list,
                                                bool transparentOnly)
{
    for (Renderable* r : list)
    {
        if (!transparentOnly || isTransparent(*r))
            r->computeCameraDistance(camera.position);
    }
}

// The comparison function receives no camera, so the heights have to be stored in the renderables
// before sorting.
void ArchitectureLayers::sortByHeight(const math::Transform3& camera, RenderList<Renderable>& list)
{
    for (Renderable* r : list)
        r->computeHeightDistance(camera.position);
    sortRenderables(list.begin(), list.end(), &lessByHeight);
}

void ArchitectureLayers::sortByDistance(const math::Transform3& camera, RenderList<Renderable>& list)
{
    computeCameraDistances(camera, list, false);
    sortRenderables(list.begin(), list.end(), &lessForOverlay);
}

// Source keeps its order; only the culled copy is sorted.
void ArchitectureLayers::cullAndSortByDistance(Frustum& frustum, const math::Transform3& camera,
                                               const RenderList<Renderable>& source, RenderList<Renderable>& output)
{
    cullRenderList(frustum, source, output);
    computeCameraDistances(camera, output, true);
    sortRenderables(output.begin(), output.end(), &lessForElements);
}

// Does nothing, leaving the light's lists as they were, unless shadows are enabled in the engine
// and the light is active, casts shadows and has a shadow map. The active sun gets its casters
// culled against its shadow frustum; other lights take all of theirs.
void ArchitectureLayers::prepareShadowCasters(Light& light, const Light* activeSun)
{
    const RenderEngine* engine = RenderEngine::instance();
    const bool shadows = engine && (uint32_t(engine->getRenderFlags()) & kRenderOptionShadows);
    if (!shadows || !light.isActive() || !light.getCastShadows() || !light.getShadowMap())
        return;
    if (&light == activeSun)
    {
        // Must come before both culling passes, which test against this frustum.
        light.updateShadowFrustum();
        buildBatches<ShadowCasterPolicy>(kCasterLayer, light.mShadowFrustum, true, light.mBatchableCasters,
                                         light.mCulledCasters, light.mCasterBatchStorages,
                                         light.mCasterBatchRenderables);
        // mCulledCasters is used twice: first as working space for the batch build, then for the
        // visible unbatched casters. Swapping the two calls would lose the second result.
        cullRenderList(light.mShadowFrustum, light.mNonBatchableCasters, light.mCulledCasters);
        sortRenderables(light.mCulledCasters.begin(), light.mCulledCasters.end(), &lessForShadowCasters);
        return;
    }
    buildBatches<ShadowCasterPolicy>(kCasterLayer, light.mShadowFrustum, false, light.mBatchableCasters,
                                     light.mCulledCasters, light.mCasterBatchStorages, light.mCasterBatchRenderables);
    // Without culling there is no separate copy, so the light's own list is sorted in place.
    sortRenderables(light.mNonBatchableCasters.begin(), light.mNonBatchableCasters.end(), &lessForShadowCasters);
}

// Works per renderable and not per material, because the material is given the renderable itself.
// Those without a material are skipped.
void ArchitectureLayers::assignShadowLights(const RenderList<Renderable>& list)
{
    for (Renderable* r : list)
    {
        if (const std::shared_ptr<Material>& material = r->getMaterial())
            material->assignShadowLights(*r);
    }
}

// A material shared by several renderables in the list is updated once for each of them.
void ArchitectureLayers::updateMaterialShaders(const RenderList<Renderable>& list)
{
    for (Renderable* r : list)
    {
        if (const std::shared_ptr<Material>& material = r->getMaterial())
            material->updateShaderProgram();
    }
}
} // namespace engine3D
