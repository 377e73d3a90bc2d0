// The pictures the user imported as materials, as QML lists them: by id,
// all of them, and mixed with the catalogue's materials.
#include "CatalogueQmlFixture.h"
#include "EntityTestSupport.h"
#include "FakeProjectPaths.h"
#include "RecordingGL.h"

#include "PlatformTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace catalogueqmlimported
{
// Each view of a list result as "id|order|category|fileName", the folder's
// path cut from the file name, joined with ",".
QString described(const QString& call, const std::string& folder)
{
    return call + ".map(function(m) { return m.id + \"|\" + m.order + \"|\" + m.category + \"|\" + "
                  "m.fileName.replace(\"" +
           QString::fromStdString(folder) + "/\", \"\") }).join(\",\")";
}

// The imported-textures folder of the fixture, installed as the project
// paths' one.
struct PictureFolder
{
    PictureFolder()
    {
        for (const char* name : {"photo.jpg", "Photo.png", "plan.final.png", "notes.txt", "SCAN.JPG"})
            std::ofstream(folder / name) << "picture";
        paths.importedTexturesFolder = folder.path();
    }
    testsupport::TemporaryFolder folder;
    rendertest::FakeProjectPaths paths;
};
} // namespace catalogueqmlimported

// Base names are compared exactly, extensions in any case; the order of a
// result by id counts the pictures put into it.
TEST(CatalogueQmlImportedPictures, ByIds)
{
    using catalogueqmlimported::described;
    catalogueqml::LoadedCatalogue loaded;
    catalogueqmlimported::PictureFolder pictures;
    const std::string folder = pictures.folder.path();
    catalogueqml::QmlQueries qml;

    const struct
    {
        QString call;
        QString expected;
    } rows[] = {
        {"db.getImportedMaterialsByIds([\"photo\"])", "photo|0|ImportedMaterials|photo.jpg"},
        {"db.getImportedMaterialsByIds([\"Photo\"])", "Photo|0|ImportedMaterials|Photo.png"},
        {"db.getImportedMaterialsByIds([\"notes\", \"plan\", \"plan.final\", \"SCAN\", \"scan\"])",
         "plan|0|ImportedMaterials|plan.final.png,SCAN|1|ImportedMaterials|SCAN.JPG"},
        {"db.getImportedMaterialsByIds([])", ""},
        // Every picture, in the folder's order by name in any case.
        {"db.getImportedMaterials()", "photo|0|ImportedMaterials|photo.jpg,Photo|1|ImportedMaterials|Photo.png,"
                                      "plan|2|ImportedMaterials|plan.final.png,SCAN|3|ImportedMaterials|SCAN.JPG"},
        // Only imported names: only imported views; a catalogue material of
        // the same id comes first.
        {"db.getMaterialsByIds([\"SCAN\", \"plan\"])",
         "plan|0|ImportedMaterials|plan.final.png,SCAN|1|ImportedMaterials|SCAN.JPG"},
        {"db.getMaterialsByIds([\"photo\", \"oak\"])",
         "photo|4|Bois|,oak|1|Bois|,photo|0|ImportedMaterials|photo.jpg"},
    };
    // getImportedMaterials asks the application.
    rendertest::RecordingGL gl;
    entitytest::ApplicationWithSceneManager app;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.call.toStdString());
        QString result = qml.evaluate(described(row.call, folder)).toString();
        // A catalogue material's file name is its thumbnail in the resources.
        result.replace(QRegularExpression("\\|[^|,]*TexturesThumbnails/[a-z]+\\.webp"), "|");
        EXPECT_EQ(result.toStdString(), row.expected.toStdString());
    }
    // The file names are whole paths.
    EXPECT_EQ(qml.evaluate("db.getImportedMaterialsByIds([\"SCAN\"])[0].fileName").toString().toStdString(),
              folder + "/SCAN.JPG");
}

// The catalogue itself also answers an imported picture for an id it does
// not hold; the picture still comes once.
TEST(CatalogueQmlImportedPictures, CatalogueAnsweringPicturesGivesEachOnce)
{
    catalogueqml::LoadedCatalogue loaded;
    catalogueqmlimported::PictureFolder pictures;
    loaded.lists.importedFolder = pictures.folder.path();
    catalogueqml::QmlQueries qml;
    EXPECT_EQ(qml.evaluate("db.getMaterialById(\"SCAN\").category").toString().toStdString(), "ImportedMaterials");
    EXPECT_EQ(qml.evaluate("db.getMaterialsByIds([\"plan\", \"SCAN\"]).map(function(m) { return m.id + \"/\" + "
                           "m.order }).join(\",\")")
                  .toString()
                  .toStdString(),
              "plan/0,SCAN/1");
}

// Without a folder, or without project paths, both lists are empty.
TEST(CatalogueQmlImportedPictures, NoFolderNoPictures)
{
    catalogueqml::LoadedCatalogue loaded;
    rendertest::RecordingGL gl;
    entitytest::ApplicationWithSceneManager app;
    catalogueqml::QmlQueries qml;
    const QString counts = "[db.getImportedMaterials().length, db.getImportedMaterialsByIds([\"photo\"]).length, "
                           "db.getMaterialsByIds([\"photo\"]).length].join(\",\")";
    EXPECT_EQ(qml.evaluate(counts).toString().toStdString(), "0,0,1");
    testsupport::TemporaryFolder home;
    rendertest::FakeProjectPaths paths;
    paths.importedTexturesFolder = home / "missing";
    EXPECT_EQ(qml.evaluate(counts).toString().toStdString(), "0,0,1");
}
