/*
 * Hands out shader programs that several users share, and keeps them in maps for reuse. The
 * general path compiles the two texts first and then finds the program by a key read from the
 * compiled shaders, so the compile has to come before the key. Lighting programs take a separate
 * path: their key is built from material, mask and render flags before any text is read, and a
 * miss reads two fixed files and puts generated defines in front. The counts are bookkeeping next
 * to the programs, and a count of 0 deletes nothing.
 */
#include "Engine3D/ShaderProgramManager.h"

#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

namespace engine3D
{
namespace
{
const char* const kLightingVertexPath = "/Shader/Lighting.vsh";
const char* const kLightingFragmentPath = "/Shader/Lighting.fsh";

// Without a resource locator the path comes back unchanged.
std::string resolved(const std::string& path)
{
    platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? locator->resolvePath(path) : path;
}
} // namespace

ShaderProgramManager& ShaderProgramManager::getInstance()
{
    // Never destroyed: programs stay valid until the process ends.
    static ShaderProgramManager* instance = new ShaderProgramManager;
    return *instance;
}

// A null shader gives the name 0 with an empty text, which differs from a shader that has neither
// path nor source, since that one still yields the line break.
ShaderProgramManager::ShaderKey ShaderProgramManager::keyOf(const Shader* shader)
{
    if (!shader)
    {
        return {0, std::string()};
    }
    if (shader->getGLName() != 0)
    {
        return {shader->getGLName(), std::string()};
    }
    // The line break keeps path and source apart: path "a" with source "bc" and path "ab" with
    // source "c" would otherwise both read "abc".
    return {0, shader->getPath() + '\n' + shader->getSource()};
}

ShaderProgramManager::PairKey ShaderProgramManager::keyOf(const ShaderProgram& program)
{
    return {keyOf(program.getVertexShader()), keyOf(program.getFragmentShader())};
}

Shader* ShaderProgramManager::shaderFor(std::map<std::string, std::unique_ptr<Shader>>& shaders, uint32_t type,
                                        const std::string& text, bool textIsPath, const std::string& label)
{
    // An unknown text inserts an empty slot, and the reference lets the new shader fill it without
    // a second lookup.
    std::unique_ptr<Shader>& shader = shaders[text];
    if (!shader)
    {
        shader = std::make_unique<Shader>(type, text, textIsPath, label);
    }
    // Has to run before the caller builds its key, because keyOf prefers the GL name over the
    // text.
    shader->compile();
    return shader.get();
}

ShaderProgram* ShaderProgramManager::acquire(const std::string& vertexText, const std::string& fragmentText,
                                             bool textsArePaths, const std::string& label)
{
    Shader* vertex = shaderFor(mVertexShaders, Shader::kVertexShader, vertexText, textsArePaths, label);
    Shader* fragment = shaderFor(mFragmentShaders, Shader::kFragmentShader, fragmentText, textsArePaths, label);
    const PairKey key{keyOf(vertex), keyOf(fragment)};
    // Counts hits and new programs alike, so the count is the number of acquisitions not yet
    // released.
    ++mProgramCounts[key];
    std::unique_ptr<ShaderProgram>& program = mPrograms[key];
    if (!program)
    {
        program = std::make_unique<ShaderProgram>(vertex, fragment);
    }
    return program.get();
}

// The new program borrows the shaders of the existing one, so they must outlive it. When a program
// already stands under the same pair of keys, that one is returned instead.
ShaderProgram* ShaderProgramManager::acquireFromShaders(const ShaderProgram& existing)
{
    const PairKey key = keyOf(existing);
    ++mProgramCounts[key];
    std::unique_ptr<ShaderProgram>& program = mPrograms[key];
    if (!program)
    {
        program = std::make_unique<ShaderProgram>(existing.getVertexShader(), existing.getFragmentShader());
    }
    return program.get();
}

ShaderProgram* ShaderProgramManager::acquireFromPaths(const std::string& vertexPath, const std::string& fragmentPath)
{
    // The leading slash turns "Shader/DiffuseColor.vsh" into "/Shader/DiffuseColor.vsh" before it
    // is resolved.
    return acquire(resolved("/" + vertexPath), resolved("/" + fragmentPath), true, std::string());
}

ShaderProgram* ShaderProgramManager::acquireLightingProgram(const Material& material, int32_t autoSelectionMask,
                                                            ShaderProgram* rebuild)
{
    const RenderEngine* engine = RenderEngine::instance();
    const uint32_t renderOptions = engine ? uint32_t(engine->getRenderFlags()) : 0u;
    const LightingKey key(material, autoSelectionMask, renderOptions);
    // Counted before the lookup, so hits, new variants and rebuilds all add one. release works on
    // the other count map and never lowers this one.
    ++mLightingCounts[key];
    // A rebuild skips the lookup because its purpose is to read the files again.
    if (!rebuild)
    {
        const auto found = mLightingPrograms.find(key);
        if (found != mLightingPrograms.end())
        {
            return found->second.get();
        }
    }
    const std::string defines = writeLightingDefines(
        material, autoSelectionMask, renderOptions, RenderDriver::hasExtension(RenderDriver::eMultipleRenderTargets));
    const std::string vertexPath = resolved(kLightingVertexPath);
    const std::string fragmentPath = resolved(kLightingFragmentPath);
    std::string vertexText;
    std::string fragmentText;
    Shader::readPackageText(vertexPath, vertexText);
    Shader::readPackageText(fragmentPath, fragmentText);
    // An empty file counts as missing, just like an unreadable one.
    const bool found = !vertexText.empty() && !fragmentText.empty();
    if (!found)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "[ShaderProgramManager::acquireLightingProgram] cannot read the lighting shaders %s and %s",
                       vertexPath.c_str(), fragmentPath.c_str());
    }
    // The program object stays the same, so pointers to it remain valid. It must have both
    // shaders, their sources must be set before relink, and it is not entered in the lighting map
    // here.
    if (rebuild)
    {
        rebuild->getVertexShader()->setSource(found ? defines + vertexText : vertexText);
        rebuild->getFragmentShader()->setSource(found ? defines + fragmentText : fragmentText);
        rebuild->relink();
        return rebuild;
    }
    // Reached only after the lookup missed, so the assignment below never replaces a program that
    // somebody holds.
    std::unique_ptr<ShaderProgram>& program = mLightingPrograms[key];
    if (found)
    {
        program = std::make_unique<ShaderProgram>(defines + vertexText, defines + fragmentText, false, "Lighting");
    }
    else
    {
        // The failed variant is stored too: later calls with the same key get it back without
        // reading the files, until forgetLightingPrograms empties the map.
        program = std::make_unique<ShaderProgram>(vertexText, fragmentText, false, "Source_Lighting");
    }
    return program.get();
}

void ShaderProgramManager::release(const ShaderProgram& program)
{
    // Uses find so that a program never acquired here adds no entry.
    const auto found = mProgramCounts.find(keyOf(program));
    if (found != mProgramCounts.end() && found->second > 0)
    {
        --found->second;
    }
}

void ShaderProgramManager::forgetLightingPrograms()
{
    // Ownership moves to the forgotten list before the clear, which would otherwise destroy
    // programs that callers still point to.
    for (auto& entry : mLightingPrograms)
        mForgottenLightingPrograms.push_back(std::move(entry.second));
    mLightingPrograms.clear();
    mLightingCounts.clear();
}

int ShaderProgramManager::getReferenceCount(const ShaderProgram& program) const
{
    const auto found = mProgramCounts.find(keyOf(program));
    return found == mProgramCounts.end() ? 0 : found->second;
}

int ShaderProgramManager::getLightingReferenceCount(const LightingKey& key) const
{
    const auto found = mLightingCounts.find(key);
    return found == mLightingCounts.end() ? 0 : found->second;
}
} // namespace engine3D
