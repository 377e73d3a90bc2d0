#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace qml
{
class GalleryWebViewListener;

// Routes the URLs of the program's own schemes, opened anywhere in the
// process through QDesktopServices::openUrl (QML's Qt.openUrlExternally
// included), to the listener registered for the scheme instead of the
// system. One handler object serves the whole process: the first
// registration creates it and it lives until the process ends. GUI thread
// only: Qt calls the slot from within openUrl.
class GalleryWebViewCustomSchemeHandler : public QObject
{
    Q_OBJECT

public:
    // Maps the scheme to the listener (replacing an earlier one) and installs
    // the handler for the scheme.
    static void registerScheme(const QString& scheme, GalleryWebViewListener* listener);
    // The scheme's URLs go to the system again; an unknown scheme is ignored.
    static void unregisterScheme(const QString& scheme);
    // Whether the scheme's URLs go to a listener of this process.
    static bool isSchemeRegistered(const QString& scheme);
    // The process's handler object; null before the first registration.
    static GalleryWebViewCustomSchemeHandler* instance();

public slots:
    // Hands the URL to its scheme's listener; a URL whose scheme is not
    // registered goes nowhere, not to the system either.
    void onCustomSchemeEvent(const QUrl& url);

private:
    GalleryWebViewCustomSchemeHandler() = default;
};
} // namespace qml
