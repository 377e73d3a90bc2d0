// The sky dome on llvmpipe: its pieces on layer 0 of a scene, its programs,
// the sky's pixels, a dome built without its images, and the day-time
// simulation driving the real dome as it drives its stand-in.

#include "GLFixture.h"
#include "PixelCompare.h"
#include "SkyImages.h"

#include "Expectations.h"
#include "FakeDayTimeScene.h"
#include "FakeSkyDome.h"
#include "LogCapture.h"
#include "RenderFixture.h"

#include "Engine3D/DayTimeSimulation.h"
#include "Engine3D/Frustum.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/SkyDome.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"
#include "Utilities/Log.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using engine3D::Renderable;
using testing_support::LogCapture;

namespace
{
const char* const kLayer0 = "0:SkyDome::Sky,SkyDome::Ground,SkyDome::Stars,SkyDome::SunDome,SkyDome::SunDisk";

// Column 0 and column 1 of the sky image: the sun at the zenith and at the nadir.
const QColor kZenithSky(200, 40, 10);
const QColor kNadirSky(20, 90, 230);

// Every image of the dome: a two-column sky, grey stars, and a black sun
// gradient and disk, which add nothing to a picture; and the simulation's
// two colour ramps.
skytest::Files domeImages()
{
    return {{"3D/clear_sky.webp", skytest::image(2, 1, {kZenithSky, kNadirSky})},
            {"3D/stars2.webp", skytest::plain(QColor(128, 128, 128))},
            {"3D/sun_gradient.webp", skytest::plain(QColor(0, 0, 0))},
            {"3D/sun_disk.webp", skytest::plain(QColor(0, 0, 0))},
            {"3D/clear_sky_base.webp", skytest::image(3, 1, {QColor(250, 250, 255), QColor(200, 150, 100),
                                                             QColor(20, 20, 40)})},
            {"3D/sun_ambient_colors.webp", skytest::image(3, 1, {QColor(250, 250, 255), QColor(200, 150, 100),
                                                                 QColor(20, 20, 40)})}};
}

// Where a uniform of the engine's table sits in a program.
int32_t locationOf(const engine3D::ShaderProgram& program, const char* name)
{
    for (int32_t index = 0; index < engine3D::ShaderProgram::kUniformCount; ++index)
    {
        if (std::strcmp(engine3D::ShaderProgram::uniformName(index), name) == 0)
            return program.getUniformLocation(index);
    }
    return engine3D::ShaderProgram::kNoLocation;
}

class SkyDome : public gltest::TextureFixture
{
protected:
    void mount(const skytest::Files& files) { package = std::make_unique<texturetest::PackedFiles>(files); }

