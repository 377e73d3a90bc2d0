// The printable catalogue data mirrored from the content server (played by
// the scripted service): the file list and its digest, the models of the
// storey's objects with the objects left out of the print, the fallback
// version's folder, and the print parts the downloaded models give.

#include "PrintContentFixture.h"

#include "Entities/InMemoryModels.h"

#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using printtest::PrintContentFixture;

namespace
{
using Exporter = engine3D::PrintableObjExporter;

class PrintableData : public PrintContentFixture
{
protected:
    // The files of the cache folder, without its "textures" folder.
    std::vector<std::string> cacheFiles()
    {
        std::vector<std::string> names;
        const std::string folder = temporaryFolder() + "/Cblk_export3Dprint_cache";
        for (const char* name : {kList, kDigest})
            if (platform::FileHelper::fileExists(folder + "/" + name))
                names.push_back(name);
        return names;
    }
    // Back to the plan, so that the next entry is a new one.
    void leave()
    {
        application().setEditionModeState(core::eEditionModeState2D);
        engine.cameraManager().setPerspectiveCameraState(core::OrbitalCamera);
        wrapper.take();
    }
};

// Printable models made in memory for the cached model files: the mesh
// manager asks this handler for every ".mod" it does not know. It lives as
// long as the program, since the mesh manager keeps the handler.
objecttest::InMemoryModels& printableModels()
{
    static objecttest::InMemoryModels models;
    return models;
}

std::unique_ptr<engine3D::Mesh> triangleMesh(const std::string& name)
{
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    EXPECT_TRUE(mesh->load(objecttest::triangleMeshRecord(
                               name, {{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}}, false),
                           "test", library));
    return mesh;
}

// A port nothing listens on (once the server is closed).
quint16 closedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
} // namespace

