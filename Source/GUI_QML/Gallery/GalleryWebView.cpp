/*
 * Connects a web gallery with the program: it builds page addresses, hands addresses and scripts
 * to the view through signals, and carries out commands that pages put into their address. Such a
 * command passes __urlHasChanged, which checks the origin and splits key from value, and then
 * callNativeCodeFromWebView. For an upload the page is requested first, then the script with
 * project data and archive is set for the end of loading. The gallery id names a project's
 * screenshot folder and appears in page addresses, so it is checked before either use. Uploader
 * and download manager report back through callbacks that capture the item.
 */
#include "GUI_QML/Gallery/GalleryWebView.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/VRExportData.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Localizer/Localizer.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/Settings.h"
#include "Core/Settings/ServiceSettings.h"
#include "Core/SkinManager/SkinManager.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "Platform/DownloadManager.h"
#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtQml>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qml
{
namespace
{
// Shared by every project and item, never reset: names are not reused
// within a run.
int gScreenshotCounter = 0;

// The function-local static is built on first use and handed out by reference, so
// setCaptureFunction can assign to it. All items share it, and while it is empty the application
// takes the pictures itself.
GalleryWebView::CaptureFunction& captureFunction()
{
    static GalleryWebView::CaptureFunction sCapture;
    return sCapture;
}

// The item whose callback the model uploader holds, if any.
GalleryWebView* gUploadResultReceiver = nullptr;

// Empty without a platform object; galleryFolderOf takes that as a refusal.
std::string temporaryPath()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->temporaryPath() : std::string();
}

core::Project* currentProject()
{
    core::ProjectManager* projects = core::ProjectManager::instance();
    return projects ? projects->getCurrentProject() : nullptr;
}

std::string percentDecoded(const std::string& text)
{
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

int defaultPort(const QString& scheme)
{
    // QUrl::port() also answers -1 when no port is given, so two addresses of some other scheme
    // without ports still compare equal in isOfOrigin.
    return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
}

// The file in the folder of the path, the folder part left as it is.
std::string withFileName(const std::string& path, const std::string& name)
{
    // "/tmp/a/x.cblk" with the name "y.cblk" gives "/tmp/a/y.cblk"; a path without a slash gives
    // just "y.cblk".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

std::string printfFloat(double value)
{
    // "%f" writes six decimals, so 12.5 becomes "12.500000". snprintf stays within the buffer for
    // very large values too, by cutting the text at 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The catalogue objects of the storey: windows, doors, stairs, openings and
// the others, with the number of distinct catalogue ids among the others.
// Objects the catalogue does not know are not counted.
struct ObjectCounts
{
    int others = 0;
    int distinctOthers = 0;
    int windows = 0;
    int doors = 0;
    int stairs = 0;
    int openings = 0;
};

// Leaves every count at zero when there is no storey or no catalogue, so callers need not check
// either.
ObjectCounts countObjects(const arch::Storey* storey, const core::DatabaseManager* catalogue)
{
    ObjectCounts counts;
    if (!storey || !catalogue)
        return counts;
    // Holds each catalogue id once: three chairs of one type and a table among the others give
    // others = 4 and distinctOthers = 2.
    std::set<std::string> otherIds;
    for (const arch::Object* object : storey->objects())
    {
        const core::ObjectInformation* information = catalogue->getObjectById(object->typeName());
        if (!information)
            continue;
        const std::string& category = information->categoryId();
        // The category ids are compared exactly, case included; an id that matches none of the
        // four falls into the others.
        if (category == "Fenetres")
            ++counts.windows;
        else if (category == "Portes")
            ++counts.doors;
        else if (category == "Escaliers")
            ++counts.stairs;
        else if (category == "Ouvertures")
            ++counts.openings;
        else
        {
            ++counts.others;
            otherIds.insert(object->typeName());
        }
    }
    counts.distinctOthers = static_cast<int>(otherIds.size());
    return counts;
}

// The file's bytes as standard Base64 text; empty when there is no file.
QByteArray base64OfFile(const std::string& path)
{
    // A project not yet saved has no archive path; Qt warns about opening "".
    if (path.empty())
        return QByteArray();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().toBase64();
}

std::string resourcePath()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->resourcePath() : std::string();
}

// Made owner-only when missing. Anything else at the path (a symbolic link,
// a file, a folder of another user) is refused: the gallery writes and
// deletes files in these folders.
bool ensurePrivateFolder(const std::string& path)
{
    // An existing path is no failure yet: the check below decides whether what is there can be
    // used.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't create the gallery folder \"%s\": %s",
                       path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info;
    // lstat looks at a link itself, where stat would report the folder it points to. The tests run
    // in order, so chmod is reached only for a real folder of this user that is open to others:
    // 0755 leaves 055 under the mask and is narrowed to 0700, while 0700 leaves 0 and is kept as
    // it is.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "The gallery folder \"%s\" is not a folder of this user alone: refused", path.c_str());
        return false;
    }
    return true;
}

// The screenshot as sent to a page: shrunk while above the budget, each
// time to fit a square of 80 % of its width, as JPEG in Base64.
std::string screenshotAsBase64(const QString& path)
{
    QImage image(path);
    // Widened before the multiplication, since the pixel count of a huge picture could overflow an
    // int. An unreadable file gives a null image of zero size, which the test after the loop turns
    // into empty text.
    while (static_cast<long long>(image.width()) * image.height() > GalleryWebView::kScreenshotPixelBudget)
    {
        // Each round of a 1000 x 500 picture fits it into 800 x 800, giving 800 x 400, or 64 % of
        // the pixels. A portrait picture shrinks faster, as its height must fit the same square:
        // 500 x 1000 becomes 200 x 400.
        const int side = static_cast<int>(image.width() * 0.8);
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    if (image.isNull())
        return std::string();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toBase64().toStdString();
}
} // namespace

GalleryWebView::GalleryWebView(QQuickItem* parent)
    : QQuickItem(parent), mProjectDownloadManager(std::make_unique<DownloadManager>())
{
    mWasVisible = isVisible();

    const core::ServiceSettings settings = core::ServiceSettings::load();
    // The index is the environment number that apiBaseUrl and chosenOrigin look up: 0 production,
    // 1 preproduction, 2 development. All three places must keep this order.
    mOrigins[0] = settings.value(core::ServiceSettings::kGalleryProduction);
    mOrigins[1] = settings.value(core::ServiceSettings::kGalleryPreproduction);
    mOrigins[2] = settings.value(core::ServiceSettings::kGalleryDevelopment);
    // Page paths begin with a slash, so one left at the end of the origin would be doubled in the
    // address.
    for (std::string& origin : mOrigins)
        while (!origin.empty() && origin.back() == '/')
            origin.pop_back();

    // The top bar script is built once here and reused in every script for the end of loading;
    // later changes of the skin's sizes do not reach it.
    const std::string back = readFileAsBase64(resourcePath() + "/GUI/Common/back.svg").toStdString();
    float barHeight = 0.0f;
    float iconMargin = 0.0f;
    if (const core::SkinManager* skin = core::SkinManager::instance())
    {
        barHeight = skin->guiBarHeight.value();
        iconMargin = skin->guiMenuIconMargin.value();
    }
    // The icon loses the margin on both sides: a height of 60 and a margin of 10 fill the
    // placeholders with "60", "40" and "10", followed by the picture.
    mTopBarJS = loadScriptTemplate("topBar.js", {std::to_string(static_cast<int>(barHeight)),
                                                 std::to_string(static_cast<int>(barHeight - 2.0f * iconMargin)),
                                                 std::to_string(static_cast<int>(iconMargin)), back});

    core::Application* application = core::Application::instance();
    if (application && application->sketchfabUploader())
    {
        // The callback holds a bare pointer to this item, which is why the destructor has to take
        // it back.
        application->setSketchfabCallback(
            [this](const std::string& uid, const std::string& uri) { onModelUploaded(uid, uri); });
        // An item made later replaces both the callback and this pointer, so upload results go to
        // the newest item.
        gUploadResultReceiver = this;
    }
}

// Withdraws the callback only if it is still this item's own; an older item that is destroyed
// leaves the callback of a newer one in place.
GalleryWebView::~GalleryWebView()
{
    // The uploader would otherwise call into a destroyed item when an upload
    // ends after the gallery has closed.
    if (gUploadResultReceiver == this)
    {
        gUploadResultReceiver = nullptr;
        core::Application* application = core::Application::instance();
        if (application && application->sketchfabUploader())
            application->setSketchfabCallback(nullptr);
    }
}

void GalleryWebView::registerQmlType()
{
    qmlRegisterType<GalleryWebView>("GalleryWebView", 1, 0, "GalleryWebView");
}

void GalleryWebView::setCaptureFunction(CaptureFunction capture)
{
    // An empty function is allowed and returns the screenshots to the application's own capture.
    captureFunction() = std::move(capture);
}

void GalleryWebView::setGalleryUrl(int environment)
{
    // An unchanged value ends here without a signal, which keeps two-way QML bindings from calling
    // each other in a loop. The setters below follow the same pattern: compare, store, then emit,
    // so that a handler reads the new value.
    if (environment == mGalleryUrl)
        return;
    mGalleryUrl = environment;
    emit galleryUrlChanged(environment);
}

void GalleryWebView::setGalleryEnvDev(bool development)
{
    if (development == mGalleryEnvDev)
        return;
    mGalleryEnvDev = development;
    emit galleryEnvDevChanged(development);
}

void GalleryWebView::setWebViewJSToExecuteAtLoadStart(const QString& javascript)
{
    if (javascript == mJSAtLoadStart)
        return;
    mJSAtLoadStart = javascript;
    emit webViewJSToExecuteAtLoadStartChanged(javascript);
}

void GalleryWebView::setWebViewJSToExecuteAtLoadEnd(const QString& javascript)
{
    if (javascript == mJSAtLoadEnd)
        return;
    mJSAtLoadEnd = javascript;
    emit webViewJSToExecuteAtLoadEndChanged(javascript);
}

void GalleryWebView::setEditingProject(bool editing)
{
    if (editing == mEditingProject)
        return;
    mEditingProject = editing;
    emit editingProjectChanged(editing);
}

void GalleryWebView::setScreenshots(const QStringList& screenshots)
{
    if (screenshots == mScreenshots)
        return;
    mScreenshots = screenshots;
    emit screenshotsChanged(screenshots);
}

void GalleryWebView::loadURL(const QString& url)
{
    // Notes whether the item is showing when the load is asked for; __urlLoadedWithSuccess shows
    // it only if it was hidden then.
    mWasVisible = isVisible();
    emit urlLoadingBegan(url);
}

void GalleryWebView::loadHTML(const QString& html)
{
    emit htmlLoaded(html);
}

void GalleryWebView::injectJSToWebView(const QString& javascriptCode)
{
    emit jsInjected(javascriptCode);
}

void GalleryWebView::__urlLoadedWithSuccess(const QString& url)
{
    // An item hidden at loadURL appears once a real page has loaded, not for an empty address or a
    // blank page. Setting the flag afterwards makes this happen once per request: if the item is
    // hidden again later, further page loads leave it hidden until the next loadURL.
    if (mWasVisible || url.isEmpty() || url == QLatin1String("about:blank"))
        return;
    mWasVisible = true;
    setVisible(true);
}

void GalleryWebView::loadGalleryPage()
{
    requestPage("/gallery");
}

void GalleryWebView::loadLoginPage()
{
    requestPage("/webview/login");
}

void GalleryWebView::loadCurrentProjectPage()
{
    requestProjectPage("/project/");
}

void GalleryWebView::loadDeleteCurrentProjectPage()
{
    requestProjectPage("/project/delete/");
}

// Returns false when the chosen environment has no address. The signal's argument tells the cases
// apart: true for a missing service address, false for a refused gallery id in requestProjectPage.
bool GalleryWebView::requestPage(const std::string& path)
{
    const std::string url = apiBaseUrl(path);
    if (url.empty())
    {
        emit pageUnavailable(true);
        return false;
    }
    loadURL(QString::fromStdString(url));
    return true;
}

bool GalleryWebView::requestProjectPage(const std::string& prefix, const std::string& withoutId)
{
    // Without a project nothing is requested and no signal is sent; the caller sees only the false
    // result.
    const core::Project* project = currentProject();
    if (!project)
        return false;
    // The id goes into the address unescaped: "#", "?" or "&key=" in it
    // would change what the page is asked for.
    const std::string& id = project->getGalleryId();
    if (!id.empty() && !isGalleryId(id))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Gallery id \"%s\" refused for a page request",
                       id.c_str());
        emit pageUnavailable(false);
        return false;
    }
    // A project without an id gets the caller's substitute: loadUploadPage passes "0" and so asks
    // for "/project/upload/0", while an id "ab12" gives "/project/upload/ab12".
    return requestPage(prefix + (id.empty() ? withoutId : id));
}

