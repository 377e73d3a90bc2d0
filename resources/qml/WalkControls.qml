import QtQuick 2.15
import QtQuick.Controls 2.15

// The ways to move while walking through the house, as the navigation
// setting chooses them: on-screen arrows (forward, back, turn) or two
// sticks (move at the left, look at the right). Both drive the camera
// manager's sticks: a held arrow is a stick pushed to its end, a released
// one lets it go back to rest. On entering the walk a line tells the other
// ways to move, for a while. Everything stays at the window's sides, clear
// of the middle of the view.
// The item itself has no size and takes no input: its controls are placed
// in the window's coordinates, so that it covers nothing of the view.
Item {
    id: walk
    width: 0
    height: 0

    // Whether the walk is on; the controls show only then.
    property bool active: false
    readonly property bool sticks: settings.cameraControl === "Stick"
    // How long the hint stays once the walk begins.
    readonly property int hintDuration: 12000

    onActiveChanged: {
        if (active) {
            hint.shown = true
            hintTimer.restart()
            console.log("Walk controls shown: " + (sticks ? "sticks" : "arrows"))
        } else {
            hint.shown = false
            cameraManager.leftStickReleased()
            cameraManager.rightStickReleased()
        }
    }

    // The hint line, above the middle of the view.
    Label {
        id: hint
        objectName: "walkHintLabel"
        property bool shown: false
        x: 512 - width / 2
        y: 120
        width: Math.min(implicitWidth, 600)
        height: 40
        visible: walk.active && shown
        padding: 8
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        color: "white"
        text: qsTr("PLAN_EDITOR_WALK_HINT")
        background: Rectangle { color: "#e0303030"; radius: 4 }
        Timer {
            id: hintTimer
            interval: walk.hintDuration
            onTriggered: hint.shown = false
        }
    }

    // One arrow: held, it pushes a stick to `value`; released, the stick
    // goes back to rest.
    component Arrow: Button {
        id: arrow
        property string glyph
        property bool look: false
        property vector2d value
        width: 48
        height: 48
        focusPolicy: Qt.NoFocus
        font.pixelSize: 22
        text: glyph
        background: Rectangle {
            radius: 6
            color: arrow.pressed ? "#c8c8c8" : "#e6ffffff"
            border.color: "#808080"
        }
        onPressed: look ? cameraManager.rightStickMoved(value) : cameraManager.leftStickMoved(value)
        onReleased: look ? cameraManager.rightStickReleased() : cameraManager.leftStickReleased()
        onCanceled: look ? cameraManager.rightStickReleased() : cameraManager.leftStickReleased()
    }

    // The arrows: forward and back move, the sides turn.
    Item {
        id: arrows
        objectName: "walkArrows"
        x: 792
        y: 316
        width: 152
        height: 152
        visible: walk.active && !walk.sticks

        Arrow {
            objectName: "walkForwardButton"
            x: 52
            y: 0
            glyph: "▲"
            value: Qt.vector2d(0, 1)
            ToolTip.visible: hovered
            ToolTip.text: qsTr("PLAN_EDITOR_WALK_FORWARD")
            ToolTip.delay: 600
        }
        Arrow {
            objectName: "walkTurnLeftButton"
            x: 0
            y: 52
            glyph: "◀"
            look: true
            value: Qt.vector2d(-1, 0)
            ToolTip.visible: hovered
            ToolTip.text: qsTr("PLAN_EDITOR_WALK_TURN_LEFT")
            ToolTip.delay: 600
        }
        Arrow {
            objectName: "walkTurnRightButton"
            x: 104
            y: 52
            glyph: "▶"
            look: true
            value: Qt.vector2d(1, 0)
            ToolTip.visible: hovered
            ToolTip.text: qsTr("PLAN_EDITOR_WALK_TURN_RIGHT")
            ToolTip.delay: 600
        }
        Arrow {
            objectName: "walkBackButton"
            x: 52
            y: 104
            glyph: "▼"
            value: Qt.vector2d(0, -1)
            ToolTip.visible: hovered
            ToolTip.text: qsTr("PLAN_EDITOR_WALK_BACK")
            ToolTip.delay: 600
        }
    }

    // A stick: its knob follows the pointer within the ring; the push,
    // from -1 to 1 on each axis with up positive, goes to the camera while
    // it is held, and letting go brings the knob back to the centre.
    component Stick: Item {
        id: stick
        property bool look: false
        property string caption
        readonly property real radius: width / 2
        width: 140
        height: 140

        function send(px, py) {
            var dx = px - radius
            var dy = py - radius
            var length = Math.sqrt(dx * dx + dy * dy)
            var reach = radius - knob.width / 2
            if (length > reach) {
                dx = dx * reach / length
                dy = dy * reach / length
            }
            knob.x = radius + dx - knob.width / 2
            knob.y = radius + dy - knob.height / 2
            var value = Qt.vector2d(dx / reach, -dy / reach)
            if (look)
                cameraManager.rightStickMoved(value)
            else
                cameraManager.leftStickMoved(value)
        }
        function rest() {
            knob.x = radius - knob.width / 2
            knob.y = radius - knob.height / 2
            if (look)
                cameraManager.rightStickReleased()
            else
                cameraManager.leftStickReleased()
        }

        Rectangle {
            anchors.fill: parent
            radius: stick.radius
            color: "#80ffffff"
            border.color: "#808080"
            border.width: 2
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            font.pixelSize: 11
            color: "#303030"
            text: stick.caption
        }
        Rectangle {
            id: knob
            x: stick.radius - width / 2
            y: stick.radius - height / 2
            width: 52
            height: 52
            radius: 26
            color: area.pressed ? "#2f6fd0" : "#e0505050"
        }
        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onPressed: function(mouse) {
                if (stick.look)
                    cameraManager.rightStickPressed()
                else
                    cameraManager.leftStickPressed()
                stick.send(mouse.x, mouse.y)
            }
            onPositionChanged: function(mouse) { stick.send(mouse.x, mouse.y) }
            onReleased: stick.rest()
            onCanceled: stick.rest()
        }
    }

    Stick {
        objectName: "walkMoveStick"
        x: 72
        y: 330
        visible: walk.active && walk.sticks
        caption: qsTr("PLAN_EDITOR_WALK_MOVE")
    }
    Stick {
        objectName: "walkLookStick"
        x: 798
        y: 330
        look: true
        visible: walk.active && walk.sticks
        caption: qsTr("PLAN_EDITOR_WALK_LOOK")
    }
}
