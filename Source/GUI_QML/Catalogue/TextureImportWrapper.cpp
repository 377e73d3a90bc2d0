/*
 * Passes texture imports and deletions from QML to the application and reports the end of each
 * with a signal, even when nothing was done. An import needs the context activator to be set
 * beforehand and runs it right before the application loads the picture. The object constructed
 * last is the one instance() returns.
 */
#include "GUI_QML/Catalogue/TextureImportWrapper.h"

#include "Core/Application/Application.h"
#include "GUI_QML/Services/CoreObjectCheck.h"
#include "Utilities/Log.h"

#include <string>
#include <utility>

namespace qml
{
namespace
{
TextureImportWrapper* gTextureImportWrapper = nullptr;

core::Application* currentApplication(const char* operation)
{
    return checkedCoreObject(core::Application::instance(), operation, "application");
}
} // namespace

TextureImportWrapper::TextureImportWrapper() : QObject(nullptr)
{
    gTextureImportWrapper = this;
}

TextureImportWrapper::~TextureImportWrapper()
{
    // A newer object may have taken the pointer over, so only the one still registered clears it.
    if (gTextureImportWrapper == this)
        gTextureImportWrapper = nullptr;
}

TextureImportWrapper* TextureImportWrapper::instance()
{
    // Null before the first construction and again once the registered object is destroyed.
    return gTextureImportWrapper;
}

void TextureImportWrapper::setContextActivator(ContextActivator activator)
{
    mContextActivator = std::move(activator);
}

void TextureImportWrapper::importTexture(const QString& path, float orientation)
{
    const std::string picture = path.toStdString();
    // A texture made without the view's context would belong to whatever
    // context happens to be current, or to none.
    if (!mContextActivator)
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "TextureImportWrapper::importTexture: no GL context to import \"%s\" into", picture.c_str());
    else if (core::Application* current = currentApplication("TextureImportWrapper::importTexture"))
    {
        mContextActivator();
        current->importTexture(picture, orientation);
    }
    emit fileImported();
}

void TextureImportWrapper::deleteTexture(const QString& id)
{
    if (core::Application* current = currentApplication("TextureImportWrapper::deleteTexture"))
        current->deleteImportedTexture(id.toStdString());
    emit fileDeleted();
}
} // namespace qml
