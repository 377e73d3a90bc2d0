/*
 * Prepares a floor plan picture for display and then stores it in the open project. Both entry
 * points turn the given text into a plain path and read the picture through the same size check.
 * processImage leaves its result as a PNG in the temporary folder and remembers the picture's
 * ratio. createPlan later uses that ratio for the new plan element, so the order is processImage
 * first, then createPlan.
 */
#include "GUI_QML/Plan/ImageSelectionWrapper.h"

#include "Architecture/PlanSnapshot.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/IProjectPaths.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTransform>
#include <QtQml>

#include <string>
#include <vector>

namespace qml
{
namespace
{
// A local-file URL's path; any other text is taken as a path already.
// (Cutting "file:///" off would leave a relative path on this system.)
QString localPath(const QString& text)
{
    return text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive) ? QUrl(text).toLocalFile() : text;
}

QString localPath(const QUrl& url)
{
    // A URL with another scheme, or with none, is returned as its text. A relative URL such as
    // "pics/a.png" therefore comes back unchanged as a path.
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::PreferLocalFile);
}

// The picture at the path in any format the readers know; a null image when
// it cannot be read or declares more pixels than the program decodes.
QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    // The size comes from the picture's header, before any pixels are decoded. Some formats cannot
    // tell it, in which case the check is skipped and the read goes ahead.
    const QSize declared = reader.size();
    // The product is taken in 64 bits because 50000 x 50000 is 2.5 billion, more than a 32-bit int
    // holds.
    if (declared.isValid() &&
        int64_t(declared.width()) * int64_t(declared.height()) > platform::FileHelper::kMaxImagePixels)
        return QImage();
    return reader.read();
}

// The temporary folder of the platform, or the system's without one.
QString temporaryFolder()
{
    const platform::PlatformSpecifications* specifications = platform::PlatformSpecifications::instance();
    return specifications ? QString::fromStdString(specifications->temporaryPath()) : QDir::tempPath();
}

// The file name with its suffix replaced by "png" (added when it has none).
QString pngName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text.
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    // Only the last dot counts, and not one in first place: "house.v2.jpg" becomes "house.v2.png",
    // "plan" becomes "plan.png" and ".plan" becomes ".plan.png".
    const int dot = name.lastIndexOf('.');
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".png");
}

// Whether the file lies directly in the temporary folder, where processImage
// writes its copies: only those are the program's to delete.
bool inTemporaryFolder(const QString& path)
{
    // Canonical paths have their links and ".." resolved, so two spellings of the same folder
    // compare equal. The path is empty for a file that does not exist, which must not match a
    // temporary folder that is missing too.
    const QString folder = QFileInfo(path).canonicalPath();
    return !folder.isEmpty() && folder == QFileInfo(temporaryFolder()).canonicalFilePath();
}

core::StoreyNode* currentStoreyNode(core::Application& application)
{
    const core::IArchitectureSiteManager* sites = application.architectureSiteManager();
    const core::ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    return site ? site->currentStoreyNode() : nullptr;
}
} // namespace

ImageSelectionWrapper::ImageSelectionWrapper(QObject* parent) : QObject(parent) {}

void ImageSelectionWrapper::registerQmlType()
{
    qmlRegisterType<ImageSelectionWrapper>("ImageSelector", 1, 0, "ImageSelector");
}

void ImageSelectionWrapper::processImage(const QUrl& fileName, float angle, float width)
{
    // The text overload converts its argument again, which leaves a plain path as it is.
    processImage(localPath(fileName), angle, width);
}

