#pragma once

#include "Core/Application/IPrintExporter.h"
#include "Math/Vector2.h"
#include "Platform/DownloadManager.h"
#include "Utilities/BasicProperty.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

class FabZatWrapper;

namespace core
{
class IPrintableObjExporterWrapper;
class IProject;
} // namespace core

namespace engine3D
{
// Non-zero asks a running price export to stop at its next check. Written
// with atomic exchanges (the exporter's constructor and the print wrapper's
// reset store 0, the wrapper's stop stores 1), read with plain loads by the
// export on the exporter's thread.
extern std::atomic<int> gPrintExportAborted;

// The object behind the 3D-print mode. The application creates it the first
// time the print mode is entered and keeps it for the rest of the run; every
// entry resets it and prepares its working folders. A price export (mode 1)
// and the order archive (mode 2) run on the object's own thread; everything
// else, construction and the entry included, runs on the GUI thread, where
// the object lives, so its signals reach GUI-thread receivers queued.
//
// The working folders lie in the user's temporary folder: the export folder
// "Cblk_export3Dprint", emptied by every entry, its "_cache" sibling, which
// survives from one entry to the next, and the order archive's "Line"
// sibling. Each is made for this user alone; a symbolic link, a file or
// another user's folder in their place is refused (logged) and left as it is.
class PrintableObjExporter : public QThread, public core::IPrintExporter
{
    Q_OBJECT

public:
    // A delivery address with the order service's validation errors for each
    // of its values.
    struct Address
    {
        // Index of the address's country in the order client's country list.
        int countryIndex = 0;
        // The service's id of the address; -1 while the service has none.
        int id = -1;
        QString phoneNumber;
        QString name;
        QString address;
        QString postalCode;
        QString city;
        QString province;
        QString district;
        // The service's errors for each value above (texts joined with ", ").
        QString phoneNumberError;
        QString nameError;
        QString addressError;
        QString postalCodeError;
        QString cityError;
        QString provinceError;
        QString districtError;
        // The general message and all field errors of the last refused request.
        QString message;
        QString errors;
    };

    // The print material: each object's printable colours, or one plain
    // material on everything.
    enum e3DPrintMaterial
    {
        e3DPrintMaterialColor = 0,
        e3DPrintMaterialPlain = 1,
    };

    // What run does once the thread is started.
    enum
    {
        eThreadModeNone = 0,
        eThreadModePriceExport = 1,
        eThreadModeOrderArchive = 2,
    };

    // The order archive in the backup folder, its Base64 text beside it,
    // and the one entry it holds: the archive of the export folder.
    static constexpr const char* kOrderArchiveName = "export.zip";
    static constexpr const char* kOrderArchiveTextName = "export.zip_base64";
    static constexpr const char* kLineArchiveName = "export_line.zip";
    // The progress texts run shows, keys of the localisation.
    static constexpr const char* kProgressExporting = "PRINT3D_PROGRESSBAR_EXPORTING_MODEL";
    static constexpr const char* kProgressArchiving = "PRINT3D_PROGRESSBAR_ARCHIVING_MODEL";

    // Creates the order client and clears the abort flag; creates no folder.
    PrintableObjExporter();
    // Waits for a running export first. The order client is not deleted
    // here: the exporter's owner deletes it after the exporter.
    ~PrintableObjExporter() override;
    PrintableObjExporter(const PrintableObjExporter&) = delete;
    PrintableObjExporter& operator=(const PrintableObjExporter&) = delete;

    // A new entry into the print mode: the state of the last one is
    // forgotten, the print wrapper reset, the project taken, the export
    // folder emptied and the cache folder made, and the exporter's progress
    // drives the application's progress bar again.
    void enterPrintMode() override;

    int getPrintScale() const override { return mPrintScale; }
    // Read with dependency recording.
    int getPrintMaterial() const override { return mPrintMaterial.get(); }
    int roomExclusionCounter() const override { return mIncludedRoomCount.get(); }
    // Hands the material to the order client, then stores it; the readers of
    // the material are told only when it changed.
    void setPrintMaterial(e3DPrintMaterial material);

    // Starts the order archive (mode 2) on the exporter's thread; the texture
    // step of an order calls it once the export folder is complete.
    void startOrderArchive();

