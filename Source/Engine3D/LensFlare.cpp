/*
 * Draws a lens flare as a row of textured squares added onto the picture along the line from the
 * sun through the screen centre. update comes first: it stores the camera, the light and the view
 * size, and computes the projection and the line. drawOcclusionQuery then counts the samples of an
 * invisible square at the sun that pass the depth test, which gives a target visibility. draw
 * fades the shown visibility towards that target and scales each square's colour by it. The query
 * result is collected by a later call, so the target lags behind the picture.
 */
#include "Engine3D/LensFlare.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/GLFunctions.h"
#include "Engine3D/Light.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace engine3D
{
namespace
{
using Vector2f = math::Vector2<float>;
using Vector3f = math::Vector3<float>;

const char* const kHaloTexture = "3D/flareHalo2.webp";
const char* const kCircleTexture = "3D/flarePlainCircle.webp";
const char* const kHexagonTexture = "3D/flareHexagone.webp";

// The square sits just in front of the far plane: its samples pass only
// where nothing has been drawn with depth, that is where the sky shows.
const char* const kQueryVertexShader = R"(
uniform mat3 u_mv;
uniform mat4 u_p;
attribute vec2 in_position2D;
attribute vec2 in_texCoord0;
void main()
{
    vec3 p = u_mv * vec3(in_position2D, 1.0);
    gl_Position = u_p * vec4(p.x, p.y, 0.0, 1.0);
    gl_Position.z = 0.9999;
}
)";

// The colour is never seen, because the query pass masks colour writes; only the number of passing
// samples counts.
const char* const kQueryFragmentShader = R"(
void main()
{
    float z = gl_FragCoord.z;
    gl_FragColor = vec4(z, z, z, 1.0);
}
)";

const char* const kFlareVertexShader = R"(
uniform mat3 u_mv;
uniform mat4 u_p;
attribute vec2 in_position2D;
attribute vec2 in_texCoord0;
varying lowp vec2 v_texCoord0;
void main()
{
    v_texCoord0 = in_texCoord0;
    vec3 p = u_mv * vec3(in_position2D, 1.0);
    gl_Position = u_p * vec4(p.x, p.y, 0.0, 1.0);
}
)";

// The tint carries the whole brightness of an element, since the blending adds the result
// unscaled.
const char* const kFlareFragmentShader = R"(
uniform lowp vec4 u_diffuseColor;
uniform sampler2D u_texture0;
varying lowp vec2 v_texCoord0;
void main()
{
    gl_FragColor = texture2D(u_texture0, v_texCoord0) * u_diffuseColor;
}
)";

// The generator's values reduced to 0 .. 32767.
constexpr float kRandomRange = 32767.0f;

// The location of a uniform in a program's GL object; kNoLocation when absent.
int32_t uniformLocation(const ShaderProgram& program, const char* name)
{
    // Program name 0 is no GL program, and asking GL for its uniforms would raise an error.
    if (program.getGLName() == 0)
        return ShaderProgram::kNoLocation;
    // GL answers -1 also for a declared uniform that the linker dropped as unused.
    const int32_t location = gl().getUniformLocation(program.getGLName(), name);
    return location == -1 ? ShaderProgram::kNoLocation : location;
}

// The location of one of the engine's named uniforms from the program's table.
int32_t tableLocation(const ShaderProgram& program, const char* name)
{
    for (int32_t index = 0; index < ShaderProgram::kUniformCount; ++index)
    {
        if (std::strcmp(ShaderProgram::uniformName(index), name) == 0)
            return program.getUniformLocation(index);
    }
    return ShaderProgram::kNoLocation;
}

// The direction a light or camera looks in: its world rotation applied to -z.
template <typename Object>
Vector3f lookDirection(Object& object)
{
    // Applied to a light this is the way its rays travel, so the sun lies in the opposite
    // direction.
    return object.worldTransform.get().rotation.rotate(Vector3f(0.0f, 0.0f, -1.0f));
}

