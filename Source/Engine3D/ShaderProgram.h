#pragma once

#include "Engine3D/EShaderUniform.h"

#include <cstdint>
#include <string>

namespace engine3D
{
class Shader;

// A linked GLSL program with the locations of its named uniforms and the
// mask of the vertex attributes it reads. Without a linked program the GL
// name is 0, every location reads kNoLocation and the attribute mask is 0.
class ShaderProgram
{
public:
    static constexpr int32_t kUniformCount = eShaderUniformCount;
    // A uniform the program does not have.
    static constexpr int32_t kNoLocation = -2;

    // The uniform names in location-table order ("u_texture0" ... "u_envLightFactor");
    // the first eight are samplers. Empty outside 0..45.
    static const char* uniformName(int32_t index);

    // The empty program: no shaders, no GL program.
    ShaderProgram();
    // Creates its own two shaders from texts (package paths with
    // textsArePaths) and links them.
    ShaderProgram(const std::string& vertexText, const std::string& fragmentText, bool textsArePaths,
                  const std::string& label);
    // Links two shaders it does not own.
    ShaderProgram(Shader* vertexShader, Shader* fragmentShader);
    // Deletes the GL program (forgotten first by the render driver's state
    // records) and the shaders it owns.
    virtual ~ShaderProgram();

    // Links the pair unless it is already the linked pair. A fragment shader
    // takes part when it has a path or a source. False without a program; a
    // failure logs GL's information log at error level.
    bool link(Shader* vertexShader, Shader* fragmentShader);
    // Rebuilds the GL program in place after setSource on its shaders.
    bool relink();
    // Reads the uniform locations and the attribute mask of the linked
    // program, and gives each sampler its own texture unit. Leaves the
    // program bound.
    void fetchLocations();
    // Binds the program (0 without one).
    void bind() const;

    // The program-binary cache: one file that records, for every program
    // linked in this process and earlier ones on the same driver, the binary
    // GL gave for it with the two texts it came from. Entries are recorded
    // only; programs are always compiled from their texts. Both do nothing
    // when the driver offers no program binaries.
    //
    // Makes path the cache file and reads it: a missing or unreadable file,
    // one of kProgramCacheLimit bytes or more, or one written under another
    // driver (vendor, renderer or version) gives an empty cache. An empty
    // path turns the cache off.
    static void loadProgramCache(const std::string& path);
    // Appends the binary of the linked program to the cache and writes the
    // whole cache to its file. Nothing while no cache file was given.
    static void saveProgramCache(const ShaderProgram& program);
    static constexpr int32_t kProgramCacheLimit = 16000000;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    uint32_t getGLName() const { return mGLName; }
    Shader* getVertexShader() const { return mVertexShader; }
    Shader* getFragmentShader() const { return mFragmentShader; }
    int32_t getUniformLocation(int32_t index) const { return mUniformLocations[index]; }
    uint32_t getAttributeMask() const { return mAttributeMask; }
    bool ownsShaders() const { return mOwnsShaders; }

private:
    // Compiles the pair; false when a taking-part shader does not compile.
    bool compileShaders(bool& withFragment);
    // Attaches, binds the attribute names and links the existing GL program.
    bool attachAndLink(bool withFragment);
    void deleteProgram();

    uint32_t mGLName = 0;
    Shader* mVertexShader = nullptr;
    Shader* mFragmentShader = nullptr;
    int32_t mUniformLocations[kUniformCount];
    uint32_t mAttributeMask = 0;
    bool mOwnsShaders = false;
};
} // namespace engine3D
