#pragma once

#include "EngineHarness.h"
#include "FakePrintExporter.h"
#include "FakeTools.h"
#include "OutsideTool.h"
#include "ScriptedService.h"
#include "TestHttpServer.h"

#include "Core/Application/Application.h"
#include "Core/Application/ApplicationListener.h"
#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Settings/ServiceSettings.h"
#include "Platform/DownloadManager.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The order client's shop, which the print material chooses, and the
// country of its last price.
class FabZatWrapperTestPeer
{
public:
    static int shopId(const FabZatWrapper& client) { return client.mShopId; }
    static void setPricedCountry(FabZatWrapper& client, int index) { client.mPricedCountry = index; }
};

namespace engine3D
{
// The exporter's list of objects left out of the print.
class PrintableObjExporterTestPeer
{
public:
    static std::vector<std::pair<QString, QString>>& excludedObjects(PrintableObjExporter& exporter)
    {
        return exporter.mExcludedObjects;
    }
    // What the preview leaves for the print wrapper: the extents of every
    // printable set together, the cut flags and the rooms too large, by scale.
    static math::Vector2<float>& allRoomSetsSize(PrintableObjExporter& exporter) { return exporter.mAllRoomSetsSize; }
    static void setModelCut(PrintableObjExporter& exporter, int scale, bool cut)
    {
        (scale == 0 ? exporter.mSmallScaleSplit : exporter.mLargeScaleSplit) = cut;
    }
    static std::vector<QString>& unprintableRoomNames(PrintableObjExporter& exporter, int scale)
    {
        return exporter.mUnprintableRoomNames[scale == 0 ? 0 : 1];
    }
};

// The exporter's download queue, textures and project.
class PrintableObjExporterContentPeer
{
public:
    static bool downloading(const PrintableObjExporter& exporter) { return exporter.mDownloadManager.isRunning(); }
    static PrintableObjExporter::TextureMap& textures(PrintableObjExporter& exporter) { return exporter.mTextures; }
    static void setProject(PrintableObjExporter& exporter, core::IProject* project) { exporter.mProject = project; }
};
} // namespace engine3D

namespace printtest
{
// Writes what the exporter's thread and the application tell the GUI thread
// into one journal, "progress:<percent>" and "text:<key>", and notes every
// entry that arrived on another thread than the GUI thread.
class ThreadJournal : public core::ApplicationListener
{
public:
    void onExportFor3DPrintProgressChanged(float progress) override
    {
        note("progress:" + std::to_string(static_cast<int>(progress)));
    }
    void note(const std::string& entry)
    {
        entries.push_back(entry);
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offGuiThread.push_back(entry);
    }
    // The journal as one line, emptied.
    std::string take() { return apptest::takeJournalLine(entries); }

    std::vector<std::string> entries;
    std::vector<std::string> offGuiThread;
};

// The print wrapper fake whose progress texts also go into the thread
// journal, so that their order among the progress values shows.
class JournalWrapper : public core_test::FakePrintableObjExporterWrapper
{
public:
    explicit JournalWrapper(ThreadJournal& journal) : journal(journal) {}
    // The calls' texts as one line, emptied.
    std::string take()
    {
        std::vector<std::string> texts = takeTexts();
        return apptest::takeJournalLine(texts);
    }
    void setProgressText(const std::string& key) override
    {
        FakePrintableObjExporterWrapper::setProgressText(key);
        journal.note("text:" + key);
    }
    ThreadJournal& journal;
};

// The engine harness with the thread journal listening and the journalling
// print wrapper installed. The exporter is the application's own, made by
// the first print-mode entry.
class PrintExporterFixture : public ::testing::Test
{
protected:
    PrintExporterFixture()
    {
        application().addListener(&journal);
        application().setPrintableObjExporterWrapper(&wrapper);
        // A content server with an empty file list, so that an entry ends
        // with nothing to download.
        const std::string folder =
            "FabzatDatas/" + platform::PlatformSpecifications::instance()->versionName() + "/Database/";
        emptyContentServer.script("GET", QByteArray::fromStdString(folder + "fileListHash.csv"),
                                  {testsupport::ScriptedReply::answer("200 OK", kEmptyListDigest)});
        emptyContentServer.script("GET", QByteArray::fromStdString(folder + "fileList.csv"),
                                  {testsupport::ScriptedReply::answer("200 OK", "")});
        pointAt(emptyContentServer.base());
    }
    ~PrintExporterFixture() override
    {
        if (!engine.scene.started.shutDown)
        {
            application().setPrintableObjExporterWrapper(nullptr);
            application().removeListener(&journal);
        }
        engine3D::gPrintExportAborted.exchange(0);
    }