std::shared_ptr<Texture> loadTexture(const char* path)
{
    std::shared_ptr<Texture> texture = TextureManager::getInstance()->getResourceTexture(
        path, Texture::kFilterLinearMipmapLinear, Texture::kFilterLinear, Texture::kWrapRepeat);
    if (!texture)
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Error loading texture '%s': the lens flare is drawn without it", path);
    return texture;
}
} // namespace

// Needs a current GL context, as it creates the query and asks the programs for their uniform
// locations.
LensFlare::LensFlare(uint32_t seed, utilities::Stopwatch::TimeSource clock) : mTimer(std::move(clock))
{
    const GLFunctions& f = gl();

    // The unit quad, two triangles of (x, y, u, v).
    const uint32_t mask = (1u << eVertexAttributePosition2D) | (1u << eVertexAttributeTexCoord0);
    mQuad = std::make_unique<VertexData>(mask, kPrimitiveModeTriangles, kBufferUsageStaticDraw, true, false);
    const float corners[6][4] = {{-0.5f, -0.5f, 0.0f, 0.0f}, {0.5f, -0.5f, 1.0f, 0.0f}, {-0.5f, 0.5f, 0.0f, 1.0f},
                                 {-0.5f, 0.5f, 0.0f, 1.0f},  {0.5f, -0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 1.0f}};
    const VertexFormat& format = mQuad->getFormat();
    // Size and offsets both come from the format, so this code does not depend on how the
    // attributes are laid out.
    std::vector<uint8_t> vertices(format.getBufferSize(6));
    for (uint32_t i = 0; i < 6; ++i)
    {
        format.writeAttribute(vertices.data(), i, eVertexAttributePosition2D, corners[i]);
        // Adding 2 skips x and y: for vertex 1 the pointer is at (1, 0), its texture coordinates.
        format.writeAttribute(vertices.data(), i, eVertexAttributeTexCoord0, corners[i] + 2);
    }
    mQuad->setVertices(6, vertices.data());

    mElements.resize(kElementCount);
    const std::shared_ptr<Texture> halo = loadTexture(kHaloTexture);
    const std::shared_ptr<Texture> circle = loadTexture(kCircleTexture);
    const std::shared_ptr<Texture> hexagon = loadTexture(kHexagonTexture);
    // Elements share the three textures; one that failed to load stays null here and draw skips
    // its elements.
    for (int i = 0; i < kElementCount; ++i)
        mElements[size_t(i)].texture = i == 0 ? halo : (i <= 3 || i == 5) ? circle : hexagon;
    layoutElements(mElements, seed);

    f.genQueries(1, &mQuery);

    ShaderProgramManager& programs = ShaderProgramManager::getInstance();
    mQueryProgram = programs.acquire(kQueryVertexShader, kQueryFragmentShader, false, "LensFlareOcclusionQuery");
    mQueryProjectionLocation = uniformLocation(*mQueryProgram, "u_p");
    mQueryTransformLocation = uniformLocation(*mQueryProgram, "u_mv");
    mFlareProgram = programs.acquire(kFlareVertexShader, kFlareFragmentShader, false, "PostEffectLensFlare");
    mFlareProjectionLocation = uniformLocation(*mFlareProgram, "u_p");
    mFlareTransformLocation = uniformLocation(*mFlareProgram, "u_mv");
    // These two are looked up in the engine's own table of uniforms, while u_p and u_mv are asked
    // of GL by name.
    mFlareColourLocation = tableLocation(*mFlareProgram, "u_diffuseColor");
    mFlareTextureLocation = tableLocation(*mFlareProgram, "u_texture0");

    mTimer.start();
}

// Releases both programs acquired by the constructor, one release for each acquire, and deletes
// the query, so the GL context must still be current.
LensFlare::~LensFlare()
{
    ShaderProgramManager& programs = ShaderProgramManager::getInstance();
    programs.release(*mQueryProgram);
    programs.release(*mFlareProgram);
    gl().deleteQueries(1, &mQuery);
    mQuad.reset();
    mElements.clear();
}

