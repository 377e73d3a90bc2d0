import QtQuick 2.15
import QtQuick.Controls 2.15

// The projects: a grid of the user's projects and folders as the projects'
// list gives them, with the open folder's projects after its row. A tile
// opens its project or its folder; a right click or a long press selects
// it, and the selection may be renamed, copied or deleted. Project tiles
// dragged onto a folder go into it, onto another project make a folder of
// both. Everything the grid shows comes from "projectsModel", everything it
// does goes to "projectManager".
Item {
    id: screen
    objectName: "projectsScreen"
    visible: !projectManager.hasCurrentProject
    // Told in the log, for whoever drives the program from outside.
    onVisibleChanged: {
        if (visible)
            console.log("Projects screen shown")
        else if (picking)
            picking.forceActiveFocus()
    }
    Component.onCompleted: {
        if (visible)
            console.log("Projects screen shown")
    }

    readonly property bool folderOpen: projectManager.projectsCurrentPath !== ""
    // The name of the entry selected last, which a rename starts from.
    property string selectedName: ""
    // The item that takes the view's keyboard: it gets it back when a
    // project opens, so that the editor's shortcuts work at once.
    property Item picking

    // A name typed in the dialog, for the selected entry or for the folder
    // the last drop made; the tiles concerned take it.
    signal renameSelected(string name)
    signal renameNewElement(string name)
    // The online gallery is asked for; the window opens it over the screen.
    signal galleryRequested()

    // The grid's clicks never reach the plan below, nor does the pointer's
    // hovering (the editor's buttons would show their tips through).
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
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    component BarButton: Button {
        width: 120
        height: 40
        focusPolicy: Qt.NoFocus
    }

    // The bar: new folder, import, about, the gallery, the order and the
    // search.
    Panel {
        x: 8
        y: 8
        width: parent.width - 16
        height: 48

        Label {
            x: 12
            y: 4
            width: 108
            height: 40
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.bold: true
            text: application.productTitle
        }
        BarButton {
            objectName: "newFolderButton"
            x: 132
            y: 4
            text: qsTr("PROJECTS_SCREEN_NEW_FOLDER")
            onClicked: nameDialog.ask("folder", qsTr("PROJECTS_MENU_NEW_DIRECTORY_DEFAULT_NAME"))
        }
        BarButton {
            objectName: "importButton"
            x: 260
            y: 4
            text: qsTr("PROJECTS_SCREEN_IMPORT")
            onClicked: application.importCblkProject()
        }
        BarButton {
            objectName: "aboutButton"
            x: 388
            y: 4
            text: qsTr("PROJECTS_SCREEN_ABOUT")
            onClicked: about.visible = true
        }
        // Offered where the program can show web pages.
        Button {
            objectName: "galleryButton"
            x: 516
            y: 4
            width: 56
            height: 40
            visible: application.isWebViewAvailable()
            padding: 6
            focusPolicy: Qt.NoFocus
            display: AbstractButton.IconOnly
            icon.source: "images/gallery.svg"
            icon.color: "transparent"
            icon.width: 28
            icon.height: 28
            ToolTip.visible: hovered
            ToolTip.text: qsTr("PROJECTS_SCREEN_GALLERY")
            ToolTip.delay: 600
            onClicked: screen.galleryRequested()
        }
        ComboBox {
            id: sortSelector
            objectName: "sortSelector"
            x: 580
            y: 4
            width: 180
            height: 40
            focusPolicy: Qt.NoFocus
            // The list's four orders, in the wrapper's numbering.
            model: [qsTr("PROJECTS_SCREEN_SORT_OLDEST"), qsTr("PROJECTS_SCREEN_SORT_NEWEST"),
                    qsTr("PROJECTS_SCREEN_SORT_NAME"), qsTr("PROJECTS_SCREEN_SORT_NAME_REVERSED")]
            currentIndex: projectManager.sorting
            onActivated: function(chosen) { projectManager.sorting = chosen }
            // The list's entries, named for whoever drives the screen.
            delegate: ItemDelegate {
                objectName: "sortChoice" + index
                width: parent ? parent.width : 180
                text: modelData
                font.weight: sortSelector.currentIndex === index ? Font.DemiBold : Font.Normal
                highlighted: sortSelector.highlightedIndex === index
                hoverEnabled: sortSelector.hoverEnabled
            }
        }
        TextField {
            objectName: "searchField"
            x: 772
            y: 4
            width: parent.width - 784
            height: 40
            placeholderText: qsTr("PROJECTS_SCREEN_SEARCH")
            selectByMouse: true
            onTextChanged: projectManager.filterModel(text)
        }
    }

    // What may be done with the selection, and where the open folder is.
    Panel {
        x: 8
        y: 64
        width: parent.width - 16
        height: 48

        Row {
            x: 4
            y: 4
            spacing: 8
            visible: projectManager.hasSelection
            BarButton {
                objectName: "renameButton"
                text: qsTr("PROJECTS_SCREEN_RENAME")
                onClicked: nameDialog.ask("rename", screen.selectedName)
            }
            BarButton {
                objectName: "duplicateButton"
                text: qsTr("PROJECTS_SCREEN_DUPLICATE")
                onClicked: projectManager.duplicateSelection()
            }
            BarButton {
                objectName: "deleteButton"
                text: qsTr("PROJECTS_SCREEN_DELETE")
                onClicked: deleteQuestion.visible = true
            }
            BarButton {
                objectName: "clearSelectionButton"
                text: qsTr("PROJECTS_SCREEN_CLEAR_SELECTION")
                onClicked: projectManager.resetSelection()
            }
        }
        Label {
            objectName: "folderPathLabel"
            x: 520
            y: 4
            width: parent.width - 532
            height: 40
            visible: screen.folderOpen
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            text: "/" + projectManager.projectsCurrentPath
        }
    }

    // The tiles, two a row as the list lays them out: its head is the tile
    // of a new project, or the way back while a folder is open; blanks pad
    // the open folder's block.
    GridView {
        id: grid
        objectName: "projectsGrid"
        x: 8
        y: 120
        width: parent.width - 16
        height: parent.height - 128
        clip: true
        cellWidth: width / 2
        cellHeight: 140
        model: projectsModel
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: tile
            readonly property string tileKey: model.key
            readonly property bool tileIsDirectory: model.isDirectory
            readonly property bool isHead: tileIsDirectory && tileKey === ""
            readonly property bool isBlank: !tileIsDirectory && tileKey === ""
            property bool dragged: false
            // Where the tile was pressed, in its own coordinates.
            property real pressX: 0
            property real pressY: 0
            objectName: isHead ? "headTile" : isBlank ? "" : (tileIsDirectory ? "folderTile_" : "projectTile_") + model.name
            width: grid.cellWidth
            height: grid.cellHeight
            z: dragged ? 10 : 0

            Rectangle {
                id: card
                width: tile.width - 8
                height: tile.height - 8
                x: 4
                y: 4
                visible: !tile.isBlank
                radius: 6
                color: model.selected ? "#cfe2ff" : "white"
                border.color: model.selected ? "#2f6fd0" : "#c8c8c8"
                border.width: 2

                Image {
                    x: 8
                    y: 8
                    width: 160
                    height: 116
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    asynchronous: false
                    source: tile.isBlank ? ""
                            : tile.isHead ? (screen.folderOpen ? "images/project_back.svg" : "images/project_new.svg")
                            : tile.tileIsDirectory ? "images/" + model.thumbnailPath : model.thumbnailPath
                    sourceSize.width: 160
                    sourceSize.height: 116
                }
                Label {
                    x: 180
                    y: 24
                    width: parent.width - 188
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    text: tile.isHead ? qsTr(screen.folderOpen ? "PROJECTS_SCREEN_BACK" : "PROJECTS_SCREEN_NEW_PROJECT")
                          : tile.isBlank ? "" : model.name
                }
                Label {
                    x: 180
                    y: 60
                    width: parent.width - 188
                    visible: !tile.isHead && !tile.isBlank && !tile.tileIsDirectory
                    // A project that failed to open says so in place of its date.
                    color: model.isDamaged ? "#c0392b" : "#606060"
                    text: !visible ? "" : model.isDamaged ? qsTr("PROJECTS_SCREEN_DAMAGED")
                          : Qt.formatDateTime(model.lastModificationDate, Qt.DefaultLocaleShortDate)
                }
            }

            MouseArea {
                id: tileMouse
                anchors.fill: parent
                enabled: !tile.isBlank
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                // Only projects move; the card follows the pointer.
                drag.target: !tile.isHead && !tile.tileIsDirectory ? card : null
                drag.threshold: 12
                drag.onActiveChanged: {
                    if (drag.active) {
                        tile.dragged = true
                        projectManager.isDragging = true
                    }
                }
                onPressed: function(mouse) {
                    tile.dragged = false
                    tile.pressX = mouse.x
                    tile.pressY = mouse.y
                }
                onPressAndHold: {
                    if (!tile.dragged && !tile.isHead)
                        model.selected = !model.selected
                }
                onReleased: function(mouse) {
                    // The area starts a drag at the second move past its
                    // threshold. A busy program gets the pointer's moves
                    // merged into one, and a drag whose only move came
                    // with the release is a drag all the same.
                    if (!tile.dragged && drag.target
                            && (Math.abs(mouse.x - tile.pressX) > drag.threshold
                                || Math.abs(mouse.y - tile.pressY) > drag.threshold))
                        tile.dragged = true
                    if (!tile.dragged)
                        return
                    const point = mapToItem(grid.contentItem, mouse.x, mouse.y)
                    const target = grid.itemAt(point.x, point.y)
                    card.x = 4
                    card.y = 4
                    projectManager.isDragging = false
                    if (!target || target === tile || target.isBlank)
                        return
                    // A folder (or the way back to the top) takes the
                    // project in; another project makes a folder of both.
                    if (target.tileIsDirectory)
                        projectManager.projectMoveToAnother(target.tileKey, tile.tileKey)
                    else
                        projectManager.projectDropOnAnother(tile.tileKey, target.tileKey)
                }
                onClicked: function(mouse) {
                    if (tile.dragged)
                        return
                    if (mouse.button === Qt.RightButton) {
                        if (!tile.isHead)
                            model.selected = !model.selected
                    } else if (tile.isHead) {
                        // Writing the open folder's key closes it.
                        if (screen.folderOpen)
                            projectManager.projectsCurrentPath = projectManager.projectsCurrentPath
                        else
                            nameDialog.ask("project", projectManager.findNonExistingNameForProject(qsTr("PLAN_EDITOR_NEW_PROJECT")))
                    } else if (tile.tileIsDirectory) {
                        projectManager.projectsCurrentPath = tile.tileKey
                    } else {
                        projectManager.setCurrentProject(tile.tileKey)
                    }
                }
            }

            // The card's own menu, over the tile's mouse area.
            ProjectCardMenuButton {
                objectName: "cardMenuButton"
                x: tile.width - width - 12
                y: 12
                visible: !tile.isHead && !tile.isBlank && !tile.dragged
                onOpening: {
                    if (!model.selected) {
                        projectManager.resetSelection()
                        model.selected = true
                    }
                }
                onRenameChosen: nameDialog.ask("rename", model.name)
                onDuplicateChosen: projectManager.duplicateSelection()
                onDeleteChosen: deleteQuestion.visible = true
                onDeselectChosen: projectManager.resetSelection()
            }

            // The name the rename dialog starts from: the entry selected last,
            // under its new name once renamed.
            readonly property bool tileSelected: !isHead && !isBlank && model.selected
            readonly property string tileName: isHead || isBlank ? "" : model.name
            onTileSelectedChanged: {
                if (tileSelected)
                    screen.selectedName = model.name
            }
            onTileNameChanged: {
                if (tileSelected)
                    screen.selectedName = tileName
            }
            Component.onCompleted: {
                if (tileSelected)
                    screen.selectedName = model.name
            }

            Connections {
                target: screen
                function onRenameSelected(name) {
                    if (model.selected)
                        model.name = name
                }
                function onRenameNewElement(name) {
                    if (index === projectManager.indexOfNewElement)
                        model.name = name
                }
            }
        }
    }

    Label {
        objectName: "noProjectLabel"
        anchors.centerIn: grid
        visible: grid.count <= 1
        font.pixelSize: 18
        color: "#606060"
        text: qsTr("PROJECTS_SCREEN_NO_PROJECT")
    }

    // The folder a drop of one project on another made asks for its name.
    Connections {
        target: projectManager
        function onRenameNewDirectoryPopUpChanged() {
            if (projectManager.renameNewDirectoryPopUp)
                nameDialog.ask("newFolder", qsTr("PROJECTS_MENU_NEW_DIRECTORY_DEFAULT_NAME"))
        }
    }

    // A name: of a new project (which opens), of a new folder, or the new
    // name of the selection or of a folder a drop made. A refused new
    // project keeps the dialog open with the reason.
    Panel {
        id: nameDialog
        objectName: "nameDialog"
        property string purpose: ""
        anchors.centerIn: parent
        width: 400
        height: 164
        visible: false
        z: 20

        function ask(purposeValue, name) {
            console.log("Projects screen asks for a name: " + purposeValue)
            purpose = purposeValue
            error.text = ""
            nameField.text = name
            visible = true
            nameField.selectAll()
            nameField.forceActiveFocus()
        }
        function close() {
            visible = false
            if (purpose === "newFolder")
                projectManager.renameNewDirectoryPopUp = false
        }
        function accept() {
            const name = nameField.text
            if (purpose === "project") {
                const code = projectManager.createNewProjectAsCurrent(name)
                if (!projectManager.hasCurrentProject) {
                    error.text = qsTr(code === -2 ? "PROJECTS_MENU_CREATE_ERROR_ALREADY_EXIST"
                                      : code === -4 ? "PROJECTS_MENU_ERROR_NAME_TOO_LONG"
                                      : code === -1 ? "PROJECTS_MENU_ERROR_WRONG_NAME" : "TEXT_ERROR")
                    return
                }
            } else if (purpose === "folder") {
                projectManager.createNewDirectory(name)
            } else if (purpose === "rename") {
                screen.renameSelected(name)
            } else if (purpose === "newFolder") {
                screen.renameNewElement(name)
            }
            close()
        }

        Label {
            x: 12
            y: 8
            text: qsTr(nameDialog.purpose === "project" ? "PROJECTS_SCREEN_NEW_PROJECT"
                       : nameDialog.purpose === "folder" ? "PROJECTS_SCREEN_NEW_FOLDER" : "PROJECTS_SCREEN_RENAME")
            font.bold: true
        }
        TextField {
            id: nameField
            objectName: "nameDialogField"
            x: 12
            y: 32
            width: parent.width - 24
            height: 40
            selectByMouse: true
            onAccepted: nameDialog.accept()
            Keys.onEscapePressed: nameDialog.close()
        }
        Label {
            id: error
            objectName: "nameDialogError"
            x: 12
            y: 76
            width: parent.width - 24
            height: 32
            color: "#c0392b"
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            font.pixelSize: 11
        }
        Button {
            objectName: "nameDialogConfirmButton"
            x: 12
            y: 116
            width: 182
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PROJECTS_SCREEN_OK")
            onClicked: nameDialog.accept()
        }
        Button {
            objectName: "nameDialogCancelButton"
            x: 206
            y: 116
            width: 182
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PLAN_EDITOR_NO")
            onClicked: nameDialog.close()
        }
    }

    // The question before the selection goes.
    Panel {
        id: deleteQuestion
        objectName: "deleteQuestion"
        anchors.centerIn: parent
        width: 400
        height: 104
        visible: false
        z: 20

        Label {
            x: 12
            y: 8
            width: parent.width - 24
            wrapMode: Text.WordWrap
            text: qsTr("PROJECTS_SCREEN_DELETE_QUESTION")
        }
        Button {
            objectName: "deleteConfirmButton"
            x: 12
            y: 56
            width: 182
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PLAN_EDITOR_YES")
            onClicked: {
                deleteQuestion.visible = false
                projectManager.deleteSelection()
            }
        }
        Button {
            objectName: "deleteCancelButton"
            x: 206
            y: 56
            width: 182
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PLAN_EDITOR_NO")
            onClicked: deleteQuestion.visible = false
        }
    }

    // The product, its version and the licences of what it is made with.
    Panel {
        id: about
        objectName: "aboutPanel"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 640)
        height: parent.height - 64
        visible: false
        z: 20

        Label {
            x: 12
            y: 8
            font.bold: true
            font.pixelSize: 18
            text: application.productTitle + " " + application.versionName
        }
        ScrollView {
            x: 12
            y: 40
            width: parent.width - 24
            height: parent.height - 100
            clip: true
            Label {
                objectName: "licencesText"
                text: about.visible ? localizer.getLicenses() : ""
                font.pixelSize: 11
            }
        }
        Button {
            objectName: "aboutCloseButton"
            x: parent.width - 132
            y: parent.height - 52
            width: 120
            height: 40
            focusPolicy: Qt.NoFocus
            text: qsTr("PROJECTS_SCREEN_CLOSE")
            onClicked: about.visible = false
        }
    }
}
