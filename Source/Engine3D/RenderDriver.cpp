/*
 * Holds the table of GL entry points, detects what the context offers, and saves and restores GL
 * state in push and pop brackets. loadGL or setGLFunctions must fill the table before GL is used,
 * and detectExtensions then records names, limits and capabilities in the one DriverState. The
 * outermost push reads the state from GL; cached setters compare with the current record and skip
 * calls that change nothing; pop sends back what differs. The depth searches try real allocations
 * and remember the pair GL accepted.
 */
#include "Engine3D/RenderDriver.h"

#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

namespace engine3D
{
namespace
{
// All null until a table is installed; push and pop take a null isEnabled as the sign that GL is
// not loaded yet.
GLFunctions sTable{};
// Rises by one with each installed table, so code that keeps something tied to a table can tell
// that it was replaced.
uint32_t sTableGeneration = 0;

// Everything that reset() drops at once. The entry-point table, its generation and the loader live
// outside it and survive a reset.
struct DriverState
{
    bool extensions[RenderDriver::eCapabilityCount] = {};
    // 0 until detectExtensions runs; until then capture and apply leave the texture units alone.
    int textureUnits = 0;
    int maxTextureSize = 0;
    // -1 until asked, then whether S3TC textures are supported.
    int s3tc = -1;
    std::string vendor;
    std::string renderer;
    std::string version;
    // Indices into the format and type tables of the accepted depth pairs.
    int framebufferFormat = -1;
    int framebufferType = -1;
    int shadowMapFormat = -1;
    int shadowMapType = -1;
    // Empty outside every bracket. Otherwise the front is the state to restore at the end and the
    // back is the current record.
    std::vector<RenderDriver::GLState> stack;
    // What GL holds outside every bracket, as far as the driver knows: the
    // state restored by the last outermost pop and what the cached setters
    // changed since.
    RenderDriver::GLState outside = RenderDriver::GLState::defaults();
    RenderDriver::DebugGroupHook debugGroupHook;
};

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
DriverState& driver()
{
    static DriverState state;
    return state;
}

// Empty by default, which makes loadGL fall back to GLEW.
RenderDriver::Loader& loader()
{
    static RenderDriver::Loader current;
    return current;
}

// Pairs a GL constant with its spelling, so the depth search can log the format it chose.
struct NamedEnum
{
    GLenum value;
    const char* name;
};

// The order is the preference, as the first format GL accepts wins. DriverState stores indices
// into this table, and searchDepthFormat takes tables of exactly four entries.
const NamedEnum kFramebufferDepthFormats[] = {
    {GL_DEPTH_COMPONENT24, "GL_DEPTH_COMPONENT24"},
    {GL_DEPTH_COMPONENT, "GL_DEPTH_COMPONENT"},
    {GL_DEPTH_COMPONENT32, "GL_DEPTH_COMPONENT32"},
    {GL_DEPTH_COMPONENT16, "GL_DEPTH_COMPONENT16"},
};
// Shadow maps try 32 bits first, where framebuffers begin with 24.
const NamedEnum kShadowMapDepthFormats[] = {
    {GL_DEPTH_COMPONENT32, "GL_DEPTH_COMPONENT32"},
    {GL_DEPTH_COMPONENT24, "GL_DEPTH_COMPONENT24"},
    {GL_DEPTH_COMPONENT, "GL_DEPTH_COMPONENT"},
    {GL_DEPTH_COMPONENT16, "GL_DEPTH_COMPONENT16"},
};
// searchDepthFormat runs through exactly three types, so its inner loop must change along with
// this table.
const NamedEnum kDepthTypes[] = {
    {GL_UNSIGNED_BYTE, "GL_UNSIGNED_BYTE"},
    {GL_UNSIGNED_SHORT, "GL_UNSIGNED_SHORT"},
    {GL_UNSIGNED_INT, "GL_UNSIGNED_INT"},
};

// The texture targets of a unit, in the order of a record's binding slots.
const GLenum kBindingTargets[3] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_MULTISAMPLE};
// Must keep the order of kBindingTargets: capture reads a slot with one table and apply binds the
// same slot with the other.
const GLenum kBindingQueries[3] = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP,
                                   GL_TEXTURE_BINDING_2D_MULTISAMPLE};

const GLenum kFaces[2] = {GL_FRONT, GL_BACK};

// The record that cached setters compare with and change. The reference may dangle after a push or
// pop, which can move or remove stack entries.
RenderDriver::GLState& current()
{
    DriverState& d = driver();
    return d.stack.empty() ? d.outside : d.stack.back();
}

// The result stays 0 if GL rejects the query and writes nothing.
GLint getInteger(GLenum name)
{
    GLint value = 0;
    sTable.getIntegerv(name, &value);
    return value;
}

GLfloat getFloat(GLenum name)
{
    GLfloat value = 0.0f;
    sTable.getFloatv(name, &value);
    return value;
}

