#pragma once

#include "Engine3D/LightingKey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace engine3D
{
class Material;
class Shader;
class ShaderProgram;

// Shares shaders and programs for the whole process: each distinct shader
// text is compiled once, each distinct pair of shaders and each lighting
// variant is linked once. Reference counts are kept but reaching 0 deletes
// nothing; everything lives until the process ends.
class ShaderProgramManager
{
public:
    static ShaderProgramManager& getInstance();

    // The shared program of two texts (package paths with textsArePaths);
    // counts a reference.
    ShaderProgram* acquire(const std::string& vertexText, const std::string& fragmentText, bool textsArePaths,
                           const std::string& label);
    // The shared program over the shaders of an existing program; counts a reference.
    ShaderProgram* acquireFromShaders(const ShaderProgram& program);
    // acquire with the two package paths ("Shader/DiffuseColor.vsh"),
    // resolved through the resource locator.
    ShaderProgram* acquireFromPaths(const std::string& vertexPath, const std::string& fragmentPath);
    // The lighting variant of the material, mask and the render engine's
    // options; with a program to rebuild, that program gets the variant's
    // texts and is relinked instead.
    ShaderProgram* acquireLightingProgram(const Material& material, int32_t autoSelectionMask,
                                          ShaderProgram* rebuild);
    // Counts a reference down (never below 0).
    void release(const ShaderProgram& program);

    int getReferenceCount(const ShaderProgram& program) const;
    int getLightingReferenceCount(const LightingKey& key) const;

    // Builds every lighting variant again on its next acquisition, from the
    // lighting files found then (tests that mount other files start here).
    // The variants handed out so far stay valid, as nothing is ever deleted,
    // but are neither shared nor counted any more.
    void forgetLightingPrograms();

private:
    // One side of a shader pair: the GL shader name, or, for a shader without
    // one (missing or empty text), its path and source, so that two
    // different missing shaders never share a program.
    struct ShaderKey
    {
        uint32_t name;
        std::string text;
        bool operator<(const ShaderKey& o) const { return std::tie(name, text) < std::tie(o.name, o.text); }
    };
    using PairKey = std::pair<ShaderKey, ShaderKey>;
    static ShaderKey keyOf(const Shader* shader);
    static PairKey keyOf(const ShaderProgram& program);
    Shader* shaderFor(std::map<std::string, std::unique_ptr<Shader>>& shaders, uint32_t type,
                      const std::string& text, bool textIsPath, const std::string& label);

    std::map<PairKey, std::unique_ptr<ShaderProgram>> mPrograms;
    std::map<PairKey, int> mProgramCounts;
    std::map<LightingKey, std::unique_ptr<ShaderProgram>> mLightingPrograms;
    std::map<LightingKey, int> mLightingCounts;
    std::vector<std::unique_ptr<ShaderProgram>> mForgottenLightingPrograms;
    std::map<std::string, std::unique_ptr<Shader>> mVertexShaders;
    std::map<std::string, std::unique_ptr<Shader>> mFragmentShaders;
};
} // namespace engine3D
