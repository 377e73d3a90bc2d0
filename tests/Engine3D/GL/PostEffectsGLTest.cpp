/*
 * Runs the post effects in a GL context and reads back what they sent to their shaders. A uniform
 * test gives an effect its camera, light or viewport size, calls apply and then queries the values
 * from the linked program, so it checks the calculated numbers and not the drawn pixels. The
 * fixture supplies a camera and a sun, each attached to a scene node through which a test can turn
 * it. The last test asks the effects for the answers that do not need apply, first with the render
 * driver working and then with it reset.
 */
#include "GLTestContext.h"
#include "LogCapture.h"
#include "ProgramShadersFixture.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Light.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/PostEffectLightScattering.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/SceneNode.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <cmath>
#include <memory>
#include <vector>

using engine3D::PostEffectCELShading;
using engine3D::PostEffectLightScattering;
using engine3D::PostEffectSAO;
using engine3D::ShaderProgram;

namespace
{
class PostEffects : public gltest::ProgramShadersFixture
{
protected:
    void SetUp() override
    {
        ProgramShadersFixture::SetUp();
        // Without a context the base SetUp has returned early too, so there is nothing to prepare.
        if (!hasContext())
            return;
        cameraNode.attachObject(&camera);
        sunNode.attachObject(&sun);
    }

    // The values of a float uniform of the program, by name.
    static std::vector<float> uniform(const ShaderProgram* program, const char* name, int count)
    {
        // The -1 marks values that were not fetched: a uniform the program lacks fails the
        // expectation, and the caller can still index count entries.
        std::vector<float> values(size_t(count), -1.0f);
        const GLint location = glGetUniformLocation(program->getGLName(), name);
        EXPECT_NE(location, -1) << name;
        // glGetUniformfv writes as many floats as the uniform has components, so count must not be
        // smaller than that.
        if (location != -1)
            glGetUniformfv(program->getGLName(), location, values.data());
        return values;
    }

