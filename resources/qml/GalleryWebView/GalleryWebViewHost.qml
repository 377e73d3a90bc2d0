import QtQuick 2.15
import QtWebEngine 1.10
import GalleryWebView 1.0

// The online gallery: the native item with the web view it drives. The item
// asks for pages, HTML and scripts through its signals; the view reports
// every successful load back to it.
GalleryWebView {
    id: gallery

    // The view, for the items that lay the gallery out.
    property alias webView: view
    // While a project of the gallery downloads, and while a model upload
    // the page started runs.
    property bool projectDownloading: false
    property bool modelUploading: false
    // The error page asked for by urlLoadingError, until its script has run.
    property bool errorPagePending: false

    function runScript(script) {
        if (script !== "")
            view.runJavaScript(script)
    }

    onUrlLoadingBegan: function(url) { view.url = url }
    onHtmlLoaded: function(html) { view.loadHtml(html) }
    onJsInjected: function(javascript) { runScript(javascript) }
    onIsDownloadingProject: function(downloadingProject) { projectDownloading = downloadingProject }
    onIsUploadingModel: function(uploadingModel) { modelUploading = uploadingModel }
    onUrlLoadingError: function() {
        errorPagePending = true
        view.loadHtml("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>")
    }

    WebEngineView {
        id: view
        anchors.fill: parent

        onLoadingChanged: function(loadRequest) {
            if (loadRequest.status === WebEngineLoadRequest.LoadStartedStatus) {
                gallery.runScript(gallery.webViewJSToExecuteAtLoadStart)
            } else if (loadRequest.status === WebEngineLoadRequest.LoadSucceededStatus) {
                if (gallery.errorPagePending) {
                    gallery.errorPagePending = false
                    gallery.runScript(gallery.errorJSCode() + gallery.closeButtonJSCode())
                } else {
                    gallery.runScript(gallery.webViewJSToExecuteAtLoadEnd)
                }
                gallery.__urlLoadedWithSuccess(loadRequest.url.toString())
            }
        }

        // Pages call the program through their address, also by changing
        // only its fragment.
        onUrlChanged: gallery.__urlHasChanged(url.toString())

        // The program's own schemes never load in the view: their listener
        // gets the URL through the desktop services.
        onNavigationRequested: function(request) {
            if (gallery.isRegisteredScheme(request.url)) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
                Qt.openUrlExternally(request.url)
            }
        }

        // A page whose certificate is not trusted does not load.
        onCertificateError: function(error) { error.rejectCertificate() }
    }
}
