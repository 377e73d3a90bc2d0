#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace proto::engine3D
{
class Material;
class MaterialUniforms;
} // namespace proto::engine3D

namespace engine3D
{
class Light;
class Renderable;
class ShaderProgram;
class Texture;
class VertexFormat;

// How one surface is drawn: up to eight textures, the shader program or the
// mask that chooses the lighting program, and the colours and lighting
// values sent as uniforms. Always held by std::shared_ptr.
//
// The drawing state is one plain record (zero-filled, no padding) so that
// batching can compare materials with memcmp and hash them with CRC-32. The
// bookkeeping (the dirty flags, the cached hash) and the shadow-light slots
// past the shadow-map count take no part in equality or the hash. Hash
// values depend on object addresses: they hold for one process only and are
// never stored.
class Material
{
public:
    static constexpr int32_t kTextureSlotCount = 8;
    static constexpr int32_t kShadowLightCount = 8;
    static constexpr int32_t kCustomValueCount = 4;
    // Filter values (the lighting program's USE_FILTER choice).
    static constexpr int32_t kFilterNone = 0;
    static constexpr int32_t kFilterHighlight = 1;
    static constexpr int32_t kFilterNoLightAttenuation = 2;
    // The auto-selection mask of "auto 3D".
    static constexpr int32_t kAuto3DMask = 30;
    // Bytes of the drawing state that equality and the hash read (at most).
    static constexpr size_t kDrawStateSize = 312;

    explicit Material(const std::string& sourceName = std::string());
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Same drawing state (the same object, or equal records).
    bool operator==(const Material& other) const;
    bool operator!=(const Material& other) const { return !(*this == other); }
    bool isEqual(const Material* other) const { return other && *this == *other; }
    // The CRC-32 of the drawing state, cached until a setter changes it.
    uint32_t getHash() const;
    // How many times a hash was computed in this process (cache checks).
    static uint64_t getHashComputationCount();

    // The whole block (flags and cached hash included, textures shared)
    // from other; nothing when other is null.
    void copyUniforms(const Material* other);
    void copyUniformsTo(Material& target) const { target.copyUniforms(this); }
    // Names, program choice, diffuse, shininess, specular and overlay
    // colours, textures, render and transparency types and sidedness from
    // other.
    void copy(const Material& other);
    // Names, program, colours, shininess, render type and textures back to
    // their defaults; the other values stay.
    void reset();

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getSourceName() const { return mSourceName; }

    // Textures. A slot is 0..7.
    void setTexture(int32_t slot, const std::shared_ptr<Texture>& texture);
    const std::shared_ptr<Texture>& getTexture(int32_t slot) const { return mTextures[size_t(slot)]; }
    const std::shared_ptr<Texture>& getDiffuseTexture() const { return mTextures[0]; }
    bool hasTexture(int32_t slot) const { return mState.textures[slot] != nullptr; }
    int32_t getTextureCount() const { return mState.textureCount; }
    uintptr_t getTexturesKey() const { return mState.texturesKey; }
    // Bit n for an occupied slot n, slots 0 to 3.
    uint32_t getTextureSlotBits() const;
    void clearTextures();
    // Slot 0 from the texture manager (trilinear or linear, repeat or clamp).
    void setDiffuseTexture(const std::string& name, bool mipmapped, bool repeat);
    // The same from encoded image bytes cached under the name.
    void setDiffuseTextureFromImage(const std::string& name, const std::string& imageData, bool mipmapped,
                                    bool repeat);
    // Slot 0 becomes the glyph atlas of the cached font; an empty name
    // empties it.
    void setDiffuseTextureFromFont(const std::string& fontName, float size, float scale);

    // ".mat" records. load takes the name and the first uniforms entry;
    // loadFile reads the record from data, or from the file when data is
    // empty, and is false without a message when it cannot be read or parsed.
    void load(const proto::engine3D::Material& record);
    bool loadFile(const std::string& path, const std::string& data);
    void loadUniforms(const proto::engine3D::MaterialUniforms& uniforms);
    void save(proto::engine3D::Material& record) const;
    // Logs an ERROR when the record cannot be written.
    void saveFile(const std::string& path) const;
    void saveUniforms(proto::engine3D::MaterialUniforms& uniforms) const;

    // Colours and values (see the setters' notes for clamping and flags).
    void setDiffuseColor(float r, float g, float b, float a);
    void setDiffuseColorRGB(float r, float g, float b);
    void setOpacity(float opacity);
    void setHighlightColor(float r, float g, float b, float a);
    void setSpecularColor(float r, float g, float b);
    void setAmbientColor(float r, float g, float b);
    // A red of exactly -1 means no overlay.
    void setOverlayColor(float r, float g, float b);
    void setShininess(float value);
    void setLineWidth(float value);
    void setShadowIntensityFactor(float value);
    void setAmbientRatio(float value);
    void setSunLightAmbientRatio(float value);
    void setShadowCosTheta(float value);
    void setRenderType(int32_t value);
    void setCustomValue(int32_t index, float value);
    void setDoubleSided(bool value);
    void setFilter(int32_t filter);
    void setFilter(uint8_t filter) { setFilter(int32_t(filter)); }
    void setPointLightCount(int32_t count);
    void setShadowMapCount(int32_t count);
    void setTransparencyType(int32_t type);
    void setSunLightEnabled(bool enabled);
    void setTransparencyEnabled(bool enabled);
    void setShaderProgramAutoSelectionMask(int32_t mask);
    // Takes over a program reference the caller already holds; the mask
    // becomes 0.
    void setShaderProgramPointer(ShaderProgram* program);
    // "auto 3D" selects lighting variants (chosen by updateShaderProgram);
    // any other name acquires the programs "Shader/<name>.vsh" and ".fsh".
    void setShaderProgram(const std::string& name);
    // With a mask and the shader marked dirty, takes the lighting variant
    // that matches the material now.
    void updateShaderProgram();
    // Shadow-casting lights sampled by this material, slots 0..7.
    void setShadowLight(int32_t slot, Light* light);
    // Puts the renderable's shadow lights that hold a shadow map this frame
    // into the slots, in order, up to the number of shadow maps in use; the
    // shadow-map count becomes their number (0 while shadows are off).
    void assignShadowLights(const Renderable& renderable);

