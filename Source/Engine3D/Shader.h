#pragma once

#include <cstdint>
#include <string>

namespace engine3D
{
// One GLSL shader object. Every non-empty text is compiled behind the same
// prologue (GLSL 1.20, CBX_OPENGL defined, precision qualifiers defined away).
class Shader
{
public:
    static constexpr uint32_t kVertexShader = 0x8B31;   // GL_VERTEX_SHADER
    static constexpr uint32_t kFragmentShader = 0x8B30; // GL_FRAGMENT_SHADER
    static const char* const kPrologue;

    // With textIsPath, the source is the whole package entry at text (empty
    // when it cannot be read) and the path is text; otherwise the source is
    // text and the path is label + ".vsh" or ".fsh" by type.
    Shader(uint32_t type, const std::string& text, bool textIsPath, const std::string& label);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // The whole package entry at path; false (and an empty text) when it
    // cannot be read.
    static bool readPackageText(const std::string& path, std::string& text);

    // Compiles once; an empty source stays uncompiled without a GL object. A
    // failure logs the path and GL's information log at error level.
    bool compile();
    // Replaces the source (prologue added when non-empty); compile again.
    void setSource(const std::string& text);

    const std::string& getPath() const { return mPath; }
    const std::string& getSource() const { return mSource; }
    uint32_t getGLName() const { return mGLName; }
    uint32_t getType() const { return mType; }
    bool isCompiled() const { return mCompiled; }
    bool isReadFromPackage() const { return mReadFromPackage; }

private:
    std::string mPath;
    std::string mSource;
    uint32_t mGLName = 0;
    uint32_t mType;
    bool mCompiled = false;
    bool mReadFromPackage = false;
};
} // namespace engine3D
