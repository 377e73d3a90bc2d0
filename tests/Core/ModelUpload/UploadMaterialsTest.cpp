/*
 * Drives rewriteObjAndMtl over OBJ and MTL files that Assimp exports from small scenes. A test
 * writes the colour table first where it needs one, then constructs the uploader, exports the
 * scene into its working folder, rewrites, and reads both files back as text. Up to 100 materials
 * only texture lines may change; above that, surplus materials are merged into generated ones
 * whose names start with "fake_mat_". The OBJ's "usemtl" lines, in scene order, show where each
 * source material ended up.
 */
#include "UploadFixture.h"

#include <algorithm>
#include <map>

namespace uploadtest
{
class UploadMaterials : public UploadFixture
{
protected:
    // Assimp reads the OBJ and its MTL and checks what it built.
    static bool assimpReads(const std::string& objPath)
    {
        // The importer owns the scene it returns and frees it on leaving this function, so only
        // the comparison with null gets out.
        Assimp::Importer importer;
        return importer.ReadFile(objPath, aiProcess_ValidateDataStructure) != nullptr;
    }

    // The file is read anew on each call, so a text taken before the rewriting can be compared
    // with one taken after it.
    std::string mtl(const SketchFabUploader& uploader) const { return testsupport::readText(uploader.mtlPath()); }
    std::string obj(const SketchFabUploader& uploader) const { return testsupport::readText(uploader.objPath()); }

    // The material that the OBJ's mesh of the given index uses (one mesh per
    // material, in scene order).
    std::string materialOfMesh(const SketchFabUploader& uploader, size_t mesh) const
    {
        const std::vector<std::string> used = arguments(obj(uploader), "usemtl");
        // An index past the end gives an empty name, which fails the caller's comparison instead
        // of reading out of range.
        return mesh < used.size() ? used[mesh] : std::string();
    }
};

// Plain materials of distinct colours spread over the colour cube.
std::vector<SceneMaterial> plainMaterials(int count, const std::string& prefix = "color")
{
    std::vector<SceneMaterial> materials;
    // The index is written in base 5, one digit per channel: 32 gives the digits 2, 1, 1 and so
    // red 0.5, green 0.25, blue 0.25. Colours stay distinct up to 125 materials; the largest count
    // used here is 101.
    for (int i = 0; i < count; ++i)
        materials.push_back({prefix + std::to_string(i), float(i % 5) / 4.0f, float((i / 5) % 5) / 4.0f,
                             float((i / 25) % 5) / 4.0f});
    return materials;
}

TEST_F(UploadMaterials, ConstructionPreparesTheWorkingFolderOnly)
{
    SketchFabUploader uploader;
    // The temporary path follows TMPDIR, which the fixture points at its own folder before the
    // platform and the uploader exist.
    EXPECT_EQ(uploader.folder(), platform.temporaryPath() + "/Cblk_Sketchfab/");
    EXPECT_EQ(uploader.objPath(), uploader.folder() + "export.obj");
    EXPECT_EQ(uploader.mtlPath(), uploader.folder() + "export.mtl");
    EXPECT_EQ(uploader.zipPath(), uploader.folder() + "export.zip");
    EXPECT_EQ(uploader.texturesFolder(), uploader.folder() + "Textures/");
    EXPECT_TRUE(testsupport::fs::is_directory(uploader.folder()));
    EXPECT_FALSE(testsupport::fs::exists(uploader.texturesFolder()));

    std::string received;
    uploader.setResultCallback([&](const std::string& uid, const std::string&) { received = "first " + uid; });
    uploader.setResultCallback([&](const std::string& uid, const std::string&) { received = "second " + uid; });
    // The stored callback is called directly, so no upload is involved. The last one set is the
    // one in effect.
    uploader.resultCallback()("abc", "https://example.invalid/abc");
    EXPECT_EQ(received, "second abc");
}

TEST_F(UploadMaterials, MissingMtlIsReportedAndRewritesNothing)
{
    testsupport::LogCapture log;
    SketchFabUploader uploader;
    // Construction makes the folder but no MTL, and nothing was exported, so the rewriting finds
    // no input. It must log that and not leave a new, empty MTL behind.
    uploader.rewriteObjAndMtl();
    EXPECT_TRUE(uploader.textures().empty());
    const std::vector<std::string> logged = log.texts();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Error opening '" + uploader.mtlPath() + "' for Sketchfab"),
              logged.end());
    EXPECT_FALSE(testsupport::fs::exists(uploader.mtlPath()));
}

