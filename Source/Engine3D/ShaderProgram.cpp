/*
 * Builds a GL program from a vertex shader and an optional fragment shader and records where its
 * uniforms and attributes are. link and relink both compile the shaders, then attach and link them
 * in attachAndLink, which ends in fetchLocations on success. link starts from a fresh GL program,
 * while relink reuses the existing one. A GL name of 0 means that there is no program, and the
 * location table and attribute mask are then empty as well.
 */
#include "Engine3D/ShaderProgram.h"

#include "Engine3D/GLFunctions.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Shader.h"
#include "Engine3D/VertexFormat.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace engine3D
{
namespace
{
// Each uniform beside its name, in table order: an entry out of place or
// missing stops the build (the checks below).
struct UniformName
{
    EShaderUniform uniform;
    const char* name;
};
// The position in this table is also the index into mUniformLocations. The first eight entries
// must stay the texture samplers, because fetchLocations gives them texture units 0 to 7.
constexpr UniformName kUniformNames[] = {
    {eShaderUniformTexture0, "u_texture0"},
    {eShaderUniformTexture1, "u_texture1"},
    {eShaderUniformTexture2, "u_texture2"},
    {eShaderUniformCustomTexture0, "u_customTexture0"},
    {eShaderUniformCustomTexture1, "u_customTexture1"},
    {eShaderUniformCustomTexture2, "u_customTexture2"},
    {eShaderUniformCustomTexture3, "u_customTexture3"},
    {eShaderUniformCustomTexture4, "u_customTexture4"},
    {eShaderUniformLights, "u_lights"},
    {eShaderUniformLightCount, "u_lightCount"},
    {eShaderUniformEyePosition, "u_eyePosition"},
    {eShaderUniformCustom0, "u_custom0"},
    {eShaderUniformCustom1, "u_custom1"},
    {eShaderUniformCustom2, "u_custom2"},
    {eShaderUniformCustom3, "u_custom3"},
    {eShaderUniformCustom4, "u_custom4"},
    {eShaderUniformCustom5, "u_custom5"},
    {eShaderUniformCustom6, "u_custom6"},
    {eShaderUniformCustom7, "u_custom7"},
    {eShaderUniformCustom8, "u_custom8"},
    {eShaderUniformCustom9, "u_custom9"},
    {eShaderUniformViewProjectionMatrix, "u_viewProjectionMatrix"},
    {eShaderUniformModelMatrices, "u_modelMatrices"},
    {eShaderUniformAmbientColor, "u_ambientColor"},
    {eShaderUniformDiffuseColor, "u_diffuseColor"},
    {eShaderUniformOverlayColor, "u_overlayColor"},
    {eShaderUniformAmbientRatio, "u_ambientRatio"},
    {eShaderUniformModelMatrix, "u_modelMatrix"},
    {eShaderUniformShininess, "u_shininess"},
    {eShaderUniformSpecularColor, "u_specularColor"},
    {eShaderUniformShadowMaps, "u_shadowMaps"},
    {eShaderUniformShadowIntensities, "u_shadowIntensities"},
    {eShaderUniformShadowCosTheta, "u_shadowCosTheta"},
    {eShaderUniformShadowLightTypes, "u_shadowLightTypes"},
    {eShaderUniformShadowMatrices, "u_CPS_to_LPS_matrices"},
    {eShaderUniformShadowLightVectors, "u_shadowLightVectors"},
    {eShaderUniformShadowBaseBiases, "u_shadowBaseBiases"},
    {eShaderUniformShadowAttenuations, "u_shadowAttenuations"},
    {eShaderUniformSunLightColor, "u_sunLightColor"},
    {eShaderUniformSunLightDirection, "u_sunLightDirection"},
    {eShaderUniformSunLightAmbientRatio, "u_sunLightAmbientRatio"},
    {eShaderUniformShadowIndirectionCubeMaps, "u_shadowIndirectionCubeMaps"},
    {eShaderUniformHighlightColor, "u_highlightColor"},
    {eShaderUniformObjectIdColor, "u_objectIdColor"},
    {eShaderUniformEyeAt, "u_eyeAt"},
    {eShaderUniformEnvLightFactor, "u_envLightFactor"},
};
static_assert(sizeof kUniformNames / sizeof kUniformNames[0] == ShaderProgram::kUniformCount,
              "one name per uniform of the location table");

constexpr bool namesInTableOrder()
{
    for (int32_t i = 0; i < ShaderProgram::kUniformCount; ++i)
        if (kUniformNames[i].uniform != i)
            return false;
    return true;
}
static_assert(namesInTableOrder(), "the names follow the uniforms' order");
} // namespace

const char* ShaderProgram::uniformName(int32_t index)
{
    return index >= 0 && index < kUniformCount ? kUniformNames[index].name : "";
}

ShaderProgram::ShaderProgram()
{
    std::fill(mUniformLocations, mUniformLocations + kUniformCount, kNoLocation);
}

namespace
{
// A fragment shader is left out only when it has neither path nor source. An empty path gives a
// vertex-only program, whereas empty text with the label "sky" has the path "sky.fsh", takes part,
// and fails the link because it cannot compile.
bool fragmentTakesPart(const Shader* fragment)
{
    return fragment && (!fragment->getPath().empty() || !fragment->getSource().empty());
}
} // namespace

ShaderProgram::ShaderProgram(const std::string& vertexText, const std::string& fragmentText, bool textsArePaths,
                             const std::string& label)
    : ShaderProgram()
{
    Shader* fragment = new Shader(Shader::kFragmentShader, fragmentText, textsArePaths, label);
    Shader* vertex = new Shader(Shader::kVertexShader, vertexText, textsArePaths, label);
    mOwnsShaders = true;
    link(vertex, fragment);
}

// The shaders stay the caller's. Their pointers are kept for relink, so they must live as long as
// it may be called.
ShaderProgram::ShaderProgram(Shader* vertexShader, Shader* fragmentShader) : ShaderProgram()
{
    link(vertexShader, fragmentShader);
}

ShaderProgram::~ShaderProgram()
{
    deleteProgram();
    if (mOwnsShaders)
    {
        delete mVertexShader;
        delete mFragmentShader;
    }
}

bool ShaderProgram::compileShaders(bool& withFragment)
{
    // The result is held back until the fragment shader has been compiled too, so that one attempt
    // logs the errors of both.
    const bool vertexCompiled = mVertexShader && mVertexShader->compile();
    withFragment = fragmentTakesPart(mFragmentShader);
    if (withFragment && !mFragmentShader->compile())
    {
        return false;
    }
    return vertexCompiled;
}

bool ShaderProgram::attachAndLink(bool withFragment)
{
    const GLFunctions& f = gl();
    f.attachShader(mGLName, mVertexShader->getGLName());
    if (withFragment)
    {
        f.attachShader(mGLName, mFragmentShader->getGLName());
    }
    // GL applies attribute bindings at the next link, so they have to be made before linkProgram.
    // Names the shader does not use do no harm.
    for (uint32_t bit = 0; bit < eVertexAttributeCount; ++bit)
    {
        // "in_position3D" shares location 0 with "in_position2D".
        f.bindAttribLocation(mGLName, vertexAttributeLocation(bit), vertexAttributeName(bit));
    }
    f.linkProgram(mGLName);
    GLint status = 0;
    f.getProgramiv(mGLName, GL_LINK_STATUS, &status);
    if (status == 0)
    {
        GLint length = 0;
        f.getProgramiv(mGLName, GL_INFO_LOG_LENGTH, &length);
        std::vector<GLchar> log(size_t(std::max(length, 1)), '\0');
        f.getProgramInfoLog(mGLName, GLsizei(log.size()), nullptr, log.data());
        utilities::log(eLogLevelError, __FILE__, __LINE__, "[ShaderProgram::link] %s with %s does not link: %s",
                       mVertexShader->getPath().c_str(), withFragment ? mFragmentShader->getPath().c_str() : "-",
                       log.data());
        // Comes after the log has been read from the program. With the name back at 0, a later
        // link with the same shaders tries again instead of returning early.
        deleteProgram();
        return false;
    }
    fetchLocations();
    saveProgramCache(*this);
    return true;
}

bool ShaderProgram::link(Shader* vertexShader, Shader* fragmentShader)
{
    // Only the pointers are compared: after setSource on one of these shaders, relink is the call
    // that picks up the new text.
    if (mGLName != 0 && vertexShader == mVertexShader && fragmentShader == mFragmentShader)
    {
        return true;
    }
    deleteProgram();
    // Stored before compiling, so that after a failure relink can still retry these shaders and
    // the destructor can delete owned ones.
    mVertexShader = vertexShader;
    mFragmentShader = fragmentShader;
    bool withFragment = false;
    if (!compileShaders(withFragment))
    {
        return false;
    }
    mGLName = gl().createProgram();
    return mGLName != 0 && attachAndLink(withFragment);
}

bool ShaderProgram::relink()
{
    const GLFunctions& f = gl();
    if (mGLName != 0)
    {
        // attachAndLink attaches the shaders again, and GL reports an error for a shader that is
        // already attached.
        for (Shader* shader : {mVertexShader, mFragmentShader})
        {
            if (shader && shader->getGLName() != 0)
            {
                f.detachShader(mGLName, shader->getGLName());
            }
        }
    }
    bool withFragment = false;
    // When compiling fails, the program keeps its last linked executable and its locations, since
    // detaching shaders does not undo a link. A failed link, in contrast, deletes the program.
    if (!compileShaders(withFragment))
    {
        return false;
    }
    if (mGLName == 0)
    {
        mGLName = f.createProgram();
    }
    return mGLName != 0 && attachAndLink(withFragment);
}

void ShaderProgram::fetchLocations()
{
    const GLFunctions& f = gl();
    for (int32_t i = 0; i < kUniformCount; ++i)
    {
        const GLint location = f.getUniformLocation(mGLName, kUniformNames[i].name);
        mUniformLocations[i] = location == -1 ? kNoLocation : location;
    }
    mAttributeMask = 0;
    for (uint32_t bit = 0; bit < eVertexAttributeCount; ++bit)
    {
        // The mask goes by attribute bit, not by location: an active attribute of bit 2 adds 4,
        // and the two position attributes keep separate bits although they share location 0.
        if (f.getAttribLocation(mGLName, vertexAttributeName(bit)) != -1)
        {
            mAttributeMask |= 1u << bit;
        }
    }
    // uniform1i writes to the current program, so this one is made current first, and it stays so
    // afterwards. Linking resets uniforms to 0, which would leave every sampler on unit 0; sampler
    // i therefore gets unit i after each link.
    f.useProgram(mGLName);
    for (int32_t sampler = 0; sampler < 8; ++sampler)
    {
        if (mUniformLocations[sampler] != kNoLocation)
        {
            f.uniform1i(mUniformLocations[sampler], sampler);
        }
    }
}

void ShaderProgram::bind() const
{
    // Without a linked program the name is 0, which tells GL to use none.
    gl().useProgram(mGLName);
}

void ShaderProgram::deleteProgram()
{
    if (mGLName == 0)
    {
        return;
    }
    // GL may give a deleted name to a later program, so the render driver is told while the name
    // still means this one.
    RenderDriver::releaseProgram(int(mGLName));
    gl().deleteProgram(mGLName);
    mGLName = 0;
    std::fill(mUniformLocations, mUniformLocations + kUniformCount, kNoLocation);
    mAttributeMask = 0;
}
} // namespace engine3D
