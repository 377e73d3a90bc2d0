// The application wrapper's face for the catalogue panel: the browser shown,
// the recently used items, the favourite materials and the running drag.
#include "Core/Application/Application.h"
#include "Core/Application/IToolManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Tools/GUIInteractionComponent.h"
#include "Core/Tools/GUIManager.h"
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Catalogue/MaterialProperties.h"

#include <QFileInfo>
#include <QUrl>

#include <array>
#include <string>
#include <vector>

namespace qml
{
namespace
{
// The callers test the result for null before they read a list from it; without a scene manager
// the histories come out empty.
const core::SceneManager* sceneManager()
{
    return core::SceneManager::instance();
}

// Either the GUI manager or its component may be absent. Both cases come back as one null, so the
// drag methods below need a single test.
core::GUIInteractionComponent* interactionComponent()
{
    core::GUIManager* gui = core::GUIManager::instance();
    return gui ? gui->interactionComponent() : nullptr;
}

// A favourite's colour as the core keeps it: QML's colour taken at its 8 bits
// a component. Each component c then goes in as c / 255 to add and remove
// and as c to look up, and both come out as the same integer c in the
// core's comparison; a fraction of QML's own (0.3, say) would not, as 0.3
// and 76.5 truncate differently across the two scales.
std::array<int, 3> favoriteColor(const QColor& color)
{
    // The alpha component is left out, so two colours that differ in alpha alone count as the same
    // favourite.
    return {color.red(), color.green(), color.blue()};
}
} // namespace

// Keeps the order and the duplicates of the entries. fromStdString reads the bytes as UTF-8.
QStringList ApplicationWrapper::toStringList(const std::vector<std::string>& entries)
{
    QStringList list;
    list.reserve(int(entries.size()));
    for (const std::string& entry : entries)
        list.append(QString::fromStdString(entry));
    return list;
}

// The value is read from the tool manager on each call and not cached here; 0 is the answer
// without an application or a tool manager.
int ApplicationWrapper::selectedBrowser() const
{
    const core::IToolManager* tools = mApplication ? mApplication->toolManager() : nullptr;
    return tools ? tools->toolState3D() : 0;
}

// Emits nothing itself: selectedBrowserChanged goes out from onSelectedBrowserChanged.
void ApplicationWrapper::setSelectedBrowser(int browser)
{
    if (mApplication)
        mApplication->setSelectedBrowser(browser);
}

void ApplicationWrapper::onSelectedBrowserChanged(core::Application*, int browser)
{
    emit selectedBrowserChanged(browser);
}

// The suffixes are tried in the order listed and the first one found decides: "oak.jpg" gives
// "oak", while an entry with none of them comes back unchanged.
QString ApplicationWrapper::withoutPictureSuffix(const QString& entry)
{
    for (const char* suffix : {".webp", ".jpg", ".jpeg", ".png"})
    {
        // The search is case-sensitive, so "oak.PNG" keeps its suffix.
        const int at = entry.indexOf(QLatin1String(suffix));
        if (at >= 0)
            return entry.left(at);
    }
    return entry;
}

// Built anew on each call, in the order the scene manager gives. The object and joinery histories
// below pass their entries on uncut.
QStringList ApplicationWrapper::materialHistory() const
{
    QStringList history;
    if (const core::SceneManager* scene = sceneManager())
        for (const std::string& entry : scene->recentTextures())
            history.append(withoutPictureSuffix(QString::fromStdString(entry)));
    return history;
}

QStringList ApplicationWrapper::objectHistory() const
{
    const core::SceneManager* scene = sceneManager();
    return scene ? toStringList(scene->recentObjects()) : QStringList();
}

QStringList ApplicationWrapper::joineryHistory() const
{
    const core::SceneManager* scene = sceneManager();
    return scene ? toStringList(scene->recentJoineries()) : QStringList();
}

QList<QObject*> ApplicationWrapper::getFavoritesMaterials() const
{
    QList<QObject*> views;
    if (!mApplication)
        return views;
    const core::ProjectManager* projects = core::ProjectManager::instance();
    // The loop variable is a copy on purpose: the picture path is rewritten below for the view,
    // and the core's own favourite must keep its stored path. With an imported textures path of
    // "/data/imported", a stored "/old/oak.png" is shown as "/data/imported/oak.png".
    for (core::MaterialInformation favorite : mApplication->favoriteMaterials())
    {
        // An imported picture is shown from the imported textures of today.
        if (favorite.imported && projects)
            favorite.picturePath = projects->getImportedTexturesPath() + "/" +
                                   QFileInfo(QString::fromStdString(favorite.picturePath)).fileName().toStdString();
        views.append(new MaterialProperties(favorite));
    }
    return views;
}

void ApplicationWrapper::addFavoriteMaterial(const QString& id, const QColor& color, const QPoint& indexes)
{
    if (mApplication)
    {
        const std::array<int, 3> c = favoriteColor(color);
        // The components go in on the scale 0 to 1: a red of 51 is passed as 51 / 255 = 0.2. The
        // indexes are whole numbers, widened to the floats the core takes.
        mApplication->addFavoriteMaterial(id.toStdString(), float(c[0]) / 255.0f, float(c[1]) / 255.0f,
                                          float(c[2]) / 255.0f, float(indexes.x()), float(indexes.y()));
    }
    emit favoritesMaterialsChanged();
}

// A favourite is named here by id and colour alone; the indexes given to addFavoriteMaterial play
// no part.
void ApplicationWrapper::removeFavoriteMaterial(const QString& id, const QColor& color)
{
    if (mApplication)
    {
        const std::array<int, 3> c = favoriteColor(color);
        mApplication->removeFavoriteMaterial(id.toStdString(), float(c[0]) / 255.0f, float(c[1]) / 255.0f,
                                             float(c[2]) / 255.0f);
    }
    emit favoritesMaterialsChanged();
}

bool ApplicationWrapper::isFavoriteMaterial(const QString& id, const QColor& color) const
{
    if (!mApplication)
        return false;
    const std::array<int, 3> c = favoriteColor(color);
    // The core answers -1 for no match, so a result of 0 is a favourite too and must not be read
    // as false.
    return mApplication->isFavoriteMaterial(id.toStdString(), float(c[0]), float(c[1]), float(c[2])) != -1;
}

void ApplicationWrapper::abortDrag()
{
    if (core::GUIInteractionComponent* component = interactionComponent())
        component->abortDrag();
}

bool ApplicationWrapper::isDraggingObject() const
{
    const core::GUIInteractionComponent* component = interactionComponent();
    return component && component->isDraggingObject();
}

bool ApplicationWrapper::isDraggingMaterial() const
{
    const core::GUIInteractionComponent* component = interactionComponent();
    return component && component->isDraggingMaterial();
}

// Takes a local-file URL as well as a plain path, and is false for a folder or a missing file.
bool ApplicationWrapper::hasPicture(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QUrl url(path);
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    return QFileInfo(file).isFile();
}
} // namespace qml
