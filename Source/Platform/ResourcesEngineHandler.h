#pragma once

#include <QtCore/private/qabstractfileengine_p.h>

namespace qml
{
// Serves the paths of the mounted resource packages to every Qt file class.
// A path is claimed only when its first component is a mount name
// (/resources.obb or /resources.obb/...); any other path stays with Qt's own
// engine, so a user file elsewhere whose path merely contains the mount name
// is untouched. Constructing the handler registers it with Qt; destroying it
// unregisters it.
class ResourcesEngineHandler : public QAbstractFileEngineHandler
{
public:
    ResourcesEngineHandler() = default;
    ~ResourcesEngineHandler() override = default;

    // A new engine owned by Qt, or null for a path that is not claimed.
    QAbstractFileEngine* create(const QString& fileName) const override;
};
} // namespace qml
