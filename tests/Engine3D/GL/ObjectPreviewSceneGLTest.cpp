// The object preview scene on llvmpipe: loading a catalogue model with parts
// that are never drawn, the camera fit and the light tuning, mouse rotation,
// the draw order, and frames drawn into a rectangle of a caller's
// framebuffer (straight, multisampled, with ambient occlusion) that leave
// everything outside the rectangle as it was.

#include "GLFixture.h"
#include "GLTestContext.h"
#include "PixelCompare.h"
#include "StartUpEnvironment.h"

#include "Engine3D/Camera.h"
#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/ObjectPreviewScene.h"
#include "Engine3D/OffscreenBuffers.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/SortRenderables.h"
#include "Engine3D/SubMesh.h"
#include "Math/Matrix4.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace objectpreviewtest
{
using Preview = engine3D::ObjectPreviewScene;
using engine3D::Renderable;
using engine3D::ViewportRect;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const unsigned char kMarker[4] = {255, 0, 255, 255};

// The catalogue's naming as the owner of a preview gives it: "b_o" a
// boolean cutter, "topview_..." a top-view part; both never drawn.
int partKind(const std::string& name)
{
    if (name == "b_o")
        return 1;
    return name.rfind("topview_", 0) == 0 ? 9 : 0;
}

bool excludedKind(int kind)
{
    return (kind >= 1 && kind <= 7) || kind == 9 || kind == 10;
}

bool finite(const math::Transform3& t)
{
    const float values[7] = {t.position.x, t.position.y, t.position.z, t.rotation.w,
                             t.rotation.x, t.rotation.y, t.rotation.z};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A driver that cannot blit: GL 2.1 without GL_EXT_framebuffer_blit, whose
// blits (were they called) would copy nothing.
int gBlitCalls = 0;

const GLubyte* getStringWithoutBlits(GLenum name)
{
    static const std::string version = "2.1 Mesa (no framebuffer blits)";
    static std::string extensions;
    if (name == GL_VERSION)
        return reinterpret_cast<const GLubyte*>(version.c_str());
    if (name != GL_EXTENSIONS)
        return glGetString(name);
    if (extensions.empty())
    {
        extensions = " " + std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) + " ";
        const std::string blit = " GL_EXT_framebuffer_blit ";
        for (size_t at = extensions.find(blit); at != std::string::npos; at = extensions.find(blit))
            extensions.replace(at, blit.size(), " ");
    }
    return reinterpret_cast<const GLubyte*>(extensions.c_str());
}

void blitNothing(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum)
{
    ++gBlitCalls;
}

// A started render engine over the program's shaders, the mesh fixtures'
// package mounted beside them, a framebuffer standing in for the window's
// and a preview scene that classifies parts as the application does.
class ObjectPreviewScene : public gltest::DetectedGLFixture
{
protected:
    void SetUp() override
    {
        DetectedGLFixture::SetUp();
        if (!hasContext())
            return;
        environment = std::make_unique<gltest::StartUpEnvironment>(true, HD_PROGRAM_PACKAGE);
        root = platform::PackageManager::instance()->mount(HD_MESH_PACKAGE, false);
        ASSERT_FALSE(root.empty());
        handler = std::make_unique<qml::ResourcesEngineHandler>();
        ASSERT_TRUE(engine.init());
        caller = std::make_unique<gltest::CallerFramebuffer>(kWidth, kHeight);
        scene = makeScene();
    }
    void TearDown() override
    {
        scene.reset();
        caller.reset();
        handler.reset();
        environment.reset();
        GLFixture::TearDown();
    }

    std::unique_ptr<engine3D::ObjectPreviewScene> makeScene() const
    {
        auto made = std::make_unique<engine3D::ObjectPreviewScene>();
        made->setPartKinds(partKind, excludedKind);
        return made;
    }

    std::string packaged(const std::string& name) const { return root + "/" + name; }

    void load(const std::string& name, bool ceiling = false)
    {
        scene->loadObject(name.empty() ? name : packaged(name), ceiling, nullptr);
    }

    // The caller's framebuffer filled with the marker, one frame drawn into
    // the rectangle, read back (top row first).
    std::vector<unsigned char> frame(const ViewportRect& rect)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(kMarker[0] / 255.0f, kMarker[1] / 255.0f, kMarker[2] / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->render(rect);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
        std::vector<unsigned char> pixels;
        EXPECT_TRUE(engine3D::RenderDriver::readPixels(0, 0, kWidth, kHeight, pixels));
        return pixels;
    }

    engine3D::RenderEngine engine;
    std::unique_ptr<gltest::StartUpEnvironment> environment;
    std::unique_ptr<qml::ResourcesEngineHandler> handler;
    std::unique_ptr<gltest::CallerFramebuffer> caller;
    std::unique_ptr<engine3D::ObjectPreviewScene> scene;
    std::string root;
};

// The drawn parts, the box, the untouched cached materials, the renderables
// of every part released with the model, and the view angles of a load.
TEST_F(ObjectPreviewScene, LoadShowsOrdinaryPartsAndReleasesEveryPart)
{
    const size_t baseline = engine.getRenderableCount();
    // The cached model as every other view of it finds it.
    std::vector<engine3D::Mesh*> cached;
    ASSERT_TRUE(engine3D::MeshManager::getInstance()->load("default", packaged("Preview.mod"), cached));
    ASSERT_EQ(cached.size(), 4u);
    std::vector<std::shared_ptr<engine3D::Material>> materials;
    std::vector<uint32_t> hashes;
    for (const engine3D::Mesh* mesh : cached)
    {
        materials.push_back(mesh->getSubMeshes().at(0)->getMaterial());
        ASSERT_TRUE(materials.back());
        hashes.push_back(materials.back()->getHash());
    }

    load("Preview.mod");
    const engine3D::RenderList<Renderable>& list = scene->getRenderList();
    ASSERT_EQ(list.count, 2u);
    std::set<std::string> names{list[0]->getName(), list[1]->getName()};
    EXPECT_EQ(names, (std::set<std::string>{"Seat_Seat_0", "Back_Back_0"}));
    EXPECT_EQ(scene->getOwnedRenderableCount(), 4u);
    EXPECT_EQ(engine.getRenderableCount(), baseline + 4);
    EXPECT_EQ(scene->getBox().minimum, math::Vector3<float>(0, 0, 0));
    EXPECT_EQ(scene->getBox().maximum, math::Vector3<float>(1, 1, 1));
    for (const Renderable* renderable : list)
    {
        ASSERT_TRUE(renderable->getMaterial());
        EXPECT_FLOAT_EQ(renderable->getMaterial()->getAmbientRatio(), Preview::kAmbientRatio);
        EXPECT_EQ(renderable->getMaterial()->getFilter(), engine3D::Material::kFilterNoLightAttenuation);
        EXPECT_EQ(renderable->getPointLights(), std::vector<engine3D::Light*>{&scene->getLight()});
    }
    EXPECT_FLOAT_EQ(scene->getYaw(), Preview::kLoadedYaw);
    EXPECT_FLOAT_EQ(scene->getPitch(), Preview::kDefaultPitch);

    // A frame changes no shared material either (the programs are chosen on
    // the copies).
    frame({50, 30, 200, 100});
    for (size_t i = 0; i < materials.size(); ++i)
    {
        EXPECT_EQ(materials[i]->getHash(), hashes[i]) << cached[i]->getName();
        EXPECT_EQ(materials[i]->getPointLightCount(), 0) << cached[i]->getName();
    }

    // The same path keeps the user's rotation; another resets it.
    scene->setViewAngles(1.0f, 0.2f);
    load("Preview.mod");
    EXPECT_EQ(scene->getYaw(), 1.0f);
    EXPECT_EQ(scene->getPitch(), 0.2f);
    load("Parts.mod", true);
    EXPECT_FLOAT_EQ(scene->getYaw(), Preview::kLoadedYaw);
    EXPECT_FLOAT_EQ(scene->getPitch(), Preview::kCeilingPitch);
    EXPECT_EQ(engine.getRenderableCount(), baseline + 4);
    load("Empty.mod");
    EXPECT_EQ(engine.getRenderableCount(), baseline);
    EXPECT_TRUE(scene->getRenderList().empty());

    load("Preview.mod");
    EXPECT_EQ(engine.getRenderableCount(), baseline + 4);
    scene.reset();
    EXPECT_EQ(engine.getRenderableCount(), baseline);
}

// The fit's distance for tall and wide panels, the projected box centred,
// the light's ramp applied, and a camera left finite without a box.
TEST_F(ObjectPreviewScene, FitCameraCentresTheBoxAndTunesTheLight)
{
    load("Preview.mod");
    const float radius = float(std::sqrt(3.0)) / 2.0f;
    const float fov = Preview::kFieldOfView;
    const struct
    {
        float aspect;
        float halfAngle;
    } rows[] = {{0.5f, fov * 0.25f}, {1.0f, fov * 0.5f}, {2.0f, fov / 2.0f}};
    for (const auto& row : rows)
    {
        scene->getCamera().setAspectRatio(row.aspect);
        for (bool mean : {true, false})
        {
            scene->fitCamera(mean);
            EXPECT_NEAR(scene->getDistance(), radius / std::tan(row.halfAngle), 1e-5f) << row.aspect;
            const math::Matrix4 viewProjection = scene->getCamera().getFrustum().getViewProjectionMatrix();
            math::Vector3<float> sum(0, 0, 0);
            float minimum[2] = {1e9f, 1e9f};
            float maximum[2] = {-1e9f, -1e9f};
            for (int i = 0; i < 8; ++i)
            {
                const math::Vector3<float> corner(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
                const math::Vector3<float> clip = viewProjection.transformPoint(corner);
                const float w = viewProjection[3] * corner.x + viewProjection[7] * corner.y +
                                viewProjection[11] * corner.z + viewProjection[15];
                const float x = clip.x / w;
                const float y = clip.y / w;
                sum += math::Vector3<float>(x, y, 0.0f);
                minimum[0] = std::min(minimum[0], x);
                minimum[1] = std::min(minimum[1], y);
                maximum[0] = std::max(maximum[0], x);
                maximum[1] = std::max(maximum[1], y);
            }
            if (mean)
            {
                EXPECT_NEAR(sum.x / 8.0f, 0.0f, 1e-4f) << row.aspect;
                EXPECT_NEAR(sum.y / 8.0f, 0.0f, 1e-4f) << row.aspect;
            }
            else
            {
                EXPECT_NEAR(minimum[0] + maximum[0], 0.0f, 2e-4f) << row.aspect;
                EXPECT_NEAR(minimum[1] + maximum[1], 0.0f, 2e-4f) << row.aspect;
            }
            EXPECT_EQ(scene->getLight().mAttenuation, Preview::attenuationAt(scene->getDistance()));
        }
    }

    // The ramp's ends and its clamps.
    const struct
    {
        float distance;
        math::Vector3<float> attenuation;
    } ramp[] = {
        {1.86f, {0.5f, 0.02f, 0.005f}},
        {0.5f, {0.5f, 0.02f, 0.005f}},
        {std::numeric_limits<float>::quiet_NaN(), {0.5f, 0.02f, 0.005f}},
        {11.35f, {0.03f, 0.06f, 0.001f}},
        {40.0f, {0.03f, 0.06f, 0.001f}},
    };
    for (const auto& row : ramp)
    {
        const math::Vector3<float> a = Preview::attenuationAt(row.distance);
        EXPECT_NEAR(a.x, row.attenuation.x, 1e-6f) << row.distance;
        EXPECT_NEAR(a.y, row.attenuation.y, 1e-6f) << row.distance;
        EXPECT_NEAR(a.z, row.attenuation.z, 1e-6f) << row.distance;
    }

    // No drawn part, or no part at all: the camera stays where it was.
    for (const char* model : {"Empty.mod", "Missing.mod"})
    {
        load(model);
        scene->render({0, 0, 100, 50});
        EXPECT_TRUE(finite(scene->getCameraNode().worldTransform.get())) << model;
        EXPECT_TRUE(std::isfinite(scene->getDistance())) << model;
    }
}

// Dragging with the left button turns the object; nothing else does.
TEST_F(ObjectPreviewScene, MouseRotation)
{
    const float twoPi = 6.2831855f;
    const struct
    {
        float yaw, pitch;
        int buttons, dx, dy;
        float expectedYaw, expectedPitch;
    } rows[] = {
        {1.0f, 0.0f, 1, 9, 0, 1.0f - 0.1f, 0.0f},
        {1.0f, 0.0f, 1, 0, -18, 1.0f, -0.2f},
        {0.05f, 0.0f, 1, 9, 0, twoPi, 0.0f},
        {6.25f, 0.0f, 1, -9, 0, 0.0f, 0.0f},
        {1.0f, 1.4f, 1, 0, 9, 1.0f, Preview::kMaxPitch},
        {1.0f, -1.4f, 1, 0, -9, 1.0f, -Preview::kMaxPitch},
        {1.0f, 0.5f, 2, 30, 30, 1.0f, 0.5f},
        {1.0f, 0.5f, 4, 30, 30, 1.0f, 0.5f},
        {1.0f, 0.5f, 0, 30, 30, 1.0f, 0.5f},
    };
    for (const auto& row : rows)
    {
        scene->setViewAngles(row.yaw, row.pitch);
        scene->onMousePress(1, row.buttons, 0, 100, 100);
        scene->onMouseMove(0, row.buttons, 0, 100 + row.dx, 100 + row.dy);
        EXPECT_NEAR(scene->getYaw(), row.expectedYaw, 1e-6f) << row.yaw << " " << row.dx << " " << row.buttons;
        EXPECT_NEAR(scene->getPitch(), row.expectedPitch, 1e-6f) << row.pitch << " " << row.dy;
    }
    // A move without the button still moves the anchor of the next drag.
    scene->setViewAngles(1.0f, 0.0f);
    scene->onMousePress(1, 1, 0, 0, 0);
    scene->onMouseMove(0, 0, 0, 90, 0);
    scene->onMouseMove(0, 1, 0, 99, 0);
    EXPECT_NEAR(scene->getYaw(), 0.9f, 1e-6f);
}

// NaN distances count as the farthest, so the order stays a strict weak
// order and the sort of a list holding them ends ordered.
TEST_F(ObjectPreviewScene, DrawOrderWithNaNDistances)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::unique_ptr<Renderable>> owned;
    std::vector<Renderable*> items;
    for (int i = 0; i < 40; ++i)
    {
        auto renderable = std::make_unique<Renderable>();
        auto material = std::make_shared<engine3D::Material>();
        material->setOpacity(i % 3 == 0 ? 1.0f : 0.5f);
        renderable->setMaterial(material);
        renderable->sortDistance = i % 4 == 0 ? nan : float((i * 7) % 11);
        items.push_back(renderable.get());
        owned.push_back(std::move(renderable));
    }
    for (Renderable* a : items)
    {
        EXPECT_FALSE(Preview::compareRenderables(a, a));
        for (Renderable* b : items)
            EXPECT_FALSE(Preview::compareRenderables(a, b) && Preview::compareRenderables(b, a));
    }
    engine3D::sortRenderables(items.data(), items.data() + items.size(), &Preview::compareRenderables);
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(Preview::compareRenderables(items[i], items[i - 1])) << i;
    // Transparent ones last, the NaN ones first among them.
    const Renderable* firstTransparent = nullptr;
    for (const Renderable* r : items)
        if (!firstTransparent && r->getMaterial()->isTransparent())
            firstTransparent = r;
    ASSERT_NE(firstTransparent, nullptr);
    EXPECT_TRUE(std::isnan(firstTransparent->sortDistance));
}

// Every frame path leaves the pixels outside the rectangle as they were and
// clears the rectangle to the preview's grey around the object. The first
// frame after the load already shows the object: it is drawn with the
// camera of this frame's fit, not the one before.
TEST_F(ObjectPreviewScene, FrameTouchesOnlyItsRectangle)
{
    load("Preview.mod");
    const ViewportRect rect{50, 30, 200, 100};
    const struct
    {
        int32_t samples;
        bool sao;
    } rows[] = {{0, false}, {4, false}, {0, true}, {4, true}};
    for (const auto& row : rows)
    {
        scene->setMSAASamples(row.samples);
        scene->setSAOEnabled(row.sao);
        const std::vector<unsigned char> pixels = frame(rect);
        EXPECT_EQ(scene->getBuffers()->isOffscreen(), row.samples > 0 || row.sao);
        int outsideChanged = 0;
        int grey = 0;
        int object = 0;
        for (int yTop = 0; yTop < kHeight; ++yTop)
        {
            const int y = kHeight - 1 - yTop;
            for (int x = 0; x < kWidth; ++x)
            {
                const unsigned char* p = &pixels[(size_t(yTop) * kWidth + size_t(x)) * 4];
                const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                const bool marker = p[0] == kMarker[0] && p[1] == kMarker[1] && p[2] == kMarker[2];
                if (!inside)
                {
                    outsideChanged += marker ? 0 : 1;
                    continue;
                }
                EXPECT_FALSE(marker) << x << "," << y << " samples " << row.samples << " sao " << row.sao;
                if (p[0] == 245 && p[1] == 245 && p[2] == 245)
                    ++grey;
                else
                    ++object;
            }
        }
        EXPECT_EQ(outsideChanged, 0) << "samples " << row.samples << " sao " << row.sao;
        EXPECT_GT(grey, 1000) << "samples " << row.samples << " sao " << row.sao;
        EXPECT_GT(object, 100) << "samples " << row.samples << " sao " << row.sao;
    }
}

// Buffers are made for a size and a sample count: a second frame of the
// same, or the same size elsewhere in the window, rebuilds nothing.
TEST_F(ObjectPreviewScene, SecondFrameRebuildsNothing)
{
    load("Preview.mod");
    scene->setMSAASamples(4);
    frame({50, 30, 200, 100});
    const engine3D::OffscreenBuffers& buffers = *scene->getBuffers();
    const uint32_t texture = buffers.mColorTextures[0];
    const uint32_t renderbuffer = buffers.mColorRenderbuffer;
    ASSERT_NE(texture, 0u);
    for (const ViewportRect& rect : {ViewportRect{50, 30, 200, 100}, ViewportRect{10, 20, 200, 100}})
    {
        bool rebuilt = true;
        EXPECT_TRUE(scene->updateRenderTargetBuffers(rect, 4, false, rebuilt));
        EXPECT_FALSE(rebuilt);
        frame(rect);
        EXPECT_EQ(buffers.mColorTextures[0], texture);
        EXPECT_EQ(buffers.mColorRenderbuffer, renderbuffer);
    }
    bool rebuilt = false;
    scene->updateRenderTargetBuffers({50, 30, 201, 100}, 4, false, rebuilt);
    EXPECT_TRUE(rebuilt);
    // A rectangle without area draws nothing and touches no GL state.
    GLint framebuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, caller->name());
    scene->render({50, 30, 0, 100});
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(GLuint(framebuffer), caller->name());
}