// Up to 100 materials the files stay as exported; from 101 on the first 83
// are kept and the rest become generated plain materials.
TEST_F(UploadMaterials, MergeStartsAbove100Materials)
{
    struct Case
    {
        int count;
        bool merged;
    };
    // The two counts lie on either side of the limit.
    for (const Case& c : {Case{100, false}, Case{101, true}})
    {
        SCOPED_TRACE(c.count);
        auto uploader = uploaderWithExport(plainMaterials(c.count));
        // Both texts are taken before the rewriting, as it changes the files in place.
        const std::string exportedMtl = mtl(*uploader);
        const std::string exportedObj = obj(*uploader);
        uploader->rewriteObjAndMtl();
        if (!c.merged)
        {
            // The scene has no textures, so below the limit not even a texture line may differ.
            EXPECT_EQ(mtl(*uploader), exportedMtl);
            EXPECT_EQ(obj(*uploader), exportedObj);
            continue;
        }
        const std::vector<std::string> names = arguments(mtl(*uploader), "newmtl");
        const auto generated = std::count_if(names.begin(), names.end(), [](const std::string& name) {
            return name.compare(0, 9, "fake_mat_") == 0;
        });
        // Of 101 materials 83 are kept and 18 merged. At most 17 generated ones may result, which
        // holds the total to 83 + 17 = 100. The lower bound shows that the merged colours do not
        // all collapse into one.
        EXPECT_EQ(names.size() - static_cast<size_t>(generated), 83u);
        EXPECT_GE(generated, 2);
        EXPECT_LE(generated, 17);
        EXPECT_EQ(uploader->maxKeptMaterials(), 83);
        EXPECT_TRUE(assimpReads(uploader->objPath()));
    }
}

