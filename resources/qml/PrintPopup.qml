import QtQuick 2.15
import QtQuick.Controls 2.15

// The one popup of the print order: a title, a text and an answer, with a
// second answer when a question is asked. It covers the whole window while
// `shown`, so that nothing below takes a click meanwhile; the texts come
// translated. `accepted` or `rejected` tells the answer; whoever shows the
// popup hides it again (the order's own popups are the order's flags).
Item {
    id: popup

    property string title
    property string text
    property string okText: qsTr("PRINT3D_OK")
    // A question offers a second answer.
    property string cancelText: ""

    property bool shown: false

    signal accepted()
    signal rejected()

    visible: shown
    anchors.fill: parent
    z: 10

    // Told in the log, for whoever drives the program from outside.
    onVisibleChanged: {
        if (visible)
            console.log("Print popup shown: " + objectName + ": " + title + ": " + text)
    }

    function answer(ok) {
        if (ok)
            accepted()
        else
            rejected()
    }

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
        }
    }

    Rectangle {
        x: (popup.width - width) / 2
        y: (popup.height - height) / 2
        width: 480
        height: 200
        color: "white"
        radius: 6
        border.color: "#c8c8c8"

        Label {
            objectName: "printPopupTitle"
            x: 16
            y: 12
            width: parent.width - 32
            elide: Text.ElideRight
            font.pixelSize: 18
            font.bold: true
            text: popup.title
        }
        Label {
            objectName: "printPopupText"
            x: 16
            y: 48
            width: parent.width - 32
            height: 88
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            text: popup.text
        }
        Button {
            objectName: "printPopupCancelButton"
            x: 16
            y: 148
            width: 216
            height: 40
            visible: popup.cancelText !== ""
            focusPolicy: Qt.NoFocus
            text: popup.cancelText
            onClicked: popup.answer(false)
        }
        Button {
            objectName: "printPopupOkButton"
            x: parent.width - width - 16
            y: 148
            width: 216
            height: 40
            focusPolicy: Qt.NoFocus
            text: popup.okText
            onClicked: popup.answer(true)
        }
    }
}
