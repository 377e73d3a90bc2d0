#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngineHandler.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

// The user interface is loaded from the package the build packs from
// tests/Platform/data/resources: a QML file importing a sibling file by its
// type name and showing an image of the package.
TEST(QmlFromPackage, LoadsAFileThatUsesASiblingAndAnImageOfThePackage)
{
    platform::PackageManager manager;
    ASSERT_EQ(manager.mount(HD_RESOURCES_PACKAGE, false), "/resources.obb");
    qml::ResourcesEngineHandler handler;

    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile("/resources.obb/qml/View.qml"));
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();

    EXPECT_EQ(view->property("siblingText").toString().toStdString(), "from the sibling file");
    EXPECT_EQ(view->property("imageStatus").toInt(), 1); // Image.Ready
    EXPECT_EQ(view->property("imageWidth").toInt(), 3);
    EXPECT_EQ(view->property("imageHeight").toInt(), 2);
}
