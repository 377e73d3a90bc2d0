/*
 * Describes OpenGL as a plain struct of function pointers, so that a call reads gl().clear(mask)
 * and whoever installs the table decides where it goes. The aliases are built-in types of the
 * widths GL uses, which keeps the signatures compatible with the driver's. The members have no
 * initialisers, so a table must be value-initialised for its unfilled entries to be null, and
 * calling a null entry is undefined behaviour. gl() hands out a const reference, so callers cannot
 * replace an entry through it. Many entries act on the object currently bound, so the order of
 * calls matters.
 */
#pragma once

#include <cstddef>

namespace engine3D
{
// OpenGL's basic types, declared here so that the table can be used without
// GL's own headers (GLEW's header and Qt's OpenGL headers do not mix).
using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLdouble = double;
using GLubyte = unsigned char;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// The OpenGL entry points the engine calls, one member per function, named
// after the function without its "gl" prefix. Every GL call of the engine goes
// through the table installed by RenderDriver (loadGL fills it from the
// current context); tests install a recording table instead.
struct GLFunctions
{
    // Queries.
    GLenum (*getError)();
    // The string belongs to GL and must not be freed; an invalid name gives null.
    const GLubyte* (*getString)(GLenum name);
    const GLubyte* (*getStringi)(GLenum name, GLuint index);
    // Writes as many values as the name has, without knowing the array's size: a viewport query,
    // for instance, needs room for four.
    void (*getIntegerv)(GLenum name, GLint* values);
    void (*getFloatv)(GLenum name, GLfloat* values);
    void (*getBooleanv)(GLenum name, GLboolean* values);
    GLboolean (*isEnabled)(GLenum capability);

