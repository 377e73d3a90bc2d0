// Materials libraries: composed registry names, reuse of registered
// materials, saving and the source hash.

#include "MeshWorld.h"

#include "LogCapture.h"

#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace materials_library_gl_test
{
using engine3D::Material;
using testing_support::LogCapture;

namespace
{
// A library record whose materials have a diffuse colour each.
proto::engine3D::MaterialsLibrary record(const std::string& name, const std::vector<std::string>& materials,
                                         const std::string& sourceHash = std::string())
{
    proto::engine3D::MaterialsLibrary library;
    library.set_name(name);
    // Each material gets its own grey, in the order of the list: for {"wood", "metal"} wood has
    // 0.1 and metal 0.2 in x, y and z, with w fixed at 1.
    float shade = 0.1f;
    for (const std::string& materialName : materials)
    {
        proto::engine3D::Material& material = *library.add_materials();
        material.set_name(materialName);
        proto::engine3D::MaterialUniforms& uniforms = *material.add_uniforms();
        proto::math::Vector4f& diffuse = *uniforms.mutable_diffuse_color();
        diffuse.set_x(shade);
        diffuse.set_y(shade);
        diffuse.set_z(shade);
        diffuse.set_w(1);
        uniforms.set_shader_program_auto_selection_mask(Material::kAuto3DMask);
        shade += 0.1f;
    }
    // Without a hash the field stays unset, so the record is the same as one whose writer never
    // touched it.
    if (!sourceHash.empty())
        library.set_sourcehash(sourceHash);
    return library;
}

using MaterialsLibrary = gltest::MeshWorld;

TEST_F(MaterialsLibrary, ComposedNamesAreRegisteredOnceAndShared)
{
    engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
    // Only the library part is lowered; the material part keeps its case, so "wood" and "Wood"
    // give two different registry names.
    EXPECT_EQ(engine3D::MaterialsLibrary::getMaterialName("Chair", "wood"), "chair___wood");
    EXPECT_EQ(engine3D::MaterialsLibrary::getMaterialName("Chair", "Wood"), "chair___Wood");

    LogCapture log;
    engine3D::MaterialsLibrary first;
    first.load(record("Chair", {"wood", "metal"}));
    EXPECT_EQ(first.getName(), "Chair");
    ASSERT_EQ(first.getMaterials().size(), 2u);
    // The pointer is kept because the checks below compare objects, not names: the manager and
    // every later library must hand back this very material.
    const std::shared_ptr<Material> wood = first.getMaterial("chair___wood");
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood->getName(), "chair___wood");
    EXPECT_EQ(manager->findMaterial("chair___wood"), wood);
    // The map is keyed by the composed name, so the bare name from the record finds nothing.
    EXPECT_FALSE(first.getMaterial("wood"));
    // Name order: metal before wood; outside the map nothing.
    EXPECT_EQ(first.getMaterialAt(0), first.getMaterial("chair___metal"));
    EXPECT_EQ(first.getMaterialAt(1), wood);
    EXPECT_FALSE(first.getMaterialAt(-1));
    EXPECT_FALSE(first.getMaterialAt(2));

    // Loading it again, or a library whose name differs only in case,
    // registers nothing and maps the registered objects.
    const size_t registered = manager->getMaterialCount();
    // All three spellings compose to the prefix "chair", so "CHAIR" with "wood" asks for
    // "chair___wood" again, which is already registered.
    for (const char* name : {"Chair", "chair", "CHAIR"})
    {
        SCOPED_TRACE(name);
        engine3D::MaterialsLibrary again;
        again.load(record(name, {"wood", "metal"}));
        EXPECT_EQ(manager->getMaterialCount(), registered);
        EXPECT_EQ(again.getMaterial("chair___wood"), wood);
        EXPECT_EQ(again.getMaterial("chair___metal"), first.getMaterial("chair___metal"));
    }
    EXPECT_EQ(log.problems(), 0);
}

// A record without materials still loads its source hash, but leaves one error in the log. The
// count of that message and the total of problems are both 1, so nothing else may be reported
// beside it.
TEST_F(MaterialsLibrary, EmptyLibraryIsReportedOnce)
{
    LogCapture log;
    engine3D::MaterialsLibrary library;
    library.load(record("Bare", {}, "abc"));
    EXPECT_TRUE(library.getMaterials().empty());
    EXPECT_EQ(library.getSourceHash(), "abc");
    EXPECT_EQ(log.count(eLogLevelError, "Materials library appear to be emty"), 1);
    EXPECT_EQ(log.problems(), 1);
}

TEST_F(MaterialsLibrary, SavedLibraryLoadsAsItWas)
{
    engine3D::MaterialsLibrary original;
    original.load(record("Shelf", {"oak", "steel"}, "source-1"));
    const std::string path = folder.file("Shelf.matl");
    LogCapture log;
    original.saveFile(path);
    EXPECT_EQ(engine3D::MaterialsLibrary::readSourceHash(path), "source-1");

    proto::engine3D::MaterialsLibrary written;
    std::string bytes;
    ASSERT_TRUE(platform::FileHelper::readFile(path, bytes));
    ASSERT_TRUE(written.ParseFromString(bytes));
    // The file holds the bare names, not the composed ones. Were "shelf___oak" saved, the next
    // load would put the prefix in front of it a second time.
    EXPECT_EQ(written.name(), "Shelf");
    ASSERT_EQ(written.materials_size(), 2);
    EXPECT_EQ(written.materials(0).name(), "oak");
    EXPECT_EQ(written.materials(1).name(), "steel");

    engine3D::MaterialsLibrary loaded;
    ASSERT_TRUE(loaded.loadFile(path));
    EXPECT_EQ(loaded.getName(), "Shelf");
    EXPECT_EQ(loaded.getSourceHash(), "source-1");
    ASSERT_EQ(loaded.getMaterials().size(), 2u);
    // The original library is still alive here, so the load has to find its registered materials
    // and share them instead of making equal copies.
    EXPECT_EQ(loaded.getMaterial("shelf___oak"), original.getMaterial("shelf___oak"));
    EXPECT_EQ(loaded.getMaterial("shelf___steel"), original.getMaterial("shelf___steel"));
    EXPECT_EQ(log.problems(), 0);
}

TEST_F(MaterialsLibrary, UnreadableFilesAreReported)
{
    const std::string garbage = put("Garbage.matl", std::string("\x0a\xff\xff", 3));
    // An empty file can be read, so it has to fail with the parse message and not with the read
    // message.
    const std::string noName = put("NoName.matl", std::string());
    const std::string folderPath = folder.file("AFolder.matl");
    // Writing a file below this path turns the path itself into a folder: it exists, but cannot be
    // read as a file.
    ASSERT_TRUE(platform::FileHelper::writeBytes(folderPath + "/x", "x"));
    // Each row gives a path and the start of the message expected from each reader. A null
    // hashError means that readSourceHash returns an empty hash without logging, as for a missing
    // file.
    const struct Case
    {
        std::string path;
        const char* loadError;   // the line of loadFile
        const char* hashError;   // the line of readSourceHash, or none
    } cases[] = {
        {folder.file("Missing.matl"), "Can't read materials library : \"", nullptr},
        {garbage, "Can't parse materials library : \"", "Can't parse materials library : \""},
        {noName, "Can't parse materials library : \"", "Can't parse materials library : \""},
        {folderPath, "Can't read materials library : \"", "Can't load materials library : \""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A fresh capture for each row, so the counts below start from zero.
        LogCapture log;
        engine3D::MaterialsLibrary library;
        EXPECT_FALSE(library.loadFile(c.path));
        EXPECT_TRUE(library.getMaterials().empty());
        EXPECT_EQ(log.count(eLogLevelError, c.loadError + c.path + "\""), 1);
        EXPECT_EQ(engine3D::MaterialsLibrary::readSourceHash(c.path), "");
        if (c.hashError)
        {
            // The log holds the lines of both calls by now. For the garbage file both write the
            // same text, so it is counted 2 times; for the folder the texts differ, so the one of
            // readSourceHash is counted once.
            EXPECT_EQ(log.count(eLogLevelError, c.hashError + c.path + "\""),
                      std::string(c.loadError) == c.hashError ? 2 : 1);
        }
        EXPECT_EQ(log.problems(), c.hashError ? 2 : 1);
    }
}
} // namespace
} // namespace materials_library_gl_test