std::string GalleryWebView::apiBaseUrl(const std::string& path) const
{
    // Any number but 0 and 1 counts as development, so the index stays within the three origins
    // whatever QML has set.
    const int environment = mGalleryUrl == 0 ? 0 : mGalleryUrl == 1 ? 1 : 2;
    const std::string& origin = mOrigins[environment];
    if (origin.empty())
    {
        // In the same order as mOrigins, so that the message names the setting that is really
        // missing.
        static const char* const kKeys[] = {core::ServiceSettings::kGalleryProduction,
                                            core::ServiceSettings::kGalleryPreproduction,
                                            core::ServiceSettings::kGalleryDevelopment};
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Service setting \"%s\" is missing",
                       kKeys[environment]);
        return std::string();
    }
    return origin + (mGalleryEnvDev ? kDevelopmentFront : "") + path;
}

// Fills a script file with values: the first replaces %%1%%, the second %%2%%, and so on, at every
// place they occur. The closing signs keep %%1%% from matching inside %%10%%. Values go in as they
// are, so text must have passed javaScriptText first. A file that cannot be opened gives an empty
// script.
QString GalleryWebView::loadScriptTemplate(const std::string& fileName, const std::vector<std::string>& values)
{
    QFile file(QString::fromStdString(resourcePath() + kScriptFolder + fileName));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // Only the text before the first zero byte is used; the rest of the file is dropped.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    QString script = QString::fromUtf8(bytes);
    // Each round searches the result of the rounds before it, values already inserted included.
    for (size_t n = 0; n < values.size(); ++n)
        script.replace(QStringLiteral("%%") + QString::number(n + 1) + QStringLiteral("%%"),
                       QString::fromStdString(values[n]));
    return script;
}