// The file list is fetched only when the cached one does not match the
// digest; the digest file never stays in the cache.
TEST_F(PrintableData, FileListFollowsItsDigest)
{
    const std::string list = fileList({{"PrintableModels/chair.mod", "model"}});
    serve(kVersion, {{kList, list}});
    pointAt(service.base());
    struct Row
    {
        const char* name;
        const char* cached; // null: no cached list
        int listGets;
    };
    const Row rows[] = {
        {"cached list matches", list.c_str(), 0},
        {"cached list is stale", "PrintableModels/chair.mod;0000\n", 1},
        {"no cached list", nullptr, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string cachedList = temporaryFolder() + "/Cblk_export3Dprint_cache/" + kList;
        if (row.cached)
            ASSERT_TRUE(platform::FileHelper::writeFile(cachedList, row.cached));
        else
            ASSERT_TRUE(platform::FileHelper::deleteFile(cachedList));
        const int before = gets(kVersion, kList);

        const Exporter& exporter = enter();

        EXPECT_EQ(gets(kVersion, kList) - before, row.listGets);
        EXPECT_EQ(cacheFiles(), std::vector<std::string>{kList});
        std::string cached;
        ASSERT_TRUE(platform::FileHelper::readFile(cache(exporter, kList), cached));
        EXPECT_EQ(cached, list);
        EXPECT_EQ(wrapper.take(), "reset");
        leave();
    }
}

// Every way the digest or the list can fail leaves the print mode for the
// plan, quickly, with nothing written to the cache: a missing digest, a
// closed port, a certificate nobody trusts, a digest download that left no
// file, a list that does not match its digest, and no content server in the
// settings.
TEST_F(PrintableData, NoInternetHandling)
{
    const testsupport::TlsIdentity identity = testsupport::makeSelfSignedIdentity();
    if (identity.isNull())
    {
        if (testsupport::testDataRequired())
            FAIL() << "openssl could not make a test certificate (required in CI)";
        GTEST_SKIP() << "openssl could not make a test certificate";
    }
    testsupport::ScriptedService secure(&identity);
    testsupport::ScriptedService mismatched;
    // A list whose bytes are not those its digest was made from.
    mismatched.script("GET", QByteArray::fromStdString(folder(kVersion) + kList),
                      {testsupport::ScriptedReply::answer("200 OK", "PrintableModels/chair.mod;1234\n")});
    mismatched.script("GET", QByteArray::fromStdString(folder(kVersion) + kDigest),
                      {testsupport::ScriptedReply::answer("200 OK", "0123456789abcdef0123456789abcdef01234567\n")});
    struct Row
    {
        const char* name;
        std::string base;
        std::function<void(Exporter&)> then;
    };
    const std::vector<Row> rows{
        {"digest not found", service.base(), nullptr},
        {"closed port", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", nullptr},
        {"untrusted certificate", secure.base(), nullptr},
        {"digest reported but absent", service.base(),
         [](Exporter& exporter) { exporter.downloadFileListHashFinished(); }},
        {"list does not match its digest", mismatched.base(), nullptr},
        {"no content server configured", "", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        pointAt(row.base);
        platform::FileHelper::deleteFile(temporaryFolder() + "/Cblk_export3Dprint_cache/" + kList);
        if (row.then)
            serve(kVersion, {});
        QElapsedTimer clock;
        clock.start();
        Exporter& exporter = enter();
        if (row.then)
        {
            // The chain ended well: now the digest goes missing.
            EXPECT_EQ(wrapper.take(), "reset");
            application().setEditionModeState(core::eEditionModeStatePrint3D);
            platform::FileHelper::deleteFile(cache(exporter, kList));
            row.then(exporter);
        }
        // The print mode is left for the plan.
        EXPECT_TRUE(testsupport::runEventLoopUntil(
            [this] {
                const core::EEditionModeState mode = application().getEditionModeState();
                return mode == core::eEditionModeStateTransitionPrint3DTo2D ||
                       mode == core::eEditionModeStateTransition3DTo2D;
            },
            5000));
        EXPECT_LT(clock.elapsed(), 5000);
        // Without a content server the wrapper names that cause, not the connection.
        const std::string told =
            std::string(row.base.empty() ? "setServiceNotConfigured:1 " : "") + "setNoInternetConnection:1";
        EXPECT_EQ(wrapper.take(), row.then ? told : "reset " + told);
        EXPECT_EQ(engine.cameraManager().getPerspectiveCameraState(), core::OrbitalCamera);
        EXPECT_EQ(cacheFiles(), std::vector<std::string>{});
        leave();
    }
}

// One request per catalogue id, whatever the number of its objects; the
// objects that cannot be printed listed once each with their reason;
// openings and models already cached with their listed digest are not
// fetched; and every object whose model arrived gets its print parts.
TEST_F(PrintableData, ModelsAndExclusions)
{
    // The sample catalogue's window, filed under the openings' category.
    core::DatabaseManager* database = core::DatabaseManager::instance();
    ASSERT_NE(database, nullptr);
    const std::string opening = "window_01";
    core::ObjectInformation* window = database->getObjectById(opening);
    ASSERT_NE(window, nullptr);
    window->alderCategoryId = "Ouvertures";

    const std::map<std::string, std::string> files{
        {"PrintableModels/chair.mod", "chair model"},   {"PrintableModels/chair.matl", "chair materials"},
        {"PrintableModels/lamp.mod", "lamp model"},     {"PrintableModels/shelf.mod", "shelf model"},
        {"PrintableModels/stool.mod", "stool model"},   {"PrintableModels/" + opening + ".mod", "opening"},
        {"PrintableModels/cached.mod", "cached model"},
    };
    serve(kVersion, files);
    pointAt(service.base());
    ASSERT_TRUE(platform::FileHelper::writeFile(temporaryFolder() + "/Cblk_export3Dprint_cache/cached.mod",
                                                "cached model"));

    arch::Object* chairs[] = {place("chair", arch::ConstraintTypeWallCollision),
                              place("chair", arch::ConstraintTypeWallCollision)};
    place("lamp", arch::ConstraintTypeRoomCeiling, 2.3f);
    place("lamp", arch::ConstraintTypeRoomCeiling, 2.3f);
    place("shelf", arch::ConstraintTypeWallAttached, 0.5f);
    arch::Object* stool = place("stool", arch::ConstraintTypeWallAttached, 0.0f);
    place("ghost", arch::ConstraintTypeWallCollision);
    place(opening, arch::ConstraintTypeWallCollision);
    place("cached", arch::ConstraintTypeWallCollision);
    engine.frame();
    objecttest::InMemoryModels& models = printableModels();
    models.models.clear();
    models.add("chair", triangleMesh("pied"));
    models.add("stool", triangleMesh("pied"));
    engine3D::MeshManager::getInstance()->addFileHandler(&models);

    Exporter& exporter = enter();

    for (const char* model : {"chair.mod", "chair.matl", "stool.mod"})
        EXPECT_EQ(gets(kVersion, std::string("PrintableModels/") + model), 1) << model;
    for (const std::string& model : {std::string("lamp.mod"), std::string("shelf.mod"), std::string("ghost.mod"),
                                     opening + ".mod", std::string("cached.mod")})
        EXPECT_EQ(gets(kVersion, "PrintableModels/" + model), 0) << model;
    std::vector<std::pair<QString, QString>> excluded = exporter.excludedObjects();
    std::sort(excluded.begin(), excluded.end());
    const std::vector<std::pair<QString, QString>> expected{
        {"ghost", Exporter::kExcludedOtherReasons},
        {"lamp", Exporter::kExcludedCeiling},
        {"lamp", Exporter::kExcludedCeiling},
        {"shelf", Exporter::kExcludedWallConstraints},
    };
    EXPECT_EQ(excluded, expected);
    EXPECT_EQ(exporter.printableModels().size(), 4u); // chair, stool, ghost, cached

    // The objects whose model arrived are printed with its parts.
    for (const arch::Object* object : {chairs[0], chairs[1], stool})
    {
        const auto* entity = static_cast<core::ElementEntity*>(object->getEntity())->asObjectEntity();
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->subEntityList().size(), 1u);
        EXPECT_EQ(entity->subEntityList()[0]->name(), "pied_pan");
    }
    std::string chair;
    ASSERT_TRUE(platform::FileHelper::readFile(cache(exporter, "chair.mod"), chair));
    EXPECT_EQ(chair, "chair model");
}

// A model or texture missing from the version's folder, or arriving with a
// body that does not match its digest, is asked once from the fallback
// folder; a failed retry is logged and not repeated.
TEST_F(PrintableData, FallbackFolder)
{
    const std::map<std::string, std::string> truth{
        {"PrintableModels/chair.mod", "chair model"},
        {"PrintableModels/sofa.mod", "sofa model"},
        {"PrintableModels/table.mod", "table model"},
    };
    const std::string list = fileList(truth);
    // The version's folder has no chair and no sofa and a damaged table.
    serve(kVersion, {{kList, list}, {"PrintableModels/table.mod", "table mod"}});
    // The fallback folder has the chair and the table, still no sofa.
    serve(Exporter::kFallbackVersion, {{kList, list},
                                       {"PrintableModels/chair.mod", "chair model"},
                                       {"PrintableModels/table.mod", "table model"}});
    pointAt(service.base());
    for (const char* id : {"chair", "sofa", "table"})
        place(id, arch::ConstraintTypeWallCollision);
    engine.frame();

    const Exporter& exporter = enter();

    for (const char* id : {"chair", "sofa", "table"})
    {
        SCOPED_TRACE(id);
        const std::string model = std::string("PrintableModels/") + id + ".mod";
        EXPECT_EQ(gets(kVersion, model), 1);
        EXPECT_EQ(gets(Exporter::kFallbackVersion, model), 1);
    }
    EXPECT_EQ(getsStartingWith("FabzatDatas/"), 2 + 6);
    for (const char* id : {"chair", "table"})
    {
        std::string bytes;
        EXPECT_TRUE(platform::FileHelper::readFile(cache(exporter, std::string(id) + ".mod"), bytes));
        EXPECT_EQ(bytes, std::string(id) + " model");
    }
    EXPECT_FALSE(platform::FileHelper::fileExists(cache(exporter, "sofa.mod")));
    int fallbackErrors = 0;
    for (const std::string& line : exporterErrors())
        fallbackErrors += line.rfind("PrintableObjExporter::downloadFallback error ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(fallbackErrors, 1);
}

// The file list's lines and the digests: lines with fewer than two fields
// are skipped and a later line of a path wins; the digest is sha1sum's, and a
// file that cannot be read gets a text no listed digest equals.
TEST_F(PrintableData, FileListAndDigests)
{
    const std::string folder = temporaryFolder() + "/lists";
    EXPECT_TRUE(Exporter::readFileList(QString::fromStdString(folder + "/none.csv")).isEmpty());
    ASSERT_TRUE(platform::FileHelper::writeFile(folder + "/list.csv", "a.mod;1\n\nlonely\nb.mod;2;x\r\na.mod;3\n;\n"));
    QMap<QString, QString> expected;
    expected.insert("a.mod", "3");
    expected.insert("b.mod", "2");
    EXPECT_EQ(Exporter::readFileList(QString::fromStdString(folder + "/list.csv")), expected);

    // Longer than one block of the digest's reads.
    std::string bytes(20000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + (i >> 8));
    ASSERT_TRUE(platform::FileHelper::writeFile(folder + "/model.mod", bytes));
    EXPECT_EQ(Exporter::generateHash(QString::fromStdString(folder + "/model.mod")).toStdString(),
              printtest::sha1sum(bytes, folder + "/scratch"));
    EXPECT_EQ(Exporter::generateHash(QString::fromStdString(folder + "/none.mod")),
              "OnlineDatabaseWrapper::generateHash ERROR");
}
