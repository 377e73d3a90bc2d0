/*
 * Turns gallery requests into signals for the QML host: page addresses are built from the
 * configured origins, and scripts come from templates in the resource folder whose numbered
 * placeholders are filled in. Page requests pass through requestPage and loadURL, which notes the
 * item's visibility so that the later load report can decide whether to show it. Screenshots are
 * numbered across the whole run, stored in folders checked for ownership, listed in a property,
 * and finally injected as Base64 scripts. The model uploader holds a single callback for the
 * process, so the constructor claims it and the destructor gives it back only if this item still
 * holds it.
 */
#include "GUI_QML/GalleryWebView.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Settings/ServiceSettings.h"
#include "Core/SkinManager/SkinManager.h"
#include "GUI_QML/GalleryWebViewCustomSchemeHandler.h"
#include "Platform/DownloadManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtQml>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qml
{
namespace
{
// Shared by every project and item, never reset: names are not reused
// within a run.
int gScreenshotCounter = 0;

// The function-local static is built on first use, so a capture function can be set even during
// static initialisation. The returned reference serves both the setter and takeScreenshot.
GalleryWebView::CaptureFunction& captureFunction()
{
    static GalleryWebView::CaptureFunction sCapture;
    return sCapture;
}

// The item whose callback the model uploader holds, if any.
GalleryWebView* gUploadResultReceiver = nullptr;

// Empty when there is no platform object. galleryFolderOf treats that as a refusal, so gallery
// folders never end up directly below the file system root.
std::string temporaryPath()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->temporaryPath() : std::string();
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
    // mkdir makes one level only, so a caller creates the parent folder first. EEXIST is no
    // failure here: what already stands at the path is judged by the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't create the gallery folder \"%s\": %s",
                       path.c_str(), std::strerror(errno));
        return false;
    }
    // lstat looks at the entry itself, where stat would follow a symbolic link and report its
    // target. The order of the tests matters: chmod runs only once the entry is known to be a
    // directory owned by this user. For example, mode 0755 has 055 left under the mask 077 and is
    // narrowed to 0700, while 0700 passes untouched.
    struct stat info;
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
    // The product is computed as long long so that large sides cannot overflow int. A 4000 x 3000
    // image has 12,000,000 pixels, above the budget; side becomes 3200, the image 3200 x 2400 with
    // 7,680,000 pixels, and the loop ends after one pass. An unreadable file gives a null image of
    // 0 x 0, which skips the loop and returns an empty string.
    while (static_cast<long long>(image.width()) * image.height() > GalleryWebView::kScreenshotPixelBudget)
    {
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

    // The origins are read once per item, so later changes to the settings reach only items made
    // afterwards. The index in mOrigins is the environment number that apiBaseUrl works out.
    const core::ServiceSettings settings = core::ServiceSettings::load();
    mOrigins[0] = settings.value(core::ServiceSettings::kGalleryProduction);
    mOrigins[1] = settings.value(core::ServiceSettings::kGalleryPreproduction);
    mOrigins[2] = settings.value(core::ServiceSettings::kGalleryDevelopment);
    // Paths are appended with their own leading "/", so trailing slashes are cut here to avoid a
    // double slash in the address. An origin made of slashes alone becomes empty and counts as not
    // configured.
    for (std::string& origin : mOrigins)
        while (!origin.empty() && origin.back() == '/')
            origin.pop_back();

    const std::string back = readFileAsBase64(resourcePath() + "/GUI/Common/back.svg").toStdString();
    float barHeight = 0.0f;
    float iconMargin = 0.0f;
    // Without a skin both sizes stay 0 and the script is still built.
    if (const core::SkinManager* skin = core::SkinManager::instance())
    {
        barHeight = skin->guiBarHeight.value();
        iconMargin = skin->guiMenuIconMargin.value();
    }
    // The values are bar height, icon size, margin and icon, matching placeholders 1 to 4. The
    // icon size is the height less a margin on both sides: height 60 and margin 10 give "60", "40"
    // and "10". Fractions are cut off, since the values go through int. The Base64 text holds no
    // quote, backslash or percent sign, so it needs no escaping.
    mTopBarJS = loadScriptTemplate("topBar.js", {std::to_string(static_cast<int>(barHeight)),
                                                 std::to_string(static_cast<int>(barHeight - 2.0f * iconMargin)),
                                                 std::to_string(static_cast<int>(iconMargin)), back});

    core::Application* application = core::Application::instance();
    if (application && application->sketchfabUploader())
    {
        // The callback captures this, so it must be withdrawn before the item dies. A newer item
        // replaces both the callback and the receiver pointer; the destructor of the older one
        // then finds another receiver and leaves the callback alone.
        application->setSketchfabCallback(
            [this](const std::string& uid, const std::string& uri) { onModelUploaded(uid, uri); });
        gUploadResultReceiver = this;
    }
}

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
    // Has to run before QML that imports this module is loaded, or the import fails.
    qmlRegisterType<GalleryWebView>("GalleryWebView", 1, 0, "GalleryWebView");
}