QString GalleryWebView::readFileAsBase64(const std::string& path)
{
    return QString::fromLatin1(base64OfFile(path));
}

// Makes UTF-8 text fit for a JavaScript string literal in either kind of quotes: it's becomes
// it\'s. It works byte by byte, and bytes above 0x7F pass unchanged except for the two line
// separators, so accented letters survive.
std::string GalleryWebView::javaScriptText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Where char is signed, a byte such as 0xE2 would be negative and match none of the
        // comparisons below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // U+2028 and U+2029 end a line inside a string literal in older engines.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
        {
            escaped += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Together with the loop's own step this passes all three bytes of the character.
            i += 2;
            continue;
        }
        switch (c)
        {
        case '\\':
            escaped += "\\\\";
            break;
        case '\'':
            escaped += "\\'";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        // "</script>" would end a script element around the literal.
        case '<':
            escaped += "\\x3C";
            break;
        // A "%%n%%" in the text would be taken for a later value's placeholder.
        case '%':
            escaped += "\\x25";
            break;
        default:
            // The remaining control characters become hexadecimal escapes, a tab for instance
            // \x09. Five chars hold exactly the backslash, the x, two digits and the closing zero.
            if (c < 0x20 || c == 0x7F)
            {
                char code[5];
                std::snprintf(code, sizeof code, "\\x%02X", c);
                escaped += code;
            }
            else
            {
                escaped += static_cast<char>(c);
            }
        }
    }
    return escaped;
}

