/*
 * Draws culled and sorted lists of renderables in several passes: lit, unlit, object ids, shadow
 * map and sky dome. The first four walk their list with a PassState, which remembers the last
 * drawn entry so that GL calls and uniforms repeating its values can be left out. GL keeps a
 * uniform's value in its program, so a program change forces a resend. An entry therefore goes
 * through compare, send, draw and then done, in that order. The sky dome instead draws five fixed
 * entries with a full setup and its own blending.
 */
#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Math/Matrix4.h"
#include "Math/Transform3.h"
#include "Math/Vector3.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace engine3D
{
namespace
{
// The first texture unit of the shadow maps.
constexpr int32_t kShadowMapFirstUnit = 8;

ShaderProgram* gObjectIdProgram = nullptr;
// The point-light values of one renderable, three vectors per light; only grows.
std::vector<float> gPointLightScratch;

// The send helpers below ask this first, so a pass can offer a value to programs that have no such
// uniform. They write to the program bound in GL, so the one passed in has to be bound already.
bool has(const ShaderProgram& program, EShaderUniform uniform)
{
    return program.getUniformLocation(uniform) != ShaderProgram::kNoLocation;
}

void send1f(const ShaderProgram& program, EShaderUniform uniform, float value)
{
    if (has(program, uniform))
        gl().uniform1f(program.getUniformLocation(uniform), value);
}

// The count is in vectors of three, not in floats; with 0 nothing is sent.
void send3f(const ShaderProgram& program, EShaderUniform uniform, const float* values, int32_t count = 1)
{
    if (has(program, uniform) && count > 0)
        gl().uniform3fv(program.getUniformLocation(uniform), count, values);
}

void send4f(const ShaderProgram& program, EShaderUniform uniform, const float* values)
{
    if (has(program, uniform))
        gl().uniform4fv(program.getUniformLocation(uniform), 1, values);
}

void sendMatrices(const ShaderProgram& program, EShaderUniform uniform, const float* values, int32_t count = 1)
{
    if (has(program, uniform) && count > 0)
        gl().uniformMatrix4fv(program.getUniformLocation(uniform), count, GL_FALSE, values);
}

// Compares bits, not numbers: 0.0 and -0.0 count as different, which costs one redundant send,
// while a NaN equals its own copy and is not sent again and again.
bool equal3(const float* a, const float* b)
{
    return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}

bool equal4(const float* a, const float* b)
{
    return std::memcmp(a, b, 4 * sizeof(float)) == 0;
}

// "u_diffuseColor" = (r, g, b, a x opacity).
void sendDiffuse(const ShaderProgram& program, const Material& material)
{
    // Works on a copy, so the material keeps its own alpha: alpha 0.8 at opacity 0.5 is sent as
    // 0.4.
    float diffuse[4];
    std::copy(material.getDiffuseColor(), material.getDiffuseColor() + 4, diffuse);
    diffuse[3] *= material.getOpacity();
    send4f(program, eShaderUniformDiffuseColor, diffuse);
}

// The lit, unlit and sky passes dereference the vertex data, material and program without further
// checks, so they ask this first.
bool drawable(const Renderable& renderable)
{
    const VertexData* data = renderable.getVertexData();
    const Material* material = renderable.getMaterial().get();
    return data && data->getIndexCount() > 0 && material && material->getShaderProgram();
}

uint32_t textureName(const Material* material, int32_t slot)
{
    const Texture* texture = material ? material->getTexture(slot).get() : nullptr;
    return texture ? texture->getGLName() : 0u;
}

// What a pass remembers of the previous drawn entry and of GL.
struct PassState
{
    // Both pointers borrow from the list being drawn and are null until the first entry is done.
    // Comparisons are made against them, so an entry that was skipped must not be recorded here.
    const Renderable* previous = nullptr;
    const Material* previousMaterial = nullptr;
    // Mirrors GL's active unit: a pass that binds through this state selects unit 0 before it
    // starts.
    int32_t activeUnit = 0;
    // Culling is taken as enabled when a pass starts.
    bool culling = true;

    void activate(int32_t unit)
    {
        if (unit != activeUnit)
        {
            gl().activeTexture(GLenum(GL_TEXTURE0 + unit));
            activeUnit = unit;
        }
    }

    void bind(int32_t unit, uint32_t name)
    {
        activate(unit);
        gl().bindTexture(GL_TEXTURE_2D, name);
    }

    // Every slot whose texture differs from the previous material's is bound;
    // a slot emptied since is unbound, so that no program samples another
    // renderable's texture through it.
    void bindTextures(const Material& material)
    {
        for (int32_t slot = 0; slot < Material::kTextureSlotCount; ++slot)
        {
            const uint32_t name = textureName(&material, slot);
            // GL names are compared, so two materials sharing a texture cause no bind. If the
            // previous material had texture 5 in a slot and this one has none, 0 differs from 5
            // and the slot is unbound. For the first entry only filled slots are bound.
            const bool differs = previousMaterial ? name != textureName(previousMaterial, slot) : name != 0;
            if (differs)
                bind(slot, name);
        }
    }

    void setCulling(bool wanted)
    {
        if (wanted != culling)
        {
            (wanted ? gl().enable : gl().disable)(GL_CULL_FACE);
            culling = wanted;
        }
    }

    void cull(const Renderable& renderable, const Material& material, bool renderableWants)
    {
        // Culling needs the agreement of material and renderable: a double-sided or all-or-nothing
        // transparent material shows its back faces whatever the renderable asks.
        setCulling(!material.isTransparencyAllOrNothing() && !material.isDoubleSided() && renderableWants);
        // The face is set even while culling is off. The next entry compares itself with this one,
        // so a face left unset here would be missed once culling comes back on.
        if (!previous || renderable.getCullFace() != previous->getCullFace())
            gl().cullFace(GLenum(renderable.getCullFace()));
    }

    // Whether the renderable's matrix must be sent: after a program change,
    // or when it differs from the previous renderable's (the identity first).
    bool matrixDiffers(const Renderable& renderable, bool changed) const
    {
        const math::Matrix4& before = previous ? previous->getMatrix() : math::Matrix4::IDENTITY;
        // The model matrix is a uniform of the program, so an equal matrix still has to be sent
        // after a program change.
        return changed || std::memcmp(renderable.getMatrix().data(), before.data(), sizeof(math::Matrix4)) != 0;
    }

    // First, or the material's program is not the previous material's.
    bool programChanges(const Material& material) const
    {
        return !previousMaterial || previousMaterial->getShaderProgram() != material.getShaderProgram();
    }

    void lineWidth(const Material& material)
    {
        if (!previousMaterial || material.getLineWidth() != previousMaterial->getLineWidth())
            gl().lineWidth(material.getLineWidth());
    }

    // Has to come after the comparisons and the draw; called earlier, the entry would be compared
    // with itself and its changes would not be sent.
    void done(const Renderable& renderable)
    {
        previous = &renderable;
        previousMaterial = renderable.getMaterial().get();
    }
};

math::Vector3<float> worldPosition(Light& light)
{
    SceneNode* node = light.sceneNode.get();
    return node ? node->worldTransform.get().position : math::Vector3<float>(0.0f, 0.0f, 0.0f);
}

// Fills the pool's arrays from the material's shadow lights that hold a map,
// binds their depth textures on units 8 and up, and sends the six uniforms.
void sendShadowUniforms(PassState& state, const ShaderProgram& program, const Material& material)
{
    ShadowMapPool& pool = ShadowMapPool::instance();
    const int32_t limit = std::min(material.getShadowMapCount(), pool.getShadowMapCount());
    // On the stack: a lit pass sends these for every renderable of every frame.
    std::array<int32_t, Material::kShadowLightCount> units{};
    // k counts the lights that have a map, while slot counts the material's lights. With three
    // slots of which the first has no map, slots 1 and 2 become entries 0 and 1 on units 8 and 9.
    int32_t k = 0;
    for (int32_t slot = 0; slot < material.getShadowMapCount() && k < limit; ++slot)
    {
        Light* light = material.getShadowLight(slot);
        const ShadowMap* map = light ? light->getShadowMap() : nullptr;
        if (!map)
            continue;
        const math::Transform3 world = light->worldTransform.get();
        pool.mShadowTextures[size_t(k)] = map->depthTexture;
        pool.mShadowMatrices[size_t(k)] = light->mShadowFrustum.getViewProjectionMatrix();
        pool.mShadowLightTypes[size_t(k)] = int32_t(light->getType());
        // One array serves two meanings, told apart by the type stored beside it: for a
        // directional light the reversed, normalised z axis of the light, for the others its world
        // position.
        pool.mShadowLightVectors[size_t(k)] =
            light->getType() == eLightTypeDirectional
                ? (-world.rotation.rotate(math::Vector3<float>(0.0f, 0.0f, 1.0f))).normalized(1.1920929e-7f)
                : world.position;
        pool.mShadowIntensities[size_t(k)] = material.getShadowIntensityFactor() * light->getShadowIntensity();
        pool.mShadowBaseBiases[size_t(k)] = light->mShadowBaseBias;
        units[size_t(k)] = kShadowMapFirstUnit + k;
        state.bind(kShadowMapFirstUnit + k, map->depthTexture);
        ++k;
    }
    // The program has one slot per shadow map the material counts; slots
    // left without a map get intensity 0 (no shadow), so they never keep an
    // earlier renderable's intensity and depth texture.
    const int32_t slots = std::min(material.getShadowMapCount(), Material::kShadowLightCount);
    if (slots == 0)
        return;
    const GLFunctions& f = gl();
    if (k > 0)
    {
        sendMatrices(program, eShaderUniformShadowMatrices, pool.mShadowMatrices[0].data(), k);
        if (has(program, eShaderUniformShadowLightTypes))
            f.uniform1iv(program.getUniformLocation(eShaderUniformShadowLightTypes), k, pool.mShadowLightTypes.data());
        send3f(program, eShaderUniformShadowLightVectors, &pool.mShadowLightVectors[0].x, k);
        if (has(program, eShaderUniformShadowBaseBiases))
            f.uniform1fv(program.getUniformLocation(eShaderUniformShadowBaseBiases), k, pool.mShadowBaseBiases.data());
    }
    std::array<float, Material::kShadowLightCount> intensities{};
    std::copy(pool.mShadowIntensities.begin(), pool.mShadowIntensities.begin() + k, intensities.begin());
    // Spare samplers get units of their own too; left at 0 they would point at the unit of the
    // material's first texture. With two maps and three slots, the third gets unit 10.
    for (int32_t unit = k; unit < slots; ++unit)
        units[size_t(unit)] = kShadowMapFirstUnit + unit;
    if (has(program, eShaderUniformShadowIntensities))
        f.uniform1fv(program.getUniformLocation(eShaderUniformShadowIntensities), slots, intensities.data());
    if (has(program, eShaderUniformShadowMaps))
        f.uniform1iv(program.getUniformLocation(eShaderUniformShadowMaps), slots, units.data());
}

// What the lit and the unlit pass both do for a renderable: bind its
// program when it changes, set the line width, bind the textures, send the
// diffuse colour when it differs, the view-projection matrix with a new
// program, and the model matrix when it differs (with the normal matrix
// after it in "u_modelMatrices" for the lit pass).
void setUpRenderable(PassState& state, const Renderable& renderable, const Material& material,
                     const ShaderProgram& program, bool changed, const math::Matrix4& viewProjection,
                     bool withNormalMatrix)
{
    // Null for the first entry, where changed is true: programChanges reports a change when there
    // is no previous material, so the comparisons below stop at changed before they dereference
    // it.
    const Material* before = state.previousMaterial;
    if (changed)
        program.bind();
    state.lineWidth(material);
    state.bindTextures(material);
    if (changed || !equal4(material.getDiffuseColor(), before->getDiffuseColor()) ||
        material.getOpacity() != before->getOpacity())
        sendDiffuse(program, material);
    if (changed)
        sendMatrices(program, eShaderUniformViewProjectionMatrix, viewProjection.data());
    if (state.matrixDiffers(renderable, changed))
    {
        sendMatrices(program, eShaderUniformModelMatrix, renderable.getMatrix().data());
        if (withNormalMatrix)
        {
            // The two matrices are copied side by side because GL reads an array of matrices from
            // one contiguous block.
            const math::Matrix4 both[2] = {renderable.getMatrix(), renderable.getNormalMatrix()};
            sendMatrices(program, eShaderUniformModelMatrices, both[0].data(), 2);
        }
    }
}

void sendPointLights(const ShaderProgram& program, const Renderable& renderable)
{
    const std::vector<Light*>& lights = renderable.getPointLights();
    // Nine floats a light: position, colour times intensity, attenuation. Two lights fill 18
    // floats and are sent as 6 vectors.
    if (gPointLightScratch.size() < lights.size() * 9)
        gPointLightScratch.resize(lights.size() * 9);
    float* out = gPointLightScratch.data();
    for (Light* light : lights)
    {
        const math::Vector3<float> position = worldPosition(*light);
        const math::Vector3<float> colour = light->mColor * light->mIntensity;
        const float values[9] = {position.x, position.y, position.z, colour.x, colour.y, colour.z,
                                 light->mAttenuation.x, light->mAttenuation.y, light->mAttenuation.z};
        out = std::copy(values, values + 9, out);
    }
    send3f(program, eShaderUniformLights, gPointLightScratch.data(), int32_t(lights.size() * 3));
}
} // namespace

// Expects the opaque entries before the transparent ones, since blending is switched on once and
// then stays on. Values that hold for the whole pass, such as the eye and the sun, are sent when
// the program changes; most others are sent when they differ from the entry before. A null sun
// light gives a black sun.
void RenderEngine::drawRenderables(const RenderList<Renderable>& list, const math::Matrix4& viewProjection,
                                   const float eyePosition[3], const float eyeAt[3], Light* sunLight,
                                   const float ambientColour[3])
{
    const GLFunctions& f = gl();
    float sunColour[3] = {0.0f, 0.0f, 0.0f};
    float sunDirection[3] = {0.0f, 0.0f, 0.0f};
    if (sunLight)
    {
        const math::Vector3<float> direction =
            sunLight->worldTransform.get().rotation.rotate(math::Vector3<float>(0.0f, 0.0f, 1.0f));
        std::copy(&sunLight->mColor.x, &sunLight->mColor.x + 3, sunColour);
        std::copy(&direction.x, &direction.x + 3, sunDirection);
    }
    f.activeTexture(GL_TEXTURE0);
    PassState state;
    bool blending = false;
    float ambientSent[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const Renderable& renderable = *list[i];
        if (!drawable(renderable))
            continue;
        const Material& material = *renderable.getMaterial();
        const Material* before = state.previousMaterial;
        const ShaderProgram& program = *material.getShaderProgram();
        const bool changed = state.programChanges(material);

        // A one-way switch: from here on entries write no depth, so a transparent one does not
        // hide another drawn after it. An opaque entry placed later in the list would be blended
        // as well.
        if (material.isTransparent() && !blending)
        {
            f.enable(GL_BLEND);
            f.depthMask(GL_FALSE);
            blending = true;
        }
        state.cull(renderable, material, renderable.cullFaceEnabled);
        setUpRenderable(state, renderable, material, program, changed, viewProjection, true);
        if (changed)
        {
            send3f(program, eShaderUniformEyePosition, eyePosition);
            send3f(program, eShaderUniformEyeAt, eyeAt);
            send3f(program, eShaderUniformSunLightColor, sunColour);
            send3f(program, eShaderUniformSunLightDirection, sunDirection);
        }
        if (changed || !equal4(material.getHighlightColor(), before->getHighlightColor()))
            send4f(program, eShaderUniformHighlightColor, material.getHighlightColor());
        if (changed || !equal3(material.getOverlayColor(), before->getOverlayColor()))
            send3f(program, eShaderUniformOverlayColor, material.getOverlayColor());
        send3f(program, eShaderUniformObjectIdColor, renderable.getIdColour());
        if (changed || !equal3(material.getSpecularColor(), before->getSpecularColor()))
            send3f(program, eShaderUniformSpecularColor, material.getSpecularColor());
        if (changed || material.getShininess() != before->getShininess())
            send1f(program, eShaderUniformShininess, material.getShininess());
        for (int32_t c = 0; c < Material::kCustomValueCount; ++c)
        {
            if (changed || material.getCustomValue(c) != before->getCustomValue(c))
                send1f(program, static_cast<EShaderUniform>(eShaderUniformCustom0 + c), material.getCustomValue(c));
        }
        if (changed || material.getAmbientRatio() != before->getAmbientRatio())
            send1f(program, eShaderUniformAmbientRatio, material.getAmbientRatio());
        if (changed || material.getSunLightAmbientRatio() != before->getSunLightAmbientRatio())
            send1f(program, eShaderUniformSunLightAmbientRatio, material.getSunLightAmbientRatio());
        // The value has two sources, so it is compared with the colour last sent and not with the
        // previous material's: two materials with equal own colours still differ if one takes the
        // pass's colour and the other its own.
        const float* ambient = material.isSunLightEnabled() ? ambientColour : material.getAmbientColor();
        if (changed || !equal3(ambient, ambientSent))
        {
            send3f(program, eShaderUniformAmbientColor, ambient);
            std::copy(ambient, ambient + 3, ambientSent);
        }
        // Compared as lists: different sets of lights can have equal keys.
        if (changed || renderable.getPointLights() != state.previous->getPointLights())
            sendPointLights(program, renderable);
        // This uniform tells a shadowed program from the others; without it no shadow map is bound
        // for the entry.
        if (has(program, eShaderUniformShadowCosTheta))
        {
            if (changed || material.getShadowCosTheta() != before->getShadowCosTheta())
                send1f(program, eShaderUniformShadowCosTheta, material.getShadowCosTheta());
            if (changed || renderable.getShadowLights() != state.previous->getShadowLights() ||
                material.getShadowIntensityFactor() != before->getShadowIntensityFactor())
                sendShadowUniforms(state, program, material);
        }
        renderable.getVertexData()->draw();
        state.done(renderable);
    }
    // Restores the state the next pass starts from. Depth writes matter beyond drawing: GL's depth
    // mask also blocks clearing the depth buffer.
    f.lineWidth(1.0f);
    f.enable(GL_CULL_FACE);
    f.cullFace(GL_BACK);
    f.disable(GL_BLEND);
    f.depthMask(GL_TRUE);
    f.activeTexture(GL_TEXTURE0);
    f.bindTexture(GL_TEXTURE_2D, 0);
}

// Culling is off and blending on for the entire pass, whatever the materials say, so the state's
// record of culling is not used. The depth mask is left as the caller set it, and no normal matrix
// is sent.
void RenderEngine::drawRenderablesUnlit(const RenderList<Renderable>& list, const math::Matrix4& viewProjection)
{
    const GLFunctions& f = gl();
    f.activeTexture(GL_TEXTURE0);
    f.disable(GL_CULL_FACE);
    f.enable(GL_BLEND);
    PassState state;
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const Renderable& renderable = *list[i];
        if (!drawable(renderable))
            continue;
        const Material& material = *renderable.getMaterial();
        const ShaderProgram& program = *material.getShaderProgram();
        setUpRenderable(state, renderable, material, program, state.programChanges(material), viewProjection, false);
        renderable.getVertexData()->draw();
        state.done(renderable);
    }
    f.enable(GL_CULL_FACE);
    f.disable(GL_BLEND);
}

