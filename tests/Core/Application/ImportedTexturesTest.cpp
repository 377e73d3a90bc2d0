/*
 * Exercises the whole life of an imported picture: importing it, listing it, finding it through
 * the catalogue, making it a favourite and deleting it with its material. ImportingApplication
 * provides a running application with its import folders in a temporary home, and the tests
 * compare the files in those folders, the logs, the trophy counts and the trace of writes. Most
 * cases need no real renderer and use small text files as pictures. The last test runs real
 * imports, so it needs a GL context and a decoder for the saved WebP files, and it sets up and
 * resets the global render driver itself.
 */
#include "ApplicationFixture.h"
#include "FakeProjectPaths.h"
#include "StateFileTools.h"
#include "WebpTools.h"

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/ShaderProgram.h"

#include "GLTestContext.h"
#include "TestData.h"

#include <QColor>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core
{
// Lets the imports count without an account.
class TrophiesTestPeer
{
public:
    // Sets the flag directly, after start has created the trophies; without it the counts could
    // not show whether an import was counted.
    static void enable(Trophies& trophies) { trophies.mEnabled = true; }
};
} // namespace core

namespace importedtextures
{
namespace fs = std::filesystem;
using core::Application;
using testsupport::readText;
using testsupport::writeText;

// The tests compare against vectors of six counts, so a change in the number of ids here has to be
// made there too. The two escaped bytes are the UTF-8 form of one letter; the "u" after them is no
// hexadecimal digit and so ends the escape.
const char* const kImportTrophies[] = {"apprenti_createur",      "chef_d\xc5\x93uvre",  "createur_dans_lame",
                                       "createur_intermediaire", "expert_en_creation", "grands_designers"};

// A started application whose imported textures go to "ImportedTextures" in
// its temporary home, with the materials in its "Materials" folder, and whose
// trophies count; on the recording GL table unless the test made a real
// context current.
struct ImportingApplication
{
    // With realGL the recording table is not created at all, so the GL functions the test has
    // installed stay in use.
    explicit ImportingApplication(bool realGL = false)
        : gl(realGL ? nullptr : std::make_unique<rendertest::RecordingGL>())
    {
        // The folders are set before start so that the application never runs with unset paths.
        // They are only names at this point: neither is created here.
        paths.importedTexturesFolder = environment.home() + "/ImportedTextures";
        paths.materialsFolder = paths.importedTexturesFolder + "/Materials";
        application.start();
        core::TrophiesTestPeer::enable(*application.trophies());
    }
    // The body of a destructor runs before the members go, so the application shuts down while the
    // paths, the environment and the GL table still exist.
    ~ImportingApplication() { application.shutdown(); }

