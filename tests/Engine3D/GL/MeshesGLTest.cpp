// Meshes and the mesh manager over the packaged fixtures ("Box.mod",
// "Parts.mod", "Empty.mod" and their libraries), damaged copies of them and
// the program's sample catalogue.

#include "MeshWorld.h"

#include "LogCapture.h"

#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/SubMesh.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"
#include "LzhamPackedFiles.h"
#include "Platform/FileHelper.h"
#include "Utilities/PathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using engine3D::Mesh;
using engine3D::SubMesh;
using testing_support::LogCapture;

namespace
{
constexpr uint32_t kLoadedBoxMask = 0x1E; // position, normal, texture coordinates, tangent

void expectBox(const math::AABB3& box, math::Vector3<float> minimum, math::Vector3<float> maximum)
{
    EXPECT_EQ(box.minimum, minimum);
    EXPECT_EQ(box.maximum, maximum);
}

void putU32(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i) & 0xFF);
}

uint32_t getU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

using Meshes = gltest::MeshWorld;
class MeshManager : public gltest::MeshWorld
{
protected:
    // One of four series of mutated files (see the tests at the end).
    void fuzz(uint32_t series);
};

TEST_F(Meshes, SampleBoxTakesItsLibraryMaterialAndTangents)
{
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    ASSERT_NE(manager, nullptr);
    LogCapture log;
    std::vector<Mesh*> meshes;
    ASSERT_TRUE(manager->load("default", packaged("Box.mod"), meshes));
    ASSERT_EQ(meshes.size(), 1u);
    const Mesh& mesh = *meshes[0];
    EXPECT_EQ(mesh.getName(), "Box");
    ASSERT_EQ(mesh.getSubMeshes().size(), 1u);
    const SubMesh& subMesh = *mesh.getSubMeshes()[0];
    EXPECT_EQ(subMesh.getName(), "Box_0");
    EXPECT_EQ(subMesh.getMesh(), &mesh);
    const std::shared_ptr<engine3D::Material> material = subMesh.getMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getName(), "box___wood");
    EXPECT_EQ(engine3D::MaterialManager::getInstance()->findMaterial("box___wood"), material);
    ASSERT_NE(subMesh.getVertexData(), nullptr);
    EXPECT_EQ(subMesh.getVertexData()->getFormat().getMask(), kLoadedBoxMask);
    EXPECT_EQ(subMesh.getVertexData()->getIndexCount(), 3u);
    expectBox(mesh.getAABB(), {0, 0, 0}, {1, 1, 0});

    // Normal maps are off (render flags 0), yet the shared material keeps the
    // normal map in slot 1: the lighting variant decides whether it is used.
    EXPECT_EQ(engine->getRenderFlags() & 2, 0);
    ASSERT_TRUE(material->getTexture(0));
    ASSERT_TRUE(material->getTexture(1));
    EXPECT_NE(material->getTexture(1)->getName().find("wood_nm.webp"), std::string::npos);

    std::vector<math::Vector3<float>> points;
    subMesh.appendTriangles(points);
    EXPECT_EQ(points, (std::vector<math::Vector3<float>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(log.problems(), 0);
}

TEST_F(Meshes, BoxesPropertiesNamesAndMissingMaterials)
{
    LogCapture log;
    std::vector<Mesh*> meshes;
    ASSERT_TRUE(engine3D::MeshManager::getInstance()->load("default", packaged("Parts.mod"), meshes));
    ASSERT_EQ(meshes.size(), 3u);
    const Mesh& pair = *meshes[0];
    EXPECT_EQ(pair.getName(), "Pair");
    expectBox(pair.getAABB(), {0, -1, 0}, {3, 1, 5});
    EXPECT_TRUE(Mesh("none").getAABB().isEmpty());

    EXPECT_EQ(pair.getSubMesh("Pair_1"), pair.getSubMeshes()[1]);
    EXPECT_EQ(pair.getSubMesh("Pair"), nullptr);
    EXPECT_EQ(pair.getSubMesh("Pair_"), nullptr);
    EXPECT_EQ(pair.getSubMesh("Pair_10"), nullptr);

    EXPECT_EQ(pair.getProperties(), (std::map<std::string, std::string>{{"kind", "second"}}));

    // "missing" is not in "Parts.matl": an INFO line, material name first.
    EXPECT_TRUE(pair.getSubMeshes()[0]->getMaterial());
    EXPECT_FALSE(pair.getSubMeshes()[1]->getMaterial());
    EXPECT_EQ(log.count(eLogLevelInfo, "Can't load material \"missing\" of mesh \"Pair\""), 1);
    EXPECT_EQ(log.problems(), 0);
}

TEST_F(Meshes, CopiesAndRecordsKeepTheGeometry)
{
    std::vector<Mesh*> meshes;
    ASSERT_TRUE(engine3D::MeshManager::getInstance()->load("default", packaged("Parts.mod"), meshes));
    const Mesh& pair = *meshes[0];

    // A per-object copy made from the cached sub-mesh's CPU arrays, once with
    // its indices and once with the vertices alone.
    const SubMesh& cached = *pair.getSubMeshes()[1];
    const engine3D::VertexData& data = *cached.getVertexData();
    ASSERT_NE(data.getVertices(), nullptr);
    // Object entities own such copies; the owning mesh is only named.
    const std::unique_ptr<SubMesh> copied(new SubMesh(
        meshes[0], cached.getName(), cached.getMaterial(), data.getFormat().getMask(), data.getMode(),
        data.getVertexCount(), data.getVertices(), data.getIndexCount(), data.getIndexArray()));
    const std::unique_ptr<SubMesh> flat(new SubMesh(meshes[0], "flat", pair.getSubMeshes()[0]->getMaterial(),
                                                    data.getFormat().getMask(), data.getMode(),
                                                    data.getVertexCount(), data.getVertices()));
    std::vector<math::Vector3<float>> original;
    std::vector<math::Vector3<float>> copiedPoints;
    std::vector<math::Vector3<float>> flatPoints;
    cached.appendTriangles(original);
    copied->appendTriangles(copiedPoints);
    flat->appendTriangles(flatPoints);
    EXPECT_EQ(copiedPoints, original);
    EXPECT_EQ(flatPoints, original);
    EXPECT_EQ(copied->getName(), "Pair_1");
    EXPECT_EQ(copied->getMesh(), meshes[0]);
    EXPECT_EQ(flat->getVertexData()->getIndexCount(), 3u);
    expectBox(copied->getAABB(), {2, -1, 0}, {3, 0, 5});

    // Saved and loaded again with the same library, the mesh is the same.
    proto::engine3D::Mesh record;
    pair.save(record);
    EXPECT_EQ(record.sub_meshes(0).default_material(), "parts___paint");
    EXPECT_EQ(record.sub_meshes(1).default_material(), "");
    // The record names the material by its registry name, which a library
    // named "" composes into "___parts___paint".
    engine3D::MaterialsLibrary library;
    library.setMaterial("___parts___paint", pair.getSubMeshes()[0]->getMaterial());
    Mesh loaded;
    LogCapture log;
    ASSERT_TRUE(loaded.load(record, "", library));
    EXPECT_EQ(loaded.getName(), "Pair");
    ASSERT_EQ(loaded.getSubMeshes().size(), 2u);
    EXPECT_EQ(loaded.getSubMeshes()[0]->getMaterial(), pair.getSubMeshes()[0]->getMaterial());
    EXPECT_EQ(loaded.getProperties(), pair.getProperties());
    for (size_t i = 0; i < 2; ++i)
    {
        std::vector<math::Vector3<float>> before;
        std::vector<math::Vector3<float>> after;
        pair.getSubMeshes()[i]->appendTriangles(before);
        loaded.getSubMeshes()[i]->appendTriangles(after);
        EXPECT_EQ(after, before) << i;
    }
    expectBox(loaded.getAABB(), {0, -1, 0}, {3, 1, 5});
}

TEST_F(MeshManager, CachesByGroupAndPath)
{
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    const std::string box = packaged("Box.mod");
    const std::string parts = packaged("Parts.mod");
    LogCapture log;

    std::vector<Mesh*> first;
    ASSERT_TRUE(manager->load("default", parts, first));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(log.count(eLogLevelInfo, "nbr mesh : 3"), 3);

    // Appended after what the caller holds; the second request reads nothing.
    Mesh mine("mine");
    std::vector<Mesh*> second{&mine};
    ASSERT_TRUE(manager->load("default", parts, second));
    EXPECT_EQ(second, (std::vector<Mesh*>{&mine, first[0], first[1], first[2]}));
    EXPECT_EQ(log.count(eLogLevelInfo, "nbr mesh"), 3);

    // Another group reads the file again and gets meshes of its own.
    std::vector<Mesh*> other;
    ASSERT_TRUE(manager->load("other", parts, other));
    ASSERT_EQ(other.size(), 3u);
    EXPECT_NE(other[0], first[0]);
    EXPECT_EQ(log.count(eLogLevelInfo, "nbr mesh : 3"), 6);

    std::vector<Mesh*> found{&mine};
    EXPECT_TRUE(manager->findMeshes("other", parts, found));
    EXPECT_EQ(found, (std::vector<Mesh*>{&mine, other[0], other[1], other[2]}));
    std::vector<Mesh*> untouched{&mine};
    EXPECT_FALSE(manager->findMeshes("default", box, untouched));
    EXPECT_FALSE(manager->findMeshes("unknown", parts, untouched));
    EXPECT_EQ(untouched, std::vector<Mesh*>{&mine});

    // A model without meshes succeeds and is read again each time.
    std::vector<Mesh*> none{&mine};
    EXPECT_TRUE(manager->load("default", packaged("Empty.mod"), none));
    EXPECT_EQ(none, std::vector<Mesh*>{&mine});
    EXPECT_FALSE(manager->findMeshes("default", packaged("Empty.mod"), none));

    // Every mesh read was reported once, with the path as given.
    ASSERT_EQ(booleans.calls.size(), 6u);
    for (Mesh* mesh : {first[0], first[1], first[2], other[0], other[1], other[2]})
        EXPECT_EQ(booleans.count(mesh), 1);
    for (const auto& call : booleans.calls)
    {
        EXPECT_EQ(call.manager, manager);
        EXPECT_EQ(call.modelPath, parts);
    }

    LogCapture dump;
    manager->dumpMeshes();
    std::vector<std::string> lines;
    for (const auto& entry : dump.entries)
        lines.push_back(entry.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"default", "\t" + parts, "\t\t Pair", "\t\t Left", "\t\t Right", "other",
                                               "\t" + parts, "\t\t Pair", "\t\t Left", "\t\t Right", "unknown"}));
    EXPECT_EQ(log.problems(), 0);
}