// Takes 1 to 64 ASCII letters, digits, "_" or "-". With neither a slash nor a dot allowed, an id
// can't lead out of its parent folder, and it needs no escaping in an address.
bool GalleryWebView::isGalleryId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

QString GalleryWebView::galleryFolderOf(const std::string& galleryId)
{
    // An empty temporary path is refused as well, since the folder would otherwise start at the
    // root of the file system. Callers must test the result for being empty.
    const std::string temporary = temporaryPath();
    if (!isGalleryId(galleryId) || temporary.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Gallery id \"%s\" refused: the gallery writes and deletes nothing for it", galleryId.c_str());
        return QString();
    }
    return QString::fromStdString(temporary + kGalleryFolder + "/" + galleryId);
}

QString GalleryWebView::projectGalleryFolder(const core::Project& project)
{
    // Projects without an id share one folder. Its name passes through the same check as an id, so
    // it has to keep to the characters and length isGalleryId allows.
    const std::string& id = project.getGalleryId();
    return galleryFolderOf(id.empty() ? std::string(kNewProjectFolder) : id);
}

QString GalleryWebView::screenshotFileName(int number)
{
    // Two digits are the least, not the most: 7 gives "Screenshot_07.jpg" and 123 gives
    // "Screenshot_123.jpg".
    return QStringLiteral("Screenshot_%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
}

QString GalleryWebView::nextScreenshotPath(const core::Project& project)
{
    // Counted before the folder checks, so a refused screenshot uses up its number too.
    ++gScreenshotCounter;
    const QString folder = projectGalleryFolder(project);
    // The gallery folder comes first: mkdir makes only one level, and a check of the inner folder
    // means little while the outer one may belong to someone else.
    if (folder.isEmpty() || !ensurePrivateFolder(temporaryPath() + kGalleryFolder) ||
        !ensurePrivateFolder(folder.toStdString()))
        return QString();
    return folder + QLatin1Char('/') + screenshotFileName(gScreenshotCounter);
}

void GalleryWebView::takeScreenshot()
{
    core::ProjectManager* projects = core::ProjectManager::instance();
    const core::Project* project = projects ? projects->getCurrentProject() : nullptr;
    if (!project)
        return;
    // The path is settled, and its folder made, before the capture runs, as the capture receives
    // only a file name to write to. An empty path means the folder was refused and no picture is
    // taken.
    const QString path = nextScreenshotPath(*project);
    if (path.isEmpty())
        return;
    // The capture's result is not looked at: a missing file is sent as an
    // empty image.
    if (captureFunction())
        captureFunction()(path.toStdString());
    else if (core::Application* application = core::Application::instance())
        application->takeScreenshot(path.toStdString());
    // The path is added to a copy, because setScreenshots compares with the stored list and would
    // send no signal had that list been changed in place.
    setScreenshots(QStringList(mScreenshots) << path);
}

void GalleryWebView::removeScreenshot(const QString& screenshotPath)
{
    // A path that is no existing file leaves both the disk and the list untouched.
    if (!QFileInfo(screenshotPath).isFile())
        return;
    // Inside the gallery folder only while that folder is still this user's own.
    const QString root = QString::fromStdString(temporaryPath() + kGalleryFolder);
    if (screenshotPath.startsWith(root + QLatin1Char('/')) && !ensurePrivateFolder(root.toStdString()))
        return;
    QFile::remove(screenshotPath);
    // Changed as a copy for the same reason as in takeScreenshot: the setter must see a difference
    // to report it.
    QStringList screenshots = mScreenshots;
    screenshots.removeOne(screenshotPath);
    setScreenshots(screenshots);
}

void GalleryWebView::addScreenshots()
{
    // One script per picture, in list order. Base64 text contains no quotes, backslashes or
    // percent signs, so it goes into the template without javaScriptText.
    for (const QString& path : mScreenshots)
        emit jsInjected(loadScriptTemplate("addScreenshot.js", {screenshotAsBase64(path)}));
    emit jsInjected(QStringLiteral("if ( window.updateHelpTextVisibility ) updateHelpTextVisibility();"));
    // Emptied once all are sent, so that the next call does not send them again.
    setScreenshots(QStringList());
}

QString GalleryWebView::errorJSCode() const
{
    // Without a localizer the key itself is shown.
    const std::string key = "GALLERY_ERROR_NO_INTERNET";
    const core::Localizer* localizer = core::Localizer::instance();
    const std::string text = localizer ? localizer->translate(key) : key;
    return loadScriptTemplate("error.js", {javaScriptText(text)}) + QStringLiteral("\n\n\n");
}

void GalleryWebView::generateColorsForImages()
{
    SketchFabUploader::generateColorsForImages();
}

bool GalleryWebView::isRegisteredScheme(const QUrl& url) const
{
    return GalleryWebViewCustomSchemeHandler::isSchemeRegistered(url.scheme());
}

void GalleryWebView::loadUploadPage()
{
    // The page request comes first: if it fails for a missing address or a refused id, script,
    // screenshots and editing state stay as they were.
    const core::Project* project = currentProject();
    if (!project || !requestProjectPage("/project/upload/", "0"))
        return;
    setUploadPageScript(false);
    QStringList screenshots;
    // The list is rebuilt from the files in the project's folder, so it also shows pictures that
    // an earlier addScreenshots has already sent and dropped from it.
    const QString folder = projectGalleryFolder(*project);
    if (!folder.isEmpty())
        for (const std::string& name : platform::FileHelper::listDirectory(folder.toStdString(), platform::FileHelper::eListFiles))
            screenshots << folder + QLatin1Char('/') + QString::fromStdString(name);
    setScreenshots(screenshots);
    setEditingProject(true);
}

void GalleryWebView::loadUploadVRPage()
{
    if (!currentProject())
        return;
    // Tested ahead of the export, so that no export is made for a page that can't be opened.
    if (apiBaseUrl("/vr").empty())
    {
        emit pageUnavailable(true);
        return;
    }
    // The page reads the VR scene from the archive.
    if (core::Application* application = core::Application::instance())
        application->exportForVR();
    requestPage("/vr");
    // Follows the export because the script embeds the archive as it is on disk at this moment.
    setUploadPageScript(true);
    setEditingProject(true);
}

bool GalleryWebView::canUploadForVR() const
{
    core::Application* application = core::Application::instance();
    if (!application || !currentProject())
        return false;
    // Allowed only if the export reports exactly one entry and that entry is the one about skipped
    // objects. An empty list or any further entry means no.
    const std::vector<core::VRExportData> checks = application->exportVRDatas();
    return checks.size() == 1 && checks.front().code == "OBJECTS_TO_SKIP";
}

void GalleryWebView::setUploadPageScript(bool uploadVr)
{
    // Appended in place: the script carries the whole archive.
    QString script = getJSCodeToExecuteAfterLoading(uploadVr);
    script += QStringLiteral("\n\n\n");
    script += loadScriptTemplate("setBackToAppTopBarBackButton.js", {});
    setWebViewJSToExecuteAtLoadEnd(script);
}

// Builds a JSON array whose quotes are already escaped for the string literal around it: a code A
// with value 3 and limit 5 reads
// [{\"code\":\"A\",\"valid\":false,\"current\":3.000000,\"allowed\":5.000000}]. A quote inside a
// code is escaped twice: the literal takes off one layer and the JSON parser the other.
std::string GalleryWebView::vrChecksText(const std::vector<core::VRExportData>& checks)
{
    std::string text = "[";
    for (const core::VRExportData& check : checks)
    {
        // Longer than the opening bracket means an entry is already there and needs a comma after
        // it.
        if (text.size() > 1)
            text += ",";
        // The code goes into JSON inside a string literal: escaped for both.
        text += "{\\\"code\\\":\\\"" + javaScriptText(javaScriptText(check.code)) + "\\\",\\\"valid\\\":" +
                (check.code == "OBJECTS_TO_SKIP" ? "true" : "false") + ",\\\"current\\\":" + printfFloat(check.value) +
                ",\\\"allowed\\\":" + printfFloat(check.limit) + "}";
    }
    return text + "]";
}

QString GalleryWebView::getJSCodeToExecuteAfterLoading(bool uploadVr)
{
    QString script;
    // Separates the parts, so that a template ending in a line comment can't swallow the start of
    // the next one.
    const QString lineFeeds = QStringLiteral("\n\n\n");
    if (const core::Project* project = currentProject())
    {
        core::Application* application = core::Application::instance();
        const arch::Architecture* architecture = application ? application->architecture() : nullptr;
        // Objects and rooms are those of the current storey only, while the areas and the number
        // of storeys are asked of the whole architecture.
        const ObjectCounts counts =
            countObjects(architecture ? architecture->currentStorey() : nullptr,
                         application ? application->databaseManager() : nullptr);
        // The order is the contract with setProjectData.js: the nth entry fills %%n%%, so
        // inserting one in the middle shifts all that follow. Free text passes javaScriptText;
        // numbers need no escaping. The working time is divided by 1000 and cut to 32 bits, so
        // 5400000 is sent as "5400". The last entry stays an empty array unless the upload is for
        // VR.
        const std::vector<std::string> values = {
            javaScriptText(project->getName()),
            printfFloat(architecture ? architecture->indoorAreaSize() : 0.0f),
            printfFloat(architecture ? architecture->outdoorAreaSize() : 0.0f),
            std::to_string(architecture ? architecture->storeyDescs().size() : 0),
            std::to_string(architecture && architecture->currentStorey() ? architecture->currentStorey()->rooms().size() : 0),
            std::to_string(counts.others),
            std::to_string(counts.distinctOthers),
            std::to_string(counts.windows),
            std::to_string(counts.doors),
            std::to_string(counts.stairs),
            std::to_string(counts.openings),
            std::to_string(static_cast<int32_t>(project->getProtoVersion())),
            javaScriptText(project->getGalleryOriginalProjectId()),
            javaScriptText(project->getGalleryCreatorId()),
            javaScriptText(project->getGalleryId()),
            std::to_string(static_cast<int32_t>(static_cast<uint32_t>(project->getWorkingTime() / 1000))),
            javaScriptText(project->getContributors()),
            "v2",
            uploadVr && application ? vrChecksText(application->exportVRDatas()) : "[]",
        };
        script += loadScriptTemplate("setProjectData.js", values);
        // The archive is nearly all of the script: its Base64 text is widened
        // once, straight into the script, with room left for the parts that
        // follow, so that no whole copy of it is made on the way.
        const QByteArray archive = base64OfFile(project->getFilePath());
        // The spare 65536 characters are for the closing templates here and the back button script
        // that setUploadPageScript appends. Longer ones still work, but the string then has to be
        // moved as it grows.
        script.reserve(script.size() + archive.size() + mTopBarJS.size() + 65536);
        script += lineFeeds;
        script += QLatin1String("var projectData = '");
        // The Base64 alphabet has no quote and no backslash, so the text can stand between single
        // quotes as it is.
        script += QLatin1String(archive.constData(), archive.size());
        script += QLatin1String("';");
    }
    // Reached without a project as well; the script then holds just the page adjustments and the
    // top bar.
    float barHeight = 0.0f;
    if (const core::SkinManager* skin = core::SkinManager::instance())
        barHeight = skin->guiBarHeight.value();
    script += lineFeeds + loadScriptTemplate("afterLoading.js", {std::to_string(static_cast<int>(barHeight)),
                                                                 "document.body.setAttribute( 'oncontextmenu', "
                                                                 "'event.preventDefault();' );"});
    script += lineFeeds + mTopBarJS + lineFeeds;
    return script;
}

const std::string& GalleryWebView::chosenOrigin() const
{
    // Must choose the same entry as apiBaseUrl, or commands from the pages it opens would be
    // refused.
    return mOrigins[mGalleryUrl == 0 ? 0 : mGalleryUrl == 1 ? 1 : 2];
}

// Compares scheme, host and port, ignoring the case of the first two; path and query play no part.
// A port left out counts as the scheme's default, so an https address without a port equals one
// with 443. An origin missing from the settings matches nothing.
bool GalleryWebView::isOfOrigin(const QUrl& url, const std::string& origin)
{
    if (origin.empty() || !url.isValid())
        return false;
    const QUrl expected(QString::fromStdString(origin));
    const QString scheme = url.scheme().toLower();
    return !url.host().isEmpty() && scheme == expected.scheme().toLower() &&
           url.host().compare(expected.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort(scheme)) == expected.port(defaultPort(scheme));
}

// Pages send commands by changing their address: one ending in "&key=open_url&value=abc" calls
// open_url with "abc". Addresses without "&key=" are ordinary navigation and are passed over
// silently.
void GalleryWebView::__urlHasChanged(const QString& url)
{
    const std::string text = url.toStdString();
    if (text.find("gallery_fake_reload") != std::string::npos)
        return;
    const size_t key = text.find("&key=");
    if (key == std::string::npos)
        return;
    // A page of another origin could otherwise drive the program: delete
    // files, upload the project or download archives.
    if (!isOfOrigin(QUrl(url), chosenOrigin()))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "GalleryWebView : command from \"%s\" ignored: not a page of the gallery",
                       platform::addressForLog(text).c_str());
        return;
    }
    const size_t value = text.find("&value=");
    // 5 is the length of "&key=", as 7 below is that of "&value=".
    const size_t keyStart = key + 5;
    // A value standing before the key belongs to no command; going on would make the length of the
    // command negative.
    if (value != std::string::npos && value < keyStart)
        return;
    const std::string command =
        value == std::string::npos ? text.substr(keyStart) : text.substr(keyStart, value - keyStart);
    // The value runs to the end of the address, further "&" parts included; the analytics command
    // relies on this for its "&param=" part.
    callNativeCodeFromWebView(command, value == std::string::npos ? std::string() : text.substr(value + 7));
}

