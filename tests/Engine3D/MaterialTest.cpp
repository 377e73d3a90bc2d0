/*
 * Pins down how a material stores its values, tracks what has changed and compares itself with
 * others. Setters mark a hash flag, and some also a shader flag; reading the hash recomputes it
 * when marked and clears that mark, so the tests settle a material first and then look at what a
 * single setter does. Further tests compare the texture bookkeeping with a recount, check which
 * state equality and the hash cover, and set copyUniforms, copy and reset apart by what they carry
 * over or keep. The last one checks the defaults of textures and shader programs and how a
 * material uses them.
 */
#include "Engine3D/Material.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using engine3D::Material;
using engine3D::Texture;

namespace
{
// The alpha argument matters for transparency: a texture with alpha in slot 0 makes a material
// transparent. Each call gives a different object, even for the same name.
std::shared_ptr<Texture> texture(const std::string& name, bool alpha = false)
{
    return std::make_shared<Texture>(name, 64, 64, alpha, Texture::kFormatRGBA, 1, 0);
}

// Copies the floats into a vector so that one EXPECT_EQ compares and prints them together. The
// array behind v must hold at least n values.
std::vector<float> values(const float* v, int n)
{
    return std::vector<float>(v, v + n);
}

// Clears the hash and shader flags so that a setter's marks show.
void settle(Material& material)
{
    // Called for its side effect: computing the hash clears the hash mark. The shader mark has no
    // such reader and is cleared by hand.
    material.getHash();
    material.setShaderDirty(false);
}
} // namespace