TEST_F(MeshManager, ReleaseRemoveAndClearForgetTheirMeshes)
{
    // The meshes deleted here would otherwise be found by the leak check at
    // the end of the run: the cache no longer holds them.
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    const std::string box = packaged("Box.mod");
    const std::string parts = packaged("Parts.mod");
    std::vector<Mesh*> meshes;
    ASSERT_TRUE(manager->load("default", box, meshes));
    ASSERT_TRUE(manager->load("default", parts, meshes));
    ASSERT_TRUE(manager->load("other", parts, meshes));
    ASSERT_EQ(meshes.size(), 7u);

    manager->release("default", box);
    manager->release("default", folder.file("never.mod"));
    manager->release("nowhere", parts);
    std::vector<Mesh*> found;
    EXPECT_FALSE(manager->findMeshes("default", box, found));
    EXPECT_TRUE(manager->findMeshes("default", parts, found));
    EXPECT_EQ(found.size(), 3u);

    // The first list holding the mesh loses it; the last one removes the model.
    manager->removeMesh(meshes[2]); // "Left" of the default group
    found.clear();
    ASSERT_TRUE(manager->findMeshes("default", parts, found));
    EXPECT_EQ(found, (std::vector<Mesh*>{meshes[1], meshes[3]}));
    manager->removeMesh(meshes[1]);
    manager->removeMesh(meshes[3]);
    found.clear();
    EXPECT_FALSE(manager->findMeshes("default", parts, found));
    EXPECT_TRUE(manager->findMeshes("other", parts, found));
    EXPECT_EQ(found.size(), 3u);

    manager->clearAll();
    found.clear();
    EXPECT_FALSE(manager->findMeshes("other", parts, found));
    // A released model is read again.
    LogCapture log;
    std::vector<Mesh*> again;
    ASSERT_TRUE(manager->load("default", box, again));
    EXPECT_EQ(log.count(eLogLevelInfo, "nbr mesh : 1"), 1);
    EXPECT_EQ(booleans.calls.size(), 8u);
}

