// What the exporter's thread hands to the GUI thread: the progress values
// that reach the application's progress bar and the progress texts that
// reach the print wrapper, each on the GUI thread and in the order run set
// them; the abort flag; and the progress connection once removed.

#include "PrintExporterFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using printtest::EndSignals;
using printtest::PrintExporterFixture;

namespace
{
class PrintExporterThreads : public PrintExporterFixture
{
protected:
    // Every call the wrapper fake saw ran on this (the GUI) thread.
    void expectWrapperCallsOnThisThread()
    {
        for (const core_test::FakePrintableObjExporterWrapper::Call& call : wrapper.takeCalls())
            EXPECT_EQ(call.thread, std::this_thread::get_id()) << call.text;
    }
};

const std::string kExporting = engine3D::PrintableObjExporter::kProgressExporting;
const std::string kArchiving = engine3D::PrintableObjExporter::kProgressArchiving;
} // namespace

// The order archive's progress (95) and its text reach the GUI thread; a
// price export's two steps arrive in the order run took them, then the
// archive's path. Nothing moves before the events are delivered.
TEST_F(PrintExporterThreads, ProgressAndTextsReachTheGuiThreadInOrder)
{
    engine3D::PrintableObjExporter& exporter = enter();
    seedExportFolder(exporter);
    EndSignals ends(exporter);
    journal.take();
    wrapper.takeCalls();

    exporter.startOrderArchive();
    ASSERT_TRUE(exporter.wait(120000));
    EXPECT_EQ(journal.take(), "");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(journal.take(), "text:" + kArchiving + " progress:95");
    EXPECT_EQ(ends.finished, 1);

    exporter.finishExport();
    finish(exporter);
    EXPECT_EQ(journal.take(), "progress:30 text:" + kExporting + " progress:66 text:" + kArchiving);
    ASSERT_EQ(ends.priceArchives.size(), 1u);
    EXPECT_EQ(ends.priceArchives[0], backupFolder() + "/objForPrice.zip_base64");
    EXPECT_TRUE(platform::FileHelper::fileExists(ends.priceArchives[0]));
    EXPECT_EQ(exporter.threadMode(), engine3D::PrintableObjExporter::eThreadModePriceExport);

    EXPECT_TRUE(journal.offGuiThread.empty());
    expectWrapperCallsOnThisThread();
}

// Once the progress connection is removed (as the ready preview does),
// emissions of the thread move nothing, while the texts still arrive; the
// next entry connects it again, once.
TEST_F(PrintExporterThreads, RemovedProgressConnection)
{
    engine3D::PrintableObjExporter& exporter = enter();
    seedExportFolder(exporter);
    journal.take();
    ASSERT_TRUE(QObject::disconnect(&exporter, &engine3D::PrintableObjExporter::onProgress, &exporter,
                                    &engine3D::PrintableObjExporter::updateProgressBar));
    exporter.startOrderArchive();
    finish(exporter);
    EXPECT_EQ(journal.take(), "text:" + kArchiving);

    exporter.enterPrintMode();
    exporter.enterPrintMode();
    seedExportFolder(exporter);
    journal.take();
    exporter.startOrderArchive();
    finish(exporter);
    EXPECT_EQ(journal.take(), "text:" + kArchiving + " progress:95");
    EXPECT_TRUE(journal.offGuiThread.empty());
    expectWrapperCallsOnThisThread();
}

// A price export whose abort flag is set ends after its first step, without
// an archive and without onExportFinished.
TEST_F(PrintExporterThreads, AbortedPriceExport)
{
    engine3D::PrintableObjExporter& exporter = enter();
    seedExportFolder(exporter);
    EndSignals ends(exporter);
    journal.take();
    engine3D::gPrintExportAborted.exchange(1);

    exporter.finishExport();
    finish(exporter);

    EXPECT_EQ(journal.take(), "progress:30 text:" + kExporting);
    EXPECT_TRUE(ends.priceArchives.empty());
    EXPECT_FALSE(platform::FileHelper::fileExists(backupFolder() + "/objForPrice.zip_base64"));
    expectWrapperCallsOnThisThread();
}
