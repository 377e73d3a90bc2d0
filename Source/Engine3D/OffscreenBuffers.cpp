/*
 * Gives a frame its own textures or multisampled renderbuffers to draw into, runs post effects
 * over the picture and copies it into the caller's framebuffer. updateRenderTargetBuffers comes
 * first: it decides whether the frame goes off-screen and stores the size in mBufferRect that the
 * later steps use. prepareEffects has to precede the object-id drawing and resolve, since both
 * test the mObjectIdNeeded flag it sets. runPostEffects then resolves, runs the passes and, for a
 * multisampled frame, draws the result back, so blit can read from the main framebuffer in either
 * case. mPictureIndex carries the colour texture holding the result from the effect chain to
 * drawPicture.
 */
#include "Engine3D/OffscreenBuffers.h"

#include "Engine3D/EShaderUniform.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/PostEffect.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>

namespace engine3D
{
namespace
{
bool depthTextures()
{
    return RenderDriver::hasExtension(RenderDriver::eDepthTexture);
}

// Works on the texture currently bound to GL_TEXTURE_2D. The minifying filter has to be one
// without mipmaps: the default filter expects a full mipmap chain, and a texture with only level 0
// would count as incomplete when sampled. Clamping keeps samples at the border from wrapping to
// the opposite edge.
void setSampling(bool floatParameters)
{
    const GLFunctions& f = gl();
    if (floatParameters)
    {
        f.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(GL_NEAREST));
        f.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(GL_NEAREST));
        f.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(GL_CLAMP_TO_EDGE));
        f.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(GL_CLAMP_TO_EDGE));
    }
    else
    {
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

// Allocates level 0 with undefined contents, so something must be drawn or copied into the texture
// before it is read. The texture stays bound; the caller unbinds after the last one.
void makeColourTexture(uint32_t texture, int32_t width, int32_t height)
{
    const GLFunctions& f = gl();
    f.bindTexture(GL_TEXTURE_2D, texture);
    setSampling(true);
    f.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

// Names of 0 are skipped and the others become 0 after deletion, so repeating the call on the same
// array does nothing.
void deleteTextures(uint32_t* names, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (names[i] != 0)
            gl().deleteTextures(1, &names[i]);
        names[i] = 0;
    }
}

void deleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        gl().deleteRenderbuffers(1, &name);
    name = 0;
}

using DebugGroup = RenderDriver::DebugGroupScope;

// The labels, made once: a frame in the steady state allocates nothing.
const std::string kInitializeObjectIdLabel = "ArchitectureScene::initializeObjectIdTexture";
const std::string kAttachObjectIdLabel = "ArchitectureScene::attachObjectIdTexture";
const std::string kDetachObjectIdLabel = "ArchitectureScene::detachObjectIdTexture";
const std::string kEffectsLabel = "Post-effects";
const std::string kResolveLabel = "Resolving MSAA before post-effects";
const std::string kChainLabel = "Applying post-effects";
const std::string kDrawBackLabel = "Bliting non-MSAA to MSAA buffers with a draw";
const std::string kBlitLabel = "ArchitectureScene::blit";
const std::string kCopyLabel = "Blit mMainFramebuffer to defaultFBO";
} // namespace

OffscreenBuffers::OffscreenBuffers()
{
    const GLFunctions& f = gl();
    f.genFramebuffers(1, &mMainFramebuffer);
    f.genFramebuffers(1, &mResolveFramebuffer);
    // The two attributes, a 2D position and a texture coordinate, match the four floats per vertex
    // of the quad array. The vertices are filled in only when updateRenderTargetBuffers builds the
    // buffers.
    mQuad = std::make_unique<VertexData>((1u << eVertexAttributePosition2D) | (1u << eVertexAttributeTexCoord0),
                                         kPrimitiveModeTriangles, kBufferUsageStaticDraw, true, false);
    // Acquired from the manager and handed back in the destructor. Both the destructor and
    // drawPicture allow for a null program.
    mBlitProgram =
        ShaderProgramManager::getInstance().acquireFromPaths("Shader/DiffuseTextureDirect.vsh", "Shader/DiffuseTexture.fsh");
}

OffscreenBuffers::~OffscreenBuffers()
{
    deleteRenderTargetBuffers();
    const GLFunctions& f = gl();
    f.deleteFramebuffers(1, &mMainFramebuffer);
    f.deleteFramebuffers(1, &mResolveFramebuffer);
    if (mBlitProgram)
        ShaderProgramManager::getInstance().release(*mBlitProgram);
}

