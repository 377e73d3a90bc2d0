// The order's preview picture taken by a real application on the GL tests'
// context: Mesa's software renderer under a (virtual) display, the program's
// resource package and shaders.

#include "StartedGLApplication.h"
#include "GLTestContext.h"
#include "PlanBuilder.h"
#include "TestData.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/ShaderProgram.h"
#include "Math/Vector3.h"
#include "Platform/FileHelper.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace printpreviewgltest
{
// A started application on the test context whose current storey holds two
// square rooms side by side, in the print preview.
struct PreviewApplication : apptest::StartedGLApplication
{
    PreviewApplication() : StartedGLApplication(640, 480)
    {
        core::ArchitectureSite& site =
            *core::SceneManager::instance()->architectureSiteManager()->createArchitectureSite();
        arch::Storey& storey = *site.currentStoreyNode()->storey();
        arch_test::PlanBuilder builder(storey);
        builder.shareControlPoints = true;
        for (const float x : {0.0f, 4.0f})
        {
            application->beginCommandGroup("PrintPreviewGL::room", false);
            arch::NodeList* contour =
                builder.draw({{{x, 0.0f}, {x + 4.0f, 0.0f}, {x + 4.0f, 4.0f}, {x, 4.0f}}, true, 2.5f, 0.2f, 0.0f});
            EXPECT_NE(contour, nullptr);
            if (contour)
            {
                arch::RoomSnapshot snapshot;
                snapshot.contourId = contour->getId();
                storey.createRoom(snapshot);
            }
            application->endCommandGroup();
        }
        frames();
        application->activateEditionModePrint3D();
        frames();
        exporter = dynamic_cast<engine3D::PrintableObjExporter*>(application->printExporter());
    }

    engine3D::PrintableObjExporter* exporter = nullptr;
};
} // namespace printpreviewgltest

// The picture is a JPEG of the view with the rooms in it, and the preview's
// camera and selection are as they were before it.
TEST(PrintPreviewGL, PictureOfThePrintedRooms)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    printpreviewgltest::PreviewApplication app;
    ASSERT_NE(app.exporter, nullptr);
    app.exporter->runPrepareSceneForPreview();
    app.frames();
    ASSERT_FALSE(app.exporter->roomSets().empty());

    core::CameraManager& cameras = *core::CameraManager::instance();
    const math::Vector3<float> position = cameras.getPosition();
    const float distance = cameras.getPrint3DPreviewDistance();
    const float pitch = cameras.getPrint3DPreviewPitch();
    const float yaw = cameras.getPrint3DPreviewYaw();
    const int current = app.exporter->currentRoomSet();
    const size_t sets = app.exporter->roomSets().size();

    ASSERT_TRUE(app.exporter->savePreviewImage());

    EXPECT_EQ(cameras.getPosition(), position);
    EXPECT_EQ(cameras.getPrint3DPreviewDistance(), distance);
    EXPECT_EQ(cameras.getPrint3DPreviewPitch(), pitch);
    EXPECT_EQ(cameras.getPrint3DPreviewYaw(), yaw);
    EXPECT_EQ(app.exporter->currentRoomSet(), current);
    EXPECT_EQ(app.exporter->roomSets().size(), sets);

    const std::string path = app.exporter->exportFolder() + "/preview.jpg";
    std::string bytes;
    ASSERT_TRUE(platform::FileHelper::readFile(path, bytes));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xff\xd8");
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 480));
    if (const char* folder = std::getenv("HD_CAPTURE_DIR"))
        image.save(QString::fromStdString(std::string(folder) + "/print-preview.png"));
    // The rooms are drawn: the picture is no plain colour.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            colours.insert(image.pixel(x, y) & 0xf0f0f0u);
    EXPECT_GT(colours.size(), 4u);
}