// GL returns null on an error; that becomes an empty string, since building a std::string from
// null is undefined.
std::string getString(GLenum name)
{
    const GLubyte* text = sTable.getString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Drops errors left by earlier calls so that the next glGetError speaks of the
// call in between only. Bounded: a lost context may report errors forever.
void clearErrors()
{
    for (int i = 0; i < 16 && sTable.getError() != GL_NO_ERROR; ++i)
    {
    }
}

// Reads what GL holds into a record.
RenderDriver::GLState capture()
{
    const GLFunctions& f = sTable;
    RenderDriver::GLState s = RenderDriver::GLState::defaults();
    // defaults() supplies the keys, so exactly the capabilities listed there are read here and
    // later restored.
    for (auto& capability : s.capabilities)
    {
        capability.second = f.isEnabled(capability.first) ? 1 : 0;
    }
    s.clearDepth = getFloat(GL_DEPTH_CLEAR_VALUE);
    s.depthFunc = GLenum(getInteger(GL_DEPTH_FUNC));
    f.getBooleanv(GL_DEPTH_WRITEMASK, &s.depthWriteMask);
    s.stencilClearValue = getInteger(GL_STENCIL_CLEAR_VALUE);
    s.stencilWriteMask = getInteger(GL_STENCIL_WRITEMASK);
    // Both faces: a restore must not overwrite the back face with guesses.
    s.stencilFail[0] = GLenum(getInteger(GL_STENCIL_FAIL));
    s.stencilFail[1] = GLenum(getInteger(GL_STENCIL_BACK_FAIL));
    s.stencilDepthFail[0] = GLenum(getInteger(GL_STENCIL_PASS_DEPTH_FAIL));
    s.stencilDepthFail[1] = GLenum(getInteger(GL_STENCIL_BACK_PASS_DEPTH_FAIL));
    s.stencilDepthPass[0] = GLenum(getInteger(GL_STENCIL_PASS_DEPTH_PASS));
    s.stencilDepthPass[1] = GLenum(getInteger(GL_STENCIL_BACK_PASS_DEPTH_PASS));
    s.stencilFunc[0] = GLenum(getInteger(GL_STENCIL_FUNC));
    s.stencilFunc[1] = GLenum(getInteger(GL_STENCIL_BACK_FUNC));
    s.stencilRef[0] = getInteger(GL_STENCIL_REF);
    s.stencilRef[1] = getInteger(GL_STENCIL_BACK_REF);
    s.stencilValueMask[0] = getInteger(GL_STENCIL_VALUE_MASK);
    s.stencilValueMask[1] = getInteger(GL_STENCIL_BACK_VALUE_MASK);
    f.getFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
    f.getBooleanv(GL_COLOR_WRITEMASK, s.colorWriteMask);
    s.cullFaceMode = GLenum(getInteger(GL_CULL_FACE_MODE));
    s.polygonOffsetFactor = getFloat(GL_POLYGON_OFFSET_FACTOR);
    s.polygonOffsetUnits = getFloat(GL_POLYGON_OFFSET_UNITS);
    s.lineWidth = getFloat(GL_LINE_WIDTH);
    s.blendSrc = GLenum(getInteger(GL_BLEND_SRC));
    s.blendDst = GLenum(getInteger(GL_BLEND_DST));
    s.blendSrcRGB = GLenum(getInteger(GL_BLEND_SRC_RGB));
    s.blendDstRGB = GLenum(getInteger(GL_BLEND_DST_RGB));
    s.blendSrcAlpha = GLenum(getInteger(GL_BLEND_SRC_ALPHA));
    s.blendDstAlpha = GLenum(getInteger(GL_BLEND_DST_ALPHA));
    s.blendEquationRGB = GLenum(getInteger(GL_BLEND_EQUATION_RGB));
    s.blendEquationAlpha = GLenum(getInteger(GL_BLEND_EQUATION_ALPHA));
    f.getFloatv(GL_BLEND_COLOR, s.blendColor);
    // Read before the loop below, which changes the active unit. The index form counts from 0:
    // GL_TEXTURE3 gives 3.
    s.activeTexture = GLenum(getInteger(GL_ACTIVE_TEXTURE));
    s.activeTextureIndex = int(s.activeTexture) - GL_TEXTURE0;
    const int units = driver().textureUnits;
    for (int unit = 0; unit < units; ++unit)
    {
        // Binding queries answer for the active unit only, so each unit has to be selected in
        // turn.
        f.activeTexture(GL_TEXTURE0 + unit);
        for (int slot = 0; slot < 3; ++slot)
        {
            s.textureBindings[unit][slot] = getInteger(kBindingQueries[slot]);
        }
    }
    // Puts back the unit that was active, so that capturing leaves GL as it found it.
    if (units > 0)
    {
        f.activeTexture(s.activeTexture);
    }
    s.framebuffer = getInteger(GL_FRAMEBUFFER_BINDING);
    s.program = getInteger(GL_CURRENT_PROGRAM);
    // GL can write two values for this query, front and back, so the single-value getInteger would
    // be overrun.
    GLint modes[2] = {GL_FILL, GL_FILL};
    f.getIntegerv(GL_POLYGON_MODE, modes);
    s.polygonMode[0] = GLenum(modes[0]);
    s.polygonMode[1] = GLenum(modes[1]);
    return s;
}

// Takes the arrays by reference, so the length N is deduced and two arrays of different lengths do
// not compile.
template <typename T, size_t N>
bool differs(const T (&a)[N], const T (&b)[N])
{
    return !std::equal(a, a + N, b);
}

// Makes GL hold `target`, given that it holds `top`: a call per group that
// differs, except the capabilities and the program, which are always set.
void apply(const RenderDriver::GLState& target, RenderDriver::GLState top)
{
    const GLFunctions& f = sTable;
    const int units = driver().textureUnits;
    // top is a private copy whose active unit follows the calls made here. If unit 0 is active and
    // only unit 2 differs, the loop selects unit 2 and binds, and the test after the loop then
    // switches to the target's unit.
    for (int unit = 0; unit < units; ++unit)
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            if (target.textureBindings[unit][slot] == top.textureBindings[unit][slot])
            {
                continue;
            }
            if (top.activeTextureIndex != unit)
            {
                f.activeTexture(GL_TEXTURE0 + unit);
                top.activeTextureIndex = unit;
            }
            f.bindTexture(kBindingTargets[slot], GLuint(target.textureBindings[unit][slot]));
        }
    }
    if (target.activeTextureIndex != top.activeTextureIndex)
    {
        f.activeTexture(GL_TEXTURE0 + target.activeTextureIndex);
    }
    if (target.framebuffer != top.framebuffer)
    {
        f.bindFramebuffer(GL_FRAMEBUFFER, GLuint(target.framebuffer));
    }
    // Set without comparing because code between push and pop may enable or disable things through
    // GL directly, which a nested pop's record would not show.
    for (const auto& capability : target.capabilities)
    {
        (capability.second ? f.enable : f.disable)(capability.first);
    }
    if (target.depthFunc != top.depthFunc)
    {
        f.depthFunc(target.depthFunc);
    }
    if (target.depthWriteMask != top.depthWriteMask)
    {
        f.depthMask(target.depthWriteMask);
    }
    if (differs(target.colorWriteMask, top.colorWriteMask))
    {
        f.colorMask(target.colorWriteMask[0], target.colorWriteMask[1], target.colorWriteMask[2],
                    target.colorWriteMask[3]);
    }
    for (int face = 0; face < 2; ++face)
    {
        if (target.polygonMode[face] != top.polygonMode[face])
        {
            f.polygonMode(kFaces[face], target.polygonMode[face]);
        }
    }
    if (differs(target.clearColor, top.clearColor))
    {
        f.clearColor(target.clearColor[0], target.clearColor[1], target.clearColor[2], target.clearColor[3]);
    }
    if (target.clearDepth != top.clearDepth)
    {
        f.clearDepth(target.clearDepth);
    }
    if (target.cullFaceMode != top.cullFaceMode)
    {
        f.cullFace(target.cullFaceMode);
    }
    if (target.polygonOffsetFactor != top.polygonOffsetFactor || target.polygonOffsetUnits != top.polygonOffsetUnits)
    {
        f.polygonOffset(target.polygonOffsetFactor, target.polygonOffsetUnits);
    }
    if (target.lineWidth != top.lineWidth)
    {
        f.lineWidth(target.lineWidth);
    }
    // blendFunc sets the colour and alpha factors together, so it has to come before
    // blendFuncSeparate; the other way round it would overwrite the alpha pair.
    if (target.blendSrc != top.blendSrc || target.blendDst != top.blendDst)
    {
        f.blendFunc(target.blendSrc, target.blendDst);
    }
    if (target.blendSrcRGB != top.blendSrcRGB || target.blendDstRGB != top.blendDstRGB ||
        target.blendSrcAlpha != top.blendSrcAlpha || target.blendDstAlpha != top.blendDstAlpha)
    {
        f.blendFuncSeparate(target.blendSrcRGB, target.blendDstRGB, target.blendSrcAlpha, target.blendDstAlpha);
    }
    if (target.blendEquationRGB != top.blendEquationRGB || target.blendEquationAlpha != top.blendEquationAlpha)
    {
        f.blendEquationSeparate(target.blendEquationRGB, target.blendEquationAlpha);
    }
    if (differs(target.blendColor, top.blendColor))
    {
        f.blendColor(target.blendColor[0], target.blendColor[1], target.blendColor[2], target.blendColor[3]);
    }
    if (target.stencilClearValue != top.stencilClearValue)
    {
        f.clearStencil(target.stencilClearValue);
    }
    if (target.stencilWriteMask != top.stencilWriteMask)
    {
        f.stencilMaskSeparate(GL_FRONT_AND_BACK, GLuint(target.stencilWriteMask));
    }
    for (int face = 0; face < 2; ++face)
    {
        // GL takes function, reference and mask in one call, so a difference in any of them sends
        // all three for that face.
        if (target.stencilFunc[face] != top.stencilFunc[face] || target.stencilRef[face] != top.stencilRef[face] ||
            target.stencilValueMask[face] != top.stencilValueMask[face])
        {
            f.stencilFuncSeparate(kFaces[face], target.stencilFunc[face], target.stencilRef[face],
                                  GLuint(target.stencilValueMask[face]));
        }
        // The three stencil operations also travel in one call per face.
        if (target.stencilFail[face] != top.stencilFail[face] ||
            target.stencilDepthFail[face] != top.stencilDepthFail[face] ||
            target.stencilDepthPass[face] != top.stencilDepthPass[face])
        {
            f.stencilOpSeparate(kFaces[face], target.stencilFail[face], target.stencilDepthFail[face],
                                target.stencilDepthPass[face]);
        }
    }
    // Sent even when the records agree, since a program can be made current without the record
    // knowing.
    f.useProgram(GLuint(target.program));
}

