// The whole print chain against one scripted service playing the content
// server and the order service: the entry with its model download, the
// preview, the connection with the login and the address, the price, the
// order step's textures, the order and its upload.

#include "LzhamPackedFiles.h"
#include "OutsideTool.h"
#include "PrintContentFixture.h"
#include "PriceOrderFixture.h"

#include "Entities/InMemoryModels.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint.h"
#include "Architecture/ObjectSnapshot.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Print/FabZatWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class PrintEndToEnd : public printtest::PriceOrderFixture
{
protected:
    using Exporter = engine3D::PrintableObjExporter;
    using ScriptedReply = testsupport::ScriptedReply;

    static constexpr const char* kObjectId = "e2e_stool";
    static constexpr const char* kEmail = "grace@example.test";
    static inline const QByteArray kUserToken = "marker-print-user-token-G24";
    static inline const QByteArray kUserRefreshToken = "marker-print-user-refresh-J90";

    // The one service plays both parts.
    PrintEndToEnd() { writeSettings(orders.base(), orders.base()); }

    // The printable model of the stool, a packed model file of one box side.
    static QByteArray printableModel()
    {
        using V3 = math::Vector3<float>;
        proto::engine3D::Model model;
        *model.add_meshes() = objecttest::triangleMeshRecord(
            "stool_printable",
            {{V3(-0.2f, -0.2f, 0.0f), V3(0.2f, -0.2f, 0.0f), V3(0.2f, 0.2f, 0.4f), V3(-0.2f, -0.2f, 0.0f),
              V3(0.2f, 0.2f, 0.4f), V3(-0.2f, 0.2f, 0.4f)}},
            false);
        std::string bytes;
        EXPECT_TRUE(model.SerializeToString(&bytes));
        const std::vector<uint8_t> packed =
            lzhamfixtures::packModFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return QByteArray(reinterpret_cast<const char*>(packed.data()), int(packed.size()));
    }

    // The content server's digest, list and model, and the order service's
    // exchanges of a connection, a login with the address, a price and an
    // order.
    void scriptService()
    {
        const std::string folder = "FabzatDatas/" + platform::PlatformSpecifications::instance()->versionName() +
                                   "/Database/";
        const QByteArray model = printableModel();
        const std::string modelPath = std::string("PrintableModels/") + kObjectId + ".mod";
        const std::string list =
            modelPath + ";" + printtest::sha1sum(model.toStdString(), temporaryFolder() + "/sha1-scratch") + "\n";
        const std::string digest = printtest::sha1sum(list, temporaryFolder() + "/sha1-scratch") + "\n";
        ASSERT_FALSE(digest.size() < 40) << "no sha1sum";
        namespace orderservice = testsupport::orderservice;
        orders.script("GET", QByteArray::fromStdString(folder + "fileListHash.csv"),
                      {ScriptedReply::answer("200 OK", QByteArray::fromStdString(digest))});
        orders.script("GET", QByteArray::fromStdString(folder + "fileList.csv"),
                      {ScriptedReply::answer("200 OK", QByteArray::fromStdString(list))});
        orders.script("GET", QByteArray::fromStdString(folder + modelPath), {ScriptedReply::answer("200 OK", model)});
        orders.script("POST", "oauth/v2/token",
                      {ScriptedReply::answer("200 OK", orderservice::token(printtest::kOrderToken,
                                                                           printtest::kOrderRefreshToken)),
                       ScriptedReply::answer("200 OK", orderservice::token(kUserToken, kUserRefreshToken))});
        orders.script("GET", "v1/countries",
                      {ScriptedReply::answer("200 OK", orderservice::countries({{1, "FR", "France", 0.2, true}}))});
        orders.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, {}))});
        orders.script("POST", "v1/address", {ScriptedReply::answer("201 Created", orderservice::addressSaved(8))});
        orders.script("POST", "v1/price", {ScriptedReply::answer("200 OK", orderservice::price({}))});
        orders.script("POST", "v1/order",
                      {ScriptedReply::answer("200 OK", orderservice::orderCreated(31, "upload-31"))});
        orders.script("PATCH", "v1/order/31/upload",
                      {ScriptedReply::answer("200 OK", orderservice::orderUploaded("https://pay.example.test/31",
                                                                                    "https://view.example.test/31",
                                                                                    1))});
        mFolder = folder;
    }

    // The stool standing on the floor of the room.
    void placeStool(arch::Room* room)
    {
        application().beginCommandGroup("PrintEndToEndTest::stool", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = kObjectId;
        snapshot.constraintType = arch::ConstraintTypeWallCollision;
        snapshot.localBox = math::AABB3(math::Vector3<float>(-0.2f, -0.2f, 0.0f), math::Vector3<float>(0.2f, 0.2f, 0.4f));
        snapshot.transform.position = math::Vector3<float>(2.0f, 2.0f, 0.0f);
        arch::Object* object = engine.site().currentStoreyNode()->createObject(snapshot, true);
        if (object)
        {
            arch::ObjectConstraint record;
            record.nodeList = room->contour();
            object->setConstraintWithoutCommand(record);
            object->setTransformValue(snapshot.transform);
        }
        application().endCommandGroup();
        engine.frame();
        ASSERT_NE(object, nullptr);
    }

    // The route of every request, without the query: the exchanges in order.
    std::vector<std::string> routes() const
    {
        std::vector<std::string> result;
        for (const testsupport::HttpRequest& request : orders.requests())
            result.push_back(request.method.toStdString() + " " + testsupport::routeOf(request).toStdString());
        return result;
    }

    std::string mFolder;
};