    std::string picture(const std::string& name) const { return paths.importedTexturesFolder + "/" + name; }
    std::string material(const std::string& name) const { return paths.materialsFolder + "/" + name; }
    // The import trophies' counts, all equal when each import counted once.
    std::vector<int> trophyCounts() const
    {
        // Kept in the order of kImportTrophies. The full vector is compared, so a trophy that
        // missed an import or counted it twice shows up.
        std::vector<int> counts;
        for (const char* trophy : kImportTrophies)
            counts.push_back(application.trophies()->trophyCount(trophy));
        return counts;
    }
    std::vector<std::string> pictureFiles() const
    {
        // Names are relative to the import folder, and materials appear as "Materials/<name>". A
        // missing folder gives an empty list, which lets tests of failed imports use the same
        // check; folders themselves are not listed. Sorting is by byte, so "Materials/oak.mat"
        // comes before "notes.txt".
        std::vector<std::string> names;
        if (fs::exists(paths.importedTexturesFolder))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(paths.importedTexturesFolder))
                if (entry.is_regular_file())
                    names.push_back(fs::relative(entry.path(), paths.importedTexturesFolder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters: they are built from the top down and destroyed in
    // reverse, so the application is built last and goes first.
    std::unique_ptr<rendertest::RecordingGL> gl;
    apptest::ApplicationEnvironment environment;
    rendertest::FakeProjectPaths paths;
    Application application;
};

// A picture whose pixels come from the colour function, saved as the file
// names it (PNG, JPEG, ...).
template <typename Colour>
void writePicture(const std::string& path, int width, int height, Colour colour)
{
    // The colour function is called with x and y of each pixel, counted from the top left.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colour(x, y));
    fs::create_directories(fs::path(path).parent_path());
    // A failed assertion leaves this helper but not the calling test, which goes on without the
    // picture and fails again where it uses it.
    ASSERT_TRUE(image.save(QString::fromStdString(path))) << path;
}

// Which of red, green and blue the pixel mostly is ('r', 'g', 'b').
char dominant(const QImage& image, int x, int y)
{
    // Comparing channels instead of exact values leaves room for the small changes that scaling
    // and encoding make. Red must beat both others; on a tie between green and blue the answer is
    // 'b', so a pure grey also reads as 'b'.
    const QColor c = image.pixelColor(x, y);
    if (c.red() > c.green() && c.red() > c.blue())
        return 'r';
    return c.green() > c.blue() ? 'g' : 'b';
}

// Imports that stop write nothing and count nothing.
TEST(ImportedTextures, AnImportThatCannotSucceedLeavesNoTrace)
{
    ImportingApplication importing;
    Application& application = importing.application;
    const std::string pictures = importing.paths.importedTexturesFolder;
    const std::string source = importing.environment.home() + "/pictures/";
    writeText(source + "broken.png", "not a picture");
    // A valid picture, so that its refusal can only be due to its name: nothing stands before the
    // dot, which leaves no id.
    writePicture(source + ".png", 8, 8, [](int, int) { return QColor(Qt::red); });

    const struct
    {
        // A file that is no picture gets as far as the save warning, as a path or as a file URL,
        // while a missing file is refused without either message. A path ending in "/" names no
        // file and gives no id, like ".png".
        std::string path;
        int warnings; // "ERROR Saving file <folder>/broken.webp"
        int errors;   // the refused id
    } cases[] = {
        {source + "broken.png", 1, 0},
        {source + "missing.png", 0, 0},
        {"file://" + source + "broken.png", 1, 0},
        {source + ".png", 0, 1},
        {source, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string warning = "ERROR Saving file " + pictures + "/broken.webp";
        // The log keeps growing over the cases, and two of them give the same warning, so each
        // case is judged by the difference from the counts taken here.
        const int warningsBefore = importing.environment.countLogged(eLogLevelWarning, warning);
        const int errorsBefore = int(importing.environment.logged(eLogLevelError).size());
        EXPECT_FALSE(application.importTexture(c.path, 0.0f));
        EXPECT_EQ(importing.environment.countLogged(eLogLevelWarning, warning) - warningsBefore, c.warnings);
        EXPECT_EQ(int(importing.environment.logged(eLogLevelError).size()) - errorsBefore, c.errors);
        EXPECT_EQ(importing.pictureFiles(), std::vector<std::string>());
        EXPECT_EQ(importing.trophyCounts(), std::vector<int>(6, 0));
    }
    // The loop only counts errors; the wording, with the full source path in it, is checked once
    // here.
    const std::vector<std::string> errors = importing.environment.logged(eLogLevelError);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Can't import \"" + source + ".png\": its file name gives no id"),
              errors.end());
}

TEST(ImportedTextures, AFavouriteGoesWithItsPictures)
{
    ImportingApplication importing;
    Application& application = importing.application;
    // Three pictures share the id "brick", two of them with a second file type or a second dot.
    // The text file and the materials must not be listed as pictures.
    for (const char* name : {"brick.png", "brick.webp", "oak.webp", "brick.old.jpg", "notes.txt", "Materials/brick.mat",
                             "Materials/oak.mat"})
        writeText(importing.picture(name), "bytes");

    // Listed in the folder's order with orders 0, 1, ...; "brick.old.jpg" is brick too.
    const std::vector<core::MaterialInformation> listed = application.importedMaterials();
    std::vector<std::string> files;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const core::MaterialInformation& material = listed[i];
        // Cuts off the import folder and the "/" after it, which leaves the bare file name. The id
        // is the part before the first dot, so "brick.old.jpg" gives "brick" and not "brick.old".
        files.push_back(material.picturePath.substr(importing.paths.importedTexturesFolder.size() + 1));
        EXPECT_EQ(material.id, files.back().substr(0, files.back().find('.')));
        EXPECT_EQ(material.alderOrder, int(i));
        EXPECT_EQ(material.birchOrder, int(i));
        EXPECT_TRUE(material.imported);
        EXPECT_EQ(material.categoryId(), "ImportedMaterials");
    }
    // The listing follows the folder, so the names are sorted before they are compared; the order
    // numbers were already checked against the unsorted positions.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"brick.old.jpg", "brick.png", "brick.webp", "oak.webp"}));
    // The catalogue finds the same pictures.
    application.engineInit(320, 240);
    const core::MaterialInformation oak = application.databaseManager()->getImportedMaterialById("oak");
    EXPECT_EQ(oak.picturePath, importing.picture("oak.webp"));
    EXPECT_TRUE(oak.imported);

    // Favourites of the pictures, and one of a catalogue material with the same id.
    application.addFavoriteMaterial("brick", 1.0f, 0.0f, 0.0f, -1.0f, -1.0f);
    application.addFavoriteMaterial("brick", 0.0f, 1.0f, 0.0f, -1.0f, -1.0f);
    application.addFavoriteMaterial("oak", 0.0f, 0.0f, 1.0f, -1.0f, -1.0f);
    ASSERT_EQ(application.favoriteMaterials().size(), 3u);
    // The catalogue favourite comes from the file, as every favourite after a restart.
    const std::string data = importing.environment.platform.backupPath() + "/application.data";
    // An addition by call would become an imported favourite, since a brick picture exists. The
    // entry marked as not imported is therefore appended to the decoded text of the saved file,
    // which is then encoded again in place.
    statefiles::encodeFile("proto.core.ApplicationData",
                           statefiles::decodeFile("proto.core.ApplicationData", data) +
                               "favorite_materials { id: \"brick\" overlayColor { x: 1 y: 1 z: 1 } "
                               "overlayColorIndexes { x: -1 y: -1 } imported: false filePath: \"\" }",
                           data);
    // Reading replaces the list instead of adding to it: three favourites in memory and four in
    // the file give four, not seven.
    application.loadApplicationData();
    ASSERT_EQ(application.favoriteMaterials().size(), 4u);

    std::vector<std::string>& trace = importing.environment.trace;
    // Drops the writes of the set-up, so that what follows shows the deletions alone. An unknown
    // id and "bric", a mere beginning of "brick", must remove nothing and write nothing.
    trace.clear();
    application.deleteImportedTexture("nothing");
    application.deleteImportedTexture("bric");
    EXPECT_EQ(application.favoriteMaterials().size(), 4u);
    EXPECT_TRUE(trace.empty());

    application.deleteImportedTexture("brick");
    // All three brick pictures and the brick material are gone, while the other id's files and the
    // text file stay.
    EXPECT_EQ(importing.pictureFiles(), (std::vector<std::string>{"Materials/oak.mat", "notes.txt", "oak.webp"}));
    std::vector<std::string> left;
    // The blue component tells the favourites apart: the two imported bricks had 0, oak has 255
    // and the catalogue's brick has 1. So "brick 1" proves that the entry not marked as imported
    // outlived the deletion.
    for (const core::MaterialInformation& favorite : application.favoriteMaterials())
        left.push_back(favorite.id + " " + std::to_string(int(favorite.overlayColor[2])));
    EXPECT_EQ(left, (std::vector<std::string>{"oak 255", "brick 1"}));
    EXPECT_EQ(trace, (std::vector<std::string>{">application.data", ">application.data"})) << "once per removal";
}

// Pictures copied from cameras often carry upper-case extensions: they are
// listed (by name, without regard to case), found by the catalogue and
// deleted like the others.
TEST(ImportedTextures, ExtensionsInAnyCase)
{
    ImportingApplication importing;
    Application& application = importing.application;
    // "SCAN.JPG" is written first and would also come first in byte order, so its last place in
    // the listing shows that case is ignored in sorting. The id itself keeps its capitals.
    for (const char* name : {"SCAN.JPG", "b.Png", "a.webp", "c.TXT"})
        writeText(importing.picture(name), "bytes");
    std::vector<std::string> listed;
    for (const core::MaterialInformation& material : application.importedMaterials())
        listed.push_back(material.id + " " + std::to_string(material.order()));
    EXPECT_EQ(listed, (std::vector<std::string>{"a 0", "b 1", "SCAN 2"}));

    application.engineInit(320, 240);
    EXPECT_EQ(application.databaseManager()->getImportedMaterialById("SCAN").picturePath, importing.picture("SCAN.JPG"));
    application.deleteImportedTexture("SCAN");
    EXPECT_EQ(importing.pictureFiles(), (std::vector<std::string>{"a.webp", "b.Png", "c.TXT"}));
}

// The imports themselves need the renderer: the material loads its picture.
TEST(ImportedTextures, APictureBecomesASquareTextureAndItsMaterial)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    if (!haveDwebp())
    {
        // Where the test data is required a missing decoder is a failure, so the test can't drop
        // out unnoticed; elsewhere it is skipped.
        if (testsupport::testDataRequired())
            FAIL() << "dwebp (Debian package webp) is required in CI";
        GTEST_SKIP() << "dwebp (Debian package webp) is not installed";
    }
    // The driver's state is global and may still be that of an earlier test. The context's
    // functions have to be installed before the extensions are detected, as detection asks the
    // current context.
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::detectExtensions();
    {
        ImportingApplication importing(true);
        Application& application = importing.application;
        // The folder's name holds a blank, so both the URL and the plain paths below have to cope
        // with one.
        const std::string source = importing.environment.home() + "/My Pictures/";
        // Red left of x = 256, blue from x = 768, green between: only the centre is green.
        writePicture(source + "brick.png", 1024, 512,
                     [](int x, int) { return QColor(x < 256 ? Qt::red : x < 768 ? Qt::green : Qt::blue); });
        // Red in the first row only: the square starts at y = 0.
        writePicture(source + "my.old.photo.png", 300, 301,
                     [](int, int y) { return QColor(y == 0 ? Qt::red : Qt::green); });
        // Smaller than the texture and in another format: it has to be enlarged to 512 by 512, and
        // its id "brick" is the same as that of the PNG.
        writePicture(source + "brick.jpg", 64, 64, [](int, int) { return QColor(Qt::blue); });

        const struct
        {
            std::string path;
            std::string stem;
            // Dominant colours at the left, centre and right of the top row and of a middle row.
            std::string top;
            // For "brick.png" the centre square of 1024 by 512 covers x from 256 to 767, all
            // green, so any red or blue at the sides would betray a wrong crop. For 300 by 301 one
            // row is left over; half of it rounds down to 0, so the red first row stays in the
            // picture.
            std::string middle;
        } cases[] = {
            {QUrl::fromLocalFile(QString::fromStdString(source + "brick.png")).toString().toStdString(), "brick",
             "ggg", "ggg"},
            {source + "my.old.photo.png", "my", "rrr", "ggg"},
            // The same id again replaces the picture and the material.
            {source + "brick.jpg", "brick", "bbb", "bbb"},
        };
        int imports = 0;
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.path);
            const std::string webp = importing.picture(c.stem + ".webp");
            // brick is imported twice and gives the same message each time, so the count before
            // the import is needed to see the new one.
            const int saved = importing.environment.countLogged(eLogLevelInfo, "Saved file " + webp);
            ASSERT_TRUE(application.importTexture(c.path, 0.0f));
            ++imports;
            EXPECT_EQ(importing.environment.countLogged(eLogLevelInfo, "Saved file " + webp), saved + 1);
            const QImage texture = decodeWebP(webp);
            ASSERT_FALSE(texture.isNull());
            EXPECT_EQ(texture.width(), 512);
            EXPECT_EQ(texture.height(), 512);
            std::string top, middle;
            // The outer samples lie 4 pixels inside the edges, at 4 and 511 - 4 = 507, so blending
            // at the very border can't decide the result.
            for (const int x : {4, 256, 507})
            {
                top += dominant(texture, x, 0);
                middle += dominant(texture, x, 256);
            }
            EXPECT_EQ(top, c.top);
            EXPECT_EQ(middle, c.middle);
            const std::string material = statefiles::oneLine(statefiles::decodeFile(
                "proto.engine3D.Material", importing.material(c.stem + ".mat"), "Engine3D/engine3D.proto"));
            // rfind with position 0 can match at the start only, so this asks whether the
            // material's text begins with its name.
            EXPECT_EQ(material.rfind("name: \"" + c.stem + "\"", 0), 0u) << material;
            EXPECT_NE(readText(importing.material(c.stem + ".mat")).find(c.stem + ".webp"), std::string::npos);
            // Replacing an existing picture counts as an import too: after the third case each
            // trophy stands at 3, although there are just two textures.
            EXPECT_EQ(importing.trophyCounts(), std::vector<int>(6, imports));
        }
        EXPECT_EQ(importing.pictureFiles(),
                  (std::vector<std::string>{"Materials/brick.mat", "Materials/my.mat", "brick.webp", "my.webp"}));

        // A quarter turn puts the first row on the right.
        ASSERT_TRUE(application.importTexture(source + "my.old.photo.png", 90.0f));
        // Turned clockwise, the red top row becomes the right-hand column, so x = 511 is red and x
        // = 0 green at half height. A turn the other way would give "gr".
        const QImage turned = decodeWebP(importing.picture("my.webp"));
        ASSERT_FALSE(turned.isNull());
        EXPECT_EQ(turned.size(), QSize(512, 512));
        // The empty string in front makes this a joining of text; two chars added to each other
        // would give a number.
        EXPECT_EQ(std::string() + dominant(turned, 511, 256) + dominant(turned, 0, 256), "rg");
    }
    // Comes after the inner block, whose end shuts the application down while the real GL
    // functions are still installed. Resetting the driver earlier would take them away from that
    // shutdown.
    engine3D::ShaderProgram::loadProgramCache(std::string());
    engine3D::RenderDriver::reset();
}
} // namespace importedtextures
