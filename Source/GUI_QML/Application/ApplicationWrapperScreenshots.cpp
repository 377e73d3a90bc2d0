// The application wrapper's screenshots of the current project (a numbered
// list in the temporary folder), the print view saved as a picture, a PDF
// page or a print, the current project's thumbnail and the support mail.
#include "Core/Application/Application.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Trophies/Trophies.h"
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Projects/ProjectManagerWrapper.h"
#include "Platform/FileHelper.h"
#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/Uuid.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRect>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSize>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

namespace qml
{
namespace
{
constexpr const char* kSupportAddress = "support@casabloc.example";
constexpr const char* kSupportBody = "Please explain your problem ( english or french ).";
// The number given to a picture whose name carries none: it goes last.
constexpr int kUnnumbered = 999999;

platform::PlatformSpecifications* screenshotPlatform()
{
    return platform::PlatformSpecifications::instance();
}

std::string screenshotTemporaryFolder()
{
    const platform::PlatformSpecifications* platform = screenshotPlatform();
    return platform ? platform->temporaryPath() : std::string();
}

// The current project's own folder of pictures, named after its uuid, which
// a rename or a move keeps; empty without a project or a plain uuid, so that
// no uuid can name a folder outside the screenshots folder.
std::string currentProjectFolderName()
{
    const core::ProjectManager* projects = core::ProjectManager::instance();
    const core::Project* project = projects ? projects->getCurrentProject() : nullptr;
    return project && utilities::isPlainUuid(project->getUuid()) ? project->getUuid() : std::string();
}

// A current project whose pictures have a folder of their own: without one
// there is no strip, and "Remove all" would take every project's pictures.
bool hasOpenProject()
{
    return !currentProjectFolderName().empty();
}

// The local path of a "file:" URL; any other text is a path already.
QString localTargetPath(const QString& text)
{
    return text.startsWith(QStringLiteral("file:")) ? QUrl(text).toLocalFile() : text;
}

// A free name for the picture of a PDF page beside the target: the target's
// name with ".jpg" in place of ".pdf", else with "-tempo.jpg", else numbered.
// A picture of the user's is never taken: this one is deleted afterwards.
QString unusedPicturePath(const QString& target)
{
    const QString stem = target.left(target.size() - 4);
    QString candidate = stem + QStringLiteral(".jpg");
    for (int number = 1; QFileInfo::exists(candidate); ++number)
        candidate = stem + QStringLiteral("-tempo") + (number > 1 ? QString::number(number) : QString()) +
                    QStringLiteral(".jpg");
    return candidate;
}

// Writes the picture on one A4 page into the PDF file, whole or not at all.
bool writePdfPage(const QString& picturePath, const QString& target)
{
    const QImage picture(picturePath);
    if (picture.isNull())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read the print image \"%s\"",
                       picturePath.toUtf8().constData());
        return false;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        painter.drawImage(ApplicationWrapper::printImageRect(picture.size(), QSize(writer.width(), writer.height())),
                          picture);
        if (!painter.end())
            return false;
    }
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
} // namespace

int ApplicationWrapper::maxScreenshots() const
{
    return mMaxScreenshots;
}

QString ApplicationWrapper::screenshotFolder() const
{
    // The temporary path itself: a local-file URL's path without its leading
    // "/" would be relative to the working folder here. Each project keeps
    // its pictures in a folder of its own, so that the strip of one house
    // never offers the pictures of another.
    QString folder = QString::fromStdString(screenshotTemporaryFolder()) + QStringLiteral("/CblkScreenshots/");
    const std::string project = currentProjectFolderName();
    if (!project.empty())
        folder += QString::fromStdString(project) + QStringLiteral("/");
    return folder;
}

QString ApplicationWrapper::generateScreenshotFilePath(int n)
{
    const QString folder = screenshotFolder();
    if (!platform::FileHelper::fileExists(folder.toStdString()))
        platform::FileHelper::mkPath(folder.toStdString());
    return folder + QStringLiteral("Screenshot_") + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) +
           QStringLiteral(".jpg");
}

QStringList ApplicationWrapper::getScreenshots()
{
    // Listed again when another project became current since.
    if (mScreenshotsListedIn != screenshotFolder())
        renumberScreenshots();
    return mScreenshots;
}

