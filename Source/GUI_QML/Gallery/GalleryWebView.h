#pragma once

#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DownloadManager;

namespace core
{
class Project;
struct VRExportData;
} // namespace core

namespace qml
{
// The native half of the online gallery. The item shows no page itself: its
// QML host owns the web view, loads what urlLoadingBegan and htmlLoaded ask
// for, runs what jsInjected hands over, and reports each successful load
// through __urlLoadedWithSuccess. Every page lies below one API base, chosen
// among the three gallery origins of the service settings. Screenshots of
// the 3D view are kept per project in an owner-only folder below the
// temporary path and sent to the page as Base64 JPEG images. GUI thread only;
// instances are made and deleted by the QML engine.
class GalleryWebView : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int galleryUrl READ galleryUrl WRITE setGalleryUrl NOTIFY galleryUrlChanged)
    Q_PROPERTY(bool galleryEnvDev READ galleryEnvDev WRITE setGalleryEnvDev NOTIFY galleryEnvDevChanged)
    Q_PROPERTY(QString webViewJSToExecuteAtLoadStart READ webViewJSToExecuteAtLoadStart WRITE
                   setWebViewJSToExecuteAtLoadStart NOTIFY webViewJSToExecuteAtLoadStartChanged)
    Q_PROPERTY(QString webViewJSToExecuteAtLoadEnd READ webViewJSToExecuteAtLoadEnd WRITE
                   setWebViewJSToExecuteAtLoadEnd NOTIFY webViewJSToExecuteAtLoadEndChanged)
    Q_PROPERTY(bool editingProject READ editingProject WRITE setEditingProject NOTIFY editingProjectChanged)
    Q_PROPERTY(QStringList screenshots READ screenshots WRITE setScreenshots NOTIFY screenshotsChanged)

public:
    // Writes a JPEG image of the current view at the path; true when written.
    using CaptureFunction = std::function<bool(const std::string& path)>;

    static constexpr const char* kScriptFolder = "/qml/GalleryWebView/";
    static constexpr const char* kGalleryFolder = "/Cblk_Gallery";
    static constexpr const char* kNewProjectFolder = "NewProject";
    static constexpr const char* kDevelopmentFront = "/app_dev.php";
    // No image larger than this many pixels is sent to a page.
    static constexpr long long kScreenshotPixelBudget = 8553600;

    // Reads the service settings' gallery origins and the skin's bar sizes
    // for the top-bar script, and receives the model-upload results from now
    // on (the next item made takes them over).
    explicit GalleryWebView(QQuickItem* parent = nullptr);
    // No upload result reaches the item once it is gone.
    ~GalleryWebView() override;

    // Registers the QML type "GalleryWebView" 1.0.
    static void registerQmlType();
    // Replaces how screenshots are captured; an empty function restores the
    // application's capture of its main view.
    static void setCaptureFunction(CaptureFunction capture);

    int galleryUrl() const { return mGalleryUrl; }
    void setGalleryUrl(int environment);
    bool galleryEnvDev() const { return mGalleryEnvDev; }
    void setGalleryEnvDev(bool development);
    QString webViewJSToExecuteAtLoadStart() const { return mJSAtLoadStart; }
    void setWebViewJSToExecuteAtLoadStart(const QString& javascript);
    QString webViewJSToExecuteAtLoadEnd() const { return mJSAtLoadEnd; }
    void setWebViewJSToExecuteAtLoadEnd(const QString& javascript);
    bool editingProject() const { return mEditingProject; }
    void setEditingProject(bool editing);
    QStringList screenshots() const { return mScreenshots; }
    void setScreenshots(const QStringList& screenshots);

    // Asks the host to load the URL, recording whether the item was visible.
    Q_INVOKABLE void loadURL(const QString& url);
    Q_INVOKABLE void loadHTML(const QString& html);
    Q_INVOKABLE void injectJSToWebView(const QString& javascriptCode);
    // Shows a hidden item once a real page (not "about:blank") has loaded
    // after a request made while it was hidden.
    Q_INVOKABLE void __urlLoadedWithSuccess(const QString& url);
    Q_INVOKABLE void loadGalleryPage();
    Q_INVOKABLE void loadLoginPage();
    // Nothing without a current project.
    Q_INVOKABLE void loadCurrentProjectPage();
    Q_INVOKABLE void loadDeleteCurrentProjectPage();
    // A screenshot of the view into the current project's gallery folder,
    // appended to the list; nothing without a project.
    Q_INVOKABLE void takeScreenshot();
    // Deletes the file and takes its first entry off the list; a path whose
    // file is already gone changes nothing.
    Q_INVOKABLE void removeScreenshot(const QString& screenshotPath);
    // Sends every listed screenshot to the page, at most
    // kScreenshotPixelBudget pixels each, then empties the list.
    Q_INVOKABLE void addScreenshots();
    // The page script that shows that the gallery cannot be reached.
    Q_INVOKABLE QString errorJSCode() const;
    Q_INVOKABLE QString closeButtonJSCode() const { return mTopBarJS; }
    // The host reports every address its page moves to, same-document moves
    // too. An address of the chosen gallery origin that carries "&key=" (and
    // maybe "&value=", everything after it being the value) runs that
    // command; any other is ignored, and logged when it carries a command.
    Q_INVOKABLE void __urlHasChanged(const QString& url);
    // The upload page of the current project (or its VR variant, which first
    // writes the VR scene into the archive), with the project's data for the
    // page once loaded; nothing without a project.
    Q_INVOKABLE void loadUploadPage();
    Q_INVOKABLE void loadUploadVRPage();
    // Whether the current project passes the VR viewer's checks (their only
    // record lists the objects the viewer leaves out): the upload then goes
    // through the VR page. Saves the project, as the checks do.
    Q_INVOKABLE bool canUploadForVR() const;
    // The project's data, its archive in Base64, the page set-up and the top
    // bar, as one script; without a project only the last two.
    Q_INVOKABLE QString getJSCodeToExecuteAfterLoading(bool uploadVr);
    // Developer action: the model uploader's texture colour table.
    Q_INVOKABLE void generateColorsForImages();
    // Whether the URL's scheme belongs to a listener of this program (the
    // host hands such URLs over instead of loading them).
    Q_INVOKABLE bool isRegisteredScheme(const QUrl& url) const;

    // Runs one page command; an unknown key is only logged.
    void callNativeCodeFromWebView(const std::string& key, const std::string& value);
    // The VR export checks as a JSON array without spaces, each double quote
    // preceded by a backslash (the text goes inside a string literal).
    static std::string vrChecksText(const std::vector<core::VRExportData>& checks);
    // Whether the URL has the origin's scheme, host and port.
    static bool isOfOrigin(const QUrl& url, const std::string& origin);

    // The API base of the chosen environment, "/app_dev.php" when asked, then
    // the path (which starts with "/"). Empty, logged, when the deployment
    // names no origin for the environment.
    std::string apiBaseUrl(const std::string& path) const;
    // The script file of the gallery folder of the resources with each
    // "%%n%%" replaced by the n-th value, in order, unchanged: a value that
    // goes into a string literal must pass javaScriptText first. Empty when
    // the file is missing.
    static QString loadScriptTemplate(const std::string& fileName, const std::vector<std::string>& values);
    // The file's bytes as standard Base64; empty when there is no file.
    static QString readFileAsBase64(const std::string& path);
    // The text escaped for the inside of a JavaScript string literal in
    // either quotes, also when the script ends up inside an HTML page; no
    // placeholder of a later value survives in it.
    static std::string javaScriptText(const std::string& text);
    // Letters, digits, "_" and "-", 1 to 64 of them: the only gallery ids
    // that may name a folder or a page.
    static bool isGalleryId(const std::string& id);
    // The temporary path's "Cblk_Gallery" folder followed by the id; empty,
    // logged, for an id that is not a gallery id.
    static QString galleryFolderOf(const std::string& galleryId);
    // The project's screenshot folder: galleryFolderOf its gallery id, or of
    // "NewProject" when it has none.
    static QString projectGalleryFolder(const core::Project& project);
    // "Screenshot_" and the number, at least two digits, then ".jpg".
    static QString screenshotFileName(int number);