    // A picture of the dome from its centre looking at the zenith (a quarter
    // turn of view each way, all sky), with the sky's and the stars' custom
    // values as given. RGBA, top row first.
    std::vector<unsigned char> picture(engine3D::SkyDome& dome, float skyValue, float starsValue)
    {
        dome.getSky()->getMaterial()->setCustomValue(0, skyValue);
        dome.getStars()->getMaterial()->setCustomValue(0, starsValue);
        gltest::CallerFramebuffer target(kSize, kSize);
        EXPECT_TRUE(target.complete());
        const engine3D::GLFunctions& f = engine3D::gl();
        f.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        f.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Turned half about x: the camera's -z looks up the world's z.
        math::Matrix4 view = math::Matrix4::IDENTITY;
        view.at(1, 1) = -1.0f;
        view.at(2, 2) = -1.0f;
        engine3D::Frustum frustum(1.5707964f, 1.0f, 0.1f, 100.0f);
        frustum.setViewMatrix(view);
        engine.drawSkyDome(scene.layers.mLayerRenderables[0], frustum.getViewProjectionMatrix());
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(engine3D::RenderDriver::readPixels(0, 0, kSize, kSize, pixels));
        EXPECT_EQ(f.getError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    static constexpr int kSize = 24;
    engine3D::RenderEngine engine;
    std::unique_ptr<texturetest::PackedFiles> package;
    rendertest::LayeredScene scene;
};

::testing::AssertionResult everyPixel(const std::vector<unsigned char>& pixels, const QColor& colour)
{
    const int expected[3] = {colour.red(), colour.green(), colour.blue()};
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        for (int c = 0; c < 3; ++c)
        {
            if (std::abs(int(pixels[i + size_t(c)]) - expected[c]) > 1)
                return ::testing::AssertionFailure() << "pixel " << i / 4 << " channel " << c << " is "
                                                     << int(pixels[i + size_t(c)]) << ", not " << expected[c];
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F(SkyDome, PiecesJoinLayerZeroInTheirOrderAndLeaveItWithTheDome)
{
    mount(domeImages());
    auto dome = std::make_unique<engine3D::SkyDome>();
    EXPECT_EQ(rendertest::describe(scene.layers), "");
    dome->setScene(&scene);
    EXPECT_EQ(rendertest::describe(scene.layers), kLayer0);
    dome->setVisible(false);
    EXPECT_FALSE(dome->isVisible());
    EXPECT_EQ(rendertest::describe(scene.layers), "");
    dome->setVisible(true);
    EXPECT_EQ(rendertest::describe(scene.layers), kLayer0);
    EXPECT_FALSE(dome->getSunDisk()->cullFaceEnabled);
    EXPECT_TRUE(dome->getSky()->cullFaceEnabled);

    dome.reset();
    EXPECT_EQ(rendertest::describe(scene.layers), "");
}

// Every program compiles and links, each piece draws with its own, and the
// dome gives back every reference it took.
TEST_F(SkyDome, ProgramsLinkAndAreGivenBack)
{
    mount(domeImages());
    engine3D::ShaderProgramManager& programs = engine3D::ShaderProgramManager::getInstance();
    LogCapture log;
    auto first = std::make_unique<engine3D::SkyDome>();
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);

    engine3D::ShaderProgram* const pieces[5] = {
        first->getSkyShaderProgram(), first->getGroundShaderProgram(), first->getStarsShaderProgram(),
        first->getSunDomeShaderProgram(), first->getSunDiskShaderProgram()};
    const Renderable* renderables[5] = {first->getSky(), first->getGround(), first->getStars(), first->getSunDome(),
                                        first->getSunDisk()};
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(pieces[i], nullptr);
        EXPECT_NE(pieces[i]->getGLName(), 0u) << i;
        EXPECT_EQ(renderables[i]->getMaterial()->getShaderProgram(), pieces[i]) << i;
        EXPECT_EQ(renderables[i]->getRenderFlags(), Renderable::kVisibleFlag | engine3D::SkyDome::kRenderFlags) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(pieces[i], pieces[j]);
        // The dome's own reference and its piece's material's.
        EXPECT_EQ(programs.getReferenceCount(*pieces[i]), 2) << i;
    }
    EXPECT_NE(locationOf(*pieces[0], "u_custom0"), engine3D::ShaderProgram::kNoLocation);
    EXPECT_NE(locationOf(*pieces[1], "u_diffuseColor"), engine3D::ShaderProgram::kNoLocation);
    EXPECT_NE(locationOf(*pieces[4], "u_texture1"), engine3D::ShaderProgram::kNoLocation);

    auto second = std::make_unique<engine3D::SkyDome>();
    EXPECT_EQ(second->getSkyShaderProgram(), pieces[0]);
    EXPECT_EQ(programs.getReferenceCount(*pieces[0]), 4);
    second.reset();
    first.reset();
    for (engine3D::ShaderProgram* program : pieces)
        EXPECT_EQ(programs.getReferenceCount(*program), 0);
}

// The sky shows one column of its image chosen by the sun's height; the
// stars add nothing until the sun is below the horizon.
TEST_F(SkyDome, SkyPixelsComeFromTheColumnOfTheSunsHeight)
{
    mount(domeImages());
    engine3D::SkyDome dome;
    dome.setScene(&scene);

    EXPECT_TRUE(everyPixel(picture(dome, 0.0f, 0.0f), kZenithSky));
    EXPECT_TRUE(everyPixel(picture(dome, 1.0f, 0.0f), kNadirSky));

    // On the horizon the stars' picture is the starless one, exactly.
    const std::vector<unsigned char> starless = picture(dome, 0.5f, 0.0f);
    EXPECT_TRUE(gltest::samePixels(picture(dome, 0.5f, 0.5f), starless, kSize, kSize, 0, "sky-horizon-stars"));

    // At the nadir grey stars add (128/255)^2 of light.
    const std::vector<unsigned char> night = picture(dome, 1.0f, 1.0f);
    for (size_t i = 0; i + 3 < night.size(); i += 4)
    {
        ASSERT_GE(night[i], kNadirSky.red() + 60) << "pixel " << i / 4;
        ASSERT_GE(night[i + 1], kNadirSky.green() + 60) << "pixel " << i / 4;
        ASSERT_EQ(night[i + 2], 255) << "pixel " << i / 4;
    }
    dome.setScene(nullptr);
}

// Without its images the dome is still whole: every piece with its mesh,
// material and program on layer 0, the slots of the missing images empty.
TEST_F(SkyDome, MissingImagesLeaveEmptySlotsInAWholeDome)
{
    struct Case
    {
        const char* name;
        skytest::Files files;
        int skyLines;
    };
    const Case cases[] = {{"without the sky", skytest::without(domeImages(), "3D/clear_sky.webp"), 1},
                          {"without any image", {}, 1},
                          {"with every image", domeImages(), 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine3D::TextureManager::getInstance()->clear();
        mount(c.files);
        LogCapture log;
        {
            engine3D::SkyDome dome;
            EXPECT_EQ(log.count(eLogLevelInfo, "Error loading texture '3D/clear_sky.webp'"), c.skyLines);
            EXPECT_EQ(bool(dome.getSky()->getMaterial()->getTexture(0)), c.skyLines == 0);
            for (Renderable* piece :
                 {dome.getSky(), dome.getGround(), dome.getStars(), dome.getSunDome(), dome.getSunDisk()})
            {
                ASSERT_NE(piece, nullptr);
                ASSERT_NE(piece->getMaterial(), nullptr) << piece->getName();
                EXPECT_NE(piece->getMaterial()->getShaderProgram(), nullptr) << piece->getName();
                EXPECT_GT(piece->getVertexData()->getIndexCount(), 0u) << piece->getName();
            }
            dome.setScene(&scene);
            EXPECT_EQ(rendertest::describe(scene.layers), kLayer0);
            // Drawn as it is, without a crash.
            picture(dome, 0.3f, 0.7f);
        }
        EXPECT_EQ(rendertest::describe(scene.layers), "");
    }
}

// The simulation writes into the real dome exactly what it writes into its
// stand-in: the custom values, the ground colour and the three matrices.
TEST_F(SkyDome, SimulationDrivesTheRealDomeAsItsStandIn)
{
    mount(domeImages());
    FakeDayTimeScene realScene;
    FakeDayTimeScene standInScene;
    auto realDome = std::make_unique<engine3D::SkyDome>();
    auto standInDome = std::make_unique<FakeSkyDome>();
    engine3D::ISkyDome* real = realDome.get();
    engine3D::ISkyDome* standIn = standInDome.get();
    engine3D::DayTimeSimulation realSimulation(std::move(realDome));
    engine3D::DayTimeSimulation standInSimulation(std::move(standInDome));
    ASSERT_EQ(realSimulation.mSkyColors.size(), 3u);
    for (engine3D::DayTimeSimulation* simulation : {&realSimulation, &standInSimulation})
    {
        simulation->setEditionModeSource([] { return 1; });
        simulation->setDayTimeChangedCallback([](float) {});
        simulation->mLatitude = 48.0f;
        simulation->mLongitude = 2.0f;
        simulation->mDayOfYear.set(170);
    }
    realSimulation.setScene(&realScene);
    standInSimulation.setScene(&standInScene);
    EXPECT_EQ(rendertest::describe(realScene.scene.layers), kLayer0);

    // Morning, dusk and night.
    for (float timeOfDay : {30000.0f, 70000.0f, 3600.0f})
    {
        SCOPED_TRACE(timeOfDay);
        for (engine3D::DayTimeSimulation* simulation : {&realSimulation, &standInSimulation})
        {
            simulation->mTimeOfDay.set(timeOfDay);
            simulation->updateSky();
        }
        const auto pieces = [](engine3D::ISkyDome* dome) {
            return std::vector<Renderable*>{dome->getSky(), dome->getGround(), dome->getStars(), dome->getSunDome(),
                                            dome->getSunDisk()};
        };
        const std::vector<Renderable*> realPieces = pieces(real);
        const std::vector<Renderable*> standInPieces = pieces(standIn);
        for (size_t i = 0; i < realPieces.size(); ++i)
        {
            const engine3D::Material& a = *realPieces[i]->getMaterial();
            const engine3D::Material& b = *standInPieces[i]->getMaterial();
            EXPECT_EQ(a.getCustomValue(0), b.getCustomValue(0)) << realPieces[i]->getName();
            EXPECT_EQ(std::vector<float>(a.getDiffuseColor(), a.getDiffuseColor() + 4),
                      std::vector<float>(b.getDiffuseColor(), b.getDiffuseColor() + 4))
                << realPieces[i]->getName();
            EXPECT_TRUE(sameBits(realPieces[i]->getMatrix(), standInPieces[i]->getMatrix()))
                << realPieces[i]->getName();
        }
        EXPECT_GT(real->getSky()->getMaterial()->getCustomValue(0), 0.0f);
        EXPECT_FALSE(sameBits(real->getSunDisk()->getMatrix(), math::Matrix4::IDENTITY));
        EXPECT_TRUE(sameBits(real->getSky()->getMatrix(), math::Matrix4::IDENTITY));
    }
    realSimulation.setScene(nullptr);
    EXPECT_EQ(rendertest::describe(realScene.scene.layers), "");
}
