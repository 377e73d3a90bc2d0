// Material files and the material manager on llvmpipe, over a resource
// folder, a user folder, an imported-textures folder and a project archive
// made for each test.

#include "FakeProjectPaths.h"
#include "GLFixture.h"
#include "LogCapture.h"
#include "PackageTestSupport.h"

#include "Engine3D/Font.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/LightingKey.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/Shader.h"
#include "Engine3D/ShaderProgram.h"
#include "Engine3D/ShaderProgramManager.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/engine3D.pb.h"
#include "LzhamPackedFiles.h"
#include "Platform/CSV.h"
#include "Platform/FileHelper.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using engine3D::Material;
using testing_support::LogCapture;

namespace
{
// Encodes a 4 by 4 image of one colour as WebP bytes. Without the alpha argument the image is
// RGB888, so an alpha value in the colour is lost; the see-through photo therefore has to ask for
// it.
std::string webp(QColor colour, bool alpha = false)
{
    QImage image(4, 4, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "webp", 100);
    return bytes.toStdString();
}

// A ".mat" record: the slot names (a "*" prefix marks an imported slot) and
// the diffuse colour.
proto::engine3D::Material record(const std::string& name, const std::vector<std::string>& slotNames,
                                 std::array<float, 4> diffuse = {1, 1, 1, 1})
{
    proto::engine3D::Material material;
    material.set_name(name);
    proto::engine3D::MaterialUniforms& uniforms = *material.add_uniforms();
    for (const std::string& slot : slotNames)
    {
        // An empty name still adds an entry, so the position in slotNames is the slot number: {"",
        // "", "*photo.webp"} puts the photo in slot 2.
        proto::engine3D::TextureSlot& entry = *uniforms.add_texture_slots();
        const bool imported = !slot.empty() && slot[0] == '*';
        entry.set_texture_name(imported ? slot.substr(1) : slot);
        if (imported)
            entry.set_imported(true);
    }
    proto::math::Vector4f& colour = *uniforms.mutable_diffuse_color();
    colour.set_x(diffuse[0]);
    colour.set_y(diffuse[1]);
    colour.set_z(diffuse[2]);
    colour.set_w(diffuse[3]);
    // Every record made here asks for automatic program selection. A test that wants an explicit
    // program has to set it after loading.
    uniforms.set_shader_program_auto_selection_mask(Material::kAuto3DMask);
    return material;
}

// A failed serialization marks the test as failed but still returns, since a fatal assertion
// cannot be used in a function that returns a value.
std::string bytesOf(const google::protobuf::MessageLite& message)
{
    std::string bytes;
    EXPECT_TRUE(message.SerializeToString(&bytes));
    return bytes;
}

// The folders the material code searches, with the textures of the tests:
// "wood" with a normal map beside it, "stone" whose normal map exists only
// packed, "plain" and "seven" without and with one, an imported "photo", and
// "only_in_project" inside the project's archive alone.
class MaterialWorld : public gltest::TextureFixture
{
protected:
    void SetUp() override
    {
        gltest::TextureFixture::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function only, so it has
        // to be checked here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        resources = folder.file("resources");
        paths.materialsFolder = folder.file("user/Materials");
        paths.importedTexturesFolder = folder.file("imported");
        project = folder.file("project.zip");
        put("resources/Textures/wood.webp", webp(Qt::red));
        put("resources/Textures/wood_nm.webp", webp(Qt::blue));
        put("resources/Textures/stone.webp", webp(Qt::gray));
        put("resources/Textures/plain.webp", webp(Qt::green));
        put("resources/Textures/seven.webp", webp(Qt::yellow));
        put("resources/Textures/seven_nm.webp", webp(Qt::blue));
        put("imported/photo.webp", webp(QColor(0, 255, 255, 128), true));
        // A 4 by 4 DXT1 level is a single block of 8 bytes. Its content does not matter, as the
        // tests compare texture names and not pixels.
        std::vector<uint8_t> block(engine3D::Texture::compressedLevelSize(engine3D::Texture::kFormatDXT1, 4, 4), 0x55);
        // There is no plain stone_nm.webp, so the normal map of "stone" can be found only by
        // trying the packed file name as well.
        put("resources/Textures/stone_nm.webp.dxtc.lzham",
            bytes(lzhamfixtures::packTextureFile(lzhamfixtures::buildPvrV3(lzhamfixtures::DxtFormat::Dxt1, 4, 4, 1,
                                                                           block))));
        put("resources/Shader/Plain.vsh", "attribute vec3 in_position3D;\n"
                                          "void main() { gl_Position = vec4(in_position3D, 1.0); }\n");
        put("resources/Shader/Plain.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
        // This texture is never written to the resource folder, so a material can get it only
        // while paths.openProjectArchive names the archive.
        ASSERT_TRUE(platform::FileHelper::addStringToArchive(project, "Textures/only_in_project.webp",
                                                             webp(Qt::magenta), true, true));
        locator = std::make_unique<platform::ResourceLocator>(resources, folder.file("home"), folder.file("backup"));
    }
    void TearDown() override
    {
        locator.reset();
        // Cached textures are dropped before the base tear-down and only when there is a context,
        // because deleting GL textures needs one. It also keeps a texture of one test from being
        // served to the next.
        if (hasContext())
            engine3D::TextureManager::getInstance()->clear();
        gltest::GLFixture::TearDown();
    }

    static std::string bytes(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }
    // The assertion leaves this helper only. A failed write marks the test as failed, but the
    // caller goes on with its next line.
    void put(const std::string& relative, const std::string& contents)
    {
        ASSERT_TRUE(platform::FileHelper::writeBytes(folder.file(relative), contents)) << relative;
    }
    void putMaterial(const std::string& relative, const proto::engine3D::Material& material)
    {
        put(relative, bytesOf(material));
    }
    // An empty slot gives an empty string, so expected slots can be written as plain names without
    // a separate null check.
    static std::string textureName(const Material& material, int slot)
    {
        const std::shared_ptr<engine3D::Texture>& texture = material.getTexture(slot);
        return texture ? texture->getName() : std::string();
    }

    // Declared first and therefore destroyed last, after the members that refer to paths inside
    // it.
    packagetest::TemporaryFolder folder;
    std::string resources;
    std::string project;
    // An empty openProjectArchive stands for no open project. Tests change the field in the middle
    // of a run to open or close one.
    rendertest::FakeProjectPaths paths;
    std::unique_ptr<platform::ResourceLocator> locator;
};

class MaterialFiles : public MaterialWorld
{
};

// Shares its name with engine3D::MaterialManager, which is why the tests below always write the
// engine's class with its namespace.
class MaterialManager : public MaterialWorld
{
};

// Loads records and compares all slots by texture name. A texture with an "_nm" file beside it
// brings that normal map into the next slot, so "wood" in slot 0 puts wood_nm in slot 1. A texture
// that the record itself names for that slot wins over the normal map, and slot 7 has no next slot
// to fill.
TEST_F(MaterialFiles, SlotsFollowTheirRecords)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> slotNames;
        bool projectOpen;
        // Expected texture names of slotNames 0 to 7 ("" for empty); "@i" and "@p"
        // stand for the imported folder and the project archive.
        std::vector<std::string> names;
        int errors;
    };
    const Case cases[] = {
        {"a texture and its normal map",
         {"Textures/wood.webp"},
         false,
         {"/Textures/wood.webp", "/Textures/wood_nm.webp"},
         0},
        {"a normal map found only packed",
         {"Textures/stone.webp"},
         false,
         {"/Textures/stone.webp", "/Textures/stone_nm.webp"},
         0},
        {"no slot after the last for a normal map",
         {"", "", "", "", "", "", "", "Textures/seven.webp"},
         false,
         {"", "", "", "", "", "", "", "/Textures/seven.webp"},
         0},
        {"a texture the record names after one with a normal map",
         {"Textures/wood.webp", "Textures/plain.webp"},
         false,
         {"/Textures/wood.webp", "/Textures/plain.webp"},
         0},
        {"a missing texture", {"Textures/missing.webp", "Textures/plain.webp"}, false, {"", "/Textures/plain.webp"}, 1},
        {"an imported texture by file name", {"*Somewhere/else/photo.webp"}, false, {"@i/photo.webp"}, 0},
        {"a texture found only in the open project",
         {"only_in_project.webp"},
         true,
         {"@p/Textures/only_in_project.webp"},
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the load, since the search for a texture looks at the open project at that
        // moment.
        paths.openProjectArchive = c.projectOpen ? project : std::string();
        LogCapture log;
        Material material;
        material.load(record("slotNames", c.slotNames));
        std::vector<std::string> expected = c.names;
        // The cases list names up to the last one of interest; the rest is filled with empty
        // strings, so an unexpected texture in a later slot fails the comparison too.
        expected.resize(Material::kTextureSlotCount);
        for (std::string& name : expected)
        {
            // rfind with position 0 tests for a prefix. The two marker characters are then
            // replaced by the real folder: "@i/photo.webp" becomes the imported folder followed by
            // "/photo.webp".
            if (name.rfind("@i", 0) == 0)
                name = paths.importedTexturesFolder + name.substr(2);
            if (name.rfind("@p", 0) == 0)
                name = project + name.substr(2);
        }
        std::vector<std::string> names;
        int count = 0;
        for (int slot = 0; slot < Material::kTextureSlotCount; ++slot)
        {
            names.push_back(textureName(material, slot));
            // Normal maps found beside a texture count as well: the "wood" record names one
            // texture, but the material reports two.
            count += names.back().empty() ? 0 : 1;
        }
        EXPECT_EQ(names, expected);
        EXPECT_EQ(material.getTextureCount(), count);
        // A missing texture leaves its own slot empty and logs one error, while the slots after it
        // are still loaded.
        EXPECT_EQ(log.count(eLogLevelError, "Can't load texture : \"/Textures/missing.webp\""), c.errors);
    }
    // The imported flag reaches the texture.
    Material imported;
    imported.load(record("imported", {"*photo.webp"}));
    ASSERT_TRUE(imported.getDiffuseTexture());
    EXPECT_TRUE(imported.getDiffuseTexture()->isImported());
    // The photo is see-through: without a stored type the material becomes
    // transparent.
    EXPECT_TRUE(imported.isTransparent());
    // The photo was written with alpha 128 of 255, and its record stores no transparency type, so
    // type 2 is derived from the texture.
    EXPECT_EQ(imported.getTransparencyType(), 2);
}

TEST_F(MaterialFiles, ColoursAndTransparencyOfSparseRecords)
{
    // Without uniforms the values stay.
    {
        LogCapture log;
        Material material;
        // A value set beforehand shows that loading a record without uniforms takes over the name,
        // logs an error and leaves the other values alone.
        material.setShininess(0.25f);
        proto::engine3D::Material empty;
        empty.set_name("empty");
        material.load(empty);
        EXPECT_EQ(material.getName(), "empty");
        EXPECT_EQ(material.getShininess(), 0.25f);
        EXPECT_EQ(log.count(eLogLevelError, "Material appear to be empty"), 1);
    }
    // Without a diffuse colour: transparent black of type 2.
    {
        proto::engine3D::Material sparse;
        sparse.set_name("sparse");
        // The uniforms entry exists but has no field set. This differs from the record above,
        // which has no entry at all and is treated as empty.
        sparse.add_uniforms();
        Material material;
        material.load(sparse);
        const float* diffuse = material.getDiffuseColor();
        EXPECT_EQ((std::array<float, 4>{diffuse[0], diffuse[1], diffuse[2], diffuse[3]}),
                  (std::array<float, 4>{0, 0, 0, 0}));
        // The missing colour reads as four zeros. Alpha 0 makes the material transparent, and with
        // no stored type it gets type 2.
        EXPECT_EQ(material.getTransparencyType(), 2);
        EXPECT_TRUE(material.isTransparent());
        EXPECT_FALSE(material.hasOverlayColor());
    }
    // Unreadable input is a silent false.
    Material material;
    // With empty contents the file at the path is read, and here it does not exist. With contents
    // given, as in the next line, those bytes are parsed instead, and they are no valid record.
    EXPECT_FALSE(material.loadFile(folder.file("absent.mat"), std::string()));
    EXPECT_FALSE(material.loadFile("ignored", "not a material record"));
}

TEST_F(MaterialFiles, SaveThenLoadKeepsTheRecord)
{
    Material original;
    original.setName("saved");
    // The record goes in before the setters, because loading would overwrite the colours, the
    // filter and the automatic mask that they change. "plain" has no normal map, so slot 1 stays
    // empty between two used slots.
    original.load(record("saved", {"Textures/plain.webp", "", "*photo.webp"}));
    original.setDiffuseColor(0.5f, 0.25f, 1, 1);
    original.setSpecularColor(0.1f, 0.2f, 0.3f);
    original.setOverlayColor(1, 0.5f, 0);
    original.setShininess(0.4f);
    original.setFilter(2);
    original.setShaderProgram("Plain");
    ASSERT_NE(original.getShaderProgram(), nullptr);
    original.setRenderType(3);
    original.setTransparencyType(1);
    original.setDoubleSided(true);
    const std::string path = folder.file("user/Materials/saved.mat");
    LogCapture log;
    original.saveFile(path);

    proto::engine3D::Material written;
    std::string bytes;
    ASSERT_TRUE(platform::FileHelper::readFile(path, bytes));
    ASSERT_TRUE(written.ParseFromString(bytes));
    // All eight slots are written, empty ones included, so that the position in the file remains
    // the slot number after loading.
    ASSERT_EQ(written.uniforms(0).texture_slots_size(), 8);
    // The name is stored without the leading slash that the loaded texture carries,
    // "/Textures/plain.webp" in memory, which matches the form the records use.
    EXPECT_EQ(written.uniforms(0).texture_slots(0).texture_name(), "Textures/plain.webp");
    // An imported texture is stored by its file name and a flag, not by its full path. The folder
    // is added again on loading, so the file does not depend on where the imported textures were
    // when it was saved.
    EXPECT_EQ(written.uniforms(0).texture_slots(2).texture_name(), "photo.webp");
    EXPECT_TRUE(written.uniforms(0).texture_slots(2).imported());
    EXPECT_FALSE(written.uniforms(0).texture_slots(1).has_imported());

    Material loaded;
    ASSERT_TRUE(loaded.loadFile(path, std::string()));
    EXPECT_EQ(loaded.getName(), "saved");
    // Full texture names are compared, so this also shows that the shortened names in the file
    // resolve to the same places again.
    for (int slot = 0; slot < Material::kTextureSlotCount; ++slot)
        EXPECT_EQ(textureName(loaded, slot), textureName(original, slot)) << slot;
    ASSERT_TRUE(loaded.getTexture(2));
    EXPECT_TRUE(loaded.getTexture(2)->isImported());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loaded.getDiffuseColor()[i], original.getDiffuseColor()[i]) << i;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(loaded.getSpecularColor()[i], original.getSpecularColor()[i]) << i;
        EXPECT_EQ(loaded.getOverlayColor()[i], original.getOverlayColor()[i]) << i;
    }
    EXPECT_EQ(loaded.getShininess(), 0.4f);
    EXPECT_EQ(loaded.getFilter(), 2);
    // The explicit program was saved by name, so loading must not fall back to automatic
    // selection, which a mask other than 0 would mean.
    EXPECT_EQ(loaded.getShaderProgramAutoSelectionMask(), 0);
    ASSERT_NE(loaded.getShaderProgram(), nullptr);
    EXPECT_EQ(loaded.getShaderProgram()->getVertexShader()->getPath(),
              original.getShaderProgram()->getVertexShader()->getPath());
    EXPECT_EQ(loaded.getShaderProgram()->getFragmentShader()->getPath(),
              original.getShaderProgram()->getFragmentShader()->getPath());
    EXPECT_EQ(loaded.getRenderType(), 3);
    EXPECT_EQ(loaded.getTransparencyType(), 1);
    EXPECT_TRUE(loaded.isDoubleSided());
    // Checked before the failing save below, which logs into the same capture.
    EXPECT_EQ(log.problems(), 0);

    // A folder that cannot be written.
    put("blocker", "a file where a folder should be");
    original.saveFile(folder.file("blocker/saved.mat"));
    EXPECT_EQ(log.count(eLogLevelError, "Can't save material : \"saved\" in file"), 1);
}

