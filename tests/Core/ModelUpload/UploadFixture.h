#pragma once

#include "Core/ModelUpload/SketchFabUploader.h"

#include "PlatformTestSupport.h"
#include "PopupRecordingPlatform.h"
#include "TestData.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace uploadtest
{
// A platform object whose resource root is a folder of the test.
class UploadPlatform : public testsupport::PopupRecordingPlatform
{
public:
    explicit UploadPlatform(std::string root) : resourceRoot(std::move(root)) {}
    std::string resourceRoot;

protected:
    void computeResourcePath(bool) override { mResourcePath = resourceRoot; }
};

// One material of a fixture scene: a diffuse colour (0 to 1), an optional
// diffuse texture file and an opacity.
struct SceneMaterial
{
    SceneMaterial(std::string name, float red = 0.5f, float green = 0.5f, float blue = 0.5f,
                  std::string texture = std::string(), float opacity = 1.0f)
        : name(std::move(name)), red(red), green(green), blue(blue), texture(std::move(texture)), opacity(opacity)
    {
    }
    std::string name;
    float red;
    float green;
    float blue;
    std::string texture;
    float opacity;
};

// Builds a scene of one triangle per material with Assimp's own structures and
// writes it with Assimp's OBJ exporter: the OBJ at the path and the MTL
// beside it, named as the OBJ with the extension "mtl".
inline bool exportScene(const std::vector<SceneMaterial>& materials, const std::string& objPath)
{
    aiScene scene;
    const unsigned count = static_cast<unsigned>(materials.size());
    scene.mNumMaterials = count;
    scene.mMaterials = new aiMaterial*[count];
    scene.mNumMeshes = count;
    scene.mMeshes = new aiMesh*[count];
    scene.mRootNode = new aiNode("root");
    scene.mRootNode->mNumMeshes = count;
    scene.mRootNode->mMeshes = new unsigned[count];
    for (unsigned i = 0; i < count; ++i)
    {
        const SceneMaterial& source = materials[i];
        aiMaterial* material = new aiMaterial;
        const aiString name(source.name);
        material->AddProperty(&name, AI_MATKEY_NAME);
        const aiColor3D diffuse(source.red, source.green, source.blue);
        material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        material->AddProperty(&source.opacity, 1, AI_MATKEY_OPACITY);
        if (!source.texture.empty())
        {
            const aiString texture(source.texture);
            material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
        }
        scene.mMaterials[i] = material;

        aiMesh* mesh = new aiMesh;
        mesh->mName = aiString("mesh" + std::to_string(i));
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mMaterialIndex = i;
        mesh->mNumVertices = 3;
        mesh->mVertices = new aiVector3D[3]{{0.0f, 0.0f, float(i)}, {1.0f, 0.0f, float(i)}, {0.0f, 1.0f, float(i)}};
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = 3;
        mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
        scene.mMeshes[i] = mesh;
        scene.mRootNode->mMeshes[i] = i;
    }
    Assimp::Exporter exporter;
    return exporter.Export(&scene, "obj", objPath) == aiReturn_SUCCESS;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        result.push_back(line);
    return result;
}

// The arguments of the lines that start with the keyword and a space, in order.
inline std::vector<std::string> arguments(const std::string& text, const std::string& keyword)
{
    std::vector<std::string> result;
    for (const std::string& line : lines(text))
        if (line.compare(0, keyword.size() + 1, keyword + " ") == 0)
            result.push_back(line.substr(keyword.size() + 1));
    return result;
}

// The lines of one material block of an MTL text, from its "newmtl" line to
// the next blank line or "newmtl" line.
inline std::vector<std::string> block(const std::string& mtl, const std::string& name)
{
    std::vector<std::string> result;
    bool inside = false;
    for (const std::string& line : lines(mtl))
    {
        if (line.compare(0, 7, "newmtl ") == 0)
            inside = line == "newmtl " + name;
        else if (line.empty())
            inside = false;
        if (inside)
            result.push_back(line);
    }
    return result;
}

// The test's own folder as the system temporary folder (the uploader's
// working folder lies below it) and as the resource root.
class UploadFixture : public ::testing::Test
{
protected:
    std::string tablePath() const { return folder / "resources/Database/colorFromTexture.csv"; }
    void writeTable(const std::string& text) { testsupport::writeText(tablePath(), text); }

    // An uploader whose working OBJ and MTL are Assimp's export of the scene.
    std::unique_ptr<SketchFabUploader> uploaderWithExport(const std::vector<SceneMaterial>& materials)
    {
        auto uploader = std::make_unique<SketchFabUploader>();
        EXPECT_TRUE(exportScene(materials, uploader->objPath()));
        return uploader;
    }

    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment temporaryDirectory{"TMPDIR", folder.path()};
    UploadPlatform platform{folder / "resources"};
};
} // namespace uploadtest
