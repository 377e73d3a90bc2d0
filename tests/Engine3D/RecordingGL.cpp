/*
 * Stands in for an OpenGL implementation: every entry of the driver's function table appends its
 * name and printed arguments to a call list, and no graphics context is touched. Entries that
 * change state which is queried later also store it, so a get after a set reads back what was set.
 * The entries are static functions, so they find their data through one file-wide pointer to the
 * single live RecordingGL. Its constructor fills in the starting state and installs the table in
 * RenderDriver, and its destructor takes both out again. In between, the query methods at the end
 * filter, count or print the recorded calls.
 */
#include "RecordingGL.h"

#include "Engine3D/RenderDriver.h"

#include <GL/glew.h>

#include <cassert>
#include <cstdio>
#include <cstdint>
#include <sstream>

namespace rendertest
{
namespace
{
// The instance that the static table entries work on. It is set first in the constructor and
// cleared last in the destructor, so it is valid whenever the table is installed.
RecordingGL* sActive = nullptr;

// Pads to at least four upper-case digits, the way GL constants are usually written: 0xB71 becomes
// "0x0B71" and 0 becomes "0x0000". Expected strings in tests have to use the same form.
std::string hex(engine3D::GLenum value)
{
    // The longest result for a 32-bit value is "0x" plus eight digits and the terminator, 11
    // characters, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Uses the stream's default format, so 1.0f prints as "1", 0.5f as "0.5", and floating values are
// rounded to six significant digits. A GLboolean is a character type and would print as a raw
// character, which is why callers cast it to int first.
template <typename T>
std::string num(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string join(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
    {
        // The separator depends on the text so far and not on the part being added. An empty last
        // part therefore still leaves a trailing separator: "0" followed by "" gives "0, ".
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}
} // namespace

using namespace engine3D;

// The table's entries: each records itself and plays its part on the state.
struct RecordingCalls
{
    // Needs a live RecordingGL; there is no check for a null pointer here.
    static RecordingGL& gl() { return *sActive; }
    // Each entry records exactly one call before it does anything else, so the list is in call
    // order and calls.back() is the current call right after this returns.
    static void record(const char* name, const std::string& args) { gl().calls.push_back({name, args}); }
    // Replaces the whole list kept for the name, so the number of values passed here is also the
    // number a later glGet writes out.
    static void set(GLenum name, std::vector<double> v) { gl().values[name] = std::move(v); }
    // Used for the calls that can be made to fail. The call is recorded first, so that the fails
    // callback can decide by its name and its arguments. A hit only leaves an error for the next
    // glGetError; the entry itself carries on and returns as usual.
    static void allocation(const char* name, const std::string& args)
    {
        record(name, args);
        if (gl().fails && gl().fails(gl().calls.back()))
            gl().pendingError = GL_INVALID_OPERATION;
    }
    // Turns the stored unit constant into an index for textureBindings: after
    // glActiveTexture(GL_TEXTURE2) this is GL_TEXTURE2 - GL_TEXTURE0 = 2. It relies on the
    // constructor having stored GL_TEXTURE0 as the starting value.
    static GLuint activeUnit() { return GLuint(gl().value(GL_ACTIVE_TEXTURE)) - GL_TEXTURE0; }

    static GLenum getError()
    {
        record("glGetError", "");
        // Reading the error clears it, so a second call in a row returns GL_NO_ERROR. Only one
        // error is held; a further failure before the read overwrites it with the same code.
        const GLenum error = gl().pendingError;
        gl().pendingError = GL_NO_ERROR;
        return error;
    }
    static const GLubyte* getString(GLenum name)
    {
        record("glGetString", hex(name));
        const auto found = gl().strings.find(name);
        // The pointer refers to the text held in strings, so it stays good only while that entry
        // is unchanged and the instance lives. An unknown name gives null.
        return found == gl().strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(found->second.c_str());
    }
    static const GLubyte* getStringi(GLenum name, GLuint index)
    {
        record("glGetStringi", join({hex(name), num(index)}));
        // An index equal to the size is already out of range, so with three extensions the valid
        // ones are 0 to 2 and 3 returns null.
        if (name != GL_EXTENSIONS || index >= gl().indexedExtensions.size())
            return nullptr;
        return reinterpret_cast<const GLubyte*>(gl().indexedExtensions[index].c_str());
    }
    // Reads a value: the state's list, or a texture binding of the active unit.
    static std::vector<double> read(GLenum name)
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            // The slot order 2D, cube map, multisample has to match the targets array in
            // bindTexture(), because both index the same three entries of a unit.
            const GLenum queries[3] = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP,
                                       GL_TEXTURE_BINDING_2D_MULTISAMPLE};
            // Bindings belong to a texture unit, so the answer changes with glActiveTexture. That
            // is why they are kept apart from values, which has one entry per name.
            if (name == queries[slot])
                return {double(gl().textureBindings[activeUnit()][slot])};
        }
        const auto found = gl().values.find(name);
        // A name without an entry reads as a single zero, so a query always writes at least that
        // one element for it.
        return found == gl().values.end() ? std::vector<double>{0.0} : found->second;
    }
    static void getIntegerv(GLenum name, GLint* out)
    {
        record("glGetIntegerv", hex(name));
        // Writes as many elements as the stored list has, for example four for GL_VIEWPORT, so the
        // caller's array must be that large. The step through int64_t keeps values above the GLint
        // range defined on the way out of double: 4294967295 becomes -1 instead of an invalid
        // direct conversion.
        for (double v : read(name))
            *out++ = GLint(int64_t(v));
    }
    static void getFloatv(GLenum name, GLfloat* out)
    {
        record("glGetFloatv", hex(name));
        for (double v : read(name))
            *out++ = GLfloat(v);
    }
    static void getBooleanv(GLenum name, GLboolean* out)
    {
        record("glGetBooleanv", hex(name));
        for (double v : read(name))
            *out++ = v != 0.0 ? GL_TRUE : GL_FALSE;
    }
    static GLboolean isEnabled(GLenum capability)
    {
        record("glIsEnabled", hex(capability));
        // A capability that was never enabled or disabled has no entry and reads as off. The
        // lookup uses find() so that asking does not add one.
        const auto found = gl().enabled.find(capability);
        return found != gl().enabled.end() && found->second ? GL_TRUE : GL_FALSE;
    }
    static void enable(GLenum capability)
    {
        record("glEnable", hex(capability));
        gl().enabled[capability] = true;
    }
    static void disable(GLenum capability)
    {
        record("glDisable", hex(capability));
        gl().enabled[capability] = false;
    }
    static void depthFunc(GLenum function)
    {
        record("glDepthFunc", hex(function));
        set(GL_DEPTH_FUNC, {double(function)});
    }
    static void depthMask(GLboolean flag)
    {
        // The flag is cast for the text only; the state keeps it as 0 or 1, as getBooleanv() and
        // getIntegerv() expect.
        record("glDepthMask", num(int(flag)));
        set(GL_DEPTH_WRITEMASK, {double(flag)});
    }
    static void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
    {
        record("glColorMask", join({num(int(r)), num(int(g)), num(int(b)), num(int(a))}));
        set(GL_COLOR_WRITEMASK, {double(r), double(g), double(b), double(a)});
    }
    static void polygonMode(GLenum face, GLenum mode)
    {
        record("glPolygonMode", join({hex(face), hex(mode)}));
        // The two modes are changed in place, front at index 0 and back at index 1, so setting one
        // face keeps the other. This needs the two-element list that the constructor stores; the
        // list must never be replaced by a shorter one.
        std::vector<double>& modes = gl().values[GL_POLYGON_MODE];
        if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
            modes[0] = mode;
        if (face == GL_BACK || face == GL_FRONT_AND_BACK)
            modes[1] = mode;
    }
    static void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
    {
        record("glClearColor", join({num(r), num(g), num(b), num(a)}));
        set(GL_COLOR_CLEAR_VALUE, {r, g, b, a});
    }
    static void clearDepth(GLdouble depth)
    {
        record("glClearDepth", num(depth));
        set(GL_DEPTH_CLEAR_VALUE, {depth});
    }
    static void clearStencil(GLint value)
    {
        record("glClearStencil", num(value));
        set(GL_STENCIL_CLEAR_VALUE, {double(value)});
    }
    static void cullFace(GLenum mode)
    {
        record("glCullFace", hex(mode));
        set(GL_CULL_FACE_MODE, {double(mode)});
    }
    static void polygonOffset(GLfloat factor, GLfloat units)
    {
        record("glPolygonOffset", join({num(factor), num(units)}));
        set(GL_POLYGON_OFFSET_FACTOR, {factor});
        set(GL_POLYGON_OFFSET_UNITS, {units});
    }
    static void lineWidth(GLfloat width)
    {
        record("glLineWidth", num(width));
        set(GL_LINE_WIDTH, {width});
    }
    static void blendFunc(GLenum source, GLenum destination)
    {
        record("glBlendFunc", join({hex(source), hex(destination)}));
        // One factor goes to the combined name and to the RGB and alpha names, so that a query by
        // the older or the newer names gives the same answer. Leaving one out would make a saved
        // and restored blend state differ.
        for (GLenum name : {GL_BLEND_SRC, GL_BLEND_SRC_RGB, GL_BLEND_SRC_ALPHA})
            set(name, {double(source)});
        for (GLenum name : {GL_BLEND_DST, GL_BLEND_DST_RGB, GL_BLEND_DST_ALPHA})
            set(name, {double(destination)});
    }
    static void blendFuncSeparate(GLenum sourceRGB, GLenum destinationRGB, GLenum sourceAlpha,
                                  GLenum destinationAlpha)
    {
        // The combined names GL_BLEND_SRC and GL_BLEND_DST follow the RGB factors here, and the
        // alpha factors are only visible under their own names.
        record("glBlendFuncSeparate", join({hex(sourceRGB), hex(destinationRGB), hex(sourceAlpha),
                                            hex(destinationAlpha)}));
        set(GL_BLEND_SRC, {double(sourceRGB)});
        set(GL_BLEND_SRC_RGB, {double(sourceRGB)});
        set(GL_BLEND_DST, {double(destinationRGB)});
        set(GL_BLEND_DST_RGB, {double(destinationRGB)});
        set(GL_BLEND_SRC_ALPHA, {double(sourceAlpha)});
        set(GL_BLEND_DST_ALPHA, {double(destinationAlpha)});
    }
    static void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha)
    {
        record("glBlendEquationSeparate", join({hex(modeRGB), hex(modeAlpha)}));
        set(GL_BLEND_EQUATION_RGB, {double(modeRGB)});
        set(GL_BLEND_EQUATION_ALPHA, {double(modeAlpha)});
    }
    static void blendColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
    {
        record("glBlendColor", join({num(r), num(g), num(b), num(a)}));
        set(GL_BLEND_COLOR, {r, g, b, a});
    }
    static void stencilFuncSeparate(GLenum face, GLenum function, GLint reference, GLuint mask)
    {
        // Masks are stored and printed as signed integers, so a mask with all 32 bits set appears
        // as -1, both in the recorded text and in the state. The constructor's starting masks use
        // the same -1, so the two compare equal.
        record("glStencilFuncSeparate", join({hex(face), hex(function), num(reference), num(GLint(mask))}));
        // GL_FRONT_AND_BACK passes both this test and the one for the back face, so a single call
        // updates both sets; GL_FRONT or GL_BACK alone leaves the other face's values as they
        // were.
        if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
        {
            set(GL_STENCIL_FUNC, {double(function)});
            set(GL_STENCIL_REF, {double(reference)});
            set(GL_STENCIL_VALUE_MASK, {double(GLint(mask))});
        }
        if (face == GL_BACK || face == GL_FRONT_AND_BACK)
        {
            set(GL_STENCIL_BACK_FUNC, {double(function)});
            set(GL_STENCIL_BACK_REF, {double(reference)});
            set(GL_STENCIL_BACK_VALUE_MASK, {double(GLint(mask))});
        }
    }
    static void stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass)
    {
        record("glStencilOpSeparate", join({hex(face), hex(fail), hex(depthFail), hex(depthPass)}));
        if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
        {
            set(GL_STENCIL_FAIL, {double(fail)});
            set(GL_STENCIL_PASS_DEPTH_FAIL, {double(depthFail)});
            set(GL_STENCIL_PASS_DEPTH_PASS, {double(depthPass)});
        }
        if (face == GL_BACK || face == GL_FRONT_AND_BACK)
        {
            set(GL_STENCIL_BACK_FAIL, {double(fail)});
            set(GL_STENCIL_BACK_PASS_DEPTH_FAIL, {double(depthFail)});
            set(GL_STENCIL_BACK_PASS_DEPTH_PASS, {double(depthPass)});
        }
    }
    static void stencilMaskSeparate(GLenum face, GLuint mask)
    {
        // The mask is written as a signed number, as in stencilFuncSeparate(): 0xFF prints as 255
        // and all bits set as -1.
        record("glStencilMaskSeparate", join({hex(face), num(GLint(mask))}));
        if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
            set(GL_STENCIL_WRITEMASK, {double(GLint(mask))});
        if (face == GL_BACK || face == GL_FRONT_AND_BACK)
            set(GL_STENCIL_BACK_WRITEMASK, {double(GLint(mask))});
    }
    static void viewport(GLint x, GLint y, GLsizei width, GLsizei height)
    {
        record("glViewport", join({num(x), num(y), num(width), num(height)}));
        set(GL_VIEWPORT, {double(x), double(y), double(width), double(height)});
    }
    static void pixelStorei(GLenum name, GLint value)
    {
        // The value is stored under the parameter's own name, so glGetIntegerv with that name
        // reads it back and code that saves and restores pixel storage can be followed.
        record("glPixelStorei", join({hex(name), num(value)}));
        set(name, {double(value)});
    }
    // Only the mask is recorded; no pixel content exists that could be cleared. Depth and colour
    // together, 0x0100 and 0x4000, print as "0x4100".
    static void clear(GLbitfield mask) { record("glClear", hex(mask)); }
    static void finish() { record("glFinish", ""); }
    static void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
    {
        // Goes through allocation(), so a test can stage a failing read. The output is written
        // even then.
        allocation("glReadPixels", join({num(x), num(y), num(width), num(height), hex(format), hex(type)}));
        // Writes four bytes per pixel whatever format and type say, row by row with no padding, so
        // the buffer must hold width * height * 4 bytes: a 2 by 3 read fills 24.
        unsigned char* out = static_cast<unsigned char*>(pixels);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                for (int c = 0; c < 4; ++c)
                    *out++ = gl().pixel ? gl().pixel(x + column, y + row, c) : 0;
    }
    static void activeTexture(GLenum unit)
    {
        record("glActiveTexture", hex(unit));
        set(GL_ACTIVE_TEXTURE, {double(unit)});
    }
    static void genNames(const char* name, GLsizei count, GLuint* names)
    {
        // One counter serves every kind of object and lives as long as the program, so textures,
        // buffers and shaders do not share numbers and a later RecordingGL continues where the
        // last one stopped. Tests should not rely on a particular name. It starts at 1 because 0
        // means no object in GL.
        static GLuint next = 1;
        record(name, num(count));
        for (GLsizei i = 0; i < count; ++i)
            names[i] = next++;
    }
    static void deleteNames(const char* name, GLsizei count, const GLuint* names)
    {
        // Records the count and the first name only: deleting 7, 8 and 9 gives "3, 7". With a
        // count of zero the array is not read, so it may be null.
        record(name, join({num(count), num(count ? names[0] : 0)}));
    }
    static void genTextures(GLsizei count, GLuint* names) { genNames("glGenTextures", count, names); }
    static void deleteTextures(GLsizei count, const GLuint* names) { deleteNames("glDeleteTextures", count, names); }
    static void bindTexture(GLenum target, GLuint texture)
    {
        record("glBindTexture", join({hex(target), num(texture)}));
        // Same order as the queries array in read(). A target outside these three is recorded but
        // changes no binding.
        const GLenum targets[3] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_2D_MULTISAMPLE};
        for (int slot = 0; slot < 3; ++slot)
            if (target == targets[slot])
                gl().textureBindings[activeUnit()][slot] = texture;
    }
    // The pixel pointer is unnamed and not recorded, so a trace cannot tell whether data was
    // supplied. The internal format arrives as a GLint and is cast so that it prints like the
    // other constants.
    static void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                           GLint border, GLenum format, GLenum type, const void*)
    {
        allocation("glTexImage2D", join({hex(target), num(level), hex(GLenum(internalFormat)), num(width),
                                         num(height), num(border), hex(format), hex(type)}));
    }
    static void texImage2DMultisample(GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width,
                                      GLsizei height, GLboolean fixed)
    {
        allocation("glTexImage2DMultisample", join({hex(target), num(samples), hex(internalFormat), num(width),
                                                    num(height), num(int(fixed))}));
    }
    static void texParameteri(GLenum target, GLenum name, GLint value)
    {
        record("glTexParameteri", join({hex(target), hex(name), num(value)}));
    }
    static void genFramebuffers(GLsizei count, GLuint* names) { genNames("glGenFramebuffers", count, names); }
    static void deleteFramebuffers(GLsizei count, const GLuint* names) { deleteNames("glDeleteFramebuffers", count, names); }
    // One binding is kept whatever the target is, and GL_FRAMEBUFFER_BINDING returns the
    // framebuffer bound last.
    static void bindFramebuffer(GLenum target, GLuint framebuffer)
    {
        record("glBindFramebuffer", join({hex(target), num(framebuffer)}));
        set(GL_FRAMEBUFFER_BINDING, {double(framebuffer)});
    }
    static void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                     GLint level)
    {
        record("glFramebufferTexture2D",
               join({hex(target), hex(attachment), hex(textureTarget), num(texture), num(level)}));
    }
    static void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                        GLuint renderbuffer)
    {
        record("glFramebufferRenderbuffer",
               join({hex(target), hex(attachment), hex(renderbufferTarget), num(renderbuffer)}));
    }
    static GLenum checkFramebufferStatus(GLenum target)
    {
        record("glCheckFramebufferStatus", hex(target));
        // The attachments are not looked at, so every framebuffer counts as complete. Trouble
        // during setup is staged through the errors that allocation() raises on the storage calls.
        return GL_FRAMEBUFFER_COMPLETE;
    }
    static void genRenderbuffers(GLsizei count, GLuint* names) { genNames("glGenRenderbuffers", count, names); }
    static void deleteRenderbuffers(GLsizei count, const GLuint* names) { deleteNames("glDeleteRenderbuffers", count, names); }
    static void bindRenderbuffer(GLenum target, GLuint renderbuffer)
    {
        record("glBindRenderbuffer", join({hex(target), num(renderbuffer)}));
    }
    static void renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height)
    {
        allocation("glRenderbufferStorage", join({hex(target), hex(internalFormat), num(width), num(height)}));
    }
    static void renderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internalFormat,
                                               GLsizei width, GLsizei height)
    {
        allocation("glRenderbufferStorageMultisample",
                   join({hex(target), num(samples), hex(internalFormat), num(width), num(height)}));
    }
    static void useProgram(GLuint program)
    {
        record("glUseProgram", num(program));
        set(GL_CURRENT_PROGRAM, {double(program)});
    }
    static void genBuffers(GLsizei count, GLuint* names) { genNames("glGenBuffers", count, names); }
    static void deleteBuffers(GLsizei count, const GLuint* names) { deleteNames("glDeleteBuffers", count, names); }
    static void bindBuffer(GLenum target, GLuint buffer) { record("glBindBuffer", join({hex(target), num(buffer)})); }
    // Keeps only the size and usage. The data is not copied and mappedBuffer is not resized, so
    // mapping does not show what was uploaded here.
    static void bufferData(GLenum target, GLsizeiptr size, const void*, GLenum usage)
    {
        record("glBufferData", join({hex(target), num(size), hex(usage)}));
    }
    static void* mapBuffer(GLenum target, GLenum access)
    {
        record("glMapBuffer", join({hex(target), hex(access)}));
        // Hands out the storage of mappedBuffer itself, so what the caller writes stays visible
        // there and what was put there beforehand can be read. An empty buffer gives null, which
        // stands for a failed map. The pointer must not be used after mappedBuffer is resized.
        return gl().mappedBuffer.empty() ? nullptr : gl().mappedBuffer.data();
    }
    static GLboolean unmapBuffer(GLenum target)
    {
        record("glUnmapBuffer", hex(target));
        return GL_TRUE;
    }
    static void genVertexArrays(GLsizei count, GLuint* names) { genNames("glGenVertexArrays", count, names); }
    static void deleteVertexArrays(GLsizei count, const GLuint* names) { deleteNames("glDeleteVertexArrays", count, names); }
    static void bindVertexArray(GLuint array) { record("glBindVertexArray", num(array)); }
    static void enableVertexAttribArray(GLuint index) { record("glEnableVertexAttribArray", num(index)); }
    static void disableVertexAttribArray(GLuint index) { record("glDisableVertexAttribArray", num(index)); }
    static void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                    const void* pointer)
    {
        // The pointer is printed as a plain number, because with a bound vertex buffer it is a
        // byte offset: an attribute that starts 12 bytes into the vertex records 12 as its last
        // argument.
        record("glVertexAttribPointer", join({num(index), num(size), hex(type), num(int(normalized)), num(stride),
                                              num(reinterpret_cast<std::uintptr_t>(pointer))}));
    }
    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void*)
    {
        record("glDrawElements", join({hex(mode), num(count), hex(type)}));
    }
    // Prints the values with the same separator as join(), so that they read on as further
    // arguments. The caller passes the full number of floats, meaning the element count times the
    // components of each.
    static std::string floats(const GLfloat* values, size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += (i ? ", " : "") + num(values[i]);
        return text;
    }
    static void uniform1i(GLint location, GLint value) { record("glUniform1i", join({num(location), num(value)})); }
    static void uniform4fv(GLint location, GLsizei count, const GLfloat* values)
    {
        // The count is in vectors and not in floats, so a count of 2 reads and prints 8 values.
        record("glUniform4fv", join({num(location), num(count), floats(values, size_t(count) * 4)}));
    }
    static void uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
    {
        record("glUniformMatrix3fv",
               join({num(location), num(count), num(int(transpose)), floats(values, size_t(count) * 9)}));
    }
    static void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
    {
        // A count of 1 reads 16 floats, printed in memory order; the transpose flag is recorded
        // but does not reorder them.
        record("glUniformMatrix4fv",
               join({num(location), num(count), num(int(transpose)), floats(values, size_t(count) * 16)}));
    }
    // Shaders and programs: every shader compiles and every program links,
    // with empty logs; a program has no uniform or attribute to find.
    static GLuint createShader(GLenum type)
    {
        GLuint name = 0;
        genNames("glCreateShader", 1, &name);
        // genNames() has just recorded the count "1" as the arguments; it is replaced by the
        // shader type, which is more use in a trace. This works only because that call is still
        // the last in the list.
        gl().calls.back().args = hex(type);
        return name;
    }
    static void deleteShader(GLuint shader) { record("glDeleteShader", num(shader)); }
    static void shaderSource(GLuint shader, GLsizei count, const GLchar* const*, const GLint*)
    {
        record("glShaderSource", join({num(shader), num(count)}));
    }
    static void compileShader(GLuint shader) { record("glCompileShader", num(shader)); }
    static void getShaderiv(GLuint shader, GLenum name, GLint* value)
    {
        record("glGetShaderiv", join({num(shader), hex(name)}));
        *value = name == GL_COMPILE_STATUS ? GL_TRUE : 0;
    }
    // Shared by the shader and program logs. The length may be null, and the terminator is written
    // only if the caller gave a buffer with room for it.
    static void getInfoLog(const char* name, GLuint object, GLsizei size, GLsizei* length, GLchar* log)
    {
        record(name, num(object));
        if (length)
            *length = 0;
        if (log && size > 0)
            log[0] = 0;
    }
    static void getShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log)
    {
        getInfoLog("glGetShaderInfoLog", shader, size, length, log);
    }
    static void getProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log)
    {
        getInfoLog("glGetProgramInfoLog", program, size, length, log);
    }
    static GLuint createProgram()
    {
        GLuint name = 0;
        genNames("glCreateProgram", 1, &name);
        return name;
    }
    static void deleteProgram(GLuint program) { record("glDeleteProgram", num(program)); }
    // Every non-zero name counts as a live object, also one that was deleted or belongs to another
    // kind, since no list of objects is kept.
    static GLboolean isObject(const char* name, GLuint object)
    {
        record(name, num(object));
        return object != 0 ? GL_TRUE : GL_FALSE;
    }
    static GLboolean isProgram(GLuint program) { return isObject("glIsProgram", program); }
    static GLboolean isTexture(GLuint texture) { return isObject("glIsTexture", texture); }
    static GLboolean isBuffer(GLuint buffer) { return isObject("glIsBuffer", buffer); }
    static GLboolean isVertexArray(GLuint array) { return isObject("glIsVertexArray", array); }
    static void attachShader(GLuint program, GLuint shader)
    {
        record("glAttachShader", join({num(program), num(shader)}));
    }
    static void detachShader(GLuint program, GLuint shader)
    {
        record("glDetachShader", join({num(program), num(shader)}));
    }
    static void bindAttribLocation(GLuint program, GLuint index, const GLchar* name)
    {
        record("glBindAttribLocation", join({num(program), num(index), name}));
    }
    static void linkProgram(GLuint program) { record("glLinkProgram", num(program)); }
    static void getProgramiv(GLuint program, GLenum name, GLint* value)
    {
        record("glGetProgramiv", join({num(program), hex(name)}));
        *value = name == GL_LINK_STATUS || name == GL_VALIDATE_STATUS ? GL_TRUE : 0;
    }
    static void getProgramBinary(GLuint program, GLsizei, GLsizei* length, GLenum*, void*)
    {
        // Counts as an allocation so that a test can make it fail. The length is reported as 0,
        // and the format and the binary buffer are left untouched.
        allocation("glGetProgramBinary", num(program));
        if (length)
            *length = 0;
    }
    static GLint getUniformLocation(GLuint program, const GLchar* name)
    {
        record("glGetUniformLocation", join({num(program), name}));
        // In GL, -1 is the location of a uniform that is not there, and setting a uniform at -1 is
        // silently ignored. Code under test that skips such locations records no uniform call for
        // them.
        return -1;
    }
    static GLint getAttribLocation(GLuint program, const GLchar* name)
    {
        record("glGetAttribLocation", join({num(program), name}));
        return -1;
    }
    static void getUniformiv(GLuint program, GLint location, GLint* values)
    {
        record("glGetUniformiv", join({num(program), num(location)}));
        // Writes a single integer, whatever the type of the uniform would be.
        values[0] = 0;
    }
    static void uniform1f(GLint location, GLfloat value) { record("glUniform1f", join({num(location), num(value)})); }
    // Width is the number of components in one element, so glUniform3fv with a count of 2 prints 6
    // values after the location and the count.
    static void uniformfv(const char* name, GLint location, GLsizei count, const GLfloat* values, size_t width)
    {
        record(name, join({num(location), num(count), floats(values, size_t(count) * width)}));
    }
    static void uniform1fv(GLint location, GLsizei count, const GLfloat* values)
    {
        uniformfv("glUniform1fv", location, count, values, 1);
    }
    static void uniform2fv(GLint location, GLsizei count, const GLfloat* values)
    {
        uniformfv("glUniform2fv", location, count, values, 2);
    }
    static void uniform3fv(GLint location, GLsizei count, const GLfloat* values)
    {
        uniformfv("glUniform3fv", location, count, values, 3);
    }
    static void uniformiv(const char* name, GLint location, GLsizei count, const GLint* values, size_t width)
    {
        std::string text;
        // Integers are separated by spaces and not by commas as in floats(), so the whole array is
        // one argument: location 3, count 2 and the values 1 to 4 of glUniform2iv give "3, 2, 1 2
        // 3 4".
        for (size_t i = 0; i < size_t(count) * width; ++i)
            text += (i ? " " : "") + num(values[i]);
        record(name, join({num(location), num(count), text}));
    }
    static void uniform1iv(GLint location, GLsizei count, const GLint* values)
    {
        uniformiv("glUniform1iv", location, count, values, 1);
    }
    static void uniform2iv(GLint location, GLsizei count, const GLint* values)
    {
        uniformiv("glUniform2iv", location, count, values, 2);
    }

    // The rest of the texture, framebuffer and buffer calls, recorded only.
    static void texParameterf(GLenum target, GLenum name, GLfloat value)
    {
        record("glTexParameterf", join({hex(target), hex(name), num(value)}));
    }
    static void texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                              GLenum format, GLenum type, const void*)
    {
        allocation("glTexSubImage2D", join({hex(target), num(level), num(x), num(y), num(width), num(height),
                                            hex(format), hex(type)}));
    }
    static void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                     GLsizei height, GLint border, GLsizei size, const void*)
    {
        allocation("glCompressedTexImage2D", join({hex(target), num(level), hex(internalFormat), num(width),
                                                   num(height), num(border), num(size)}));
    }
    static void getCompressedTexImage(GLenum target, GLint level, void*)
    {
        record("glGetCompressedTexImage", join({hex(target), num(level)}));
    }
    static void generateMipmap(GLenum target) { record("glGenerateMipmap", hex(target)); }
    static void hint(GLenum target, GLenum mode) { record("glHint", join({hex(target), hex(mode)})); }
    static void blitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                                GLint dy1, GLbitfield mask, GLenum filter)
    {
        record("glBlitFramebuffer", join({num(sx0), num(sy0), num(sx1), num(sy1), num(dx0), num(dy0), num(dx1),
                                          num(dy1), hex(mask), hex(filter)}));
    }
    static void readBuffer(GLenum buffer) { record("glReadBuffer", hex(buffer)); }
    static void drawBuffers(GLsizei count, const GLenum* buffers)
    {
        // Only the first buffer is recorded next to the count. A count of zero does not read the
        // array and leaves the text "0, ".
        record("glDrawBuffers", join({num(count), count ? hex(buffers[0]) : std::string()}));
    }
    // The caller's memory is not written, so it keeps whatever it held before the call.
    static void getBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void*)
    {
        record("glGetBufferSubData", join({hex(target), num(offset), num(size)}));
    }

    static void genQueries(GLsizei count, GLuint* names) { genNames("glGenQueries", count, names); }
    static void deleteQueries(GLsizei count, const GLuint* names) { deleteNames("glDeleteQueries", count, names); }
    static void beginQuery(GLenum target, GLuint query) { record("glBeginQuery", join({hex(target), num(query)})); }
    static void endQuery(GLenum target) { record("glEndQuery", hex(target)); }
    // Every query's result is available and counts no sample.
    static void getQueryObjectuiv(GLuint query, GLenum name, GLuint* value)
    {
        record("glGetQueryObjectuiv", join({num(query), hex(name)}));
        *value = name == GL_QUERY_RESULT_AVAILABLE ? 1u : 0u;
    }

    // Builds the table that the constructor installs. A new GL call needs its static function
    // above and its assignment here; without the assignment the entry keeps the value that
    // GLFunctions{} gives it, and the call never reaches the recorder.
    static GLFunctions table()
    {
        GLFunctions t{};
        t.getError = getError;
        t.getString = getString;
        t.getStringi = getStringi;
        t.getIntegerv = getIntegerv;
        t.getFloatv = getFloatv;
        t.getBooleanv = getBooleanv;
        t.isEnabled = isEnabled;
        t.enable = enable;
        t.disable = disable;
        t.depthFunc = depthFunc;
        t.depthMask = depthMask;
        t.colorMask = colorMask;
        t.polygonMode = polygonMode;
        t.clearColor = clearColor;
        t.clearDepth = clearDepth;
        t.clearStencil = clearStencil;
        t.cullFace = cullFace;
        t.polygonOffset = polygonOffset;
        t.lineWidth = lineWidth;
        t.blendFunc = blendFunc;
        t.blendFuncSeparate = blendFuncSeparate;
        t.blendEquationSeparate = blendEquationSeparate;
        t.blendColor = blendColor;
        t.stencilFuncSeparate = stencilFuncSeparate;
        t.stencilOpSeparate = stencilOpSeparate;
        t.stencilMaskSeparate = stencilMaskSeparate;
        t.viewport = viewport;
        t.pixelStorei = pixelStorei;
        t.clear = clear;
        t.finish = finish;
        t.readPixels = readPixels;
        t.activeTexture = activeTexture;
        t.genTextures = genTextures;
        t.deleteTextures = deleteTextures;
        t.bindTexture = bindTexture;
        t.texImage2D = texImage2D;
        t.texImage2DMultisample = texImage2DMultisample;
        t.texParameteri = texParameteri;
        t.genFramebuffers = genFramebuffers;
        t.deleteFramebuffers = deleteFramebuffers;
        t.bindFramebuffer = bindFramebuffer;
        t.framebufferTexture2D = framebufferTexture2D;
        t.framebufferRenderbuffer = framebufferRenderbuffer;
        t.checkFramebufferStatus = checkFramebufferStatus;
        t.genRenderbuffers = genRenderbuffers;
        t.deleteRenderbuffers = deleteRenderbuffers;
        t.bindRenderbuffer = bindRenderbuffer;
        t.renderbufferStorage = renderbufferStorage;
        t.renderbufferStorageMultisample = renderbufferStorageMultisample;
        t.useProgram = useProgram;
        t.createShader = createShader;
        t.deleteShader = deleteShader;
        t.shaderSource = shaderSource;
        t.compileShader = compileShader;
        t.getShaderiv = getShaderiv;
        t.getShaderInfoLog = getShaderInfoLog;
        t.getProgramInfoLog = getProgramInfoLog;
        t.createProgram = createProgram;
        t.deleteProgram = deleteProgram;
        t.isProgram = isProgram;
        t.isTexture = isTexture;
        t.isBuffer = isBuffer;
        t.isVertexArray = isVertexArray;
        t.attachShader = attachShader;
        t.detachShader = detachShader;
        t.bindAttribLocation = bindAttribLocation;
        t.linkProgram = linkProgram;
        t.getProgramiv = getProgramiv;
        t.getProgramBinary = getProgramBinary;
        t.getUniformLocation = getUniformLocation;
        t.getAttribLocation = getAttribLocation;
        t.getUniformiv = getUniformiv;
        t.uniform1f = uniform1f;
        t.uniform1fv = uniform1fv;
        t.uniform2fv = uniform2fv;
        t.uniform3fv = uniform3fv;
        t.uniform1iv = uniform1iv;
        t.uniform2iv = uniform2iv;
        t.texParameterf = texParameterf;
        t.texSubImage2D = texSubImage2D;
        t.compressedTexImage2D = compressedTexImage2D;
        t.getCompressedTexImage = getCompressedTexImage;
        t.generateMipmap = generateMipmap;
        t.hint = hint;
        t.blitFramebuffer = blitFramebuffer;
        t.readBuffer = readBuffer;
        t.drawBuffers = drawBuffers;
        t.getBufferSubData = getBufferSubData;
        t.genBuffers = genBuffers;
        t.deleteBuffers = deleteBuffers;
        t.bindBuffer = bindBuffer;
        t.bufferData = bufferData;
        t.mapBuffer = mapBuffer;
        t.unmapBuffer = unmapBuffer;
        t.genVertexArrays = genVertexArrays;
        t.deleteVertexArrays = deleteVertexArrays;
        t.bindVertexArray = bindVertexArray;
        t.enableVertexAttribArray = enableVertexAttribArray;
        t.disableVertexAttribArray = disableVertexAttribArray;
        t.vertexAttribPointer = vertexAttribPointer;
        t.drawElements = drawElements;
        t.uniform1i = uniform1i;
        t.uniform4fv = uniform4fv;
        t.uniformMatrix3fv = uniformMatrix3fv;
        t.uniformMatrix4fv = uniformMatrix4fv;
        t.genQueries = genQueries;
        t.deleteQueries = deleteQueries;
        t.beginQuery = beginQuery;
        t.endQuery = endQuery;
        t.getQueryObjectuiv = getQueryObjectuiv;
        return t;
    }
};