// Carries out one command. Values arrive as they stand in the address, and only console_log and
// set_download_project_name decode percent signs. Project, platform and application may each be
// null, so each branch that uses one tests it first. An unknown key is logged and has no other
// effect.
void GalleryWebView::callNativeCodeFromWebView(const std::string& key, const std::string& value)
{
    // A download's value is an address, which may carry user information.
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "GalleryWebView::callNativeCodeFromWebView : %s%s",
                   key.c_str(), value.empty() ? "" : (" -> " + platform::textForLog(value, std::string())).c_str());
    core::Project* project = currentProject();
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    core::Application* application = core::Application::instance();

    if (key == "console_log")
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "WebView Log : %s", percentDecoded(value).c_str());
    }
    else if (key == "close_gallery")
    {
        setEditingProject(false);
        setVisible(false);
    }
    else if (key == "add_screenshots")
    {
        // Only hides the item; unlike close_gallery, it leaves the project in its editing state.
        setVisible(false);
    }
    else if (key == "set_project_id")
    {
        if (project)
            setProjectGalleryId(*project, value);
    }
    else if (key == "set_owner_id")
    {
        if (!project)
            return;
        project->setGalleryOwnerId(value);
        project->saveMetaData();
        if (project->getGalleryCreatorId().empty())
        {
            // The creator is filled in only while it is empty, so a later owner does not replace
            // the first one.
            project->setGalleryCreatorId(value);
            project->saveMetaData();
        }
    }
    else if (key == "set_original_project_id")
    {
        if (!project)
            return;
        project->setGalleryOriginalProjectId(value);
        project->saveMetaData();
    }
    else if (key == "set_project_contributors")
    {
        if (!project)
            return;
        project->setContributors(value);
        project->saveMetaData();
    }
    else if (key == "update_project_data")
    {
        if (project)
            emit jsInjected(QStringLiteral("updatedProjectData = '") + readFileAsBase64(project->getFilePath()) +
                            QStringLiteral("'; console.log('salut updatedProjectData ' + MD5('projectData' ) ); "
                                           "uploadProjectRequestNoParams();"));
    }
    else if (key == "upload_sketchfab")
    {
        if (!application)
            return;
        application->uploadToSketchfab();
        // A refused run sends no result: only a run under way is shown.
        if (application->sketchfabUploader() && application->sketchfabUploader()->isUploadPending())
            emit isUploadingModel(true);
    }
    else if (key == "share_url")
    {
        if (platform)
            platform->shareFiles({value}, 0);
    }
    else if (key == "open_url")
    {
        openUrl(value);
    }
    else if (key == "analytics")
    {
        platform::PlatformSpecifications::AnalyticsParameters parameters;
        // "saved&param=3" gives the event "saved" with the parameter value "3"; without "&param="
        // the whole text is the event and no parameter is sent.
        std::string event = value;
        const size_t param = value.find("&param=");
        if (param != std::string::npos)
        {
            event = value.substr(0, param);
            parameters["value"] = value.substr(param + 7);
        }
        if (platform)
            platform->analyticsLogEvent(event, parameters, false);
    }
    else if (key == "set_download_project_name")
    {
        // Decoded first, so that a slash written as %2F is already a slash when fileName looks at
        // the text. The name is kept until the download that follows has ended.
        mDownloadedProjectName = utilities::fileName(percentDecoded(value)) + ".cblk";
    }
    else if (key == "download_project")
    {
        startProjectDownload(value);
    }
    else if (key == "request_thumbnail_for_VR")
    {
        const std::string path = temporaryPath() + "/upload_vr.jpg";
        if (captureFunction())
            captureFunction()(path);
        else if (application)
            application->takeScreenshot(path);
        // Replaces the list, so the page receives the thumbnail alone; addScreenshots then sends
        // it at once and empties the list.
        setScreenshots(QStringList(QString::fromStdString(path)));
        addScreenshots();
    }
    else if (key == "user_logged")
    {
        if (core::Settings* settings = core::Settings::instance())
            settings->setGalleryUserLogged(true);
    }
}

