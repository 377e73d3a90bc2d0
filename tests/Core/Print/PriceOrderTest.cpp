// The price and the order of the printed model: the price export and its
// archive, the request through the order client and its answer, and the
// order archive the order uploads, against the scripted order service.

#include "OutsideTool.h"
#include "PriceOrderFixture.h"

#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Platform/FileHelper.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

class PriceOrder : public printtest::PriceOrderFixture
{
protected:
    using Exporter = engine3D::PrintableObjExporter;
    using ScriptedReply = testsupport::ScriptedReply;

    static std::string readText(const std::string& path)
    {
        std::string text;
        platform::FileHelper::readFile(path, text);
        return text;
    }
    static std::string quoted(const std::string& path) { return "'" + path + "'"; }
    // The entries of a zip archive, sorted.
    static std::vector<std::string> entriesOf(const std::string& archive)
    {
        std::vector<std::string> entries;
        EXPECT_TRUE(platform::FileHelper::listFilesInArchive(archive, entries)) << archive;
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // The lines of a text, empty ones left out.
    static std::set<std::string> lineSet(const std::string& text)
    {
        std::set<std::string> lines;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                lines.insert(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // The textures a material library names, as paths below its folder.
    static std::set<std::string> materialTextures(const std::string& mtl)
    {
        std::set<std::string> names;
        for (const std::string& line : lineSet(readText(mtl)))
            if (line.rfind("map_Kd ", 0) == 0)
                names.insert(line.substr(7));
        return names;
    }

    // Two rooms apart, the second higher: the model's height is that of the
    // second's walls and slab.
    void twoRooms()
    {
        rectangle(0.0f, 0.0f, 3.0f, 3.0f, 2.5f);
        rectangle(10.0f, 0.0f, 3.0f, 3.0f, 2.8f);
    }
    // Decodes the price archive's text into a zip beside it.
    std::string decodedPriceArchive()
    {
        const std::string zip = temporaryFolder() + "/price-decoded.zip";
        const QByteArray text = QByteArray::fromStdString(readText(priceArchive()));
        EXPECT_TRUE(platform::FileHelper::writeFile(zip, QByteArray::fromBase64(text).toStdString()));
        return zip;
    }
};

// A price export at each scale: mode 1 leaves the price archive in the
// backup folder, a zip of the export folder's model alone; one price request
// carries it with the model's printed height, and the wrapper gets the
// client's nine values unchanged.
TEST_F(PriceOrder, RoundTripAtBothScales)
{
    twoRooms();
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({}))});
    Exporter& exporter = enterPreview();
    printtest::PriceRecorder client(exporter.fabZatWrapper(), &FabZatWrapper::price);
    printtest::PriceRecorder gui(&exporter, &Exporter::sendPriceToGUI);
    struct Row
    {
        int scale;
        // The higher room's walls, 2.8, and its slab, 0.2; twice that less
        // the slab at the large scale.
        const char* height;
    };
    const Row rows[] = {{0, "3"}, {1, "5.8"}};
    size_t count = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.scale);
        exporter.setPrintScale(row.scale);
        platform::FileHelper::deleteFile(priceArchive());
        exporter.exportForPrice(true);
        ASSERT_TRUE(waitForPrices(gui, ++count));
        EXPECT_EQ(exporter.threadMode(), Exporter::eThreadModePriceExport);

        const std::string zip = decodedPriceArchive();
        EXPECT_EQ(entriesOf(zip), std::vector<std::string>{"export.obj"});
        std::string model;
        ASSERT_TRUE(platform::FileHelper::readFileFromArchive(zip, "export.obj", model, true));
        const std::string exported = readText(exporter.exportFolder() + "/export.obj");
        EXPECT_FALSE(exported.empty());
        EXPECT_TRUE(model == exported);

        ASSERT_EQ(priceRequests(), int(count));
        const testsupport::HttpRequest request = orders.requestsTo("POST", "v1/price").back();
        EXPECT_EQ(pricePart(request, "items[0][height]").toStdString(), row.height);
        EXPECT_TRUE(pricePart(request, "items[0][file]").toStdString() == readText(priceArchive()));
        ASSERT_EQ(client.prices.size(), count);
        EXPECT_TRUE(gui.prices.back() == client.prices.back());
        EXPECT_FALSE(gui.prices.back().texts[0].empty());
    }
    const std::vector<std::string> texts = wrapper.takeTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         std::string("setProgressText:") + Exporter::kProgressSendingForPrice),
              2);
}