// Attaching, resolving and drawing back all choose between renderbuffers and textures by this
// test, so they must be given the same sample count within a frame.
bool OffscreenBuffers::multisampled(int32_t samples) const
{
    return samples > 0 && RenderDriver::hasExtension(RenderDriver::eLogicalMultisample);
}

bool OffscreenBuffers::updateRenderTargetBuffers(const ViewportRect& rect, int32_t samples, bool effectsActive,
                                                 bool& recreated)
{
    recreated = false;
    const GLFunctions& f = gl();
    // More samples than the driver allows leave the framebuffer incomplete.
    GLint maxSamples = 0;
    if (RenderDriver::hasExtension(RenderDriver::eLogicalMultisample))
        f.getIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Without the multisample extension maxSamples is still 0, so every request becomes 0. With a
    // limit of 4, a request for 8 becomes 4, and a negative request becomes 0.
    samples = std::max(0, std::min(samples, int32_t(maxSamples)));
    // A direct frame leaves the existing buffers and their recorded size alone, so the next
    // off-screen frame of the same size and sample count reuses them without a rebuild.
    if (samples == 0 && !effectsActive)
    {
        mOffscreen = false;
        return false;
    }
    // The first colour texture serves as the mark of a finished build: each build generates it and
    // deleteRenderTargetBuffers sets it back to 0.
    const bool built = mColorTextures[0] != 0;
    // The rectangle's position is not compared, so moving a panel costs no rebuild; blit takes the
    // position from its own argument.
    if (!built || rect.width != mBufferRect.width || rect.height != mBufferRect.height || samples != mBufferSamples)
    {
        mBufferSamples = samples;
        mBufferRect = rect;
        recreated = true;
        deleteRenderTargetBuffers();
        const bool ms = multisampled(samples);
        const int32_t width = rect.width;
        const int32_t height = rect.height;
        if (ms)
        {
            f.genRenderbuffers(1, &mColorRenderbuffer);
            f.genRenderbuffers(1, &mDepthRenderbuffer);
            f.genRenderbuffers(1, &mObjectIdRenderbuffer);
        }
        f.genTextures(2, mColorTextures);
        f.genTextures(2, mIntermediateTextures);
        f.genTextures(1, &mDepthTexture);
        f.genTextures(1, &mObjectIdTexture);
        GLenum format = 0;
        GLenum type = 0;
        if (depthTextures())
        {
            f.bindTexture(GL_TEXTURE_2D, mDepthTexture);
            setSampling(false);
            if (ms)
            {
                // The detection call receives no object names, so the depth texture and this
                // renderbuffer have to be bound beforehand.
                f.bindRenderbuffer(GL_RENDERBUFFER, mDepthRenderbuffer);
                RenderDriver::detectAndAttachDepthTextureAndRenderbuffer(width, height, format, type, samples);
            }
            else
            {
                RenderDriver::detectAndAttachDepthTexture(width, height, format, type, 0);
            }
        }
        else
        {
            // The build goes on with colour alone, and attachMainBuffers then leaves the depth
            // attachment untouched.
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "[ArchitectureScene::updateRenderTargetBuffers] missing Depth Texture extension");
        }
        if (ms)
        {
            f.bindRenderbuffer(GL_RENDERBUFFER, mColorRenderbuffer);
            f.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            // The id target takes the place of the colour renderbuffer beside the same depth
            // renderbuffer, and a framebuffer is complete only if the sample counts of its
            // attachments agree.
            f.bindRenderbuffer(GL_RENDERBUFFER, mObjectIdRenderbuffer);
            f.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            f.bindRenderbuffer(GL_RENDERBUFFER, 0);
        }
        for (uint32_t texture : {mColorTextures[0], mColorTextures[1], mIntermediateTextures[0],
                                 mIntermediateTextures[1], mObjectIdTexture})
            makeColourTexture(texture, width, height);
        f.bindTexture(GL_TEXTURE_2D, 0);

        // The quad over clip space, two triangles of (x, y, u, v).
        const float quad[24] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1};
        // Corner (-1, -1) reads texture coordinate (0, 0) and corner (1, 1) reads (1, 1), so with
        // a viewport of the buffers' size each pixel takes exactly one texel.
        mQuad->setVertices(6, quad);
        // Checked once per build and remembered in mComplete. A size that fails is therefore
        // neither retried nor logged again each frame; only another size or sample count leads to
        // a new attempt.
        mComplete = buffersComplete(samples);
    }
    // Set on each off-screen request, not only after a build, because a direct frame in between
    // has cleared the flag.
    mOffscreen = mComplete;
    return mComplete && multisampled(samples);
}

