/*
 * Carries a file pick from QML to the platform's picker and its answer back. QML arms the dialog
 * with one of the pick methods, then shows it; setVisible queues the picker that setPicker
 * installed for all dialogs. The chosen path returns through onPickFileChanged, which disarms the
 * dialog and emits accepted or rejected. Arming must come before showing, as the pick methods
 * themselves open nothing.
 */
#include "GUI_QML/Services/FileDialogWrapper.h"

#include "Core/Application/Application.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <QMetaObject>
#include <QtQml>

#include <utility>

namespace qml
{
namespace
{
FileDialogWrapper::Picker& installedPicker()
{
    // Empty until setPicker is called, which the callers test before they open anything.
    static FileDialogWrapper::Picker picker;
    return picker;
}
} // namespace

FileDialogWrapper::FileDialogWrapper(QObject* parent) : QObject(parent)
{
    if (core::Application* application = core::Application::instance())
        application->addListener(this);
}

FileDialogWrapper::~FileDialogWrapper()
{
    if (core::Application* application = core::Application::instance())
        application->removeListener(this);
}

void FileDialogWrapper::registerQmlType()
{
    qmlRegisterType<FileDialogWrapper>("CbxFileDialog", 1, 0, "CbxFileDialog");
}

void FileDialogWrapper::setFolder(const QUrl& folder)
{
    mFolder = folder;
    emit folderChanged(mFolder);
}

void FileDialogWrapper::setPicker(Picker picker)
{
    installedPicker() = std::move(picker);
}

void FileDialogWrapper::setVisible(bool visible)
{
    mVisible = visible;
    // Handlers of this signal run first, so the test below sees whatever they changed.
    emit visibleChanged(mVisible);
    // The picker runs its own event loop: opened from inside a QML handler,
    // it would hold that handler (and the write that called it) until the
    // user answers. A dialog gone by then opens nothing.
    if (mVisible && mWaitAPick && installedPicker())
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested again because the dialog may have been hidden or answered while the call
                // was queued.
                if (mVisible && mWaitAPick && installedPicker())
                    installedPicker()(mFolder, mNameFilters, mForSaving);
            },
            Qt::QueuedConnection);
}

void FileDialogWrapper::setNameFilters(const QStringList& filters)
{
    mNameFilters = filters;
    emit filtersChanged(mNameFilters);
}

void FileDialogWrapper::pickFile()
{
    mWaitAPick = true;
    mForSaving = false;
}

void FileDialogWrapper::pickProject()
{
    mWaitAPick = true;
    mForSaving = false;
}

void FileDialogWrapper::pickSaveFile()
{
    mWaitAPick = true;
    mForSaving = true;
}

void FileDialogWrapper::onPickFileChanged(std::string path)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "pickFileChanged %s mWaitAPick %d", path.c_str(),
                   mWaitAPick ? 1 : 0);
    // Cleared before any signal goes out, so a handler can arm the next pick without losing it.
    const bool waited = mWaitAPick;
    mWaitAPick = false;
    // A real path is rejected too when no pick was armed.
    if (path.empty() || !waited)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "FileDialogWrapper::pickFileChanged rejected \"%s\"",
                       path.c_str());
        emit rejected();
        return;
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "FileDialogWrapper::pickFileChanged accepted \"%s\"",
                   path.c_str());
    if (!mForSaving && !platform::FileHelper::fileExists(path))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Picked file \"%s\" doesn't exists", path.c_str());
    emit accepted(QUrl::fromLocalFile(QString::fromStdString(path)));
}
} // namespace qml