TEST_F(MeshManager, ResourceLocatorReachesItWhileTheEngineLives)
{
    LogCapture log;
    std::vector<Mesh*> meshes;
    EXPECT_TRUE(locator->loadModel("default", packaged("Box.mod"), meshes));
    ASSERT_EQ(meshes.size(), 1u);
    std::vector<Mesh*> cached;
    EXPECT_TRUE(engine3D::MeshManager::getInstance()->findMeshes("default", packaged("Box.mod"), cached));
    EXPECT_EQ(cached, meshes);

    engine.reset();
    EXPECT_EQ(engine3D::MeshManager::getInstance(), nullptr);
    std::vector<Mesh*> after;
    EXPECT_FALSE(locator->loadModel("default", packaged("Box.mod"), after));
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(log.count(eLogLevelError, "no mesh manager"), 1);
    EXPECT_EQ(log.problems(), 1);
}

TEST_F(MeshManager, DamagedFilesFailWithTheirMessages)
{
    const std::string box = bytesOf("Box.mod");
    ASSERT_GT(box.size(), 8u);
    const uint32_t unpacked = getU32(box, 0);
    auto withHeader = [&](uint32_t unpackedSize, uint32_t packedSize) {
        std::string bytes = box;
        putU32(bytes, 0, unpackedSize);
        putU32(bytes, 4, packedSize);
        return bytes;
    };
    const std::string notAModel = "\x0a\x05"
                                  "abc";
    const std::vector<uint8_t> packedJunk =
        lzhamfixtures::packModFile(std::vector<uint8_t>(notAModel.begin(), notAModel.end()));
    const std::string missing = folder.file("Missing.mod");
    const struct Case
    {
        std::string path;
        std::vector<std::string> errors; // in order; "%p" is the path
    } cases[] = {
        {put("X.MOD", box),
         {"Unreconized file extention, please notice only lower case extention is supported : \"MOD\""}},
        {put("Y.Mod", box),
         {"Unreconized file extention, please notice only lower case extention is supported : \"Mod\""}},
        {missing, {"Can't read materials library : \"" + folder.file("Missing.matl") + "\"",
                   "Can't load model in file : \"%p\""}},
        {put("Small.mod", withHeader(unpacked - 1, getU32(box, 4))),
         {"lzham uncompress failed! on file \"%p\" with error -5", "Can't load model in file : \"%p\""}},
        {put("Huge.mod", withHeader(0xFFFFFFFFu, getU32(box, 4))), {"Can't load model in file : \"%p\""}},
        {put("Long.mod", withHeader(unpacked, 0xFFFFFFFFu)), {"Can't load model in file : \"%p\""}},
        {put("Cut.mod", box.substr(0, box.size() / 2)), {"Can't load model in file : \"%p\""}},
        {put("Header.mod", box.substr(0, 6)), {"Can't load model in file : \"%p\""}},
        {put("Junk.mod", std::string(packedJunk.begin(), packedJunk.end())), {"Can't load model in file : \"%p\""}},
    };
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        Mesh mine("mine");
        std::vector<Mesh*> meshes{&mine};
        EXPECT_FALSE(manager->load("default", c.path, meshes));
        EXPECT_EQ(meshes, std::vector<Mesh*>{&mine});
        std::vector<std::string> errors;
        for (const auto& entry : log.entries)
        {
            if (entry.level >= eLogLevelError)
                errors.push_back(entry.text);
        }
        // Every expected line, in order, among the lines logged.
        size_t next = 0;
        for (const std::string& line : errors)
        {
            std::string expected = next < c.errors.size() ? c.errors[next] : std::string();
            const size_t at = expected.find("%p");
            if (at != std::string::npos)
                expected.replace(at, 2, c.path);
            if (!expected.empty() && line == expected)
                ++next;
        }
        EXPECT_EQ(next, c.errors.size()) << ::testing::PrintToString(errors);
        std::vector<Mesh*> none;
        EXPECT_FALSE(manager->findMeshes("default", c.path, none));
    }
    EXPECT_TRUE(booleans.calls.empty());
}