// Gives the project a new id and deletes the folder of the old one with its screenshots. An empty
// id is accepted and detaches the project from its gallery entry; a malformed one changes nothing.
void GalleryWebView::setProjectGalleryId(core::Project& project, const std::string& id)
{
    // The id names a folder that a later change deletes: only ids that
    // stay inside the gallery folder are taken.
    if (!id.empty() && !isGalleryId(id))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Gallery id \"%s\" refused", id.c_str());
        return;
    }
    // Must be asked for before the new id is stored, because the path is derived from the id the
    // project still has.
    const QString folder = projectGalleryFolder(project);
    // canonicalFilePath resolves links and is empty for a path that does not exist. A link inside
    // the gallery that points elsewhere therefore fails the prefix test and its target is kept.
    // The slash added to the root stops a neighbouring folder whose name merely begins the same
    // way.
    const QString root = QFileInfo(QString::fromStdString(temporaryPath() + kGalleryFolder)).canonicalFilePath();
    const QString canonical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty() && !root.isEmpty() && canonical.startsWith(root + QLatin1Char('/')))
        platform::FileHelper::deleteDirectory(canonical.toStdString());
    else if (!canonical.isEmpty())
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Gallery folder \"%s\" lies outside the gallery: kept",
                       canonical.toStdString().c_str());
    project.setGalleryId(id);
    project.saveMetaData();
}

