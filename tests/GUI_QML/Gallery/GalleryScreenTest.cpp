// The gallery screen of the program's own user interface, in this process:
// opened from the projects on a page of the fake gallery and left by its
// way back, three times, it lets its gallery item and web view go each
// time; opened by "publish" from the plan editor, it asks for the open
// project's upload page and goes back to the editor. A suite of its own
// (the web engine starts once per process); a QML warning fails it.
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "GalleryFake.h"
#include "Projects/ProjectsStartFixture.h"
#include "TestData.h"
#include "UiLayout.h"
#include "Application/WrapperFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace gallery_screen_test
{
// The gallery items the window's item tree holds, visible or not.
void galleryItems(QQuickItem* root, std::vector<qml::GalleryWebView*>& found)
{
    if (auto* item = qobject_cast<qml::GalleryWebView*>(root))
        found.push_back(item);
    for (QQuickItem* child : root->childItems())
        galleryItems(child, found);
}
} // namespace gallery_screen_test

TEST(GalleryScreen, LeavingByBackLeavesNoGalleryItem)
{
    using namespace gallery_screen_test;
    using testsupport::visibleItem;
    namespace ui = testsupport::uilayout;
    HD_REQUIRE_GL_CONTEXT(std::getenv("DISPLAY") != nullptr);
    projects_start_test::StartedProgram program([] { return testsupport::writeEarlierRunSettings(); });
    ASSERT_TRUE(program.ready) << testsupport::programLog();
    // Served by the program's own event loop; named before the first
    // gallery item reads the deployment file.
    gallerytest::FakeGallery gallery;
    gallery.service.script("GET", "project/upload", {testsupport::ScriptedReply::page(gallerytest::kGalleryPage)});
    gallerytest::GallerySettings settings(gallery.origin());
    ASSERT_TRUE(testsupport::runEventsUntil([&] { return program.projectsScreenShown(); }))
        << testsupport::programLog();
    QQuickItem* root = program.wrapper.view()->rootObject();

    std::vector<QPointer<qml::GalleryWebView>> opened;
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE(round);
        QQuickItem* button = visibleItem(root, ui::kGallery.objectName);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));

        // The start page asked for and loaded under the bar.
        std::vector<qml::GalleryWebView*> items;
        ASSERT_TRUE(testsupport::runEventsUntil([&] {
            items.clear();
            galleryItems(root, items);
            return items.size() == 1 && gallery.service.requestsTo("GET", "gallery").size() == size_t(round) &&
                   testsupport::occurrences(testsupport::programLog(), "Gallery page loaded: " + gallery.origin()) ==
                       round;
        })) << testsupport::programLog();
        opened.emplace_back(items[0]);
        EXPECT_TRUE(items[0]->isVisible());
        QQuickItem* back = visibleItem(root, ui::kGalleryBack.objectName);
        ASSERT_NE(back, nullptr);
        const QPointF centre = back->mapToScene(QPointF(back->width() / 2.0, back->height() / 2.0));
        EXPECT_LE(std::abs(centre.x() - ui::kGalleryBack.x), 2.0);
        EXPECT_LE(std::abs(centre.y() - ui::kGalleryBack.y), 2.0);
        EXPECT_EQ(visibleItem(root, ui::kGalleryOpen.objectName), nullptr);

        ASSERT_TRUE(QMetaObject::invokeMethod(back, "clicked"));
        ASSERT_TRUE(testsupport::runEventsUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return opened.back().isNull() && program.projectsScreenShown();
        })) << testsupport::programLog();
    }

    std::vector<qml::GalleryWebView*> left;
    galleryItems(root, left);
    EXPECT_TRUE(left.empty());
    for (const QPointer<qml::GalleryWebView>& item : opened)
        EXPECT_TRUE(item.isNull());

    // "publish" of a new, empty project: no room for the VR viewer, so the
    // plain upload page of a project without gallery id; back leads to the
    // plan editor, the project still open.
    ASSERT_TRUE(testsupport::openNewProject(program.wrapper, QStringLiteral("Empty"))) << testsupport::programLog();
    QQuickItem* publish = nullptr;
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        publish = visibleItem(root, ui::kPublish.objectName);
        return publish != nullptr && !program.projectsScreenShown();
    }));
    ASSERT_TRUE(QMetaObject::invokeMethod(publish, "clicked"));
    ASSERT_TRUE(testsupport::runEventsUntil(
        [&] { return gallery.service.requestsTo("GET", "project/upload/0").size() == 1; }))
        << testsupport::programLog();
    EXPECT_TRUE(gallery.service.requestsTo("GET", "vr").empty());
    std::vector<qml::GalleryWebView*> publishing;
    galleryItems(root, publishing);
    ASSERT_EQ(publishing.size(), 1u);
    EXPECT_TRUE(publishing[0]->editingProject());
    const QPointer<qml::GalleryWebView> uploadPage(publishing[0]);
    ASSERT_TRUE(QMetaObject::invokeMethod(visibleItem(root, ui::kGalleryBack.objectName), "clicked"));
    ASSERT_TRUE(testsupport::runEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return uploadPage.isNull();
    }));
    EXPECT_TRUE(program.manager().hasCurrentProject());
    EXPECT_FALSE(program.projectsScreenShown());
    EXPECT_EQ(program.warnings, "");
    EXPECT_EQ(testsupport::qmlWarnings(testsupport::programLog()), "");
}
