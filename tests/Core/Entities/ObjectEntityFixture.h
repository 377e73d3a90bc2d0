#pragma once

#include "EntityTestSupport.h"
#include "InMemoryModels.h"
#include "RecordingGL.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/ObjectBooleanManager.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/IMeshFileHandler.h"
#include "Engine3D/IModelBooleanRegistry.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexFormat.h"
#include "Engine3D/engine3D.pb.h"
#include "Utilities/PathUtils.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace objecttest
{
// One sub-mesh of a test mesh: its name and the box its vertices span.
struct PartShape
{
    std::string name;
    math::AABB3 box;
};

inline math::AABB3 box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return math::AABB3(math::Vector3<float>(x0, y0, z0), math::Vector3<float>(x1, y1, z1));
}

// The mesh the record describes, loaded as the mesh manager loads one.
inline std::unique_ptr<engine3D::Mesh> loadedMesh(const proto::engine3D::Mesh& record)
{
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    EXPECT_TRUE(mesh->load(record, "test", library));
    return mesh;
}

// A mesh of the name with one sub-mesh per shape: four vertices spanning the
// shape's box, the first one at its minimum corner. Its vertex data needs the
// recording GL table.
inline std::unique_ptr<engine3D::Mesh> modelMesh(const std::string& name, const std::vector<PartShape>& shapes)
{
    proto::engine3D::Mesh record;
    record.set_name(name);
    for (const PartShape& shape : shapes)
    {
        const math::Vector3<float>& a = shape.box.minimum;
        const math::Vector3<float>& b = shape.box.maximum;
        addPositionSubMesh(record, shape.name, {a.x, a.y, a.z, b.x, a.y, a.z, b.x, b.y, b.z, a.x, b.y, b.z},
                           {0, 1, 2, 0, 2, 3}, shape.box);
    }
    return loadedMesh(record);
}

// What an object entity meets in the program, without a GL context: the
// recording GL table under the meshes' vertex data, an application holding
// the recording scene manager, the boolean manager, a mesh manager serving
// the in-memory models, and a site whose storey node has the default entity
// creators.
class ObjectScene
{
public:
    ObjectScene()
    {
        engine3D::IModelBooleanRegistry::install(&booleans);
        meshManager.addFileHandler(&models);
    }
    ~ObjectScene()
    {
        // The history goes before the model its commands name.
        undoStack.reset();
        site.reset();
        engine3D::IModelBooleanRegistry::install(nullptr);
    }

    arch::Architecture& architecture() { return *site->architecture(); }
    arch::Storey& storey() { return *architecture().currentStorey(); }
    core::StoreyNode& node() { return *site->currentStoreyNode(); }
    engine3D::SceneNode& root() { return *site->sceneNode(); }

    // An object of the model, its box measured by the storey node.
    arch::Object* place(const std::string& id, arch::EConstraintType type,
                        const math::Vector3<float>& position = math::Vector3<float>(0.0f))
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        snapshot.transform.position = position;
        return node().createObject(snapshot, false);
    }
    static core::ObjectEntity* entityOf(const arch::Object* object)
    {
        auto* entity = static_cast<core::ElementEntity*>(object->getEntity());
        return entity ? entity->asObjectEntity() : nullptr;
    }
    // Runs the edit inside a command group of the model, as the tools do.
    template <typename Edit>
    void edit(Edit&& edit)
    {
        auto* group = new utilities::UndoCommandGroup();
        undoStack->push(group);
        architecture().setCurrentCommandGroup(group);
        edit();
        architecture().setCurrentCommandGroup(nullptr);
    }

    rendertest::RecordingGL gl;
    InMemoryModels models;
    entitytest::ApplicationWithSceneManager app;
    core::ObjectBooleanManager booleans;
    engine3D::MeshManager meshManager;
    std::unique_ptr<utilities::UndoStack> undoStack = std::make_unique<utilities::UndoStack>();
    std::unique_ptr<core::ArchitectureSite> site = std::make_unique<core::ArchitectureSite>(nullptr);
};

// The part of the entity under the name, or null.
inline core::SubEntity* partNamed(const core::ObjectEntity& entity, const std::string& name)
{
    const auto found = entity.subEntities().find(name);
    return found == entity.subEntities().end() ? nullptr : found->second.get();
}

inline std::vector<std::string> namesOf(const std::vector<core::SubEntity*>& parts)
{
    std::vector<std::string> names;
    for (const core::SubEntity* part : parts)
        names.push_back(part->name());
    return names;
}
} // namespace objecttest
