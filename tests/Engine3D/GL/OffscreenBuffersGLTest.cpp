/*
 * Draws small scenes through the offscreen buffers and checks the resulting pixels, GL object
 * names, debug labels and log messages. The fixture's frame() plays the part of the renderer: it
 * sizes the buffers, prepares the effects, draws a square, resolves, runs the effect chain, draws
 * back and blits into the caller's framebuffer, in that order. Small effects defined here make the
 * chain observable, one by inverting colours and one by recording which texture it is asked to
 * write. The tests share the buffers and two shader programs, which are set up afresh around each
 * test.
 */
#include "GLTestContext.h"
#include "LogCapture.h"
#include "ProgramShadersFixture.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Light.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PostEffect.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/PostEffectLightScattering.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/SceneNode.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using engine3D::Material;
using engine3D::PostEffect;
using engine3D::ShaderProgram;
using engine3D::ViewportRect;

namespace
{
// Positions are passed through as clip-space coordinates, so a quad from -1 to 1 covers the whole
// viewport without any matrix.
const char* const kQuadVertex = "attribute vec2 in_position2D;\nattribute vec2 in_texCoord0;\n"
                                "varying vec2 v_texCoord0;\n"
                                "void main() { v_texCoord0 = in_texCoord0; gl_Position = vec4(in_position2D, 0.0, 1.0); }\n";
// Alpha is carried through unchanged and only the colour is inverted, so that two runs can restore
// all four channels.
const char* const kInvert = "uniform sampler2D u_texture0;\nvarying vec2 v_texCoord0;\n"
                            "void main() { vec4 c = texture2D(u_texture0, v_texCoord0);"
                            " gl_FragColor = vec4(1.0 - c.rgb, c.a); }\n";

// Turns the picture's colours over; twice gives the picture back.
class InvertEffect : public PostEffect
{
public:
    // The program is borrowed, not owned: it has to stay alive for as long as the effect is
    // applied.
    explicit InvertEffect(ShaderProgram* program) : mProgram(program) {}
    void applyPrepass(int32_t) override {}
    // Only binds the program and puts the incoming colour texture on unit 0; no draw is issued
    // here. The other texture arguments are ignored, since inversion needs nothing but the picture
    // so far.
    void apply(uint32_t colour, uint32_t, uint32_t, uint32_t, int32_t, int32_t) override
    {
        mProgram->bind();
        bindTexture(0, colour, mProgram->getUniformLocation(0));
    }
    int32_t getRequiredBuffers() const override { return 1; }
    std::string getName() const override { return "Invert"; }

private:
    ShaderProgram* mProgram;
};

// Draws nothing; records the texture each pass writes.
class RecordingEffect : public PostEffect
{
public:
    // The target list is kept by reference, so several effects can append to one list and their
    // passes come out in execution order. The list must outlive every effect that refers to it.
    RecordingEffect(int32_t passes, int32_t intermediatePasses, std::vector<uint32_t>& targets, bool supported = true)
        : mPasses(passes), mIntermediatePasses(intermediatePasses), mTargets(targets), mSupported(supported)
    {
    }
    void applyPrepass(int32_t) override {}
    void apply(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t) override
    {
        // Asks GL for the texture attached to the framebuffer bound at this moment, so the record
        // shows what the chain really attached, not what it reports about itself. This works only
        // while the pass's target is bound.
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        mTargets.push_back(uint32_t(name));
    }
    bool isSupported() const override { return mSupported; }
    int32_t getRequiredBuffers() const override { return 0; }
    int32_t getPassCount() const override { return mPasses; }
    // The first passes go to intermediate textures and the rest to a colour texture. With 4 passes
    // and 3 intermediate ones, passes 0, 1 and 2 answer true and pass 3 answers false.
    bool needsIntermediateTarget(int32_t pass) const override { return pass < mIntermediatePasses; }
    std::string getName() const override { return "Recording"; }

private:
    int32_t mPasses;
    int32_t mIntermediatePasses;
    std::vector<uint32_t>& mTargets;
    bool mSupported;
};

class OffscreenBuffers : public gltest::ProgramShadersFixture
{
protected:
    void SetUp() override
    {
        // The base setup comes first because the buffers and programs below need a GL context.
        // Without one the method stops early, leaving the three members null.
        ProgramShadersFixture::SetUp();
        if (!hasContext())
            return;
        buffers = std::make_unique<engine3D::OffscreenBuffers>();
        flat = own("uniform mat4 u_viewProjectionMatrix;\nuniform mat4 u_modelMatrix;\n"
                   "attribute vec3 in_position3D;\n"
                   "void main() { gl_Position = u_viewProjectionMatrix * u_modelMatrix * vec4(in_position3D, 1.0); }\n",
                   "uniform vec4 u_diffuseColor;\nvoid main() { gl_FragColor = u_diffuseColor; }\n", "flat");
        invert = own(kQuadVertex, kInvert, "invert");
    }
    void TearDown() override
    {
        // The buffers go before the base fixture is torn down, so that their GL objects are not
        // released after it has finished.
        buffers.reset();
        ProgramShadersFixture::TearDown();
    }