// An explicit program is held by one reference, which goes back to the
// shared manager whenever something else takes the program's place.
TEST_F(MaterialFiles, ReplacedExplicitProgramsGiveBackTheirReference)
{
    engine3D::ShaderProgramManager& programs = engine3D::ShaderProgramManager::getInstance();
    Material material;
    material.setShaderProgram("Plain");
    engine3D::ShaderProgram* plain = material.getShaderProgram();
    ASSERT_NE(plain, nullptr);
    // The manager is shared by the whole process, so other holders may exist. Later checks are
    // relative to this count, which includes the one reference of this material.
    const int held = programs.getReferenceCount(*plain);
    ASSERT_GE(held, 1);

    material.setShaderProgram("Plain"); // the new reference replaces the old
    EXPECT_EQ(programs.getReferenceCount(*plain), held);
    material.reset();
    EXPECT_EQ(material.getShaderProgram(), nullptr);
    // With the material's own reference gone, the count is one below the baseline. It returns to
    // the baseline when "other" takes the program, and goes one above when this material takes it
    // again.
    EXPECT_EQ(programs.getReferenceCount(*plain), held - 1);

    Material automatic;
    automatic.setShaderProgram("auto 3D");
    Material other;
    other.setShaderProgram("Plain");
    material.setShaderProgram("Plain");
    EXPECT_EQ(programs.getReferenceCount(*plain), held + 1);
    // The material releases its reference and takes one on the program of "other". Both are the
    // same program, so the count stays at held + 1.
    material.copy(other); // explicit over explicit
    EXPECT_EQ(programs.getReferenceCount(*plain), held + 1);
    material.copy(automatic); // the lighting variant takes over
    EXPECT_EQ(programs.getReferenceCount(*plain), held);

    material.setShaderProgram("Plain");
    // The record carries the automatic mask, so loading its uniforms has to release the explicit
    // program just as copying an automatic material does.
    material.loadUniforms(record("auto", {}).uniforms(0));
    EXPECT_EQ(material.getShaderProgramAutoSelectionMask(), Material::kAuto3DMask);
    EXPECT_EQ(programs.getReferenceCount(*plain), held);
    {
        Material scoped;
        scoped.setShaderProgram("Plain");
        EXPECT_EQ(programs.getReferenceCount(*plain), held + 1);
    }
    EXPECT_EQ(programs.getReferenceCount(*plain), held);

    // A pointer taken over replaces the held program; "auto 3D" gives the
    // reference back at once.
    material.setShaderProgram("Plain");
    // acquireFromShaders hands out a reference, and the setter takes it over without adding
    // another: the count goes from held + 1 to held + 2, then back to held + 1 as the previous
    // reference is released.
    material.setShaderProgramPointer(programs.acquireFromShaders(*plain));
    EXPECT_EQ(programs.getReferenceCount(*plain), held + 1);
    material.setShaderProgram("auto 3D");
    EXPECT_EQ(programs.getReferenceCount(*plain), held);

    // The mask set directly gives the reference back as "auto 3D" does; set
    // back to 0 it leaves no program whose reference a later release would
    // take from another holder.
    const std::function<void(Material&)> toAutomatic[] = {
        [](Material& m) { m.setShaderProgramAutoSelectionMask(Material::kAuto3DMask); },
        [](Material& m) { m.setShaderProgram("auto 3D"); }};
    for (const auto& makeAutomatic : toAutomatic)
    {
        {
            // The inner scope destroys the material before the last check. If its destructor
            // released the program a second time, the count would end at held - 1.
            Material masked;
            masked.setShaderProgram("Plain");
            EXPECT_EQ(programs.getReferenceCount(*plain), held + 1);
            makeAutomatic(masked);
            EXPECT_EQ(programs.getReferenceCount(*plain), held);
            masked.setShaderProgramAutoSelectionMask(0);
            EXPECT_EQ(masked.getShaderProgram(), nullptr);
        }
        EXPECT_EQ(programs.getReferenceCount(*plain), held);
    }
}