void ApplicationWrapper::renumberScreenshots()
{
    mScreenshotsListedIn = screenshotFolder();
    mScreenshots.clear();
    // Without a project there is no strip: the pictures are a project's.
    if (!hasOpenProject())
        return;
    struct Entry
    {
        QString path;
        int number;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> problems;
    const QString folder = screenshotFolder();
    static const QRegularExpression numbered(QStringLiteral(".*Screenshot_(\\d+)\\.jpg"));
    for (const std::string& name :
         platform::FileHelper::listDirectory(folder.toStdString(), platform::FileHelper::eListFiles))
    {
        const QFileInfo file(folder + QString::fromStdString(name));
        if (file.suffix() != QStringLiteral("jpg"))
            continue;
        const QString path = file.absoluteFilePath();
        if (!file.isReadable() || !file.isWritable())
        {
            problems.emplace_back("File error", "Screenshot file \"" + path.toStdString() + "\" is not " +
                                                    (file.isReadable() ? "writable" : "readable"));
            continue;
        }
        int number = kUnnumbered;
        if (const QRegularExpressionMatch match = numbered.match(path); match.hasMatch())
        {
            bool isNumber = false;
            const int captured = match.captured(1).toInt(&isNumber);
            if (isNumber)
                number = captured;
        }
        entries.push_back({path, number});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });

    for (const Entry& entry : entries)
    {
        const QString wanted = generateScreenshotFilePath(mScreenshots.size());
        // Never over another file: a picture of a duplicate number waits for
        // the next renumbering rather than replacing its namesake.
        if (entry.path == wanted || platform::FileHelper::moveFile(entry.path.toStdString(), wanted.toStdString()))
            mScreenshots.append(wanted);
        else
            problems.emplace_back("Rename error", "Screenshot file \"" + entry.path.toStdString() +
                                                      "\" can't be renamed to \"" + wanted.toStdString() + "\"");
    }
    // Shown once the caller is done: a modal box inside a QML binding would
    // run the event loop in the middle of the binding's evaluation.
    if (!problems.empty())
        QMetaObject::invokeMethod(
            this,
            [problems] {
                for (const auto& [title, text] : problems)
                    if (platform::PlatformSpecifications* platform = screenshotPlatform())
                        platform->errorPopup(__FILE__, __LINE__, title, text);
            },
            Qt::QueuedConnection);
}

void ApplicationWrapper::takeScreenshot()
{
    addScreenshot(false);
}

void ApplicationWrapper::takePrintImageAsScreenshot()
{
    addScreenshot(true);
}

void ApplicationWrapper::addScreenshot(bool printImage)
{
    if (!hasOpenProject() || !mApplication)
        return;
    renumberScreenshots();
    if (mScreenshots.size() >= mMaxScreenshots)
        return;
    const std::string path = generateScreenshotFilePath(mScreenshots.size()).toStdString();
    if (printImage)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Saving screenshot %s", path.c_str());
        mApplication->takePrintImageAsScreenshot(path);
    }
    else
        mApplication->takeScreenshot(path);
    renumberScreenshots();
    emit screenshotsChanged();
}

void ApplicationWrapper::removeScreenshot(const QString& path)
{
    // Only a picture of the list: the path comes from QML and must never
    // name another file of the user's.
    const QFileInfo file(path);
    if (!file.isFile() || QDir(file.absolutePath()).canonicalPath() != QDir(screenshotFolder()).canonicalPath())
        return;
    platform::FileHelper::deleteFile(file.absoluteFilePath().toStdString());
    renumberScreenshots();
    emit screenshotsChanged();
}

void ApplicationWrapper::removeScreenshots()
{
    // Without the closing "/": the folder is moved aside by its name first.
    // Only a project's own folder goes: without one, the pictures of every
    // project would.
    const QString folder = screenshotFolder();
    const std::string path = folder.left(folder.size() - 1).toStdString();
    if (hasOpenProject() && platform::FileHelper::fileExists(path))
        platform::FileHelper::deleteDirectory(path);
    renumberScreenshots();
    emit screenshotsChanged();
}

QRect ApplicationWrapper::printImageRect(const QSize& image, const QSize& page)
{
    if (image.isEmpty() || page.isEmpty())
        return QRect(QPoint(0, 0), page);
    const double widthRatio = double(image.width()) / page.width();
    const double heightRatio = double(image.height()) / page.height();
    if (widthRatio >= heightRatio)
        return QRect(0, 0, page.width(), int(page.height() * heightRatio / widthRatio));
    return QRect(0, 0, int(page.width() * widthRatio / heightRatio), page.height());
}

