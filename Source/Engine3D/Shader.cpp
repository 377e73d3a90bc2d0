/*
 * Turns GLSL text, given directly or read from a package entry, into a compiled GL shader object.
 * The constructor only prepares the source; GL is first touched in compile, which needs a current
 * context, as does the destructor once a GL object exists. setSource clears the compiled state so
 * that the next compile does its work again.
 */
#include "Engine3D/Shader.h"

#include "Engine3D/GLFunctions.h"
#include "Platform/PackageFile.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace engine3D
{
const char* const Shader::kPrologue = "#version 120\n\n#define CBX_OPENGL\n\n#define lowp\n#define mediump\n#define highp\n";

namespace
{
std::string withPrologue(const std::string& text)
{
    return text.empty() ? text : Shader::kPrologue + text;
}
} // namespace

bool Shader::readPackageText(const std::string& path, std::string& text)
{
    platform::PackageFile file;
    if (!file.open(path, false) || !file.readAll(text))
    {
        text.clear();
        return false;
    }
    return true;
}

Shader::Shader(uint32_t type, const std::string& text, bool textIsPath, const std::string& label) : mType(type)
{
    std::string source;
    if (textIsPath)
    {
        mPath = text;
        mReadFromPackage = true;
        // A failed read leaves the source empty, and compile then returns false without logging.
        readPackageText(text, source);
    }
    else
    {
        mPath = label + (type == kVertexShader ? ".vsh" : ".fsh");
        source = text;
    }
    mSource = withPrologue(source);
}

Shader::~Shader()
{
    if (mGLName != 0)
    {
        gl().deleteShader(mGLName);
    }
}

bool Shader::compile()
{
    if (mCompiled || mSource.empty())
    {
        return mCompiled;
    }
    const GLFunctions& f = gl();
    // The GL object survives setSource, so a recompile keeps the same name.
    if (mGLName == 0)
    {
        mGLName = f.createShader(mType);
    }
    const GLchar* text = mSource.c_str();
    f.shaderSource(mGLName, 1, &text, nullptr);
    f.compileShader(mGLName);
    GLint status = 0;
    f.getShaderiv(mGLName, GL_COMPILE_STATUS, &status);
    mCompiled = status != 0;
    if (!mCompiled)
    {
        // Without this line a broken shader only shows as objects drawn
        // with no program at all.
        GLint length = 0;
        f.getShaderiv(mGLName, GL_INFO_LOG_LENGTH, &length);
        std::vector<GLchar> log(size_t(std::max(length, 1)), '\0');
        f.getShaderInfoLog(mGLName, GLsizei(log.size()), nullptr, log.data());
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[Shader::compile] %s does not compile: %s", mPath.c_str(),
                       log.data());
    }
    return mCompiled;
}

void Shader::setSource(const std::string& text)
{
    mCompiled = false;
    mSource = withPrologue(text);
}
} // namespace engine3D