TEST_F(MaterialFiles, DiffuseTexturesByNameImageAndFont)
{
    struct Case
    {
        bool mipmapped;
        bool repeat;
        int32_t minFilter;
        int32_t wrap;
    };
    const Case cases[] = {{true, true, engine3D::Texture::kFilterLinearMipmapLinear, engine3D::Texture::kWrapRepeat},
                          {false, false, engine3D::Texture::kFilterLinear, engine3D::Texture::kWrapClampToEdge}};
    for (const Case& c : cases)
    {
        // Starts each case without cached textures, so that plain.webp is not served with the
        // filter and wrap mode of the case before.
        engine3D::TextureManager::getInstance()->clear();
        Material material;
        material.setDiffuseTexture("/Textures/plain.webp", c.mipmapped, c.repeat);
        ASSERT_TRUE(material.getDiffuseTexture());
        EXPECT_EQ(material.getDiffuseTexture()->getMinFilter(), c.minFilter);
        EXPECT_EQ(material.getDiffuseTexture()->getWrapS(), c.wrap);
        material.setDiffuseTextureFromImage("plan image", webp(Qt::white), c.mipmapped, c.repeat);
        ASSERT_TRUE(material.getDiffuseTexture());
        EXPECT_EQ(material.getDiffuseTexture()->getName(), "plan image");
        // An empty name empties the slot rather than looking for a file, so no texture is counted
        // afterwards.
        material.setDiffuseTexture("", c.mipmapped, c.repeat);
        EXPECT_EQ(material.getTextureCount(), 0);
    }

    Material text;
    text.setDiffuseTextureFromFont("Sans", 14, 1);
    // Compares the pointers: the material shares the font cache's texture instead of making its
    // own. As with file names, an empty font name clears the slot.
    EXPECT_EQ(text.getDiffuseTexture(), engine3D::FontCache::instance().getFont("Sans", 14, 1)->getTexture());
    text.setDiffuseTextureFromFont("", 14, 1);
    EXPECT_FALSE(text.getDiffuseTexture());
}

