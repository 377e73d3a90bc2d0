/*
 * Builds the background of the 3D view from five pieces: four dome meshes that come from one
 * parametric builder, and a small textured square for the sun. The constructor makes each mesh,
 * gets the piece's program from embedded shader text, loads its textures and joins them in a
 * material. Programs are acquired on first request and cached in members; the materials take
 * references of their own, so the destructor gives back just the cached ones. Scene and visibility
 * changes run over the pieces in one fixed order. The fragment shaders that use textures read a
 * single input, u_custom0, which nothing here sets.
 */
#include "Engine3D/SkyDome.h"

#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Utilities/Log.h"

#include <cmath>
#include <string>
#include <vector>

namespace engine3D
{
const char* const SkyDome::kSkyTexture = "3D/clear_sky.webp";
const char* const SkyDome::kStarsTexture = "3D/stars2.webp";
const char* const SkyDome::kSunGradientTexture = "3D/sun_gradient.webp";
const char* const SkyDome::kSunDiskTexture = "3D/sun_disk.webp";

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Position and texture coordinates.
constexpr uint32_t kDomeVertexMask = (1u << eVertexAttributePosition3D) | (1u << eVertexAttributeTexCoord0);

// Shared by the sky, stars, sun dome and sun disk, whose meshes all carry the two attributes it
// reads. A change here therefore reaches four pieces.
const char* const kTexturedVertexShader = R"(
uniform mat4 u_viewProjectionMatrix;
uniform mat4 u_modelMatrix;
attribute vec3 in_position3D;
attribute vec2 in_texCoord0;
varying lowp vec2 v_texCoord0;
void main()
{
    v_texCoord0 = in_texCoord0;
    gl_Position = u_viewProjectionMatrix * u_modelMatrix * vec4(in_position3D, 1.0);
}
)";

// The ground is one flat colour, so this stage leaves out the texture coordinates, although the
// ground mesh still contains them.
const char* const kGroundVertexShader = R"(
uniform mat4 u_viewProjectionMatrix;
uniform mat4 u_modelMatrix;
attribute vec3 in_position3D;
void main()
{
    gl_Position = u_viewProjectionMatrix * u_modelMatrix * vec4(in_position3D, 1.0);
}
)";

const char* const kGroundFragmentShader = R"(
uniform lowp vec4 u_diffuseColor;
void main()
{
    gl_FragColor = u_diffuseColor;
}
)";

// One column of the sky image, chosen by the sun's height; the image's
// vertical axis is the height on the dome.
const char* const kSkyFragmentShader = R"(
uniform sampler2D u_texture0;
uniform lowp float u_custom0;
varying mediump vec2 v_texCoord0;
void main()
{
    gl_FragColor = vec4(texture2D(u_texture0, vec2(u_custom0, v_texCoord0.y)).rgb, 1.0);
}
)";

// Nothing while the sun is above the horizon (u_custom0 up to 0.5), then
// brighter as it sinks; squaring the texture keeps faint stars faint.
const char* const kStarsFragmentShader = R"(
uniform sampler2D u_texture0;
uniform mediump float u_custom0;
varying lowp vec2 v_texCoord0;
void main()
{
    lowp vec4 t = texture2D(u_texture0, v_texCoord0);
    mediump float r = 0.0;
    if (u_custom0 > 0.5)
        r = sqrt((u_custom0 - 0.5) * 0.5);
    gl_FragColor = vec4(t.rgb * (t.rgb + t.rgb) * r, t.a);
}
)";

// The disk's shape from the red channel, its colour from the sun gradient at
// the sun's height.
const char* const kSunDiskFragmentShader = R"(
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform mediump float u_custom0;
varying lowp vec2 v_texCoord0;
void main()
{
    lowp float a = texture2D(u_texture0, v_texCoord0).r;
    lowp vec3 c = texture2D(u_texture1, vec2(u_custom0 * 0.5, 0.999)).rgb;
    gl_FragColor = vec4(c * a, 1.0);
}
)";