RecordingGL::RecordingGL()
{
    // Two live instances would share one pointer, and the second would take over the calls of the
    // first. The check only exists in builds where assert is active.
    assert(sActive == nullptr);
    sActive = this;
    // The starting state that queries see before any call is made, mostly the initial values GL
    // defines, plus the limits such as the texture size. Lists must have the length a query is
    // expected to write: four for colours and the viewport, two for the polygon mode. The stencil
    // masks are -1, meaning all bits set, to match the signed form the mask functions store.
    values = {
        {GL_DEPTH_CLEAR_VALUE, {1}},
        {GL_DEPTH_FUNC, {GL_LESS}},
        {GL_DEPTH_WRITEMASK, {1}},
        {GL_STENCIL_CLEAR_VALUE, {0}},
        {GL_STENCIL_WRITEMASK, {-1}},
        {GL_STENCIL_BACK_WRITEMASK, {-1}},
        {GL_STENCIL_FAIL, {GL_KEEP}},
        {GL_STENCIL_PASS_DEPTH_FAIL, {GL_KEEP}},
        {GL_STENCIL_PASS_DEPTH_PASS, {GL_KEEP}},
        {GL_STENCIL_BACK_FAIL, {GL_KEEP}},
        {GL_STENCIL_BACK_PASS_DEPTH_FAIL, {GL_KEEP}},
        {GL_STENCIL_BACK_PASS_DEPTH_PASS, {GL_KEEP}},
        {GL_STENCIL_FUNC, {GL_ALWAYS}},
        {GL_STENCIL_BACK_FUNC, {GL_ALWAYS}},
        {GL_STENCIL_REF, {0}},
        {GL_STENCIL_BACK_REF, {0}},
        {GL_STENCIL_VALUE_MASK, {-1}},
        {GL_STENCIL_BACK_VALUE_MASK, {-1}},
        {GL_POLYGON_MODE, {GL_FILL, GL_FILL}},
        {GL_COLOR_CLEAR_VALUE, {0, 0, 0, 0}},
        {GL_COLOR_WRITEMASK, {1, 1, 1, 1}},
        {GL_CULL_FACE_MODE, {GL_BACK}},
        {GL_POLYGON_OFFSET_FACTOR, {0}},
        {GL_POLYGON_OFFSET_UNITS, {0}},
        {GL_LINE_WIDTH, {1}},
        {GL_BLEND_SRC, {GL_ONE}},
        {GL_BLEND_DST, {GL_ZERO}},
        {GL_BLEND_SRC_RGB, {GL_ONE}},
        {GL_BLEND_DST_RGB, {GL_ZERO}},
        {GL_BLEND_SRC_ALPHA, {GL_ONE}},
        {GL_BLEND_DST_ALPHA, {GL_ZERO}},
        {GL_BLEND_EQUATION_RGB, {GL_FUNC_ADD}},
        {GL_BLEND_EQUATION_ALPHA, {GL_FUNC_ADD}},
        {GL_BLEND_COLOR, {0, 0, 0, 0}},
        {GL_ACTIVE_TEXTURE, {GL_TEXTURE0}},
        {GL_FRAMEBUFFER_BINDING, {0}},
        {GL_CURRENT_PROGRAM, {0}},
        {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, {192}},
        {GL_MAX_TEXTURE_SIZE, {16384}},
        {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, {16}},
        {GL_VIEWPORT, {0, 0, 0, 0}},
    };
    // Dithering and multisampling are the two capabilities that are on in a fresh GL context; all
    // others read as off because they have no entry.
    enabled = {{GL_DITHER, true}, {GL_MULTISAMPLE, true}};
    strings = {{GL_VENDOR, "Mesa"},
               {GL_RENDERER, "llvmpipe (LLVM 15.0.6, 256 bits)"},
               {GL_VERSION, "4.5 (Compatibility Profile) Mesa 22.3.6"},
               {GL_EXTENSIONS, ""}};
    RenderDriver::reset();
    // Installed after the state, flags and strings are filled, so that any query made through the
    // table already finds its answers.
    RenderDriver::setGLFunctions(RecordingCalls::table());
    RenderDriver::setDebugGroupHook(
        [this](const std::string* label) { debugGroups.push_back(label ? *label : std::string()); });
}