// The change marks of the sets offered at the scale are emptied by a price
// and kept by a failed one; a set not offered at the scale keeps its marks.
TEST_F(PriceOrder, ChangeMarks)
{
    twoRooms();
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({})),
                          ScriptedReply::answer("500 Internal Server Error", "{}")});
    Exporter& exporter = enterPreview();
    printtest::PriceRecorder gui(&exporter, &Exporter::sendPriceToGUI);
    struct Row
    {
        const char* what;
        bool priced;
    };
    const Row rows[] = {{"a price", true}, {"a failed price", false}};
    size_t count = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<Exporter::RoomSet>& sets = exporter.roomSets();
        ASSERT_FALSE(sets.empty());
        for (Exporter::RoomSet& set : sets)
            set.mChanges = {0, Exporter::kNeverPriced};
        exporter.exportForPrice(true);
        ASSERT_TRUE(waitForPrices(gui, ++count));
        EXPECT_EQ(gui.prices.back().texts[0].empty(), !row.priced);
        int offered = 0;
        for (const Exporter::RoomSet& set : exporter.roomSets())
        {
            const bool atScale = exporter.getPrintScale() == 0 ? set.mPrintableSmall : set.mPrintableLarge;
            offered += atScale ? 1 : 0;
            EXPECT_EQ(set.mChanges.empty(), row.priced && atScale);
        }
        EXPECT_GT(offered, 0);
        EXPECT_LT(offered, int(exporter.roomSets().size()));
    }
}

// One price request per export, however often the price is asked with a new
// export; without one the last archive is sent at once; without an archive
// nothing is sent and the wrapper gets empty prices with the error.
TEST_F(PriceOrder, Connections)
{
    twoRooms();
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({}))});
    Exporter& exporter = enterPreview();
    printtest::PriceRecorder gui(&exporter, &Exporter::sendPriceToGUI);
    printtest::EndSignals ends(exporter);

    // Without an archive: not a single exchange with the service, not even
    // the token one, and the error at once.
    platform::FileHelper::deleteFile(priceArchive());
    wrapper.takeTexts();
    exporter.exportForPrice(false);
    ASSERT_EQ(gui.prices.size(), 1u);
    const printtest::PriceValues& missing = gui.prices.back();
    EXPECT_TRUE(missing.texts[0].empty());
    EXPECT_TRUE(missing.texts[1].empty());
    EXPECT_EQ(missing.texts[6], Exporter::kMissingPriceArchive);
    EXPECT_TRUE(application().exportFor3DPrintProgressVisibility());
    EXPECT_EQ(wrapper.takeTexts(),
              std::vector<std::string>{std::string("setProgressText:") + Exporter::kProgressSendingForPrice});
    testsupport::runEventLoopUntil([] { return false; }, 500);
    EXPECT_TRUE(orders.log().empty());

    for (int exportRun = 1; exportRun <= 2; ++exportRun)
    {
        exporter.exportForPrice(true);
        ASSERT_TRUE(waitForPrices(gui, size_t(1 + exportRun)));
        // What a second connection would send comes behind the first.
        testsupport::runEventLoopUntil([] { return false; }, 1000);
        EXPECT_EQ(priceRequests(), exportRun);
        EXPECT_EQ(ends.priceArchives.size(), size_t(exportRun));
        // The archive went to the client once: a second request would have
        // replaced the first before it left.
        const std::vector<std::string> texts = wrapper.takeTexts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(),
                             std::string("setProgressText:") + Exporter::kProgressSendingForPrice),
                  1)
            << "export " << exportRun;
    }

    // The last archive again, without an export.
    const std::string archive = readText(priceArchive());
    exporter.exportForPrice(false);
    ASSERT_TRUE(waitForPrices(gui, 4));
    EXPECT_EQ(priceRequests(), 3);
    EXPECT_EQ(ends.priceArchives.size(), 2u);
    EXPECT_TRUE(pricePart(orders.requestsTo("POST", "v1/price").back(), "items[0][file]").toStdString() == archive);
}

