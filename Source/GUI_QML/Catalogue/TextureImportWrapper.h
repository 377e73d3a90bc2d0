#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qml
{
// Lets the QML user interface ("textureImporter") turn a picture into an
// imported material texture and delete one again. Each operation ends with
// its signal whatever its outcome, so that QML waiting for it always goes
// on. One instance at a time, reachable through instance().
class TextureImportWrapper : public QObject
{
    Q_OBJECT
    // Always true; re-read by QML bindings after every import.
    Q_PROPERTY(bool importedMaterialsChanged READ importedMaterialsChanged NOTIFY fileImported)

public:
    // Makes the main view's GL context current: the import creates a texture.
    using ContextActivator = std::function<void()>;

    TextureImportWrapper();
    ~TextureImportWrapper() override;
    TextureImportWrapper(const TextureImportWrapper&) = delete;
    TextureImportWrapper& operator=(const TextureImportWrapper&) = delete;

    static TextureImportWrapper* instance();

    // Without one (the default), an import is refused with an ERROR line.
    void setContextActivator(ContextActivator activator);

    bool importedMaterialsChanged() const { return true; }

    // Imports the picture (a path or a "file:" URL) turned by the orientation
    // in degrees, then emits fileImported.
    Q_INVOKABLE void importTexture(const QString& path, float orientation);
    // Deletes the imported texture of the id, then emits fileDeleted.
    Q_INVOKABLE void deleteTexture(const QString& id);

signals:
    void fileImported();
    void fileDeleted();

private:
    ContextActivator mContextActivator;
};
} // namespace qml