// The same seed gives the same layout. Each element after the halo takes four draws, three for the
// colour and one for the size, so adding or reordering draws changes every later element.
void LensFlare::layoutElements(std::vector<FlareElement>& elements, uint32_t seed)
{
    // The layout takes its values from a generator of its own, so that no
    // other code's draws change it, reduced to 0 .. 32767.
    std::minstd_rand generator(seed);
    // The generator's values stay below 2^31, so dropping the low 16 bits leaves 15 bits; the mask
    // keeps the range explicit.
    const auto next = [&generator] { return float((generator() >> 16) & 0x7FFF); };
    const auto r = [&next] { return next() / kRandomRange; };

    elements.resize(kElementCount);
    FlareElement& halo = elements[0];
    halo.position = 0.0f;
    halo.size = 1.0f;
    halo.colour[0] = halo.colour[1] = halo.colour[2] = 1.0f;
    for (int i = 1; i < kElementCount; ++i)
    {
        FlareElement& element = elements[size_t(i)];
        const float t = float(i) / float(kElementCount - 1);
        // Squaring crowds the elements towards the sun: half-way through the list t is 0.5 and the
        // position only 0.25.
        element.position = t * t;
        // Drawn blue, green, red.
        const float a = r();
        const float b = r();
        const float c = r();
        element.colour[0] = c;
        element.colour[1] = b;
        element.colour[2] = a;
        // 0 at both ends of the axis, at most 0.5 half-way.
        const float u = 2.0f * t - 1.0f;
        // For t = 0.25, u is -0.5 and the upper limit is 1 - 1.25 * 0.5 = 0.375; the draw then
        // picks a size between 0 and that.
        element.size = next() * (1.0f - (u * u + 1.0f) * 0.5f) / kRandomRange;
    }
}

math::Vector2<float> LensFlare::sunScreenPosition(Camera& camera, const math::Vector3<float>& lightDirection)
{
    // The sun stands far away in the light's direction: only the camera's
    // rotation matters.
    const Vector3f sun = lightDirection * -10.0f;
    // Works on a copy, so the view matrix and projection update below do not touch the camera's
    // own frustum.
    Frustum frustum(camera.getFrustum());
    frustum.setViewMatrix(camera.getViewMatrix());
    math::Matrix4 rotation = camera.getViewMatrix();
    // Elements 12 to 14 hold the translation of the column-major view matrix; clearing them leaves
    // the rotation alone.
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    rotation[15] = 1.0f;
    if (frustum.dirtyFlags & Frustum::kProjectionDirty)
        frustum.updateProjection();
    const math::Matrix4 m = frustum.projectionMatrix * rotation;
    float clip[4];
    for (size_t row = 0; row < 4; ++row)
        clip[row] = m.at(row, 0) * sun.x + m.at(row, 1) * sun.y + m.at(row, 2) * sun.z + m.at(row, 3);
    // Dividing by w gives normalised coordinates, with the view spanning -1 to 1. Under a
    // perspective projection a sun behind the camera has a negative w and lands mirrored;
    // alignment is 0 for it, so its flare adds no colour.
    return Vector2f(clip[0] / clip[3], clip[1] / clip[3]);
}

// Flare space is 2 units high and 2 * aspect wide, centred on the screen. With ndc (0.5, 0.2) and
// aspect 2 the sun is at (1, 0.2) and the axis is (-3, -0.6): position 0 is the sun, 1/3 the
// screen centre, and 1 the point (-2, -0.4) beyond it.
void LensFlare::place(const math::Vector2<float>& ndc, float aspect, math::Vector2<float>& sunOrigin,
                      math::Vector2<float>& flareAxis)
{
    sunOrigin = Vector2f(aspect * ndc.x, ndc.y);
    flareAxis = Vector2f(-3.0f * aspect * ndc.x, -3.0f * ndc.y);
}