bool OffscreenBuffers::buffersComplete(int32_t samples)
{
    const GLFunctions& f = gl();
    // The caller's framebuffer is remembered here and bound again before the result is reported,
    // on success and failure alike.
    GLint previous = 0;
    f.getIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    f.bindFramebuffer(GL_FRAMEBUFFER, mMainFramebuffer);
    attachMainBuffers(samples, 0);
    GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER);
    // The resolve framebuffer matters only to multisampled frames. It is tested only when the main
    // one passed, so status keeps the first failure for the log.
    if (status == GL_FRAMEBUFFER_COMPLETE && multisampled(samples))
    {
        f.bindFramebuffer(GL_FRAMEBUFFER, mResolveFramebuffer);
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColorTextures[0], 0);
        if (depthTextures())
            f.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepthTexture, 0);
        status = f.checkFramebufferStatus(GL_FRAMEBUFFER);
    }
    f.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__,
                   "[OffscreenBuffers::updateRenderTargetBuffers] incomplete framebuffer (status 0x%x) for %dx%d with "
                   "%d samples: the frame is drawn straight",
                   status, mBufferRect.width, mBufferRect.height, samples);
    return false;
}

// The index counts only without multisampling, where the picture alternates between two textures;
// the multisampled picture has a single colour renderbuffer.
void OffscreenBuffers::attachMainBuffers(int32_t samples, int32_t index)
{
    const GLFunctions& f = gl();
    if (multisampled(samples))
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorRenderbuffer);
    else
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColorTextures[index], 0);
    if (!depthTextures())
        return;
    if (multisampled(samples))
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthRenderbuffer);
    else
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepthTexture, 0);
}

// Attaching texture 0 empties an attachment point whatever it held, so this removes renderbuffers
// as well as textures.
void OffscreenBuffers::detachAllBuffers(int32_t samples)
{
    const GLFunctions& f = gl();
    const GLenum target = samples > 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0, 0);
    f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, target, 0, 0);
    if (depthTextures())
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, 0, 0);
}

// The names are cleared with the objects: GL hands deleted names out again,
// and a later rebuild must never delete what another owner holds by then.
void OffscreenBuffers::deleteRenderTargetBuffers()
{
    deleteRenderbuffer(mColorRenderbuffer);
    deleteRenderbuffer(mDepthRenderbuffer);
    deleteRenderbuffer(mObjectIdRenderbuffer);
    deleteTextures(mColorTextures, 2);
    deleteTextures(mIntermediateTextures, 2);
    deleteTextures(&mDepthTexture, 1);
    deleteTextures(&mObjectIdTexture, 1);
}

void OffscreenBuffers::initializeObjectIdTexture(RenderEngine& engine, const math::Matrix4& viewProjection,
                                                 int32_t samples,
                                                 const std::vector<const RenderList<Renderable>*>& lists)
{
    if (!mObjectIdNeeded)
        return;
    DebugGroup group(kInitializeObjectIdLabel);
    const GLFunctions& f = gl();
    if (multisampled(samples))
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mObjectIdRenderbuffer);
    else
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mObjectIdTexture, 0);
    f.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Depth is cleared too, so that earlier depth values cannot hide ids. Afterwards the depth
    // buffer shared with the picture holds the depths of the id drawing, and the clear colour
    // remains the one set here.
    f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const RenderList<Renderable>* list : lists)
        if (list)
            engine.drawObjectIds(*list, viewProjection);
}

void OffscreenBuffers::attachObjectIdTexture(int32_t)
{
    if (!mObjectIdNeeded)
        return;
    DebugGroup group(kAttachObjectIdLabel);
    // Dithering can change the low bits of a written colour, which would alter an id stored as
    // one.
    gl().disable(GL_DITHER);
}

void OffscreenBuffers::detachObjectIdTexture(int32_t)
{
    if (mObjectIdNeeded)
        DebugGroup group(kDetachObjectIdLabel);
}

// prepareEffects and applyPostEffects each ask this anew, so an effect should not change state
// between them: one switched on after the preparation would run its passes without having been
// given the size.
bool OffscreenBuffers::isActive(const PostEffect& effect)
{
    return effect.mEnabled && effect.isEnabled() && effect.isSupported();
}