// What a depth search is for: its log name, the picture size and the sample
// count (negative for shadow maps, whose failure line names none).
struct DepthRequest
{
    const char* function;
    int width;
    int height;
    int samples;
};

// Tries the accepted pair first, then every format and type in table order.
// On success the out values name the pair; a pair found by search is kept and
// logged under the caller's name. A failure is logged at error level.
bool searchDepthFormat(const NamedEnum (&formats)[4], int& formatIndex, int& typeIndex, const DepthRequest& request,
                       GLenum& internalFormat, GLenum& type, const std::function<bool(GLenum, GLenum)>& allocate)
{
    // The known pair is tried again rather than trusted, because acceptance can depend on this
    // call's size and sample count. The out values are written before the attempt, so after a
    // failure they may still name that pair: callers must go by the return value.
    if (formatIndex >= 0 && typeIndex >= 0)
    {
        internalFormat = formats[formatIndex].value;
        type = kDepthTypes[typeIndex].value;
        if (allocate(internalFormat, type))
        {
            return true;
        }
    }
    // At most 4 x 3 = 12 attempts, all types of one format before the next format.
    for (int f = 0; f < 4; ++f)
    {
        for (int t = 0; t < 3; ++t)
        {
            if (!allocate(formats[f].value, kDepthTypes[t].value))
            {
                continue;
            }
            // Stored only on success, so a search that fails leaves the earlier pair in place for
            // the next request.
            formatIndex = f;
            typeIndex = t;
            internalFormat = formats[f].value;
            type = kDepthTypes[t].value;
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "[RenderDriver::%s] format : %s type : %s",
                           request.function, formats[f].name, kDepthTypes[t].name);
            return true;
        }
    }
    if (request.samples < 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't find a suitable depth format width %d height %d",
                       request.width, request.height);
    }
    else
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Can't find a suitable depth format width %d height %d nbMSAASamples %d", request.width,
                       request.height, request.samples);
    }
    return false;
}

