// The whole model upload on a started application: the scene export, the
// archive the hosting service receives, where each texture comes from, the
// reply handed to the result callback, and the runs that are refused.
#include "ExportScene.h"
#include "FakeManagers.h"
#include "PlatformTestSupport.h"
#include "ScriptedService.h"
#include "TestData.h"
#include "TestHttpServer.h"

#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/ModelUpload/SketchFabUploader.h"
#include "Core/Settings/ServiceSettings.h"
#include "Engine3D/Material.h"
#include "Engine3D/Texture.h"
#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace modeluploadtest
{
using exporttest::V3;

// A marker token: the request carries it, no log line may.
const char* const kToken = "marker-hosting-token-5e0c";
constexpr int kWait = 60000;

bool haveUnzip()
{
    return std::string(HD_UNZIP).size() > 0 && access(HD_UNZIP, X_OK) == 0;
}

// Output of a command, or an empty text when it failed.
std::string commandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        if (pclose(pipe) != 0)
            output.clear();
    }
    return output;
}

// A filename parameter as a form-data receiver reads it: browsers and the
// program send a double quote and line breaks percent-encoded.
std::string formDataFileName(const std::string& sent)
{
    return utilities::replaceAll(
        utilities::replaceAll(utilities::replaceAll(sent, "%22", "\""), "%0D", "\r"), "%0A", "\n");
}

// An image file's bytes in the format ("webp", "png", "jpg").
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 100)) << format;
    return bytes;
}

// 5 x 4 pixels: the top two rows red, the bottom two blue, so that a picture
// mirrored top to bottom shows; an odd width, so that RGB rows are padded
// when decoded and a wrong row length shows too.
QImage topRedBottomBlue(QImage::Format format = QImage::Format_RGB888)
{
    QImage image(5, 4, format);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, y < 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    return image;
}

// Whether two images hold the same pixels, alpha included.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y) != b.pixelColor(x, y))
                return false;
    return true;
}

// What the hosting service received in one upload request.
struct ReceivedUpload
{
    testsupport::HttpRequest request;
    std::vector<testsupport::MultipartPart> parts;
    bool read = false;

    explicit ReceivedUpload(const testsupport::HttpRequest& received) : request(received)
    {
        read = testsupport::readMultipart(request.header("Content-Type"), request.body, parts);
    }
    const testsupport::MultipartPart* part(const std::string& name) const
    {
        for (const testsupport::MultipartPart& p : parts)
            if (p.name == name)
                return &p;
        return nullptr;
    }
    std::vector<std::string> partNames() const
    {
        std::vector<std::string> names;
        for (const testsupport::MultipartPart& p : parts)
            names.push_back(p.name);
        return names;
    }
};

// The archive of a model file part, written to a file that unzip reads.
class ReceivedArchive
{
public:
    ReceivedArchive(const testsupport::TemporaryFolder& folder, const QByteArray& bytes)
        : mPath(folder / "received.zip")
    {
        testsupport::writeText(mPath, bytes.toStdString());
    }
    // The entry names as unzip lists them, in archive order.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const std::string& line :
             utilities::split(commandOutput("'" + std::string(HD_UNZIP) + "' -Z1 '" + mPath + "'"), "\n"))
            if (!line.empty())
                names.push_back(line);
        return names;
    }
    std::vector<std::string> sortedEntries() const
    {
        std::vector<std::string> names = entries();
        std::sort(names.begin(), names.end());
        return names;
    }
    // The entry's bytes as unzip extracts them.
    QByteArray entry(const std::string& name) const
    {
        return QByteArray::fromStdString(
            commandOutput("'" + std::string(HD_UNZIP) + "' -p '" + mPath + "' '" + name + "'"));
    }

private:
    std::string mPath;
};

