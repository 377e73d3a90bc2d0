import QtQuick 2.15
import RenderItem 1.0
import InputItem 1.0

// The window's content: the engine's view with the item that takes the
// mouse and the keyboard above it, and the plan editor over both.
Item {
    id: root

    // The views ("plan", "3D") entered since the last frame the window
    // swapped: each is told ready with the next one.
    property var viewsAwaitingAFrame: []

    // The settings, the skin and the translations exist before this file
    // loads, and so does the catalogue updater's face, which answers that the
    // online catalogue is not available; the log lines say each answers. The
    // projects come with the engine.
    Component.onCompleted: {
        console.log("Online database ready, available: " + onlineDatabase.isAvailable())
        console.log("Settings ready, skin: " + settings.skin + ", skin manager: "
                    + typeof skinManager + ", translated: " + qsTr("TEXT_ERROR"))
        // Asked by an object of its own: a name this file looks up in vain
        // would make every context property the engine's set-up adds
        // evaluate this file's bindings again, and the plan editor would
        // load before the objects it uses exist.
        var probe = Qt.createQmlObject("import QtQml 2.15\nQtObject {\n"
                                       + "    Component.onCompleted: console.log(\"Projects before the engine: \""
                                       + " + typeof projectManager + \" \" + typeof projectsModel)\n}",
                                       root, "ProjectsProbe")
        probe.destroy()
    }

    Scene3D {
        anchors.fill: parent
    }

    Scene3DPicking {
        id: picking
        anchors.fill: parent
        focus: true
    }

    // The editor's controls need the engine's objects: they come with it.
    Loader {
        id: planEditor
        objectName: "planEditorLoader"
        anchors.fill: parent
        active: application.initialized
        visible: !printOrder.shown
        source: "PlanEditor.qml"
        onLoaded: {
            item.picking = picking
            item.publishRequested.connect(function() { gallery.purpose = "publish" })
            item.print3DRequested.connect(function() { printOrder.shown = true })
        }
    }

    // The 3D-print order in the editor's place while it is open; closed, it
    // is let go.
    Loader {
        id: printOrder
        objectName: "printOrderLoader"
        property bool shown: false
        anchors.fill: parent
        active: shown
        source: "PrintOrder.qml"
        onLoaded: {
            item.closed.connect(function() {
                printOrder.shown = false
                picking.forceActiveFocus()
            })
            item.open()
        }
    }

    // The projects, over the editor while no project is open.
    Loader {
        id: projectsScreen
        objectName: "projectsScreenLoader"
        anchors.fill: parent
        active: application.initialized
        source: "ProjectsScreen.qml"
        onLoaded: {
            item.picking = picking
            item.galleryRequested.connect(function() { gallery.purpose = "gallery" })
        }
    }

    // The online gallery over everything while it is open: its start page
    // asked from the projects, the open project's upload page from the
    // editor. Closed, it is let go with its web view.
    Loader {
        id: gallery
        objectName: "galleryScreenLoader"
        property string purpose: ""
        anchors.fill: parent
        active: purpose !== ""
        source: "GalleryScreen.qml"
        onLoaded: {
            item.closed.connect(function() {
                gallery.purpose = ""
                picking.forceActiveFocus()
            })
            item.open(purpose)
        }
    }

    // The window's close request only announces the end; the run ends here.
    // The engine's set-up publishes the contextual menu, the tools, the
    // localizer, the projects and the texture importer; the log lines say
    // the menu's face answers before anything is selected, which tool the
    // user starts with, and that the localizer, the projects and the
    // importer are there.
    Connections {
        target: application
        function onInitializedChanged() {
            console.log("Contextual menu ready, isVisible: " + contextualMenuInterface.isVisible
                        + ", selected tool: " + application.selectedTool)
            console.log("Localizer ready: " + typeof localizer)
            console.log("Projects ready: " + typeof projectManager + " " + typeof projectsModel)
            console.log("Texture importer ready: " + textureImporter.importedMaterialsChanged)
            // The catalogue is loaded with the engine: its root categories.
            var catalogue = Qt.createQmlObject("import ObjectsDB 1.0\nObjectsDB {}", root, "Catalogue")
            console.log("Catalogue ready, root categories: "
                        + catalogue.getSubCategories("").map(function(category) { return category.id }).join(","))
            catalogue.destroy()
            // The project of the last run (or the sample house on a first
            // launch) opens; without one the projects show. A project file
            // the program was started with opens after it.
            const index = application.getProjectIndexToLoadAtStart()
            if (index >= 0)
                projectManager.setCurrentProject(index)
            application.importAndOpenStartupProject()
        }
        // The plan or the 3D view is ready for input once its passage has
        // ended and the window shows its first frame in that mode; told in
        // the log for whoever drives the program from outside. Until that
        // frame is swapped the window still shows the passage (or nothing),
        // and a first frame that holds the program for long would receive
        // input sent meanwhile all at once.
        function onEditionModeChanged(mode) {
            if (mode === 0 || mode === 1)
                root.viewsAwaitingAFrame.push(mode === 0 ? "plan" : "3D")
        }
        function onFrameSwappedCountChanged() {
            const views = root.viewsAwaitingAFrame
            root.viewsAwaitingAFrame = []
            for (const view of views)
                console.log("View ready: " + view)
        }
        function onIsAboutToQuitChanged() {
            if (application.isAboutToQuit)
                application.killApp()
        }
    }
}