// Depth storage for the texture bound on GL_TEXTURE_2D.
void allocateDepthTexture(GLenum format, GLenum type, int width, int height)
{
    // The null pointer reserves storage without filling it. Each call replaces the level's
    // previous storage, so the search can repeat it on one texture.
    sTable.texImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_DEPTH_COMPONENT, type, nullptr);
}

// Whether the allocation made by `call` left GL without an error.
template <typename Call>
bool succeeds(Call call)
{
    // Without this, an error left by an earlier call would make a good allocation look refused.
    clearErrors();
    call();
    return sTable.getError() == GL_NO_ERROR;
}

// Every extension name of the context between single spaces, with a space
// before the first and after the last.
std::string extensionList()
{
    std::string extensions;
    const GLubyte* text = sTable.getString(GL_EXTENSIONS);
    // A core-profile context returns null for the single string and takes the other branch.
    if (text)
    {
        extensions = reinterpret_cast<const char*>(text);
    }
    else if (sTable.getStringi)
    {
        // A core-profile context offers its extensions one by one only.
        const GLint count = getInteger(GL_NUM_EXTENSIONS);
        for (GLint i = 0; i < count; ++i)
        {
            const GLubyte* one = sTable.getStringi(GL_EXTENSIONS, GLuint(i));
            if (one)
            {
                extensions += ' ';
                extensions += reinterpret_cast<const char*>(one);
            }
        }
    }
    // The added spaces let a search for ' name ' also find the first and the last extension.
    extensions = ' ' + extensions + ' ';
    std::replace(extensions.begin(), extensions.end(), '\t', ' ');
    return extensions;
}

