#pragma once

#include <cstdint>

namespace engine3D
{
// The uniforms a program's location table holds, in table order; the first
// eight are samplers. ShaderProgram's name table lists each entry beside its
// name, and the build fails when the two part.
enum EShaderUniform : int32_t
{
    eShaderUniformTexture0,
    eShaderUniformTexture1,
    eShaderUniformTexture2,
    eShaderUniformCustomTexture0,
    eShaderUniformCustomTexture1,
    eShaderUniformCustomTexture2,
    eShaderUniformCustomTexture3,
    eShaderUniformCustomTexture4,
    eShaderUniformLights,
    eShaderUniformLightCount,
    eShaderUniformEyePosition,
    eShaderUniformCustom0,
    eShaderUniformCustom1,
    eShaderUniformCustom2,
    eShaderUniformCustom3,
    eShaderUniformCustom4,
    eShaderUniformCustom5,
    eShaderUniformCustom6,
    eShaderUniformCustom7,
    eShaderUniformCustom8,
    eShaderUniformCustom9,
    eShaderUniformViewProjectionMatrix,
    eShaderUniformModelMatrices,
    eShaderUniformAmbientColor,
    eShaderUniformDiffuseColor,
    eShaderUniformOverlayColor,
    eShaderUniformAmbientRatio,
    eShaderUniformModelMatrix,
    eShaderUniformShininess,
    eShaderUniformSpecularColor,
    eShaderUniformShadowMaps,
    eShaderUniformShadowIntensities,
    eShaderUniformShadowCosTheta,
    eShaderUniformShadowLightTypes,
    eShaderUniformShadowMatrices,
    eShaderUniformShadowLightVectors,
    eShaderUniformShadowBaseBiases,
    eShaderUniformShadowAttenuations,
    eShaderUniformSunLightColor,
    eShaderUniformSunLightDirection,
    eShaderUniformSunLightAmbientRatio,
    eShaderUniformShadowIndirectionCubeMaps,
    eShaderUniformHighlightColor,
    eShaderUniformObjectIdColor,
    eShaderUniformEyeAt,
    eShaderUniformEnvLightFactor,
    eShaderUniformCount
};
} // namespace engine3D
