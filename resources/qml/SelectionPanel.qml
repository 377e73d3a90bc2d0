import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import CotationEditor 1.0

// The values of what is selected, the only place where they are edited: the
// walls' thickness and height, a room's name and ceiling, an object's
// altitude, size, mirror, visibility and copy, a plan's opacity, a comment's
// text and colour, and the selection deleted or let go. Every entry shows
// exactly when the contextual menu says it is available. The comment's text
// and an object's distance being edited sit over the plan, where they are.
//
// A drag or a typed value is one bracket of the menu, so one undo step; a
// text field keeps its bracket open while it has the keyboard, and leaving
// it ends the bracket.
Rectangle {
    id: panel

    // The plan editor: gives the keyboard back to the view and reads typed
    // numbers.
    property Item editor

    width: 272
    height: entries.height + 16
    color: "#f2ffffff"
    radius: 6
    border.color: "#c8c8c8"

    // Clicks on the panel stay off the view below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    // A new selection ends whatever field of the last one had the keyboard
    // and gives the keyboard back to the view, whose shortcuts then work.
    Connections {
        target: contextualMenuInterface
        function onHasSelectionChanged() {
            for (var item = panel.Window.activeFocusItem; item; item = item.parent) {
                if (item === panel) {
                    panel.editor.giveFocusBack()
                    return
                }
            }
        }
    }

    // A button of the panel that never takes the keyboard; `on` shows a
    // state that the button switches.
    component EntryButton: Button {
        property bool on: false
        width: 126
        height: 32
        focusPolicy: Qt.NoFocus
        font.pixelSize: 13
        background: Rectangle {
            radius: 4
            color: parent.on ? "#cfe2ff" : parent.down ? "#c8c8c8" : "#e6e6e6"
            border.color: parent.on ? "#2f6fd0" : "transparent"
            border.width: 2
            opacity: parent.enabled ? 1 : 0.5
        }
    }

    // A number of the menu, dragged with the slider or typed in the field.
    // `key` names the menu's members: isChanging<key> opens the editor and
    // begin<key>Modification / end<key>Modification bracket each change, so
    // that a whole drag is one undo step.
    component ValueEntry: Item {
        id: entry
        property string title
        property string key
        // The property written while dragging, and the one written by a
        // typed value.
        property string dragged
        property string typed: dragged
        property real value
        property real from: 0
        property real to: 1
        property alias sliderName: slider.objectName
        property alias fieldName: field.objectName

        width: 256
        height: 32

        function open() {
            if (!contextualMenuInterface["isChanging" + key])
                contextualMenuInterface["isChanging" + key] = true
        }
        function close() {
            if (contextualMenuInterface["isChanging" + key])
                contextualMenuInterface["isChanging" + key] = false
        }
        function write(property, number) {
            contextualMenuInterface["begin" + key + "Modification"]()
            contextualMenuInterface[property] = number
            contextualMenuInterface["end" + key + "Modification"]()
        }

        Label {
            width: 84
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: entry.title
        }
        Slider {
            id: slider
            x: 84
            width: 108
            height: parent.height
            focusPolicy: Qt.NoFocus
            from: entry.from
            to: Math.max(entry.from, entry.to)
            value: entry.value
            onPressedChanged: {
                if (pressed) {
                    entry.open()
                    contextualMenuInterface["begin" + entry.key + "Modification"]()
                } else {
                    contextualMenuInterface["end" + entry.key + "Modification"]()
                    entry.close()
                }
            }
            onMoved: {
                if (pressed)
                    contextualMenuInterface[entry.dragged] = value
            }
        }
        TextField {
            id: field
            x: 196
            width: 60
            height: parent.height
            selectByMouse: true
            horizontalAlignment: TextInput.AlignRight
            text: entry.value.toFixed(2)
            onAccepted: {
                var number = panel.editor.typedNumber(text)
                if (!isNaN(number))
                    entry.write(entry.typed, Math.min(Math.max(entry.from, entry.to), Math.max(entry.from, number)))
                text = Qt.binding(function() { return entry.value.toFixed(2) })
                panel.editor.giveFocusBack()
            }
            Keys.onEscapePressed: {
                text = Qt.binding(function() { return entry.value.toFixed(2) })
                panel.editor.giveFocusBack()
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    entry.open()
                    selectAll()
                } else {
                    entry.close()
                }
            }
        }
    }

    // A text of the menu edited inside its bracket: the bracket opens with
    // the keyboard, each change is written, Escape puts the text back and
    // leaving the field closes the bracket.
    component TextEntry: TextField {
        id: textEntry
        // The menu's property and bracket: <property>, begin<bracket>Modification.
        property string property
        property string bracket
        property string before

        height: 32
        selectByMouse: true
        text: contextualMenuInterface[property]
        onActiveFocusChanged: {
            if (activeFocus) {
                before = contextualMenuInterface[property]
                contextualMenuInterface["begin" + bracket + "Modification"]()
                selectAll()
            } else {
                contextualMenuInterface["end" + bracket + "Modification"]()
            }
        }
        onTextEdited: contextualMenuInterface[property] = text
        onAccepted: panel.editor.giveFocusBack()
        Keys.onEscapePressed: {
            contextualMenuInterface[property] = before
            text = Qt.binding(function() { return contextualMenuInterface[textEntry.property] })
            panel.editor.giveFocusBack()
        }
    }

    Column {
        id: entries
        x: 8
        y: 8
        width: 256
        spacing: 4

        Label {
            width: parent.width
            height: 24
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            text: qsTr("PLAN_EDITOR_SELECTION")
        }

        ValueEntry {
            visible: contextualMenuInterface.isChangingWallThicknessAvailable
            sliderName: "selectionThicknessSlider"
            fieldName: "selectionThicknessField"
            title: qsTr("PLAN_EDITOR_SELECTION_THICKNESS")
            key: "WallThickness"
            dragged: "wallThickness"
            value: contextualMenuInterface.wallThickness
            from: application.wallMinThickness
            to: application.wallMaxThickness
        }
        // Dragged heights snap to the tops around; a typed one is kept.
        ValueEntry {
            visible: contextualMenuInterface.isChangingWallHeightAvailable
            sliderName: "selectionHeightSlider"
            fieldName: "selectionHeightField"
            title: qsTr("PLAN_EDITOR_SELECTION_HEIGHT")
            key: "WallHeight"
            dragged: "wallHeight"
            typed: "wallHeightNotSnapped"
            value: contextualMenuInterface.wallHeight
            from: application.wallMinHeight
            to: contextualMenuInterface.maximumWallHeight
        }
        ValueEntry {
            visible: contextualMenuInterface.isChangingObjectAltitudeAvailable
            sliderName: "selectionAltitudeSlider"
            fieldName: "selectionAltitudeField"
            title: qsTr("PLAN_EDITOR_SELECTION_ALTITUDE")
            key: "ObjectAltitude"
            dragged: "objectAltitude"
            value: contextualMenuInterface.objectAltitude
            to: contextualMenuInterface.maximumObjectAltitude
        }
        ValueEntry {
            visible: contextualMenuInterface.isChangingOpacityAvailable
            sliderName: "selectionOpacitySlider"
            fieldName: "selectionOpacityField"
            title: qsTr("PLAN_EDITOR_SELECTION_OPACITY")
            key: "Opacity"
            dragged: "opacity"
            value: contextualMenuInterface.opacity
        }

        Item {
            visible: contextualMenuInterface.isRenameAvailable
            width: parent.width
            height: 32
            Label {
                width: 84
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("PLAN_EDITOR_SELECTION_NAME")
            }
            TextEntry {
                objectName: "selectionNameField"
                x: 84
                width: 172
                property: "name"
                bracket: "Name"
            }
        }

        // The comment's colour: the one it has and the ones it can take.
        Row {
            objectName: "selectionColourRow"
            visible: contextualMenuInterface.isChangingCommentColorAvailable
            height: 32
            spacing: 4
            Label {
                width: 84
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("PLAN_EDITOR_SELECTION_COLOUR")
            }
            Repeater {
                model: ["#000000", "#d03030", "#e0a020", "#30a030", "#2f6fd0", "#ffffff"]
                delegate: Rectangle {
                    objectName: "selectionColour" + index
                    width: 26
                    height: 26
                    y: 3
                    radius: 4
                    color: modelData
                    border.color: Qt.colorEqual(contextualMenuInterface.commentColor, modelData) ? "#2f6fd0" : "#808080"
                    border.width: Qt.colorEqual(contextualMenuInterface.commentColor, modelData) ? 3 : 1
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            contextualMenuInterface.isChangingCommentColor = true
                            contextualMenuInterface.commentColor = modelData
                            contextualMenuInterface.isChangingCommentColor = false
                        }
                    }
                }
            }
        }

        // A flow keeps its last height once none of its buttons shows: it
        // is hidden then, with the buttons' own conditions.
        Flow {
            width: parent.width
            spacing: 4
            visible: contextualMenuInterface.isWallDimensionAvailable
                     || contextualMenuInterface.isAddControlPointAvailable
                     || contextualMenuInterface.isCeilingVisibleAvailable
                     || contextualMenuInterface.isScalingAvailable
                     || contextualMenuInterface.isMirroringAvailable
                     || contextualMenuInterface.isVisibleAvailable
                     || contextualMenuInterface.isCopyObjectAvailable
                     || contextualMenuInterface.isResetDimensionsAvailable
                     || contextualMenuInterface.isResetMaterialsAvailable
            EntryButton {
                objectName: "selectionWallDimensionButton"
                visible: contextualMenuInterface.isWallDimensionAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_WALL_DIMENSION")
                on: contextualMenuInterface.isChangingWallDimension
                onClicked: contextualMenuInterface.isChangingWallDimension = !on
            }
            EntryButton {
                objectName: "selectionAddPointButton"
                visible: contextualMenuInterface.isAddControlPointAvailable
                enabled: contextualMenuInterface.isAddControlPointEnabled
                text: qsTr("PLAN_EDITOR_SELECTION_ADD_POINT")
                onClicked: contextualMenuInterface.addControlPoint()
            }
            EntryButton {
                objectName: "selectionCeilingButton"
                visible: contextualMenuInterface.isCeilingVisibleAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_CEILING")
                on: contextualMenuInterface.isCeilingVisible
                onClicked: contextualMenuInterface.switchCeilingVisible()
            }
            EntryButton {
                objectName: "selectionScalingButton"
                visible: contextualMenuInterface.isScalingAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_SCALING")
                on: contextualMenuInterface.isScaling
                onClicked: contextualMenuInterface.isScaling = !on
            }
            EntryButton {
                objectName: "selectionMirrorButton"
                visible: contextualMenuInterface.isMirroringAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_MIRROR")
                on: contextualMenuInterface.isMirrored
                onClicked: contextualMenuInterface.switchMirror()
            }
            EntryButton {
                objectName: "selectionVisibleButton"
                visible: contextualMenuInterface.isVisibleAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_VISIBLE")
                on: contextualMenuInterface.isVisible
                onClicked: contextualMenuInterface.switchVisible()
            }
            EntryButton {
                objectName: "selectionCopyButton"
                visible: contextualMenuInterface.isCopyObjectAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_COPY")
                onClicked: contextualMenuInterface.copyObject()
            }
            EntryButton {
                objectName: "selectionResetDimensionsButton"
                visible: contextualMenuInterface.isResetDimensionsAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_RESET_DIMENSIONS")
                onClicked: contextualMenuInterface.resetDimensions()
            }
            EntryButton {
                objectName: "selectionResetMaterialsButton"
                visible: contextualMenuInterface.isResetMaterialsAvailable
                text: qsTr("PLAN_EDITOR_SELECTION_RESET_MATERIALS")
                onClicked: contextualMenuInterface.resetMaterials()
            }
        }

        // What a paste brings, once something was copied.
        Label {
            objectName: "selectionCopiedLabel"
            visible: contextualMenuInterface.isCopyObjectAvailable && contextualMenuInterface.copyObjectReady !== ""
            width: parent.width
            elide: Text.ElideRight
            text: qsTr("PLAN_EDITOR_SELECTION_COPIED") + " " + contextualMenuInterface.copyObjectReady
        }

        Row {
            spacing: 4
            EntryButton {
                objectName: "selectionDeleteButton"
                text: qsTr("PLAN_EDITOR_SELECTION_DELETE")
                onClicked: contextualMenuInterface.deleteSelection()
            }
            EntryButton {
                objectName: "selectionDeselectButton"
                text: qsTr("PLAN_EDITOR_SELECTION_DESELECT")
                onClicked: contextualMenuInterface.removeSelection()
            }
        }
        // A wall's height is edited in the 3D view only; the plan says where.
        // It comes last, so that the entries above keep their places.
        Label {
            objectName: "selectionHeightIn3D"
            visible: !panel.editor.in3D && contextualMenuInterface.isChangingWallThicknessAvailable &&
                     !contextualMenuInterface.isChangingWallHeightAvailable
            width: parent.width
            height: 24
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: 12
            color: "#505050"
            text: qsTr("PLAN_EDITOR_SELECTION_HEIGHT_IN_3D")
        }
    }

    // The selected comment's text, edited just below the comment's mark.
    TextEntry {
        objectName: "commentTextField"
        visible: contextualMenuInterface.isChangingCommentTextAvailable
        width: 160
        x: contextualMenuInterface.commentScreenPosition.x - width / 2 - panel.x
        y: contextualMenuInterface.commentScreenPosition.y + 16 - panel.y
        horizontalAlignment: TextInput.AlignHCenter
        property: "commentText"
        bracket: "CommentText"
    }

    // The distance of a selected object to a wall, typed over the distance
    // line's label once the label is tapped: Enter moves the object to it,
    // Escape or leaving the field changes nothing.
    CotationEditor {
        id: cotation
        onVisibilityChanged: {
            if (cotation.visible) {
                // The editor announces its place with this signal only.
                cotationField.x = cotation.positionX - cotationField.width / 2 - panel.x
                cotationField.y = cotation.positionY - cotationField.height / 2 - panel.y
                cotationField.text = cotation.cotationValue.toFixed(2)
                cotationField.visible = true
                cotationField.forceActiveFocus()
                cotationField.selectAll()
            } else {
                cotationField.close()
            }
        }
    }

    TextField {
        id: cotationField
        objectName: "objectCotationField"
        visible: false
        width: 96
        height: 32
        selectByMouse: true
        horizontalAlignment: TextInput.AlignHCenter

        function close() {
            if (!visible)
                return
            visible = false
            panel.editor.giveFocusBack()
        }

        onAccepted: {
            var number = panel.editor.typedNumber(text)
            if (!isNaN(number) && number >= 0 && (cotation.rangeMax <= 0 || number <= cotation.rangeMax))
                cotation.cotationValue = number
            close()
        }
        Keys.onEscapePressed: close()
        onActiveFocusChanged: {
            if (!activeFocus)
                close()
        }
    }
}