// Fills the table through GLEW and needs a current GL context. On failure error holds the reason
// and the table may be partly filled, which is why loadGL passes a local one.
bool glewLoader(GLFunctions& t, std::string& error)
{
    // Must be set before glewInit: it makes GLEW fetch entry points that the extension string does
    // not announce, as happens in core profiles.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result != GLEW_OK)
    {
        error = reinterpret_cast<const char*>(glewGetErrorString(result));
        return false;
    }
    // A GLEW failure in a core context leaves an error behind.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // GLEW's names stand for pointers that glewInit fills, so these copies have to come after it.
    t.getError = glGetError;
    t.getString = glGetString;
    t.getStringi = glGetStringi;
    t.getIntegerv = glGetIntegerv;
    t.getFloatv = glGetFloatv;
    t.getBooleanv = glGetBooleanv;
    t.isEnabled = glIsEnabled;
    t.enable = glEnable;
    t.disable = glDisable;
    t.depthFunc = glDepthFunc;
    t.depthMask = glDepthMask;
    t.colorMask = glColorMask;
    t.polygonMode = glPolygonMode;
    t.clearColor = glClearColor;
    t.clearDepth = glClearDepth;
    t.clearStencil = glClearStencil;
    t.cullFace = glCullFace;
    t.polygonOffset = glPolygonOffset;
    t.lineWidth = glLineWidth;
    t.blendFunc = glBlendFunc;
    t.blendFuncSeparate = glBlendFuncSeparate;
    t.blendEquationSeparate = glBlendEquationSeparate;
    t.blendColor = glBlendColor;
    t.stencilFuncSeparate = glStencilFuncSeparate;
    t.stencilOpSeparate = glStencilOpSeparate;
    t.stencilMaskSeparate = glStencilMaskSeparate;
    t.viewport = glViewport;
    t.scissor = glScissor;
    t.pixelStorei = glPixelStorei;
    t.clear = glClear;
    t.finish = glFinish;
    t.readPixels = glReadPixels;
    t.activeTexture = glActiveTexture;
    t.genTextures = glGenTextures;
    t.deleteTextures = glDeleteTextures;
    t.bindTexture = glBindTexture;
    t.texImage2D = glTexImage2D;
    t.texImage2DMultisample = glTexImage2DMultisample;
    t.texParameteri = glTexParameteri;
    t.texParameterf = glTexParameterf;
    t.texSubImage2D = glTexSubImage2D;
    t.compressedTexImage2D = glCompressedTexImage2D;
    t.getCompressedTexImage = glGetCompressedTexImage;
    t.generateMipmap = glGenerateMipmap;
    t.hint = glHint;
    t.isTexture = glIsTexture;
    t.genFramebuffers = glGenFramebuffers;
    t.deleteFramebuffers = glDeleteFramebuffers;
    t.bindFramebuffer = glBindFramebuffer;
    t.framebufferTexture2D = glFramebufferTexture2D;
    t.framebufferRenderbuffer = glFramebufferRenderbuffer;
    t.checkFramebufferStatus = glCheckFramebufferStatus;
    t.blitFramebuffer = glBlitFramebuffer;
    t.readBuffer = glReadBuffer;
    t.drawBuffers = glDrawBuffers;
    t.genRenderbuffers = glGenRenderbuffers;
    t.deleteRenderbuffers = glDeleteRenderbuffers;
    t.bindRenderbuffer = glBindRenderbuffer;
    t.renderbufferStorage = glRenderbufferStorage;
    t.renderbufferStorageMultisample = glRenderbufferStorageMultisample;
    t.createShader = glCreateShader;
    t.deleteShader = glDeleteShader;
    t.shaderSource = glShaderSource;
    t.compileShader = glCompileShader;
    t.getShaderiv = glGetShaderiv;
    t.getShaderInfoLog = glGetShaderInfoLog;
    t.createProgram = glCreateProgram;
    t.deleteProgram = glDeleteProgram;
    t.isProgram = glIsProgram;
    t.attachShader = glAttachShader;
    t.detachShader = glDetachShader;
    t.bindAttribLocation = glBindAttribLocation;
    t.linkProgram = glLinkProgram;
    t.getProgramiv = glGetProgramiv;
    t.getProgramInfoLog = glGetProgramInfoLog;
    t.getProgramBinary = glGetProgramBinary;
    t.getUniformLocation = glGetUniformLocation;
    t.getAttribLocation = glGetAttribLocation;
    t.getUniformiv = glGetUniformiv;
    t.uniform1i = glUniform1i;
    t.uniform1f = glUniform1f;
    t.uniform1iv = glUniform1iv;
    t.uniform1fv = glUniform1fv;
    t.uniform2fv = glUniform2fv;
    t.uniform2iv = glUniform2iv;
    t.uniform3fv = glUniform3fv;
    t.uniform4fv = glUniform4fv;
    t.uniformMatrix4fv = glUniformMatrix4fv;
    t.useProgram = glUseProgram;
    t.genBuffers = glGenBuffers;
    t.deleteBuffers = glDeleteBuffers;
    t.isBuffer = glIsBuffer;
    t.bindBuffer = glBindBuffer;
    t.bufferData = glBufferData;
    t.getBufferSubData = glGetBufferSubData;
    t.mapBuffer = glMapBuffer;
    t.unmapBuffer = glUnmapBuffer;
    t.genVertexArrays = glGenVertexArrays;
    t.deleteVertexArrays = glDeleteVertexArrays;
    t.isVertexArray = glIsVertexArray;
    t.bindVertexArray = glBindVertexArray;
    t.enableVertexAttribArray = glEnableVertexAttribArray;
    t.disableVertexAttribArray = glDisableVertexAttribArray;
    t.vertexAttribPointer = glVertexAttribPointer;
    t.drawElements = glDrawElements;
    t.uniformMatrix3fv = glUniformMatrix3fv;
    t.genQueries = glGenQueries;
    t.deleteQueries = glDeleteQueries;
    t.beginQuery = glBeginQuery;
    t.endQuery = glEndQuery;
    t.getQueryObjectuiv = glGetQueryObjectuiv;
    // An entry point the context does not offer would crash at its first use.
    const void* const* entries = reinterpret_cast<const void* const*>(&t);
    // Walks the table as a plain array of pointers, so GLFunctions may hold nothing but function
    // pointers. A new member that is not assigned above stays null and makes loading fail; the
    // number in the message counts members from 0 in declaration order.
    for (size_t i = 0; i < sizeof(GLFunctions) / sizeof(void*); ++i)
    {
        if (entries[i] == nullptr)
        {
            error = "the context lacks entry point " + std::to_string(i) + " of the table";
            return false;
        }
    }
    return true;
}
} // namespace

// Installing a table assigns it in place, so a reference kept from here sees the new entries.
const GLFunctions& gl()
{
    return sTable;
}

// A fixed starting record: the assumed state outside every bracket before the first pop, and the
// base that capture overwrites.
RenderDriver::GLState RenderDriver::GLState::defaults()
{
    GLState s;
    // This list decides which capabilities a bracket covers. A key added here is read by capture
    // and set by apply; one missing here passes through push and pop unnoticed.
    const GLenum keys[] = {
        GL_BLEND,           GL_CLIP_PLANE0,          GL_CLIP_PLANE1,          GL_CLIP_PLANE2,
        GL_CLIP_PLANE3,     GL_CLIP_PLANE4,          GL_CLIP_PLANE5,          GL_COLOR_LOGIC_OP,
        GL_CULL_FACE,       GL_DEPTH_CLAMP,          GL_DEPTH_TEST,           GL_DITHER,
        GL_FRAMEBUFFER_SRGB, GL_LINE_SMOOTH,         GL_MULTISAMPLE,          GL_POLYGON_SMOOTH,
        GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT, GL_PROGRAM_POINT_SIZE,
        GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_MASK, GL_SCISSOR_TEST,
        GL_STENCIL_TEST,
    };
    for (GLenum key : keys)
    {
        s.capabilities[key] = key == GL_MULTISAMPLE ? 1 : 0;
    }
    s.clearDepth = 1.0f;
    s.depthFunc = GL_LESS;
    s.depthWriteMask = GL_TRUE;
    s.stencilClearValue = 0;
    // As an unsigned mask, -1 has all bits set, so every stencil bit is writable.
    s.stencilWriteMask = -1;
    for (int face = 0; face < 2; ++face)
    {
        s.stencilFail[face] = GL_KEEP;
        s.stencilDepthFail[face] = GL_KEEP;
        s.stencilDepthPass[face] = GL_KEEP;
        s.stencilFunc[face] = GL_ALWAYS;
        s.stencilRef[face] = 0;
        s.stencilValueMask[face] = -1;
        s.polygonMode[face] = GL_FILL;
    }
    std::fill(s.clearColor, s.clearColor + 4, 0.0f);
    std::fill(s.colorWriteMask, s.colorWriteMask + 4, GLboolean(GL_TRUE));
    s.cullFaceMode = GL_BACK;
    s.polygonOffsetFactor = 0.0f;
    s.polygonOffsetUnits = 0.0f;
    s.lineWidth = 1.0f;
    s.blendSrc = GL_ONE;
    s.blendDst = GL_ZERO;
    s.blendSrcRGB = GL_ONE;
    s.blendDstRGB = GL_ZERO;
    s.blendSrcAlpha = GL_ONE;
    s.blendDstAlpha = GL_ZERO;
    s.blendEquationRGB = GL_FUNC_ADD;
    s.blendEquationAlpha = GL_FUNC_ADD;
    std::fill(s.blendColor, s.blendColor + 4, 0.0f);
    s.activeTexture = GL_TEXTURE0;
    s.activeTextureIndex = 0;
    for (auto& unit : s.textureBindings)
    {
        std::fill(unit, unit + 3, 0);
    }
    s.framebuffer = 0;
    s.program = 0;
    return s;
}

