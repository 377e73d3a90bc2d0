#pragma once

// The online gallery as the web-engine tests meet it: a page of the scripted
// fake on 127.0.0.1, the deployment file that names the fake as the
// production gallery, and the program's QML host around a web view.
#include "Core/Settings/ServiceSettings.h"
#include "GUI_QML/Gallery/GalleryWebView.h"
#include "PlatformTestSupport.h"
#include "ScriptedService.h"

#include <QColor>
#include <QImage>
#include <QQmlContext>
#include <QQmlExpression>
#include <QString>
#include <QVariant>

#include <string>

namespace gallerytest
{
// A platform whose resources lie in a folder of the test and whose user
// data (the projects folder's parent) is the test's home.
class GalleryPlatform : public testsupport::TestPlatform
{
public:
    GalleryPlatform(std::string resources, std::string home) : mResources(std::move(resources)), mHome(std::move(home))
    {
    }
    void setResourceRoot(const std::string& root) { mResourcePath = root; }

protected:
    void computeResourcePath(bool) override { mResourcePath = mResources; }
    void computeBackupPath() override { mBackupPath = mHome; }

private:
    std::string mResources;
    std::string mHome;
};

// Writes a JPEG of the size at the path; true when written.
inline bool writeJpeg(const std::string& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    return image.save(QString::fromStdString(path), "JPG");
}

// Keeps the lengths of the screenshots handed to it; links to a custom scheme.
inline const char* const kGalleryPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Gallery</title></head>
<body><h1>Gallery</h1>
<a id="schemeLink" href="x-gallery-test:payment-done?order=7">back to the program</a>
<script>
window.shots = [];
window.addScreenshot = function (image) { window.shots.push(image.length); };
</script></body></html>)";

// The fake gallery, every path below "gallery" answered with the page.
class FakeGallery
{
public:
    explicit FakeGallery(const testsupport::TlsIdentity* tls = nullptr) : service(tls)
    {
        service.script("GET", "gallery", {testsupport::ScriptedReply::page(kGalleryPage)});
    }
    // The base without its trailing "/".
    std::string origin() const
    {
        const std::string base = service.base();
        return base.substr(0, base.size() - 1);
    }

    testsupport::ScriptedService service;
};

// The deployment file of a test: the origin as the production gallery.
class GallerySettings
{
public:
    explicit GallerySettings(const std::string& origin)
    {
        testsupport::writeText(mFolder / "services.conf",
                               std::string(core::ServiceSettings::kGalleryProduction) + " = " + origin + "\n");
    }

private:
    testsupport::TemporaryFolder mFolder;
    testsupport::ScopedEnvironment mPath{core::ServiceSettings::kPathVariable, mFolder / "services.conf"};
};

// Runs the QML expression in the context of the host's root item (the
// gallery item, whose "webView" is the web view); its value.
inline QVariant evaluateInHost(QObject* host, const QString& expression)
{
    QQmlExpression run(qmlContext(host), host, expression);
    const QVariant value = run.evaluate();
    if (run.hasError())
        return QVariant(QStringLiteral("error: ") + run.error().toString());
    return value;
}

// Asks the page for the value of the script; the answer lands in the host's
// "objectName" as text, prefixed with the tag.
inline void askPage(QObject* host, const QString& tag, const QString& script)
{
    evaluateInHost(host, QStringLiteral("webView.runJavaScript(%1, function (result) { objectName = %2 + String(result) })")
                             .arg(QString("'%1'").arg(QString(script).replace("'", "\\'")),
                                  QString("'%1'").arg(tag)));
}
} // namespace gallerytest
