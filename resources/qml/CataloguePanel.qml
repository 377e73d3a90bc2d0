import QtQuick 2.15
import QtQuick.Controls 2.15
import BrowserState 1.0
import DragData 1.0
import ObjectsDB 1.0
import ObjectPreviewItem 1.0

// The catalogue through which the user furnishes the house: the browser the
// application selected (doors and windows, furniture or materials), its
// categories as tiles, the items of the open one, a search, the recently
// used items and the favourite materials. An item is dragged out of the
// panel onto the view, which places the object or paints the surface under
// the pointer; a drop on the panel, or Escape, cancels the drag.
Item {
    id: panel
    objectName: "cataloguePanel"

    // The plan editor: the view's input item and the way back to it.
    property Item editor
    readonly property Item picking: editor ? editor.picking : null

    readonly property int browser: application.selectedBrowser
    readonly property bool materials: browser === BrowserState.BrowserStateMaterials
    readonly property bool joineries: browser === BrowserState.BrowserStateJoineries
    // The browser's root category; furniture is every object outside the
    // doors and windows, which have a browser of their own.
    readonly property string rootCategory: materials ? "materials" : joineries ? "joineries" : "objects"
    // The categories opened from the root, the last one shown.
    property var path: []
    readonly property string currentCategory: path.length > 0 ? path[path.length - 1] : rootCategory
    readonly property string searchText: searchField.text.trim()
    readonly property bool searching: searchText.length > 0
    // Bumped after every drop: the recent items are read again then.
    property int drops: 0
    // The category whose tiles the panel shows (the browser's root at
    // first), told in the log once the window shows it, for whoever drives
    // the program from outside: the frame swapped after the change draws it.
    property string untoldCategory: currentCategory
    onCurrentCategoryChanged: untoldCategory = currentCategory
    Connections {
        target: panel.untoldCategory !== "" ? application : null
        function onFrameSwappedCountChanged() {
            console.log("Catalogue shown: " + panel.untoldCategory)
            panel.untoldCategory = ""
        }
    }

    ObjectsDB {
        id: catalogue
    }

    // What the pointer drags, and its state.
    DragData {
        id: dragData
    }
    property bool dragging: false
    property bool overView: false

    // The categories below the current one (none while searching).
    readonly property var subCategories: {
        if (searching)
            return []
        var found = catalogue.getSubCategories(currentCategory)
        if (path.length === 0 && !materials && !joineries)
            found = found.filter(function(category) { return category.id !== "joineries" })
        return found
    }

    // The items shown under the categories.
    readonly property var items: {
        var changed = catalogue.materialsChanged && application.favoritesMaterials
        if (searching)
            return materials ? catalogue.getMaterialsBySearch(searchText, rootCategory)
                             : catalogue.getObjectsBySearch(searchText, rootCategory)
        if (path.length === 0)
            return []
        if (materials) {
            if (currentCategory === "FavoritesMaterials")
                return application.getFavoritesMaterials()
            if (currentCategory === "ImportedMaterials")
                return catalogue.getImportedMaterials()
            return catalogue.getMaterials(currentCategory)
        }
        return catalogue.getObjectsFromCategory(currentCategory)
    }

    // The recently used items, at the root.
    readonly property var recentItems: {
        var dropped = drops
        if (searching || path.length > 0)
            return []
        if (materials)
            return catalogue.getMaterialsByIds(application.materialHistory)
        return catalogue.getObjectsByIds(joineries ? application.joineryHistory : application.objectHistory)
    }

    // The favourite materials, at the materials' root.
    readonly property var favoriteItems: materials && !searching && path.length === 0 && application.favoritesMaterials
                                         ? application.getFavoritesMaterials() : []

    function giveFocusBack() {
        if (editor)
            editor.giveFocusBack()
    }

    function openCategory(category) {
        category.setIsOld()
        var opened = path.slice()
        opened.push(category.id)
        path = opened
    }

    function goBack() {
        path = path.slice(0, path.length - 1)
    }

    // A picture's URL when the file is there, else "" (the tile shows its
    // title alone).
    function pictureUrl(location) {
        if (!location || !application.hasPicture(location))
            return ""
        return location.indexOf("file:") === 0 ? location : "file://" + location
    }

    // The drag's kind for the view's input item.
    function viewDataType() {
        return dragData.type === "material" ? "Material" : "Object"
    }

    // The view's part of the window: everywhere outside the panel's box.
    function isOverView(x, y) {
        return picking !== null && x >= 0 && y >= 0 && x < picking.width && y < picking.height
               && !box.contains(box.mapFromItem(picking, x, y))
    }

    function startDrag(kind, item, area, x, y) {
        dragData.type = kind
        dragData.data = item
        dragging = true
        overView = false
        ghost.text = item.title !== undefined ? item.title : item.id
        dragKeys.forceActiveFocus()
        moveDrag(area, x, y)
    }

    // The pointer at (x, y) of the area: the view is told when the drag
    // enters it, moves over it and leaves it, in window coordinates.
    function moveDrag(area, x, y) {
        if (!dragging || !picking)
            return
        var at = area.mapToItem(picking, x, y)
        ghost.x = at.x - ghost.width / 2
        ghost.y = at.y - ghost.height / 2
        var over = isOverView(at.x, at.y)
        if (over && !overView)
            picking.enterDrag(viewDataType(), dragData.data, at.x, at.y)
        else if (over)
            picking.moveDrag(viewDataType(), dragData.data, at.x, at.y)
        else if (overView)
            picking.exitDrag(viewDataType(), dragData.data, at.x, at.y)
        overView = over
    }

    // Released over the view, the item lands there, even when no move over
    // the view came before the release (a busy machine merges the pointer's
    // moves); anywhere else the drag is cancelled.
    function endDrag(area, x, y) {
        if (!dragging || !picking)
            return
        var at = area.mapToItem(picking, x, y)
        if (isOverView(at.x, at.y)) {
            if (!overView)
                picking.enterDrag(viewDataType(), dragData.data, at.x, at.y)
            picking.dropDrag(viewDataType(), dragData.data, at.x, at.y)
            drops += 1
        } else {
            if (overView)
                picking.exitDrag(viewDataType(), dragData.data, at.x, at.y)
            application.abortDrag()
        }
        finishDrag()
    }

    function cancelDrag() {
        if (!dragging)
            return
        application.abortDrag()
        finishDrag()
    }

    function finishDrag() {
        dragging = false
        overView = false
        giveFocusBack()
    }

    // Holds the keyboard during a drag, for Escape.
    Item {
        id: dragKeys
        objectName: "catalogueDragKeys"
        Keys.onEscapePressed: panel.cancelDrag()
    }

    // The dragged item's name under the pointer, over the whole editor.
    Label {
        id: ghost
        parent: panel.editor ? panel.editor : panel
        visible: panel.dragging
        z: 100
        padding: 6
        color: "white"
        background: Rectangle { color: "#c02f6fd0"; radius: 4 }
    }

    // The hovered object turning, beside the panel. It draws below the
    // user interface, so nothing of the panel covers it.
    property QtObject hoveredObject: null
    Item {
        x: box.x - 152
        y: box.y
        width: 144
        height: 120
        visible: panel.hoveredObject !== null && !panel.dragging && !panel.materials
        ObjectPreviewItem {
            id: preview
            objectName: "cataloguePreview"
            anchors.fill: parent
        }
    }
    onHoveredObjectChanged: {
        if (hoveredObject !== null && !materials)
            preview.thumbnailClicked("Object", hoveredObject)
    }

    // One tile: the picture (or the title alone), the title, the "new"
    // badge; a material's tint and its star.
    component Tile: Rectangle {
        id: tile
        property QtObject entry
        property string kind        // "category", "object", "material", "back"
        property string picture
        property string title
        property bool isNew: false
        readonly property bool draggable: kind === "object" || kind === "material"
        signal opened()
        width: 88
        height: 100
        radius: 4
        color: area.containsMouse ? "#dce8fb" : "#ffffff"
        border.color: "#c8c8c8"

        Rectangle {
            id: swatch
            x: 6
            y: 4
            width: 76
            height: 60
            radius: 3
            color: tile.kind === "material" && tile.entry ? tile.entry.overlayColor : "#eef0f2"
            Image {
                id: pictureImage
                anchors.fill: parent
                anchors.margins: 2
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(76, 60)
                source: tile.picture
                opacity: tile.kind === "material" ? 0.8 : 1
                visible: tile.picture !== ""
            }
            // A category or an object whose picture is missing or does not
            // load shows a neutral one rather than an empty tile.
            Image {
                objectName: "catalogueNoPicture"
                anchors.centerIn: parent
                width: 40
                height: 40
                sourceSize: Qt.size(40, 40)
                source: "images/catalogue_no_picture.svg"
                visible: (tile.kind === "category" || tile.kind === "object")
                         && (tile.picture === "" || pictureImage.status === Image.Error)
            }
            Label {
                anchors.centerIn: parent
                visible: tile.kind === "back"
                text: "\u2190"
                font.pixelSize: 28
            }
        }
        Label {
            x: 4
            y: 66
            width: parent.width - 8
            height: 32
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font.pixelSize: 11
            text: tile.title
        }
        Label {
            objectName: "catalogueNewBadge"
            x: 2
            y: 2
            visible: tile.isNew
            text: qsTr("CATALOGUE_NEW")
            color: "white"
            font.pixelSize: 10
            padding: 2
            background: Rectangle { color: "#d04040"; radius: 3 }
        }

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            property point pressedAt
            property bool moved: false
            onPressed: {
                pressedAt = Qt.point(mouse.x, mouse.y)
                moved = false
            }
            onPositionChanged: {
                if (!pressed || !tile.draggable)
                    return
                if (!moved && !panel.dragging
                        && Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) > 8) {
                    moved = true
                    panel.startDrag(tile.kind, tile.entry, area, mouse.x, mouse.y)
                } else if (moved) {
                    panel.moveDrag(area, mouse.x, mouse.y)
                }
            }
            onReleased: {
                if (moved)
                    panel.endDrag(area, mouse.x, mouse.y)
                else if (containsMouse)
                    tile.opened()
                moved = false
            }
            onCanceled: {
                if (moved)
                    panel.cancelDrag()
                moved = false
            }
            onContainsMouseChanged: {
                if (tile.kind === "object")
                    panel.hoveredObject = containsMouse ? tile.entry : (panel.hoveredObject === tile.entry ? null : panel.hoveredObject)
            }
        }

        // A material's star: a favourite in this colour, or not.
        Rectangle {
            objectName: "catalogueStar"
            visible: tile.kind === "material"
            readonly property bool favourite: tile.kind === "material" && tile.entry !== null
                                              && application.favoritesMaterials
                                              && application.isFavoriteMaterial(tile.entry.id, tile.entry.overlayColor)
            x: parent.width - width - 2
            y: 2
            width: 22
            height: 22
            radius: 11
            color: "#e0ffffff"
            Label {
                anchors.centerIn: parent
                text: parent.favourite ? "\u2605" : "\u2606"
                color: parent.favourite ? "#e0a000" : "#606060"
                font.pixelSize: 16
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (parent.favourite)
                        application.removeFavoriteMaterial(tile.entry.id, tile.entry.overlayColor)
                    else
                        application.addFavoriteMaterial(tile.entry.id, tile.entry.overlayColor,
                                                        tile.entry.overlayColorIndexes)
                }
            }
        }
    }

    // A row title.
    component RowTitle: Label {
        width: parent ? parent.width : 0
        font.bold: true
        font.pixelSize: 12
        topPadding: 4
    }

    // The panel's box at the window's right edge, away from the plan's
    // middle.
    Rectangle {
        id: box
        objectName: "catalogueBox"
        x: 0
        y: 0
        width: panel.width
        height: panel.height
        color: "#f2ffffff"
        radius: 6
        border.color: "#c8c8c8"
        // Keeps clicks and wheel turns from the view below.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }

        Label {
            objectName: "catalogueTitle"
            x: 10
            y: 8
            width: parent.width - 56
            height: 28
            verticalAlignment: Text.AlignVCenter
            font.bold: true
            elide: Text.ElideRight
            text: panel.materials ? qsTr("CATALOGUE_MATERIALS")
                                  : panel.joineries ? qsTr("CATALOGUE_JOINERIES") : qsTr("CATALOGUE_FURNITURE")
        }
        Button {
            objectName: "catalogueCloseButton"
            x: parent.width - 44
            y: 6
            width: 36
            height: 32
            focusPolicy: Qt.NoFocus
            text: "\u2715"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("CATALOGUE_CLOSE")
            ToolTip.delay: 600
            onClicked: {
                application.selectedBrowser = BrowserState.BrowserStateNone
                panel.giveFocusBack()
            }
        }

        TextField {
            id: searchField
            objectName: "catalogueSearchField"
            x: 8
            y: 42
            width: parent.width - 16
            height: 32
            selectByMouse: true
            placeholderText: qsTr("CATALOGUE_SEARCH")
            Keys.onEscapePressed: {
                text = ""
                panel.giveFocusBack()
            }
            onAccepted: panel.giveFocusBack()
        }

        // The tags that complete the search, under the field.
        Flow {
            id: suggestions
            objectName: "catalogueSuggestions"
            x: 8
            y: 78
            width: parent.width - 16
            spacing: 4
            visible: panel.searching
            Repeater {
                model: panel.searching && !panel.materials
                       ? catalogue.getTagCompletion(panel.searchText).filter(function(tag) { return tag !== "" }) : []
                delegate: Button {
                    height: 24
                    focusPolicy: Qt.NoFocus
                    font.pixelSize: 11
                    text: modelData
                    onClicked: searchField.text = modelData
                }
            }
        }

        Flickable {
            id: content
            objectName: "catalogueContent"
            x: 8
            y: suggestions.visible && suggestions.height > 0 ? suggestions.y + suggestions.height + 4 : 80
            width: parent.width - 16
            height: parent.height - y - 8
            clip: true
            contentWidth: width
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: !panel.dragging
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: content.width
                spacing: 4

                RowTitle {
                    visible: panel.favoriteItems.length > 0
                    text: qsTr("CATALOGUE_FAVORITES")
                }
                Flow {
                    objectName: "catalogueFavorites"
                    width: column.width
                    spacing: 4
                    Repeater {
                        model: panel.favoriteItems
                        delegate: Tile {
                            objectName: "catalogueFavoriteTile"
                            entry: modelData
                            kind: "material"
                            picture: panel.pictureUrl(modelData.fileName)
                            title: modelData.id
                        }
                    }
                }

                RowTitle {
                    visible: panel.recentItems.length > 0
                    text: qsTr("CATALOGUE_RECENT")
                }
                Flow {
                    objectName: "catalogueRecent"
                    width: column.width
                    spacing: 4
                    Repeater {
                        model: panel.recentItems
                        delegate: Tile {
                            objectName: "catalogueRecentTile"
                            entry: modelData
                            kind: panel.materials ? "material" : "object"
                            picture: panel.pictureUrl(panel.materials ? modelData.fileName : modelData.thumbnail)
                            title: panel.materials ? modelData.id : modelData.title
                        }
                    }
                }

                RowTitle {
                    visible: panel.path.length > 0 || panel.subCategories.length > 0
                    text: panel.path.length > 0 ? panel.path.map(function(id) {
                        var category = catalogue.getCategoryById(id)
                        return category ? category.title : id
                    }).join(" / ") : qsTr("CATALOGUE_CATEGORIES")
                }
                Flow {
                    objectName: "catalogueCategories"
                    width: column.width
                    spacing: 4
                    Tile {
                        objectName: "catalogueBackTile"
                        visible: panel.path.length > 0 && !panel.searching
                        kind: "back"
                        title: qsTr("CATALOGUE_BACK")
                        onOpened: panel.goBack()
                    }
                    Repeater {
                        model: panel.subCategories
                        delegate: Tile {
                            objectName: "catalogueCategoryTile"
                            entry: modelData
                            kind: "category"
                            picture: panel.pictureUrl(skinManager.resolveURL(modelData.thumbnail))
                            title: modelData.title
                            isNew: modelData.isNew
                            onOpened: panel.openCategory(modelData)
                        }
                    }
                }

                Flow {
                    objectName: "catalogueItems"
                    width: column.width
                    spacing: 4
                    Repeater {
                        model: panel.items
                        delegate: Tile {
                            objectName: panel.materials ? "catalogueMaterialTile" : "catalogueObjectTile"
                            entry: modelData
                            kind: panel.materials ? "material" : "object"
                            picture: panel.pictureUrl(panel.materials ? modelData.fileName : modelData.thumbnail)
                            title: panel.materials ? modelData.id
                                                   : modelData.title + (modelData.locatedDimensions !== ""
                                                                        ? "\n" + modelData.locatedDimensions : "")
                            isNew: !panel.materials && modelData.isNew
                        }
                    }
                }
                Label {
                    objectName: "catalogueNoResult"
                    visible: panel.searching && panel.items.length === 0
                    text: qsTr("CATALOGUE_NO_RESULT")
                }
            }
        }
    }
}
