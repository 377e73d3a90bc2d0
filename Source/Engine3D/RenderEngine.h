#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine3D
{
class MeshManager;
class Renderable;

// The single process-wide rendering object, reached through instance(): its
// render-option flags (kRenderOptionShadows and the others), which select
// the lighting variants, and the registry of every live renderable, through
// which a change of the flags reaches every material.
//
// The registry also hands each renderable a 24-bit id unique among the live
// ones (ids of destroyed renderables are reused), from which the object-id
// pass's colours decode back to their renderable.
class RenderEngine
{
public:
    // The most ids there can be at once; 0 is no renderable.
    static constexpr uint32_t kMaxRenderableId = 0xFFFFFF;

    // Becomes the instance and makes the mesh manager.
    RenderEngine();
    // Clears the instance and deletes the mesh manager with its meshes;
    // renderables still registered are forgotten.
    ~RenderEngine();
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // The engine constructed last, or null before and after.
    static RenderEngine* instance();

    bool isInitialised() const { return mInitialised; }
    int32_t getRenderFlags() const { return mRenderFlags; }
    // Stores the flags, then invalidateMaterials (also for the same value).
    void setRenderFlags(int32_t flags);
    // Marks the material of every registered renderable shader-dirty, so an
    // automatically chosen program is chosen again for the current flags.
    void invalidateMaterials();

    // Appends the renderable; returns its id, or 0 once every id is in use.
    uint32_t registerRenderable(Renderable* renderable);
    // Erases it, keeping the order of the others; releases its id.
    void unregisterRenderable(Renderable* renderable);
    // Every live renderable in order of registration.
    const std::vector<Renderable*>& getRenderables();
    size_t getRenderableCount() const { return mRenderables.size() - mHoles; }
    // The renderable whose id colour was read back as these bytes, or null.
    Renderable* findRenderableByIdColour(uint8_t red, uint8_t green, uint8_t blue) const;

private:
    struct IdSlot
    {
        Renderable* renderable = nullptr;
        // Position in mRenderables.
        size_t position = 0;
    };

    // Drops the holes that unregistration left in mRenderables.
    void compact();

    bool mInitialised = false;
    int32_t mRenderFlags = 0;
    std::unique_ptr<MeshManager> mMeshManager;
    // Registration order; an unregistered renderable leaves a null hole until
    // the next compaction, so that erasing stays cheap with many renderables.
    std::vector<Renderable*> mRenderables;
    size_t mHoles = 0;
    // Indexed by id; entry 0 is unused.
    std::vector<IdSlot> mIds;
    std::vector<uint32_t> mFreeIds;
};
} // namespace engine3D
