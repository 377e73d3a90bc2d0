#include "Platform/ResourcesEngineHandler.h"

#include "Platform/PackageManager.h"
#include "Platform/ResourcesEngine.h"

namespace qml
{
QAbstractFileEngine* ResourcesEngineHandler::create(const QString& fileName) const
{
    // Qt asks for every path it opens: the common case, a path that is not in
    // a package, costs a character test and one look-up of its first component.
    if (!fileName.startsWith(QLatin1Char('/')))
        return nullptr;
    const platform::PackageManager* manager = platform::PackageManager::instance();
    if (!manager)
        return nullptr;
    const QByteArray utf8 = fileName.toUtf8();
    const std::string path(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!manager->isMounted(platform::PackageManager::mountRoot(path)))
        return nullptr;
    return new ResourcesEngine(fileName);
}
} // namespace qml