signals:
    void galleryUrlChanged(int galleryUrl);
    void galleryEnvDevChanged(bool galleryEnvDev);
    void webViewJSToExecuteAtLoadStartChanged(const QString& webViewJSToExecuteAtLoadStart);
    void webViewJSToExecuteAtLoadEndChanged(const QString& webViewJSToExecuteAtLoadEnd);
    void editingProjectChanged(bool editingProject);
    void screenshotsChanged(const QStringList& screenshots);

    void urlLoadingBegan(const QString& url);
    void htmlLoaded(const QString& html);
    void jsInjected(const QString& javascript);
    void urlLoadingError();
    // A page of the gallery was asked for but cannot be: the service is not
    // configured (notConfigured; the missing setting is logged) or the
    // project has no valid gallery id. The screen says the gallery is not
    // available, and why when nothing is configured.
    void pageUnavailable(bool notConfigured);
    void isDownloadingProject(bool downloadingProject);
    // From a model upload the page started to its result, for the screen
    // that shows the transfer; a failed one is told right after its end.
    void isUploadingModel(bool uploadingModel);
    void modelUploadFailed();
    // Declared for QML; the item never emits it.
    void customSchemeEvent(const QUrl& url);

public slots:
    // Renames the downloaded archive to the announced name, then imports it.
    void projectDownloadFinished();
    void projectDownloadError(const QUrl& url, const QString& errorString);
    void projectDownloadProgress(float progress);

private:
    // The origin of the chosen environment, empty when not configured.
    const std::string& chosenOrigin() const;
    void setProjectGalleryId(core::Project& project, const std::string& id);
    void openUrl(const std::string& value);
    void startProjectDownload(const std::string& url);
    // Emits urlLoadingBegan with the page's address below the API base;
    // false when no origin is configured.
    bool requestPage(const std::string& path);
    // The current project's page below the prefix, withoutId standing for a
    // missing id; nothing (false) without a project or with an id that is
    // not a gallery id.
    bool requestProjectPage(const std::string& prefix, const std::string& withoutId = std::string());
    // The next screenshot's path in the project's folder, made owner-only
    // when missing; empty when the folder is refused.
    QString nextScreenshotPath(const core::Project& project);
    // What the upload page (or its VR variant) runs once loaded: the
    // after-loading script, then the back button of the top bar.
    void setUploadPageScript(bool uploadVr);
    void onModelUploaded(const std::string& uid, const std::string& uri);

    int mGalleryUrl = 0;
    bool mGalleryEnvDev = false;
    QString mJSAtLoadStart;
    QString mJSAtLoadEnd;
    bool mEditingProject = false;
    QStringList mScreenshots;
    // The origins of production, pre-production and local development.
    std::string mOrigins[3];
    QString mTopBarJS;
    bool mWasVisible = false;
    std::unique_ptr<DownloadManager> mProjectDownloadManager;
    // Where the download manager stores the archive being downloaded, and
    // the name the page announced for it (with ".cblk").
    std::string mDownloadedProjectPath;
    std::string mDownloadedProjectName;
};
} // namespace qml
