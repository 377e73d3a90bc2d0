import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebEngine 1.10
import "GalleryWebView"

// The online gallery over the whole window: its pages under a bar with the
// way back, the page's loading state and, while a project downloads or the
// house uploads, the transfer. Opened from the projects on the gallery's
// start page, from the plan editor on the open project's upload page. A
// downloaded project is imported and opened behind the screen: the bar
// offers to open it in the plan editor, and back on the projects it is
// closed again, so that its tile shows there.
Item {
    id: screen
    objectName: "galleryScreen"

    // "gallery" or "publish", as open() was asked.
    property string purpose: ""
    // The open project's archive when the screen opened: another one open
    // now came from a download.
    property string keyAtOpening: ""
    readonly property bool downloadedProjectOpen: projectManager.hasCurrentProject
                                                  && projectManager.currentProjectKey !== keyAtOpening
    // The last transfer the bar shows: "" none yet, "download" or "upload".
    property string transfer: ""
    property bool transferDone: false
    property bool transferFailed: false
    readonly property bool transferRunning: page.projectDownloading || page.modelUploading
    // Set once the screen is on its way out: the page's last changes then
    // ask for nothing more.
    property bool leaving: false
    // The gallery's page could not be had (no service configured, no
    // connection, a failed load): the screen says so and offers a retry.
    property bool unavailable: false
    // Why, as the text over the page: only a missing service address is
    // told apart, since checking the connection could not help there.
    property string unavailableText: ""
    // The web engine's code of a load that a newer one replaced.
    readonly property int kAbortedLoad: -3

    // The screen is done; its loader lets it go.
    signal closed()

    function open(purposeValue) {
        purpose = purposeValue
        keyAtOpening = projectManager.currentProjectKey
        console.log("Gallery screen shown: " + purpose)
        page.webView.forceActiveFocus()
        loadPage()
    }

    function loadPage() {
        unavailable = false
        if (purpose !== "publish")
            page.loadGalleryPage()
        else if (page.canUploadForVR())
            page.loadUploadVRPage()
        else
            page.loadUploadPage()
    }

    function showUnavailable(notConfigured) {
        if (leaving || unavailable)
            return
        unavailableText = qsTr(notConfigured ? "GALLERY_ERROR_NOT_CONFIGURED" : "GALLERY_ERROR_NO_INTERNET")
        unavailable = true
        // Told in the log, for whoever drives the program from outside.
        console.log("Gallery screen unavailable: " + purpose + ": " + unavailableText)
    }

    // Back where the screen was opened; from the projects, a project a
    // download opened is closed again.
    function back() {
        if (leaving)
            return
        leaving = true
        if (purpose === "gallery" && downloadedProjectOpen)
            projectManager.closeCurrentProject()
        console.log("Gallery screen left")
        closed()
    }

    function openDownloadedProject() {
        if (leaving)
            return
        leaving = true
        console.log("Gallery screen opens the downloaded project")
        closed()
    }

    // The page hides the item to close the gallery (or to let the user take
    // screenshots of the house); a download hides it too, and says so only
    // right after.
    function pageHidden() {
        if (!leaving && !page.visible && !page.projectDownloading)
            back()
    }

    // Nothing reaches the screens below, not even the pointer's hovering
    // (their buttons' tips would show through).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Rectangle {
        anchors.fill: parent
        color: "#eef1f5"
    }

    Rectangle {
        x: 8
        y: 8
        width: parent.width - 16
        height: 48
        color: "#f2ffffff"
        radius: 6
        border.color: "#c8c8c8"

        Button {
            objectName: "galleryBackButton"
            x: 4
            y: 4
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("GALLERY_SCREEN_BACK")
            onClicked: screen.back()
        }
        Label {
            x: 132
            y: 4
            width: 180
            height: 40
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.bold: true
            text: qsTr(screen.purpose === "publish" ? "GALLERY_SCREEN_PUBLISH_TITLE" : "GALLERY_SCREEN_TITLE")
        }
        Label {
            objectName: "galleryLoadingLabel"
            x: 320
            y: 4
            width: 120
            height: 40
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: "#606060"
            text: page.webView.loading ? qsTr("GALLERY_SCREEN_LOADING") + " " + page.webView.loadProgress + " %" : ""
        }
        Label {
            objectName: "galleryTransferLabel"
            x: 448
            y: 4
            width: 228
            height: 40
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            text: screen.transfer === "" ? ""
                  : qsTr(screen.transferFailed ? "GALLERY_SCREEN_TRANSFER_FAILED"
                         : screen.transferDone ? "GALLERY_SCREEN_TRANSFER_DONE"
                         : screen.transfer === "download" ? "GALLERY_SCREEN_DOWNLOADING" : "GALLERY_SCREEN_UPLOADING")
        }
        // Neither the download nor the upload tells how far it got: the bar
        // runs while they do and is full once one has succeeded.
        ProgressBar {
            objectName: "galleryTransferProgress"
            x: 684
            y: 14
            width: 192
            height: 20
            visible: screen.transfer !== ""
            indeterminate: screen.transferRunning
            value: screen.transferDone ? 1 : 0
            // Told in the log, for whoever drives the program from outside.
            onValueChanged: console.log("Gallery transfer progress: " + value)
        }
        Button {
            objectName: "galleryOpenButton"
            x: parent.width - 124
            y: 4
            width: 120
            height: 40
            visible: screen.downloadedProjectOpen
            focusPolicy: Qt.NoFocus
            text: qsTr("GALLERY_SCREEN_OPEN")
            onClicked: screen.openDownloadedProject()
        }
    }

    GalleryWebViewHost {
        id: page
        objectName: "galleryPage"
        x: 0
        y: 64
        width: screen.width
        height: screen.height - 64
        onVisibleChanged: {
            if (!visible)
                hiddenCheck.restart()
        }
    }

    // Over the page while it cannot be had: the message and the retry.
    Rectangle {
        objectName: "galleryUnavailable"
        x: 0
        y: 64
        width: screen.width
        height: screen.height - 64
        visible: screen.unavailable
        color: "#eef1f5"

        // The page below gets no click while the message shows.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
        Label {
            objectName: "galleryUnavailableLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 2 - 60
            width: Math.min(parent.width - 40, 600)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 18
            color: "#404040"
            text: screen.unavailableText
        }
        Button {
            objectName: "galleryRetryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 2
            width: 160
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("GALLERY_SCREEN_RETRY")
            onClicked: {
                console.log("Gallery screen retries: " + screen.purpose)
                screen.loadPage()
            }
        }
    }

    Timer {
        id: hiddenCheck
        interval: 0
        onTriggered: screen.pageHidden()
    }

    // A transfer's end is told before its outcome (a failed transfer's
    // error follows its end): the outcome is read once both are in.
    Timer {
        id: transferEnd
        interval: 0
        onTriggered: {
            screen.transferDone = !screen.transferFailed
            // Told in the log, for whoever drives the program from outside.
            console.log("Gallery transfer " + (screen.transferDone ? "done: " : "failed: ") + screen.transfer)
        }
    }

    function startTransfer(kind) {
        transfer = kind
        transferDone = false
        transferFailed = false
    }

    Connections {
        target: page
        function onProjectDownloadingChanged() {
            if (page.projectDownloading) {
                screen.startTransfer("download")
            } else {
                // The page the download was started from shows again, or
                // the gallery's error state when it failed.
                page.visible = true
                transferEnd.restart()
            }
        }
        function onModelUploadingChanged() {
            if (page.modelUploading)
                screen.startTransfer("upload")
            else
                transferEnd.restart()
        }
        function onUrlLoadingError() {
            screen.transferFailed = true
        }
        function onModelUploadFailed() {
            screen.transferFailed = true
        }
        function onPageUnavailable(notConfigured) {
            screen.showUnavailable(notConfigured)
        }
    }

    Connections {
        target: page.webView
        function onLoadingChanged(loadRequest) {
            if (loadRequest.status === WebEngineLoadRequest.LoadSucceededStatus) {
                console.log("Gallery page loaded: " + loadRequest.url)
            } else if (loadRequest.status === WebEngineLoadRequest.LoadFailedStatus) {
                console.log("Gallery page failed: " + loadRequest.url + " " + loadRequest.errorString)
                // A load cut short by the next one is no failure of the gallery.
                if (loadRequest.errorCode !== screen.kAbortedLoad)
                    screen.showUnavailable(false)
            }
        }
    }
}
