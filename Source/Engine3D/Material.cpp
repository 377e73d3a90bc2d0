/*
 * Keeps a material's drawing values in one flat block, mState, so that materials can be compared
 * and hashed as raw bytes. Changes mark two caches as stale: the CRC that getHash() rebuilds on
 * demand and the lighting variant that updateShaderProgram() picks. With mask 0 the program is
 * explicit and its reference must be given back; with any other mask it is a variant without a
 * reference, so the old program has to be settled before the mask changes. assignShadowLights()
 * can change the shadow map count, which selects the variant, so updateShaderProgram() has to come
 * after it.
 */
#include "Engine3D/Material.h"

#include "Engine3D/Light.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexFormat.h"
#include "Utilities/Crc32.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine3D
{
namespace
{
// Counts hash rebuilds over all materials, not calls to getHash(); atomic so that increments from
// several threads are not lost.
std::atomic<uint64_t> gHashComputations{0};

float clampUnit(float value)
{
    // NaN fails the comparisons inside std::max and std::min and would come out unchanged, so it
    // is turned into 0 first.
    if (std::isnan(value))
        return 0.0f;
    return std::min(std::max(value, 0.0f), 1.0f);
}
} // namespace

Material::Material(const std::string& sourceName) : mSourceName(sourceName)
{
    // Equality and hash read the raw bytes, and padding bytes could differ between materials with
    // equal values. A new field has to keep this layout free of gaps.
    static_assert(offsetof(DrawState, shadowLights) == 248 && sizeof(DrawState) == kDrawStateSize,
                  "the drawing state must have no padding");
    // Must come before setDefaults(), which writes only the non-zero defaults; the null program,
    // mask 0, empty slots and zero counts come from here.
    std::memset(&mState, 0, sizeof(mState));
    setDefaults();
}

Material::~Material()
{
    // Never creates the manager: at exit it would outlive the GL context.
    if (MaterialManager* manager = MaterialManager::existingInstance())
        manager->unregisterMaterial(this);
    releaseExplicitProgram();
}

// Clearing the pointer makes a second call harmless. The hash is not marked here; callers that go
// on using the material do that afterwards.
void Material::releaseExplicitProgram()
{
    // An explicit program holds a reference of the shared manager's; a
    // lighting variant chosen by the mask holds none.
    if (mState.autoSelectionMask == 0 && mState.shaderProgram)
    {
        ShaderProgramManager::getInstance().release(*mState.shaderProgram);
        mState.shaderProgram = nullptr;
    }
}

void Material::setDefaults()
{
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(mState.diffuseColor, white, sizeof(white));
    std::memcpy(mState.highlightColor, white, sizeof(white));
    // Overlay components of -1 are also what reset() writes for no overlay.
    mState.overlayColor[0] = mState.overlayColor[1] = mState.overlayColor[2] = -1.0f;
    mState.specularColor[0] = mState.specularColor[1] = mState.specularColor[2] = 1.0f;
    mState.opacity = 1.0f;
    mState.shininess = 0.7f;
    mState.lineWidth = 1.0f;
    mState.shadowIntensityFactor = 1.0f;
    mState.ambientRatio = 0.3f;
    mState.sunLightAmbientRatio = 0.8f;
    mState.shadowCosTheta = -0.35f;
    mState.transparencyEnabled = 1;
}

// Number of shadow light slots that count for equality and hash. Slots past the count may keep
// lights from an earlier frame: when the count drops from 3 to 1, slots 1 and 2 are ignored. The
// clamp keeps the byte ranges inside the array.
size_t Material::comparedShadowLights() const
{
    return size_t(std::min(std::max(mState.shadowMapCount, 0), kShadowLightCount));
}

// Compares bytes, not numbers, so 0.0f and -0.0f differ. Names are outside mState and do not
// count. getHash() must cover the same ranges, or equal materials could get different hashes.
bool Material::operator==(const Material& other) const
{
    if (this == &other)
        return true;
    const size_t lights = comparedShadowLights();
    return lights == other.comparedShadowLights() &&
           std::memcmp(&mState, &other.mState, offsetof(DrawState, shadowLights)) == 0 &&
           std::memcmp(mState.shadowLights, other.mState.shadowLights, lights * sizeof(Light*)) == 0;
}

uint32_t Material::getHash() const
{
    if (!mHashDirty)
        return mHash;
    ++gHashComputations;
    // The second call continues from the first CRC, so the result is that of one run over the
    // block and the used light slots. A change to mState reaches the hash only after
    // markHashDirty().
    uint32_t crc = utilities::crc32Update(0, &mState, offsetof(DrawState, shadowLights));
    mHash = utilities::crc32Update(crc, mState.shadowLights, comparedShadowLights() * sizeof(Light*));
    mHashDirty = false;
    return mHash;
}

uint64_t Material::getHashComputationCount()
{
    return gHashComputations;
}

void Material::copyUniforms(const Material* other)
{
    if (!other || other == this)
        return;
    std::memcpy(&mState, &other->mState, sizeof(mState));
    // The shared pointers have to travel with mState, because they keep alive the textures its raw
    // pointers name.
    mTextures = other->mTextures;
    mShaderDirty = other->mShaderDirty;
    mHashDirty = other->mHashDirty;
    mHash = other->mHash;
}

// Unlike copyUniforms(), this acquires a program reference of its own and goes through
// setTexture(). It takes only part of the state: opacity, highlight colour, filter and light
// counts, for instance, stay as they were.
void Material::copy(const Material& other)
{
    if (&other == this)
        return;
    mName = other.mName;
    mSourceName = other.mSourceName;
    if (other.mState.autoSelectionMask == 0)
    {
        ShaderProgram* program = other.mState.shaderProgram
                                     ? ShaderProgramManager::getInstance().acquireFromShaders(*other.mState.shaderProgram)
                                     : nullptr;
        // Has to run while the old mask is still stored. Were the mask zeroed first, a lighting
        // variant would pass for an explicit program and a reference it never held would be
        // released.
        releaseExplicitProgram();
        mState.shaderProgram = program;
        mState.autoSelectionMask = 0;
        markHashDirty();
    }
    if (other.mState.autoSelectionMask != mState.autoSelectionMask)
    {
        // Also before the mask changes: with the new non-zero mask in place, an explicit program's
        // reference would no longer be given back.
        releaseExplicitProgram();
        mState.autoSelectionMask = other.mState.autoSelectionMask;
        markShaderDirty();
        markHashDirty();
    }
    setColor(mState.diffuseColor, other.mState.diffuseColor, 4, true);
    updateTransparency();
    mState.shininess = other.mState.shininess;
    setColor(mState.specularColor, other.mState.specularColor, 3, true);
    setColor(mState.overlayColor, other.mState.overlayColor, 3, false);
    markShaderDirty();
    markHashDirty();
    // Going through setTexture() keeps the texture count and key in step and skips slots that
    // already match.
    for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
        setTexture(slot, other.mTextures[size_t(slot)]);
    mState.renderType = other.mState.renderType;
    if (other.mState.transparencyType != mState.transparencyType)
    {
        mState.transparencyType = other.mState.transparencyType;
        markShaderDirty();
    }
    mState.doubleSided = other.mState.doubleSided;
    markHashDirty();
}

void Material::reset()
{
    mName.clear();
    mSourceName.clear();
    releaseExplicitProgram();
    // releaseExplicitProgram() leaves a lighting variant's pointer alone, so it is cleared here.
    // The mask stays, and as clearTextures() marks the shader dirty, a non-zero mask gets a
    // variant again at the next update.
    mState.shaderProgram = nullptr;
    const float white[4] = {1, 1, 1, 1};
    const float noOverlay[3] = {-1, -1, -1};
    setColor(mState.diffuseColor, white, 4, false);
    setColor(mState.highlightColor, white, 4, false);
    setColor(mState.overlayColor, noOverlay, 3, false);
    setColor(mState.specularColor, white, 3, false);
    mState.shininess = 0.7f;
    mState.renderType = 0;
    clearTextures();
    // Comes after clearTextures(), which does not recompute the transparent flag itself.
    updateTransparency();
}

// Clamping turns 1.5 into 1 and -0.2 into 0. Overlay colours are passed unclamped, since -1 would
// otherwise become 0, a real colour component. Marking the caches is left to the caller.
void Material::setColor(float* target, const float* values, int count, bool clamped)
{
    for (int i = 0; i < count; ++i)
        target[i] = clamped ? clampUnit(values[i]) : values[i];
}

// Puts a texture in a slot, or empties the slot when given null; slot must be below
// kTextureSlotCount. The texture key is the sum of the texture addresses, so swapping two textures
// between slots leaves it unchanged, while a texture used in two slots is added twice.
void Material::setTexture(int32_t slot, const std::shared_ptr<Texture>& texture)
{
    std::shared_ptr<Texture>& owner = mTextures[size_t(slot)];
    if (owner == texture)
        return;
    if (owner)
    {
        --mState.textureCount;
        // Taken out before the assignment below, which may drop the last reference to the old
        // texture.
        mState.texturesKey -= reinterpret_cast<uintptr_t>(owner.get());
    }
    owner = texture;
    mState.textures[slot] = texture.get();
    if (texture)
    {
        ++mState.textureCount;
        mState.texturesKey += reinterpret_cast<uintptr_t>(texture.get());
    }
    markShaderDirty();
    updateTransparency();
    markHashDirty();
}

// Covers the first four slots only: textures in slots 0 and 2 give 1 + 4 = 5.
uint32_t Material::getTextureSlotBits() const
{
    uint32_t bits = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
        bits |= hasTexture(slot) ? 1u << slot : 0u;
    return bits;
}

void Material::clearTextures()
{
    for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
    {
        mTextures[size_t(slot)].reset();
        mState.textures[slot] = nullptr;
    }
    mState.textureCount = 0;
    mState.texturesKey = 0;
    markShaderDirty();
    markHashDirty();
}

void Material::setDiffuseColor(float r, float g, float b, float a)
{
    const float values[4] = {r, g, b, a};
    setColor(mState.diffuseColor, values, 4, true);
    updateTransparency();
    markHashDirty();
}

// The alpha set earlier stays and still takes part in the transparency test.
void Material::setDiffuseColorRGB(float r, float g, float b)
{
    const float values[3] = {r, g, b};
    setColor(mState.diffuseColor, values, 3, true);
    updateTransparency();
    markHashDirty();
}

void Material::setOpacity(float opacity)
{
    mState.opacity = clampUnit(opacity);
    updateTransparency();
    markHashDirty();
}

void Material::setHighlightColor(float r, float g, float b, float a)
{
    const float values[4] = {r, g, b, a};
    setColor(mState.highlightColor, values, 4, true);
    markHashDirty();
}

void Material::setSpecularColor(float r, float g, float b)
{
    const float values[3] = {r, g, b};
    setColor(mState.specularColor, values, 3, true);
    markHashDirty();
}

void Material::setAmbientColor(float r, float g, float b)
{
    const float values[3] = {r, g, b};
    setColor(mState.ambientColor, values, 3, false);
    markHashDirty();
}

// Marks the shader dirty as well, because the lighting key asks whether there is an overlay
// colour.
void Material::setOverlayColor(float r, float g, float b)
{
    const float values[3] = {r, g, b};
    setColor(mState.overlayColor, values, 3, false);
    markShaderDirty();
    markHashDirty();
}

// Stores the value unclamped and marks only the hash: none of these fields is part of LightingKey,
// so the lighting variant stays valid.
#define HD_PLAIN_SETTER(name, field, type)                                                                          \
    void Material::name(type value)                                                                                 \
    {                                                                                                               \
        mState.field = value;                                                                                       \
        markHashDirty();                                                                                            \
    }
HD_PLAIN_SETTER(setShininess, shininess, float)
HD_PLAIN_SETTER(setLineWidth, lineWidth, float)
HD_PLAIN_SETTER(setShadowIntensityFactor, shadowIntensityFactor, float)
HD_PLAIN_SETTER(setAmbientRatio, ambientRatio, float)
HD_PLAIN_SETTER(setSunLightAmbientRatio, sunLightAmbientRatio, float)
HD_PLAIN_SETTER(setShadowCosTheta, shadowCosTheta, float)
HD_PLAIN_SETTER(setRenderType, renderType, int32_t)
#undef HD_PLAIN_SETTER

// Setters of values that choose the lighting program: only a change counts.
#define HD_PROGRAM_SETTER(name, field)                                                                              \
    void Material::name(int32_t value)                                                                              \
    {                                                                                                               \
        if (mState.field == value)                                                                                  \
            return;                                                                                                 \
        mState.field = value;                                                                                       \
        markShaderDirty();                                                                                          \
        markHashDirty();                                                                                            \
    }
HD_PROGRAM_SETTER(setFilter, filter)
HD_PROGRAM_SETTER(setPointLightCount, pointLightCount)
HD_PROGRAM_SETTER(setShadowMapCount, shadowMapCount)
HD_PROGRAM_SETTER(setTransparencyType, transparencyType)
#undef HD_PROGRAM_SETTER

void Material::setShaderProgramAutoSelectionMask(int32_t mask)
{
    // Going from one non-zero mask to another touches no reference: the old variant's pointer
    // stays in place until updateShaderProgram() replaces it.
    if (mState.autoSelectionMask == mask)
        return;
    if (mState.autoSelectionMask == 0 && mState.shaderProgram)
    {
        // An explicit program's reference goes back now; its pointer stays
        // until the update picks the variant (the manager never deletes
        // programs).
        ShaderProgramManager::getInstance().release(*mState.shaderProgram);
    }
    else if (mask == 0)
    {
        // The pointer is a lighting variant or an explicit program already
        // given back: it holds no reference that a later release could
        // return, so the material is left without a program.
        mState.shaderProgram = nullptr;
    }
    mState.autoSelectionMask = mask;
    markShaderDirty();
    markHashDirty();
}

void Material::setCustomValue(int32_t index, float value)
{
    // The index must lie within mState.customValues.
    mState.customValues[index] = value;
    markHashDirty();
}

void Material::setDoubleSided(bool value)
{
    mState.doubleSided = value ? 1 : 0;
    markHashDirty();
}

void Material::setSunLightEnabled(bool enabled)
{
    mState.sunLightEnabled = enabled ? 1 : 0;
    markShaderDirty();
    markHashDirty();
}

// Selects the NO_TRANSPARENCY variant when off. It is separate from the transparent flag, which
// updateTransparency() derives without looking at this setting.
void Material::setTransparencyEnabled(bool enabled)
{
    mState.transparencyEnabled = enabled ? 1 : 0;
    markShaderDirty();
    markHashDirty();
}

// The name "auto 3D" switches to automatic variants; any other is a file stem, so "sky" loads
// Shader/sky.vsh and Shader/sky.fsh.
void Material::setShaderProgram(const std::string& name)
{
    if (name == "auto 3D")
    {
        setShaderProgramAutoSelectionMask(kAuto3DMask);
        return;
    }
    ShaderProgram* program =
        ShaderProgramManager::getInstance().acquireFromPaths("Shader/" + name + ".vsh", "Shader/" + name + ".fsh");
    // The new program is acquired first, so setting the same name again does not give up the
    // reference before another is held. The mask is zeroed only afterwards, as the release depends
    // on its old value.
    releaseExplicitProgram();
    mState.shaderProgram = program;
    mState.autoSelectionMask = 0;
    markHashDirty();
}

void Material::updateShaderProgram()
{
    // Explicit programs are left alone. For variants the dirty flag gathers changes, so several
    // setter calls cost one lookup here.
    if (mState.autoSelectionMask == 0 || !mShaderDirty)
        return;
    mState.shaderProgram =
        ShaderProgramManager::getInstance().acquireLightingProgram(*this, mState.autoSelectionMask, nullptr);
    mShaderDirty = false;
}

// With the mask at 0 the pointer counts as explicit, and releaseExplicitProgram() will later give
// back one reference for it; the caller has to bring that reference.
void Material::setShaderProgramPointer(ShaderProgram* program)
{
    releaseExplicitProgram();
    mState.shaderProgram = program;
    mState.autoSelectionMask = 0;
    markHashDirty();
}

void Material::setShadowLight(int32_t slot, Light* light)
{
    // Assigned again every frame: an unchanged slot keeps the cached hash.
    if (mState.shadowLights[slot] == light)
        return;
    mState.shadowLights[slot] = light;
    markHashDirty();
}

void Material::assignShadowLights(const Renderable& renderable)
{
    const RenderEngine* engine = RenderEngine::instance();
    if (!engine || !(uint32_t(engine->getRenderFlags()) & kRenderOptionShadows))
    {
        // Only the count is cleared; the slots keep their pointers, which comparedShadowLights()
        // then leaves out.
        setShadowMapCount(0);
        return;
    }
    const int32_t limit = std::min(ShadowMapPool::instance().getShadowMapCount(), kShadowLightCount);
    int32_t n = 0;
    for (Light* light : renderable.getShadowLights())
    {
        if (n >= limit)
            break;
        // A light without a map uses up no slot: if the first and third of three lights have maps,
        // they land in slots 0 and 1 and the count is 2.
        if (!light->getShadowMap())
            continue;
        setShadowLight(n, light);
        ++n;
    }
    // An unchanged count returns early in the setter, so a steady scene does not ask for a new
    // variant each frame.
    setShadowMapCount(n);
}

// One cause is enough: opacity 0.5 makes the material transparent even with diffuse alpha 1. Only
// the texture in slot 0 is asked for alpha. The hash is left to the callers to mark.
void Material::updateTransparency()
{
    const bool transparent = mState.transparencyType == 2 || mState.diffuseColor[3] < 1.0f ||
                             mState.opacity < 1.0f || (mTextures[0] && mTextures[0]->hasAlpha());
    mState.transparent = transparent ? 1 : 0;
}

uint64_t Material::getAutoUniformFlags() const
{
    // Four fixed bits plus one bit per filled slot, counted from bit 0; slots must stay below 26
    // or they would merge with the fixed bits. Bit 27 is left out because LightingKey sets it from
    // the mask. Textures in slots 0 and 1 add 3, the bits tested for DIFFUSE_TEXTURE and
    // NORMALMAP.
    uint64_t flags = 1ull << 26 | 1ull << 28 | 1ull << 29 | 1ull << 32;
    for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
        flags |= hasTexture(slot) ? 1ull << slot : 0ull;
    return flags;
}

bool Material::isCompatible(const VertexFormat& format) const
{
    // False while there is no program, so with automatic selection updateShaderProgram() has to
    // run first.
    return mState.shaderProgram && format.isCompatible(mState.shaderProgram->getAttributeMask());
}
} // namespace engine3D