// Like the sky shader, this takes one column of the image at u_custom0 and uses the mesh's v as
// height; the mesh's u has no effect. Scaling by 0.2 keeps the glow faint, and as it scales alpha
// too, alpha is set back to 1.
const char* const kSunDomeFragmentShader = R"(
uniform sampler2D u_texture0;
uniform mediump float u_custom0;
varying lowp vec2 v_texCoord0;
void main()
{
    lowp vec4 c = texture2D(u_texture0, vec2(u_custom0, v_texCoord0.y)) * 0.2;
    c.a = 1.0;
    gl_FragColor = c;
}
)";

// Sampling applied after loading; kKeep leaves the value the texture has.
constexpr int32_t kKeep = -1;
// Each field is either a Texture constant or kKeep, and wrap applies to both S and T.
struct Sampling
{
    int32_t minFilter;
    int32_t magFilter;
    int32_t wrap;
};

// The texture of the package path, mipmapped and repeating, then given its
// own sampling. Null (and logged) when it cannot be loaded.
std::shared_ptr<Texture> loadTexture(const char* path, const Sampling& sampling)
{
    // These arguments are the starting values that kKeep preserves: a caller passing kKeep for
    // wrap ends up with a repeating texture.
    std::shared_ptr<Texture> texture = TextureManager::getInstance()->getResourceTexture(
        path, Texture::kFilterLinearMipmapLinear, Texture::kFilterLinear, Texture::kWrapRepeat);
    // The null pointer is passed on to the caller, which puts it in the material slot as it is, so
    // a failed load doesn't stop construction.
    if (!texture)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error loading texture '%s'", path);
        return texture;
    }
    if (sampling.minFilter != kKeep)
        texture->setMinFilter(sampling.minFilter);
    if (sampling.magFilter != kKeep)
        texture->setMagFilter(sampling.magFilter);
    if (sampling.wrap != kKeep)
    {
        texture->setWrapS(sampling.wrap);
        texture->setWrapT(sampling.wrap);
    }
    return texture;
}

// A new material drawn with its own reference to the program.
std::shared_ptr<Material> materialWith(ShaderProgram* program)
{
    auto material = std::make_shared<Material>();
    // This reference is separate from the one held by the dome's cached pointer, which is why the
    // destructor releases only the cached pointers.
    material->setShaderProgramPointer(ShaderProgramManager::getInstance().acquireFromShaders(*program));
    return material;
}

// What tells the four dome meshes apart.
struct DomeShape
{
    // The first ring's angle above the horizon and the step between rings,
    // in units of pi / rings.
    double firstRing;
    // With 32 rings, a step of 0.5 from 0 puts ring i at i * pi / 64, so the last ring (31) is at
    // about 87.2 degrees and the pole vertices close the gap to 90.
    double ringStep;
    // +1 for the upper half, -1 for the lower one.
    float zSign;
    // u of ring vertices: uStart + uStep * d / slices.
    float uStart;
    float uStep;
    // u of pole vertex k: poleUStart + poleUStep * k / slices, plus 0.5 / (slices + 1).
    float poleUStart;
    float poleUStep;
};

