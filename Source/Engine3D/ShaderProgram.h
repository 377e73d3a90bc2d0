#pragma once

#include <cstdint>

namespace engine3D
{
class Shader;

// A linked GLSL program with the locations of its named uniforms and the
// mask of the vertex attributes it reads. Without a linked program the GL
// name is 0, every location reads kNoLocation and the attribute mask is 0.
class ShaderProgram
{
public:
    static constexpr int32_t kUniformCount = 46;
    // A uniform the program does not have.
    static constexpr int32_t kNoLocation = -2;

    // The uniform names in location-table order ("u_texture0" ... "u_envLightFactor");
    // the first eight are samplers. Empty outside 0..45.
    static const char* uniformName(int32_t index);

    // The empty program: no shaders, no GL program.
    ShaderProgram();
    virtual ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    uint32_t getGLName() const { return mGLName; }
    Shader* getVertexShader() const { return mVertexShader; }
    Shader* getFragmentShader() const { return mFragmentShader; }
    int32_t getUniformLocation(int32_t index) const { return mUniformLocations[index]; }
    uint32_t getAttributeMask() const { return mAttributeMask; }
    bool ownsShaders() const { return mOwnsShaders; }

private:
    uint32_t mGLName = 0;
    Shader* mVertexShader = nullptr;
    Shader* mFragmentShader = nullptr;
    int32_t mUniformLocations[kUniformCount];
    uint32_t mAttributeMask = 0;
    bool mOwnsShaders = false;
};
} // namespace engine3D
