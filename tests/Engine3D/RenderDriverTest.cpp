/*
 * Checks the render driver's push and pop brackets, cached setters, capability detection, depth
 * format searches, pixel reads and loader handling without a graphics context. The fixture's
 * recording table answers the driver's queries from its maps and logs calls as text, so a test
 * prepares GL state, runs static driver functions, then compares the logged arguments or a
 * Snapshot taken before and after. The driver reads GL state at the first push, so a test must
 * fill in the table's values before that. Calling forget() in between clears the log, so that an
 * expected call list covers just the step under test.
 */
#include "Engine3D/RenderDriver.h"

#include "LogCapture.h"
#include "RecordingGL.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace render_driver_test
{
using engine3D::GLenum;
using Driver = engine3D::RenderDriver;
using rendertest::RecordingGL;

namespace
{
// Everything the recording table holds, to compare before and after a bracket.
struct Snapshot
{
    std::map<GLenum, std::vector<double>> values;
    std::map<GLenum, bool> enabled;
    std::vector<unsigned> bindings;

    explicit Snapshot(const RecordingGL& gl) : values(gl.values)
    {
        // Copies only the capabilities that are on. A capability that was switched off explicitly
        // may leave a false entry where there was none before, and both mean disabled, so the two
        // states have to compare equal.
        for (const auto& entry : gl.enabled)
            if (entry.second)
                enabled[entry.first] = true;
        // Flattens the table to three values per unit, so binding t of unit u lands at index 3 * u
        // + t.
        for (const auto& unit : gl.textureBindings)
            bindings.insert(bindings.end(), unit, unit + 3);
    }
    bool operator==(const Snapshot& other) const
    {
        return values == other.values && enabled == other.enabled && bindings == other.bindings;
    }
};

// The fixture has the same name as the class under test, which is why the tests reach that class
// through the Driver alias.
class RenderDriver : public ::testing::Test
{
protected:
    void SetUp() override { Driver::detectExtensions(); }
    // Leaves only the calls made from here on.
    void forget() { gl.calls.clear(); }
    // Makes every allocation with one of these formats fail.
    void refuse(std::vector<std::string> formats)
    {
        // The list is captured by value because the lambda outlives this call. The match is a
        // plain substring search over the whole argument text, so formats must be written as the
        // table prints them, such as "0x81A6".
        gl.fails = [formats](const rendertest::GLCall& call) {
            for (const std::string& format : formats)
                if (call.args.find(format) != std::string::npos)
                    return true;
            return false;
        };
    }

    // Constructed before SetUp runs, so detectExtensions already talks to the recording table.
    // Each test gets a new one, while the driver is used through static functions and has no
    // object here.
    RecordingGL gl;
};

TEST_F(RenderDriver, FirstPushIssuesNoStateChange)
{
    // Values that differ from GL's defaults, so a push that reset state instead of reading it
    // would show up in the comparison. The texture sits on unit 3, which is also the active unit
    // the push has to come back to.
    gl.values[GL_COLOR_CLEAR_VALUE] = {0.5, 0.25, 0, 1};
    gl.values[GL_FRAMEBUFFER_BINDING] = {7};
    gl.values[GL_ACTIVE_TEXTURE] = {GL_TEXTURE0 + 3};
    gl.textureBindings[3][0] = 11;
    gl.enabled[GL_BLEND] = true;
    const Snapshot before(gl);
    forget();

    Driver::push();

    // Reading the texture bindings walks the units and comes back.
    for (const rendertest::GLCall& call : gl.changes())
        EXPECT_EQ(call.name, "glActiveTexture") << gl.trace();
    EXPECT_TRUE(Snapshot(gl) == before);
    // The first push adds two records, the captured state and the one for the bracket. The pop
    // that closes the bracket removes both, hence 0 and not 1 below.
    EXPECT_EQ(Driver::getStackDepth(), 2u);
    Driver::pop();
    EXPECT_TRUE(Snapshot(gl) == before);
    EXPECT_EQ(Driver::getStackDepth(), 0u);
}

TEST_F(RenderDriver, ClearColourCallsPerPop)
{
    using Step = std::function<void()>;
    const Step push = [] { Driver::push(); };
    const Step pop = [] { Driver::pop(); };
    const auto set = [](float r, float g, float b, float a) {
        // The colour is copied into the step, since the parameters of set are gone by the time the
        // step runs.
        return Step([=] { Driver::setClearColor(r, g, b, a); });
    };
    struct Case
    {
        const char* name;
        std::vector<double> initial;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // In the first case two sets issue red and green, the inner pop issues red again and the outer
    // pop the captured 0, 0, 0, 0, which makes four calls. In the third case the colour is already
    // red again when the inner pop comes, so that pop adds nothing and the third call is the set
    // itself. A set equal to the captured colour issues no call at all.
    const Case cases[] = {
        {"nested brackets, one call per pop",
         {0, 0, 0, 0},
         {push, set(1, 0, 0, 1), push, set(0, 1, 0, 1), pop, pop},
         {"1, 0, 0, 1", "0, 1, 0, 1", "1, 0, 0, 1", "0, 0, 0, 0"}},
        {"set back by hand in the outer bracket",
         {0, 0, 0, 0},
         {push, set(1, 0, 0, 1), set(0, 0, 0, 0), pop},
         {"1, 0, 0, 1", "0, 0, 0, 0"}},
        {"set back by hand in the inner bracket",
         {0, 0, 0, 0},
         {push, set(1, 0, 0, 1), push, set(0, 1, 0, 1), set(1, 0, 0, 1), pop, pop},
         {"1, 0, 0, 1", "0, 1, 0, 1", "1, 0, 0, 1", "0, 0, 0, 0"}},
        {"the captured colour is known after the first push", {0, 0, 0, 0}, {push, set(0, 0, 0, 0), pop}, {}},
        {"a captured colour other than the defaults",
         {0.5, 0.5, 0.5, 1},
         {push, set(0, 0, 0, 0), pop},
         {"0, 0, 0, 0", "0.5, 0.5, 0.5, 1"}},
        {"an inner bracket that changes nothing", {0, 0, 0, 0}, {push, set(1, 0, 0, 1), push, pop, pop},
         {"1, 0, 0, 1", "0, 0, 0, 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to precede the steps, because the first push of a case captures this value. Each
        // case pops as often as it pushes, so the next one starts from an empty stack and captures
        // afresh.
        gl.values[GL_COLOR_CLEAR_VALUE] = c.initial;
        forget();
        for (const Step& step : c.steps)
            step();
        EXPECT_EQ(gl.argsOf("glClearColor"), c.expected) << gl.trace();
        EXPECT_EQ(gl.values[GL_COLOR_CLEAR_VALUE], c.initial);
    }
}

TEST_F(RenderDriver, CachedSettersFollowTheCapturedState)
{
    gl.values[GL_FRAMEBUFFER_BINDING] = {7};
    // Front faces start as lines and back faces as filled, so asking for fill on both sides is a
    // change for the front alone.
    gl.values[GL_POLYGON_MODE] = {GL_LINE, GL_FILL};
    Driver::push();
    forget();
    Driver::bindFramebuffer(0);
    Driver::bindFramebuffer(0);
    Driver::setPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Driver::setPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // GL_TEXTURE_2D is not a face, and the call has to be dropped: the one glPolygonMode call
    // expected below is 0x0404 (GL_FRONT) with 0x1B02 (GL_FILL), from the first request.
    Driver::setPolygonMode(GL_TEXTURE_2D, GL_LINE);
    EXPECT_EQ(gl.argsOf("glBindFramebuffer"), std::vector<std::string>{"0x8D40, 0"});
    EXPECT_EQ(gl.argsOf("glPolygonMode"), std::vector<std::string>{"0x0404, 0x1B02"});
    forget();
    Driver::pop();
    EXPECT_EQ(gl.argsOf("glBindFramebuffer"), std::vector<std::string>{"0x8D40, 7"});
    EXPECT_EQ(gl.value(GL_POLYGON_MODE, 0), GL_LINE);
}

TEST_F(RenderDriver, OutermostPopReappliesEveryCapturedCapability)
{
    gl.enabled[GL_BLEND] = true;
    gl.enabled[GL_DEPTH_TEST] = true;
    const Snapshot before(gl);
    Driver::push();
    Driver::push();
    // These two go straight to the function table, so the driver's setters never see them.
    engine3D::gl().disable(GL_BLEND);
    engine3D::gl().enable(GL_SCISSOR_TEST);
    Driver::pop();
    forget();
    Driver::pop();
    // The outermost pop sets all 25 capabilities without first checking which of them changed: 4
    // are enabled and the other 21 disabled. Dither and multisample count among the 4 because GL
    // starts with them on.
    EXPECT_EQ(gl.count("glEnable") + gl.count("glDisable"), 25);
    EXPECT_EQ(gl.count("glEnable"), 4) << gl.trace(); // blend, depth test, dither, multisample
    EXPECT_TRUE(Snapshot(gl) == before);
}

TEST_F(RenderDriver, OutermostPopUndoesDirectChanges)
{
    gl.values[GL_ACTIVE_TEXTURE] = {GL_TEXTURE0 + 1};
    // Unit 2 has a texture bound but is not the active unit, so the pop must restore the binding
    // there and still end on unit 1.
    gl.textureBindings[2][0] = 5;
    gl.values[GL_CURRENT_PROGRAM] = {3};
    const Snapshot before(gl);
    Driver::push();
    // What a texture load or a listener may do without the driver's setters.
    const engine3D::GLFunctions& f = engine3D::gl();
    f.activeTexture(GL_TEXTURE0 + 2);
    f.bindTexture(GL_TEXTURE_2D, 9);
    f.bindTexture(GL_TEXTURE_CUBE_MAP, 4);
    f.activeTexture(GL_TEXTURE0 + 30);
    f.bindTexture(GL_TEXTURE_2D_MULTISAMPLE, 8);
    f.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    f.blendEquationSeparate(GL_MAX, GL_FUNC_ADD);
    f.stencilFuncSeparate(GL_BACK, GL_EQUAL, 3, 0xff);
    f.stencilOpSeparate(GL_FRONT, GL_REPLACE, GL_KEEP, GL_INCR);
    f.stencilMaskSeparate(GL_FRONT_AND_BACK, 0x0f);
    f.clearStencil(2);
    f.clearColor(1, 1, 0, 1);
    f.depthFunc(GL_LEQUAL);
    f.useProgram(12);
    forget();
    Driver::pop();
    EXPECT_TRUE(Snapshot(gl) == before) << gl.trace();
    // Only the bindings that differ are issued again: on unit 2 the 2D texture goes back to 5 and
    // the cube map to 0, and on unit 30 the multisample texture goes back to 0. The other units
    // cause no bind call.
    EXPECT_EQ(gl.argsOf("glBindTexture"),
              (std::vector<std::string>{"0x0DE1, 5", "0x8513, 0", "0x9100, 0"}));
    // The direct calls changed the stencil function for the back face and the stencil operation
    // for the front face only, so one call each is enough to restore them.
    EXPECT_EQ(gl.count("glStencilFuncSeparate"), 1);
    EXPECT_EQ(gl.count("glStencilOpSeparate"), 1);
}

TEST_F(RenderDriver, ReleaseProgramForgetsItInEveryRecord)
{
    gl.values[GL_CURRENT_PROGRAM] = {4};
    Driver::releaseProgram(4); // outside a bracket: nothing to compare with
    EXPECT_EQ(gl.count("glUseProgram"), 0);
    Driver::push();
    Driver::push();
    forget();
    Driver::releaseProgram(4);
    Driver::releaseProgram(5);
    // Releasing program 4, which is in use, switches to program 0. Program 5 is not in use, so
    // releasing it issues nothing.
    EXPECT_EQ(gl.argsOf("glUseProgram"), std::vector<std::string>{"0"});
    Driver::pop();
    Driver::pop();
    // One call comes from the release and one from each pop. If a record on the stack still held
    // program 4, one of the pops would make the released program current again.
    EXPECT_EQ(gl.argsOf("glUseProgram"), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(gl.value(GL_CURRENT_PROGRAM), 0);
}

TEST_F(RenderDriver, PopWithoutPushLogsAndDoesNothing)
{
    testing_support::LogCapture log;
    forget();
    Driver::pop();
    // With an empty stack there is no record to restore from, so the pop must return before it
    // issues or queries anything.
    EXPECT_TRUE(gl.calls.empty()) << gl.trace();
    EXPECT_EQ(log.count(eLogLevelError, "pop without a matching push"), 1);
    EXPECT_EQ(log.problems(), 1);
}

TEST_F(RenderDriver, CapabilityTable)
{
    struct Case
    {
        const char* version;
        const char* extensions; // null: only one by one
        std::vector<std::string> indexed;
        // Indexed by Driver::Capability, in the order of the enumeration.
        bool expected[Driver::eCapabilityCount];
        bool readsExtensions;
    };
    // The rows separate what the version grants from what an extension adds. Version 4.5 turns on
    // nine entries without the extension string being read, while 4.1 with no extensions lacks
    // entries 1 and 8. The string that begins with "OpenGL ES" gets entries 0 and 2 alone,
    // although its number is 3.2.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", {}, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, false},
        {"2.1 Mesa 22.3.6",
         "GL_EXT_framebuffer_blit GL_ARB_multisample",
         {},
         {1, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         true},
        {"2.1", "GL_ARB_multisample GL_EXT_framebuffer_multisample GL_KHR_debug", {}, {1, 0, 0, 0, 0, 1, 0, 0, 1, 1},
         true},
        {"OpenGL ES 3.2", "GL_ARB_depth_texture GL_ARB_vertex_array_object", {}, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         true},
        // A longer name does not count as the one it starts with.
        {"1.5", "GL_EXT_framebuffer_blit_scaled GL_KHR_debug_output", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"3.3", nullptr, {"GL_ARB_get_program_binary", "GL_KHR_debug"}, {1, 0, 1, 1, 1, 1, 1, 0, 1, 1}, true},
        {"4.1", "", {}, {1, 0, 1, 1, 1, 1, 1, 0, 0, 1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Clears what the previous case detected, so that no capability carries over into this
        // one.
        Driver::reset();
        forget();
        gl.strings[GL_VERSION] = c.version;
        // Erasing the entry makes glGetString answer null, which leaves the driver with the
        // indexed names and GL_NUM_EXTENSIONS as its source.
        if (c.extensions)
            gl.strings[GL_EXTENSIONS] = c.extensions;
        else
            gl.strings.erase(GL_EXTENSIONS);
        gl.indexedExtensions = c.indexed;
        gl.values[GL_NUM_EXTENSIONS] = {double(c.indexed.size())};
        Driver::detectExtensions();
        for (int i = 0; i < Driver::eCapabilityCount; ++i)
            EXPECT_EQ(Driver::hasExtension(Driver::Capability(i)), c.expected[i]) << "entry " << i;
        // 0x1F03 is GL_EXTENSIONS. The request is logged even when the answer is null, so the 3.3
        // row also counts as having read the extensions.
        const bool read = std::find_if(gl.calls.begin(), gl.calls.end(), [](const rendertest::GLCall& call) {
                              return call.name == "glGetString" && call.args == "0x1F03";
                          }) != gl.calls.end();
        EXPECT_EQ(read, c.readsExtensions);
    }
}

TEST_F(RenderDriver, DeviceStringsMaximaAndLogLines)
{
    Driver::reset();
    EXPECT_EQ(Driver::getRendererName(), "NoRendererName");
    // Created after the reset, so that it captures the lines of the second detection and not those
    // of the one in SetUp.
    testing_support::LogCapture log;
    Driver::detectExtensions();
    EXPECT_EQ(Driver::getRendererName(), "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(Driver::getVendorName(), "Mesa");
    EXPECT_EQ(Driver::getVersionName(), "4.5 (Compatibility Profile) Mesa 22.3.6");
    EXPECT_EQ(Driver::getMaxTextureUnits(), 32);
    EXPECT_EQ(Driver::getMaxTextureSize(), 16384);
    EXPECT_EQ(Driver::getMaxAnisotropy(), 16.0f);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].text, "mExtensions[eLogicalMultisample] 1");
    EXPECT_EQ(log.entries[1].text, "VAO enabled");
    EXPECT_EQ(log.entries[2].text, "Shader cache enabled");
}

TEST_F(RenderDriver, MultisampledSearchTriesEveryTypeOfAFormat)
{
    GLenum format = 0;
    GLenum type = 0;
    refuse({"0x81A6"}); // GL_DEPTH_COMPONENT24
    testing_support::LogCapture log;
    ASSERT_TRUE(Driver::detectAndAttachDepthTexture(64, 32, format, type, 4));
    const std::vector<std::string> tried = gl.argsOf("glTexImage2DMultisample");
    // The multisample allocation takes no type argument. Trying three types for the refused format
    // therefore shows up as three identical calls, and the fourth call moves on to 0x1902,
    // GL_DEPTH_COMPONENT.
    ASSERT_EQ(tried.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tried[i], "0x9100, 4, 0x81A6, 64, 32, 1");
    EXPECT_EQ(tried[3], "0x9100, 4, 0x1902, 64, 32, 1");
    EXPECT_EQ(format, GLenum(GL_DEPTH_COMPONENT));
    EXPECT_EQ(type, GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(log.count(eLogLevelInfo,
                        "[RenderDriver::detectAndAttachDepthTexture] format : GL_DEPTH_COMPONENT type : GL_UNSIGNED_BYTE"),
              1);

    // Known from now on: one allocation, no search, no log line.
    forget();
    // Zero samples selects a plain 2D texture, yet the pair found by the multisampled search is
    // used for it directly: 0x1902 with 0x1401, GL_UNSIGNED_BYTE.
    ASSERT_TRUE(Driver::detectAndAttachDepthTexture(64, 32, format, type, 0));
    EXPECT_EQ(gl.argsOf("glTexImage2D"), std::vector<std::string>{"0x0DE1, 0, 0x1902, 64, 32, 0, 0x1902, 0x1401"});
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(RenderDriver, FailedSearchesReturnFalse)
{
    GLenum format = 0;
    GLenum type = 0;
    // A pair known from an earlier success does not turn a failure into success.
    ASSERT_TRUE(Driver::detectAndAttachDepthTextureAndRenderbuffer(16, 16, format, type, 4));
    // Covers GL_DEPTH_COMPONENT16, the unsized format, and the 24 and 32 bit ones, so that no
    // candidate is left to succeed.
    refuse({"0x81A5", "0x1902", "0x81A6", "0x81A7"});
    testing_support::LogCapture log;
    EXPECT_FALSE(Driver::detectAndAttachDepthTextureAndRenderbuffer(16, 16, format, type, 4));
    EXPECT_FALSE(Driver::detectAndAttachDepthTexture(8, 4, format, type, 8));
    EXPECT_FALSE(Driver::detectAndAttachShadowMapDepthTexture(8, 4, format, type));
    EXPECT_EQ(log.count(eLogLevelError, "Can't find a suitable depth format width 16 height 16 nbMSAASamples 4"), 1);
    EXPECT_EQ(log.count(eLogLevelError, "Can't find a suitable depth format width 8 height 4 nbMSAASamples 8"), 1);
    // The count matches parts of a line, so this text is found twice: in the message of the
    // 8-sample search above and in that of the shadow map search.
    EXPECT_EQ(log.count(eLogLevelError, "Can't find a suitable depth format width 8 height 4"), 2);
}

TEST_F(RenderDriver, KnownShadowMapPairIsCheckedForErrors)
{
    GLenum format = 0;
    GLenum type = 0;
    ASSERT_TRUE(Driver::detectAndAttachShadowMapDepthTexture(512, 512, format, type));
    EXPECT_EQ(format, GLenum(GL_DEPTH_COMPONENT32));
    refuse({"0x81A7"}); // the accepted GL_DEPTH_COMPONENT32 stops working
    forget();
    ASSERT_TRUE(Driver::detectAndAttachShadowMapDepthTexture(512, 512, format, type));
    EXPECT_EQ(format, GLenum(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(gl.count("glTexImage2D"), 5); // the known pair, three types of 32 bits, then 24 bits
}

TEST_F(RenderDriver, ReadPixelsFlipsRowsAndReportsErrors)
{
    // Gives each byte read here its own value. The largest, at x = 4, y = 1, c = 3, is 143 and
    // still fits in a byte.
    gl.pixel = [](int x, int y, int c) { return static_cast<unsigned char>(100 * y + 10 * x + c); };
    std::vector<unsigned char> pixels;
    ASSERT_TRUE(Driver::readPixels(3, 0, 2, 2, pixels));
    // GL delivers the bottom row first, while the result starts with the top one: row y = 1 gives
    // 130 to 143, then row y = 0 gives 30 to 43.
    const std::vector<unsigned char> expected = {130, 131, 132, 133, 140, 141, 142, 143,
                                                 30,  31,  32,  33,  40,  41,  42,  43};
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(gl.value(GL_PACK_ALIGNMENT), 1);
    EXPECT_EQ(Driver::getStackDepth(), 0u);

    gl.fails = [](const rendertest::GLCall& call) { return call.name == "glReadPixels"; };
    EXPECT_FALSE(Driver::readPixels(0, 0, 2, 2, pixels));
    // A failed read still leaves the buffer sized for the request, 2 * 2 * 4 = 16 bytes, whereas a
    // negative width leaves it empty. Callers have to go by the return value.
    EXPECT_EQ(pixels.size(), 16u);
    EXPECT_FALSE(Driver::readPixels(0, 0, -2, 2, pixels));
    EXPECT_TRUE(pixels.empty());
}

TEST_F(RenderDriver, DebugGroupsAndInvalidationCallNoGL)
{
    forget();
    Driver::pushDebugGroup("Shadow maps");
    Driver::popDebugGroup();
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0};
    Driver::invalidateFramebuffer(GL_DRAW_FRAMEBUFFER, 1, attachments);
    EXPECT_TRUE(gl.calls.empty());
    EXPECT_EQ(gl.debugGroups, (std::vector<std::string>{"Shadow maps", ""}));
}

TEST_F(RenderDriver, FailingLoaderKeepsTheTable)
{
    testing_support::LogCapture log;
    Driver::setGLLoader([](engine3D::GLFunctions&, std::string& error) {
        error = "Missing GL version";
        return false;
    });
    EXPECT_FALSE(Driver::loadGL());
    // The loader is set on the driver and not on the fixture, so it is taken out again before
    // later tests run.
    Driver::setGLLoader(nullptr);
    EXPECT_EQ(log.count(eLogLevelError, "cannot load OpenGL: Missing GL version"), 1);
    forget();
    // The call arrives in the recording table, which shows that the failed load did not replace
    // it.
    Driver::setClearColor(1, 1, 1, 1);
    EXPECT_EQ(gl.count("glClearColor"), 1);
}
} // namespace
} // namespace render_driver_test
