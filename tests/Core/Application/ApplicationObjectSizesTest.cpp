#include "ApplicationFixture.h"

#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Localizer/Localizer.h"
#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"
#include "RecordingGL.h"
#include "Utilities/PathUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace applicationobjectsizestest
{
// Serves the model "crate" (one sub-mesh spanning 2 x 1 x 0.5) in place of
// its ".mod" file; every other model does not load.
class CrateModel : public engine3D::IMeshFileHandler
{
public:
    const std::set<std::string>& getExtensions() const override { return mExtensions; }
    bool load(const std::string& path, std::vector<engine3D::Mesh*>& meshes, engine3D::MaterialsLibrary&) override
    {
        if (utilities::fileNameWithoutExtension(path) != "crate")
            return false;
        // Built on the first request and kept, so later loads push the same pointer. The handler
        // owns the mesh and must outlive whatever holds that pointer.
        if (!mMesh)
        {
            proto::engine3D::Mesh record;
            record.set_name("body");
            proto::engine3D::SubMesh& subMesh = *record.add_sub_meshes();
            subMesh.set_name("wood");
            proto::engine3D::VertexData& data = *subMesh.mutable_vertexdata();
            const float vertices[9] = {0, 0, 0, 2, 1, 0.5f, 0, 1, 0};
            const uint16_t indices[3] = {0, 1, 2};
            data.set_layout_attributes_mask(0x2);
            data.set_vertex_buffer(std::string(reinterpret_cast<const char*>(vertices), sizeof(vertices)));
            data.set_indice_buffer(std::string(reinterpret_cast<const char*>(indices), sizeof(indices)));
            data.set_gl_vertex_mode(engine3D::kPrimitiveModeTriangles);
            data.set_vertex_buffer_shared(false);
            // The box is written out, not computed from the vertices. Its extents, 2 - 0, 1 - 0
            // and 0.5 - 0, are the size the test expects.
            math::AABB3(math::Vector3<float>(0.0f), math::Vector3<float>(2.0f, 1.0f, 0.5f))
                .toMessage(*data.mutable_aabb());
            mMesh = std::make_unique<engine3D::Mesh>();
            const engine3D::MaterialsLibrary library;
            EXPECT_TRUE(mMesh->load(record, "test", library));
        }
        meshes.push_back(mMesh.get());
        return true;
    }

private:
    std::set<std::string> mExtensions{"mod"};
    std::unique_ptr<engine3D::Mesh> mMesh;
};

TEST(ApplicationObjectSizes, StartInstallsTheCataloguesMeasurement)
{
    apptest::ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    // Declared outside the block so that it is destroyed after the application that was given its
    // address.
    CrateModel models;
    {
        auto application = std::make_unique<core::Application>();
        application->start();
        engine3D::MeshManager* meshes = engine3D::MeshManager::getInstance();
        ASSERT_NE(meshes, nullptr);
        meshes->addFileHandler(&models);
        const core::Localizer* localizer = application->localizer();
        ASSERT_NE(localizer, nullptr);

        core::ObjectInformation record;
        record.id = "crate";
        EXPECT_EQ(record.locatedDimensions(),
                  localizer->localizeObjectDimensions(math::Vector3<float>(2.0f, 1.0f, 0.5f), localizer->isInMeters()));
        // Without this, two empty texts would satisfy the comparison above.
        EXPECT_FALSE(record.locatedDimensions().empty());
        record.id = "absent";
        EXPECT_EQ(record.locatedDimensions(), "");
        application->destroyEngine();
    }
    // The function is set on the class, not on a record, so it would otherwise stay in place for
    // later tests after this application is gone.
    core::ObjectInformation::setLocatedDimensionsFunction(nullptr);
}
} // namespace applicationobjectsizestest
