/*
 * Puts a recording layer between the render driver and a real table of GL functions. The
 * constructor keeps a copy of the target table and hands the driver a second table whose listed
 * entries are generated forwarders. Each forwarder notes its GL name and arguments in the live
 * object's call list, then passes the call on to the target, so rendering goes on as before.
 * Forwarders are plain functions without an object, so they reach the recorder and the target
 * through two file-wide statics; this allows one ForwardingGL at a time. The destructor gives the
 * driver its target table back.
 */
#include "ForwardingGL.h"

#include "Engine3D/RenderDriver.h"

#include <cctype>
#include <sstream>
#include <type_traits>

namespace gltest
{
namespace
{
ForwardingGL* sActive = nullptr;
engine3D::GLFunctions sTarget{};

template <typename T>
std::string text(T value)
{
    // Pointers are all written alike, since addresses differ from run to run and would make traces
    // impossible to compare.
    if constexpr (std::is_pointer_v<T>)
    {
        return "p";
    }
    else
    {
        std::ostringstream out;
        // The unary plus promotes byte-sized types to int: a GLboolean of 1 is written as "1", not
        // as the control character with that code.
        out << +value;
        return out.str();
    }
}

// The name of the table entry a forwarder stands for.
template <auto Member>
struct EntryName
{
    // One string per table member, filled in by the ForwardingGL constructor; until then it is
    // empty.
    static std::string value;
};
template <auto Member>
std::string EntryName<Member>::value;

// "bindTexture" gives "glBindTexture".
std::string functionName(std::string member)
{
    member[0] = char(std::toupper(static_cast<unsigned char>(member[0])));
    return "gl" + member;
}

template <typename Entry>
struct Forward;

// Splits an entry's type into result and parameters, so that call gets exactly the signature the
// table expects and can be stored there.
template <typename R, typename... A>
struct Forward<R (*engine3D::GLFunctions::*)(A...)>
{
    template <auto Member>
    static R call(A... args)
    {
        // Recorded before forwarding, in call order. With no live recorder the call still goes
        // through, just untraced.
        if (sActive)
            sActive->calls.push_back({EntryName<Member>::value, {text(args)...}});
        return (sTarget.*Member)(args...);
    }
};

// Every entry of the table, by member name.
#define HD_GL_ENTRIES \
    X(getError) \
    X(getString) \
    X(getStringi) \
    X(getIntegerv) \
    X(getFloatv) \
    X(getBooleanv) \
    X(isEnabled) \
    X(enable) \
    X(disable) \
    X(depthFunc) \
    X(depthMask) \
    X(colorMask) \
    X(polygonMode) \
    X(clearColor) \
    X(clearDepth) \
    X(clearStencil) \
    X(cullFace) \
    X(polygonOffset) \
    X(lineWidth) \
    X(blendFunc) \
    X(blendFuncSeparate) \
    X(blendEquationSeparate) \
    X(blendColor) \
    X(stencilFuncSeparate) \
    X(stencilOpSeparate) \
    X(stencilMaskSeparate) \
    X(viewport) \
    X(scissor) \
    X(pixelStorei) \
    X(clear) \
    X(finish) \
    X(readPixels) \
    X(activeTexture) \
    X(genTextures) \
    X(deleteTextures) \
    X(bindTexture) \
    X(texImage2D) \
    X(texImage2DMultisample) \
    X(texParameteri) \
    X(texParameterf) \
    X(texSubImage2D) \
    X(compressedTexImage2D) \
    X(getCompressedTexImage) \
    X(generateMipmap) \
    X(hint) \
    X(isTexture) \
    X(genFramebuffers) \
    X(deleteFramebuffers) \
    X(bindFramebuffer) \
    X(framebufferTexture2D) \
    X(framebufferRenderbuffer) \
    X(checkFramebufferStatus) \
    X(blitFramebuffer) \
    X(readBuffer) \
    X(drawBuffers) \
    X(genRenderbuffers) \
    X(deleteRenderbuffers) \
    X(bindRenderbuffer) \
    X(renderbufferStorage) \
    X(renderbufferStorageMultisample) \
    X(createShader) \
    X(deleteShader) \
    X(shaderSource) \
    X(compileShader) \
    X(getShaderiv) \
    X(getShaderInfoLog) \
    X(createProgram) \
    X(deleteProgram) \
    X(isProgram) \
    X(attachShader) \
    X(detachShader) \
    X(bindAttribLocation) \
    X(linkProgram) \
    X(getProgramiv) \
    X(getProgramInfoLog) \
    X(getProgramBinary) \
    X(getUniformLocation) \
    X(getAttribLocation) \
    X(getUniformiv) \
    X(uniform1i) \
    X(uniform1f) \
    X(uniform1iv) \
    X(uniform1fv) \
    X(uniform2fv) \
    X(uniform2iv) \
    X(uniform3fv) \
    X(uniform4fv) \
    X(uniformMatrix4fv) \
    X(useProgram) \
    X(genBuffers) \
    X(deleteBuffers) \
    X(isBuffer) \
    X(bindBuffer) \
    X(bufferData) \
    X(getBufferSubData) \
    X(mapBuffer) \
    X(unmapBuffer) \
    X(genVertexArrays) \
    X(deleteVertexArrays) \
    X(isVertexArray) \
    X(bindVertexArray) \
    X(enableVertexAttribArray) \
    X(disableVertexAttribArray) \
    X(vertexAttribPointer) \
    X(drawElements)
} // namespace

ForwardingGL::ForwardingGL(const engine3D::GLFunctions& target)
{
    sTarget = target;
    // Starts from a full copy, so an entry left out of the list would still work but go
    // unrecorded.
    engine3D::GLFunctions table = target;
#define X(member)                                                                                          \
    EntryName<&engine3D::GLFunctions::member>::value = functionName(#member);                              \
    table.member = &Forward<decltype(&engine3D::GLFunctions::member)>::call<&engine3D::GLFunctions::member>;
    HD_GL_ENTRIES
#undef X
    sActive = this;
    engine3D::RenderDriver::setGLFunctions(table);
}

ForwardingGL::~ForwardingGL()
{
    engine3D::RenderDriver::setGLFunctions(sTarget);
    sActive = nullptr;
}

std::vector<TracedCall> ForwardingGL::changes() const
{
    std::vector<TracedCall> result;
    for (const TracedCall& call : calls)
    {
        // Queries are dropped by prefix: glGetError goes, while glGenTextures stays, as does
        // glReadPixels.
        if (call.name.rfind("glGet", 0) != 0 && call.name.rfind("glIs", 0) != 0 &&
            call.name.rfind("glCheck", 0) != 0)
            result.push_back(call);
    }
    return result;
}

int ForwardingGL::count(const std::string& name) const
{
    // Matches the full GL name, so "glClear" does not count glClearColor, and "clear" finds
    // nothing.
    int n = 0;
    for (const TracedCall& call : calls)
        n += call.name == name ? 1 : 0;
    return n;
}
} // namespace gltest