// A deleted scene leaves none of its framebuffers, renderbuffers or
// textures behind.
TEST_F(ObjectPreviewScene, DestructionReleasesItsGLObjects)
{
    load("Preview.mod");
    scene->setMSAASamples(4);
    scene->setSAOEnabled(true);
    frame({50, 30, 200, 100});
    const engine3D::OffscreenBuffers& buffers = *scene->getBuffers();
    const std::vector<GLuint> framebuffers{buffers.mMainFramebuffer, buffers.mResolveFramebuffer};
    const std::vector<GLuint> renderbuffers{buffers.mColorRenderbuffer, buffers.mDepthRenderbuffer};
    const std::vector<GLuint> textures{buffers.mColorTextures[0], buffers.mColorTextures[1],
                                       buffers.mIntermediateTextures[0], buffers.mIntermediateTextures[1],
                                       buffers.mDepthTexture};
    for (GLuint name : framebuffers)
        ASSERT_TRUE(glIsFramebuffer(name));
    for (GLuint name : renderbuffers)
        ASSERT_TRUE(glIsRenderbuffer(name));
    for (GLuint name : textures)
        ASSERT_TRUE(glIsTexture(name));
    scene.reset();
    for (GLuint name : framebuffers)
        EXPECT_FALSE(glIsFramebuffer(name)) << name;
    for (GLuint name : renderbuffers)
        EXPECT_FALSE(glIsRenderbuffer(name)) << name;
    for (GLuint name : textures)
        EXPECT_FALSE(glIsTexture(name)) << name;
}
} // namespace objectpreviewtest

