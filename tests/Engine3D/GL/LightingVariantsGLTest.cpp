/*
 * Checks how a material ends up with a shader program, whether a lighting variant chosen from the
 * render flags or a program asked for by name. Requests go through the shared
 * ShaderProgramManager, directly or by way of Material::updateShaderProgram, and a RenderEngine
 * supplies the flags that select the variant. As the manager outlives a single test, reference
 * counts of named programs are compared with a baseline, and the golden block test rebuilds what
 * it is handed. That last test mounts a package holding a lighting pair and compares the full text
 * given to the compiler with the expected define block.
 */
#include "GLFixture.h"
#include "LightingGoldenBlocks.h"
#include "LogCapture.h"

#include "Engine3D/ArchitectureLayers.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using engine3D::ShaderProgramManager;

namespace
{
class LightingVariants : public gltest::GLFixture
{
};

TEST_F(LightingVariants, MissingLightingFilesGiveTheUnlinkedSourceProgram)
{
    engine3D::Material material;
    testing_support::LogCapture log;
    ShaderProgramManager& manager = ShaderProgramManager::getInstance();
    // No package is mounted here, so neither lighting file can be read. The manager still hands
    // back a program object, which spares callers a null check, but its GL name stays 0 because
    // nothing was linked.
    engine3D::ShaderProgram* program = manager.acquireLightingProgram(material, engine3D::Material::kAuto3DMask, nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getGLName(), 0u);
    EXPECT_EQ(program->getVertexShader()->getPath(), "Source_Lighting.vsh");
    EXPECT_EQ(log.count(eLogLevelError, "cannot read the lighting shaders /Shader/Lighting.vsh and "
                                        "/Shader/Lighting.fsh"),
              1);
    // The failed program is kept under its lighting key: the same pointer comes back and the count
    // rises from 1 to 2. The files are not tried again, which is why the log still holds one
    // problem at the end.
    EXPECT_EQ(manager.acquireLightingProgram(material, engine3D::Material::kAuto3DMask, nullptr), program);
    EXPECT_EQ(manager.getLightingReferenceCount(engine3D::LightingKey(material, engine3D::Material::kAuto3DMask, 0)),
              2);
    EXPECT_EQ(log.problems(), 1);
}

TEST_F(LightingVariants, MaterialFollowsTheRenderFlags)
{
    engine3D::RenderEngine engine;
    engine3D::Material material;
    // Any change of a variant-choosing field marks the shader dirty, as the
    // render engine does for every material when its flags change.
    const auto update = [&] {
        material.setTransparencyEnabled(false);
        material.updateShaderProgram();
        EXPECT_FALSE(material.isShaderDirty());
        return material.getShaderProgram();
    };
    material.setShaderProgram("auto 3D");
    EXPECT_TRUE(material.isShaderDirty());
    material.updateShaderProgram();
    material.setShaderProgram("auto 3D"); // unchanged: not dirty again
    EXPECT_FALSE(material.isShaderDirty());
    EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), engine3D::Material::kAuto3DMask);

    // The variant without flags is noted first, so that the last step can show that clearing the
    // flags leads back to the very same program and not to an equal new one.
    engine3D::ShaderProgram* plain = update();
    engine.setRenderFlags(engine3D::kRenderOptionLighting | engine3D::kRenderOptionShadows);
    engine3D::ShaderProgram* lit = update();
    engine.setRenderFlags(0);
    EXPECT_NE(lit, plain);
    EXPECT_EQ(update(), plain);
}

TEST_F(LightingVariants, LayerListUpdatesEveryMaterial)
{
    testing_support::LogCapture log;
    engine3D::Renderable first, bare, second;
    first.setMaterial(std::make_shared<engine3D::Material>());
    second.setMaterial(std::make_shared<engine3D::Material>());
    bare.setMaterial(nullptr);
    engine3D::RenderList<engine3D::Renderable> list;
    // The renderable without a material stands between the other two. An update that stopped at
    // it, instead of passing over it, would leave the second material dirty.
    for (engine3D::Renderable* r : {&first, &bare, &second})
    {
        ASSERT_TRUE(list.push(r));
    }
    for (engine3D::Renderable* r : {&first, &second})
    {
        r->getMaterial()->setShaderProgram("auto 3D");
    }
    engine3D::ArchitectureLayers::updateMaterialShaders(list);
    for (engine3D::Renderable* r : {&first, &second})
    {
        EXPECT_FALSE(r->getMaterial()->isShaderDirty());
        EXPECT_NE(r->getMaterial()->getShaderProgram(), nullptr);
    }
    // Two materials with equal settings give equal lighting keys, so they share one program.
    EXPECT_EQ(first.getMaterial()->getShaderProgram(), second.getMaterial()->getShaderProgram());
}