    // The export folder ("<temporary>/Cblk_export3Dprint", no trailing "/")
    // and its cache sibling.
    const std::string& exportFolder() const { return mExportFolder; }
    const std::string& cacheFolder() const { return mCacheFolder; }
    // The order client; the exporter's owner deletes it.
    FabZatWrapper* fabZatWrapper() const { return mFabZatWrapper; }
    // The project that was current at the last entry (null before one).
    core::IProject* project() const { return mProject; }
    int threadMode() const { return mThreadMode; }

    // A model or texture download that failed on its fallback folder too:
    // logged, the chain goes on without the file.
    void downloadFallbackFailed(const std::string& url, const std::string& errorString);
    // The progress of any content-server download queue, straight to the
    // application's progress bar.
    void downloadProgress(float progress);

signals:
    // Progress in percent, from the entry's analysis on the GUI thread and
    // from run on the exporter's thread.
    void onProgress(float progress);
    // Mode 1 is over: the path of the price archive.
    void onExportFinished(QString archivedObj);
    // Mode 2 is over: the order archive and its Base64 text are complete.
    void onFinished();
    // Mode 2 failed (logged): there is no usable order archive, so no order
    // may be placed.
    void onExportFailed();

public slots:
    // Starts a price export (mode 1) on the exporter's thread.
    void finishExport();
    // Moves the application's progress bar; on the GUI thread.
    void updateProgressBar(float progress);
    // The failed content-server downloads that leave the print mode (the
    // no-internet handling): the file-list digest (logged as an ERROR) and
    // the file list (logged as INFO), each with the URL and the error text.
    void downloadFileListHashError(std::string url, std::string errorString);
    void downloadFileListError(std::string url, std::string errorString);

protected:
    void run() override;

private:
    friend class PrintableObjExporterTestPeer;

    void emptySlot() {}
    // The installed print wrapper, or null.
    static core::IPrintableObjExporterWrapper* printWrapper();

    // Sets the mode and starts the thread; refused, with a warning, while
    // the thread still runs.
    void startThread(int mode);
    // Mode 1: the model's price archive.
    void runPriceExport();
    // Mode 2: the order archive; emits onFinished or, logged, onExportFailed.
    void runOrderArchive();
    // Mode 2's work; false when a step failed (each logged once).
    bool writeOrderArchive();
    // Sets the print wrapper's progress text from any thread: the text is
    // handed to the GUI thread, behind every earlier text and queued signal.
    void setProgressText(const char* key);
    // Leaves the print mode for the 2D view when the content server cannot
    // be reached.
    void noInternetConnection();
    // Makes the folder for this user alone (mode 0700), emptied first when
    // `empty` is set; an existing folder of this user is kept (with `empty`,
    // deleted and made again). A symbolic link, a file or another user's
    // folder at the path is refused, as is a path that is not absolute: false
    // with one ERROR line, and nothing there is touched.
    static bool preparePrivateFolder(const std::string& path, bool empty);

    int mThreadMode = eThreadModeNone;
    DownloadManager mDownloadManager;
    int mPrintStep = 0;
    bool mAllRoomSets = true;
    math::Vector2<float> mAllRoomSetsSize{0.0f, 0.0f};
    math::Vector2<float> mAllRoomSetsCenter{0.0f, 0.0f};
    int mPrintScale = 0;
    utilities::BasicProperty<e3DPrintMaterial, PrintableObjExporter, &PrintableObjExporter::emptySlot> mPrintMaterial{
        this, e3DPrintMaterialColor};
    int mCurrentRoomSet = 0;
    core::IProject* mProject = nullptr;
    bool mSmallScaleSplit = false;
    bool mLargeScaleSplit = false;
    std::string mExportFolder;
    std::string mCacheFolder;
    // Catalogue id and reason key of each object left out of the print.
    std::vector<std::pair<QString, QString>> mExcludedObjects;
    FabZatWrapper* mFabZatWrapper = nullptr;
    utilities::BasicProperty<int, PrintableObjExporter, &PrintableObjExporter::emptySlot> mIncludedRoomCount{this, 0};
};
} // namespace engine3D