void ApplicationWrapper::savePrintImage(const QString& fileURL, bool printIt)
{
    const QString target = localTargetPath(fileURL);
    const bool isPdf = target.endsWith(QStringLiteral(".pdf"));
    const QString picture = isPdf ? unusedPicturePath(target) : target;
    core::IThumbnailManager* captures = mApplication ? mApplication->thumbnailManager() : nullptr;
    if (!captures || !captures->saveViewImage(picture.toStdString()))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save the print image \"%s\"",
                       picture.toUtf8().constData());
        return;
    }
    if (!isPdf)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "file saved: %s", picture.toUtf8().constData());
        return;
    }
    if (printIt)
    {
        if (platform::PlatformSpecifications* platform = screenshotPlatform())
            platform->printImage(picture.toStdString());
    }
    else if (writePdfPage(picture, target))
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "file saved: %s", target.toUtf8().constData());
    else
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't write \"%s\"", target.toUtf8().constData());
    platform::FileHelper::deleteFile(picture.toStdString());
}

void ApplicationWrapper::saveCurrentProjectThumbnail()
{
    core::ProjectManager* projects = core::ProjectManager::instance();
    core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    if (!current)
        return;
    // The picture of an untouched project is the one its archive holds:
    // writing it again would change the file for nothing.
    if (mApplication && mApplication->isProjectUntouched() &&
        platform::FileHelper::fileExistInArchive(current->getFilePath(), core::Project::kThumbnailEntry))
        return;
    current->saveThumbnail();
    // The key set and cleared again: QML reloads the thumbnail it names.
    if (mProjectManagerWrapper)
    {
        mProjectManagerWrapper->setForceUpdateThumbnail(QString::fromStdString(current->getUuid()));
        mProjectManagerWrapper->setForceUpdateThumbnail(QString());
    }
}

void ApplicationWrapper::awaitFirstThumbnail(const std::string& file)
{
    if (std::find(mThumbnailsLookedFor.begin(), mThumbnailsLookedFor.end(), file) != mThumbnailsLookedFor.end())
        return;
    mThumbnailsLookedFor.push_back(file);
    mAwaitedThumbnail = file;
}

bool ApplicationWrapper::isUserIdle() const
{
    return mApplication && mApplication->isBetweenOperations() &&
           QGuiApplication::mouseButtons() == Qt::NoButton;
}

void ApplicationWrapper::queueAwaitedThumbnail()
{
    if (mAwaitedThumbnail.empty() || mAwaitedThumbnailQueued || !isUserIdle())
        return;
    mAwaitedThumbnailQueued = true;
    QTimer::singleShot(0, this, [this] {
        mAwaitedThumbnailQueued = false;
        makeAwaitedThumbnail();
    });
}

void ApplicationWrapper::makeAwaitedThumbnail()
{
    // Input handled since the frame may have started an operation: the
    // picture then waits for a later frame.
    if (mAwaitedThumbnail.empty() || !isUserIdle())
        return;
    std::string file;
    file.swap(mAwaitedThumbnail);
    const core::ProjectManager* projects = core::ProjectManager::instance();
    const core::Project* current = projects ? projects->getCurrentProject() : nullptr;
    if (!current || current->getFilePath() != file || !mApplication->thumbnailManager() ||
        platform::FileHelper::fileExistInArchive(file, core::Project::kThumbnailEntry))
        return;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Picture of \"%s\" made after its first save",
                   current->getName().c_str());
    saveCurrentProjectThumbnail();
}

void ApplicationWrapper::sendMailToSupport(bool joinCurrentProjectToMail)
{
    std::vector<std::string> attachments;
    if (const Logger* logger = Logger::instance())
    {
        const std::string folder = logger->logFolderPath();
        std::string newest;
        QDateTime newestTime;
        for (const std::string& name : platform::FileHelper::listDirectory(folder, platform::FileHelper::eListFiles))
        {
            const QFileInfo file(QString::fromStdString(folder + name));
            if (file.suffix() != QStringLiteral("crash"))
                continue;
            const QDateTime modified = file.lastModified();
            if (newest.empty() || modified > newestTime)
            {
                newest = folder + name;
                newestTime = modified;
            }
        }
        if (!newest.empty())
            attachments.push_back(newest);
    }
    if (joinCurrentProjectToMail)
    {
        const std::string copy = prepareCurrentProjectForExport();
        if (!copy.empty())
            attachments.push_back(copy);
    }
    if (platform::PlatformSpecifications* platform = screenshotPlatform())
        platform->sendMail("Crash report", {kSupportAddress}, kSupportBody, attachments, true);
}

void ApplicationWrapper::sendScreenshotsAndPlanByMail()
{
    // The current project's pictures, as the strip shows them.
    std::vector<std::string> files;
    for (const QString& path : getScreenshots())
        files.push_back(path.toStdString());
    if (platform::PlatformSpecifications* platform = screenshotPlatform())
        platform->shareFiles(files, 2);
    if (core::Trophies* trophies = mApplication ? mApplication->trophies() : nullptr)
        trophies->incrementTrophy("enfin_chez_soi");
}
} // namespace qml
