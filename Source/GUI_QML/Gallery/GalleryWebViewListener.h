#pragma once

#include <QUrl>

namespace qml
{
// Receives the URLs of a custom scheme that the component registered with
// GalleryWebViewCustomSchemeHandler. The registry does not own listeners:
// a listener unregisters its scheme before it is destroyed.
class GalleryWebViewListener
{
public:
    virtual ~GalleryWebViewListener() = default;

    // A URL of the registered scheme was opened in this process.
    virtual void galleryWebViewCustomSchemeEvent(QUrl /*url*/) {}
};
} // namespace qml
