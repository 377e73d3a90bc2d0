// What runs on the exporter's own thread: the price export (mode 1) and the
// order archive (mode 2), with the progress texts they hand to the GUI thread.

#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QMetaObject>

namespace engine3D
{
void PrintableObjExporter::finishExport()
{
    startThread(eThreadModePriceExport);
}

void PrintableObjExporter::startOrderArchive()
{
    startThread(eThreadModeOrderArchive);
}

void PrintableObjExporter::startThread(int mode)
{
    if (isRunning())
    {
        // The mode is read by the running export: changing it now would race.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "PrintableObjExporter: an export is running, mode %d is not started", mode);
        return;
    }
    mThreadMode = mode;
    start(QThread::InheritPriority);
}

void PrintableObjExporter::run()
{
    switch (mThreadMode)
    {
    case eThreadModePriceExport:
        runPriceExport();
        break;
    case eThreadModeOrderArchive:
        runOrderArchive();
        break;
    default:
        break;
    }
}

void PrintableObjExporter::setProgressText(const char* key)
{
    // The wrapper and the bindings reading its text live on the GUI thread.
    // The call is queued to this object, which lives there too, so it
    // arrives behind every signal emitted to it before, in the same order.
    const std::string text(key);
    QMetaObject::invokeMethod(
        this,
        [text] {
            if (core::IPrintableObjExporterWrapper* wrapper = printWrapper())
                wrapper->setProgressText(text);
        },
        Qt::QueuedConnection);
}

void PrintableObjExporter::runPriceExport()
{
    emit onProgress(30.0f);
    setProgressText(kProgressExporting);
    const bool written = writeObj(mExportFolder + "/");
    if (gPrintExportAborted.load() != 0)
        return;
    // A model that was not written whole must not be priced as if it were.
    if (!written)
    {
        emit onExportFailed();
        return;
    }
    emit onProgress(66.0f);
    setProgressText(kProgressArchiving);
    const std::string archive = FabZatWrapper::prepareObjForPrice(mExportFolder + "/export.obj");
    emit onExportFinished(QString::fromStdString(archive));
}

void PrintableObjExporter::runOrderArchive()
{
    setProgressText(kProgressArchiving);
    // An order is placed on onFinished: a missing or broken archive must not
    // reach the order service as if it were complete.
    if (writeOrderArchive())
        emit onFinished();
    else
        emit onExportFailed();
}

bool PrintableObjExporter::writeOrderArchive()
{
    // The line folder is a sibling of the export folder, so zipping the
    // export folder never takes in the archive being written.
    const std::string lineFolder = mExportFolder.empty() ? std::string() : mExportFolder + "Line";
    if (!preparePrivateFolder(mExportFolder, false) || !preparePrivateFolder(lineFolder, true))
        return false;
    const std::string lineArchive = lineFolder + "/" + kLineArchiveName;
    if (!platform::FileHelper::addDirectoryToArchive(lineArchive, mExportFolder, {}))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "PrintableObjExporter: the export folder cannot be zipped into \"%s\"", lineArchive.c_str());
        return false;
    }

    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string backup = platform ? platform->backupPath() : std::string();
    const std::string orderArchive = backup + "/" + kOrderArchiveName;
    // Adding to an archive left by an earlier order would keep its entries.
    if (backup.empty() || !platform::FileHelper::deleteFile(orderArchive) ||
        !platform::FileHelper::addDirectoryToArchive(orderArchive, lineFolder, {}))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "PrintableObjExporter: the order archive \"%s\" cannot be written", orderArchive.c_str());
        return false;
    }
    if (!platform::FileHelper::fileExistInArchive(orderArchive, kLineArchiveName))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "PrintableObjExporter: the order archive \"%s\" does not hold \"%s\"", orderArchive.c_str(),
                       kLineArchiveName);
        return false;
    }
    emit onProgress(95.0f);

    // The old text goes first, so that a failed write leaves none to upload.
    const std::string base64 = backup + "/" + kOrderArchiveTextName;
    if (!platform::FileHelper::deleteFile(base64) || !platform::FileHelper::base64EncodeFile(orderArchive, base64))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "PrintableObjExporter: the order archive's text \"%s\" cannot be written", base64.c_str());
        return false;
    }
    return true;
}
} // namespace engine3D