void GalleryWebView::setCaptureFunction(CaptureFunction capture)
{
    captureFunction() = std::move(capture);
}

// Stores the number unchecked; apiBaseUrl maps it to an origin. A change reloads nothing and
// affects only addresses built from then on. Like the other setters, it emits only on a real
// change, which keeps two-way QML bindings from looping.
void GalleryWebView::setGalleryUrl(int environment)
{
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

// The comparison is with the current list, so callers change a copy and pass it in. Changing
// mScreenshots in place first would make both lists equal and suppress the signal.
void GalleryWebView::setScreenshots(const QStringList& screenshots)
{
    if (screenshots == mScreenshots)
        return;
    mScreenshots = screenshots;
    emit screenshotsChanged(screenshots);
}

void GalleryWebView::loadURL(const QString& url)
{
    // Recorded before the signal, because a directly connected host may report the load while the
    // emit is still running. isVisible gives the effective state, so an item below a hidden parent
    // counts as hidden.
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
    if (mWasVisible || url.isEmpty() || url == QLatin1String("about:blank"))
        return;
    // Setting the flag makes this a one-time step per request: if the item is hidden again
    // afterwards, further load reports leave it hidden until loadURL is called in that state.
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

// An empty address means that no origin is configured. apiBaseUrl has already logged this, so
// nothing more is reported and the host gets no signal.
void GalleryWebView::requestPage(const std::string& path)
{
    const std::string url = apiBaseUrl(path);
    if (url.empty())
        return;
    loadURL(QString::fromStdString(url));
}

void GalleryWebView::requestProjectPage(const std::string& prefix)
{
    core::ProjectManager* projects = core::ProjectManager::instance();
    const core::Project* project = projects ? projects->getCurrentProject() : nullptr;
    if (!project)
        return;
    // The id goes into the address unescaped: "#", "?" or "&key=" in it
    // would change what the page is asked for.
    const std::string& id = project->getGalleryId();
    // An empty id is let through, and the address then ends with the prefix. With the id "ab12"
    // the prefix "/project/delete/" gives "/project/delete/ab12".
    if (!id.empty() && !isGalleryId(id))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Gallery id \"%s\" refused for a page request",
                       id.c_str());
        return;
    }
    requestPage(prefix + id);
}

std::string GalleryWebView::apiBaseUrl(const std::string& path) const
{
    // Every number other than 0 and 1, negative ones included, selects the third origin, so the
    // index always stays inside mOrigins and kKeys. The order of kKeys must match the order in
    // which the constructor fills mOrigins.
    const int environment = mGalleryUrl == 0 ? 0 : mGalleryUrl == 1 ? 1 : 2;
    const std::string& origin = mOrigins[environment];
    if (origin.empty())
    {
        static const char* const kKeys[] = {core::ServiceSettings::kGalleryProduction,
                                            core::ServiceSettings::kGalleryPreproduction,
                                            core::ServiceSettings::kGalleryDevelopment};
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Service setting \"%s\" is missing",
                       kKeys[environment]);
        return std::string();
    }
    return origin + (mGalleryEnvDev ? kDevelopmentFront : "") + path;
}

QString GalleryWebView::loadScriptTemplate(const std::string& fileName, const std::vector<std::string>& values)
{
    QFile file(QString::fromStdString(resourcePath() + kScriptFolder + fileName));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // The script ends at the first zero byte; anything after it in the file is dropped.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    QString script = QString::fromUtf8(bytes);
    // Values go in one after another over the whole text, so a later round also searches what
    // earlier rounds inserted; this is why javaScriptText escapes "%". The closing "%%" keeps
    // placeholder 1 from matching inside placeholder 10. Placeholders numbered above the count of
    // values stay in the script.
    for (size_t n = 0; n < values.size(); ++n)
        script.replace(QStringLiteral("%%") + QString::number(n + 1) + QStringLiteral("%%"),
                       QString::fromStdString(values[n]));
    return script;
}

QString GalleryWebView::readFileAsBase64(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll().toBase64());
}

