import QtQuick 2.15
import QtQuick.Controls 2.15
import CbxFileDialog 1.0
import ObjectsDB 1.0

// The user's settings: units, display, editing, navigation, skin, graphics
// quality and the textures the user imported. Every entry shows one property
// of "settings" and writes it back; the settings save their file on each
// change, so closing the panel only hides it. The panel stays inside the
// skin's safe zones.
Item {
    id: panel

    signal closed()

    // The skin the settings take as the dark one; any other name is light.
    readonly property string darkSkin: "AlderThemeDark"
    readonly property string lightSkin: "AlderThemeMilli"
    readonly property real leftMargin: skinManager.leftSafeZoneMargin
    readonly property real rightMargin: skinManager.rightSafeZoneMargin
    // The user's pictures, read again after every import and deletion.
    property var importedMaterials: []

    function refreshImportedMaterials() {
        importedMaterials = catalogue.getImportedMaterials()
    }

    // The panel's background, which keeps its clicks from the view below.
    Rectangle {
        id: frame
        objectName: "settingsPanel"
        width: 900
        height: 500
        x: panel.leftMargin + Math.max(0, (panel.width - panel.leftMargin - panel.rightMargin - width) / 2)
        y: 60
        color: "#f8ffffff"
        radius: 6
        border.color: "#c8c8c8"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Label {
            x: 16
            y: 10
            font.pixelSize: 18
            font.bold: true
            text: qsTr("SETTINGS_TITLE")
        }
        Button {
            objectName: "settingsCloseButton"
            x: parent.width - width - 8
            y: 8
            width: 96
            height: 36
            focusPolicy: Qt.NoFocus
            text: qsTr("SETTINGS_CLOSE")
            onClicked: panel.closed()
        }

        // Units, display, editing and navigation.
        Column {
            x: 16
            y: 52
            width: 272
            spacing: 4

            Heading { text: qsTr("SETTINGS_UNITS") }
            Row {
                spacing: 4
                Choice {
                    objectName: "unitsMetresButton"
                    text: qsTr("SETTINGS_UNITS_METRES")
                    highlighted: settings.inMeters
                    onClicked: settings.inMeters = true
                }
                Choice {
                    objectName: "unitsImperialButton"
                    text: qsTr("SETTINGS_UNITS_IMPERIAL")
                    highlighted: !settings.inMeters
                    onClicked: settings.inMeters = false
                }
            }

            Heading { text: qsTr("SETTINGS_DISPLAY") }
            SettingCheck {
                objectName: "roomNamesCheck"
                setting: "roomNameDisplayed"
                text: qsTr("SETTINGS_ROOM_NAMES")
            }
            SettingCheck {
                objectName: "wallDimensionsCheck"
                setting: "wallCotationsDisplayed"
                text: qsTr("SETTINGS_WALL_DIMENSIONS")
            }

            Heading { text: qsTr("SETTINGS_EDITING") }
            SettingCheck {
                objectName: "snapCheck"
                setting: "snap"
                text: qsTr("SETTINGS_SNAP")
            }
            SettingCheck {
                objectName: "multiSelectionCheck"
                setting: "multiSelection"
                text: qsTr("SETTINGS_MULTI_SELECTION")
            }

            Heading { text: qsTr("SETTINGS_NAVIGATION") }
            Row {
                spacing: 4
                // The camera controls the settings know.
                Repeater {
                    model: [
                        { value: "Arrow", name: "cameraArrowButton", text: "SETTINGS_CAMERA_ARROW" },
                        { value: "Stick", name: "cameraStickButton", text: "SETTINGS_CAMERA_STICK" }
                    ]
                    delegate: Choice {
                        objectName: modelData.name
                        text: qsTr(modelData.text)
                        highlighted: settings.cameraControl === modelData.value
                        // The setting itself waits for the next save of
                        // the file: the user's choice is kept at once.
                        onClicked: {
                            settings.cameraControl = modelData.value
                            settings.save()
                        }
                    }
                }
            }
            Label {
                objectName: "fovLabel"
                text: qsTr("SETTINGS_FOV") + " " + Math.round(settings.fov) + "°"
            }
            Slider {
                id: fovSlider
                objectName: "fovSlider"
                width: 264
                height: 32
                focusPolicy: Qt.NoFocus
                from: 30
                to: 110
                stepSize: 1
                value: settings.fov
                onMoved: settings.fov = value
                // The setting may keep another value than the one dragged to
                // (or none, when it did not change): once the drag ends the
                // slider shows the setting again.
                onPressedChanged: {
                    if (!pressed)
                        value = Qt.binding(function() { return settings.fov })
                }
            }
        }

        // The skin and the graphics quality.
        Column {
            x: 312
            y: 52
            width: 272
            spacing: 4

            Heading { text: qsTr("SETTINGS_SKIN") }
            Row {
                spacing: 4
                Choice {
                    objectName: "skinLightButton"
                    text: qsTr("SETTINGS_SKIN_LIGHT")
                    highlighted: settings.skin !== panel.darkSkin
                    onClicked: settings.skin = panel.lightSkin
                }
                Choice {
                    objectName: "skinDarkButton"
                    text: qsTr("SETTINGS_SKIN_DARK")
                    highlighted: settings.skin === panel.darkSkin
                    onClicked: settings.skin = panel.darkSkin
                }
            }

            Heading { text: qsTr("SETTINGS_GRAPHICS") }
            Row {
                spacing: 4
                Choice {
                    objectName: "qualityLowButton"
                    text: qsTr("SETTINGS_QUALITY_LOW")
                    highlighted: settings.graphicalQuality !== 1
                    onClicked: settings.graphicalQuality = 0
                }
                Choice {
                    objectName: "qualityHighButton"
                    text: qsTr("SETTINGS_QUALITY_HIGH")
                    highlighted: settings.graphicalQuality === 1
                    onClicked: settings.graphicalQuality = 1
                }
            }
            Button {
                id: advancedButton
                objectName: "advancedButton"
                width: 264
                height: 32
                focusPolicy: Qt.NoFocus
                checkable: true
                text: qsTr("SETTINGS_ADVANCED") + (checked ? " ▴" : " ▾")
            }
            Column {
                objectName: "advancedSettings"
                visible: advancedButton.checked
                spacing: 4
                CheckBox {
                    objectName: "celShadingCheck"
                    width: 264
                    focusPolicy: Qt.NoFocus
                    text: qsTr("SETTINGS_CEL_SHADING")
                    checked: settings.CELShading > 0
                    onToggled: {
                        settings.CELShading = checked ? 1 : 0
                        checked = Qt.binding(function() { return settings.CELShading > 0 })
                    }
                }
                SettingCheck {
                    objectName: "lightScatteringCheck"
                    setting: "lightScattering"
                    text: qsTr("SETTINGS_LIGHT_SCATTERING")
                }
                SettingCheck {
                    objectName: "ssaoCheck"
                    setting: "ssao"
                    text: qsTr("SETTINGS_SSAO")
                }
                Row {
                    spacing: 8
                    Label {
                        width: 128
                        height: 32
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("SETTINGS_SHADOWS")
                    }
                    SpinBox {
                        id: shadowsBox
                        objectName: "shadowsSpinBox"
                        width: 128
                        height: 32
                        focusPolicy: Qt.NoFocus
                        editable: false
                        from: 0
                        to: 8
                        value: settings.maxShadows
                        onValueModified: {
                            settings.maxShadows = value
                            value = Qt.binding(function() { return settings.maxShadows })
                        }
                    }
                }
                Label {
                    text: qsTr("SETTINGS_ANTI_ALIASING")
                }
                Row {
                    spacing: 4
                    Repeater {
                        model: [1, 2, 4, 8]
                        delegate: Choice {
                            objectName: "msaaButton" + modelData
                            width: 62
                            text: String(modelData)
                            highlighted: settings.nbMSAASamples === modelData
                            onClicked: settings.nbMSAASamples = modelData
                        }
                    }
                }
            }
        }

        // The textures the user imported from pictures.
        Column {
            id: texturesColumn
            x: 608
            y: 52
            width: 276
            spacing: 4

            Heading { text: qsTr("SETTINGS_MY_TEXTURES") }
            Button {
                objectName: "importTextureButton"
                width: 264
                height: 36
                focusPolicy: Qt.NoFocus
                text: qsTr("SETTINGS_IMPORT_TEXTURE")
                onClicked: {
                    picturePicker.pickFile()
                    picturePicker.visible = true
                }
            }
        }
        // Below the column, not in it: a column leaves out an empty flow,
        // and would not place it again once tiles fill it.
        Flow {
            objectName: "importedMaterials"
            x: texturesColumn.x
            anchors.top: texturesColumn.bottom
            anchors.topMargin: 8
            width: 276
            spacing: 4
            Repeater {
                model: panel.importedMaterials
                delegate: Rectangle {
                    objectName: "importedMaterialTile"
                    width: 88
                    height: 88
                    color: "#e6e6e6"
                    border.color: "#c8c8c8"
                    Image {
                        anchors.fill: parent
                        anchors.margins: 2
                        asynchronous: true
                        fillMode: Image.PreserveAspectCrop
                        sourceSize: Qt.size(84, 84)
                        source: skinManager.resolveURL(modelData.fileName)
                    }
                    Button {
                        objectName: "deleteTextureButton"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: 28
                        height: 28
                        padding: 0
                        focusPolicy: Qt.NoFocus
                        text: "✕"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("SETTINGS_DELETE_TEXTURE")
                        ToolTip.delay: 600
                        onClicked: {
                            deleteQuestion.textureId = modelData.id
                            deleteQuestion.visible = true
                        }
                    }
                }
            }
        }

        // The question before an imported texture goes.
        Rectangle {
            id: deleteQuestion
            objectName: "deleteTextureQuestion"
            property string textureId
            x: 608
            y: parent.height - height - 12
            width: 276
            height: 96
            visible: false
            color: "#ffffff"
            radius: 6
            border.color: "#c8c8c8"

            Label {
                x: 8
                y: 6
                width: parent.width - 16
                wrapMode: Text.WordWrap
                text: qsTr("SETTINGS_DELETE_TEXTURE_QUESTION")
            }
            Button {
                objectName: "deleteTextureConfirmButton"
                x: 8
                y: 48
                width: 126
                height: 40
                focusPolicy: Qt.NoFocus
                text: qsTr("PLAN_EDITOR_YES")
                onClicked: {
                    deleteQuestion.visible = false
                    textureImporter.deleteTexture(deleteQuestion.textureId)
                }
            }
            Button {
                objectName: "deleteTextureCancelButton"
                x: 142
                y: 48
                width: 126
                height: 40
                focusPolicy: Qt.NoFocus
                text: qsTr("PLAN_EDITOR_NO")
                onClicked: deleteQuestion.visible = false
            }
        }
    }

    // A section's title.
    component Heading: Label {
        topPadding: 6
        font.bold: true
    }

    // One of a few values of a setting; the current one is highlighted.
    component Choice: Button {
        width: 130
        height: 36
        focusPolicy: Qt.NoFocus
    }

    // A setting that is on or off, named by its property of "settings". The
    // setting may refuse the value clicked without telling (nothing changed):
    // after each click the box is bound to the setting again, which reads it.
    component SettingCheck: CheckBox {
        property string setting
        width: 264
        focusPolicy: Qt.NoFocus
        checked: settings[setting]
        onToggled: {
            settings[setting] = checked
            checked = Qt.binding(function() { return settings[setting] })
        }
    }

    ObjectsDB {
        id: catalogue
    }

    // The picture to import: the platform's picker, for pictures only.
    CbxFileDialog {
        id: picturePicker
        onAccepted: {
            visible = false
            textureImporter.importTexture(filePath, 0)
        }
        onRejected: visible = false
    }

    Connections {
        target: textureImporter
        function onFileImported() { panel.refreshImportedMaterials() }
        function onFileDeleted() { panel.refreshImportedMaterials() }
    }

    Component.onCompleted: refreshImportedMaterials()
}