namespace objectpreviewtest
{
// Without blits the off-screen picture reaches the caller as a textured
// quad over the rectangle: the same pixels as the blit, nothing outside.
TEST_F(ObjectPreviewScene, WithoutBlitsAQuadCopiesThePicture)
{
    load("Preview.mod");
    scene->setSAOEnabled(true);
    const ViewportRect rect{50, 30, 200, 100};
    const std::vector<unsigned char> blitted = frame(rect);

    engine3D::GLFunctions table = gltest::contextGL();
    table.getString = getStringWithoutBlits;
    table.blitFramebuffer = blitNothing;
    engine3D::RenderDriver::setGLFunctions(table);
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::detectExtensions();
    ASSERT_FALSE(engine3D::RenderDriver::hasExtension(engine3D::RenderDriver::eFramebufferBlit));
    ASSERT_TRUE(engine3D::RenderDriver::hasExtension(engine3D::RenderDriver::eDepthTexture));
    gBlitCalls = 0;
    const std::vector<unsigned char> drawn = frame(rect);
    EXPECT_EQ(gBlitCalls, 0);
    EXPECT_TRUE(scene->getBuffers()->isOffscreen());
    EXPECT_TRUE(gltest::samePixels(drawn, blitted, kWidth, kHeight, 0, "preview-quad-copy"));
}
} // namespace objectpreviewtest