    core::Application& application() { return engine.application(); }
    apptest::ApplicationEnvironment& environment() { return engine.environment(); }
    // The application's exporter, made by an entry into the print mode,
    // once the entry's downloads have ended. Unless asked for, the preview
    // that follows the downloads is held back: the room sets, the camera and
    // the progress bar stay as the entry left them.
    engine3D::PrintableObjExporter& enter(bool withPreview = false)
    {
        application().activateEditionModePrint3D();
        auto* exporter = dynamic_cast<engine3D::PrintableObjExporter*>(application().printExporter());
        EXPECT_NE(exporter, nullptr);
        if (!withPreview)
            QObject::disconnect(exporter, &engine3D::PrintableObjExporter::printableModelsReady, exporter,
                                &engine3D::PrintableObjExporter::runPrepareSceneForPreview);
        waitForDownloads(*exporter);
        return *exporter;
    }
    // Waits (widely bounded) for the exporter's download queue to end.
    static void waitForDownloads(const engine3D::PrintableObjExporter& exporter)
    {
        EXPECT_TRUE(testsupport::runEventLoopUntil(
            [&exporter] { return !engine3D::PrintableObjExporterContentPeer::downloading(exporter); }, 60000))
            << "the downloads did not end";
    }
    // The settings file naming the content server's base.
    static void pointAt(const std::string& base)
    {
        const std::string path = platform::PlatformSpecifications::instance()->internalStoragePath() +
                                 core::ServiceSettings::kFileName;
        ASSERT_TRUE(platform::FileHelper::writeFile(
            path, std::string(core::ServiceSettings::kContentServerBase) + " = " + base + "\n" +
                      core::ServiceSettings::kTransferTimeout + " = 4000\n"));
    }
    std::string backupFolder() { return platform::PlatformSpecifications::instance()->backupPath(); }
    std::string temporaryFolder() { return platform::PlatformSpecifications::instance()->temporaryPath(); }

    // The order folder as the texture step leaves it: the model, its
    // material file, a texture, the preview and a copy of the project.
    static void seedExportFolder(const engine3D::PrintableObjExporter& exporter)
    {
        const std::string folder = exporter.exportFolder() + "/";
        for (const auto& file : seededFiles())
            ASSERT_TRUE(platform::FileHelper::writeFile(folder + file.first, file.second)) << file.first;
    }
    static std::vector<std::pair<std::string, std::string>> seededFiles()
    {
        return {{"My house", "project archive bytes"},
                {"export.obj", "o model\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
                {"export.obj.mtl", "newmtl a.jpg\nillum 1\nmap_Kd textures/a.jpg\n"},
                {"preview.jpg", std::string("\xff\xd8\xff\xe0 preview", 12)},
                {"textures/a.jpg", std::string("\xff\xd8\xff\xe0 texture", 12)}};
    }

    // Waits for the exporter's thread (bounded widely, so that a hang fails
    // instead of blocking the run), then delivers what it queued to the GUI
    // thread.
    static void finish(engine3D::PrintableObjExporter& exporter)
    {
        EXPECT_TRUE(exporter.wait(120000)) << "the exporter's thread did not end";
        QCoreApplication::sendPostedEvents();
    }

    // The exporter's own ERROR lines.
    std::vector<std::string> exporterErrors()
    {
        std::vector<std::string> lines;
        for (const std::string& line : environment().logged(eLogLevelError))
            if (line.rfind("PrintableObjExporter", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // The SHA-1 of no bytes at all.
    static constexpr const char* kEmptyListDigest = "da39a3ee5e6b4b0d3255bfef95601890afd80709\n";

    enginetest::EngineHarness engine;
    ThreadJournal journal;
    JournalWrapper wrapper{journal};
    testsupport::ScriptedService emptyContentServer;
};

// Counts the exporter's end signals.
struct EndSignals
{
    explicit EndSignals(engine3D::PrintableObjExporter& exporter)
    {
        QObject::connect(&exporter, &engine3D::PrintableObjExporter::onFinished, &receiver, [this] { ++finished; });
        QObject::connect(&exporter, &engine3D::PrintableObjExporter::onExportFailed, &receiver, [this] { ++failed; });
        QObject::connect(&exporter, &engine3D::PrintableObjExporter::onExportFinished, &receiver,
                         [this](const QString& archive) { priceArchives.push_back(archive.toStdString()); });
    }
    QObject receiver;
    int finished = 0;
    int failed = 0;
    std::vector<std::string> priceArchives;
};
} // namespace printtest