void RenderEngine::drawObjectIds(const RenderList<Renderable>& list, const math::Matrix4& viewProjection)
{
    const GLFunctions& f = gl();
    f.enable(GL_DEPTH_TEST);
    // Blending has to be off: a mixed colour would decode to some other id. Id 4 drawn at half
    // strength over black, for instance, would read back as id 2.
    f.disable(GL_BLEND);
    f.activeTexture(GL_TEXTURE0);
    f.bindTexture(GL_TEXTURE_2D, 0);
    if (!gObjectIdProgram)
        gObjectIdProgram = ShaderProgramManager::getInstance().acquireFromPaths("Shader/PrePassObjectId.vsh",
                                                                                "Shader/PrePassObjectId.fsh");
    const ShaderProgram& program = *gObjectIdProgram;
    program.bind();
    sendMatrices(program, eShaderUniformViewProjectionMatrix, viewProjection.data());
    PassState state;
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const Renderable& renderable = *list[i];
        const Material* material = renderable.getMaterial().get();
        const VertexData* data = renderable.getVertexData();
        // Written as a negated comparison, so a NaN alpha is skipped too; exactly 0.75 is also
        // left out.
        if (!material || !data || data->getIndexCount() == 0 || !(material->getDiffuseColor()[3] > 0.75f))
            continue;
        const Texture* alphaTexture = material->getTexture(0).get();
        if (alphaTexture && !alphaTexture->hasAlpha())
            alphaTexture = nullptr;
        if (alphaTexture)
            f.bindTexture(GL_TEXTURE_2D, alphaTexture->getGLName());
        sendMatrices(program, eShaderUniformModelMatrix, renderable.getMatrix().data());
        // The colour the lit pass sends too, from which a read-back pixel
        // decodes to the renderable.
        send3f(program, eShaderUniformDiffuseColor, renderable.getIdColour());
        state.cull(renderable, *material, renderable.cullFaceEnabled);
        data->draw();
        // Leaves the unit empty for the next entry, which binds nothing when it has no alpha
        // texture.
        if (alphaTexture)
            f.bindTexture(GL_TEXTURE_2D, 0);
        state.done(renderable);
    }
    f.disable(GL_DEPTH_TEST);
    f.enable(GL_BLEND);
    f.enable(GL_CULL_FACE);
    f.cullFace(GL_BACK);
}

