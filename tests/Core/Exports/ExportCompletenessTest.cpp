// The sample house exported as a user shares it: the OBJ model with its
// material file and the textures that file names, read back with Assimp,
// and the VR description with the objects the viewer receives.
#include "PlatformTestSupport.h"
#include "SampleCatalogue/SampleHouse.h"

#include "Architecture/Object.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/VRExportData.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Exports/SceneExporter.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Platform/FileHelper.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using samplecatalogue::SampleHouse;

// The length of the cross product of two edges is twice the triangle's area, and 0 when corners
// coincide or lie on one line. Corners (0,0,0), (2,0,0), (0,1,0) give u = (2,0,0), v = (0,1,0) and
// z = 2, for an area of 1. The products are taken in double so that tiny triangles lose less to
// rounding.
double twiceArea(const aiVector3D& a, const aiVector3D& b, const aiVector3D& c)
{
    const aiVector3D u = b - a;
    const aiVector3D v = c - a;
    const double x = double(u.y) * v.z - double(u.z) * v.y;
    const double y = double(u.z) * v.x - double(u.x) * v.z;
    const double z = double(u.x) * v.y - double(u.y) * v.x;
    return std::sqrt(x * x + y * y + z * z);
}

// The objects of the description: each "<object name=...>" line's name.
std::vector<std::string> describedObjects(const std::string& xml)
{
    std::vector<std::string> names;
    const std::string tag = "<object name=\"";
    // Searching on from at + 1 steps past the match just handled; from at itself the loop would
    // find the same tag forever.
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1))
    {
        const size_t start = at + tag.size();
        names.push_back(xml.substr(start, xml.find('"', start) - start));
    }
    // Sorting makes the comparison independent of the order in the file. Duplicates stay, so two
    // objects of one name must be listed twice.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Every texture the material file names lies beside it and decodes, and the
// model holds no triangle without area.
TEST(ExportCompleteness, TheObjModelCarriesItsTexturesAndNoEmptyTriangle)
{
    SampleHouse house;
    ASSERT_TRUE(house.open);
    testsupport::TemporaryFolder folder;
    const std::string path = folder.path() + "/export.obj";
    core::SceneExporter exporter;
    exporter.mCopyTextures = true;
    ASSERT_TRUE(exporter.exportObj(path));

    Assimp::Importer importer;
    // With no post-processing flags Assimp neither triangulates nor removes degenerate faces, so
    // the count below sees the faces as they were read.
    const aiScene* scene = importer.ReadFile(path, 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    // A set, so a texture shared by several materials is checked once.
    std::set<std::string> textures;
    for (unsigned int m = 0; m < scene->mNumMaterials; ++m)
    {
        aiString file;
        if (scene->mMaterials[m]->GetTexture(aiTextureType_DIFFUSE, 0, &file) == aiReturn_SUCCESS)
            textures.insert(file.C_Str());
    }
    // Without this the loop below would pass on a model that names no texture at all.
    EXPECT_FALSE(textures.empty()) << "the sample house's floors and walls have textures";
    for (const std::string& texture : textures)
    {
        SCOPED_TRACE(texture);
        const std::string beside = folder.path() + "/" + texture;
        EXPECT_TRUE(platform::FileHelper::fileExists(beside));
        int width = 0;
        int height = 0;
        bool alpha = false;
        // The array form of unique_ptr takes over the returned pixels and releases them with
        // delete[].
        const std::unique_ptr<unsigned char[]> pixels(
            platform::FileHelper::loadImage(beside, std::string(), width, height, alpha));
        EXPECT_TRUE(pixels && width > 0 && height > 0);
    }

    int faces = 0;
    int empty = 0;
    for (unsigned int i = 0; i < scene->mNumMeshes; ++i)
    {
        const aiMesh& mesh = *scene->mMeshes[i];
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f)
        {
            const aiFace& face = mesh.mFaces[f];
            ++faces;
            // A face without exactly three corners counts as empty too, and testing that first
            // keeps the third index from being read on a point or line. The limit applies to twice
            // the area, so it stands for an area of 5e-13.
            if (face.mNumIndices != 3 || twiceArea(mesh.mVertices[face.mIndices[0]], mesh.mVertices[face.mIndices[1]],
                                                   mesh.mVertices[face.mIndices[2]]) <= 1e-12)
                ++empty;
        }
    }
    EXPECT_GT(faces, 0);
    EXPECT_EQ(empty, 0) << "of " << faces << " faces";
    EXPECT_EQ(house.engine.environment().logged(eLogLevelError), std::vector<std::string>());
}

// The description lists every object the viewer's checks do not leave out,
// and the export logs no error.
TEST(ExportCompleteness, TheVRDescriptionListsTheObjectsTheViewerReceives)
{
    SampleHouse house;
    ASSERT_TRUE(house.open);
    const std::vector<core::VRExportData> checks = house.engine.application().exportVRDatas();
    ASSERT_FALSE(checks.empty());
    // A reference into checks, which must stay alive and unchanged while skip is used. The code is
    // asserted next because the list is picked only by its last position.
    const core::VRExportData& skip = checks.back();
    ASSERT_EQ(skip.code, "OBJECTS_TO_SKIP");
    std::vector<std::string> expected;
    for (const arch::Object* object : house.engine.storey().objects())
    {
        // The skip list holds entities while the storey lists architecture objects, so they are
        // matched by the object each entity points to.
        const bool skipped = std::any_of(skip.objects.begin(), skip.objects.end(),
                                         [object](const core::ObjectEntity* entity) {
                                             return entity->getObject() == object;
                                         });
        if (!skipped)
            expected.push_back(object->typeName());
    }
    // The same order as describedObjects returns, which the vector comparison below needs.
    std::sort(expected.begin(), expected.end());
    EXPECT_FALSE(expected.empty());
    house.engine.environment().platform.console.clear();

    testsupport::TemporaryFolder folder;
    const std::string path = folder.path() + "/exportVR.xml";
    core::SceneExporter exporter;
    // The exporter leaves out the very list that expected was filtered with, so both sides
    // describe the same selection.
    exporter.mExcludedEntities = skip.objects;
    ASSERT_TRUE(exporter.exportVRScene(path));
    std::string xml;
    ASSERT_TRUE(platform::FileHelper::readFile(path, xml));
    // Compares whole sorted lists, so a missing, an extra or a repeated object fails the test.
    EXPECT_EQ(describedObjects(xml), expected);
    EXPECT_EQ(house.engine.environment().logged(eLogLevelError), std::vector<std::string>());
}