TEST_F(MaterialManager, FilesAreReadOnceAndSearchedInOrder)
{
    engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
    LogCapture log;

    // The second request is served by the prototype: a changed file is not
    // read again.
    putMaterial("resources/Materials/once.mat", record("once", {"Textures/plain.webp"}, {1, 0, 0, 1}));
    auto first = std::make_shared<Material>();
    ASSERT_TRUE(manager->getMaterial("once.mat", first));
    EXPECT_EQ(first->getName(), "once");
    // The prototype is registered under the material's name, without the ".mat" that the request
    // carries.
    ASSERT_TRUE(manager->findMaterial("once"));
    // The new file is blue and has no texture. Getting red and plain.webp below proves that the
    // second material was copied from the prototype.
    putMaterial("resources/Materials/once.mat", record("once", {}, {0, 0, 1, 1}));
    auto second = std::make_shared<Material>();
    ASSERT_TRUE(manager->getMaterial("once.mat", second));
    EXPECT_EQ(second->getDiffuseColor()[0], 1.0f);
    EXPECT_EQ(textureName(*second, 0), "/Textures/plain.webp");

    // One name in both places: the user's folder wins only when asked first,
    // and then nothing is registered.
    putMaterial("resources/Materials/twice.mat", record("twice", {}, {1, 0, 0, 1}));
    putMaterial("user/Materials/twice.mat", record("twice", {}, {0, 0, 1, 1}));
    Material fromUser;
    ASSERT_TRUE(manager->findMaterialFile("twice.mat", fromUser, false));
    EXPECT_EQ(fromUser.getDiffuseColor()[2], 1.0f);
    EXPECT_FALSE(manager->findMaterial("twice"));
    Material fromResources;
    // With true the resources are searched first, and the material found there is registered as a
    // prototype. With false above, the user's file was read without leaving an entry behind.
    ASSERT_TRUE(manager->findMaterialFile("twice.mat", fromResources, true));
    EXPECT_EQ(fromResources.getDiffuseColor()[0], 1.0f);
    EXPECT_TRUE(manager->findMaterial("twice"));

    // Only in the user's folder, and only in the open project.
    putMaterial("user/Materials/mine.mat", record("mine", {}));
    EXPECT_TRUE(manager->getMaterial("mine.mat", std::make_shared<Material>()));
    ASSERT_TRUE(platform::FileHelper::addStringToArchive(project, "Materials/shared.mat",
                                                         bytesOf(record("shared", {})), true, true));
    paths.openProjectArchive = project;
    auto shared = std::make_shared<Material>();
    EXPECT_TRUE(manager->getMaterial("shared.mat", shared));
    EXPECT_EQ(shared->getName(), "shared");
    // Trying the resources and then going on to the user's folder or the project is normal and
    // logs nothing; an error appears only when every place has failed.
    EXPECT_EQ(log.problems(), 0);

    // Nothing anywhere, and no overlay suffix.
    paths.openProjectArchive.clear();
    EXPECT_FALSE(manager->getMaterial("nowhere.mat", std::make_shared<Material>()));
    EXPECT_EQ(log.count(eLogLevelError, "Can't load material : \"nowhere.mat\""), 1);
    EXPECT_EQ(log.problems(), 1);
}