// Draws in two runs that share the index i: the first stops at the first caster with an alpha
// texture, the second carries on from there to the end of the list. With two plain casters
// followed by two alpha-textured ones, the first run ends at i = 2. A plain caster sorted after
// that point is drawn with the translucent program.
void RenderEngine::drawRenderablesShadow(const RenderList<Renderable>& list, const math::Matrix4& lightViewProjection)
{
    const GLFunctions& f = gl();
    const auto castable = [](const Renderable& renderable) {
        const VertexData* data = renderable.getVertexData();
        return renderable.isVisible() && data && data->getIndexCount() > 0 && renderable.getMaterial();
    };
    const auto alphaTextured = [](const Material& material) {
        const Texture* texture = material.getTexture(0).get();
        return texture && texture->hasAlpha();
    };

    // Both exist once the engine has started.
    const ShaderProgram* opaque = getShadowCasterProgram();
    const ShaderProgram* translucent = getTranslucentShadowCasterProgram();
    uint32_t i = 0;
    static const std::string kOpaqueLabel = "RenderEngine::drawRenderablesShadow - Opaque";
    RenderDriver::pushDebugGroup(kOpaqueLabel);
    f.disable(GL_BLEND);
    f.enable(GL_CULL_FACE);
    PassState state;
    if (opaque && translucent)
    {
        opaque->bind();
        sendMatrices(*opaque, eShaderUniformViewProjectionMatrix, lightViewProjection.data());
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        send4f(*opaque, eShaderUniformDiffuseColor, white);
        for (; i < list.count; ++i)
        {
            const Renderable& renderable = *list[i];
            if (!castable(renderable))
                continue;
            const Material& material = *renderable.getMaterial();
            // The translucent casters start here.
            if (alphaTextured(material))
                break;
            // A faint caster throws no shadow: opacity 0.8 with alpha 0.6 gives 0.48 and is
            // skipped, opacity 0.9 gives 0.54 and is drawn.
            if (material.getOpacity() * material.getDiffuseColor()[3] <= 0.5f)
                continue;
            state.setCulling(!material.isTransparencyAllOrNothing() && !material.isDoubleSided() &&
                             renderable.shadowCullFaceEnabled);
            if (state.matrixDiffers(renderable, !state.previous))
                sendMatrices(*opaque, eShaderUniformModelMatrix, renderable.getMatrix().data());
            renderable.getVertexData()->draw();
            state.done(renderable);
        }
    }
    RenderDriver::popDebugGroup();

    static const std::string kTranslucentLabel = "RenderEngine::drawRenderablesShadow - Translent";
    RenderDriver::pushDebugGroup(kTranslucentLabel);
    f.activeTexture(GL_TEXTURE0);
    if (opaque && translucent)
    {
        translucent->bind();
        sendMatrices(*translucent, eShaderUniformViewProjectionMatrix, lightViewProjection.data());
        // A fresh state, because the translucent program has not received the matrix the opaque
        // one holds; the first caster sends its matrix and binds its texture whatever came before.
        PassState casters;
        for (; i < list.count; ++i)
        {
            const Renderable& renderable = *list[i];
            if (!castable(renderable))
                continue;
            const Material& material = *renderable.getMaterial();
            if (casters.matrixDiffers(renderable, !casters.previous))
                sendMatrices(*translucent, eShaderUniformModelMatrix, renderable.getMatrix().data());
            const uint32_t name = textureName(&material, 0);
            if (!casters.previousMaterial || name != textureName(casters.previousMaterial, 0))
                f.bindTexture(GL_TEXTURE_2D, name);
            renderable.getVertexData()->draw();
            casters.done(renderable);
        }
    }
    RenderDriver::popDebugGroup();
    f.bindTexture(GL_TEXTURE_2D, 0);
    f.enable(GL_CULL_FACE);
    f.enable(GL_BLEND);
}