// A started application with a room and the uploader; the application's
// project slot holds a fake project whose archive the test builds; the
// service settings point the hosting API and the content server at one
// scripted service started here, which answers uploads with a model.
class ModelUpload : public ::testing::Test
{
protected:
    ModelUpload()
    {
        environment().platform.setVersionName("5.1.3");
        mPreviousProjects = scene.application().projectManager();
        scene.application().setProjectManager(&projects);
        project.name = "My house";
        project.filePath = folder / "house.cblk";
        projects.current = &project;
        writeSettings();
        scene.drawRoom(0.0f, 0.0f, 4.0f);
        uploader = std::make_unique<SketchFabUploader>();
        uploader->setResultCallback([this](const std::string& uid, const std::string& uri) {
            results.push_back({uid, uri});
            filesLeftAtCallback = workingFilesLeft();
        });
    }
    ~ModelUpload() override
    {
        uploader.reset();
        scene.application().setProjectManager(mPreviousProjects);
    }

    static testsupport::ScriptedReply answer(const char* status, const char* body, int delay = 0)
    {
        return testsupport::ScriptedReply::answer(status, body, delay);
    }

    // The hosting service's replies to uploads, in turn; the last repeats.
    // Each test scripts them once.
    void scriptUploads(std::vector<testsupport::ScriptedReply> replies = {
                           testsupport::ScriptedReply::answer("201 Created", R"({"uid":"abc","uri":"x"})")})
    {
        service.script("POST", "v3/models", std::move(replies));
    }

    apptest::ApplicationEnvironment& environment() { return scene.engine.environment(); }

    // The settings file with the two services; an empty base leaves it out.
    void writeSettings(const std::string& contentBase = std::string("content/"))
    {
        std::string text = std::string(core::ServiceSettings::kHostingBase) + " = " + service.base() + "\n" +
                           core::ServiceSettings::kHostingToken + " = " + kToken + "\n";
        if (!contentBase.empty())
            text += std::string(core::ServiceSettings::kContentServerBase) + " = " + service.base() + contentBase +
                    "\n";
        testsupport::writeText(folder / "services.conf", text);
    }

    // A block on the storey whose part's material, named after the texture,
    // shows the texture: the export names it "<base name>.jpg", or ".png"
    // with alpha.
    void placeTextured(const std::string& texturePath, bool alpha)
    {
        const float x = 0.5f + 0.6f * float(mPlaced++);
        arch::Object* block = scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision,
                                          math::Transform3(V3(x, 1.0f, 0.0f), math::Quaternion::IDENTITY,
                                                           V3(1.0f, 1.0f, 1.0f)));
        ASSERT_NE(block, nullptr);
        core::ObjectEntity* entity = exporttest::ExportScene::entityOf(block);
        ASSERT_NE(entity, nullptr);
        for (const auto& entry : entity->subEntities())
        {
            const std::shared_ptr<engine3D::Material>& material = entry.second->material();
            material->setName(utilities::fileBaseName(texturePath));
            material->setTexture(0, std::make_shared<engine3D::Texture>(texturePath, 4, 4, alpha, 0, 1, 0));
        }
    }

    // The project archive with the entries.
    void writeProjectArchive(const std::map<std::string, QByteArray>& entries)
    {
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(platform::FileHelper::addStringToArchive(project.filePath, name, bytes.toStdString(),
                                                                 true, true));
    }

    bool workingFilesLeft() const
    {
        return platform::FileHelper::fileExists(uploader->objPath()) ||
               platform::FileHelper::fileExists(uploader->mtlPath()) ||
               platform::FileHelper::fileExists(uploader->zipPath());
    }
    bool waitForResults(size_t count)
    {
        return testsupport::runEventLoopUntil([&] { return results.size() >= count; }, kWait);
    }
    std::vector<testsupport::HttpRequest> uploads() const { return service.requestsTo("POST", "v3/models"); }
    // The content server's GET paths, in order.
    std::vector<std::string> textureGets() const
    {
        std::vector<std::string> paths;
        for (const testsupport::HttpRequest& request : service.requestsTo("GET", "content/"))
            paths.push_back(testsupport::routeOf(request).toStdString());
        return paths;
    }
    // A texture in the uploader's cache folder.
    void cache(const std::string& name, const QByteArray& bytes)
    {
        testsupport::writeText(uploader->texturesFolder() + name, bytes.toStdString());
    }
    void emptyCache() { testsupport::fs::remove_all(uploader->texturesFolder()); }
    // Every line the application's logger wrote, whatever its level.
    std::vector<std::string> everyLogLine()
    {
        std::vector<std::string> lines;
        for (const auto& output : environment().platform.console)
            lines.push_back(output.text);
        return lines;
    }

    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment settingsPath{core::ServiceSettings::kPathVariable, folder / "services.conf"};
    testsupport::ScriptedService service;
    exporttest::ExportScene scene;
    apptest::FakeProjectManager projects;
    apptest::FakeProject project;
    std::unique_ptr<SketchFabUploader> uploader;
    std::vector<std::pair<std::string, std::string>> results;
    bool filesLeftAtCallback = true;

