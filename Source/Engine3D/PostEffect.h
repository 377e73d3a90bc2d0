#pragma once

#include <cstdint>
#include <string>

namespace engine3D
{
class ShaderProgram;

// A full-screen pass, or a short series of them, that reads the finished
// picture from textures and writes a new one. The scene running the chain
// owns every texture and framebuffer, binds each pass's output, calls apply
// and draws its own quad (attributes "in_position2D" and "in_texCoord0");
// an effect only binds its program, its input textures and its uniforms.
// Texture arguments are GL texture names bound to GL_TEXTURE_2D.
class PostEffect
{
public:
    PostEffect() = default;
    virtual ~PostEffect() = default;
    PostEffect(const PostEffect&) = delete;
    PostEffect& operator=(const PostEffect&) = delete;

    // The picture's size in pixels and the frame's sample count (0 without
    // multisampling), given before the frame's passes; stored.
    virtual void setViewportSize(int32_t width, int32_t height, int32_t sampleCount);
    virtual void applyPrepass(int32_t sampleCount) = 0;
    // One pass: the current picture, its depth, the object ids, what the
    // previous pass of this effect wrote, the pass index and the sample count.
    virtual void apply(uint32_t colour, uint32_t depth, uint32_t objectId, uint32_t intermediate, int32_t pass,
                       int32_t sampleCount) = 0;
    // Every effect reads depth textures: without them none is supported.
    virtual bool isSupported() const;
    virtual int32_t getRequiredBuffers() const = 0;
    virtual bool isEnabled() const;
    virtual int32_t getPassCount() const;
    // True when the scene must draw its object ids for this effect.
    virtual bool hasPrepass() const;
    // True when the pass writes one of the intermediate textures rather than
    // the next picture.
    virtual bool needsIntermediateTarget(int32_t pass) const;
    virtual std::string getName() const = 0;

    // The owner's switch; the chain runs an effect only when it is set and
    // the effect is enabled and supported.
    bool mEnabled = true;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mSampleCount = 0;

protected:
    // The location of one of the effect's own uniform names, -2 when the
    // program (or its GL program) lacks it.
    static int32_t lookUp(const ShaderProgram* program, const char* name);
    // Selects the unit, binds the texture and points the sampler at the unit.
    static void bindTexture(int32_t unit, uint32_t texture, int32_t samplerLocation);
    // Hands a program back to the manager when there is one.
    static void release(ShaderProgram*& program);
};
} // namespace engine3D