TEST(Material, NewMaterialAndTransparency)
{
    Material material;
    // Both marks start set, so the first use computes the hash and picks a shader.
    EXPECT_TRUE(material.isHashDirty());
    EXPECT_TRUE(material.isShaderDirty());
    EXPECT_FALSE(material.isTransparent());
    EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), 0);
    EXPECT_EQ(material.getShaderProgram(), nullptr);
    EXPECT_FALSE(material.hasOverlayColor());
    // Negative components stand for no overlay. Black (0, 0, 0) is therefore a real overlay colour
    // and not the unset state.
    EXPECT_EQ(values(material.getOverlayColor(), 4), (std::vector<float>{-1, -1, -1, 0}));
    EXPECT_EQ(values(material.getAmbientColor(), 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(material.getShadowCosTheta(), -0.35f);
    EXPECT_TRUE(material.isTransparencyEnabled());

    // Colour components are clamped to 0..1: 1.5 becomes 1 and -2 becomes 0. A NaN compares false
    // with both bounds, so the clamp needs a form that turns it into 0 as well. The alpha of 0.5
    // then makes the material transparent.
    material.setDiffuseColor(1.5f, -2.0f, NAN, 0.5f);
    EXPECT_EQ(values(material.getDiffuseColor(), 4), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_TRUE(material.isTransparent());

    // The transparent flag is stored, not worked out on reading. Type 2 therefore shows only after
    // something recomputes the flag, which the setter of the type does not do itself.
    const struct
    {
        const char* name;
        std::function<void(Material&)> apply;
        bool transparent;
    } cases[] = {
        {"opacity 0.9", [](Material& m) { m.setOpacity(0.9f); }, true},
        {"type 2 then a recomputing setter",
         [](Material& m) {
             m.setTransparencyType(2);
             m.updateTransparency();
         },
         true},
        {"type 2 alone", [](Material& m) { m.setTransparencyType(2); }, false},
        {"slot 0 with alpha", [](Material& m) { m.setTexture(0, texture("a.png", true)); }, true},
        {"slot 1 with alpha", [](Material& m) { m.setTexture(1, texture("a.png", true)); }, false},
    };
    for (const auto& c : cases)
    {
        Material m;
        c.apply(m);
        EXPECT_EQ(m.isTransparent(), c.transparent) << c.name;
    }
}

TEST(Material, SetterTable)
{
    // One setter with its getter and the side effects expected of it. A new setter is covered by
    // adding a row.
    struct Row
    {
        const char* name;
        // Takes a float for every setter so that one loop can drive them all; the lambdas convert
        // it, so 1.5 arrives as 1 in an integer setter and as true in a flag.
        std::function<void(Material&, float)> set;
        std::function<std::vector<float>(const Material&)> get;
        // Must equal the value in a new material, because the second half of the loop sets it
        // again to test an unchanged value.
        float initial; // the stored default
        // True when 1.5 is stored as 1, and -2 and NaN as 0.
        bool clamped;
        // True when setting the value already stored leaves both marks alone. The other setters
        // mark the hash even then.
        bool onlyOnChange;
        // True when a change can call for another shader program.
        bool shaderDirty;
        // True when the setter recomputes the transparent flag, which the type 2 set beforehand
        // then turns on.
        bool transparent;
    };
    // The getters in the table capture this by reference, so it has to be declared before the rows
    // and live as long as they do.
    const auto rgba = [](const float* v) { return std::vector<float>(v, v + 4); };
    const Row rows[] = {
        {"setDiffuseColor", [](Material& m, float v) { m.setDiffuseColor(v, v, v, 1); },
         [&](const Material& m) { return rgba(m.getDiffuseColor()); }, 1, true, false, false, true},
        {"setDiffuseColorRGB", [](Material& m, float v) { m.setDiffuseColorRGB(v, v, v); },
         [&](const Material& m) { return rgba(m.getDiffuseColor()); }, 1, true, false, false, true},
        {"setOpacity", [](Material& m, float v) { m.setOpacity(v); },
         [](const Material& m) { return std::vector<float>{m.getOpacity()}; }, 1, true, false, false, true},
        {"setHighlightColor", [](Material& m, float v) { m.setHighlightColor(v, v, v, v); },
         [&](const Material& m) { return rgba(m.getHighlightColor()); }, 1, true, false, false, false},
        {"setSpecularColor", [](Material& m, float v) { m.setSpecularColor(v, v, v); },
         [&](const Material& m) { return rgba(m.getSpecularColor()); }, 1, true, false, false, false},
        {"setAmbientColor", [](Material& m, float v) { m.setAmbientColor(v, v, v); },
         [&](const Material& m) { return rgba(m.getAmbientColor()); }, 0, false, false, false, false},
        {"setOverlayColor", [](Material& m, float v) { m.setOverlayColor(v, v, v); },
         [&](const Material& m) { return rgba(m.getOverlayColor()); }, -1, false, false, true, false},
        {"setShininess", [](Material& m, float v) { m.setShininess(v); },
         [](const Material& m) { return std::vector<float>{m.getShininess()}; }, 0.7f, false, false, false, false},
        {"setLineWidth", [](Material& m, float v) { m.setLineWidth(v); },
         [](const Material& m) { return std::vector<float>{m.getLineWidth()}; }, 1, false, false, false, false},
        {"setShadowIntensityFactor", [](Material& m, float v) { m.setShadowIntensityFactor(v); },
         [](const Material& m) { return std::vector<float>{m.getShadowIntensityFactor()}; }, 1, false, false, false,
         false},
        {"setAmbientRatio", [](Material& m, float v) { m.setAmbientRatio(v); },
         [](const Material& m) { return std::vector<float>{m.getAmbientRatio()}; }, 0.3f, false, false, false, false},
        {"setSunLightAmbientRatio", [](Material& m, float v) { m.setSunLightAmbientRatio(v); },
         [](const Material& m) { return std::vector<float>{m.getSunLightAmbientRatio()}; }, 0.8f, false, false, false,
         false},
        {"setShadowCosTheta", [](Material& m, float v) { m.setShadowCosTheta(v); },
         [](const Material& m) { return std::vector<float>{m.getShadowCosTheta()}; }, -0.35f, false, false, false,
         false},
        {"setRenderType", [](Material& m, float v) { m.setRenderType(int32_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getRenderType())}; }, 0, false, false, false, false},
        {"setCustomValue", [](Material& m, float v) { m.setCustomValue(3, v); },
         [](const Material& m) { return std::vector<float>{m.getCustomValue(3)}; }, 0, false, false, false, false},
        {"setDoubleSided", [](Material& m, float v) { m.setDoubleSided(v != 0); },
         [](const Material& m) { return std::vector<float>{float(m.isDoubleSided())}; }, 0, false, false, false,
         false},
        {"setFilter", [](Material& m, float v) { m.setFilter(int32_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getFilter())}; }, 0, false, true, true, false},
        {"setFilter (byte)", [](Material& m, float v) { m.setFilter(uint8_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getFilter())}; }, 0, false, true, true, false},
        {"setPointLightCount", [](Material& m, float v) { m.setPointLightCount(int32_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getPointLightCount())}; }, 0, false, true, true,
         false},
        {"setShadowMapCount", [](Material& m, float v) { m.setShadowMapCount(int32_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getShadowMapCount())}; }, 0, false, true, true,
         false},
        {"setTransparencyType", [](Material& m, float v) { m.setTransparencyType(int32_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getTransparencyType())}; }, 0, false, true, true,
         false},
        {"setSunLightEnabled", [](Material& m, float v) { m.setSunLightEnabled(v != 0); },
         [](const Material& m) { return std::vector<float>{float(m.isSunLightEnabled())}; }, 0, false, false, true,
         false},
        {"setTransparencyEnabled", [](Material& m, float v) { m.setTransparencyEnabled(v != 0); },
         [](const Material& m) { return std::vector<float>{float(m.isTransparencyEnabled())}; }, 1, false, false,
         true, false},
        {"setShaderProgramAutoSelectionMask", [](Material& m, float v) { m.setShaderProgramAutoSelectionMask(int32_t(v)); },
         [](const Material& m) { return std::vector<float>{float(m.getShaderProgramAutoSelectionMask())}; }, 0,
         false, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Clamping, and the columns on a change. A transparency type of 2
        // set beforehand shows whether the setter recomputes transparent.
        Material material;
        // Has to come before settle, since this setter marks the hash and the shader itself and
        // would hide what the row's setter does.
        material.setTransparencyType(2);
        settle(material);
        // Without this, a true flag after the row's setter would not show that the setter
        // recomputed it.
        ASSERT_FALSE(material.isTransparent());
        row.set(material, 1.5f);
        // Clamped to 1, stored as given, or converted to an integer or a flag.
        const float stored = row.get(material)[0];
        // An unclamped setter may keep 1.5 or convert it to 1, and other results fail. setFilter,
        // for instance, gets int32_t(1.5), which is 1.
        EXPECT_EQ(stored, row.clamped ? 1.0f : (stored == 1.5f ? 1.5f : 1.0f));
        if (!row.clamped && std::string(row.name).find("Color") != std::string::npos)
        {
            // Colours are not converted, so an unclamped one such as the ambient colour has to
            // keep exactly 1.5.
            EXPECT_EQ(stored, 1.5f);
        }
        if (row.clamped)
        {
            row.set(material, -2.0f);
            EXPECT_EQ(row.get(material)[0], 0.0f);
            row.set(material, NAN);
            EXPECT_EQ(row.get(material)[0], 0.0f);
        }
        EXPECT_TRUE(material.isHashDirty());
        EXPECT_EQ(material.isShaderDirty(), row.shaderDirty);
        EXPECT_EQ(material.isTransparent(), row.transparent);

        // The same value again.
        Material same;
        // A second, new material is needed here, because the first one no longer holds the initial
        // value.
        settle(same);
        row.set(same, row.initial);
        EXPECT_EQ(same.isHashDirty(), !row.onlyOnChange);
        // setOverlayColor, setSunLightEnabled and setTransparencyEnabled mark the shader even when
        // the value stays the same; setFilter and the counts do not.
        EXPECT_EQ(same.isShaderDirty(), row.shaderDirty && !row.onlyOnChange);
    }
}

