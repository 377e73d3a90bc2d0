/*
 * Runs the render driver's static functions against a real GL context: detecting capabilities,
 * searching for a depth format, reading pixels back and saving state with push and pop. The tests
 * set up state through the driver's function table or straight through GLEW, call the driver, then
 * compare what GL reports or what the picture holds. Detection is not part of this fixture, so
 * tests that rely on it call detectExtensions first. Several expected values, such as 32 texture
 * units and 4 samples, are those of Mesa's llvmpipe, and another renderer may fail them.
 */
#include "GLFixture.h"
#include "LogCapture.h"
#include "PixelCompare.h"

#include "Engine3D/RenderDriver.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <vector>

using Driver = engine3D::RenderDriver;
using engine3D::GLenum;
using engine3D::GLuint;

namespace
{
class RenderDriverGL : public gltest::GLFixture
{
protected:
    const engine3D::GLFunctions& f = engine3D::gl();
};

TEST_F(RenderDriverGL, DetectsTheSoftwareRenderer)
{
    // The placeholder name shows that nothing has run the detection before this test does.
    EXPECT_EQ(Driver::getRendererName(), "NoRendererName");
    testing_support::LogCapture log;
    Driver::detectExtensions();
    EXPECT_NE(Driver::getRendererName().find("llvmpipe"), std::string::npos) << Driver::getRendererName();
    EXPECT_NE(Driver::getVersionName().find("Compatibility Profile"), std::string::npos);
    // One capability is expected to be missing and the rest to be there, so a value added to the
    // enum before the count is checked here as present.
    for (int i = 0; i < Driver::eCapabilityCount; ++i)
        EXPECT_EQ(Driver::hasExtension(Driver::Capability(i)), i != Driver::eMultipleRenderTargets) << "entry " << i;
    EXPECT_EQ(Driver::getMaxTextureUnits(), 32);
    EXPECT_GE(Driver::getMaxTextureSize(), 4096);
    EXPECT_GE(Driver::getMaxAnisotropy(), 1.0f);
    EXPECT_EQ(log.count(eLogLevelInfo, "VAO enabled"), 1);
    EXPECT_EQ(log.count(eLogLevelInfo, "Shader cache enabled"), 1);
}

TEST_F(RenderDriverGL, DepthSearchAndSampleCounts)
{
    Driver::detectExtensions();
    gltest::CallerFramebuffer caller(16, 16);
    GLuint textures[2] = {};
    f.genTextures(2, textures);
    // The first bind gives each texture its kind, plain or multisample. Both stay bound, as the
    // attach calls below take no texture name.
    f.bindTexture(GL_TEXTURE_2D, textures[0]);
    f.bindTexture(GL_TEXTURE_2D_MULTISAMPLE, textures[1]);
    GLenum format = 0;
    GLenum type = 0;
    testing_support::LogCapture log;
    EXPECT_TRUE(Driver::detectAndAttachDepthTexture(64, 32, format, type, 0));
    EXPECT_EQ(log.count(eLogLevelInfo, "[RenderDriver::detectAndAttachDepthTexture] format : GL_DEPTH_COMPONENT24 "
                                       "type : GL_UNSIGNED_BYTE"),
              1);
    EXPECT_EQ(format, GLenum(GL_DEPTH_COMPONENT24));
    EXPECT_TRUE(Driver::detectAndAttachDepthTexture(64, 32, format, type, 4));
    GLint samplesMax = 0;
    f.getIntegerv(GL_MAX_SAMPLES, &samplesMax);
    // The next call depends on this limit: with at most 4 samples, a request for 8 fits no format,
    // so the search returns false and logs one error.
    ASSERT_EQ(samplesMax, 4);
    EXPECT_FALSE(Driver::detectAndAttachDepthTexture(64, 32, format, type, 8));
    EXPECT_EQ(log.count(eLogLevelError, "Can't find a suitable depth format width 64 height 32 nbMSAASamples 8"), 1);
    EXPECT_TRUE(Driver::detectAndAttachShadowMapDepthTexture(128, 128, format, type));
    // No GL error may be left pending, not even by the search that found no format.
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
    f.deleteTextures(2, textures);
}

TEST_F(RenderDriverGL, ReadPixelsTopRowFirst)
{
    Driver::detectExtensions();
    gltest::CallerFramebuffer caller(4, 3);
    ASSERT_TRUE(caller.complete());
    // GL row 0 (the bottom) red, row 1 green, row 2 blue.
    f.enable(GL_SCISSOR_TEST);
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int row = 0; row < 3; ++row)
    {
        // The scissor box keeps each clear to one row. Without it every clear would fill the whole
        // framebuffer and only the last colour, blue, would remain.
        glScissor(0, row, 4, 1);
        f.clearColor(colours[row][0], colours[row][1], colours[row][2], colours[row][3]);
        f.clear(GL_COLOR_BUFFER_BIT);
    }
    f.disable(GL_SCISSOR_TEST);