std::string GalleryWebView::javaScriptText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Through unsigned char, bytes from 0x80 up stay above the control range. With a signed
        // char they would be negative, pass the test for c < 0x20 below and break UTF-8 text.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // U+2028 and U+2029 end a line inside a string literal in older engines.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
        {
            // In UTF-8 the two characters are E2 80 A8 and E2 80 A9. All three bytes are replaced
            // by one escape: i skips two here and the loop's own step skips the third.
            escaped += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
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
            if (c < 0x20 || c == 0x7F)
            {
                // Room for exactly four characters and the closing zero: byte 0x07 becomes "\x07".
                char code[5];
                std::snprintf(code, sizeof code, "\\x%02X", c);
                escaped += code;
            }
            else
            {
                // Bytes of multi-byte UTF-8 characters are copied one by one and so stay in order.
                escaped += static_cast<char>(c);
            }
        }
    }
    return escaped;
}

bool GalleryWebView::isGalleryId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    // The ranges are spelled out so that the locale has no say, as it would with isalnum. Neither
    // "." nor "/" passes, so an id can't climb out of its folder or name a deeper one.
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

QString GalleryWebView::galleryFolderOf(const std::string& galleryId)
{
    const std::string temporary = temporaryPath();
    // Also refuses when no temporary path is known, with the same log text.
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
    const std::string& id = project.getGalleryId();
    // Only a missing id falls back to the shared folder. An id that is present but malformed
    // yields an empty path instead, so its project gets no folder.
    return galleryFolderOf(id.empty() ? std::string(kNewProjectFolder) : id);
}

QString GalleryWebView::screenshotFileName(int number)
{
    // Two is a minimum width: 7 gives "Screenshot_07.jpg" and 123 gives "Screenshot_123.jpg".
    return QStringLiteral("Screenshot_%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
}

QString GalleryWebView::nextScreenshotPath(const core::Project& project)
{
    // Counted up before the checks, so a refused folder uses up a number; gaps in the numbering
    // are normal.
    ++gScreenshotCounter;
    const QString folder = projectGalleryFolder(project);
    // The root folder must come before the project's folder, since each call creates one level
    // only. The empty test comes first so that nothing is created for a refused id.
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
    const QString path = nextScreenshotPath(*project);
    if (path.isEmpty())
        return;
    // The capture's result is not looked at: a missing file is sent as an
    // empty image.
    if (captureFunction())
        captureFunction()(path.toStdString());
    else if (core::Application* application = core::Application::instance())
        application->takeScreenshot(path.toStdString());
    // Works on an extended copy so that the setter sees a difference and emits screenshotsChanged.
    setScreenshots(QStringList(mScreenshots) << path);
}

void GalleryWebView::removeScreenshot(const QString& screenshotPath)
{
    if (!QFileInfo(screenshotPath).isFile())
        return;
    // Inside the gallery folder only while that folder is still this user's own.
    const QString root = QString::fromStdString(temporaryPath() + kGalleryFolder);
    // The slash added to the root keeps a sibling folder whose name merely begins the same from
    // matching.
    if (screenshotPath.startsWith(root + QLatin1Char('/')) && !ensurePrivateFolder(root.toStdString()))
        return;
    QFile::remove(screenshotPath);
    QStringList screenshots = mScreenshots;
    // Only the first entry equal to the path goes; a duplicate stays listed.
    screenshots.removeOne(screenshotPath);
    setScreenshots(screenshots);
}

void GalleryWebView::addScreenshots()
{
    for (const QString& path : mScreenshots)
        emit jsInjected(loadScriptTemplate("addScreenshot.js", {screenshotAsBase64(path)}));
    // Sent once after all the images, and also when the list was empty. The test for the function
    // lets the script run on pages that don't define it.
    emit jsInjected(QStringLiteral("if ( window.updateHelpTextVisibility ) updateHelpTextVisibility();"));
    // Empties the list only; the image files stay on disk.
    setScreenshots(QStringList());
}

QString GalleryWebView::errorJSCode() const
{
    const std::string key = "GALLERY_ERROR_NO_INTERNET";
    const core::Localizer* localizer = core::Localizer::instance();
    // Without a localizer the key itself is shown as the message.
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

void GalleryWebView::onModelUploaded(const std::string& uid, const std::string& uri)
{
    // An empty uid marks a failed upload. The page script then receives the text "undefined" for
    // both values, whatever uri holds.
    const bool failed = uid.empty();
    emit jsInjected(loadScriptTemplate("postSketchFab.js", {javaScriptText(failed ? "undefined" : uid),
                                                            javaScriptText(failed ? "undefined" : uri)}));
}
} // namespace qml
