import QtQuick 2.15
import RenderItem 1.0
import InputItem 1.0

// The window's content: the engine's view with the item that takes the
// mouse and the keyboard above it.
Item {
    id: root

    Scene3D {
        anchors.fill: parent
    }

    Scene3DPicking {
        anchors.fill: parent
        focus: true
    }

    // The window's close request only announces the end; the run ends here.
    // The engine's set-up publishes the contextual menu and the tools; the
    // log line says the menu's face answers before anything is selected and
    // which tool the user starts with.
    Connections {
        target: application
        function onInitializedChanged() {
            console.log("Contextual menu ready, isVisible: " + contextualMenuInterface.isVisible
                        + ", selected tool: " + application.selectedTool)
            // The catalogue is loaded with the engine: its root categories.
            var catalogue = Qt.createQmlObject("import ObjectsDB 1.0\nObjectsDB {}", root, "Catalogue")
            console.log("Catalogue ready, root categories: "
                        + catalogue.getSubCategories("").map(function(category) { return category.id }).join(","))
            catalogue.destroy()
        }
        function onIsAboutToQuitChanged() {
            if (application.isAboutToQuit)
                application.killApp()
        }
    }
}