// A name that loads nothing leaves a plain stand-in that is drawn, not an
// emptied material that no program draws, and is reported once however often
// the entities ask again; so is the missing base of a colour variant.
TEST_F(MaterialManager, MissingMaterialsStandInAndAreReportedOnce)
{
    engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
    LogCapture log;
    struct Case
    {
        std::string name;
        std::string reported;
        std::string standInName;
    };
    const Case cases[] = {
        {"vanished.mat", "vanished.mat", "vanished"},
        {"faded_ovcolff8000colpic01contpic02.mat", "faded.mat", "faded_ovcolff8000colpic01contpic02"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int request = 0; request < 3; ++request)
        {
            auto material = std::make_shared<Material>();
            manager->getMaterialOrStandIn(c.name, material);
            EXPECT_EQ(material->getName(), c.standInName);
            EXPECT_EQ(material->getShaderProgramAutoSelectionMask(), Material::kAuto3DMask);
            EXPECT_GT(material->getDiffuseColor()[0], 0.5f);
            EXPECT_EQ(material->getDiffuseColor()[3], 1.0f);
            EXPECT_FALSE(material->isTransparent());
        }
        EXPECT_EQ(log.count(eLogLevelError, "Can't load material : \"" + c.reported + "\""), 1);
    }
    // Six requests for two missing names give two messages, one for each file.
    EXPECT_EQ(log.problems(), 2);
    EXPECT_FALSE(manager->findMaterial("vanished"));
}