TEST(Material, HashIsCachedUntilASetter)
{
    Material material;
    // The counter is shared by all materials, so earlier tests have moved it and only the
    // difference from here means something.
    const uint64_t before = Material::getHashComputationCount();
    const uint32_t hash = material.getHash();
    // The second read returns the cached value; the count below goes up by one for the two calls.
    EXPECT_EQ(material.getHash(), hash);
    EXPECT_EQ(Material::getHashComputationCount(), before + 1);
    // 0.7 is already the default, but setShininess does not compare and marks the hash anyway.
    // That costs one more computation with the same result.
    material.setShininess(0.7f);
    EXPECT_EQ(material.getHash(), hash); // same state, same value, computed again
    EXPECT_EQ(Material::getHashComputationCount(), before + 2);
    material.setLineWidth(3.0f);
    EXPECT_NE(material.getHash(), hash);
}

TEST(Material, SlotsKeepCountKeyAndBitsInStep)
{
    Material material;
    const auto brick = texture("brick.webp");
    material.setTexture(0, brick);
    settle(material);
    const uintptr_t key = material.getTexturesKey();
    // Setting the texture a slot already holds must change nothing, neither the count and key nor
    // the marks.
    material.setTexture(0, brick);
    EXPECT_EQ(material.getTextureCount(), 1);
    EXPECT_EQ(material.getTexturesKey(), key);
    EXPECT_FALSE(material.isHashDirty());
    EXPECT_FALSE(material.isShaderDirty());

    std::vector<std::shared_ptr<Texture>> pool;
    for (int i = 0; i < 5; ++i)
        pool.push_back(texture("t" + std::to_string(i)));
    // The null entry makes about one step in six empty a slot, so the walk covers removal as well
    // as filling and replacing.
    pool.push_back(nullptr);
    // The fixed seed makes a failing step come back on the next run of the same build.
    std::mt19937 random(91);
    for (int step = 0; step < 10000; ++step)
    {
        material.setTexture(int32_t(random() % 8), pool[random() % pool.size()]);
        // These three are recounted from the slots after each step, while the material has to keep
        // its own figures in step with every change.
        int32_t count = 0;
        uintptr_t sum = 0;
        uint32_t bits = 0;
        for (int32_t slot = 0; slot < 8; ++slot)
        {
            const std::shared_ptr<Texture>& t = material.getTexture(slot);
            ASSERT_EQ(material.hasTexture(slot), t != nullptr);
            count += t ? 1 : 0;
            // The key is the sum of the texture addresses. A texture in two slots counts twice, an
            // empty slot adds 0, and the order of the slots makes no difference.
            sum += reinterpret_cast<uintptr_t>(t.get());
            // Only slots 0 to 3 have a bit: slot 2 gives 4, while a texture in slot 5 adds to the
            // count and the key but gives no bit.
            bits |= t && slot < 4 ? 1u << slot : 0u;
        }
        ASSERT_EQ(material.getTextureCount(), count) << "step " << step;
        ASSERT_EQ(material.getTexturesKey(), sum) << "step " << step;
        ASSERT_EQ(material.getTextureSlotBits(), bits) << "step " << step;
    }
    material.clearTextures();
    EXPECT_EQ(material.getTextureCount(), 0);
    EXPECT_EQ(material.getTexturesKey(), 0u);
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_FALSE(material.getTexture(slot));
    // Only the local pointer is left, so the material gave up its share when slot 0 was replaced
    // or cleared.
    EXPECT_EQ(brick.use_count(), 1);
}

