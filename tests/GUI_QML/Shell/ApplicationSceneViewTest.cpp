// The render item on the application's own scene: the engine makes the scene
// on its first frame, after QML made the item, and deletes it at shutdown
// while the item may still be painted.
#include "ItemsFixture.h"
#include "LogCapture.h"
#include "RecordingGL.h"

#include "Core/Application/Application.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/RenderDriver.h"
#include "GUI_QML/Shell/RenderItem.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace applicationsceneviewtest
{
// An application's surroundings in a temporary folder, with no resources.
class BarePlatform : public testsupport::TestPlatform
{
public:
    explicit BarePlatform(std::string folder) : folder(std::move(folder)) {}
    std::string folder;

protected:
    void computeUserPath() override { mUserPath = folder; }
    void computeBackupPath() override { mBackupPath = folder; }
    void computeResourcePath(bool) override { mResourcePath = "/resources.obb"; }
};

TEST(RenderItem, DrawsTheApplicationSceneWhileItExists)
{
    rendertest::RecordingGL gl;
    testsupport::TemporaryFolder folder;
    BarePlatform platform(folder.path());
    core::Application application;
    testing_support::LogCapture log;
    std::vector<std::string> groups;
    engine3D::RenderDriver::setDebugGroupHook([&](const std::string* label) {
        if (label)
            groups.push_back(*label);
    });
    const auto drawn = [&groups] {
        const bool rendered = std::count(groups.begin(), groups.end(), "ArchitectureScene::render") > 0;
        groups.clear();
        return rendered;
    };

    QQuickWindow window;
    window.resize(200, 100);
    qml::RenderItem item;
    item.setParentItem(window.contentItem());
    item.setSize(QSizeF(200, 100));
    item.paint();
    EXPECT_FALSE(drawn());

    auto scene = std::make_unique<engine3D::ArchitectureScene>();
    application.setArchitectureScene(scene.get());
    item.paint();
    EXPECT_TRUE(drawn());

    application.setArchitectureScene(nullptr);
    scene.reset();
    item.markDirty();
    item.paint();
    EXPECT_FALSE(drawn());
    engine3D::RenderDriver::setDebugGroupHook(nullptr);
}
} // namespace applicationsceneviewtest