TEST_F(MaterialManager, OverlayNamesRegisterAColouredVariant)
{
    engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
    putMaterial("resources/Materials/tinted.mat", record("tinted", {"Textures/plain.webp"}, {0.5f, 0.5f, 0.5f, 1}));
    const std::string name = "tinted_ovcolff8000colpic01contpic02.mat";
    const std::string full = "tinted_ovcolff8000colpic01contpic02";

    auto first = std::make_shared<Material>();
    ASSERT_TRUE(manager->getMaterial(name, first));
    EXPECT_EQ(first->getName(), full);
    // The first request fills the given material from the base and gives it the full name, but
    // without the overlay. The colour is on the registered variant, from which the second request
    // below is copied.
    EXPECT_FALSE(first->hasOverlayColor());
    EXPECT_EQ(first->getDiffuseColor()[0], 0.5f);
    EXPECT_EQ(textureName(*first, 0), "/Textures/plain.webp");
    const std::shared_ptr<Material> variant = manager->findMaterial(full);
    ASSERT_TRUE(variant);
    EXPECT_NEAR(variant->getOverlayColor()[0], 1.0f, 1e-5);
    // The six characters after "ovcol" are red, green and blue in hexadecimal: ff is 255 / 255 =
    // 1, 80 is 128 / 255 = 0.50196, and 00 is 0.
    EXPECT_NEAR(variant->getOverlayColor()[1], 0.50196f, 1e-5);
    EXPECT_NEAR(variant->getOverlayColor()[2], 0.0f, 1e-5);

    auto second = std::make_shared<Material>();
    ASSERT_TRUE(manager->getMaterial(name, second));
    EXPECT_TRUE(second->hasOverlayColor());
    EXPECT_NEAR(second->getOverlayColor()[1], 0.50196f, 1e-5);
    // The second request reuses the registered variant; a new one would be a different pointer.
    EXPECT_EQ(manager->findMaterial(full), variant);

    // A colour below 16 is padded with a blank, as overlay names are written:
    // each field still reads as two characters.
    const std::string padded = "tinted_ovcol a 5ffcolpic01contpic02";
    auto third = std::make_shared<Material>();
    ASSERT_TRUE(manager->getMaterial(padded + ".mat", third));
    const std::shared_ptr<Material> paddedVariant = manager->findMaterial(padded);
    ASSERT_TRUE(paddedVariant);
    EXPECT_NEAR(paddedVariant->getOverlayColor()[0], 10.0f / 255.0f, 1e-5);
    EXPECT_NEAR(paddedVariant->getOverlayColor()[1], 5.0f / 255.0f, 1e-5);
    EXPECT_NEAR(paddedVariant->getOverlayColor()[2], 1.0f, 1e-5);
}