bool OffscreenBuffers::hasActiveEffect() const
{
    return std::any_of(mPostEffects.begin(), mPostEffects.end(), [](const PostEffect* e) { return isActive(*e); });
}

void OffscreenBuffers::prepareEffects(int32_t samples)
{
    // Reset each time, so the ids are drawn only while an effect active in this frame wants them.
    mObjectIdNeeded = false;
    for (PostEffect* effect : mPostEffects)
    {
        if (!isActive(*effect))
            continue;
        effect->setViewportSize(mBufferRect.width, mBufferRect.height, samples);
        DebugGroup group(labelsOf(effect).prepass);
        effect->applyPrepass(samples);
        mObjectIdNeeded = mObjectIdNeeded || effect->hasPrepass();
    }
}

// Expects the multisampled renderbuffers on the main framebuffer. Leaves that framebuffer bound
// with the single-sample textures attached, ready for the effect chain.
void OffscreenBuffers::resolve(int32_t samples)
{
    DebugGroup group(kResolveLabel);
    const GLFunctions& f = gl();
    const GLint w = mBufferRect.width;
    const GLint h = mBufferRect.height;
    f.bindFramebuffer(GL_READ_FRAMEBUFFER, mMainFramebuffer);
    f.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, mResolveFramebuffer);
    // The picture goes into texture 0 because applyPostEffects starts reading at index 0.
    f.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColorTextures[0], 0);
    f.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepthTexture, 0);
    // Resolving samples requires source and destination rectangles of equal size, and a blit that
    // includes depth accepts only GL_NEAREST.
    f.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    if (mObjectIdNeeded)
    {
        // Ids need a second blit with both colour attachments exchanged. Depth is left out, as the
        // first blit has already copied it.
        f.framebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mObjectIdRenderbuffer);
        f.framebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mObjectIdTexture, 0);
        f.blitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    f.bindFramebuffer(GL_FRAMEBUFFER, mMainFramebuffer);
    // The renderbuffers come off before the textures go on, since attachments with different
    // sample counts would make the framebuffer incomplete.
    detachAllBuffers(samples);
    f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColorTextures[0], 0);
    if (depthTextures())
        f.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mDepthTexture, 0);
}

// Each pass reads the current texture of both pairs and writes the other one of the pair it
// targets. Take an effect whose first pass is intermediate and second is not: pass 0 reads colour
// 0 and writes intermediate 1, so b becomes 1; pass 1 reads colour 0 and intermediate 1 and writes
// colour 1, so a becomes 1 and the picture index ends as 1. Without an active effect it ends as 0.
void OffscreenBuffers::applyPostEffects(int32_t samples)
{
    DebugGroup group(kChainLabel);
    const GLFunctions& f = gl();
    int32_t a = 0;
    int32_t b = 0;
    for (PostEffect* effect : mPostEffects)
    {
        if (!isActive(*effect))
            continue;
        for (int32_t pass = 0; pass < effect->getPassCount(); ++pass)
        {
            // The inputs are read as textures: nothing of them stays attached.
            f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
            if (depthTextures())
                f.framebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            const bool intermediate = effect->needsIntermediateTarget(pass);
            // Sampling a texture while drawing into it gives undefined results, hence the target
            // is the texture of the pair that is not being read.
            const uint32_t target = intermediate ? mIntermediateTextures[(b + 1) % 2] : mColorTextures[(a + 1) % 2];
            f.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
            {
                DebugGroup draw(labelsOf(effect).apply);
                effect->apply(mColorTextures[a], mDepthTexture, mObjectIdTexture, mIntermediateTextures[b], pass,
                              samples);
                mQuad->draw();
            }
            if (intermediate)
                b = (b + 1) % 2;
            else
                a = (a + 1) % 2;
        }
    }
    f.bindFramebuffer(GL_FRAMEBUFFER, mMainFramebuffer);
    // For a multisampled frame this puts the renderbuffers back, which still hold the unprocessed
    // picture until drawBackToMultisampled replaces it.
    attachMainBuffers(samples, a);
    mPictureIndex = a;
}