// Vertices are stored column by column: (slices + 1) * rings ring vertices first, then slices + 1
// pole vertices. The index code below relies on this layout, so the two must change together.
VertexData* buildDome(const DomeShape& shape, float radius, int slices, int rings)
{
    auto* data = new VertexData(kDomeVertexMask, kPrimitiveModeTriangles, kBufferUsageStaticDraw, true, false);
    // The default 32 by 32 dome has 33 * 33 = 1089 vertices. The limit is 65536 because the
    // highest index is then 65535, the largest a uint16_t holds.
    const size_t vertexCount = (size_t(slices) + 1) * (size_t(rings) + 1);
    if (slices < 1 || rings < 1 || vertexCount > 65536)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "SkyDome: a dome of %d slices and %d rings cannot be built with 16-bit indices", slices,
                       rings);
        // The caller gets a valid object that has had no geometry set, not null.
        return data;
    }
    const VertexFormat& format = data->getFormat();
    // The byte layout belongs to the vertex format, so the buffer is sized and filled through it
    // and not through a struct.
    std::vector<uint8_t> vertices(format.getBufferSize(vertexCount));
    const auto put = [&](uint32_t index, float x, float y, float z, float u, float v) {
        const float position[3] = {x, y, z};
        const float texCoord[2] = {u, v};
        format.writeAttribute(vertices.data(), index, eVertexAttributePosition3D, position);
        format.writeAttribute(vertices.data(), index, eVertexAttributeTexCoord0, texCoord);
    };

    const uint32_t S = uint32_t(slices);
    const uint32_t N = uint32_t(rings);
    // The loop includes d == S: that column has the position of column 0 but the other end of the
    // u range. Sharing column 0 instead would squeeze the whole texture backwards into the last
    // slice.
    for (uint32_t d = 0; d <= S; ++d)
    {
        // In double precision, so that the seam column lands on the first.
        const double theta = double(d) * (2.0 * kPi / double(S));
        const double cosTheta = std::cos(theta);
        const double sinTheta = std::sin(theta);
        const float u = shape.uStart + shape.uStep * float(d) / float(S);
        for (uint32_t i = 0; i < N; ++i)
        {
            // For a full sphere of 32 rings firstRing is -16 and ringStep 1, so ring 0 is at -90
            // degrees, ring 16 on the horizon and ring 31 at 84.375.
            const double phi = (shape.firstRing + shape.ringStep * double(i)) * kPi / double(N);
            const double r = double(radius) * std::cos(phi);
            // Only z is mirrored for the lower half. v depends on the ring number alone, from 0 to
            // (N - 1) / N, and the pole completes it with 1.
            put(d * N + i, float(r * cosTheta), float(r * sinTheta),
                shape.zSign * float(double(radius) * std::sin(phi)), u, float(i) / float(N));
        }
    }
    const float poleZ = shape.zSign * radius;
    for (uint32_t k = 0; k <= S; ++k)
    {
        // All pole vertices share one position and differ in u, so each top triangle gets its own.
        // For the sky with 32 slices, vertex 1 has u = 1 + 0.5 / 33 - 1 / 32, about 0.984, roughly
        // midway between columns 0 (1.0) and 1 (0.969).
        const float u = shape.poleUStart + 0.5f / float(S + 1) + shape.poleUStep * float(k) / float(S);
        put((S + 1) * N + k, 0.0f, 0.0f, poleZ, u, 1.0f);
    }

    std::vector<uint16_t> indices;
    // Each slice has N - 1 quads of two triangles and one triangle at the pole: 32 * 63 * 3 = 6048
    // indices for the default dome.
    indices.reserve(size_t(S) * (2 * (N - 1) + 1) * 3);
    const uint32_t pole = (S + 1) * N;
    for (uint32_t c = 0; c < S; ++c)
    {
        // a and b are neighbours on the same ring, and adding 1 moves one ring towards the pole.
        // The last ring has no next one, so a + 1 there would be the start of the following
        // column; it joins the pole instead.
        for (uint32_t i = 0; i < N; ++i)
        {
            const uint32_t a = c * N + i;
            const uint32_t b = (c + 1) * N + i;
            if (i + 1 < N)
                indices.insert(indices.end(), {uint16_t(a), uint16_t(b), uint16_t(b + 1), uint16_t(a),
                                               uint16_t(b + 1), uint16_t(a + 1)});
            else
                indices.insert(indices.end(), {uint16_t(a), uint16_t(b), uint16_t(pole + c + 1)});
        }
    }
    data->setData(uint32_t(vertexCount), vertices.data(), uint32_t(indices.size()), indices.data());
    return data;
}
} // namespace