TEST_F(MaterialManager, ImportedImagesListingAndUnregistration)
{
    engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
    LogCapture log;
    Material photo;
    // The material is named after the file without folder and extension, and the texture is marked
    // as imported.
    manager->initMaterialFromTexture(folder.file("imported/photo.webp"), photo);
    EXPECT_EQ(photo.getName(), "photo");
    ASSERT_TRUE(photo.getDiffuseTexture());
    EXPECT_TRUE(photo.getDiffuseTexture()->isImported());
    EXPECT_EQ(photo.getShaderProgramAutoSelectionMask(), Material::kAuto3DMask);
    Material missing;
    manager->initMaterialFromTexture(folder.file("imported/gone.webp"), missing);
    // A missing image is reported as a warning, not an error, and the material is still set up for
    // automatic selection, only without a texture.
    EXPECT_EQ(log.count(eLogLevelWarning, "Can't load texture : \"" + folder.file("imported/gone.webp") + "\""), 1);
    EXPECT_FALSE(missing.getDiffuseTexture());
    EXPECT_EQ(missing.getShaderProgramAutoSelectionMask(), Material::kAuto3DMask);
    EXPECT_EQ(missing.getShininess(), 0.0f);

    // Listing: header, one line per entry with its holders, count.
    auto listed = std::make_shared<Material>();
    listed->setName("listed");
    manager->registerMaterial(listed);
    const int entries = int(manager->getMaterialCount());
    // Removes the warning from above, so that the entries counted below come from the listing
    // alone.
    log.entries.clear();
    manager->dumpMaterials();
    // One line for each material plus the header and the closing count.
    ASSERT_EQ(int(log.entries.size()), entries + 2);
    EXPECT_EQ(log.entries.front().text,
              "=============== MATERIALS (" + std::to_string(entries) + ") ==================================");
    // The two holders are the local pointer and the manager's entry.
    EXPECT_EQ(log.count(eLogLevelInfo, "listed refCount 2"), 1);
    EXPECT_EQ(log.count(eLogLevelInfo, " refCount "), entries);
    EXPECT_EQ(log.entries.back().text,
              "==================== count = " + std::to_string(entries) + " ==========================");

    // Unregistering by pointer removes every entry holding the material;
    // by shared pointer only its own name's entry when it holds it.
    auto other = std::make_shared<Material>();
    // Another object under the same name. Unregistering it must leave the entry alone, because
    // that entry holds a different material.
    other->setName("listed");
    manager->unregisterMaterial(other);
    EXPECT_EQ(manager->findMaterial("listed"), listed);
    // Renaming does not move the existing entry. Registering again adds a second one, so the same
    // material is now held under "listed" and "alias".
    listed->setName("alias");
    manager->registerMaterial(listed);
    manager->unregisterMaterial(listed.get());
    EXPECT_FALSE(manager->findMaterial("listed"));
    EXPECT_FALSE(manager->findMaterial("alias"));
    // Back to the local pointer alone, so both entries have given up their reference.
    EXPECT_EQ(listed.use_count(), 1);
}

TEST_F(MaterialManager, NormalMapsComeBackWhenTurnedOn)
{
    engine3D::RenderEngine engine;
    // Normal maps are turned off before the material is read. The map must be loaded into slot 1
    // all the same, in the material and in the prototype, or turning the option on later would
    // find nothing to show.
    engine.setRenderFlags(0);
    putMaterial("resources/Materials/bumpy.mat", record("bumpy", {"Textures/wood.webp"}));
    auto material = std::make_shared<Material>();
    ASSERT_TRUE(engine3D::MaterialManager::getInstance()->getMaterial("bumpy.mat", material));
    EXPECT_EQ(textureName(*material, 1), "/Textures/wood_nm.webp");
    EXPECT_EQ(textureName(*engine3D::MaterialManager::getInstance()->findMaterial("bumpy"), 1),
              "/Textures/wood_nm.webp");
    const auto normalMapped = [&](uint32_t options) {
        // Looks for the define in the generated block. The options are passed in directly, so both
        // settings can be tried without changing the engine's flags or compiling a shader.
        return engine3D::writeLightingDefines(*material, Material::kAuto3DMask, options, false)
                   .find("#define NORMALMAP") != std::string::npos;
    };
    EXPECT_FALSE(normalMapped(0));
    EXPECT_TRUE(normalMapped(engine3D::kRenderOptionNormalMaps));
}