// A scene of 101 materials whose file order differs from the group order:
// the kept materials are the first 83 of transparent textures, walls, rooms,
// first users of a texture and plain colours, in that order.
TEST_F(UploadMaterials, MergeKeepsGroupOrderAndRedirectsEveryReference)
{
    // The table has to exist before the uploader is constructed. Its sixth field makes glass.jpg
    // transparent, which puts that material in the first group although it comes last in the file.
    writeTable("glass.jpg;200;220;240;128;1\n"
               "tex0.jpg;90;60;30;255;0\n");
    std::vector<SceneMaterial> colors = plainMaterials(10);
    // "u" and "mtl" also occur inside the keywords "usemtl" and "newmtl", so a replacement that
    // matched parts of a line would damage the keywords.
    colors.push_back({"u", 0.9f, 0.1f, 0.1f});
    colors.push_back({"mtl", 0.1f, 0.9f, 0.1f});
    colors.push_back({"half", 0.2f, 0.2f, 0.8f, "", 0.5f});
    std::vector<SceneMaterial> walls = plainMaterials(35, "w");
    // The name's ending is what marks a wall, and likewise a room below; colour and texture are
    // those of plain materials.
    for (SceneMaterial& wall : walls)
        wall.name += "_Wall_Entity_Material";
    std::vector<SceneMaterial> rooms = plainMaterials(35, "r");
    for (SceneMaterial& room : rooms)
        room.name += "_Room_Entity_Material";
    std::vector<SceneMaterial> textured;
    for (int i = 0; i < 16; ++i)
        textured.push_back({"t" + std::to_string(i), 1, 1, 1, "tex" + std::to_string(i) + ".jpg"});
    // It shares tex0.jpg with t0 and comes later in the file, so it is not the texture's first
    // user and gets no kept place of its own.
    const SceneMaterial follower{"t0b", 1, 1, 1, "tex0.jpg"};
    const SceneMaterial glass{"glass", 1, 1, 1, "glass.jpg"};

    // File order: colours first, then textures, rooms, walls, the follower
    // and the transparent texture last.
    std::vector<SceneMaterial> scene = colors;
    scene.insert(scene.end(), textured.begin(), textured.end());
    scene.insert(scene.end(), rooms.begin(), rooms.end());
    scene.insert(scene.end(), walls.begin(), walls.end());
    scene.push_back(follower);
    scene.push_back(glass);
    // 13 colours, 16 textures, 35 rooms, 35 walls, the follower and the glass make 101, just
    // enough to start the merge.
    ASSERT_EQ(scene.size(), 101u);

    std::vector<std::string> expectedKept = {glass.name};
    for (const auto* group : {&walls, &rooms, &textured, &colors})
        for (const SceneMaterial& material : *group)
            expectedKept.push_back(material.name);
    // The glass, 35 walls and 35 rooms take 71 places, which leaves 12 for t0 to t11. The colours
    // and t12 to t15 are cut off here and must be merged.
    expectedKept.resize(83);

    auto uploader = uploaderWithExport(scene);
    uploader->rewriteObjAndMtl();
    const std::string rewritten = mtl(*uploader);

    std::vector<std::string> kept;
    // Holds kept and generated names alike, so that each "usemtl" line can be checked for a
    // material that exists.
    std::set<std::string> defined;
    for (const std::string& name : arguments(rewritten, "newmtl"))
    {
        defined.insert(name);
        if (name.compare(0, 9, "fake_mat_") != 0)
            kept.push_back(name);
    }
    EXPECT_EQ(kept, expectedKept);
    EXPECT_LE(defined.size() - kept.size(), 17u);
    // The exporter's comment header is gone.
    for (const std::string& line : lines(rewritten))
        EXPECT_NE(line.compare(0, 1, "#"), 0) << line;
    // Only textures of kept materials remain: tex12.jpg to tex15.jpg must be gone with the
    // materials that used them.
    std::set<std::string> keptTextures = {"glass.jpg"};
    for (int i = 0; i < 12; ++i)
        keptTextures.insert("tex" + std::to_string(i) + ".jpg");
    EXPECT_EQ(uploader->textures(), keptTextures);

    const std::vector<std::string> used = arguments(obj(*uploader), "usemtl");
    // The pairing by index further down needs one "usemtl" line per scene material, so a different
    // count ends the test here.
    ASSERT_EQ(used.size(), scene.size());
    for (const std::string& name : used)
        EXPECT_TRUE(defined.count(name)) << name;
    EXPECT_TRUE(assimpReads(uploader->objPath()));

    // Maps each source material to the one its mesh uses now. This works because the names in the
    // scene are unique.
    std::map<std::string, std::string> target;
    for (size_t i = 0; i < scene.size(); ++i)
        target[scene[i].name] = used[i];
    // The follower goes to the kept material with the same texture, not to a generated one, even
    // though the table gives tex0.jpg a colour.
    EXPECT_EQ(target["t0b"], "t0");
    EXPECT_EQ(target["glass"], "glass");
    // The half-transparent colour is expected on opaque white, not on a generated material of its
    // own blue.
    EXPECT_EQ(target["half"], "fake_mat_255_255_255_255");
    // A merged texture that the table lacks counts as white.
    EXPECT_EQ(target["t13"], "fake_mat_255_255_255_255");
}