    // Each object is declared before the node it is attached to, so the node is destroyed first.
    engine3D::Camera camera;
    engine3D::SceneNode cameraNode;
    engine3D::Light sun;
    engine3D::SceneNode sunNode;
};

// The occlusion pass's camera uniforms: clipInfo for a finite and for the
// infinite far plane (far 0), projInfo from the projection, a finite projScale.
TEST_F(PostEffects, SAOCameraUniforms)
{
    testing_support::LogCapture log;
    PostEffectSAO sao;
    sao.setCamera(&camera);
    sao.setViewportSize(320, 240, 0);
    sao.applyPrepass(0);
    // ASSERT ends the test at a missing program, because the lines below dereference the pointers.
    for (const ShaderProgram* program : {sao.mAOProgram, sao.mBlurProgram, sao.mComposerProgram})
    {
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->getGLName(), 0u);
    }
    struct Case
    {
        float farPlane;
        std::vector<float> clipInfo;
    };
    camera.setNearPlane(0.1f);
    camera.setAspectRatio(320.0f / 240.0f);
    // For near 0.1 and far 150 the numbers are 0.1 * 150 = 15, 150 - 0.1 = 149.9 and -150. Taken
    // as a / (b * d + c), they give -0.1 at d = 0 and -150 at d = 1. The triple for far 0 also
    // gives -0.1 at d = 0 and grows without bound towards d = 1.
    for (const Case& c : {Case{150.0f, {15.0f, 149.9f, -150.0f}}, Case{0.0f, {-0.1f, -1.0f, 1.0f}}})
    {
        SCOPED_TRACE(c.farPlane);
        camera.setFarPlane(c.farPlane);
        sao.apply(1, 2, 3, 4, 0, 0);
        const std::vector<float> clipInfo = uniform(sao.mAOProgram, "clipInfo", 3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(clipInfo[i], c.clipInfo[i], 1e-4f) << i;
        // The projection is rebuilt on a copy of the frustum, so the expected values follow the
        // near plane, far plane and aspect ratio set above, and the camera itself stays untouched.
        engine3D::Frustum frustum(camera.getFrustum());
        frustum.updateProjection();
        const math::Matrix4& p = frustum.projectionMatrix;
        const std::vector<float> projInfo = uniform(sao.mAOProgram, "projInfo", 4);
        const std::vector<float> expected = {-2.0f / (320.0f * p[0]), 2.0f / (240.0f * p[5]), 1.0f / p[0],
                                             -1.0f / p[5]};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(projInfo[i], expected[i]) << i;
        const float projScale = uniform(sao.mAOProgram, "projScale", 1)[0];
        EXPECT_TRUE(std::isfinite(projScale) && projScale > 0.0f) << projScale;
    }
    // GL keeps an error until it is read, so this one check covers all the calls of the loop.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(log.problems(), 0);
}

// The shafts' strength follows the angle between the view and the sun:
// 1 straight at it, 0.5 at 41.4 degrees, 0 from 60 degrees and behind.
TEST_F(PostEffects, LightScatteringRatio)
{
    PostEffectLightScattering scattering;
    // This program is expected right after construction, before camera and light are set.
    ASSERT_NE(scattering.mProgram, nullptr);
    ASSERT_NE(scattering.mProgram->getGLName(), 0u);
    scattering.setCamera(&camera);
    scattering.mLight = &sun;
    struct Case
    {
        float degrees;
        float ratio;
    };
    // The expected ratios fit 2 * cos(angle) - 1, held at 0 from below: cos 41.4096 degrees is
    // 0.75 and gives 0.5, cos 60 degrees is 0.5 and gives 0, and 180 degrees would give -3.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{41.4096f, 0.5f}, Case{60.0f, 0.0f}, Case{180.0f, 0.0f}})
    {
        SCOPED_TRACE(c.degrees);
        // The camera looks along -z; the sun's +z points towards the sun.
        const float turn = (180.0f - c.degrees) * 3.14159265f / 180.0f;
        sunNode.setRotation(math::Quaternion::fromAxisAngle(math::Vector3<float>(1.0f, 0.0f, 0.0f), turn));
        scattering.apply(1, 2, 3, 4, 0, 0);
        EXPECT_NEAR(uniform(scattering.mProgram, "ratio", 1)[0], c.ratio, 1e-4f);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// CEL shading sends the outline width and the picture's size.
TEST_F(PostEffects, CELShadingSizes)
{
    PostEffectCELShading cel;
    cel.setViewportSize(1280, 720, 0);
    cel.applyPrepass(0);
    ASSERT_NE(cel.mProgram, nullptr);
    ASSERT_NE(cel.mProgram->getGLName(), 0u);
    cel.apply(1, 2, 3, 4, 0, 0);
    // Exact comparison is fine here, as whole numbers of this size have an exact float form.
    EXPECT_EQ(uniform(cel.mProgram, "u_custom1", 2), (std::vector<float>{1280.0f, 720.0f}));
    EXPECT_EQ(uniform(cel.mProgram, "u_custom0", 2), (std::vector<float>{2.0f, 2.0f}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What the chain asks of each effect: names, passes, targets, prepasses, and
// when an effect takes part.
TEST_F(PostEffects, ChainAnswers)
{
    PostEffectSAO sao;
    PostEffectCELShading cel;
    PostEffectLightScattering scattering;
    EXPECT_EQ(sao.getName(), "SAO");
    EXPECT_EQ(cel.getName(), "CELShading");
    EXPECT_EQ(scattering.getName(), "LightScattering");
    EXPECT_EQ(sao.getPassCount(), 4);
    EXPECT_EQ(cel.getPassCount(), 1);
    // The last pass asks for no intermediate target: pass 3 of the four here, and pass 0 of CEL
    // shading's single one below.
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_EQ(sao.needsIntermediateTarget(pass), pass < 3) << pass;
    EXPECT_FALSE(cel.needsIntermediateTarget(0));
    EXPECT_TRUE(cel.hasPrepass());
    EXPECT_FALSE(sao.hasPrepass());

    // Light scattering needs both its camera and its light.
    EXPECT_FALSE(scattering.isEnabled());
    scattering.setCamera(&camera);
    EXPECT_FALSE(scattering.isEnabled());
    scattering.mLight = &sun;
    EXPECT_TRUE(scattering.isEnabled());
    scattering.setCamera(nullptr);
    EXPECT_FALSE(scattering.isEnabled());
    // Complete again, so that the refusal expected after the reset cannot come from a missing
    // camera.
    scattering.setCamera(&camera);

    // Without depth textures no effect is supported or enabled.
    EXPECT_TRUE(sao.isSupported() && cel.isSupported() && scattering.isSupported());
    // From here to the restoring calls below there are only EXPECTs, which carry on after a
    // failure; an ASSERT would return and leave the driver reset.
    engine3D::RenderDriver::reset();
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it.
    for (const engine3D::PostEffect* effect : {static_cast<const engine3D::PostEffect*>(&sao),
                                               static_cast<const engine3D::PostEffect*>(&cel),
                                               static_cast<const engine3D::PostEffect*>(&scattering)})
    {
        SCOPED_TRACE(effect->getName());
        EXPECT_FALSE(effect->isSupported());
        EXPECT_FALSE(effect->isEnabled());
    }
    // The effects are still alive at this point, so their destructors and the fixture's TearDown
    // run with the GL functions in place again.
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::detectExtensions();
}
} // namespace
