import QtQuick 2.15
import QtQuick.Controls 2.15

// The button at a project card's corner that shows what may be done with
// it, the same as a right click on the card offers in the bar: rename,
// duplicate, delete, deselect. `opening` comes first, so that the card can
// make itself the selection the chosen action applies to.
Button {
    id: button

    signal opening()
    signal renameChosen()
    signal duplicateChosen()
    signal deleteChosen()
    signal deselectChosen()

    width: 36
    height: 36
    padding: 0
    focusPolicy: Qt.NoFocus
    font.pixelSize: 20
    font.bold: true
    text: "⋮"
    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: qsTr("PROJECTS_SCREEN_CARD_MENU")
    ToolTip.delay: 600
    background: Rectangle {
        radius: 18
        color: button.down || menu.visible ? "#c8c8c8" : button.hovered ? "#e6e6e6" : "#f4f4f4"
        border.color: "#b0b0b0"
    }
    onClicked: {
        button.opening()
        menu.popup(button, 0, button.height)
    }

    Menu {
        id: menu
        objectName: "projectCardMenu"
        MenuItem {
            objectName: "cardMenuRename"
            text: qsTr("PROJECTS_SCREEN_RENAME")
            onTriggered: button.renameChosen()
        }
        MenuItem {
            objectName: "cardMenuDuplicate"
            text: qsTr("PROJECTS_SCREEN_DUPLICATE")
            onTriggered: button.duplicateChosen()
        }
        MenuItem {
            objectName: "cardMenuDelete"
            text: qsTr("PROJECTS_SCREEN_DELETE")
            onTriggered: button.deleteChosen()
        }
        MenuItem {
            objectName: "cardMenuDeselect"
            text: qsTr("PROJECTS_SCREEN_CLEAR_SELECTION")
            onTriggered: button.deselectChosen()
        }
    }
}
