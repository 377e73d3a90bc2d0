#include "Engine3D/ShaderProgram.h"

#include <algorithm>

namespace engine3D
{
namespace
{
const char* const kUniformNames[ShaderProgram::kUniformCount] = {
    "u_texture0",           "u_texture1",          "u_texture2",
    "u_customTexture0",     "u_customTexture1",    "u_customTexture2",
    "u_customTexture3",     "u_customTexture4",    "u_lights",
    "u_lightCount",         "u_eyePosition",       "u_custom0",
    "u_custom1",            "u_custom2",           "u_custom3",
    "u_custom4",            "u_custom5",           "u_custom6",
    "u_custom7",            "u_custom8",           "u_custom9",
    "u_viewProjectionMatrix", "u_modelMatrices",   "u_ambientColor",
    "u_diffuseColor",       "u_overlayColor",      "u_ambientRatio",
    "u_modelMatrix",        "u_shininess",         "u_specularColor",
    "u_shadowMaps",         "u_shadowIntensities", "u_shadowCosTheta",
    "u_shadowLightTypes",   "u_CPS_to_LPS_matrices", "u_shadowLightVectors",
    "u_shadowBaseBiases",   "u_shadowAttenuations", "u_sunLightColor",
    "u_sunLightDirection",  "u_sunLightAmbientRatio", "u_shadowIndirectionCubeMaps",
    "u_highlightColor",     "u_objectIdColor",     "u_eyeAt",
    "u_envLightFactor",
};
} // namespace

const char* ShaderProgram::uniformName(int32_t index)
{
    return index >= 0 && index < kUniformCount ? kUniformNames[index] : "";
}

ShaderProgram::ShaderProgram()
{
    std::fill(mUniformLocations, mUniformLocations + kUniformCount, kNoLocation);
}

ShaderProgram::~ShaderProgram() = default;
} // namespace engine3D