RecordingGL::~RecordingGL()
{
    // The order matters. The hook goes first because it points to this object. The driver is reset
    // while the table and sActive are still in place, so that GL calls made during the reset still
    // have somewhere to go. Only then is the table emptied, and the pointer is cleared last.
    RenderDriver::setDebugGroupHook(nullptr);
    RenderDriver::reset();
    RenderDriver::setGLFunctions(GLFunctions{});
    sActive = nullptr;
}

// May only be called while an instance is alive, since the pointer is used unchecked.
RecordingGL& RecordingGL::active()
{
    return *sActive;
}

double RecordingGL::value(GLenum name, size_t index) const
{
    const auto found = values.find(name);
    // An unknown name or an index past the end gives 0.0 instead of failing: for GL_VIEWPORT,
    // index 2 is the width and index 4 is 0.0. Texture bindings are not kept in this map and have
    // to be read from textureBindings.
    return found == values.end() || index >= found->second.size() ? 0.0 : found->second[index];
}

int RecordingGL::count(const std::string& name) const
{
    int n = 0;
    for (const GLCall& call : calls)
        n += call.name == name ? 1 : 0;
    return n;
}

// One entry for each matching call, in call order, so the last element belongs to the latest call.
// The result is empty if the call was never made.
std::vector<std::string> RecordingGL::argsOf(const std::string& name) const
{
    std::vector<std::string> args;
    for (const GLCall& call : calls)
        if (call.name == name)
            args.push_back(call.args);
    return args;
}

std::vector<GLCall> RecordingGL::changes() const
{
    std::vector<GLCall> result;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // "glGetIntegerv" is dropped while "glGenTextures" stays. Other queries, such as glIsTexture
    // and glCheckFramebufferStatus, do not match it and stay in the list.
    for (const GLCall& call : calls)
        if (call.name.rfind("glGet", 0) != 0 && call.name != "glIsEnabled")
            result.push_back(call);
    return result;
}

std::string RecordingGL::trace() const
{
    std::string text;
    for (const GLCall& call : calls)
        text += call.name + "(" + call.args + ")\n";
    return text;
}
} // namespace rendertest
