import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import ToolState 1.0
import EditionModeState 1.0
import PerspectiveCameraState 1.0
import BrowserState 1.0
import "SunValues.js" as SunValues

// The plan editor over the engine's view: the tools, undo and redo, the
// 2D/3D switch with the compass, the 3D camera and the sun, the storeys,
// the wall and wire tools' values, the plan's scale and the wall dimension
// editor. Everything stays at the window's edges, so that the middle of the
// plan is free to draw on. Buttons never take the keyboard; a field gives
// it back to the view when it is done, so that the shortcuts keep working.
Item {
    id: editor

    // The item that takes the view's keyboard and mouse input.
    property Item picking

    // Publishing the open project is asked for; the window opens the
    // gallery's upload page over the editor.
    signal publishRequested()
    // The 3D-print order is asked for; the window shows it over the view.
    signal print3DRequested()

    readonly property int mode: application.editionMode
    readonly property bool in3D: mode === EditionModeState.EditionModeStateEditionMode3D
                                 || mode === EditionModeState.EditionModeStateTransition2DTo3D
    readonly property bool switching: mode === EditionModeState.EditionModeStateTransition2DTo3D
                                      || mode === EditionModeState.EditionModeStateTransition3DTo2D
    readonly property int tool: application.selectedTool

    function giveFocusBack() {
        if (picking)
            picking.forceActiveFocus()
    }

    // A number typed with a point or a comma; NaN when it is none.
    function typedNumber(text) {
        return Number(String(text).trim().replace(",", "."))
    }

    // A square icon button that never takes the keyboard.
    component IconButton: Button {
        property string iconName
        property string tip
        width: 40
        height: 40
        padding: 6
        focusPolicy: Qt.NoFocus
        display: AbstractButton.IconOnly
        icon.source: "images/" + iconName + ".svg"
        icon.color: "transparent"
        icon.width: 28
        icon.height: 28
        // The current choice stands out without hiding its icon.
        background: Rectangle {
            radius: 4
            color: parent.highlighted ? "#cfe2ff" : parent.down ? "#c8c8c8" : "#e6e6e6"
            border.color: parent.highlighted ? "#2f6fd0" : "transparent"
            border.width: 2
            opacity: parent.enabled ? 1 : 0.5
        }
        ToolTip.visible: hovered && tip !== ""
        ToolTip.text: tip
        ToolTip.delay: 600
    }

    // A panel's background, which keeps its clicks from the view below.
    component Panel: Rectangle {
        color: "#f2ffffff"
        radius: 6
        border.color: "#c8c8c8"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    // The tool bar: the plan's six tools, or in 3D the selection and the
    // pipette; the current one is highlighted.
    Panel {
        id: toolBar
        x: 8
        y: 8
        width: tools.width + 8
        height: 48
        visible: !application.isInVisitorMode

        Row {
            id: tools
            x: 4
            y: 4
            spacing: 4
            Repeater {
                model: [
                    { state: ToolState.ToolStateSelectionTool, icon: "tool_selection", tip: "PLAN_EDITOR_TOOL_SELECTION", in2D: true, in3D: true },
                    { state: ToolState.ToolStateTerrainTraceTool, icon: "tool_terrain", tip: "PLAN_EDITOR_TOOL_TERRAIN", in2D: true, in3D: false },
                    { state: ToolState.ToolStateRoomTraceTool, icon: "tool_room", tip: "PLAN_EDITOR_TOOL_ROOM", in2D: true, in3D: false },
                    { state: ToolState.ToolStateWallTraceTool, icon: "tool_wall", tip: "PLAN_EDITOR_TOOL_WALL", in2D: true, in3D: false },
                    { state: ToolState.ToolStateWireTraceTool, icon: "tool_wire", tip: "PLAN_EDITOR_TOOL_WIRE", in2D: true, in3D: false },
                    { state: ToolState.ToolStateCommentTraceTool, icon: "tool_comment", tip: "PLAN_EDITOR_TOOL_COMMENT", in2D: true, in3D: false },
                    { state: ToolState.ToolStatePipetteTool3D, icon: "tool_pipette", tip: "PLAN_EDITOR_TOOL_PIPETTE", in2D: false, in3D: true }
                ]
                delegate: IconButton {
                    objectName: "toolButton" + modelData.state
                    visible: editor.in3D ? modelData.in3D : modelData.in2D
                    enabled: !editor.switching
                    iconName: modelData.icon
                    tip: qsTr(modelData.tip)
                    highlighted: editor.tool === modelData.state
                    // Asking for the current tool again would leave it.
                    onClicked: {
                        if (editor.tool !== modelData.state)
                            application.selectedTool = modelData.state
                    }
                }
            }
        }
    }

    // What the last shortcut did, for a few seconds.
    Label {
        id: feedback
        objectName: "feedbackLabel"
        property bool shown: false
        x: 296
        y: 62
        visible: shown && application.feedbackDisplay && text !== ""
        text: application.feedbackText
        padding: 6
        background: Rectangle { color: "#e0303030"; radius: 4 }
        color: "white"
        Timer {
            id: feedbackTimer
            interval: 3000
            onTriggered: feedback.shown = false
        }
        Connections {
            target: application
            function onFeedbackDisplayChanged(display) {
                feedback.shown = display
                if (display)
                    feedbackTimer.restart()
            }
            function onFeedbackTextChanged(text) {
                feedback.shown = true
                feedbackTimer.restart()
            }
        }
    }

    // Undo and redo, and the switch between the plan and the 3D view with
    // its camera modes.
    Panel {
        x: 296
        y: 8
        width: commands.width + 8
        height: 48

        Row {
            id: commands
            x: 4
            y: 4
            spacing: 4
            IconButton {
                objectName: "undoButton"
                iconName: "undo"
                tip: qsTr("PLAN_EDITOR_UNDO")
                enabled: application.isUndoable && !application.hasCommandGroup
                onClicked: application.undo()
            }
            IconButton {
                objectName: "redoButton"
                iconName: "redo"
                tip: qsTr("PLAN_EDITOR_REDO")
                enabled: application.isRedoable && !application.hasCommandGroup
                onClicked: application.redo()
            }
            Button {
                objectName: "viewSwitchButton"
                width: 64
                height: 40
                focusPolicy: Qt.NoFocus
                enabled: !editor.switching
                text: editor.in3D ? qsTr("PLAN_EDITOR_VIEW_2D") : qsTr("PLAN_EDITOR_VIEW_3D")
                onClicked: {
                    if (application.isInVisitorMode)
                        application.isInVisitorMode = false
                    application.switchEditionMode()
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: editor.switching
                    visible: running
                }
            }
            IconButton {
                objectName: "orbitButton"
                visible: editor.in3D
                enabled: !editor.switching
                iconName: "orbit"
                tip: qsTr("PLAN_EDITOR_ORBIT")
                highlighted: !application.isInVisitorMode
                onClicked: {
                    application.isInVisitorMode = false
                    cameraManager.perspectiveCameraState = PerspectiveCameraState.OrbitalCamera
                }
            }
            IconButton {
                objectName: "walkButton"
                visible: editor.in3D
                enabled: !editor.switching
                iconName: "walk"
                tip: qsTr("PLAN_EDITOR_WALK")
                highlighted: application.isInVisitorMode
                onClicked: {
                    cameraManager.perspectiveCameraState = PerspectiveCameraState.FPSCamera
                    application.isInVisitorMode = true
                    editor.giveFocusBack()
                }
            }
        }
    }

    // The catalogue's browsers, each opened (or closed again) by its button;
    // the materials paint surfaces, so they are offered in 3D only.
    Panel {
        x: 560
        y: 8
        width: browsers.width + 8
        height: 48
        visible: !application.isInVisitorMode

        Row {
            id: browsers
            x: 4
            y: 4
            spacing: 4
            Repeater {
                model: [
                    { browser: BrowserState.BrowserStateJoineries, icon: "catalogue_joineries", tip: "PLAN_EDITOR_CATALOGUE_JOINERIES", in2D: true },
                    { browser: BrowserState.BrowserStateFurnitures, icon: "catalogue_furniture", tip: "PLAN_EDITOR_CATALOGUE_FURNITURE", in2D: true },
                    { browser: BrowserState.BrowserStateMaterials, icon: "catalogue_materials", tip: "PLAN_EDITOR_CATALOGUE_MATERIALS", in2D: false }
                ]
                delegate: IconButton {
                    objectName: "catalogueButton" + modelData.browser
                    visible: editor.in3D || modelData.in2D
                    enabled: !editor.switching
                    iconName: modelData.icon
                    tip: qsTr(modelData.tip)
                    highlighted: application.selectedBrowser === modelData.browser
                    onClicked: application.selectedBrowser = highlighted ? BrowserState.BrowserStateNone
                                                                         : modelData.browser
                }
            }
        }
    }

    // The settings, opened over the view from their button in the top bar.
    property bool settingsOpen: false

    Panel {
        x: 720
        y: 8
        width: 48
        height: 48

        IconButton {
            objectName: "settingsButton"
            x: 4
            y: 4
            iconName: "settings"
            tip: qsTr("PLAN_EDITOR_SETTINGS")
            highlighted: editor.settingsOpen
            onClicked: editor.settingsOpen = !editor.settingsOpen
        }
    }

    // The storeys: the current one of how many, up, down and delete.
    Panel {
        id: storeyBox
        x: 776
        y: 8
        width: 240
        height: 48

        RowLayout {
            x: 4
            y: 4
            width: parent.width - 8
            height: 40
            spacing: 4
            Label {
                objectName: "storeyLabel"
                Layout.preferredWidth: 100
                Layout.fillHeight: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: (application.currentStoreyIndex + 1) + " / " + application.storeyCount
            }
            IconButton {
                objectName: "storeyUpButton"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                iconName: "storey_up"
                tip: qsTr("PLAN_EDITOR_STOREY_UP")
                enabled: !application.isUpperStoreyLocked && !application.hasCommandGroup
                onClicked: application.changeCurrentStoreyUpper()
            }
            IconButton {
                objectName: "storeyDownButton"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                iconName: "storey_down"
                tip: qsTr("PLAN_EDITOR_STOREY_DOWN")
                enabled: application.currentStoreyIndex > 0 && !application.hasCommandGroup
                onClicked: application.changeCurrentStoreyLower()
            }
            IconButton {
                objectName: "storeyDeleteButton"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                iconName: "storey_delete"
                tip: qsTr("PLAN_EDITOR_STOREY_DELETE")
                enabled: application.currentStoreyIndex >= 0 && !application.hasCommandGroup
                onClicked: deleteStoreyQuestion.visible = true
            }
        }
    }

    // The question before a storey goes.
    Panel {
        id: deleteStoreyQuestion
        objectName: "deleteStoreyQuestion"
        x: 776
        y: 62
        width: 240
        height: 96
        visible: false

        Label {
            x: 8
            y: 6
            width: parent.width - 16
            wrapMode: Text.WordWrap
            text: qsTr("PLAN_EDITOR_DELETE_STOREY_QUESTION")
        }
        Button {
            objectName: "deleteStoreyConfirmButton"
            x: 8
            y: 48
            width: 108
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PLAN_EDITOR_YES")
            onClicked: {
                deleteStoreyQuestion.visible = false
                application.deleteStorey(application.currentStoreyIndex)
            }
        }
        Button {
            objectName: "deleteStoreyCancelButton"
            x: 124
            y: 48
            width: 108
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PLAN_EDITOR_NO")
            onClicked: deleteStoreyQuestion.visible = false
        }
    }

    // North, turned with the view.
    Image {
        objectName: "compass"
        x: 960
        y: 448
        width: 48
        height: 48
        source: "images/compass.svg"
        sourceSize: Qt.size(48, 48)
        rotation: editor.in3D ? application.compassCameraOrientation : application.compassPlanOrientation
    }

    // The wall tool's thickness and height of the next walls, in metres.
    component ValueField: TextField {
        property real value
        property real minimum
        property real maximum
        signal typed(real number)
        width: 112
        height: 32
        selectByMouse: true
        horizontalAlignment: TextInput.AlignRight
        text: value.toFixed(2)
        onAccepted: {
            var number = editor.typedNumber(text)
            if (!isNaN(number))
                typed(Math.min(maximum, Math.max(minimum, number)))
            text = Qt.binding(function() { return value.toFixed(2) })
            editor.giveFocusBack()
        }
        onActiveFocusChanged: {
            if (activeFocus)
                selectAll()
        }
        Keys.onEscapePressed: {
            text = Qt.binding(function() { return value.toFixed(2) })
            editor.giveFocusBack()
        }
    }

    Panel {
        id: wallPanel
        x: 8
        y: 520
        width: 272
        height: 72
        visible: !editor.in3D && editor.tool === ToolState.ToolStateWallTraceTool

        Label {
            x: 8
            y: 4
            width: 140
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: qsTr("PLAN_EDITOR_WALL_THICKNESS")
        }
        ValueField {
            objectName: "wallThicknessField"
            x: 152
            y: 4
            value: application.defaultWallThickness
            minimum: application.wallMinThickness
            maximum: application.wallMaxThickness
            onTyped: application.defaultWallThickness = number
        }
        Label {
            x: 8
            y: 38
            width: 140
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: qsTr("PLAN_EDITOR_WALL_HEIGHT")
        }
        ValueField {
            objectName: "wallHeightField"
            x: 152
            y: 38
            value: application.defaultWallHeight
            minimum: application.wallMinHeight
            maximum: application.wallMaxHeight
            onTyped: application.defaultWallHeight = number
        }
    }

    // The wire tool: the length of every wire of the house.
    Panel {
        x: 8
        y: 552
        width: 272
        height: 40
        visible: !editor.in3D && editor.tool === ToolState.ToolStateWireTraceTool

        Label {
            objectName: "wiresLengthLabel"
            anchors.fill: parent
            anchors.margins: 8
            verticalAlignment: Text.AlignVCenter
            text: qsTr("PLAN_EDITOR_WIRES_LENGTH") + " "
                  + localizer.localizeDimensions(application.wiresLength, settings.inMeters)
        }
    }

    // The plan's scale: the longest round length that fits 160 pixels.
    Item {
        id: scaleBar
        objectName: "scaleBar"
        x: 736
        y: 552
        width: 272
        height: 40
        visible: !editor.in3D && application.pixelsPerUnit > 0

        // The plan's pixels per metre (or per foot): the application gives
        // skin points, which the skin's factor turns into pixels.
        readonly property real pixelsPerUnit: application.pixelsPerUnit * skinManager.devicePixelRatio
        readonly property real units: {
            var perUnit = scaleBar.pixelsPerUnit
            var steps = [0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500]
            var best = steps[0]
            for (var i = 0; i < steps.length; ++i)
                if (steps[i] * perUnit <= 160)
                    best = steps[i]
            return best
        }

        Rectangle {
            id: bar
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: 28
            objectName: "scaleBarLine"
            width: scaleBar.units * scaleBar.pixelsPerUnit
            height: 4
            color: "#303030"
        }
        Label {
            anchors.horizontalCenter: bar.horizontalCenter
            y: 6
            text: localizer.localizeDimensions(scaleBar.units * (settings.inMeters ? 1 : 0.3048), settings.inMeters)
        }
    }

    // The sun of the 3D view: time of day, season, running and speed.
    Panel {
        x: 8
        y: 524
        width: 584
        height: 68
        visible: editor.in3D

        // Each title shows its slider's value, also while it is dragged.
        Label {
            objectName: "dayTimeValueLabel"
            width: 196
            height: 20
            elide: Text.ElideRight
            x: 8
            y: 2
            text: qsTr("PLAN_EDITOR_TIME_OF_DAY") + "  " + SunValues.dayTimeText(dayTimeSlider.value)
        }
        Slider {
            id: dayTimeSlider
            objectName: "dayTimeSlider"
            x: 4
            y: 24
            width: 200
            height: 40
            focusPolicy: Qt.NoFocus
            from: 0
            to: 1
            value: application.dayTimeFactor
            onMoved: application.dayTimeFactor = value
        }
        Label {
            objectName: "seasonValueLabel"
            width: 196
            height: 20
            elide: Text.ElideRight
            x: 216
            y: 2
            text: qsTr("PLAN_EDITOR_SEASON") + "  " + qsTr(SunValues.monthKey(seasonSlider.value))
        }
        Slider {
            id: seasonSlider
            objectName: "seasonSlider"
            x: 212
            y: 24
            width: 200
            height: 40
            focusPolicy: Qt.NoFocus
            from: 0
            to: 1
            value: application.yearTimeFactor
            onMoved: application.yearTimeFactor = value
        }
        IconButton {
            objectName: "sunPlayButton"
            x: 424
            y: 24
            iconName: application.isTimeSimulationRunning ? "sun_pause" : "sun_play"
            tip: qsTr("PLAN_EDITOR_SUN_PLAY")
            highlighted: application.isTimeSimulationRunning
            onClicked: application.isTimeSimulationRunning = !application.isTimeSimulationRunning
        }
        Button {
            objectName: "sunSpeedButton"
            x: 472
            y: 24
            width: 104
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PLAN_EDITOR_SUN_SPEED") + " " + Math.max(1, application.timeSimulationSpeed)
            onClicked: application.timeSimulationSpeed = application.timeSimulationSpeed % 4 + 1
        }
    }

    // The ways to move while walking through the house.
    WalkControls {
        objectName: "walkControls"
        active: editor.in3D && !editor.switching && application.isInVisitorMode
    }

    // Publishing the house on the online gallery, offered where the program
    // can show web pages; between the sun's panel and the plan's scale.
    Panel {
        x: 600
        y: 548
        width: 128
        height: 48
        visible: application.isWebViewAvailable() && !application.isInVisitorMode

        Button {
            objectName: "publishButton"
            x: 4
            y: 4
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            enabled: !editor.switching
            text: qsTr("PLAN_EDITOR_PUBLISH")
            onClicked: editor.publishRequested()
        }
    }

    // The 3D-print order of the house, from the plan's bottom row.
    Panel {
        x: 392
        y: 548
        width: 128
        height: 48
        visible: !editor.in3D && !application.isInVisitorMode

        Button {
            objectName: "print3DButton"
            x: 4
            y: 4
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            enabled: !editor.switching && editor.mode === EditionModeState.EditionModeStateEditionMode2D
            text: qsTr("PLAN_EDITOR_PRINT3D")
            onClicked: editor.print3DRequested()
        }
    }

    // Sharing the house (screenshots, print pictures, exports, a copy of the
    // project, support mail) on a screen of its own over the editor. Its
    // button sits on the plan's bottom row left of "publish"; in 3D, where
    // the sun's panel takes that row, right of it.
    property bool shareOpen: false

    Panel {
        x: editor.in3D ? 740 : 524
        y: 548
        width: 72
        height: 48

        Button {
            objectName: "shareButton"
            x: 4
            y: 4
            width: 64
            height: 40
            padding: 2
            focusPolicy: Qt.NoFocus
            font.pixelSize: 12
            enabled: !editor.switching
            text: qsTr("PLAN_EDITOR_SHARE")
            onClicked: editor.shareOpen = true
        }
    }

    // The values of the selection, at the left below the tool bar; at the
    // right when there it would hide a grip of the selection (a wall drawn
    // near the window's left edge) and the right would not.
    SelectionPanel {
        objectName: "selectionPanel"
        editor: editor
        // Half a grip's side and a little air: a grip just outside the panel
        // stays whole and can still be grabbed.
        readonly property real gripMargin: 16
        readonly property real leftX: 8
        readonly property real rightX: editor.width - width - 8
        function coversGrip(atX) {
            const points = contextualMenuInterface.gripScreenPoints
            for (let i = 0; i < points.length; ++i) {
                const p = points[i]
                if (p.x >= atX - gripMargin && p.x <= atX + width + gripMargin
                        && p.y >= y - gripMargin && p.y <= y + height + gripMargin)
                    return true
            }
            return false
        }
        x: coversGrip(leftX) && !coversGrip(rightX) ? rightX : leftX
        y: 100
        visible: contextualMenuInterface.hasSelection !== 0 && !application.isInVisitorMode
    }

    // In the plan a selected wall's dimensions can be edited at once: its
    // labels answer a tap with the length field below.
    Connections {
        target: contextualMenuInterface
        function onIsWallDimensionAvailableChanged() {
            if (contextualMenuInterface.isWallDimensionAvailable && !editor.in3D
                    && !contextualMenuInterface.isChangingWallDimension)
                contextualMenuInterface.isChangingWallDimension = true
        }
    }

    // The wall dimension being edited: the new length, typed over the
    // dimension's label. Enter keeps it, Escape puts the walls back.
    TextField {
        id: wallCotationField
        objectName: "wallCotationField"
        property real rangeMax: 0
        visible: false
        width: 96
        height: 32
        selectByMouse: true
        horizontalAlignment: TextInput.AlignHCenter
        x: Math.max(0, Math.min(editor.width - width, application.editedWallCotationPosition.x - width / 2))
        y: Math.max(0, Math.min(editor.height - height, application.editedWallCotationPosition.y - height / 2))

        function close() {
            visible = false
            editor.giveFocusBack()
        }

        onAccepted: {
            var number = editor.typedNumber(text)
            if (!isNaN(number) && number > 0 && (rangeMax <= 0 || number <= rangeMax))
                application.setEditWallCotationValue(number)
            application.acceptWallCotationEdition()
            close()
        }
        Keys.onEscapePressed: {
            application.cancelWallCotationEdition()
            close()
        }
        onActiveFocusChanged: {
            // Clicking elsewhere ends the edit as it stands.
            if (!activeFocus && visible) {
                application.finishWallCotationEdition()
                visible = false
            }
        }

        Connections {
            target: application
            function onEditWallCotation(value, rangeMax, position, shown) {
                if (shown) {
                    wallCotationField.rangeMax = rangeMax
                    wallCotationField.text = value.toFixed(2)
                    wallCotationField.visible = true
                    wallCotationField.forceActiveFocus()
                    wallCotationField.selectAll()
                } else if (wallCotationField.visible) {
                    wallCotationField.visible = false
                    editor.giveFocusBack()
                }
            }
        }
    }

    // The catalogue of the browser the application selected, at the right
    // edge; the materials leave with the 3D view.
    Loader {
        objectName: "cataloguePanelLoader"
        x: 720
        y: 64
        width: 296
        height: 480
        active: application.selectedBrowser !== BrowserState.BrowserStateNone && !application.isInVisitorMode
                && (editor.in3D || application.selectedBrowser !== BrowserState.BrowserStateMaterials)
        visible: active
        source: "CataloguePanel.qml"
        onLoaded: item.editor = editor
    }

    // The open project, below the tool bar: its name and indoor area,
    // saving its description, and the way back to the projects (the scene
    // is saved as it is drawn).
    Panel {
        objectName: "projectBar"
        x: 8
        y: 62
        width: 280
        height: 34

        Label {
            objectName: "projectNameLabel"
            x: 6
            y: 4
            width: 92
            height: 26
            verticalAlignment: Text.AlignVCenter
            // A long name takes a second line and a smaller size before it
            // is cut.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            fontSizeMode: Text.Fit
            minimumPixelSize: 9
            lineHeight: 0.9
            elide: Text.ElideRight
            font.pixelSize: 14
            font.bold: true
            text: projectManager.currentProjectName
        }
        Label {
            objectName: "projectAreaLabel"
            x: 100
            y: 4
            width: 56
            height: 26
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: 12
            text: localizer.localizeAreaSize(projectManager.currentProjectIndoorAreaSize, settings.inMeters)
            onTextChanged: console.log("Project area shown: " + text)
        }
        Button {
            objectName: "saveProjectButton"
            x: 158
            y: 4
            width: 56
            height: 26
            padding: 2
            focusPolicy: Qt.NoFocus
            font.pixelSize: 12
            text: qsTr("PLAN_EDITOR_SAVE")
            onClicked: projectManager.saveCurrentProject()
        }
        Button {
            objectName: "projectsButton"
            x: 218
            y: 4
            width: 56
            height: 26
            padding: 2
            focusPolicy: Qt.NoFocus
            font.pixelSize: 12
            text: qsTr("PLAN_EDITOR_PROJECTS")
            onClicked: {
                // The tile of the project shows the plan as it was left.
                application.saveCurrentProjectThumbnail()
                // The walk ends with the project: the next one opens on
                // its plan with its tools.
                if (application.isInVisitorMode)
                    application.isInVisitorMode = false
                projectManager.closeCurrentProject()
            }
        }
    }

    // Above everything else of the editor while it is open.
    Loader {
        objectName: "settingsPanelLoader"
        anchors.fill: parent
        active: editor.settingsOpen
        visible: active
        source: "SettingsPanel.qml"
        onLoaded: item.closed.connect(function() {
            editor.settingsOpen = false
            editor.giveFocusBack()
        })
    }

    // Over the whole editor while it is open; it takes the keyboard (Escape
    // closes it) and gives it back to the view.
    Loader {
        objectName: "shareScreenLoader"
        anchors.fill: parent
        active: editor.shareOpen
        visible: active
        source: "ShareScreen.qml"
        onLoaded: {
            item.forceActiveFocus()
            item.closed.connect(function() {
                editor.shareOpen = false
                editor.giveFocusBack()
            })
        }
    }
}
