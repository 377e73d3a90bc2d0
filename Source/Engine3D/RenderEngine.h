#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace math
{
struct Matrix4;
}

namespace engine3D
{
class Light;
class Renderable;
class ShaderProgram;
template <typename T>
class RenderList;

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

    // Becomes the instance.
    RenderEngine();
    // Clears the instance; renderables still registered are forgotten.
    ~RenderEngine();
    RenderEngine(const RenderEngine&) = delete;
    RenderEngine& operator=(const RenderEngine&) = delete;

    // The engine constructed last, or null before and after.
    static RenderEngine* instance();

    // GL start-up, once the context is current: loads the GL entry points,
    // detects the driver's capabilities, turns on normal maps and lighting
    // (and shadows and CEL shading with depth textures), loads the
    // program-binary cache from the platform's temporary folder and makes
    // the two shadow-caster programs. False, with every flag left as it was,
    // when GL cannot be loaded.
    bool init();
    bool isInitialised() const { return mInitialised; }
    // The shadow pass's programs made by init: opaque casters, and casters
    // whose texture's alpha cuts them out. Null before the first init.
    static ShaderProgram* getShadowCasterProgram();
    static ShaderProgram* getTranslucentShadowCasterProgram();
    int32_t getRenderFlags() const { return mRenderFlags; }
    // Stores the flags, then invalidateMaterials (also for the same value).
    void setRenderFlags(int32_t flags);
    // Marks the material of every registered renderable shader-dirty, so an
    // automatically chosen program is chosen again for the current flags.
    void invalidateMaterials();

    // The draw passes. Each walks an already culled and sorted list, binds
    // programs and textures and sends uniforms only where they differ from
    // the previous entry's, skips entries without uploaded data or without a
    // program, and leaves GL in a fixed state for the next pass:
    // - drawRenderables, the lit pass: blending and depth writes off, culling
    //   of back faces on, line width 1, unit 0 active with no texture;
    // - drawRenderablesUnlit: culling on, blending off;
    // - drawObjectIds (each renderable in its id colour; entries whose
    //   diffuse alpha is not above 0.75 are left out): depth test off,
    //   blending on, culling of back faces on;
    // - drawRenderablesShadow, into the bound shadow map (opaque casters,
    //   then from the first caster with an alpha texture on, translucent
    //   ones): culling and blending on, no texture on the active unit;
    // - drawSkyDome (sky, ground, stars, sun dome, sun disk; a list of fewer
    //   draws nothing): depth test, depth writes and culling on, blending
    //   off with the frame's blend function.
    void drawRenderables(const RenderList<Renderable>& list, const math::Matrix4& viewProjection,
                         const float eyePosition[3], const float eyeAt[3], Light* sunLight,
                         const float ambientColour[3]);
    void drawRenderablesUnlit(const RenderList<Renderable>& list, const math::Matrix4& viewProjection);
    void drawObjectIds(const RenderList<Renderable>& list, const math::Matrix4& viewProjection);
    void drawRenderablesShadow(const RenderList<Renderable>& list, const math::Matrix4& lightViewProjection);
    void drawSkyDome(const RenderList<Renderable>& list, const math::Matrix4& viewProjection);
    // Binds the renderable's program and sends the matrices (with its first
    // custom value, and its slot-0 texture on unit 0, when asked); no draw.
    void setupRenderable(const Renderable& renderable, const math::Matrix4& viewProjection, bool setCustom0,
                         bool bindTexture0);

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
    // Registration order; an unregistered renderable leaves a null hole until
    // the next compaction, so that erasing stays cheap with many renderables.
    std::vector<Renderable*> mRenderables;
    size_t mHoles = 0;
    // Indexed by id; entry 0 is unused.
    std::vector<IdSlot> mIds;
    std::vector<uint32_t> mFreeIds;
};
} // namespace engine3D
