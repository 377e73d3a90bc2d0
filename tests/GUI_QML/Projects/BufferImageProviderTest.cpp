// The project thumbnails served to QML under "image://buffer-image/": the
// picture stored in a project's archive, or a stand-in of 355 x 355.
#include "GUI_QML/Projects/QMLBufferImageProvider.h"

#include "ProjectListFixture.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QQmlComponent>

#include <memory>

namespace
{
using projectlist::day;

// A PNG of the size, filled with the colour.
std::string pngOf(int width, int height, const QColor& colour)
{
    // The format has no alpha channel, so the stored pixels are opaque. PNG is lossless, which
    // lets the tests compare the corner pixel exactly.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before the image is saved into it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// An id is the archive path in Base64, which keeps slashes out of the way of the URL's own: "/a"
// becomes "L2E=".
QString idOf(const std::string& path)
{
    return QString::fromLatin1(QByteArray::fromStdString(path).toBase64());
}

// Uses a new provider for each request, so no answer can come from an earlier one. The requested
// 10 x 10 has no effect on the sizes the tests expect.
QPixmap request(const QString& id)
{
    core::QMLBufferImageProvider provider;
    QSize size;
    return provider.requestPixmap(id, &size, QSize(10, 10));
}
} // namespace

TEST(BufferImageProvider, ServesTheStoredThumbnailOrAStandIn)
{
    projectlist::ProjectList list;
    list.writeProject("pictured", day(1), pngOf(120, 355, QColor(10, 200, 30)));
    list.writeProject("bare", day(2));
    list.writeProject("Garden/damaged", day(3), "not a picture");
    list.load();

    struct Case
    {
        const char* what;
        QString id;
        QSize size;
        QColor corner; // the top left pixel
    };
    const std::vector<Case> cases = {
        {"a stored thumbnail", idOf(list.archivePath("pictured")), QSize(120, 355), QColor(10, 200, 30)},
        {"a project without thumbnail", idOf(list.archivePath("bare")), QSize(355, 355), QColor(Qt::white)},
        {"a thumbnail that does not decode", idOf(list.archivePath("Garden/damaged")), QSize(355, 355),
         QColor(Qt::white)},
        {"a path no project is registered under", idOf(list.archivePath("missing")), QSize(355, 355),
         QColor(Qt::transparent)},
        {"an id that is not Base64", QStringLiteral("%%not*base64%%"), QSize(355, 355), QColor(Qt::transparent)},
        {"an empty id", QString(), QSize(355, 355), QColor(Qt::transparent)},
    };
    for (const Case& test : cases)
    {
        const QPixmap pixmap = request(test.id);
        EXPECT_EQ(pixmap.size(), test.size) << test.what;
        EXPECT_EQ(pixmap.toImage().pixelColor(0, 0).rgba(), test.corner.rgba()) << test.what;
    }
}

TEST(BufferImageProvider, WithoutProjectManagerEveryIdGetsTheStandIn)
{
    // The precondition of this test: no project list of another test may still be alive.
    ASSERT_EQ(core::ProjectManager::instance(), nullptr);
    EXPECT_EQ(request(idOf("/home/u/projects/a.cblk")).size(), QSize(355, 355));
}

// An image of QML whose source is the row's thumbnailPath is served by the
// provider registered on its engine.
TEST(BufferImageProvider, QmlImagesOfTheProjectListLoadThroughTheProvider)
{
    // Declared before the QML engine and so destroyed after it, since the engine's items use the
    // model.
    projectlist::ProjectList list;
    list.writeProject("pictured", day(1), pngOf(120, 355, QColor(10, 200, 30)));
    list.load();
    qmltest::QmlContextEngine qml;
    // The engine takes ownership of the provider and deletes it.
    qml.engine.addImageProvider(QStringLiteral("buffer-image"), new core::QMLBufferImageProvider);
    qml.publish("projectsModel", &list.model);
    QQmlComponent component(&qml.engine);
    // The images load synchronously, so their status can be read right after creation. Directory
    // rows get an empty source, as they have no thumbnail.
    component.setData("import QtQuick 2.15\n"
                      "Instantiator {\n"
                      "    model: projectsModel\n"
                      "    delegate: Image { asynchronous: false; source: isDirectory ? '' : thumbnailPath }\n"
                      "}\n",
                      QUrl());
    // Destroyed before the component and the engine it was created from.
    std::unique_ptr<QObject> instantiator(component.create());
    ASSERT_NE(instantiator, nullptr) << component.errorString().toStdString();
    // Row 0 is the header and row 1 the project, hence the index 1 below.
    ASSERT_EQ(list.layout(), (std::vector<std::string>{"H", "P:pictured"}));
    QObject* image = nullptr;
    QMetaObject::invokeMethod(instantiator.get(), "objectAt", Q_RETURN_ARG(QObject*, image), Q_ARG(int, 1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("source").toUrl().toString(),
              qml::ProjectModel::thumbnailPath(list.archivePath("pictured")));
    EXPECT_EQ(image->property("status").toInt(), 1) << "Image.Ready";
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(120, 355));
}