// Loads into a local table, so a failed load leaves the installed table and its generation as they
// were.
bool RenderDriver::loadGL()
{
    GLFunctions table{};
    std::string error;
    const Loader& load = loader();
    const bool loaded = load ? load(table, error) : glewLoader(table, error);
    if (!loaded)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[RenderDriver::loadGL] cannot load OpenGL: %s",
                       error.c_str());
        return false;
    }
    sTable = table;
    ++sTableGeneration;
    return true;
}

// Takes effect at the next loadGL; an empty loader brings GLEW back.
void RenderDriver::setGLLoader(Loader newLoader)
{
    loader() = std::move(newLoader);
}

// Installs a ready table without running a loader, and counts as a new generation just as loadGL
// does.
void RenderDriver::setGLFunctions(const GLFunctions& table)
{
    sTable = table;
    ++sTableGeneration;
}

uint32_t RenderDriver::glTableGeneration()
{
    return sTableGeneration;
}

// Forgets names, limits, capabilities, accepted depth pairs and open brackets, without sending
// anything to GL. The debug hook is moved out and back because it belongs to the owner, not to a
// context. detectExtensions has to run again before the capabilities mean anything.
void RenderDriver::reset()
{
    DebugGroupHook hook = std::move(driver().debugGroupHook);
    driver() = DriverState();
    driver().debugGroupHook = std::move(hook);
}

// Needs an installed table and a current context, since every value comes from GL.
void RenderDriver::detectExtensions()
{
    DriverState& d = driver();
    // The clamp matters because this count bounds the unit loops that index a record's
    // textureBindings.
    d.textureUnits = std::clamp(getInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 0, kMaxTextureUnits);
    d.maxTextureSize = getInteger(GL_MAX_TEXTURE_SIZE);
    d.vendor = getString(GL_VENDOR);
    d.renderer = getString(GL_RENDERER);
    d.version = getString(GL_VERSION);

    int major = 0;
    int minor = 0;
    // A version string starting '4.6.0' gives 4 and 6. One that does not start with a number gives
    // 0 and 0, so each test below then rests on extension names alone, and eOpenGL2 becomes false.
    if (std::sscanf(d.version.c_str(), "%d.%d", &major, &minor) != 2)
    {
        major = 0;
        minor = 0;
    }
    const auto atLeast = [&](int wantMajor, int wantMinor) {
        // For a wanted 4.3, version 4.2 fails while 4.3 and 5.0 pass.
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    };
    // Read only when a version test fails. Names are matched as whole words,
    // so that an extension never counts because a longer one contains it.
    std::string extensions;
    // Makes sure the list is built at most once per detection, on the first name asked for.
    bool extensionsRead = false;
    const auto has = [&](const char* name) {
        if (!extensionsRead)
        {
            extensionsRead = true;
            extensions = extensionList();
        }
        return extensions.find(' ' + std::string(name) + ' ') != std::string::npos;
    };

    bool* e = d.extensions;
    std::fill(e, e + eCapabilityCount, false);
    e[eDepthTexture] = major >= 2 || has("GL_ARB_depth_texture");
    e[eStencilTexturing] = atLeast(4, 3) || has("GL_ARB_stencil_texturing");
    e[eVertexArrayObject] = major >= 3 || has("GL_ARB_vertex_array_object");
    e[eFramebufferBlit] = major >= 3 || has("GL_EXT_framebuffer_blit");
    // Before version 3 both extensions are required, not just one of them.
    e[eFramebufferMultisample] =
        major >= 3 || (has("GL_ARB_multisample") && has("GL_EXT_framebuffer_multisample"));
    e[eGetProgramBinary] = atLeast(4, 1) || has("GL_ARB_get_program_binary");
    e[eMultipleRenderTargets] = false;
    e[eDebugMarker] = atLeast(4, 3) || has("GL_KHR_debug") || has("GL_EXT_debug_marker");
    e[eOpenGL2] = major >= 2;
    // Derived from two entries set above, so it has to follow them.
    e[eLogicalMultisample] = e[eFramebufferBlit] && e[eFramebufferMultisample];

    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "mExtensions[eLogicalMultisample] %d",
                   e[eLogicalMultisample] ? 1 : 0);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, e[eVertexArrayObject] ? "VAO enabled" : "VAO disabled");
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   e[eGetProgramBinary] ? "Shader cache enabled" : "Shader cache disabled");
}

