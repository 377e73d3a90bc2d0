import QtQuick 2.15
import QtWebEngine 1.10

// The print order's checkout page in the program's own web view. The page
// returns to the program through the order's scheme: such an address never
// loads here, the desktop services hand it to the print order instead.
Item {
    id: page

    // Shows the checkout page; the same page again is loaded afresh (a
    // refused payment is tried again on a new checkout).
    function show(url) {
        if (view.url.toString() === url.toString())
            view.reload()
        else
            view.url = url
    }

    WebEngineView {
        id: view
        objectName: "printCheckoutView"
        anchors.fill: parent

        onNavigationRequested: function(request) {
            if (request.url.toString().toLowerCase().indexOf("fabzat:") === 0) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
                Qt.openUrlExternally(request.url)
            }
        }
        // Told in the log, for whoever drives the program from outside.
        onLoadingChanged: function(loadRequest) {
            if (loadRequest.status === WebEngineLoadRequest.LoadSucceededStatus)
                console.log("Print checkout page loaded: " + loadRequest.url)
            else if (loadRequest.status === WebEngineLoadRequest.LoadFailedStatus)
                console.log("Print checkout page failed: " + loadRequest.url + " " + loadRequest.errorString)
        }
        // A page whose certificate is not trusted does not load.
        onCertificateError: function(error) { error.rejectCertificate() }
    }
}