// The view is 2 units high, so a size covers size / 2 of the height in pixels. Size 0.25 at height
// 800 gives a side of 100; with 4 samples per pixel 40000 are expected, and 10000 passed give
// 0.25. Parts of the square outside the view pass no samples and so lower the result.
float LensFlare::visibilityOf(uint32_t passedSamples, float querySize, int32_t height, int32_t sampleCount)
{
    const int64_t side = int64_t(querySize * 0.5f * float(height));
    // A sample count of 0, as for a target without multisampling, counts as one sample per pixel.
    const int64_t expected = side * side * std::max<int64_t>(sampleCount, 1);
    // A square smaller than a pixel, or an empty view, has no area to divide by, so any passed
    // sample means fully visible.
    if (expected <= 0)
        return passedSamples > 0 ? 1.0f : 0.0f;
    return std::clamp(float(passedSamples) / float(expected), 0.0f, 1.0f);
}

// Moves at a constant rate and snaps to the target within 0.001. With a step of 0.5, going from
// 0.2 to 1 gives 0.7, then 1.2, which the clamp cuts to 1 so that a long frame cannot overshoot.
float LensFlare::fade(float visibility, float target, float dt)
{
    const float d = target - visibility;
    if (d >= -0.001f && d <= 0.001f)
        return target;
    const float moved = visibility + (d > 0.0f ? 1.0f : -1.0f) * kFadeRate * dt;
    return std::clamp(moved, std::min(visibility, target), std::max(visibility, target));
}

// Both directions must have length 1, so that the dot product is the cosine of the angle between
// the view and the sun. Below 0.6, about 53 degrees off, there is no flare; 0.8 gives 0.5 and 1
// gives full strength. The divisor is 1 - 0.6 as a float.
float LensFlare::alignment(const math::Vector3<float>& viewDirection, const math::Vector3<float>& lightDirection)
{
    const float g = std::max(viewDirection.dot(-lightDirection), 0.0f);
    return g < 0.6f ? 0.0f : (g - 0.6f) / 0.39999998f;
}

// Fills a 3x3 matrix column by column, as GL reads it without transposing. The quad's side is 1,
// so size becomes the full side of the square.
void LensFlare::squareTransform(float size, const math::Vector2<float>& centre, float matrix[9])
{
    const float columns[9] = {size, 0.0f, 0.0f, 0.0f, size, 0.0f, centre.x, centre.y, 1.0f};
    std::copy(columns, columns + 9, matrix);
}

void LensFlare::update(Camera& camera, Light& light, int32_t width, int32_t height, int32_t sampleCount)
{
    // Only the addresses are kept, and draw reads through them later, so both objects must live
    // until the last draw that follows this update.
    mCamera = &camera;
    mLight = &light;
    mWidth = width;
    mHeight = height;
    mSampleCount = sampleCount;
    mQuerySize = kQuerySize;

    const Vector2f ndc = sunScreenPosition(camera, lookDirection(light));
    // An empty viewport keeps the flare square rather than dividing by 0.
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Frustum flareSpace(1.0f, 2.0f, aspect, 0.0f, 10.0f);
    // The identity view fixes the flare space to the screen; the camera's movement enters only
    // through ndc.
    flareSpace.setViewMatrix(math::Matrix4::IDENTITY);
    mProjection = flareSpace.getViewProjectionMatrix();
    place(ndc, aspect, mSunOrigin, mFlareAxis);
}