// A handler for ".obj" files that appends one mesh and succeeds, or appends
// one and fails.
class FakeHandler : public engine3D::IMeshFileHandler
{
public:
    explicit FakeHandler(bool succeed) : mSucceed(succeed) {}
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    bool load(const std::string& path, std::vector<Mesh*>& meshes, engine3D::MaterialsLibrary& library) override
    {
        paths.push_back(path);
        libraries.push_back(&library);
        made.emplace_back(std::make_unique<Mesh>(path));
        meshes.push_back(made.back().get());
        return mSucceed;
    }

    std::vector<std::string> paths;
    std::vector<engine3D::MaterialsLibrary*> libraries;
    std::vector<std::unique_ptr<Mesh>> made;

private:
    bool mSucceed;
    std::set<std::string> mExtensions{"obj"};
};

TEST_F(MeshManager, HandlersTakeOtherExtensions)
{
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    FakeHandler failing(false);
    manager->addFileHandler(&failing);
    LogCapture log;
    Mesh mine("mine");

    // A failing handler takes back only what it appended.
    std::vector<Mesh*> meshes{&mine};
    EXPECT_FALSE(manager->load("default", "chair.obj", meshes));
    EXPECT_EQ(meshes, std::vector<Mesh*>{&mine});
    ASSERT_EQ(failing.paths, std::vector<std::string>{"chair.obj"});
    EXPECT_NE(failing.libraries[0], nullptr);
    EXPECT_TRUE(booleans.calls.empty());

    // The first handler of the extension is the one asked; its meshes are
    // reported, the caller's are not, and the given library is passed on.
    engine3D::MeshManager own;
    FakeHandler succeeding(true);
    own.addFileHandler(&succeeding);
    engine3D::MaterialsLibrary library;
    ASSERT_TRUE(own.load("default", "table.obj", meshes, &library));
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[1], succeeding.made[0].get());
    EXPECT_EQ(succeeding.libraries, std::vector<engine3D::MaterialsLibrary*>{&library});
    ASSERT_EQ(booleans.calls.size(), 1u);
    EXPECT_EQ(booleans.calls[0].mesh, meshes[1]);
    EXPECT_EQ(booleans.calls[0].modelPath, "table.obj");
    EXPECT_EQ(log.problems(), 0);

    // No handler for the extension: the extension message.
    EXPECT_FALSE(manager->load("default", "lamp.stl", meshes));
    EXPECT_EQ(log.count(eLogLevelError, "supported : \"stl\""), 1);
}