// False for an out-of-range value, and for every capability until detectExtensions has run.
bool RenderDriver::hasExtension(Capability capability)
{
    return capability >= 0 && capability < eCapabilityCount && driver().extensions[capability];
}

// Asks GL on the first call only and keeps the answer until reset(), so that first call needs a
// loaded table and a current context.
bool RenderDriver::hasS3TCCompression()
{
    int& known = driver().s3tc;
    if (known < 0)
    {
        known = extensionList().find(" GL_EXT_texture_compression_s3tc ") != std::string::npos ? 1 : 0;
    }
    return known == 1;
}

// Writes the placeholder into the stored name when it is empty, so callers never see an empty
// renderer; the vendor and version getters return theirs unchanged.
const std::string& RenderDriver::getRendererName()
{
    std::string& renderer = driver().renderer;
    if (renderer.empty())
    {
        renderer = "NoRendererName";
    }
    return renderer;
}

const std::string& RenderDriver::getVendorName()
{
    return driver().vendor;
}

const std::string& RenderDriver::getVersionName()
{
    return driver().version;
}

int RenderDriver::getMaxTextureSize()
{
    return driver().maxTextureSize;
}

int RenderDriver::getMaxTextureUnits()
{
    return driver().textureUnits;
}

// Asks GL on every call; the result is 0 when the context does not know the query.
float RenderDriver::getMaxAnisotropy()
{
    return getFloat(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
}

// Opens a bracket. Only the outermost one queries GL; a nested push just copies the current
// record.
void RenderDriver::push()
{
    std::vector<GLState>& stack = driver().stack;
    if (stack.empty())
    {
        // The top record mirrors the captured state, so a cached setter never
        // skips a call that GL needs (binding framebuffer 0 while the
        // caller's framebuffer is bound, say). Before GL is loaded (a program
        // that ends before its first frame) there is nothing to capture.
        stack.push_back(sTable.isEnabled ? capture() : GLState::defaults());
        // The front copy stays untouched for the final restore while setters change this second
        // one. The depth thus goes from 0 to 2, then to 3 with the next push.
        stack.push_back(stack.back());
        return;
    }
    stack.push_back(stack.back());
}

// Closes the innermost bracket by making GL hold the record below it.
void RenderDriver::pop()
{
    DriverState& d = driver();
    if (d.stack.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[RenderDriver::pop] pop without a matching push");
        return;
    }
    // Two records mean the outermost bracket: push goes straight from 0 to 2, so a depth of 1 does
    // not occur.
    if (d.stack.size() == 2)
    {
        // Code inside the bracket may have changed GL directly (texture loads
        // bind textures, listeners enable blending): compare with what GL
        // really holds, so that everything captured comes back.
        if (sTable.isEnabled)
            apply(d.stack.front(), capture());
        // Setters used after the bracket compare with this record, so it has to match what was
        // just restored.
        d.outside = d.stack.front();
        d.stack.clear();
        return;
    }
    // Nested brackets compare records only, without querying GL. A direct GL change to anything
    // but the capabilities and the program is therefore put right only by the outermost pop. The
    // top is copied because pop_back destroys it.
    const GLState top = d.stack.back();
    d.stack.pop_back();
    apply(d.stack.back(), top);
}

// Counts records, not brackets: 0, 2, 3 for none, one and two open brackets.
size_t RenderDriver::getStackDepth()
{
    return driver().stack.size();
}

const RenderDriver::GLState& RenderDriver::getCurrentState()
{
    return current();
}

// Skips the call when the record already names this framebuffer, so binding through GL directly
// beforehand can make the record stale and the call go missing.
void RenderDriver::bindFramebuffer(int framebuffer)
{
    GLState& top = current();
    if (top.framebuffer != framebuffer)
    {
        top.framebuffer = framebuffer;
        sTable.bindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    }
}

void RenderDriver::setClearColor(float red, float green, float blue, float alpha)
{
    GLState& top = current();
    const float colour[4] = {red, green, blue, alpha};
    if (differs(colour, top.clearColor))
    {
        std::copy(colour, colour + 4, top.clearColor);
        sTable.clearColor(red, green, blue, alpha);
    }
}

// The record keeps one mode per face, so GL_FRONT_AND_BACK is split in two and each face is
// compared on its own. Any other face value is ignored.
void RenderDriver::setPolygonMode(GLenum face, GLenum mode)
{
    if (face == GL_FRONT_AND_BACK)
    {
        setPolygonMode(GL_FRONT, mode);
        setPolygonMode(GL_BACK, mode);
        return;
    }
    if (face != GL_FRONT && face != GL_BACK)
    {
        return;
    }
    GLenum& stored = current().polygonMode[face == GL_FRONT ? 0 : 1];
    if (stored != mode)
    {
        stored = mode;
        sTable.polygonMode(face, mode);
    }
}

// To be called when a program name is about to go away. Clearing the name from every record keeps
// a later pop from making a deleted program current, or another program that was given the same
// name.
void RenderDriver::releaseProgram(int program)
{
    DriverState& d = driver();
    // The program is unbound in GL only if the innermost open bracket records it as current.
    if (!d.stack.empty() && d.stack.back().program == program)
    {
        sTable.useProgram(0);
    }
    for (GLState& record : d.stack)
    {
        if (record.program == program)
        {
            record.program = 0;
        }
    }
    if (d.outside.program == program)
    {
        d.outside.program = 0;
    }
}

// The texture must already be bound, to GL_TEXTURE_2D_MULTISAMPLE when samples is above 0 and to
// GL_TEXTURE_2D otherwise.
bool RenderDriver::detectAndAttachDepthTexture(int width, int height, GLenum& internalFormat, GLenum& type,
                                               int samples)
{
    DriverState& d = driver();
    const auto allocate = [&](GLenum format, GLenum pixelType) {
        return succeeds([&] {
            if (samples > 0)
            {
                // Multisample storage takes no pixel type, so for one format the attempts with
                // different types are the same call.
                sTable.texImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, format, width, height, GL_TRUE);
            }
            else
            {
                allocateDepthTexture(format, pixelType, width, height);
            }
        });
    };
    return searchDepthFormat(kFramebufferDepthFormats, d.framebufferFormat, d.framebufferType,
                             {"detectAndAttachDepthTexture", width, height, samples}, internalFormat, type, allocate);
}

