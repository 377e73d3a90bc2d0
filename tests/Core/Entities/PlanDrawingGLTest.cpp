// A small plan drawn on the software renderer with the program's shaders: a
// room of four hatched walls with its name label, the hatching picture taken
// from the skin fixture. The wall fill, the room fill and the label show
// their colours at sample pixels.

#include "GLTestContext.h"
#include "PlatformTestSupport.h"
#include "Camera/RecordingCameraManagerHost.h"
#include "EntityTestSupport.h"
#include "FakeSelectionModel.h"
#include "PlanBuilder.h"
#include "SquareFramebuffer.h"
#include "TestData.h"

#include "Architecture/Architecture.h"
#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Math/Matrix4.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <QFontDatabase>
#include <QOpenGLFunctions>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace plandrawinggltest
{
constexpr int kPlanDrawingSize = 96;
const char* const kPlanDrawingFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The framebuffer pixel (RGBA) of the world point, with the view below:
// x and y from -1 to 5 fill the square, rows counted from the bottom.
const unsigned char* pixelAt(const std::vector<unsigned char>& picture, float x, float y)
{
    const int column = int((x + 1.0f) / 6.0f * kPlanDrawingSize);
    const int row = int((y + 1.0f) / 6.0f * kPlanDrawingSize);
    return &picture[(size_t(row) * kPlanDrawingSize + size_t(column)) * 4];
}
} // namespace plandrawinggltest