void OffscreenBuffers::drawBackToMultisampled()
{
    DebugGroup group(kDrawBackLabel);
    const GLFunctions& f = gl();
    f.enable(GL_MULTISAMPLE);
    const GLenum discarded[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    // The old contents are given up because the quad covers the whole picture. Depth is discarded
    // as well and the quad does not restore it, so later drawing cannot rely on the scene's depth.
    RenderDriver::invalidateFramebuffer(GL_FRAMEBUFFER, 3, discarded);
    drawPicture();
    f.disable(GL_MULTISAMPLE);
}

void OffscreenBuffers::runPostEffects(int32_t samples)
{
    DebugGroup group(kEffectsLabel);
    const bool ms = multisampled(samples);
    if (ms)
        resolve(samples);
    applyPostEffects(samples);
    if (ms)
        drawBackToMultisampled();
}

// Draws with the viewport, depth and blend state it finds, into the framebuffer that is bound, so
// the caller prepares these. The program stays bound and texture unit 0 stays active.
void OffscreenBuffers::drawPicture()
{
    if (!mBlitProgram)
        return;
    const GLFunctions& f = gl();
    mBlitProgram->bind();
    f.activeTexture(GL_TEXTURE0);
    f.bindTexture(GL_TEXTURE_2D, mColorTextures[mPictureIndex]);
    if (mBlitProgram->getUniformLocation(eShaderUniformTexture0) != ShaderProgram::kNoLocation)
        f.uniform1i(mBlitProgram->getUniformLocation(eShaderUniformTexture0), 0);
    mQuad->draw();
    f.bindTexture(GL_TEXTURE_2D, 0);
}

void OffscreenBuffers::blit(const ViewportRect& rect)
{
    // After a frame drawn straight the buffers hold an older picture.
    if (!mOffscreen)
        return;
    DebugGroup group(kBlitLabel);
    const GLFunctions& f = gl();
    GLint target = 0;
    // Read before any binding changes, because this is the framebuffer the picture has to reach.
    f.getIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    if (!RenderDriver::hasExtension(RenderDriver::eFramebufferBlit))
    {
        // Without blits the picture is drawn as a textured quad over the
        // rectangle. The buffers hold exactly the picture, so the quad's
        // texture coordinates 0 to 1 take nothing from outside it.
        DebugGroup copy(kCopyLabel);
        const GLint w = std::min(rect.width, mBufferRect.width);
        const GLint h = std::min(rect.height, mBufferRect.height);
        // The viewport places the quad, as it spans all of clip space. Viewport, depth test and
        // blending remain changed on return.
        f.viewport(rect.x, rect.y, w, h);
        f.disable(GL_DEPTH_TEST);
        f.disable(GL_BLEND);
        drawPicture();
        return;
    }
    {
        DebugGroup copy(kCopyLabel);
        f.bindFramebuffer(GL_READ_FRAMEBUFFER, mMainFramebuffer);
        f.bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
        const GLint w = std::min(rect.width, mBufferRect.width);
        const GLint h = std::min(rect.height, mBufferRect.height);
        // The source starts at the buffers' origin and only the destination is offset. The smaller
        // size wins: a 300 by 200 rectangle over 256 by 200 buffers receives 256 by 200 pixels at
        // unchanged scale.
        f.blitFramebuffer(0, 0, w, h, rect.x, rect.y, rect.x + w, rect.y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The draw binding already is the target, so restoring the read binding puts both back on the
    // caller's framebuffer.
    f.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target));
}

// The order of adding is the order in which the effects run. The pointer must not be null and is
// not owned here, so the effect has to be removed before it is destroyed.
void OffscreenBuffers::addPostEffect(PostEffect* effect)
{
    mPostEffects.push_back(effect);
    mEffectLabels.push_back({effect, effect->getName() + "::applyPrepass", effect->getName() + "::apply/draw"});
}

// The search result is used without a test for the end, so the effect must have been added; both
// callers pass effects taken from mPostEffects.
const OffscreenBuffers::EffectLabels& OffscreenBuffers::labelsOf(const PostEffect* effect) const
{
    return *std::find_if(mEffectLabels.begin(), mEffectLabels.end(),
                         [effect](const EffectLabels& labels) { return labels.effect == effect; });
}

// An effect that was not added is ignored. Otherwise one entry leaves each list, which keeps them
// in step and means the label search below finds its entry.
void OffscreenBuffers::removePostEffect(PostEffect* effect)
{
    const auto found = std::find(mPostEffects.begin(), mPostEffects.end(), effect);
    if (found == mPostEffects.end())
        return;
    mPostEffects.erase(found);
    mEffectLabels.erase(std::find_if(mEffectLabels.begin(), mEffectLabels.end(),
                                     [effect](const EffectLabels& labels) { return labels.effect == effect; }));
}
} // namespace engine3D