    const float* getDiffuseColor() const { return mState.diffuseColor; }
    const float* getHighlightColor() const { return mState.highlightColor; }
    const float* getOverlayColor() const { return mState.overlayColor; }
    const float* getSpecularColor() const { return mState.specularColor; }
    const float* getAmbientColor() const { return mState.ambientColor; }
    bool hasOverlayColor() const { return mState.overlayColor[0] != -1.0f; }
    float getOpacity() const { return mState.opacity; }
    float getShininess() const { return mState.shininess; }
    float getLineWidth() const { return mState.lineWidth; }
    float getShadowIntensityFactor() const { return mState.shadowIntensityFactor; }
    float getAmbientRatio() const { return mState.ambientRatio; }
    bool isSunLightEnabled() const { return mState.sunLightEnabled != 0; }
    float getSunLightAmbientRatio() const { return mState.sunLightAmbientRatio; }
    float getShadowCosTheta() const { return mState.shadowCosTheta; }
    float getCustomValue(int32_t index) const { return mState.customValues[index]; }
    int32_t getFilter() const { return mState.filter; }
    int32_t getShaderProgramAutoSelectionMask() const { return mState.autoSelectionMask; }
    int32_t getPointLightCount() const { return mState.pointLightCount; }
    int32_t getShadowMapCount() const { return mState.shadowMapCount; }
    bool isTransparencyEnabled() const { return mState.transparencyEnabled != 0; }
    int32_t getRenderType() const { return mState.renderType; }
    int32_t getTransparencyType() const { return mState.transparencyType; }
    bool isTransparencyAllOrNothing() const { return mState.transparencyType == 1; }
    bool isTransparent() const { return mState.transparent != 0; }
    bool isDoubleSided() const { return mState.doubleSided != 0; }
    ShaderProgram* getShaderProgram() const { return mState.shaderProgram; }
    Light* getShadowLight(int32_t slot) const { return mState.shadowLights[slot]; }

    // The lighting program must be chosen again.
    bool isShaderDirty() const { return mShaderDirty; }
    // Set once the program has been chosen for the current state.
    void setShaderDirty(bool dirty) { mShaderDirty = dirty; }
    bool isHashDirty() const { return mHashDirty; }

    // Recomputes the transparent flag only.
    void updateTransparency();
    // Bits 26, 28, 29 and 32, and bit n for every occupied texture slot n.
    uint64_t getAutoUniformFlags() const;
    // False without a program; else whether the format holds every
    // attribute the program reads.
    bool isCompatible(const VertexFormat& format) const;

private:
    // The drawing state. Only 4- and 8-byte fields, pointers first, so the
    // record has no padding; the shadow lights come last so that the slots
    // in use form a prefix of it.
    struct DrawState
    {
        const Texture* textures[kTextureSlotCount];
        uintptr_t texturesKey;
        ShaderProgram* shaderProgram;
        int32_t textureCount;
        float diffuseColor[4];
        float highlightColor[4];
        float overlayColor[4];
        float specularColor[4];
        float ambientColor[4];
        float opacity;
        float shininess;
        float lineWidth;
        float shadowIntensityFactor;
        float ambientRatio;
        int32_t sunLightEnabled;
        float sunLightAmbientRatio;
        float shadowCosTheta;
        float customValues[kCustomValueCount];
        int32_t filter;
        int32_t autoSelectionMask;
        int32_t pointLightCount;
        int32_t shadowMapCount;
        int32_t transparencyEnabled;
        int32_t renderType;
        int32_t transparencyType;
        uint8_t transparent;
        uint8_t doubleSided;
        uint8_t unused[6];
        Light* shadowLights[kShadowLightCount];
    };

    void setDefaults();
    void setColor(float* target, const float* values, int count, bool clamped);
    void markHashDirty() { mHashDirty = true; }
    void markShaderDirty() { mShaderDirty = true; }
    // Shadow-light slots that take part in equality and the hash.
    size_t comparedShadowLights() const;

    std::string mName;
    std::string mSourceName;
    DrawState mState;
    std::array<std::shared_ptr<Texture>, kTextureSlotCount> mTextures;
    bool mShaderDirty = true;
    mutable bool mHashDirty = true;
    mutable uint32_t mHash = 0;
};
} // namespace engine3D