private:
    core::IProjectManager* mPreviousProjects = nullptr;
    int mPlaced = 0;
};

// The texture files a received MTL names (colour and alpha maps).
std::set<std::string> mtlTextures(const QByteArray& mtl)
{
    std::set<std::string> names;
    for (std::string line : utilities::split(mtl.toStdString(), "\n"))
    {
        line = utilities::trimRight(line, "\r");
        for (const char* keyword : {"map_Kd ", "map_d "})
            if (utilities::startsWith(line, keyword))
                names.insert(line.substr(std::strlen(keyword)));
    }
    return names;
}

// The entries of an upload archive holding the textures, in name order.
std::vector<std::string> withWorkingFiles(const std::set<std::string>& textures)
{
    std::vector<std::string> entries = {"export.mtl", "export.obj"};
    entries.insert(entries.end(), textures.begin(), textures.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Whether the image's pixel is near the colour.
bool near(const QImage& image, int x, int y, const QColor& colour)
{
    const QColor pixel = image.pixelColor(x, y);
    return std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
           std::abs(pixel.blue() - colour.blue()) < 40;
}

#define HD_REQUIRE_UNZIP()                                                              \
    if (!haveUnzip())                                                                   \
    {                                                                                   \
        if (testsupport::testDataRequired())                                            \
            FAIL() << "unzip (Debian package unzip) is required in CI";                 \
        else                                                                            \
            GTEST_SKIP() << "unzip is not installed";                                   \
    }

// The request: path, token header, boundary, the form parts in order with
// their values, the archive named after the project (a blank and a quote
// kept) holding the OBJ, the MTL and each texture under the name the MTL
// gives it. Cached textures go in as they are, without any download, and the
// token appears in no log line.
TEST_F(ModelUpload, RequestCarriesTheModelAndItsDetails)
{
    scriptUploads();
    HD_REQUIRE_UNZIP();
    project.name = "My \"big\" house";
    placeTextured("Textures/wood.webp", false);
    cache("parquet_022.jpg", "cached parquet bytes");
    cache("wood.jpg", "cached wood bytes");

    ASSERT_TRUE(uploader->exportAndUpload());
    ASSERT_TRUE(waitForResults(1));
    EXPECT_TRUE(textureGets().empty());
    ASSERT_EQ(uploads().size(), 1u);
    ReceivedUpload upload(uploads()[0]);
    EXPECT_EQ(upload.request.header("Authorization"), QByteArray("Token ") + kToken);
    EXPECT_EQ(upload.request.header("Content-Type"),
              QByteArray("multipart/form-data; boundary=") + platform::NetworkManager::kMultipartBoundary);
    ASSERT_TRUE(upload.read);
    const std::vector<std::string> order = {"name",    "description", "tags",          "private",
                                            "license", "isPublished", "isInspectable", "modelFile"};
    EXPECT_EQ(upload.partNames(), order);
    const std::map<std::string, std::string> values = {
        {"name", project.name}, {"description", "Casabloc"}, {"tags", "\"Casabloc\""}, {"private", "0"},
        {"license", "by-nc-sa"}, {"isPublished", "1"},      {"isInspectable", "1"}};
    for (const auto& [name, value] : values)
    {
        ASSERT_NE(upload.part(name), nullptr) << name;
        EXPECT_EQ(upload.part(name)->bytes.toStdString(), value) << name;
    }
    const testsupport::MultipartPart& model = *upload.part("modelFile");
    EXPECT_EQ(model.contentType, "application/octet-stream");
    EXPECT_EQ(formDataFileName(model.parameters.at("filename")), "My \"big\" house.zip");

    ReceivedArchive archive(folder, model.bytes);
    const std::set<std::string> textures = mtlTextures(archive.entry("export.mtl"));
    EXPECT_EQ(textures, (std::set<std::string>{"parquet_022.jpg", "wood.jpg"}));
    EXPECT_EQ(archive.sortedEntries(), withWorkingFiles(textures));
    EXPECT_EQ(archive.entry("wood.jpg"), QByteArray("cached wood bytes"));
    EXPECT_FALSE(archive.entry("export.obj").isEmpty());

    EXPECT_EQ(results, (std::vector<std::pair<std::string, std::string>>{{"abc", "x"}}));
    for (const std::string& line : everyLogLine())
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

// Each reply becomes one callback, after the OBJ, MTL and archive are gone.
TEST_F(ModelUpload, ReplyReachesTheCallbackOnce)
{
    struct Case
    {
        const char* status;
        const char* body;
        std::pair<std::string, std::string> result;
        bool jsonError;
    };
    const Case cases[] = {
        {"201 Created", R"({"uid":"abc","uri":"x"})", {"abc", "x"}, false},
        {"201 Created", R"({"uid":"abc"})", {"abc", ""}, false},
        {"500 Internal Server Error", R"({"uid":"abc","uri":"x"})", {"", ""}, false},
        {"201 Created", "<html>created</html>", {"", ""}, true},
    };
    std::vector<testsupport::ScriptedReply> replies;
    for (const Case& c : cases)
        replies.push_back(answer(c.status, c.body));
    scriptUploads(replies);
    cache("parquet_022.jpg", "cached parquet bytes");

    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.body);
        const int jsonErrors = environment().countLogged(eLogLevelError, "json error");
        filesLeftAtCallback = true;
        ASSERT_TRUE(uploader->exportAndUpload());
        EXPECT_TRUE(uploader->isUploadPending());
        ASSERT_TRUE(waitForResults(i + 1));
        EXPECT_EQ(uploads().size(), i + 1);
        EXPECT_EQ(results.back(), c.result);
        EXPECT_FALSE(filesLeftAtCallback);
        EXPECT_FALSE(uploader->isUploadPending());
        EXPECT_EQ(environment().countLogged(eLogLevelError, "json error") - jsonErrors, c.jsonError ? 1 : 0);
    }
    EXPECT_EQ(results.size(), std::size(cases));
}

// Textures missing from the cache are taken from the project archive under
// the first extension found: kept as WebP or PNG for an MTL ".jpg" they enter
// as JPEG data, PNG pictures under "Plans" for an MTL ".png" as PNG, with an
// alpha channel when they have one; every picture keeps its top row on top.
// Nothing is downloaded.
TEST_F(ModelUpload, TexturesComeFromTheProjectArchive)
{
    scriptUploads();
    HD_REQUIRE_UNZIP();
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("webp"))
        << "the WebP image plugin (qt5-image-formats-plugins) is required";
    placeTextured("Textures/wood.webp", false);
    placeTextured("Plans/p.webp", true);
    placeTextured("Plans/q.webp", true);
    cache("parquet_022.jpg", "cached parquet bytes");
    QImage withAlpha = topRedBottomBlue(QImage::Format_RGBA8888);
    withAlpha.setPixelColor(0, 0, QColor(255, 0, 0, 0));
    const QImage opaque = topRedBottomBlue();

    struct Case
    {
        const char* woodEntry;
        const char* woodFormat;
    };
    const Case cases[] = {{"Textures/wood.webp", "webp"}, {"Textures/wood.png", "png"}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.woodEntry);
        testsupport::fs::remove(project.filePath);
        writeProjectArchive({{c.woodEntry, encoded(opaque, c.woodFormat)},
                             {"Plans/p.png", encoded(withAlpha, "png")},
                             {"Plans/q.png", encoded(opaque, "png")}});

        ASSERT_TRUE(uploader->exportAndUpload());
        EXPECT_EQ(uploader->archiveTextures(),
                  (std::map<std::string, std::string>{
                      {"p.png", "p.png"}, {"q.png", "q.png"}, {"wood.jpg", utilities::fileName(c.woodEntry)}}));
        ASSERT_TRUE(waitForResults(i + 1));
        EXPECT_TRUE(textureGets().empty());
        ASSERT_EQ(uploads().size(), i + 1);
        ReceivedUpload upload(uploads().back());
        ASSERT_TRUE(upload.read);
        ReceivedArchive archive(folder, upload.part("modelFile")->bytes);
        EXPECT_EQ(archive.sortedEntries(), withWorkingFiles({"p.png", "parquet_022.jpg", "q.png", "wood.jpg"}));

        const QByteArray wood = archive.entry("wood.jpg");
        EXPECT_EQ(wood.left(2), QByteArray("\xFF\xD8"));
        const QImage woodImage = QImage::fromData(wood);
        ASSERT_EQ(woodImage.size(), QSize(5, 4));
        for (int x = 0; x < 5; ++x)
        {
            EXPECT_TRUE(near(woodImage, x, 0, Qt::red)) << x;
            EXPECT_TRUE(near(woodImage, x, 3, Qt::blue)) << x;
        }

        for (const auto& [name, source] : {std::make_pair("p.png", withAlpha), std::make_pair("q.png", opaque)})
        {
            SCOPED_TRACE(name);
            const QByteArray plan = archive.entry(name);
            EXPECT_EQ(plan.left(4), QByteArray("\x89PNG"));
            const QImage planImage = QImage::fromData(plan, "PNG");
            EXPECT_EQ(planImage.hasAlphaChannel(), source.hasAlphaChannel());
            EXPECT_TRUE(samePixels(planImage, source));
        }
    }
}