// The chain as the print wrapper drives it: enter, wait for the preview,
// connect, log in with the address, ask the price, order, and read the
// outcome from the service's request log and the files left behind.
TEST_F(PrintEndToEnd, EnterPreviewConnectPriceOrder)
{
    HD_REQUIRE_TOOL(HD_SHA1SUM, "sha1sum");
    scriptService();
    arch::Room* room = rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    placeStool(room);
    core_test::FakeThumbnailManager thumbnails;
    core::IThumbnailManager* installed = application().thumbnailManager();
    application().setThumbnailManager(&thumbnails);

    // Entry: the digest, the list and the model, whose end turns the scene
    // into the preview, which asks the wrapper for the first price.
    application().switchTo3D(true);
    engine.frame();
    Exporter& exporter = enter(true);
    const std::vector<std::string> entryCalls = wrapper.takeTexts();
    EXPECT_NE(std::find(entryCalls.begin(), entryCalls.end(), "askPrice:1,0"), entryCalls.end());
    engine.frame();

    // Connection, login and address, as the wrapper's order dialog runs them.
    FabZatWrapper& client = *exporter.fabZatWrapper();
    int logins = 0;
    int addresses = 0;
    QObject receiver;
    QObject::connect(&client, &FabZatWrapper::userLoginSuccess, &receiver,
                     [&logins](engine3D::PrintableObjExporter::Address&, QString) { ++logins; });
    QObject::connect(&client, &FabZatWrapper::addressSuccess, &receiver,
                     [&addresses](engine3D::PrintableObjExporter::Address&) { ++addresses; });
    client.connectUser();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return logins == 1; }, 60000));
    Exporter::Address address;
    address.name = "Grace H";
    address.address = "1 Harbour Street";
    address.postalCode = "75001";
    address.city = "Paris";
    address.phoneNumber = "0102030405";
    client.setSelectedCountryIndex(0);
    client.setAddress(address);
    client.requestUserToken(kEmail, true);
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return logins == 2 && addresses == 1; }, 60000));

    // The price.
    printtest::PriceRecorder gui(&exporter, &Exporter::sendPriceToGUI);
    exporter.exportForPrice(true);
    ASSERT_TRUE(waitForPrices(gui, 1));
    EXPECT_FALSE(gui.prices.back().texts[0].empty());

    // The order step: the textures the model names, the archive, the order.
    std::vector<std::string> textureRoutes;
    for (const auto& entry : engine3D::PrintableObjExporterContentPeer::textures(exporter))
    {
        if (entry.second.mGenerated ||
            std::find(textureRoutes.begin(), textureRoutes.end(),
                      "GET " + mFolder + "PrintableTextures/" + entry.second.mFileName) != textureRoutes.end())
            continue;
        textureRoutes.push_back("GET " + mFolder + "PrintableTextures/" + entry.second.mFileName);
        orders.script("GET", QByteArray::fromStdString(mFolder + "PrintableTextures/" + entry.second.mFileName),
                      {ScriptedReply::answer("200 OK", textureBytes(entry.second.mFileName))});
    }
    printtest::EndSignals ends(exporter);
    exporter.preparePreviewAndTextures();
    waitForDownloads(exporter);
    finish(exporter);
    ASSERT_EQ(ends.finished, 1);
    QByteArray upload;
    QObject::connect(&client, &FabZatWrapper::onOrderUploadSuccess, &receiver, [&upload, this](QString, QString, bool) {
        const auto form = testsupport::decodeForm(orders.requestsTo("PATCH", "v1/order").back().body);
        upload = QByteArray::fromStdString(testsupport::formValue(form, "order[file]"));
    });
    client.createOrder();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return !upload.isEmpty(); }, 60000));
    application().setThumbnailManager(installed);

    // Each exchange once, in the order of the chain.
    std::vector<std::string> expected = {"GET " + mFolder + "fileListHash.csv",
                                         "GET " + mFolder + "fileList.csv",
                                         "GET " + mFolder + "PrintableModels/" + kObjectId + ".mod",
                                         "POST oauth/v2/token",
                                         "GET v1/countries",
                                         "POST oauth/v2/token",
                                         "GET v1/user",
                                         "POST v1/address",
                                         "POST v1/price"};
    expected.insert(expected.end(), textureRoutes.begin(), textureRoutes.end());
    expected.insert(expected.end(), {"POST v1/order", "PATCH v1/order/31/upload"});
    std::vector<std::string> actual = routes();
    // The textures come in the download queue's order.
    const auto texturesAt = actual.begin() + std::min<std::ptrdiff_t>(9, std::ptrdiff_t(actual.size()));
    std::sort(texturesAt, texturesAt + std::min<std::ptrdiff_t>(std::ptrdiff_t(textureRoutes.size()),
                                                                actual.end() - texturesAt));
    std::sort(expected.begin() + 9, expected.begin() + 9 + std::ptrdiff_t(textureRoutes.size()));
    EXPECT_EQ(actual, expected);
    EXPECT_FALSE(textureRoutes.empty());

    // The upload is the order archive, byte for byte.
    std::string archive;
    ASSERT_TRUE(platform::FileHelper::readFile(backupFolder() + "/" + Exporter::kOrderArchiveName, archive));
    EXPECT_TRUE(QByteArray::fromBase64(upload).toStdString() == archive);
    // The model holds the stool's group.
    std::string model;
    ASSERT_TRUE(platform::FileHelper::readFile(exporter.exportFolder() + "/export.obj", model));
    EXPECT_NE(model.find(std::string("\no ") + kObjectId + "\n"), std::string::npos);

    // No token, secret or password of the fixtures in the log.
    std::string log;
    for (int level = eLogLevelDebug; level <= eLogLevelFatal; ++level)
        for (const std::string& line : environment().logged(level))
            log += line + "\n";
    for (const QByteArray& secret :
         {printtest::kOrderToken, printtest::kOrderRefreshToken, kUserToken, kUserRefreshToken,
          QByteArray(printtest::kOrderClientSecret), QByteArray(printtest::kOrderPublisherPassword)})
        for (const QByteArray& form : {secret, QUrl::toPercentEncoding(QString::fromLatin1(secret))})
            EXPECT_EQ(log.find(form.toStdString()), std::string::npos) << form.toStdString();
}
