#include "GLFixture.h"
#include "LogCapture.h"

#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"

#include <gtest/gtest.h>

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
    engine3D::ShaderProgram* program = manager.acquireLightingProgram(material, engine3D::Material::kAuto3DMask, nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getGLName(), 0u);
    EXPECT_EQ(program->getVertexShader()->getPath(), "Source_Lighting.vsh");
    EXPECT_EQ(log.count(eLogLevelError, "cannot read the lighting shaders /Shader/Lighting.vsh and "
                                        "/Shader/Lighting.fsh"),
              1);
    EXPECT_EQ(manager.acquireLightingProgram(material, engine3D::Material::kAuto3DMask, nullptr), program);
    EXPECT_EQ(manager.getLightingReferenceCount(engine3D::LightingKey(material, engine3D::Material::kAuto3DMask, 0)),
              2);
    EXPECT_EQ(log.problems(), 1);
}
} // namespace
