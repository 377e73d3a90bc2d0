// The price of the printable model: the price export on the exporter's
// thread, the request through the order client and its answer.

#include "Core/Application/Application.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

namespace engine3D
{
void PrintableObjExporter::exportForPrice(bool reexport)
{
    if (reexport)
    {
        // Made again rather than added: one price request per export.
        disconnect(this, &PrintableObjExporter::onExportFinished, this, &PrintableObjExporter::beginUploadForPrice);
        connect(this, &PrintableObjExporter::onExportFinished, this, &PrintableObjExporter::beginUploadForPrice);
        startExportForPrice();
        return;
    }
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgressVisibility(true);
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string backup = platform ? platform->backupPath() : std::string();
    beginUploadForPrice(backup.empty() ? QString() : QString::fromStdString(backup + "/" + kPriceArchiveName));
}

void PrintableObjExporter::startExportForPrice()
{
    if (isRunning())
    {
        // The running export owns the export folder; emptying it now would
        // pull the model from under it.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "PrintableObjExporter: an export is running, the price export is not started");
        return;
    }
    if (core::Application* application = core::Application::instance())
    {
        application->setExportFor3DPrintProgress(0.0f);
        application->setExportFor3DPrintProgressVisibility(true);
    }
    // An export folder without its "textures" is not one the entry made:
    // it starts over.
    if (!platform::FileHelper::isDirectory(mExportFolder + "/textures") && preparePrivateFolder(mExportFolder, true))
        platform::FileHelper::mkPath(mExportFolder + "/textures");
    if (!platform::FileHelper::isDirectory(mCacheFolder + "/textures") && preparePrivateFolder(mCacheFolder, false))
        platform::FileHelper::mkPath(mCacheFolder + "/textures");
    startThread(eThreadModePriceExport);
}

void PrintableObjExporter::beginUploadForPrice(QString archivedObj)
{
    if (core::IPrintableObjExporterWrapper* wrapper = printWrapper())
        wrapper->setProgressText(kProgressSendingForPrice);
    // Posting a file that is not there would only fail later at the
    // service, after a token exchange; the wrapper hears at once instead.
    if (archivedObj.isEmpty() || !platform::FileHelper::fileExists(archivedObj.toStdString()))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: no price archive at \"%s\"",
                       qUtf8Printable(archivedObj));
        emit sendPriceToGUI(QString(), QString(), QString(), QString(), QString(), QString(),
                            QString::fromLatin1(kMissingPriceArchive), false, QStringLiteral("0"));
        return;
    }
    // Connected before the request: a request the client refuses at once
    // answers before it returns.
    connect(mFabZatWrapper, &FabZatWrapper::price, this, &PrintableObjExporter::onPriceRetrieved,
            Qt::UniqueConnection);
    mFabZatWrapper->requestPrice(archivedObj, getMaxRoomSetSize());
}

void PrintableObjExporter::onPriceRetrieved(QString priceStandard, QString priceExpress, QString unitPrice,
                                            QString vat, QString standardShipping, QString expressShipping,
                                            QString errorString, bool promoCodeUsed, QString totalPromoCode)
{
    // The writer printed every set offered at the scale, so the price
    // covers them all.
    if (!priceStandard.isEmpty() || !priceExpress.isEmpty())
        for (RoomSet& set : mRoomSets)
            if (isPrintableAtScale(set))
                set.mChanges.clear();
    disconnect(mFabZatWrapper, &FabZatWrapper::price, this, &PrintableObjExporter::onPriceRetrieved);
    emit sendPriceToGUI(priceStandard, priceExpress, unitPrice, vat, standardShipping, expressShipping, errorString,
                        promoCodeUsed, totalPromoCode);
}
} // namespace engine3D