SkyDome::SkyDome()
{
    mSky = std::make_unique<Renderable>("SkyDome::Sky");
    mGround = std::make_unique<Renderable>("SkyDome::Ground");
    mStars = std::make_unique<Renderable>("SkyDome::Stars");
    mSunDome = std::make_unique<Renderable>("SkyDome::SunDome");
    // The factories return meshes owned by the caller, and the pieces take them over here, so the
    // destructor has no mesh to delete itself.
    mSky->setVertexData(createSkyVertexData(kRadius, kSlices, kRings), true);
    mGround->setVertexData(createGroundVertexData(kRadius, kSlices, kRings), true);
    mStars->setVertexData(createStarsVertexData(kRadius, kSlices, kRings), true);
    mSunDome->setVertexData(createSunDomeVertexData(kRadius, kSlices, kRings), true);

    // A missing sky image leaves the sky without texture, not the dome
    // without pieces: its driver reaches every piece and material.
    auto sky = materialWith(getSkyShaderProgram());
    // Clamping matters because the shader samples at the image's edges: with repeat, linear
    // filtering would blend the zenith with the horizon row.
    sky->setTexture(0, loadTexture(kSkyTexture, {Texture::kFilterLinearMipmapLinear, Texture::kFilterLinear,
                                                 Texture::kWrapClampToEdge}));
    mSky->setMaterial(sky);

    mGround->setMaterial(materialWith(getGroundShaderProgram()));

    auto sunDome = materialWith(getSunDomeShaderProgram());
    sunDome->setTexture(0, loadTexture(kSunGradientTexture,
                                       {Texture::kFilterLinear, Texture::kFilterLinear, Texture::kWrapClampToEdge}));
    mSunDome->setMaterial(sunDome);

    auto stars = materialWith(getStarsShaderProgram());
    // Wrap stays at repeat, which the stars need: their last pole vertex has u = 1 + 0.5 / 33,
    // about 1.015, just past the image's edge.
    stars->setTexture(0, loadTexture(kStarsTexture, {Texture::kFilterNearest, Texture::kFilterNearest, kKeep}));
    mStars->setMaterial(stars);

    mSunDisk = std::make_unique<Renderable>("SkyDome::SunDisk");
    // The square is a single flat layer, so without culling it shows from either side.
    mSunDisk->cullFaceEnabled = false;
    auto sunDisk = materialWith(getSunDiskShaderProgram());
    // The slot order must match the shader: the disk's shape is read from u_texture0 and the
    // gradient from u_texture1.
    sunDisk->setTexture(0, loadTexture(kSunDiskTexture, {kKeep, kKeep, Texture::kWrapClampToEdge}));
    sunDisk->setTexture(1, loadTexture(kSunGradientTexture, {kKeep, kKeep, Texture::kWrapClampToEdge}));
    mSunDisk->setMaterial(sunDisk);
    mSunDisk->setVertexData(createSunDiskVertexData(), true);

    for (Renderable* piece : {mSky.get(), mGround.get(), mStars.get(), mSunDome.get(), mSunDisk.get()})
        piece->setRenderFlags(kRenderFlags);
}

SkyDome::~SkyDome()
{
    // This must come before the resets below, since setScene dereferences every piece without a
    // null check.
    setScene(nullptr);
    ShaderProgramManager& programs = ShaderProgramManager::getInstance();
    for (ShaderProgram* cached : {mSkyProgram, mSunDomeProgram, mSunDiskProgram, mGroundProgram, mStarsProgram})
    {
        if (cached)
            programs.release(*cached);
    }
    mSky.reset();
    mStars.reset();
    mSunDome.reset();
    mSunDisk.reset();
    mGround.reset();
}

void SkyDome::setScene(Scene* scene)
{
    for (Renderable* piece : {mSky.get(), mGround.get(), mStars.get(), mSunDome.get(), mSunDisk.get()})
        piece->setScene(scene);
}

void SkyDome::setVisible(bool visible)
{
    mVisible = visible;
    for (Renderable* piece : {mSky.get(), mGround.get(), mStars.get(), mSunDome.get(), mSunDisk.get()})
        piece->setVisible(visible);
}