void GalleryWebView::openUrl(const std::string& value)
{
    const QUrl url(QString::fromStdString(value), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // Files, scripts and other programs' schemes are never opened for a page.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && !isRegisteredScheme(url))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "GalleryWebView : \"%s\" not opened", value.c_str());
        return;
    }
    // The desktop's handler for the scheme opens the address, outside the gallery's own view.
    QDesktopServices::openUrl(url);
}

void GalleryWebView::startProjectDownload(const std::string& url)
{
    if (utilities::fileExtension(url) != "cblk")
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Invalid extension %s",
                       platform::addressForLog(url).c_str());
        return;
    }
    const QUrl address(QString::fromStdString(url));
    // A download may come from any of the three environments, whereas commands are taken only from
    // the chosen one. Environments without a setting match nothing.
    bool fromGallery = false;
    for (const std::string& origin : mOrigins)
        fromGallery = fromGallery || isOfOrigin(address, origin);
    if (!fromGallery)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "GalleryWebView : download of \"%s\" refused: not a gallery address",
                       platform::addressForLog(url).c_str());
        return;
    }
    mProjectDownloadManager->mDestinationFolder = temporaryPath();
    mProjectDownloadManager->mProgressMin = 0.0f;
    mProjectDownloadManager->mProgressMax = 100.0f;
    // This callback only logs the failure of the single file; the end of the whole run is handled
    // by the one given to startDownloads.
    mProjectDownloadManager->addDownload(
        url, [this](const std::string& downloaded, DownloadManager::DownloadEndStatusCode status,
                    const std::string& message) {
            if (status != DownloadManager::DownloadSucceeded)
                utilities::log(eLogLevelError, __FILE__, __LINE__, "GalleryWebView::callNativeCodeFromWebView %s error %s:%s",
                               "download_project", platform::addressForLog(downloaded).c_str(), message.c_str());
        });
    // Noted before the start, because projectDownloadFinished needs the path as soon as the end is
    // reported.
    mDownloadedProjectPath = mProjectDownloadManager->destinationPath(url);
    mProjectDownloadManager->startDownloads(
        [this](DownloadManager::DownloadsEndStatusCode status, const std::string& message) {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "DownloadsEndStatusCode %d - %s", static_cast<int>(status),
                           message.c_str());
            if (status == DownloadManager::AllDownloadsSucceeded)
                projectDownloadFinished();
            else
                projectDownloadError(QUrl(), QString::fromStdString(message));
        },
        nullptr);
    setVisible(false);
    // Answered by the same signal with false from projectDownloadFinished or projectDownloadError.
    emit isDownloadingProject(true);
}