// A single query object is reused, so a new query starts only after the previous result has been
// read. Until then the call returns early and the target visibility keeps its last value.
void LensFlare::drawOcclusionQuery()
{
    const GLFunctions& f = gl();
    if (mQueryPending)
    {
        GLuint available = 0;
        // Asking for availability first avoids the wait for the GPU that reading an unfinished
        // result would cause.
        f.getQueryObjectuiv(mQuery, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available)
        {
            GLuint passed = 0;
            f.getQueryObjectuiv(mQuery, GL_QUERY_RESULT, &passed);
            mTargetVisibility = visibilityOf(passed, mQuerySize, mHeight, mSampleCount);
            mQueryPending = false;
        }
    }
    if (mQueryPending)
        return;

    f.beginQuery(GL_SAMPLES_PASSED, mQuery);
    mQueryProgram->bind();
    if (mQueryProjectionLocation >= 0)
        f.uniformMatrix4fv(mQueryProjectionLocation, 1, GL_FALSE, mProjection.data());
    float square[9];
    squareTransform(mQuerySize, mSunOrigin, square);
    if (mQueryTransformLocation >= 0)
        f.uniformMatrix3fv(mQueryTransformLocation, 1, GL_FALSE, square);
    // Without the depth test every sample would pass and the sun would count as visible behind any
    // object.
    f.enable(GL_DEPTH_TEST);
    // The square must leave no trace: neither depth, which would hide later drawing, nor colour.
    f.depthMask(GL_FALSE);
    f.colorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    mQuad->draw();
    f.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.depthMask(GL_TRUE);
    f.disable(GL_DEPTH_TEST);
    f.endQuery(GL_SAMPLES_PASSED);
    mQueryPending = true;
}

void LensFlare::draw()
{
    const float dt = float(mTimer.lapNs()) / 1000000000.0f;
    // The fade runs before the early return; otherwise a visibility of 0 could never rise again.
    // dt is in seconds, which makes kFadeRate a change per second.
    mVisibility = fade(mVisibility, mTargetVisibility, dt);
    if (mVisibility <= 0.0f || !mCamera || !mLight)
        return;

    const Vector3f lightDirection = lookDirection(*mLight);
    const float factor = alignment(lookDirection(*mCamera), lightDirection);
    const Vector3f& lightColour = mLight->mColor;

    const GLFunctions& f = gl();
    mFlareProgram->bind();
    f.activeTexture(GL_TEXTURE0);
    if (mFlareProjectionLocation >= 0)
        f.uniformMatrix4fv(mFlareProjectionLocation, 1, GL_FALSE, mProjection.data());
    f.depthMask(GL_FALSE);
    f.enable(GL_BLEND);
    // Colours are added, so black parts of an image leave the picture as it is, while the alpha
    // already there is replaced by the source's.
    f.blendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
    f.disable(GL_DEPTH_TEST);
    for (const FlareElement& element : mElements)
    {
        // An element whose image could not be loaded is left out rather
        // than drawn with whatever texture is bound.
        if (!element.texture)
            continue;
        const Vector2f centre = mSunOrigin + mFlareAxis * element.position;
        f.bindTexture(GL_TEXTURE_2D, element.texture->getGLName());
        float square[9];
        squareTransform(element.size, centre, square);
        if (mFlareTransformLocation >= 0)
            f.uniformMatrix3fv(mFlareTransformLocation, 1, GL_FALSE, square);
        if (mFlareTextureLocation >= 0)
            f.uniform1i(mFlareTextureLocation, 0);
        // Size also dims: an element of size 0.25 shows at a quarter of its colour, while the
        // halo, of size 1, keeps all of it.
        const float scale = element.size * factor * mVisibility;
        const float colour[4] = {element.colour[0] * scale * lightColour.x, element.colour[1] * scale * lightColour.y,
                                 element.colour[2] * scale * lightColour.z, 1.0f};
        if (mFlareColourLocation >= 0)
            f.uniform4fv(mFlareColourLocation, 1, colour);
        mQuad->draw();
    }
    // Sets fixed values rather than those found on entry, so code drawing afterwards gets depth
    // writes and the depth test on and blending off. blendFunc also replaces the separate alpha
    // factors.
    f.depthMask(GL_TRUE);
    f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    f.disable(GL_BLEND);
    f.enable(GL_DEPTH_TEST);
}
} // namespace engine3D