// The pointer is taken by reference so that the result lands in the caller's member. A null result
// isn't remembered, and the next call tries again.
ShaderProgram* SkyDome::program(ShaderProgram*& cached, const char* vertexText, const char* fragmentText,
                                const char* name)
{
    if (!cached)
        cached = ShaderProgramManager::getInstance().acquire(vertexText, fragmentText, false, name);
    return cached;
}

ShaderProgram* SkyDome::getSkyShaderProgram()
{
    return program(mSkyProgram, kTexturedVertexShader, kSkyFragmentShader, "SkyDome::getSkyShaderProgram");
}

ShaderProgram* SkyDome::getGroundShaderProgram()
{
    return program(mGroundProgram, kGroundVertexShader, kGroundFragmentShader, "SkyDome::getGroundShaderProgram");
}

ShaderProgram* SkyDome::getStarsShaderProgram()
{
    return program(mStarsProgram, kTexturedVertexShader, kStarsFragmentShader, "SkyDome::getStarsShaderProgram");
}

ShaderProgram* SkyDome::getSunDiskShaderProgram()
{
    return program(mSunDiskProgram, kTexturedVertexShader, kSunDiskFragmentShader,
                   "SkyDome::getSunDiskShaderProgram");
}

ShaderProgram* SkyDome::getSunDomeShaderProgram()
{
    return program(mSunDomeProgram, kTexturedVertexShader, kSunDomeFragmentShader,
                   "SkyDome::getSunDomeShaderProgram");
}

VertexData* SkyDome::createSkyVertexData(float radius, int slices, int rings)
{
    // The values follow the field order of DomeShape: firstRing, ringStep, zSign, uStart, uStep,
    // poleUStart, poleUStep.
    return buildDome({0.0, 0.5, 1.0f, 1.0f, -1.0f, 1.0f, -1.0f}, radius, slices, rings);
}

VertexData* SkyDome::createGroundVertexData(float radius, int slices, int rings)
{
    return buildDome({0.0, 0.5, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f}, radius, slices, rings);
}

VertexData* SkyDome::createStarsVertexData(float radius, int slices, int rings)
{
    // Starting at -0.5 * rings gives -90 degrees for any ring count. v is then 0 at the nadir, 0.5
    // at the horizon and 1 at the zenith, unlike the hemispheres, where 0 is the horizon.
    return buildDome({-0.5 * double(rings), 1.0, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}, radius, slices, rings);
}

VertexData* SkyDome::createSunDomeVertexData(float radius, int slices, int rings)
{
    return buildDome({-0.5 * double(rings), 1.0, 1.0f, 0.5f, -0.5f, 1.0f, -1.0f}, radius, slices, rings);
}

VertexData* SkyDome::createSunDiskVertexData()
{
    auto* data = new VertexData(kDomeVertexMask, kPrimitiveModeTriangles, kBufferUsageStaticDraw, true, false);
    // Each row is x, y, z, u, v.
    const float corners[4][5] = {
        {-0.2f, 0.2f, -0.1f, 0.0f, 1.0f},
        {0.2f, 0.2f, -0.1f, 1.0f, 1.0f},
        {0.2f, -0.2f, -0.1f, 1.0f, 0.0f},
        {-0.2f, -0.2f, -0.1f, 0.0f, 0.0f},
    };
    const VertexFormat& format = data->getFormat();
    std::vector<uint8_t> vertices(format.getBufferSize(4));
    for (uint32_t i = 0; i < 4; ++i)
    {
        format.writeAttribute(vertices.data(), i, eVertexAttributePosition3D, corners[i]);
        // Adding 3 skips the position and points at the row's u and v.
        format.writeAttribute(vertices.data(), i, eVertexAttributeTexCoord0, corners[i] + 3);
    }
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must stay listed
    // in order around the square.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    data->setData(4, vertices.data(), 6, indices);
    return data;
}
} // namespace engine3D
