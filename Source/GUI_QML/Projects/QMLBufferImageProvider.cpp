#include "GUI_QML/Projects/QMLBufferImageProvider.h"

#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <QByteArray>
#include <QColor>
#include <QPixmap>

#include <string>

namespace core
{
namespace
{
const int kThumbnailSide = 355;
} // namespace

QMLBufferImageProvider::QMLBufferImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QMLBufferImageProvider::~QMLBufferImageProvider() = default;

QPixmap QMLBufferImageProvider::requestPixmap(const QString& id, QSize*, const QSize&)
{
    QPixmap pixmap(kThumbnailSide, kThumbnailSide);
    // Nothing is drawn for an unknown project; the pixels are cleared rather
    // than left as whatever the memory held.
    pixmap.fill(Qt::transparent);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(id.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Thumbnail id is not Base64: '%s'",
                       id.toUtf8().constData());
        return pixmap;
    }
    const std::string path = decoded.decoded.toStdString();
    const ProjectManager* manager = ProjectManager::instance();
    const Project* project = manager ? manager->getProjectByPath(path) : nullptr;
    if (!project)
        return pixmap;
    std::string bytes;
    // A project saved before its first picture was made has none: normal,
    // not worth a log line; its tile stays blank until the picture comes.
    if (!platform::FileHelper::readFileFromArchive(manager->getProjectFilePath(project), Project::kThumbnailEntry,
                                                   bytes, false, platform::FileHelper::kMaxImageEntryBytes))
    {
        pixmap.fill(Qt::white);
        return pixmap;
    }
    QPixmap stored;
    if (!stored.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size())))
    {
        // A damaged picture shows as a missing one instead of an error image.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Thumbnail of '%s' does not decode", path.c_str());
        pixmap.fill(Qt::white);
        return pixmap;
    }
    return stored;
}
} // namespace core