// Sends without comparing, unlike setUpRenderable with its PassState. Has no checks of its own:
// the renderable needs a material with a program, which drawSkyDome makes sure of through
// drawable.
void RenderEngine::setupRenderable(const Renderable& renderable, const math::Matrix4& viewProjection,
                                   bool setCustom0, bool bindTexture0)
{
    const Material& material = *renderable.getMaterial();
    const ShaderProgram& program = *material.getShaderProgram();
    program.bind();
    sendMatrices(program, eShaderUniformViewProjectionMatrix, viewProjection.data());
    sendMatrices(program, eShaderUniformModelMatrix, renderable.getMatrix().data());
    if (setCustom0)
        send1f(program, eShaderUniformCustom0, material.getCustomValue(0));
    if (bindTexture0)
    {
        gl().activeTexture(GL_TEXTURE0);
        gl().bindTexture(GL_TEXTURE_2D, textureName(&material, 0));
    }
}

// Paints with the depth test off, so the order of the draws decides what covers what, and the
// depth buffer stays as it was. The blend factors are set between the draws, so moving an entry
// also changes how it mixes with the ones before it.
void RenderEngine::drawSkyDome(const RenderList<Renderable>& list, const math::Matrix4& viewProjection)
{
    enum Entry
    {
        eSky,
        eGround,
        eStars,
        eSunDome,
        eSunDisk,
        eEntryCount
    };
    // The entries are read by position: a shorter list is not a sky dome.
    if (list.count < eEntryCount)
        return;
    // Checked before the first GL call, so an incomplete dome leaves the GL state untouched.
    for (uint32_t i = 0; i < eEntryCount; ++i)
    {
        if (!drawable(*list[i]))
            return;
    }
    const GLFunctions& f = gl();
    f.disable(GL_DEPTH_TEST);
    f.disable(GL_CULL_FACE);
    f.depthMask(GL_FALSE);
    f.enable(GL_BLEND);
    f.blendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);

    setupRenderable(*list[eSky], viewProjection, true, true);
    // Alpha is weighted by itself as well: a source of 0.5 over a destination of 1 stores 0.5 x
    // 0.5 + 1 x 0.5 = 0.75.
    f.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    list[eSky]->getVertexData()->draw();

    const Renderable& ground = *list[eGround];
    const ShaderProgram& groundProgram = *ground.getMaterial()->getShaderProgram();
    groundProgram.bind();
    sendMatrices(groundProgram, eShaderUniformViewProjectionMatrix, viewProjection.data());
    sendMatrices(groundProgram, eShaderUniformModelMatrix, ground.getMatrix().data());
    // The ground takes a diffuse colour in place of a custom value and a texture, so
    // setupRenderable is not used for it.
    sendDiffuse(groundProgram, *ground.getMaterial());
    f.disable(GL_BLEND);
    ground.getVertexData()->draw();
    f.enable(GL_BLEND);

    setupRenderable(*list[eStars], viewProjection, true, true);
    // Adds the stars to what is there: 0.2 on 0.3 gives 0.5, and black adds nothing.
    f.blendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
    list[eStars]->getVertexData()->draw();

    setupRenderable(*list[eSunDome], viewProjection, true, true);
    // Colours add up, but the destination factor of zero makes the sun dome's alpha replace the
    // stored one. The sun disk is drawn with the same factors.
    f.blendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
    list[eSunDome]->getVertexData()->draw();

    const Renderable& disk = *list[eSunDisk];
    setupRenderable(disk, viewProjection, true, true);
    // The disk brings a second texture, from its slot 1, on unit 1. Unit 0 is made active again
    // after the draw, so that later binds meant for it do not land on unit 1.
    f.activeTexture(GL_TEXTURE1);
    f.bindTexture(GL_TEXTURE_2D, textureName(disk.getMaterial().get(), 1));
    disk.getVertexData()->draw();
    f.activeTexture(GL_TEXTURE0);

    // Sets the colour and alpha factors together, which ends the separate ones used above.
    f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f.depthMask(GL_TRUE);
    f.enable(GL_DEPTH_TEST);
    f.enable(GL_CULL_FACE);
    f.disable(GL_BLEND);
}
} // namespace engine3D