void ImageSelectionWrapper::processImage(const QString& fileName, float angle, float width)
{
    const QString path = localPath(fileName);
    QImage picture = readPicture(path);
    if (picture.isNull())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load image \"%s\"", path.toUtf8().constData());
        return;
    }
    // Turning enlarges the picture to the box around the turned one, so 400 x 300 turned by 90
    // degrees becomes 300 x 400.
    if (angle != 0.0f)
        picture = picture.transformed(QTransform().rotate(angle, Qt::ZAxis), Qt::FastTransformation);
    // Taken before scaling, which rounds the sides to whole pixels and would blur the ratio. The
    // 300 x 400 picture gives 0.75.
    mRatio = static_cast<float>(picture.width()) / static_cast<float>(picture.height());
    // The fraction is dropped, and the longer side becomes this length: with 1024, a picture of
    // 2000 x 1000 ends as 1024 x 512.
    const int side = static_cast<int>(width);
    picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);

    const QString folder = temporaryFolder();
    const QString name = pngName(path);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Saving file to %s/%s - format %d",
                   folder.toUtf8().constData(), name.toUtf8().constData(), static_cast<int>(picture.format()));
    // Written whole or not at all: QML never shows half a picture.
    const QString target = folder + '/' + name;
    QSaveFile file(target);
    QImageWriter writer(&file, "PNG");
    // The order matters: each step runs only if the one before it succeeded, and the target file
    // is replaced only by the commit.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(picture) || !file.commit())
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save image \"%s\"", target.toUtf8().constData());
    mImgSize = picture.size();
    emit imageProcessed(QUrl::fromLocalFile(target).toString(), mRatio);
}

void ImageSelectionWrapper::createPlan(const QString& fileName, float width, float height)
{
    const QString path = localPath(fileName);
    const std::string pathText = path.toStdString();
    core::Application* application = core::Application::instance();
    core::StoreyNode* storeyNode = application ? currentStoreyNode(*application) : nullptr;
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::installed();
    const std::string archive = paths ? paths->getOpenProjectArchive() : std::string();
    // Checked before the picture is read, so that a missing project or storey costs no decoding
    // and leaves the archive and the source file alone.
    if (!storeyNode || archive.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant create a plan from '%s': no open project or storey",
                       pathText.c_str());
        return;
    }

    QImage picture = readPicture(path);
    if (picture.isNull())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant load plan from '%s'", pathText.c_str());
        return;
    }
    const bool alpha = picture.hasAlphaChannel();
    // The encoder gets raw bytes, so the picture is first brought to a known layout: four bytes a
    // pixel with alpha, three without. pixelType below must name the same layout.
    picture = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::vector<char> webp;
    const int pixelType = alpha ? platform::FileHelper::ePixelTypeRgba : platform::FileHelper::ePixelTypeRgb;
    // The line length is passed along because QImage pads each line to a multiple of four bytes:
    // 101 RGB pixels take 303 bytes but occupy 304. The archive is touched only once the encoding
    // has succeeded.
    if (!platform::FileHelper::encodeImage(picture.constBits(), picture.width(), picture.height(),
                                           picture.bytesPerLine(), "webp", webp, picture.width(),
                                           picture.height(), pixelType, false, 90) ||
        !platform::FileHelper::addBytesToArchive(archive, kPlanEntry, webp, true, true))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant write '%s' to '%s'", "plan.webp", archive.c_str());
        return;
    }
    // Deleted only after the archive has taken the picture, so a failed write leaves the source
    // there for another try.
    if (inTemporaryFolder(path))
        platform::FileHelper::deleteFile(pathText);

    arch::PlanSnapshot snapshot;
    snapshot.localBox = math::AABB3();
    snapshot.typeName = "core::plan";
    snapshot.echelle = math::Vector2<float>(width, height);
    // This is the ratio of the last picture given to processImage, not one measured on the picture
    // read above.
    snapshot.imageRatio = mRatio;
    snapshot.opacity = 1.0f;
    // The group must be closed again after createPlan; there is no return between the two calls.
    application->beginCommandGroup(kCommandGroupLabel, false);
    storeyNode->createPlan(snapshot, true);
    application->endCommandGroup();
    emit planCreated();
}
} // namespace qml
