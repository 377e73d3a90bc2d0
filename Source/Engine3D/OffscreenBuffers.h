#pragma once

#include "Engine3D/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace math
{
class Matrix4;
}

namespace engine3D
{
class PostEffect;
class RenderEngine;
class Renderable;
class ShaderProgram;
class VertexData;
template <typename T>
class RenderList;

// The off-screen pictures of a scene: a framebuffer the frame draws into
// whenever it is multisampled or a post effect is active, the multisample
// resolve into textures, the chain of post effects over two texture pairs,
// the draw that puts a processed picture back into the multisampled buffer,
// and the final copy into the caller's framebuffer. The GL context must be
// current from construction to destruction.
class OffscreenBuffers
{
public:
    OffscreenBuffers();
    ~OffscreenBuffers();
    OffscreenBuffers(const OffscreenBuffers&) = delete;
    OffscreenBuffers& operator=(const OffscreenBuffers&) = delete;

    // Makes the buffers match the rectangle's size and the sample count
    // (limited to what the driver allows); recreated tells whether they were
    // made anew. True when the frame draws multisampled. Whether the frame
    // draws off-screen at all is isOffscreen afterwards: not without samples
    // and effects, and not when a framebuffer is incomplete (logged), so
    // that the frame is drawn straight rather than black.
    bool updateRenderTargetBuffers(const ViewportRect& rect, int32_t samples, bool effectsActive, bool& recreated);
    bool isOffscreen() const { return mOffscreen; }
    // The sample count the buffers were made with (0 for a direct frame).
    int32_t getSamples() const { return mBufferSamples; }

    // The picture's colour (renderbuffer or colour texture `index`) and depth
    // on the bound framebuffer.
    void attachMainBuffers(int32_t samples, int32_t index);
    // Colour attachments 0 and 1 and the depth attachment emptied.
    void detachAllBuffers(int32_t samples);
    void deleteRenderTargetBuffers();

    // The object ids, when an active effect wants them: drawn from the lists
    // into the object-id target of the bound main framebuffer, which the
    // caller then attaches the picture to again.
    void initializeObjectIdTexture(RenderEngine& engine, const math::Matrix4& viewProjection, int32_t samples,
                                   const std::vector<const RenderList<Renderable>*>& lists);
    void attachObjectIdTexture(int32_t samples);
    void detachObjectIdTexture(int32_t samples);

    // Gives every active effect the picture's size and runs its prepass;
    // records whether one wants object ids.
    void prepareEffects(int32_t samples);
    // The multisampled picture (and object ids) into the textures.
    void resolve(int32_t samples);
    // Runs the active effects' passes; the picture ends in colour texture
    // getPictureIndex, attached with the depth to the main framebuffer.
    void applyPostEffects(int32_t samples);
    // Draws the processed picture back into the multisampled renderbuffers.
    void drawBackToMultisampled();
    // Copies the picture into the framebuffer bound by the caller at the
    // rectangle's place; nothing when the last frame was drawn straight.
    void blit(const ViewportRect& rect);

    void addPostEffect(PostEffect* effect);
    void removePostEffect(PostEffect* effect);
    // Enabled, supported and switched on.
    static bool isActive(const PostEffect& effect);
    bool hasActiveEffect() const;
    int32_t getPictureIndex() const { return mPictureIndex; }

    uint32_t mMainFramebuffer = 0;
    uint32_t mResolveFramebuffer = 0;
    uint32_t mColorRenderbuffer = 0;
    uint32_t mDepthRenderbuffer = 0;
    uint32_t mObjectIdRenderbuffer = 0;
    uint32_t mColorTextures[2] = {0, 0};
    uint32_t mIntermediateTextures[2] = {0, 0};
    uint32_t mDepthTexture = 0;
    uint32_t mObjectIdTexture = 0;
    ViewportRect mBufferRect;
    int32_t mBufferSamples = 0;
    std::unique_ptr<VertexData> mQuad;
    ShaderProgram* mBlitProgram = nullptr;
    bool mObjectIdNeeded = false;
    std::vector<PostEffect*> mPostEffects;

private:
    // An effect's debug-group labels, made when it is added.
    struct EffectLabels
    {
        const PostEffect* effect;
        std::string prepass;
        std::string apply;
    };
    const EffectLabels& labelsOf(const PostEffect* effect) const;
    bool multisampled(int32_t samples) const;
    // Checks the main framebuffer (and the resolve target) as the frame
    // will use them; logs and returns false when one is incomplete.
    bool buffersComplete(int32_t samples);

    bool mOffscreen = false;
    bool mComplete = false;
    int32_t mPictureIndex = 0;
    std::vector<EffectLabels> mEffectLabels;
};
} // namespace engine3D