// Fails when the search fails, even with a pair known from before: the
// caller would otherwise attach storage that was never allocated.
bool RenderDriver::detectAndAttachDepthTextureAndRenderbuffer(int width, int height, GLenum& internalFormat,
                                                              GLenum& type, int samples)
{
    // Shares its remembered pair with detectAndAttachDepthTexture, so a format found by one is the
    // first that the other tries.
    DriverState& d = driver();
    const auto allocate = [&](GLenum format, GLenum pixelType) {
        // A format counts only if both the texture and the renderbuffer accept it. The
        // renderbuffer is tried after the texture has succeeded, each with its own error check.
        return succeeds([&] { allocateDepthTexture(format, pixelType, width, height); }) && succeeds([&] {
                   sTable.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
               });
    };
    return searchDepthFormat(kFramebufferDepthFormats, d.framebufferFormat, d.framebufferType,
                             {"detectAndAttachDepthTextureAndRenderbuffer", width, height, samples}, internalFormat,
                             type, allocate);
}

// Keeps a remembered pair of its own, apart from the framebuffer one. The sample count of -1
// selects the failure line that names no samples.
bool RenderDriver::detectAndAttachShadowMapDepthTexture(int width, int height, GLenum& internalFormat, GLenum& type)
{
    DriverState& d = driver();
    const auto allocate = [&](GLenum format, GLenum pixelType) {
        return succeeds([&] { allocateDepthTexture(format, pixelType, width, height); });
    };
    return searchDepthFormat(kShadowMapDepthFormats, d.shadowMapFormat, d.shadowMapType,
                             {"detectAndAttachShadowMapDepthTexture", width, height, -1}, internalFormat, type,
                             allocate);
}

// Delivers four bytes per pixel, top row first. Even when the read fails, the vector has the full
// size, so the return value is what tells whether the content counts.
bool RenderDriver::readPixels(int x, int y, int width, int height, std::vector<unsigned char>& pixels)
{
    if (width < 0 || height < 0)
    {
        pixels.clear();
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[RenderDriver::readPixels] negative size %d x %d",
                       width, height);
        return false;
    }
    // Widened before multiplying, so that large sizes do not overflow int.
    const size_t rowBytes = size_t(width) * 4;
    pixels.assign(rowBytes * size_t(height), 0);
    // A width or height of 0 counts as success, without any GL call.
    if (pixels.empty())
    {
        return true;
    }
    std::vector<unsigned char> rows(pixels.size());
    push();
    // Comes after push, whose state queries may leave errors of their own.
    clearErrors();
    sTable.pixelStorei(GL_PACK_ALIGNMENT, 1);
    sTable.readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    sTable.finish();
    // Checked before pop, so that errors from restoring state are not blamed on the read.
    const bool read = sTable.getError() == GL_NO_ERROR;
    pop();
    // GL's rows run bottom to top; pictures run top to bottom.
    for (int r = 0; r < height; ++r)
    {
        // With height 3, output rows 0, 1, 2 come from GL rows 2, 1, 0.
        std::copy_n(rows.begin() + std::ptrdiff_t(size_t(height - 1 - r) * rowBytes), rowBytes,
                    pixels.begin() + std::ptrdiff_t(size_t(r) * rowBytes));
    }
    return read;
}

// The hook receives the label's address when a group opens and null when it closes. Without a hook
// both calls do nothing.
void RenderDriver::pushDebugGroup(const std::string& label)
{
    if (driver().debugGroupHook)
    {
        driver().debugGroupHook(&label);
    }
}

void RenderDriver::popDebugGroup()
{
    if (driver().debugGroupHook)
    {
        driver().debugGroupHook(nullptr);
    }
}

void RenderDriver::invalidateFramebuffer(GLenum, int, const GLenum*)
{
}

// Calls GL directly and leaves the current record unchanged. Inside a bracket, the outermost pop
// still undoes it, because it compares with a fresh capture.
void RenderDriver::setSceneFrameState()
{
    const GLFunctions& f = gl();
    f.lineWidth(1.0f);
    f.polygonMode(GL_FRONT_AND_BACK, GL_FILL);
    f.enable(GL_DEPTH_TEST);
    // Lets a fragment at exactly the stored depth pass, so geometry drawn a second time at the
    // same depth still shows.
    f.depthFunc(GL_LEQUAL);
    f.enable(GL_CULL_FACE);
    f.cullFace(GL_BACK);
    f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f.disable(GL_DITHER);
}

// Replaces any earlier hook; an empty one turns debug groups off.
void RenderDriver::setDebugGroupHook(DebugGroupHook hook)
{
    driver().debugGroupHook = std::move(hook);
}
} // namespace engine3D