TEST_F(LightingVariants, NamedProgramsAndCopies)
{
    engine3D::ShaderProgramManager& manager = ShaderProgramManager::getInstance();
    engine3D::Material material;
    material.setShaderProgram("auto 3D");
    // A plain name replaces the automatic choice: the mask drops to 0 and the name becomes a pair
    // of paths, "DiffuseColor" giving /Shader/DiffuseColor.vsh and .fsh.
    material.setShaderProgram("DiffuseColor");
    EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), 0);
    engine3D::ShaderProgram* program = material.getShaderProgram();
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getVertexShader()->getPath(), "/Shader/DiffuseColor.vsh");
    EXPECT_EQ(program->getFragmentShader()->getPath(), "/Shader/DiffuseColor.fsh");
    const int before = manager.getReferenceCount(*program);
    {
        engine3D::Material copy;
        copy.copy(material);
        EXPECT_EQ(copy.getShaderProgram(), program);
        EXPECT_EQ(manager.getReferenceCount(*program), before + 1);
    }
    EXPECT_EQ(manager.getReferenceCount(*program), before); // released with the copy
}
TEST_F(LightingVariants, TestPairCompilesForEveryGoldenBlock)
{
    // The test lighting pair, packed by the build, served as the program's
    // resources are.
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_LIGHTING_PACKAGE, false);
    ASSERT_FALSE(root.empty());
    // The user and backup folders do not exist, so the shader text can come from the mounted
    // package alone.
    platform::ResourceLocator locator{root, "/nonexistent/user", "/nonexistent/backup"};
    std::string vertexText;
    std::string fragmentText;
    ASSERT_TRUE(engine3D::Shader::readPackageText(locator.resolvePath("/Shader/Lighting.vsh"), vertexText));
    ASSERT_TRUE(engine3D::Shader::readPackageText(locator.resolvePath("/Shader/Lighting.fsh"), fragmentText));

    testing_support::LogCapture log;
    engine3D::RenderEngine engine;
    ShaderProgramManager& manager = ShaderProgramManager::getInstance();
    const bool driverMrt = engine3D::RenderDriver::hasExtension(engine3D::RenderDriver::eMultipleRenderTargets);
    for (const auto& c : lightingtest::goldenBlocks())
    {
        SCOPED_TRACE(c.name);
        engine3D::Material material;
        c.setUp(material);
        const std::string defines = lightingtest::kHeader + c.body;
        std::unique_ptr<engine3D::ShaderProgram> own;
        engine3D::ShaderProgram* program = nullptr;
        // A block can be reached through the manager when its expectation about multiple render
        // targets matches this driver. The other blocks are compiled directly, so both kinds are
        // covered on one machine.
        if (c.mrt == driverMrt)
        {
            // Through the manager, as a material gets its variant; rebuilt so
            // that a variant cached by an earlier test is read from this package.
            engine.setRenderFlags(int(c.options));
            // The options are not an argument of this call, so the render flags have to be set
            // before it.
            program = manager.acquireLightingProgram(material, engine3D::Material::kAuto3DMask, nullptr);
            ASSERT_NE(program, nullptr);
            program = manager.acquireLightingProgram(material, engine3D::Material::kAuto3DMask, program);
        }
        else
        {
            // The driver's answer on multiple render targets chooses these
            // blocks; the pair is compiled with them the way the manager does.
            own = std::make_unique<engine3D::ShaderProgram>(defines + vertexText, defines + fragmentText, false,
                                                            "Lighting");
            program = own.get();
        }
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->getVertexShader()->isCompiled());
        EXPECT_TRUE(program->getFragmentShader()->isCompiled());
        EXPECT_NE(program->getGLName(), 0u);
        // Prologue first, then the define block, then the file's own text.
        EXPECT_EQ(program->getVertexShader()->getSource(), engine3D::Shader::kPrologue + defines + vertexText);
        EXPECT_EQ(program->getFragmentShader()->getSource(), engine3D::Shader::kPrologue + defines + fragmentText);
    }
    engine.setRenderFlags(0);
    EXPECT_EQ(log.problems(), 0);
}
} // namespace