    std::vector<unsigned char> pixels;
    ASSERT_TRUE(Driver::readPixels(1, 0, 2, 2, pixels));
    // The 2 x 2 block at (1, 0) covers GL rows 0 and 1, counted from the bottom. With the top row
    // first, row 1 comes out before row 0: two green pixels, then two red ones.
    const std::vector<unsigned char> expected = {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_TRUE(gltest::samePixels(pixels, expected, 2, 2, 0, "readPixelsRows"));

    // A framebuffer without attachments is incomplete, so reading from it has to fail.
    GLuint empty = 0;
    f.genFramebuffers(1, &empty);
    f.bindFramebuffer(GL_FRAMEBUFFER, empty);
    EXPECT_FALSE(Driver::readPixels(0, 0, 2, 2, pixels));
    f.bindFramebuffer(GL_FRAMEBUFFER, caller.name());
    f.deleteFramebuffers(1, &empty);
}

TEST_F(RenderDriverGL, ClearedPictureWithinTolerance)
{
    gltest::CallerFramebuffer caller(8, 8);
    f.clearColor(0.5f, 0.25f, 1.0f, 1.0f);
    f.clear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(Driver::readPixels(0, 0, 8, 8, pixels));
    // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75, hence 128 and 64. The tolerance of 1 also
    // accepts a driver that rounds 127.5 down to 127.
    EXPECT_TRUE(gltest::samePixels(pixels, gltest::filledPixels(8, 8, 128, 64, 255, 255), 8, 8, 1, "clearColour"));
}

TEST_F(RenderDriverGL, PushPopLeavesEveryQueriedValue)
{
    Driver::detectExtensions();
    gltest::CallerFramebuffer caller(8, 8);
    GLuint textures[2] = {};
    f.genTextures(2, textures);
    // The texture goes on unit 3 while unit 1 ends up active, so restoring the active unit and
    // restoring a binding on another unit are checked separately.
    f.activeTexture(GL_TEXTURE0 + 3);
    f.bindTexture(GL_TEXTURE_2D, textures[0]);
    f.activeTexture(GL_TEXTURE0 + 1);
    f.clearColor(0.25f, 0.5f, 0.75f, 1.0f);
    f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Takes a snapshot of the state as plain numbers, so that two snapshots compare with one ==. A
    // double holds each of these integers and floats exactly.
    const auto query = [&] {
        std::vector<double> values;
        for (GLenum name : {GL_FRAMEBUFFER_BINDING, GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_ACTIVE_TEXTURE,
                            GL_CURRENT_PROGRAM, GL_DEPTH_FUNC})
        {
            GLint value = 0;
            f.getIntegerv(name, &value);
            values.push_back(value);
        }
        float colour[4] = {};
        f.getFloatv(GL_COLOR_CLEAR_VALUE, colour);
        values.insert(values.end(), colour, colour + 4);
        for (GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_DITHER, GL_MULTISAMPLE, GL_SCISSOR_TEST})
            values.push_back(f.isEnabled(capability));
        // GL reports the 2D binding of the active unit. Unit 3 is selected to read it and the
        // earlier unit is put back, so that the query itself changes nothing.
        GLint active = 0;
        f.getIntegerv(GL_ACTIVE_TEXTURE, &active);
        f.activeTexture(GL_TEXTURE0 + 3);
        GLint bound = 0;
        f.getIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        values.push_back(bound);
        f.activeTexture(GLenum(active));
        return values;
    };
    const std::vector<double> before = query();

    // The changes up to pop go partly through the driver and partly straight to GL; pop has to
    // undo both kinds.
    Driver::push();
    Driver::bindFramebuffer(0);
    Driver::setClearColor(1, 0, 0, 1);
    f.enable(GL_BLEND);
    f.blendFunc(GL_ONE, GL_ONE);
    f.enable(GL_DEPTH_TEST);
    f.depthFunc(GL_GREATER);
    f.activeTexture(GL_TEXTURE0 + 3);
    f.bindTexture(GL_TEXTURE_2D, textures[1]);
    // Makes sure the framebuffer binding really changed, as pop would otherwise have nothing to
    // restore.
    GLint bound = 0;
    f.getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    Driver::pop();

    EXPECT_EQ(query(), before);
    EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
    f.deleteTextures(2, textures);
}
} // namespace