// A texture found nowhere else is fetched from the content server's folder
// of the version's first two parts (a version without a dot is used whole);
// when that fails the upload is still sent, without it, and says so.
TEST_F(ModelUpload, MissingTexturesComeFromTheContentServer)
{
    scriptUploads();
    HD_REQUIRE_UNZIP();
    placeTextured("Textures/wood.webp", false);
    service.script("GET", "content/FabzatDatas/5.1/", {answer("200 OK", "served texture bytes")});

    struct Case
    {
        const char* version;
        const char* folder;
        bool served;
    };
    const Case cases[] = {{"5.1.3", "5.1", true}, {"7", "7", false}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.version);
        environment().platform.setVersionName(c.version);
        emptyCache();
        const size_t gets = textureGets().size();

        ASSERT_TRUE(uploader->exportAndUpload());
        ASSERT_TRUE(waitForResults(i + 1));
        const std::string prefix = std::string("content/FabzatDatas/") + c.folder + "/Database/PrintableTextures/";
        const std::vector<std::string> all = textureGets();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(gets), all.end()),
                  (std::vector<std::string>{prefix + "parquet_022.jpg", prefix + "wood.jpg"}));
        ASSERT_EQ(uploads().size(), i + 1);
        ReceivedUpload upload(uploads().back());
        ASSERT_TRUE(upload.read);
        ReceivedArchive archive(folder, upload.part("modelFile")->bytes);
        const std::string missing = uploader->texturesFolder() + "wood.jpg";
        const int reported =
            environment().countLogged(eLogLevelError, "Error opening '" + missing + "' for Sketchfab");
        if (c.served)
        {
            EXPECT_EQ(archive.sortedEntries(), withWorkingFiles({"parquet_022.jpg", "wood.jpg"}));
            EXPECT_EQ(archive.entry("wood.jpg"), QByteArray("served texture bytes"));
            EXPECT_EQ(reported, 0);
        }
        else
        {
            EXPECT_EQ(archive.sortedEntries(), withWorkingFiles({}));
            EXPECT_EQ(reported, 1);
        }
        EXPECT_EQ(results.back(), std::make_pair(std::string("abc"), std::string("x")));
    }
}