// Without an installed registry the meshes still load; one ERROR line says
// so, the first time only (in a process of its own, where nothing reported
// it before).
TEST_F(MeshManager, WithoutABooleanRegistryOneErrorLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            engine3D::IModelBooleanRegistry::install(nullptr);
            LogCapture log;
            std::vector<Mesh*> meshes;
            const bool loaded = engine3D::MeshManager::getInstance()->load("default", packaged("Parts.mod"), meshes) &&
                                engine3D::MeshManager::getInstance()->load("other", packaged("Box.mod"), meshes);
            std::exit(loaded && meshes.size() == 4 && log.count(eLogLevelError, "No model boolean registry") == 1 &&
                              log.problems() == 1
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Every model of the sample catalogue loads with its library's materials,
// and each visible solid closes: welded at 1e-5, every edge of a sub-mesh
// joins two of its triangles. A joinery's wall cut ("b"), a stair's floor
// cut ("b_floor") and plan symbols ("topview", "baytopview") are flat by
// design and only need materials.
TEST_F(MeshManager, SampleCatalogueModelsAreClosedSurfaces)
{
    platform::PackageManager programPackages;
    const std::string programRoot = programPackages.mount(HD_PROGRAM_PACKAGE, false);
    ASSERT_FALSE(programRoot.empty());
    platform::ResourceLocator programLocator{programRoot, folder.file("home"), folder.file("backup")};
    const std::vector<std::string> files =
        platform::FileHelper::listFilesWithExtensions(HD_PROGRAM_RESOURCES "/Database/Models", {"mod"});
    ASSERT_FALSE(files.empty());
    LogCapture log;
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        std::vector<Mesh*> meshes;
        ASSERT_TRUE(engine3D::MeshManager::getInstance()->load(
            "default", programRoot + "/Database/Models/" + utilities::fileName(file), meshes));
        ASSERT_FALSE(meshes.empty());
        size_t solids = 0;
        for (const Mesh* mesh : meshes)
        {
            const std::string& name = mesh->getName();
            const bool flat = name == "b" || name == "b_floor" || name == "topview" || name == "baytopview";
            for (const SubMesh* subMesh : mesh->getSubMeshes())
            {
                SCOPED_TRACE(name + "/" + subMesh->getName());
                EXPECT_TRUE(subMesh->getMaterial());
                if (flat)
                    continue;
                std::vector<math::Vector3<float>> points;
                subMesh->appendTriangles(points);
                ASSERT_FALSE(points.empty());
                ASSERT_EQ(points.size() % 3, 0u);
                ++solids;
                using Key = std::tuple<long long, long long, long long>;
                std::map<Key, size_t> welded;
                std::vector<size_t> ids;
                for (const auto& p : points)
                {
                    const Key key{std::llround(p.x / 1e-5), std::llround(p.y / 1e-5), std::llround(p.z / 1e-5)};
                    ids.push_back(welded.emplace(key, welded.size()).first->second);
                }
                std::map<std::pair<size_t, size_t>, int> edges;
                for (size_t t = 0; t < ids.size(); t += 3)
                {
                    for (size_t e = 0; e < 3; ++e)
                    {
                        const size_t a = ids[t + e];
                        const size_t b = ids[t + (e + 1) % 3];
                        ++edges[{std::min(a, b), std::max(a, b)}];
                    }
                }
                for (const auto& edge : edges)
                    EXPECT_EQ(edge.second, 2) << edge.first.first << "-" << edge.first.second;
            }
        }
        EXPECT_GT(solids, 0u);
    }
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
}

// Mutated fixtures go through load: mutated files (header, stream, checksum)
// and mutated model messages packed anew (parser and vertex checks). Every
// case either loads or fails with its message, and the sanitizers see
// nothing. HD_MESH_FUZZ_CASES sets the number of cases (10,000 by default),
// HD_MESH_FUZZ_SEED the seed; the cases are shared by four series that ctest
// runs side by side.
void MeshManager::fuzz(uint32_t series)
{
    const char* countText = std::getenv("HD_MESH_FUZZ_CASES");
    const char* seedText = std::getenv("HD_MESH_FUZZ_SEED");
    const long cases = (countText ? std::atol(countText) : 10000) / 4;
    std::mt19937 random((seedText ? uint32_t(std::strtoul(seedText, nullptr, 10)) : 20261212u) + series);
    const std::string files[] = {bytesOf("Box.mod"), bytesOf("Parts.mod")};
    std::string models[2];
    for (size_t i = 0; i < 2; ++i)
    {
        proto::engine3D::Model model;
        ASSERT_TRUE(engine3D::MeshManager::readModelFile(packaged(i ? "Parts.mod" : "Box.mod"), model));
        ASSERT_TRUE(model.SerializeToString(&models[i]));
    }
    // The library beside the mutated file.
    put("Fuzz.matl", bytesOf("Parts.matl"));
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    const std::string path = folder.file("Fuzz.mod");
    long loaded = 0;
    for (long n = 0; n < cases; ++n)
    {
        const bool packAgain = random() % 2;
        std::string bytes = packAgain ? models[random() % 2] : files[random() % 2];
        const uint32_t kind = random() % 8;
        const uint32_t edits = 1 + random() % 4;
        for (uint32_t e = 0; e < edits; ++e)
        {
            const size_t at = random() % bytes.size();
            if (kind < 5)
                bytes[at] = char(random()); // a byte anywhere
            else if (kind == 5)
                bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); // one bit
            else if (kind == 6)
                bytes.resize(std::max<size_t>(at, 1)); // cut short
            else if (!packAgain)
                putU32(bytes, (random() % 2) * 4, uint32_t(random() % (2 * bytes.size() + 16))); // a header size
        }
        if (packAgain)
        {
            const std::vector<uint8_t> packed =
                lzhamfixtures::packModFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            bytes.assign(packed.begin(), packed.end());
        }
        {
            // Plain writes: the cases need no durable files.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            ASSERT_TRUE(out.write(bytes.data(), std::streamsize(bytes.size())));
        }
        LogCapture log;
        std::vector<Mesh*> meshes;
        if (manager->load("fuzz", path, meshes))
        {
            ++loaded;
            manager->release("fuzz", path);
        }
        else
        {
            EXPECT_TRUE(meshes.empty());
            EXPECT_EQ(log.count(eLogLevelError, "Can't load model in file"), 1) << n;
        }
    }
    // Mutated vertex values and names still make loadable models.
    EXPECT_GT(loaded, 0);
}

TEST_F(MeshManager, MutatedModelFilesSeries0)
{
    fuzz(0);
}
TEST_F(MeshManager, MutatedModelFilesSeries1)
{
    fuzz(1);
}
TEST_F(MeshManager, MutatedModelFilesSeries2)
{
    fuzz(2);
}
TEST_F(MeshManager, MutatedModelFilesSeries3)
{
    fuzz(3);
}
} // namespace