// Materials merged on textures whose table colours are given: each distinct
// colour becomes its own opaque generated material.
TEST_F(UploadMaterials, GeneratedMaterialsAreDistinctAndOpaque)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int>> colors;
    };
    // The second case has channels of 0 and a fully black colour, which must give materials of
    // their own like other values.
    const Case cases[] = {
        {"one colour", {{128, 64, 32}}},
        {"zero channels", {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string table;
        // These 83 walls fill all the kept places, so the 18 textured materials after them are
        // merged without exception.
        std::vector<SceneMaterial> scene = plainMaterials(83, "k");
        for (SceneMaterial& material : scene)
            material.name += "_Wall_Entity_Material";
        for (size_t i = 0; i < 18; ++i)
        {
            // The colours repeat in turn: with four of them, materials 0, 4, 8, 12 and 16 share
            // the first. Each material has its own texture, so they can meet only by colour.
            const std::vector<int>& color = c.colors[i % c.colors.size()];
            const std::string texture = "m" + std::to_string(i) + ".jpg";
            table += texture + ";" + std::to_string(color[0]) + ";" + std::to_string(color[1]) + ";" +
                     std::to_string(color[2]) + ";255;0\n";
            scene.push_back({"m" + std::to_string(i), 1, 1, 1, texture});
        }
        writeTable(table);
        auto uploader = uploaderWithExport(scene);
        uploader->rewriteObjAndMtl();
        const std::string rewritten = mtl(*uploader);

        std::vector<std::string> generated;
        for (const std::string& name : arguments(rewritten, "newmtl"))
            if (name.compare(0, 9, "fake_mat_") == 0)
                generated.push_back(name);
        // One generated material more than the distinct colours is expected. The loop at the end
        // finds all 18 merged meshes on their own colours, so none of them uses the extra one.
        EXPECT_EQ(generated.size(), c.colors.size() + 1);
        for (const std::string& name : generated)
        {
            const std::vector<std::string> lines = block(rewritten, name);
            // The value is compared as text, so the six decimals are part of what is checked.
            EXPECT_NE(std::find(lines.begin(), lines.end(), "d 1.000000"), lines.end()) << name;
        }
        for (size_t i = 0; i < 18; ++i)
        {
            const std::vector<int>& color = c.colors[i % c.colors.size()];
            // The walls come first in the scene, so merged material i belongs to mesh 83 + i.
            EXPECT_EQ(materialOfMesh(*uploader, 83 + i), "fake_mat_" + std::to_string(color[0]) + "_" +
                                                             std::to_string(color[1]) + "_" +
                                                             std::to_string(color[2]) + "_255");
        }
    }
}

TEST_F(UploadMaterials, GeneratedMaterialText)
{
    std::string table;
    std::vector<SceneMaterial> scene = plainMaterials(83, "k");
    // Rooms take the 83 kept places here, which leaves the 18 materials of one shared colour to be
    // merged.
    for (SceneMaterial& material : scene)
        material.name += "_Room_Entity_Material";
    for (int i = 0; i < 18; ++i)
    {
        table += "m" + std::to_string(i) + ".jpg;128;64;32;255;0\n";
        scene.push_back({"m" + std::to_string(i), 1, 1, 1, "m" + std::to_string(i) + ".jpg"});
    }
    writeTable(table);
    auto uploader = uploaderWithExport(scene);
    uploader->rewriteObjAndMtl();
    // The table's channels are divided by 255: 128 gives 0.501961, 64 gives 0.250980 and 32 gives
    // 0.125490. The whole block is compared, so no texture line may be left in it.
    EXPECT_EQ(block(mtl(*uploader), "fake_mat_128_64_32_255"),
              (std::vector<std::string>{"newmtl fake_mat_128_64_32_255", "Kd 0.501961 0.250980 0.125490", "Ks 0 0 0",
                                        "d 1.000000", "illum 1"}));
}

// Up to 100 materials only texture lines change: catalogue names, and an
// alpha map after the texture line of every transparent texture.
TEST_F(UploadMaterials, TextureLinesFollowTheColourTable)
{
    struct Expectation
    {
        std::string material;
        std::string line;
        // False means that the block must not contain the line.
        bool present;
    };
    struct Case
    {
        const char* name;
        std::vector<SceneMaterial> scene;
        std::string table;
        // Set to make the MTL end inside its last material, without a line break.
        bool openLastBlock;
        std::vector<Expectation> expectations;
        std::set<std::string> textures;
    };
    const std::string alias = "wall.jpg;1;2;3;255;0;wall.nocompress.png\n";
    // A PNG missing from the table counts as transparent, while a listed file follows its flag
    // whatever its extension. "stonewall.jpg" ends in "wall.jpg", so names must match as a whole
    // for the catalogue name to apply. Where two materials share a texture, both need the new name
    // and the alpha map, not just the first.
    const Case cases[] = {
        {"unlisted PNG", {{"glass", 1, 1, 1, "glass.png"}}, "", false,
         {{"glass", "map_d glass.png", true}, {"glass", "map_Kd glass.png", true}}, {"glass.png"}},
        {"PNG listed opaque", {{"leaf", 1, 1, 1, "leaf.png"}}, "leaf.png;1;2;3;255;0\n", false,
         {{"leaf", "map_d leaf.png", false}}, {"leaf.png"}},
        {"JPEG listed transparent", {{"fence", 1, 1, 1, "fence.jpg"}}, "fence.jpg;1;2;3;255;1\n", false,
         {{"fence", "map_d fence.jpg", true}}, {"fence.jpg"}},
        {"catalogue name",
         {{"wall", 1, 1, 1, "wall.jpg"}, {"stone", 1, 1, 1, "stonewall.jpg"}},
         alias,
         false,
         {{"wall", "map_Kd wall.nocompress.png", true},
          {"wall", "map_Kd wall.jpg", false},
          {"stone", "map_Kd stonewall.jpg", true}},
         {"wall.nocompress.png", "stonewall.jpg"}},
        {"second material on one texture",
         {{"first", 1, 1, 1, "wall.jpg"}, {"second", 0.5f, 0.5f, 0.5f, "wall.jpg"}, {"pane", 1, 1, 1, "pane.png"},
          {"pane2", 1, 1, 1, "pane.png"}},
         alias,
         false,
         {{"second", "map_Kd wall.nocompress.png", true},
          {"first", "map_Kd wall.nocompress.png", true},
          {"pane", "map_d pane.png", true},
          {"pane2", "map_d pane.png", true}},
         {"wall.nocompress.png", "pane.png"}},
        {"last block without a blank line",
         {{"plain", 0.5f, 0.5f, 0.5f}, {"roof", 1, 1, 1, "roof.png"}},
         "",
         true,
         {{"roof", "map_d roof.png", true}},
         {"roof.png"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case replaces the table of the one before, and an empty text leaves a table without
        // rows.
        writeTable(c.table);
        auto uploader = uploaderWithExport(c.scene);
        if (c.openLastBlock)
        {
            std::string text = mtl(*uploader);
            // With the trailing line breaks gone, no blank line closes the last block, yet its
            // alpha map must still be written.
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            testsupport::writeText(uploader->mtlPath(), text);
        }
        const std::string exportedObj = obj(*uploader);
        uploader->rewriteObjAndMtl();
        const std::string rewritten = mtl(*uploader);
        for (const Expectation& expectation : c.expectations)
        {
            const std::vector<std::string> lines = block(rewritten, expectation.material);
            EXPECT_EQ(std::find(lines.begin(), lines.end(), expectation.line) != lines.end(), expectation.present)
                << expectation.material << ": " << expectation.line;
        }
        // The set holds catalogue names, and a texture used by two materials appears in it once.
        EXPECT_EQ(uploader->textures(), c.textures);
        // Nothing is merged below the limit, so the OBJ's references must stay exactly as
        // exported.
        EXPECT_EQ(obj(*uploader), exportedObj);
        EXPECT_TRUE(assimpReads(uploader->objPath()));
    }
}
} // namespace uploadtest