// While a run waits for its textures and its reply, a second run is refused
// and leaves the first run's files alone; the first run's archive reaches the
// service whole, and a run after the reply is accepted again.
TEST_F(ModelUpload, SecondRunWhilePendingIsRefused)
{
    HD_REQUIRE_UNZIP();
    placeTextured("Textures/wood.webp", false);
    service.script("GET", "content/", {answer("200 OK", "served texture bytes", 300)});
    scriptUploads({answer("201 Created", R"({"uid":"abc","uri":"x"})", 300)});

    ASSERT_TRUE(uploader->exportAndUpload());
    const std::string zip = testsupport::readText(uploader->zipPath());
    const std::string obj = testsupport::readText(uploader->objPath());
    ASSERT_FALSE(zip.empty());
    project.name = "Another house";
    EXPECT_FALSE(uploader->exportAndUpload());
    EXPECT_EQ(environment().countLogged(eLogLevelError,
                                        "An upload to Sketchfab is already under way; the new one is refused"),
              1);
    EXPECT_EQ(testsupport::readText(uploader->zipPath()), zip);
    EXPECT_EQ(testsupport::readText(uploader->objPath()), obj);

    ASSERT_TRUE(waitForResults(1));
    ASSERT_EQ(uploads().size(), 1u);
    ReceivedUpload upload(uploads()[0]);
    ASSERT_TRUE(upload.read);
    EXPECT_EQ(upload.part("name")->bytes, QByteArray("My house"));
    ReceivedArchive archive(folder, upload.part("modelFile")->bytes);
    EXPECT_EQ(archive.sortedEntries(), withWorkingFiles({"parquet_022.jpg", "wood.jpg"}));
    EXPECT_EQ(archive.entry("export.obj").toStdString(), obj);
    EXPECT_EQ(textureGets().size(), 2u);

    EXPECT_TRUE(uploader->exportAndUpload());
    ASSERT_TRUE(waitForResults(2));
    EXPECT_EQ(uploads().size(), 2u);
    EXPECT_EQ(results.size(), 2u);
}