TEST(PlanDrawingGL, HatchedWallsRoomFillAndLabelShowTheirColours)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());

    const int fontId = QFontDatabase::addApplicationFont(plandrawinggltest::kPlanDrawingFont);
    const QStringList families = fontId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty())
    {
        if (testsupport::testDataRequired())
            FAIL() << plandrawinggltest::kPlanDrawingFont << " is missing (required in CI)";
        GTEST_SKIP() << plandrawinggltest::kPlanDrawingFont << " is missing";
    }

    // No recording GL table anywhere: every buffer, the shared index buffer
    // too, is made in the test's context. The application and the skin
    // start before the platform object.
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::detectExtensions();
    entitytest::ApplicationWithSceneManager app;
    core_test::FakeSelectionModel selection;
    app.application.setSelectionModel(&selection);
    core::SettingsServices services;
    services.isApplicationInitialized = [] { return false; };
    core::Settings settings(std::move(services));
    core::SkinManager skin;
    testsupport::TestPlatform platform;
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_PROGRAM_PACKAGE, false);
    ASSERT_FALSE(root.empty());
    platform::ResourceLocator locator(root, "/nonexistent/user", "/nonexistent/backup");
    core::Localizer localizer;
    localizer.setMetricSource([] { return true; });
    // A camera 30 m above the plan over an 800 x 600 viewport: the label is
    // a few metres wide.
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    host.viewport.width = 800;
    host.viewport.height = 600;
    host.points = 1.0f;
    host.manager = &cameras;
    cameras.setCameraTransform(math::Transform3(math::Vector3<float>(0.0f, 0.0f, 30.0f), math::Quaternion::IDENTITY,
                                                math::Vector3<float>(1.0f)));
    engine3D::RenderEngine engine;

    // The skin fixture's hatching picture: a file path comes back from the
    // skin as it is.
    const std::string hatching = std::string(HD_SKIN_FIXTURE_DIR) + "/GUI/Common/hatching.webp";
    skin.pathCache[{"hatching.webp", true}] = skin.resolvePath(hatching, true);
    skin.wallFillWithHatching.set(true);
    skin.wallFillColor.set(math::Vector4<float>(1.0f, 0.0f, 0.0f, 1.0f));
    skin.wallStrokeColor.set(math::Vector4<float>(0.0f, 0.0f, 0.0f, 1.0f));
    skin.wallStrokeWidth.set(1.0f);
    skin.roomFillColor.set(math::Vector4<float>(0.0f, 1.0f, 0.0f, 1.0f));
    skin.roomNameColor.set(math::Vector4<float>(0.0f, 0.0f, 1.0f, 1.0f));
    skin.guiFont.set(families.first().toStdString());
    skin.pointsToPixels = 1.0;
    settings.setRoomNameDisplayed(true);

    // A closed square of walls 0.2 thick and 2.5 high with a room on it.
    core::ArchitectureSite site(nullptr);
    utilities::UndoStack undo;
    arch::Storey& storey = *site.architecture()->currentStorey();
    auto* group = new utilities::UndoCommandGroup();
    undo.push(group);
    site.architecture()->setCurrentCommandGroup(group);
    arch::NodeList* contour = arch_test::PlanBuilder(storey).draw(
        {{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, true, 2.5f, 0.2f, 0.0f});
    arch::RoomSnapshot snapshot;
    snapshot.contourId = contour->getId();
    arch::Room* room = storey.createRoom(snapshot);
    site.architecture()->setCurrentCommandGroup(nullptr);
    ASSERT_NE(room, nullptr);
    room->setNameWithoutCommand("Hall");
    auto* roomElement = static_cast<core::ElementEntity*>(room->getEntity());
    ASSERT_NE(roomElement, nullptr);
    core::RoomEntity& roomEntity = *roomElement->asRoomEntity();
    app.application.setEditionModeState(core::eEditionModeState2D);
    std::vector<core::WallEntity*> walls;
    for (core::WallEntity* wall : site.currentStoreyNode()->wallEntities())
        if (wall->wall() && !wall->wall()->isSlab())
            walls.push_back(wall);
    ASSERT_EQ(walls.size(), 4u);
    roomEntity.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    for (core::WallEntity* wall : walls)
        wall->updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);
    ASSERT_TRUE(roomEntity.label()->isVisible());
    ASSERT_TRUE(roomEntity.part(core::RoomEntity::ePartFill)->isVisible());
    const engine3D::Material& wallFill = *walls.front()->fill()->material();
    ASSERT_NE(wallFill.getDiffuseTexture(), nullptr) << "the hatching picture did not load";
    EXPECT_EQ(wallFill.getDiffuseTexture()->getWidth(), 16u);

    // The room fill first, the walls over it, the label last; each brought
    // to its place in the world.
    engine3D::RenderList<engine3D::Renderable> list;
    std::vector<engine3D::Renderable*> drawn{roomEntity.part(core::RoomEntity::ePartFill)->renderable(0)};
    for (core::WallEntity* wall : walls)
        drawn.push_back(wall->fill()->renderable(0));
    drawn.push_back(roomEntity.label()->textSubEntity()->renderable(0));
    for (engine3D::Renderable* renderable : drawn)
    {
        ASSERT_NE(renderable, nullptr);
        ASSERT_GT(renderable->getVertexData()->getVertexCount(), 0u);
        renderable->transformDirty.get();
        list.push(renderable);
    }
    // x and y from -1 to 5 onto the framebuffer, z kept well inside the
    // depth range.
    math::Matrix4 view = math::Matrix4::IDENTITY;
    view.at(0, 0) = 2.0f / 6.0f;
    view.at(1, 1) = 2.0f / 6.0f;
    view.at(2, 2) = 0.01f;
    view.at(0, 3) = -2.0f / 6.0f * 2.0f;
    view.at(1, 3) = -2.0f / 6.0f * 2.0f;
    entitygltest::SquareFramebuffer framebuffer(plandrawinggltest::kPlanDrawingSize);
    const engine3D::GLFunctions& f = engine3D::gl();
    f.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f.clear(GL_COLOR_BUFFER_BIT);
    f.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    engine.drawRenderablesUnlit(list, view);
    std::vector<unsigned char> picture;
    ASSERT_TRUE(engine3D::RenderDriver::readPixels(0, 0, plandrawinggltest::kPlanDrawingSize,
                                                   plandrawinggltest::kPlanDrawingSize, picture));
    list.release();

    // Inside the room, away from the label: the room's green.
    for (const auto& at : {std::make_pair(0.4f, 0.4f), std::make_pair(3.6f, 3.6f), std::make_pair(0.4f, 3.6f)})
    {
        const unsigned char* p = plandrawinggltest::pixelAt(picture, at.first, at.second);
        EXPECT_TRUE(p[0] < 10 && p[1] > 245 && p[2] < 10)
            << at.first << ", " << at.second << ": " << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
    }
    // Along the walls: red, full where the hatching is white and darker on
    // its lines, never green or blue; both shades appear.
    int full = 0;
    int dark = 0;
    for (float along = 0.5f; along < 3.5f; along += 6.0f / plandrawinggltest::kPlanDrawingSize)
        for (const auto& at : {std::make_pair(along, 0.0f), std::make_pair(0.0f, along)})
        {
            const unsigned char* p = plandrawinggltest::pixelAt(picture, at.first, at.second);
            EXPECT_TRUE(p[0] > 40 && p[1] < 10 && p[2] < 10)
                << at.first << ", " << at.second << ": " << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
            full += p[0] > 245 ? 1 : 0;
            dark += p[0] < 200 ? 1 : 0;
        }
    EXPECT_GT(full, 0);
    EXPECT_GT(dark, 0);
    // Around the room's centre: the label's blue glyphs over the green.
    int blue = 0;
    for (float x = 1.0f; x < 3.0f; x += 0.05f)
        for (float y = 1.5f; y < 2.5f; y += 0.05f)
        {
            const unsigned char* p = plandrawinggltest::pixelAt(picture, x, y);
            blue += p[2] > 128 && p[1] < 128 ? 1 : 0;
        }
    EXPECT_GT(blue, 0);
}
