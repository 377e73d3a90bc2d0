import QtQuick 2.15
import QtQuick.Controls 2.15
import CbxFileDialog 1.0

// Sharing the open house, on a screen over the plan editor: screenshots of
// the view or of the plan kept in a strip (at most the application's limit),
// the print picture saved as a PDF page or a JPEG picture or printed, the
// scene exported as an OBJ model or a VR scene, a copy of the project saved
// where the user chooses, and a mail to support. Operations that open a
// dialog or a popup run once the click is done, so that the button is
// released first. What the desktop cannot do (sharing files with other
// programs, augmented reality, recording the screen) gets no control.
Item {
    id: screen
    objectName: "shareScreen"

    // The screen is done; the editor lets it go.
    signal closed()

    readonly property var pictures: application.screenshots
    readonly property bool full: pictures.length >= application.maxScreenshots
    // The picture picked in the strip, -1 for none.
    property int selected: -1

    focus: true
    Keys.onEscapePressed: closed()

    onPicturesChanged: {
        if (selected >= pictures.length)
            selected = -1
    }

    // A local path as a file URL, each of its names encoded, so that a "#"
    // or a "%" in a folder's name is no part of the URL's syntax.
    function fileUrl(path) {
        return "file://" + String(path).split("/").map(encodeURIComponent).join("/")
    }

    // The picked file of the print picture: a PDF page or a JPEG picture by
    // its suffix (written in lower case), a PDF page without one.
    function printTarget(url) {
        var text = url.toString()
        var name = text.slice(text.lastIndexOf("/") + 1)
        var dot = name.lastIndexOf(".")
        var suffix = dot < 0 ? "" : name.slice(dot + 1).toLowerCase()
        if (suffix === "pdf" || suffix === "jpg" || suffix === "jpeg")
            return text.slice(0, text.length - suffix.length) + suffix
        return text + ".pdf"
    }

    function removeSelected() {
        if (selected < 0 || selected >= pictures.length)
            return
        var path = pictures[selected]
        selected = -1
        application.removeScreenshot(path)
    }

    Component.onCompleted: console.log("Share screen shown")

    // Nothing reaches the editor below, not even the pointer's hovering.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Rectangle {
        anchors.fill: parent
        color: "#eef1f5"
    }

    component Panel: Rectangle {
        color: "#f2ffffff"
        radius: 6
        border.color: "#c8c8c8"
    }

    component Heading: Label {
        x: 12
        y: 8
        font.bold: true
    }

    component ShareButton: Button {
        width: 230
        height: 40
        focusPolicy: Qt.NoFocus
    }

    component StripButton: Button {
        width: 160
        height: 40
        focusPolicy: Qt.NoFocus
    }

    // The bar: the way back and the title.
    Panel {
        x: 8
        y: 8
        width: parent.width - 16
        height: 48

        Button {
            objectName: "shareBackButton"
            x: 4
            y: 4
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("SHARE_SCREEN_BACK")
            onClicked: screen.closed()
        }
        Label {
            x: 136
            y: 4
            width: 400
            height: 40
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.bold: true
            text: qsTr("SHARE_SCREEN_TITLE") + " · " + projectManager.currentProjectName
        }
    }

    // The screenshots: taken of the view or of the plan, shown from their
    // files in the strip, where a click picks one to remove.
    Panel {
        x: 8
        y: 64
        width: parent.width - 16
        height: 236

        Heading {
            text: qsTr("SHARE_SCREEN_SCREENSHOTS")
        }
        Label {
            objectName: "screenshotCountLabel"
            x: 200
            y: 8
            color: "#606060"
            text: screen.pictures.length + " / " + application.maxScreenshots
        }
        Row {
            x: 8
            y: 36
            spacing: 8
            StripButton {
                objectName: "shareTakeButton"
                enabled: !screen.full
                text: qsTr("SHARE_SCREEN_TAKE")
                onClicked: application.takeScreenshot()
            }
            StripButton {
                objectName: "shareTakePlanButton"
                enabled: !screen.full
                text: qsTr("SHARE_SCREEN_TAKE_PLAN")
                onClicked: application.takePrintImageAsScreenshot()
            }
            StripButton {
                objectName: "shareRemoveButton"
                width: 140
                enabled: screen.selected >= 0
                text: qsTr("SHARE_SCREEN_REMOVE")
                onClicked: screen.removeSelected()
            }
            StripButton {
                objectName: "shareRemoveAllButton"
                width: 140
                enabled: screen.pictures.length > 0
                text: qsTr("SHARE_SCREEN_REMOVE_ALL")
                onClicked: {
                    screen.selected = -1
                    application.removeScreenshots()
                }
            }
        }
        // Recording the screen, where the platform can.
        Loader {
            x: parent.width - 168
            y: 36
            active: application.isVideoRecordingAvailable()
            sourceComponent: StripButton {
                objectName: "shareRecordButton"
                text: qsTr(application.isScreenRecording ? "SHARE_SCREEN_STOP_RECORDING" : "SHARE_SCREEN_RECORD")
                onClicked: {
                    if (application.isScreenRecording)
                        application.stopScreenRecording()
                    else
                        application.startScreenRecording()
                }
            }
        }

        ListView {
            id: strip
            objectName: "screenshotStrip"
            x: 8
            y: 86
            width: parent.width - 16
            height: 140
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: screen.pictures
            ScrollBar.horizontal: ScrollBar {}
            // Told in the log, once per change, for whoever drives the
            // program from outside.
            property int told: -1
            onCountChanged: {
                if (count !== told) {
                    told = count
                    console.log("Screenshot strip: " + count)
                }
            }

            // A renumbered picture keeps the name of the one removed before
            // it: each is read from its file again, never from the cache.
            delegate: AbstractButton {
                objectName: "screenshotTile"
                width: 160
                height: 120
                padding: 3
                focusPolicy: Qt.NoFocus
                onClicked: screen.selected = screen.selected === index ? -1 : index

                background: Rectangle {
                    color: "#d8dde3"
                    border.color: index === screen.selected ? "#2f6fd0" : "#c8c8c8"
                    border.width: index === screen.selected ? 3 : 1
                }
                contentItem: Image {
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: false
                    sourceSize.width: 320
                    source: screen.fileUrl(modelData)
                }
                Label {
                    x: 4
                    y: 4
                    z: 1
                    padding: 2
                    font.pixelSize: 11
                    color: "white"
                    background: Rectangle { color: "#a0303030"; radius: 2 }
                    text: index + 1
                }
            }
        }
        Label {
            x: 16
            y: 86
            height: 120
            verticalAlignment: Text.AlignVCenter
            visible: strip.count === 0
            color: "#606060"
            text: qsTr("SHARE_SCREEN_NO_SCREENSHOT")
        }
    }

    // The print picture: the plan fitted on a page.
    Panel {
        x: 8
        y: 308
        width: 246
        height: 180

        Heading {
            text: qsTr("SHARE_SCREEN_PRINT_PICTURE")
        }
        ShareButton {
            objectName: "sharePrintSaveButton"
            x: 8
            y: 36
            text: qsTr("SHARE_SCREEN_SAVE_PRINT")
            onClicked: {
                printPicturePicker.pickSaveFile()
                printPicturePicker.visible = true
            }
        }
        ShareButton {
            objectName: "sharePrintButton"
            x: 8
            y: 84
            text: qsTr("SHARE_SCREEN_PRINT")
            // Printed from a picture of the temporary folder, deleted after.
            onClicked: Qt.callLater(function() {
                application.savePrintImage(application.tempLocation() + "/Print.pdf", true)
            })
        }
    }

    // The scene for other programs: the popup tells where it went.
    Panel {
        x: 262
        y: 308
        width: 246
        height: 180

        Heading {
            text: qsTr("SHARE_SCREEN_EXPORTS")
        }
        ShareButton {
            objectName: "shareObjButton"
            x: 8
            y: 36
            text: qsTr("SHARE_SCREEN_EXPORT_OBJ")
            onClicked: Qt.callLater(function() { application.export3DScene() })
        }
        ShareButton {
            objectName: "shareVrButton"
            x: 8
            y: 84
            text: qsTr("SHARE_SCREEN_EXPORT_VR")
            onClicked: Qt.callLater(function() { application.exportForVR() })
        }
        // Augmented reality, where the platform has it.
        Loader {
            x: 8
            y: 132
            active: application.isARAvailable()
            sourceComponent: ShareButton {
                objectName: "shareArButton"
                text: qsTr("SHARE_SCREEN_EXPORT_AR")
                onClicked: Qt.callLater(function() { application.export3DSceneForAR() })
            }
        }
    }

    // A copy of the project's archive, saved where the user chooses.
    Panel {
        x: 516
        y: 308
        width: 246
        height: 180

        Heading {
            text: qsTr("SHARE_SCREEN_PROJECT")
        }
        ShareButton {
            objectName: "shareSaveCopyButton"
            x: 8
            y: 36
            text: qsTr("SHARE_SCREEN_SAVE_COPY")
            onClicked: Qt.callLater(function() { application.saveAsCblkProject() })
        }
    }

    // A mail to support, with the latest crash report and, when asked, a
    // copy of the project.
    Panel {
        x: 770
        y: 308
        width: 246
        height: 180

        Heading {
            text: qsTr("SHARE_SCREEN_HELP")
        }
        ShareButton {
            objectName: "shareSupportButton"
            x: 8
            y: 36
            text: qsTr("SHARE_SCREEN_SUPPORT")
            onClicked: {
                var attach = attachProject.checked
                Qt.callLater(function() { application.sendMailToSupport(attach) })
            }
        }
        CheckBox {
            id: attachProject
            objectName: "shareAttachProjectCheck"
            x: 8
            y: 84
            width: 230
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("SHARE_SCREEN_ATTACH_PROJECT")
        }
    }

    // Where the print picture goes: the platform's save dialog.
    CbxFileDialog {
        id: printPicturePicker
        nameFilters: [qsTr("SHARE_SCREEN_FILTER_PDF") + " (*.pdf)", qsTr("SHARE_SCREEN_FILTER_JPEG") + " (*.jpg *.jpeg)"]
        onAccepted: {
            visible = false
            application.savePrintImage(screen.printTarget(filePath))
        }
        onRejected: visible = false
    }
}