// Runs that stop before the request: without a current project (before any
// file is touched), without the hosting settings, and when the scene export
// fails. Each is logged, sends nothing and calls nothing back.
TEST_F(ModelUpload, RefusedRunsSendNothing)
{
    scriptUploads();
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* logged;
    };
    const Case cases[] = {
        {"no project", [this] { projects.current = nullptr; },
         "No current project to upload to Sketchfab"},
        {"no hosting token",
         [this] {
             testsupport::writeText(folder / "services.conf",
                                    std::string(core::ServiceSettings::kHostingBase) + " = " + service.base());
         },
         "Service setting \"hosting.token\" is missing"},
        // The working folder is a file: nothing can be written in it.
        {"export fails",
         [this] {
             std::string working = uploader->folder();
             working.pop_back();
             testsupport::fs::remove_all(working);
             testsupport::writeText(working, "not a folder");
         },
         "Error exporting project for Sketchfab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        projects.current = &project;
        writeSettings();
        const bool workingFolder = testsupport::fs::is_directory(uploader->folder());
        if (workingFolder)
            for (const std::string& path : {uploader->objPath(), uploader->mtlPath(), uploader->zipPath()})
                testsupport::writeText(path, "earlier run");
        c.arrange();

        EXPECT_FALSE(uploader->exportAndUpload());
        EXPECT_FALSE(uploader->isUploadPending());
        EXPECT_EQ(environment().countLogged(eLogLevelError, c.logged), 1);
        if (workingFolder && std::string(c.name) != "export fails")
        {
            for (const std::string& path : {uploader->objPath(), uploader->mtlPath(), uploader->zipPath()})
                EXPECT_EQ(testsupport::readText(path), "earlier run") << path;
        }
    }

    // A run that goes through afterwards is the only one the service and the
    // callback hear of.
    std::string working = uploader->folder();
    working.pop_back();
    testsupport::fs::remove(working);
    testsupport::fs::create_directories(working);
    projects.current = &project;
    writeSettings();
    ASSERT_TRUE(uploader->exportAndUpload());
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(service.log(), (std::vector<std::string>{"GET content/FabzatDatas/5.1/Database/PrintableTextures/parquet_022.jpg",
                                                       "POST v3/models"}));
    EXPECT_EQ(results.size(), 1u);
}
} // namespace modeluploadtest