TEST(Material, EqualityCoversTheDrawingStateOnly)
{
    const auto brick = texture("brick.webp");
    // The ints merely provide two different addresses to use as light pointers. No light exists
    // behind them, so the code under test may compare and hash the pointers but must not follow
    // them.
    int lightA = 0, lightB = 0;
    auto* stale = reinterpret_cast<engine3D::Light*>(&lightA);
    auto* other = reinterpret_cast<engine3D::Light*>(&lightB);

    Material a;
    a.setTexture(0, brick);
    a.setShininess(0.2f);
    a.setDiffuseColor(0.5f, 0.5f, 0.5f, 1.0f);
    a.setShadowMapCount(1);
    a.setShadowLight(0, other);
    // Reaches the state of a by another order of calls and with a detour through slot 1, so
    // equality and the hash must depend on the values alone and not on how they came about.
    Material b;
    b.setShadowLight(0, other);
    b.setShadowMapCount(1);
    b.setDiffuseColor(0.5f, 0.5f, 0.5f, 1.0f);
    b.setShininess(0.2f);
    b.setTexture(1, brick);
    b.setTexture(1, nullptr);
    b.setTexture(0, brick);
    EXPECT_TRUE(a == b);
    const uint32_t hash = a.getHash();
    // Now a has a cached hash and a clear mark while b has neither, and that bookkeeping must not
    // count as a difference.
    EXPECT_TRUE(a == b) << "after getHash on one side";
    EXPECT_EQ(b.getHash(), hash);
    // With a shadow-map count of 1 only light 0 takes part, so a pointer left in place 5 changes
    // neither equality nor the hash.
    b.setShadowLight(5, stale); // beyond the shadow-map count
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.getHash(), hash);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(nullptr));

    // Each entry has to differ from the state of a, not just from the defaults. Shininess goes
    // from 0.2 to 0.3, for example, and the shadow-map count from 1 to 2.
    const std::function<void(Material&)> changes[] = {
        [](Material& m) { m.setShininess(0.3f); },
        [](Material& m) { m.setAmbientColor(0.1f, 0, 0); },
        [](Material& m) { m.setCustomValue(2, 1.0f); },
        [](Material& m) { m.setDoubleSided(true); },
        [](Material& m) { m.setFilter(2); },
        [](Material& m) { m.setTexture(7, texture("x")); },
        [&](Material& m) { m.setShadowLight(0, stale); },
        [](Material& m) { m.setShadowMapCount(2); },
        [](Material& m) { m.setRenderType(4); },
        [](Material& m) { m.setOpacity(0.5f); },
    };
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        Material changed;
        changed.copyUniforms(&a);
        // Shows that the copy starts out equal, so the inequality below comes from the one change.
        ASSERT_TRUE(changed == a);
        changes[i](changed);
        EXPECT_FALSE(changed == a) << "change " << i;
        EXPECT_TRUE(changed != a) << "change " << i;
        EXPECT_NE(changed.getHash(), hash) << "change " << i;
    }
}

