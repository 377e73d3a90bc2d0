#pragma once

#include "Core/Application/ApplicationListener.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <string>

namespace qml
{
// The QML face ("CbxFileDialog") of a file picker that runs outside QML.
// pickFile() or pickProject() arm it for a file to open, pickSaveFile() for
// a file to write (which need not exist); the path the user picks reaches the
// application as a file-picked notification, which comes out as accepted()
// with the path's local-file URL, or as rejected() when the user cancelled
// or nothing was asked for. It also keeps the dialog settings QML binds to;
// each write emits its signal, also when the value does not change. On the
// desktop the picker is the platform's window: QML showing the dialog while
// a pick is awaited opens it, once the current event is done.
class FileDialogWrapper : public QObject, public core::ApplicationListener
{
    Q_OBJECT
    Q_PROPERTY(QUrl folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY filtersChanged)

public:
    static constexpr const char* kImageFilter = "Image files (*.jpg *.jpeg *.png *.webp)";

    // Shows the platform's picker for the start folder and the filters, an
    // open dialog or, for `forSaving`, a save dialog; the path picked (empty
    // when cancelled) must reach the application as its file-picked
    // notification.
    using Picker = std::function<void(const QUrl& folder, const QStringList& nameFilters, bool forSaving)>;

    // Listens to the application of the moment, when one exists.
    explicit FileDialogWrapper(QObject* parent = nullptr);
    ~FileDialogWrapper() override;
    FileDialogWrapper(const FileDialogWrapper&) = delete;
    FileDialogWrapper& operator=(const FileDialogWrapper&) = delete;

    // Registers the QML type "CbxFileDialog" 1.0.
    static void registerQmlType();
    // The picker of every dialog; without one (the default) showing the
    // dialog opens nothing and the pick waits for a notification.
    static void setPicker(Picker picker);

    QUrl folder() const { return mFolder; }
    void setFolder(const QUrl& folder);
    bool visible() const { return mVisible; }
    void setVisible(bool visible);
    QStringList nameFilters() const { return mNameFilters; }
    void setNameFilters(const QStringList& filters);

    // Both only wait for the next notification, of a file to open.
    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void pickProject();
    // Waits for the next notification, of a file to write.
    Q_INVOKABLE void pickSaveFile();
    bool isWaitingForPick() const { return mWaitAPick; }

    // core::ApplicationListener: the picked path in UTF-8, empty when the
    // user cancelled. A file to open that does not exist is still accepted
    // (logged); a file to write is expected not to exist yet.
    void onPickFileChanged(std::string path) override;

signals:
    void folderChanged(QUrl folder);
    void visibleChanged(bool value);
    void filtersChanged(QStringList filter);
    void accepted(QUrl filePath);
    void rejected();

private:
    QUrl mFolder;
    bool mVisible = false;
    bool mWaitAPick = false;
    bool mForSaving = false;
    QStringList mNameFilters{QString::fromLatin1(kImageFilter)};
};
} // namespace qml