TEST_F(MaterialManager, ResourceLocatorReachesTheManagerWhileTheEngineLives)
{
    putMaterial("resources/Materials/located.mat", record("located", {}, {0, 1, 0, 1}));
    LogCapture log;
    auto material = std::make_shared<Material>();
    {
        // The engine's lifetime is what connects the locator to the material manager, so the block
        // ends it before the second request.
        engine3D::RenderEngine engine;
        locator->loadMaterialByName("located", material);
        EXPECT_EQ(material->getName(), "located");
        EXPECT_EQ(material->getDiffuseColor()[1], 1.0f);
    }
    EXPECT_EQ(log.problems(), 0);
    // Without an engine the request ends in a logged error and not in a call to the manager. The
    // check for no problems has to come before this line.
    locator->loadMaterialByName("located", std::make_shared<Material>());
    EXPECT_EQ(log.count(eLogLevelError, "no material manager"), 1);
}

TEST_F(MaterialManager, SampleCatalogueMaterialsLoad)
{
    // The program's resource package as the application mounts it.
    platform::PackageManager packages;
    const std::string root = packages.mount(HD_PROGRAM_PACKAGE, false);
    ASSERT_FALSE(root.empty());
    qml::ResourcesEngineHandler handler;
    platform::ResourceLocator programLocator{root, folder.file("home"), folder.file("backup")};
    // The names come from the resource folder, and each one is then requested from the manager, so
    // a newly added material file is covered without changing the test.
    const std::vector<std::string> files =
        platform::FileHelper::listFilesWithExtensions(HD_PROGRAM_RESOURCES "/Materials", {"mat"});
    ASSERT_FALSE(files.empty());
    // The catalogue's materials show their generated textures; the scene's
    // plain default materials (walls, rooms, ground) are drawn in colour.
    utilities::CSVTable catalogue;
    ASSERT_TRUE(utilities::readCSV(root + "/Database/materials.csv", catalogue));
    std::set<std::string> catalogueIds;
    for (const utilities::CSVRow& row : catalogue)
        if (row.size() > 1)
            catalogueIds.insert(row[1]);
    LogCapture log;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        auto material = std::make_shared<Material>();
        ASSERT_TRUE(engine3D::MaterialManager::getInstance()->getMaterial(file, material));
        EXPECT_EQ(material->getShaderProgramAutoSelectionMask(), Material::kAuto3DMask);
        EXPECT_EQ(material->getDiffuseColor()[3], 1.0f);
        // Materials outside the catalogue need only the automatic mask and full opacity checked
        // above; the texture rule below does not apply to them.
        if (!catalogueIds.count(material->getName()))
            continue;
        ASSERT_TRUE(material->getDiffuseTexture());
        EXPECT_EQ(material->getDiffuseTexture()->getName(), "/Database/Textures/" + material->getName() + ".webp");
    }
    // Looks for the prototypes that the loop has registered, so these names must be among the
    // files loaded above.
    for (const char* sceneDefault : {"beige_006", "enduit_004", "blanc_001", "gris_001", "ground_herbe_2"})
        EXPECT_TRUE(engine3D::MaterialManager::getInstance()->findMaterial(sceneDefault)) << sceneDefault;
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    // Drops the textures while the mounted package and the context still exist.
    engine3D::TextureManager::getInstance()->clear();
}
} // namespace

// A process that makes and drops materials without ever asking for the
// manager creates none and makes no GL call at exit (no context exists in
// the child, so any GL call would crash it).
TEST(MaterialManagerAtExit, MaterialsNeverCreateTheManager)
{
    // In this style the child process runs the test program anew up to the statement below, so it
    // does not inherit managers or a context that earlier tests created in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when neither manager exists and no context is
    // current. Leaving by std::exit runs the static destructors, so clean-up at exit is part of
    // what is tested.
    EXPECT_EXIT(
        {
            {
                auto material = std::make_shared<Material>();
                material->setDiffuseColor(1, 0, 0, 1);
                Material copy;
                copy.copy(*material);
            }
            const bool clean = !engine3D::MaterialManager::existingInstance() &&
                               !engine3D::TextureManager::existingInstance() && !QOpenGLContext::currentContext();
            std::exit(clean ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Without project paths the manager searches the resources only and says so
// once (in a process of its own, where nothing installed paths before).
TEST(MaterialManagerWithoutProject, SaysOnceThatNoUserFolderIsKnown)
{
    // A child started anew has no project paths, whereas a copy of this process could still carry
    // state from the fixtures above.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both search orders are tried, since the second call runs when the first finds nothing. Two
    // failed searches must still give one message about the missing paths and no other problem.
    EXPECT_EXIT(
        {
            LogCapture log;
            engine3D::MaterialManager* manager = engine3D::MaterialManager::getInstance();
            Material material;
            const bool found = manager->findMaterialFile("absent.mat", material, true) ||
                               manager->findMaterialFile("absent.mat", material, false);
            std::exit(!found && log.count(eLogLevelError, "No project paths") == 1 && log.problems() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