    // Fixed-function state.
    void (*enable)(GLenum capability);
    void (*disable)(GLenum capability);
    void (*depthFunc)(GLenum function);
    // The flag also governs clear: while depth writes are off, clearing the depth buffer changes
    // nothing.
    void (*depthMask)(GLboolean flag);
    void (*colorMask)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
    void (*polygonMode)(GLenum face, GLenum mode);
    void (*clearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void (*clearDepth)(GLdouble depth);
    void (*clearStencil)(GLint value);
    void (*cullFace)(GLenum mode);
    void (*polygonOffset)(GLfloat factor, GLfloat units);
    void (*lineWidth)(GLfloat width);
    void (*blendFunc)(GLenum source, GLenum destination);
    void (*blendFuncSeparate)(GLenum sourceRGB, GLenum destinationRGB, GLenum sourceAlpha,
                              GLenum destinationAlpha);
    void (*blendEquationSeparate)(GLenum modeRGB, GLenum modeAlpha);
    void (*blendColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    void (*stencilFuncSeparate)(GLenum face, GLenum function, GLint reference, GLuint mask);
    void (*stencilOpSeparate)(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass);
    void (*stencilMaskSeparate)(GLenum face, GLuint mask);
    void (*viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
    // Sets how rows are laid out in client memory for uploads and readbacks. With the default
    // alignment of 4, a row of five 3-byte pixels takes 16 bytes, not 15.
    void (*pixelStorei)(GLenum name, GLint value);
    // Obeys the scissor box and the write masks but not the viewport.
    void (*clear)(GLbitfield mask);
    void (*finish)();
    void (*readPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);

    // Textures.
    void (*activeTexture)(GLenum unit);
    // Reserves names; a texture object exists once its name is first bound, and isTexture answers
    // false until then.
    void (*genTextures)(GLsizei count, GLuint* names);
    void (*deleteTextures)(GLsizei count, const GLuint* names);
    void (*bindTexture)(GLenum target, GLuint texture);
    // Null pixels allocate storage with undefined contents, provided that no pixel unpack buffer
    // is bound; with one bound, the pointer is a byte offset into it.
    void (*texImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                       GLint border, GLenum format, GLenum type, const void* pixels);
    void (*texImage2DMultisample)(GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width,
                                  GLsizei height, GLboolean fixedSampleLocations);
    void (*texParameteri)(GLenum target, GLenum name, GLint value);
    void (*texParameterf)(GLenum target, GLenum name, GLfloat value);
    void (*texSubImage2D)(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                          GLenum format, GLenum type, const void* pixels);
    // The size must be exactly what the format needs for these dimensions. Formats with 4x4 blocks
    // round up, so a 5x5 image takes four blocks.
    void (*compressedTexImage2D)(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                 GLsizei height, GLint border, GLsizei size, const void* data);
    void (*getCompressedTexImage)(GLenum target, GLint level, void* data);
    void (*generateMipmap)(GLenum target);
    void (*hint)(GLenum target, GLenum mode);
    GLboolean (*isTexture)(GLuint texture);

    // Framebuffers and renderbuffers.
    void (*genFramebuffers)(GLsizei count, GLuint* names);
    void (*deleteFramebuffers)(GLsizei count, const GLuint* names);
    void (*bindFramebuffer)(GLenum target, GLuint framebuffer);
    void (*framebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                 GLint level);
    void (*framebufferRenderbuffer)(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                    GLuint renderbuffer);
    GLenum (*checkFramebufferStatus)(GLenum target);
    // Takes corner coordinates, not sizes, so swapping two of them mirrors the image. It copies
    // from the read framebuffer to the draw framebuffer, which are bound separately.
    void (*blitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                            GLint dstY1, GLbitfield mask, GLenum filter);
    void (*readBuffer)(GLenum buffer);
    void (*drawBuffers)(GLsizei count, const GLenum* buffers);
    void (*genRenderbuffers)(GLsizei count, GLuint* names);
    void (*deleteRenderbuffers)(GLsizei count, const GLuint* names);
    void (*bindRenderbuffer)(GLenum target, GLuint renderbuffer);
    void (*renderbufferStorage)(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height);
    void (*renderbufferStorageMultisample)(GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width,
                                           GLsizei height);

    // Shaders and programs.
    GLuint (*createShader)(GLenum type);
    // A shader still attached to a program is just flagged, and goes once it is detached or the
    // program is deleted.
    void (*deleteShader)(GLuint shader);
    // GL copies the texts. Null lengths mean that the strings are null-terminated.
    void (*shaderSource)(GLuint shader, GLsizei count, const GLchar* const* texts, const GLint* lengths);
    void (*compileShader)(GLuint shader);
    void (*getShaderiv)(GLuint shader, GLenum name, GLint* value);
    void (*getShaderInfoLog)(GLuint shader, GLsizei size, GLsizei* length, GLchar* log);
    GLuint (*createProgram)();
    void (*deleteProgram)(GLuint program);
    GLboolean (*isProgram)(GLuint program);
    void (*attachShader)(GLuint program, GLuint shader);
    void (*detachShader)(GLuint program, GLuint shader);
    // Takes effect at the next linkProgram, so it must come before linking.
    void (*bindAttribLocation)(GLuint program, GLuint index, const GLchar* name);
    void (*linkProgram)(GLuint program);
    void (*getProgramiv)(GLuint program, GLenum name, GLint* value);
    void (*getProgramInfoLog)(GLuint program, GLsizei size, GLsizei* length, GLchar* log);
    void (*getProgramBinary)(GLuint program, GLsizei size, GLsizei* length, GLenum* format, void* binary);
    // Gives -1 for a name that is not an active uniform; the uniform setters silently ignore that
    // location.
    GLint (*getUniformLocation)(GLuint program, const GLchar* name);
    GLint (*getAttribLocation)(GLuint program, const GLchar* name);
    void (*getUniformiv)(GLuint program, GLint location, GLint* values);
    void (*uniform1i)(GLint location, GLint value);
    void (*uniform1f)(GLint location, GLfloat value);
    void (*uniform1iv)(GLint location, GLsizei count, const GLint* values);
    void (*uniform1fv)(GLint location, GLsizei count, const GLfloat* values);
    void (*uniform2fv)(GLint location, GLsizei count, const GLfloat* values);
    void (*uniform2iv)(GLint location, GLsizei count, const GLint* values);
    // The count is in vectors, not floats: a count of 4 reads 12 floats. Like the other uniform
    // setters, it writes to the program in use.
    void (*uniform3fv)(GLint location, GLsizei count, const GLfloat* values);
    void (*uniform4fv)(GLint location, GLsizei count, const GLfloat* values);
    // Column-major matrices go in with transpose false.
    void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values);
    void (*useProgram)(GLuint program);

    // Buffers, vertex arrays and drawing.
    void (*genBuffers)(GLsizei count, GLuint* names);
    void (*deleteBuffers)(GLsizei count, const GLuint* names);
    GLboolean (*isBuffer)(GLuint buffer);
    void (*bindBuffer)(GLenum target, GLuint buffer);
    void (*bufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void (*getBufferSubData)(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
    // Null on failure. The pointer is valid until unmapBuffer, which must come before the buffer
    // is used for drawing.
    void* (*mapBuffer)(GLenum target, GLenum access);
    // False means that the contents were lost while mapped and have to be written again.
    GLboolean (*unmapBuffer)(GLenum target);
    void (*genVertexArrays)(GLsizei count, GLuint* names);
    void (*deleteVertexArrays)(GLsizei count, const GLuint* names);
    GLboolean (*isVertexArray)(GLuint array);
    void (*bindVertexArray)(GLuint array);
    void (*enableVertexAttribArray)(GLuint index);
    void (*disableVertexAttribArray)(GLuint index);
    // With a buffer bound to the array target, the pointer is a byte offset into it, and that
    // buffer is remembered for the attribute. A stride of 0 means tightly packed.
    void (*vertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer);
    // The count is in indices, so two separate triangles take 6. With an element buffer bound, the
    // last argument is a byte offset into it.
    void (*drawElements)(GLenum mode, GLsizei count, GLenum type, const void* indices);

    // Screen-space transforms and occlusion queries.
    void (*uniformMatrix3fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values);
    void (*genQueries)(GLsizei count, GLuint* names);
    void (*deleteQueries)(GLsizei count, const GLuint* names);
    void (*beginQuery)(GLenum target, GLuint query);
    void (*endQuery)(GLenum target);
    // Asking for the result itself waits until the GPU has it; asking for availability first
    // avoids the stall.
    void (*getQueryObjectuiv)(GLuint query, GLenum name, GLuint* value);
};

// The installed table. Empty (every entry null) until RenderDriver::loadGL
// succeeds or a table is installed with RenderDriver::setGLFunctions.
const GLFunctions& gl();
} // namespace engine3D