TEST(Material, CopyUniformsCopyAndReset)
{
    const auto brick = texture("brick.webp");
    Material source("src");
    source.setName("Brick");
    source.setTexture(0, brick);
    source.setDiffuseColor(0.2f, 0.3f, 0.4f, 0.5f);
    source.setHighlightColor(0.1f, 0.1f, 0.1f, 0.1f);
    source.setOverlayColor(0.5f, 0.5f, 0.5f);
    source.setSpecularColor(0.25f, 0.25f, 0.25f);
    source.setShininess(0.1f);
    source.setOpacity(0.75f);
    source.setFilter(1);
    source.setRenderType(2);
    source.setTransparencyType(1);
    source.setDoubleSided(true);
    source.setShaderProgramAutoSelectionMask(30);

    Material target;
    // A null source is accepted and leaves the target as it was.
    target.copyUniforms(nullptr);
    EXPECT_TRUE(target == Material());
    target.copyUniforms(&source);
    EXPECT_TRUE(target == source);
    // copyUniforms takes the drawing state but not the name; copy below takes the name, the source
    // name and the selection mask too.
    EXPECT_EQ(target.getName(), "");

    Material copied;
    copied.copy(source);
    EXPECT_EQ(copied.getName(), "Brick");
    EXPECT_EQ(copied.getSourceName(), "src");
    EXPECT_EQ(copied.getShaderProgramAutoSelectionMask(), 30);
    EXPECT_EQ(values(copied.getDiffuseColor(), 4), values(source.getDiffuseColor(), 4));
    EXPECT_EQ(values(copied.getOverlayColor(), 4), values(source.getOverlayColor(), 4));
    EXPECT_EQ(values(copied.getSpecularColor(), 4), values(source.getSpecularColor(), 4));
    EXPECT_EQ(copied.getShininess(), 0.1f);
    EXPECT_EQ(copied.getTexture(0), brick);
    EXPECT_EQ(copied.getRenderType(), 2);
    EXPECT_EQ(copied.getTransparencyType(), 1);
    EXPECT_TRUE(copied.isDoubleSided());
    // The opacity of 0.75 is not copied, but the diffuse alpha of 0.5 is, and the copy is
    // transparent as the source was.
    EXPECT_TRUE(copied.isTransparent());
    // Not copied.
    EXPECT_EQ(values(copied.getHighlightColor(), 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(copied.getOpacity(), 1.0f);
    EXPECT_EQ(copied.getFilter(), 0);

    // These two get values other than their defaults just before the reset, so the checks at the
    // end can tell kept from reset.
    source.setAmbientColor(0.3f, 0.3f, 0.3f);
    source.setLineWidth(2.0f);
    source.reset();
    EXPECT_EQ(source.getName(), "");
    EXPECT_EQ(source.getSourceName(), "");
    EXPECT_EQ(source.getTextureCount(), 0);
    // The third owner is the local pointer. A count of 4 would mean that reset had left the
    // texture in source.
    EXPECT_EQ(brick.use_count(), 3); // the slots of copied and target
    EXPECT_EQ(values(source.getDiffuseColor(), 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(values(source.getHighlightColor(), 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_FALSE(source.hasOverlayColor());
    EXPECT_EQ(source.getShininess(), 0.7f);
    EXPECT_EQ(source.getRenderType(), 0);
    EXPECT_TRUE(source.isShaderDirty());
    EXPECT_TRUE(source.isHashDirty());
    // Kept.
    EXPECT_EQ(source.getAmbientColor()[0], 0.3f);
    EXPECT_EQ(source.getLineWidth(), 2.0f);
    EXPECT_EQ(source.getOpacity(), 0.75f);
    EXPECT_EQ(source.getFilter(), 1);
    EXPECT_EQ(source.getTransparencyType(), 1);
    // The diffuse alpha is back at 1, so the opacity that reset keeps is what makes the material
    // transparent here.
    EXPECT_TRUE(source.isTransparent()); // recomputed: opacity 0.75
}

TEST(Material, RecordsOfTexturesAndPrograms)
{
    const Texture empty;
    EXPECT_EQ(empty.getMinFilter(), 4);
    EXPECT_EQ(empty.getWrapS(), 2);
    EXPECT_TRUE(empty.isEmpty());
    // The last argument is an existing GL name. The texture reports it but does not own it.
    const Texture wrapped("shadow", 1024, 512, true, Texture::kFormatRGBA, 1, 42);
    EXPECT_EQ(wrapped.getGLName(), 42u);
    EXPECT_FALSE(wrapped.ownsGLName());
    EXPECT_TRUE(wrapped.isPowerOfTwo());
    // One side that is not a power of two is enough: 512 is one, 1000 is not.
    EXPECT_FALSE(Texture("npot", 1000, 512, false, Texture::kFormatRGB, 1, 7).isPowerOfTwo());

    const engine3D::ShaderProgram program;
    EXPECT_EQ(program.getGLName(), 0u);
    EXPECT_EQ(program.getAttributeMask(), 0u);
    // The start value -2 differs from the -1 that GL returns for a uniform a program does not
    // have, so the two cannot be confused.
    for (int32_t i = 0; i < engine3D::ShaderProgram::kUniformCount; ++i)
        EXPECT_EQ(program.getUniformLocation(i), -2);
    // The index is the position in the name table, so inserting a name in the middle would shift
    // the later ones and fail here.
    EXPECT_STREQ(engine3D::ShaderProgram::uniformName(5), "u_customTexture2");
    EXPECT_STREQ(engine3D::ShaderProgram::uniformName(45), "u_envLightFactor");

    Material material;
    // Without a program nothing is compatible. The program set next has an attribute mask of 0, so
    // it asks nothing of the vertex format and the same format passes.
    EXPECT_FALSE(material.isCompatible(engine3D::VertexFormat(0x1E)));
    // The setter takes a pointer to a non-const program. The program is declared before the
    // material and so outlives it.
    material.setShaderProgramPointer(const_cast<engine3D::ShaderProgram*>(&program));
    EXPECT_TRUE(material.isCompatible(engine3D::VertexFormat(0x1E)));
    EXPECT_EQ(material.getAutoUniformFlags(), 0x134000000ull);
    material.setTexture(2, texture("t"));
    // A texture in slot 2 adds 1 << 2 = 4 to the flags that are there without textures.
    EXPECT_EQ(material.getAutoUniformFlags(), 0x134000004ull);
    EXPECT_EQ(material.getTextureSlotBits(), 4u);
}
