// The texture importer's QML face: every import and deletion ends with its
// signal, whatever became of it, so that QML waiting for it goes on; an
// import runs only once the view's GL context has been made current.
#include "GUI_QML/Catalogue/TextureImportWrapper.h"

#include "Application/ApplicationFixture.h"
#include "FakeProjectPaths.h"
#include "QmlContextEngine.h"

#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace textureimportwrappertest
{
namespace fs = std::filesystem;

// An application (not started) whose imported textures go to
// "ImportedTextures" in its temporary home, the face published to QML as
// "textureImporter", and the log captured.
struct ImportFixture
{
    ImportFixture()
    {
        paths.importedTexturesFolder = environment.home() + "/ImportedTextures";
        paths.materialsFolder = paths.importedTexturesFolder + "/Materials";
        qml.publish("textureImporter", &wrapper);
    }

    std::vector<std::string> importedFiles() const
    {
        std::vector<std::string> names;
        if (fs::exists(paths.importedTexturesFolder))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(paths.importedTexturesFolder))
                if (entry.is_regular_file())
                    names.push_back(entry.path().filename().string());
        return names;
    }
    // A file named like a picture that no reader can decode.
    std::string damagedPicture() const
    {
        const std::string path = environment.home() + "/damaged.png";
        testsupport::writeText(path, "not a picture");
        return path;
    }

    apptest::ApplicationEnvironment environment;
    rendertest::FakeProjectPaths paths;
    core::Application application;
    // After the application, whose logger takes the log over.
    testsupport::LogCapture log;
    qml::TextureImportWrapper wrapper;
    qmltest::QmlContextEngine qml;
};

int errorLines()
{
    int count = 0;
    for (const testsupport::LogCapture::Line& line : testsupport::LogCapture::lines())
        count += line.level >= eLogLevelError ? 1 : 0;
    return count;
}

// Whether the application tried to save the picture as a texture.
bool importAttempted()
{
    for (const std::string& text : testsupport::LogCapture::texts())
        if (text.find("Saving file") != std::string::npos || text.find("Saved file") != std::string::npos)
            return true;
    return false;
}
} // namespace textureimportwrappertest

TEST(TextureImportWrapper, AnUnreadablePictureStillEndsTheWait)
{
    textureimportwrappertest::ImportFixture f;
    int activations = 0;
    f.wrapper.setContextActivator([&activations] { ++activations; });
    QSignalSpy imported(&f.wrapper, &qml::TextureImportWrapper::fileImported);
    const QString url = QUrl::fromLocalFile(QString::fromStdString(f.damagedPicture())).toString();

    f.qml.evaluate("textureImporter.importTexture('" + url + "', 90)");
    EXPECT_EQ(f.qml.error, "");
    EXPECT_EQ(imported.count(), 1);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(textureimportwrappertest::importAttempted());
    EXPECT_EQ(f.importedFiles(), std::vector<std::string>{});
    EXPECT_TRUE(f.qml.evaluate("textureImporter.importedMaterialsChanged").toBool());
}

// Without a way to make the view's context current nothing is imported: a
// texture made on no context, or on another one, would be lost or wrong.
TEST(TextureImportWrapper, WithoutAContextNothingIsImported)
{
    textureimportwrappertest::ImportFixture f;
    QSignalSpy imported(&f.wrapper, &qml::TextureImportWrapper::fileImported);
    const QString path = QString::fromStdString(f.damagedPicture());

    f.qml.evaluate("textureImporter.importTexture('" + path + "', 0)");
    EXPECT_EQ(f.qml.error, "");
    EXPECT_EQ(imported.count(), 1);
    EXPECT_EQ(textureimportwrappertest::errorLines(), 1);
    EXPECT_FALSE(textureimportwrappertest::importAttempted());
    EXPECT_EQ(f.importedFiles(), std::vector<std::string>{});
}

TEST(TextureImportWrapper, DeletingAnUnknownTextureStillSignals)
{
    textureimportwrappertest::ImportFixture f;
    QSignalSpy deleted(&f.wrapper, &qml::TextureImportWrapper::fileDeleted);
    QSignalSpy imported(&f.wrapper, &qml::TextureImportWrapper::fileImported);
    f.qml.evaluate("textureImporter.deleteTexture('no_such_texture')");
    EXPECT_EQ(f.qml.error, "");
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(imported.count(), 0);
    EXPECT_EQ(qml::TextureImportWrapper::instance(), &f.wrapper);
}