void GalleryWebView::projectDownloadFinished()
{
    // A failed download has cleared the path, so a finish reported after it imports nothing.
    if (mDownloadedProjectPath.empty())
        return;
    // The file keeps the name it was downloaded under when the page gave no other name.
    std::string target = mDownloadedProjectPath;
    if (QFileInfo::exists(QString::fromStdString(target)) && !mDownloadedProjectName.empty())
    {
        // Only the file's own name changes: the folder may hold the same text.
        target = withFileName(mDownloadedProjectPath, mDownloadedProjectName);
        platform::FileHelper::deleteFile(target);
        platform::FileHelper::rename(mDownloadedProjectPath, target);
    }
    emit isDownloadingProject(false);
    if (core::Application* application = core::Application::instance())
        application->importCblkProject(target, false);
    // Forgotten after use, so that a later download without a name of its own does not inherit
    // this one.
    mDownloadedProjectName.clear();
}

void GalleryWebView::projectDownloadError(const QUrl& url, const QString& errorString)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "GalleryWebView::projectDownloadError() '%s' - Error : %s",
                   qUtf8Printable(url.toString(QUrl::RemoveUserInfo)), qUtf8Printable(errorString));
    // Path and name go together, leaving nothing of the failed download for the next one to pick
    // up.
    mDownloadedProjectPath.clear();
    mDownloadedProjectName.clear();
    emit isDownloadingProject(false);
    emit urlLoadingError();
}

void GalleryWebView::projectDownloadProgress(float)
{
}

// Receives the end of a model upload, with an empty uid standing for failure. The busy state ends
// in either case, before the failure is announced.
void GalleryWebView::onModelUploaded(const std::string& uid, const std::string& uri)
{
    const bool failed = uid.empty();
    emit isUploadingModel(false);
    if (failed)
        emit modelUploadFailed();
    // The page gets its answer after a failure too, with the text "undefined" in place of both
    // values.
    emit jsInjected(loadScriptTemplate("postSketchFab.js", {javaScriptText(failed ? "undefined" : uid),
                                                            javaScriptText(failed ? "undefined" : uri)}));
}
} // namespace qml