    // A frame as the scene draws it: a coloured square over the middle on a
    // grey background, through the buffers when they are used, then copied
    // into the caller's framebuffer at the rectangle.
    void frame(const ViewportRect& rect, int32_t samples)
    {
        list.release();
        const auto square = material(flat);
        square->setDiffuseColor(0.8f, 0.2f, 0.4f, 1.0f);
        add(square, texturedQuad(-0.5f, -0.5f, 0.5f, 0.5f));
        bool recreated = false;
        // The return value tells whether this frame is multisampled. The call may also decide
        // against offscreen drawing, so the offscreen state is read only after it.
        const bool multisampled =
            buffers->updateRenderTargetBuffers(rect, samples, buffers->hasActiveEffect(), recreated);
        const bool effects = buffers->isOffscreen() && buffers->hasActiveEffect();
        // The count actually in use can be lower than the one asked for: 8 requested with a
        // maximum of 4 gives 4. Every later step takes this value so that it matches the buffers
        // that exist.
        const int32_t used = buffers->getSamples();
        if (effects)
            buffers->prepareEffects(used);
        if (buffers->isOffscreen())
        {
            glBindFramebuffer(GL_FRAMEBUFFER, buffers->mMainFramebuffer);
            // Offscreen the picture starts at the origin whatever the rectangle's position; x and
            // y come into play only in the final blit. The direct branch has no blit to move it,
            // so its viewport carries the offset itself.
            glViewport(0, 0, rect.width, rect.height);
            glEnable(GL_DEPTH_TEST);
            buffers->initializeObjectIdTexture(engine, identity, used, {&list});
            // Comes after the object id step because the clear and the draw below go to whatever
            // is attached now.
            buffers->attachMainBuffers(used, 0);
        }
        else
        {
            glViewport(rect.x, rect.y, rect.width, rect.height);
        }
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // With source factor one and destination factor zero the square replaces the background
        // even if blending is on, so the expected colour doesn't depend on blend state.
        glBlendFunc(GL_ONE, GL_ZERO);
        engine.drawRenderablesUnlit(list, identity);
        // Depth testing and blending are switched off before the full-screen steps, where they
        // could reject or mix fragments of the picture.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // The effects read the picture as ordinary textures, so a multisampled frame has to be
        // resolved before they run.
        if (multisampled && effects)
            buffers->resolve(used);
        if (effects)
            buffers->applyPostEffects(used);
        // The effects leave their result in a single-sampled texture, while the blit of a
        // multisampled frame reads the main framebuffer. Without this step the copy would miss the
        // effects.
        if (multisampled && effects)
            buffers->drawBackToMultisampled();
        glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
        buffers->blit(rect);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    std::vector<unsigned char> framePicture(int32_t samples)
    {
        clear(0, 0, 0);
        frame({0, 0, kSize, kSize}, samples);
        return picture();
    }

    // The most any channel of the square's interior differs between two pictures.
    static int interiorDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
    {
        int most = 0;
        // Pixels 20 to 43 on both axes keep clear of the square's border, where multisampling may
        // blend square and background. Alpha is left out of the comparison.
        for (int y = 20; y < 44; ++y)
            for (int x = 20; x < 44; ++x)
                for (int c = 0; c < 3; ++c)
                    most = std::max(most, std::abs(int(pixelAt(a, x, y)[c]) - int(pixelAt(b, x, y)[c])));
        return most;
    }

    std::unique_ptr<engine3D::OffscreenBuffers> buffers;
    ShaderProgram* flat = nullptr;
    ShaderProgram* invert = nullptr;
};

// Which texture each pass writes, and where the picture ends.
TEST_F(OffscreenBuffers, ChainBookkeeping)
{
    struct Effect
    {
        int32_t passes;
        int32_t intermediatePasses;
        bool enabled;
        bool supported;
    };
    struct Case
    {
        const char* name;
        std::vector<Effect> effects;
        // 'I0', 'I1': intermediate textures; 'C0', 'C1': colour textures.
        std::vector<std::string> writes;
        int32_t picture;
    };
    // The picture starts in colour texture 0, and a pass without an intermediate target writes the
    // colour texture not holding the picture. Two single-pass effects therefore write C1 and then
    // C0, ending at index 0. Intermediate passes alternate between their own pair, beginning with
    // I1, and leave the index alone until the last pass writes C1.
    const std::vector<Case> cases = {
        {"four passes, three intermediate", {{4, 3, true, true}}, {"I1", "I0", "I1", "C1"}, 1},
        {"two single-pass effects", {{1, 0, true, true}, {1, 0, true, true}}, {"C1", "C0"}, 0},
        {"a switched-off effect is skipped", {{1, 0, false, true}, {1, 0, true, true}}, {"C1"}, 1},
        {"an unsupported effect is skipped", {{2, 0, true, false}, {1, 0, true, true}}, {"C1"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the effects, so it is destroyed after them and their references stay
        // valid.
        std::vector<uint32_t> targets;
        std::vector<std::unique_ptr<RecordingEffect>> effects;
        for (const Effect& e : c.effects)
        {
            effects.push_back(std::make_unique<RecordingEffect>(e.passes, e.intermediatePasses, targets, e.supported));
            effects.back()->mEnabled = e.enabled;
            buffers->addPostEffect(effects.back().get());
        }
        frame({0, 0, kSize, kSize}, 0);
        std::vector<std::string> writes;
        for (uint32_t t : targets)
        {
            // Turns GL names into readable labels. A target matching none of the four textures
            // adds no label, which makes the list too short and fails the comparison.
            for (int i = 0; i < 2; ++i)
            {
                if (t == buffers->mIntermediateTextures[i])
                    writes.push_back("I" + std::to_string(i));
                if (t == buffers->mColorTextures[i])
                    writes.push_back("C" + std::to_string(i));
            }
        }
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(buffers->getPictureIndex(), c.picture);
        // The effects belong to this loop iteration, so they are taken out of the chain before
        // they are destroyed and before the next case adds its own.
        for (const auto& e : effects)
            buffers->removePostEffect(e.get());
        EXPECT_TRUE(buffers->mPostEffects.empty());
    }
}

// Inverting twice gives the effect-free picture back exactly, with and
// without multisampling (through the resolve and the draw back); 8 samples
// asked of a driver allowing fewer give the same picture as its maximum.
TEST_F(OffscreenBuffers, PicturesSurviveTheChain)
{
    testing_support::LogCapture log;
    const std::vector<unsigned char> direct = framePicture(0);
    EXPECT_FALSE(buffers->isOffscreen());
    InvertEffect first(invert);
    InvertEffect second(invert);
    buffers->addPostEffect(&first);
    buffers->addPostEffect(&second);
    // Compares the whole picture, edges included, since no samples are involved. Inversion loses
    // nothing in 8-bit channels: 204 becomes 51 and then 204 again.
    EXPECT_EQ(framePicture(0), direct);
    EXPECT_TRUE(buffers->isOffscreen());
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    ASSERT_GE(maxSamples, 4);
    // The multisampled frame goes the whole way, each step under its label.
    std::vector<std::string> labels;
    // The hook can be called with a null label, which names no step and is skipped. It captures a
    // local by reference, so it is cleared right after the frame.
    engine3D::RenderDriver::setDebugGroupHook([&](const std::string* label) {
        if (label)
            labels.push_back(*label);
    });
    const std::vector<unsigned char> four = framePicture(4);
    engine3D::RenderDriver::setDebugGroupHook(nullptr);
    // Both prepasses come first because frame() prepares the effects before it draws the scene;
    // the resolve can only follow the drawing.
    EXPECT_EQ(labels, (std::vector<std::string>{"Invert::applyPrepass", "Invert::applyPrepass",
                                                "Resolving MSAA before post-effects", "Applying post-effects",
                                                "Invert::apply/draw", "Invert::apply/draw",
                                                "Bliting non-MSAA to MSAA buffers with a draw",
                                                "ArchitectureScene::blit", "Blit mMainFramebuffer to defaultFBO"}));
    EXPECT_EQ(buffers->getSamples(), 4);
    EXPECT_EQ(interiorDifference(four, direct), 0);
    const std::vector<unsigned char> eight = framePicture(8);
    EXPECT_EQ(buffers->getSamples(), std::min(8, int(maxSamples)));
    // Only with a maximum of 4 do both requests use the same sample count, so only then must the
    // pictures match at the edges too.
    if (maxSamples == 4)
    {
        EXPECT_EQ(eight, four);
    }
    EXPECT_EQ(interiorDifference(eight, direct), 0);
    EXPECT_EQ(log.problems(), 0);
}

// The real effects leave a flat square facing the camera as it was.
TEST_F(OffscreenBuffers, RealEffectsKeepAFlatSquare)
{
    const std::vector<unsigned char> direct = framePicture(0);
    engine3D::Camera camera;
    engine3D::SceneNode cameraNode;
    cameraNode.attachObject(&camera);
    engine3D::Light sun;
    engine3D::SceneNode sunNode;
    sunNode.attachObject(&sun);
    // The sun behind the viewer, who looks along -z.
    sunNode.setRotation(math::Quaternion::fromAxisAngle(math::Vector3<float>(1.0f, 0.0f, 0.0f), 3.14159265f));

    engine3D::PostEffectSAO sao;
    sao.setCamera(&camera);
    engine3D::PostEffectCELShading cel;
    engine3D::PostEffectLightScattering scattering;
    scattering.setCamera(&camera);
    scattering.mLight = &sun;
    struct Case
    {
        PostEffect* effect;
        int samples;
    };
    // Each effect runs alone, being added and removed within its iteration, and has its own log
    // capture so that a message is tied to the case that caused it.
    for (const Case& c : {Case{&sao, 0}, Case{&cel, 0}, Case{&scattering, 0}, Case{&sao, 4}, Case{&cel, 4}})
    {
        SCOPED_TRACE(c.effect->getName() + " " + std::to_string(c.samples));
        testing_support::LogCapture log;
        buffers->addPostEffect(c.effect);
        const std::vector<unsigned char> processed = framePicture(c.samples);
        // Up to 2 steps out of 255 per channel are allowed, because these effects compute with the
        // colours and may round differently from the direct picture.
        EXPECT_LE(interiorDifference(processed, direct), 2);
        EXPECT_EQ(log.problems(), 0);
        buffers->removePostEffect(c.effect);
    }
}

// Buffers are made again only for a new size or sample count, and deleting
// them never touches names GL has handed to others since.
TEST_F(OffscreenBuffers, RebuildsOnlyOnSizeOrSamples)
{
    InvertEffect effect(invert);
    bool recreated = false;
    // No samples and no effect: nothing made, nothing stored.
    buffers->updateRenderTargetBuffers({3, 4, 32, 16}, 0, false, recreated);
    EXPECT_FALSE(recreated);
    EXPECT_EQ(buffers->mColorTextures[0], 0u);
    EXPECT_EQ(buffers->mBufferRect.width, 0);

    buffers->updateRenderTargetBuffers({0, 0, 32, 16}, 0, true, recreated);
    EXPECT_TRUE(recreated);
    const uint32_t made = buffers->mColorTextures[0];
    // Only the position differs from the previous call. The buffers hold the picture from their
    // own origin, so a moved rectangle of the same size keeps them.
    buffers->updateRenderTargetBuffers({7, 9, 32, 16}, 0, true, recreated);
    EXPECT_FALSE(recreated);
    EXPECT_EQ(buffers->mColorTextures[0], made);

    // Another owner takes every name the buffers gave back, as a driver that
    // reuses names would hand them out (binding an unused name makes it).
    std::vector<GLuint> others;
    for (int i = 0; i < 100; ++i)
    {
        // Size and sample count vary from turn to turn: i = 8 gives 17 by 19 with no samples, i =
        // 9 gives 18 by 20 with 4.
        buffers->updateRenderTargetBuffers({0, 0, 16 + i % 7, 16 + i % 5}, i % 2 == 0 ? 0 : 4, true, recreated);
        // The names are copied before the deletion, while the members still hold them. All six
        // must be real textures in both modes, since a zero would be counted as lost at the end.
        const std::vector<GLuint> given = {buffers->mColorTextures[0], buffers->mColorTextures[1],
                                           buffers->mIntermediateTextures[0], buffers->mIntermediateTextures[1],
                                           buffers->mDepthTexture, buffers->mObjectIdTexture};
        buffers->deleteRenderTargetBuffers();
        for (GLuint name : given)
        {
            glBindTexture(GL_TEXTURE_2D, name);
            others.push_back(name);
        }
    }
    // One more rebuild after the last names were taken over, to catch a deletion that still uses
    // old names.
    buffers->updateRenderTargetBuffers({0, 0, 40, 40}, 0, true, recreated);
    glBindTexture(GL_TEXTURE_2D, 0);
    int lost = 0;
    // A name deleted behind its new owner's back is no longer a texture, so each one counts as a
    // loss.
    for (GLuint other : others)
        lost += glIsTexture(other) == GL_TRUE ? 0 : 1;
    EXPECT_EQ(lost, 0);
    glDeleteTextures(GLsizei(others.size()), others.data());
}

// The copy lands at the rectangle's place and nowhere else; after a frame
// drawn straight it copies nothing.
TEST_F(OffscreenBuffers, BlitPlacesThePicture)
{
    InvertEffect first(invert);
    InvertEffect second(invert);
    buffers->addPostEffect(&first);
    buffers->addPostEffect(&second);
    gltest::CallerFramebuffer large(128, 96);
    glBindFramebuffer(GL_FRAMEBUFFER, large.name());
    glViewport(0, 0, 128, 96);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The frame leaves the caller's framebuffer bound: the large one here.
    const ViewportRect rect{50, 30, kSize, kSize};
    bool recreated = false;
    buffers->updateRenderTargetBuffers(rect, 0, true, recreated);
    glBindFramebuffer(GL_FRAMEBUFFER, buffers->mMainFramebuffer);
    buffers->attachMainBuffers(0, 0);
    glViewport(0, 0, kSize, kSize);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, large.name());
    buffers->blit(rect);
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(engine3D::RenderDriver::readPixels(0, 0, 128, 96, pixels));
    // The rows are read back top first, so a height counted from the bottom is turned over: (5, 5)
    // lies in row 90 and starts at byte (90 * 128 + 5) * 4 = 46100. The vector is captured by
    // reference, so the lambda also serves the second read below.
    const auto at = [&](int x, int yFromBottom) {
        const unsigned char* p = &pixels[(size_t(95 - yFromBottom) * 128 + size_t(x)) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    int wrong = 0;
    for (int y = 0; y < 96; ++y)
    {
        for (int x = 0; x < 128; ++x)
        {
            const bool inside = x >= 50 && x < 50 + kSize && y >= 30 && y < 30 + kSize;
            wrong += at(x, y) != (inside ? std::vector<int>{255, 0, 0} : std::vector<int>{0, 0, 255}) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    // A direct frame: the copy leaves the target as the frame drew it.
    buffers->removePostEffect(&first);
    buffers->removePostEffect(&second);
    buffers->updateRenderTargetBuffers(rect, 0, false, recreated);
    EXPECT_FALSE(buffers->isOffscreen());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    buffers->blit(rect);
    ASSERT_TRUE(engine3D::RenderDriver::readPixels(0, 0, 128, 96, pixels));
    // One point inside the rectangle and one outside: stale red from the earlier offscreen picture
    // would show at the first.
    EXPECT_EQ(at(60, 40), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(at(5, 5), (std::vector<int>{0, 255, 0}));
    // Unbinds the large framebuffer before it goes out of scope.
    glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
}
} // namespace

namespace
{
// A framebuffer the driver finds incomplete is said once, and the frame is
// drawn straight into the caller's framebuffer rather than black.
TEST_F(OffscreenBuffers, IncompleteFramebufferDrawsStraight)
{
    // The reference is taken before any effect is added, so no offscreen buffers are needed yet
    // and their first creation happens under the refusing driver.
    const std::vector<unsigned char> direct = framePicture(0);
    InvertEffect first(invert);
    InvertEffect second(invert);
    buffers->addPostEffect(&first);
    buffers->addPostEffect(&second);
    // A copy of the real function table with a single entry replaced, so all other GL calls still
    // reach the driver.
    engine3D::GLFunctions refusing = gltest::contextGL();
    refusing.checkFramebufferStatus = [](engine3D::GLenum) -> engine3D::GLenum {
        return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
    };
    engine3D::RenderDriver::setGLFunctions(refusing);
    testing_support::LogCapture log;
    const std::vector<unsigned char> drawn = framePicture(0);
    // The table is shared by all drawing through the driver class, so the real one is put back
    // before anything else runs.
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    EXPECT_FALSE(buffers->isOffscreen());
    EXPECT_EQ(drawn, direct);
    // The second count shows that this one error is the only problem logged, so falling back to
    // direct drawing causes no further messages.
    EXPECT_EQ(log.count(eLogLevelError, "incomplete framebuffer"), 1);
    EXPECT_EQ(log.problems(), 1);
}
} // namespace