// An abort raised while mode 1 writes the model: no archive, no end of the
// export within 2 s and no price request.
TEST_F(PriceOrder, AbortDuringThePriceExport)
{
    twoRooms();
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({}))});
    Exporter& exporter = enterPreview();
    platform::FileHelper::deleteFile(priceArchive());
    printtest::EndSignals ends(exporter);
    QObject receiver;
    QObject::connect(
        &exporter, &Exporter::onProgress, &receiver,
        [](float value) {
            if (value > 30.0f)
                engine3D::gPrintExportAborted.exchange(1);
        },
        Qt::DirectConnection);

    exporter.exportForPrice(true);
    finish(exporter);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000 && ends.priceArchives.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_EQ(exporter.threadMode(), Exporter::eThreadModePriceExport);
    EXPECT_TRUE(ends.priceArchives.empty());
    EXPECT_FALSE(platform::FileHelper::fileExists(priceArchive()));
    EXPECT_TRUE(orders.log().empty());
}

// An order after a price: the order step writes the textures and the project
// copy beside the preview picture, mode 2 archives the export folder, and the
// order uploads the archive's text as it is; a second order replaces it.
TEST_F(PriceOrder, OrderArchiveIsUploaded)
{
    HD_REQUIRE_TOOL(HD_UNZIP, "unzip");
    twoRooms();
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({}))});
    scriptOrder();
    OrderedProject ordered(application());

    Exporter& exporter = enterPreview();
    ordered.take(exporter);
    printtest::PriceRecorder gui(&exporter, &Exporter::sendPriceToGUI);
    exporter.exportForPrice(true);
    ASSERT_TRUE(waitForPrices(gui, 1));
    // The content server has every texture the model names.
    scriptTextures(exporter);
    std::vector<std::string> uploads;
    QObject receiver;
    QObject::connect(exporter.fabZatWrapper(), &FabZatWrapper::onOrderUploadSuccess, &receiver,
                     [&uploads, this](QString, QString, bool) {
                         const auto form = testsupport::decodeForm(orders.requestsTo("PATCH", "v1/order").back().body);
                         uploads.push_back(testsupport::formValue(form, "order[file]"));
                     });
    printtest::EndSignals ends(exporter);
    const std::string text = backupFolder() + "/" + Exporter::kOrderArchiveTextName;
    const std::string archive = backupFolder() + "/" + Exporter::kOrderArchiveName;

    EXPECT_FALSE(platform::FileHelper::fileExists(exporter.exportFolder() + "/" + Exporter::kPreviewImageName));
    for (int order = 1; order <= 2; ++order)
    {
        SCOPED_TRACE(order);
        exporter.preparePreviewAndTextures();
        waitForDownloads(exporter);
        finish(exporter);
        ASSERT_EQ(ends.finished, order);
        EXPECT_EQ(ends.failed, 0);

        const std::string inner = temporaryFolder() + "/inner.zip";
        ASSERT_EQ(exporttest::runTool(quoted(HD_UNZIP) + " -p " + quoted(archive) + " export_line.zip > " +
                                      quoted(inner))
                      .status,
                  0);
        std::set<std::string> expected = {"export.obj", "export.obj.mtl", "preview.jpg", "My house"};
        const std::set<std::string> named = materialTextures(exporter.exportFolder() + "/export.obj.mtl");
        EXPECT_FALSE(named.empty());
        expected.insert(named.begin(), named.end());
        const exporttest::ToolRun listing = exporttest::runTool(quoted(HD_UNZIP) + " -Z1 " + quoted(inner));
        ASSERT_EQ(listing.status, 0);
        EXPECT_EQ(lineSet(listing.output), expected);
        // The text is the archive's, whole.
        EXPECT_TRUE(QByteArray::fromBase64(QByteArray::fromStdString(readText(text))).toStdString() ==
                    readText(archive));

        exporter.fabZatWrapper()->createOrder();
        ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return uploads.size() >= size_t(order); }, 60000));
        EXPECT_TRUE(uploads.back() == readText(text));
    }
    EXPECT_EQ(orders.requestsTo("PATCH", "v1/order/31/upload").size(), 2u);
    // Each order step took its own picture.
    EXPECT_EQ(ordered.thumbnails.screenshots.size(), 2u);
}
