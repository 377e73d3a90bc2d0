#pragma once

#include "EngineHarness.h"
#include "Entities/InMemoryModels.h"
#include "PlanBuilder.h"
#include "PlatformTestSupport.h"

#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Exports/SceneExporter.h"
#include "Engine3D/MaterialsLibrary.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Transform3.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <tiny_obj_loader.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace exporttest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// The catalogue id of the in-memory door: a body, a plan symbol, a bay
// symbol and a cut volume; placed as a Wall object it also gets "bayView".
constexpr const char* kDoorModel = "export-door";
// The catalogue id of the in-memory block: one part of two triangles whose
// corners are all different, so that a triangle's corner order can be told.
constexpr const char* kBlockModel = "export-block";

inline math::AABB3 box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return math::AABB3(V3(x0, y0, z0), V3(x1, y1, z1));
}

// A mesh of the name with one sub-mesh of the name per box: two triangles
// on the box's diagonal quad, four corners that all differ.
inline std::unique_ptr<engine3D::Mesh> quadMesh(const std::string& name, const std::string& part,
                                                const math::AABB3& shape)
{
    proto::engine3D::Mesh record;
    record.set_name(name);
    const V3& a = shape.minimum;
    const V3& b = shape.maximum;
    objecttest::addPositionSubMesh(record, part, {a.x, a.y, a.z, b.x, a.y, a.z, b.x, b.y, b.z, a.x, b.y, b.z},
                                   {0, 1, 2, 0, 2, 3}, shape);
    auto mesh = std::make_unique<engine3D::Mesh>();
    const engine3D::MaterialsLibrary library;
    EXPECT_TRUE(mesh->load(record, "test", library));
    return mesh;
}

// The engine as the program runs it (the engine harness: a started
// application on the recording GL table), whose mesh manager also serves the
// in-memory door and block models.
class ExportScene
{
public:
    ExportScene()
    {
        engine3D::MeshManager::getInstance()->addFileHandler(&models);
        models.add(kDoorModel, quadMesh("body", "frame", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 2.0f)));
        models.add(kDoorModel, quadMesh("topview_a", "s1", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 0.0f)));
        models.add(kDoorModel, quadMesh("baytopview_x", "arc", box(-0.4f, 0.0f, 0.0f, 0.4f, 0.8f, 0.0f)));
        models.add(kDoorModel, quadMesh("b_o", "cut", box(-0.5f, -0.2f, 0.0f, 0.5f, 0.2f, 2.0f)));
        models.add(kBlockModel, quadMesh("block", "body", box(0.0f, 0.0f, 0.0f, 0.5f, 0.3f, 0.8f)));
        // The sample catalogue's plant (furnishing id "Vegetations"), drawn
        // by an in-memory model since this handler serves every model.
        models.add("plant_01", quadMesh("plant", "leaves", box(-0.2f, -0.2f, 0.0f, 0.2f, 0.2f, 1.2f)));
    }

    core::Application& application() { return engine.application(); }
    arch::Storey& storey() { return engine.storey(); }
    core::StoreyNode& storeyNode() { return *engine.site().currentStoreyNode(); }

    // A closed square of walls from (x0, y0), 2.5 high and 0.2 thick, with
    // its room, its ceiling shown; or open walls through the points.
    arch::Room* drawRoom(float x0, float y0, float size, float altitude = 0.0f)
    {
        return drawPolygonRoom({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, altitude);
    }
    // The room on a closed list of walls through the points, as drawRoom,
    // its walls of the height.
    arch::Room* drawPolygonRoom(const std::vector<V2>& points, float altitude = 0.0f, float height = 2.5f)
    {
        application().beginCommandGroup("ExportScene::room", false);
        arch_test::PlanBuilder builder(storey());
        arch::NodeList* contour = builder.draw({points, true, height, 0.2f, altitude});
        arch::RoomSnapshot snapshot;
        snapshot.contourId = contour->getId();
        arch::Room* room = storey().createRoom(snapshot);
        application().endCommandGroup();
        room->setIsCeilingVisibleWithoutCommand(true);
        engine.frame();
        return room;
    }
    void drawWall(const std::vector<V2>& points)
    {
        application().beginCommandGroup("ExportScene::wall", false);
        arch_test::PlanBuilder builder(storey());
        arch_test::PlanBuilder::Line line;
        line.points = points;
        builder.draw(line);
        application().endCommandGroup();
        engine.frame();
    }
    // An object of the model at the transform, attached to the element
    // (none: it stands on the ground).
    arch::Object* place(const std::string& id, arch::EConstraintType type, const math::Transform3& transform,
                        arch::Element* onto = nullptr)
    {
        application().beginCommandGroup("ExportScene::object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        snapshot.transform = transform;
        arch::Object* object = storeyNode().createObject(snapshot, true);
        if (object && onto)
            object->setConstraints2WithoutCommand({arch::ObjectConstraint2(onto, "", math::Transform3())});
        if (object)
            object->setTransformValue(transform);
        application().endCommandGroup();
        engine.frame();
        return object;
    }
    static core::ObjectEntity* entityOf(const arch::Object* object)
    {
        auto* entity = object ? static_cast<core::ElementEntity*>(object->getEntity()) : nullptr;
        return entity ? entity->asObjectEntity() : nullptr;
    }

    // Outlives the engine, whose mesh manager holds it.
    objecttest::InMemoryModels models;
    enginetest::EngineHarness engine;
};

// An exported file read back by the two independent readers.
struct ReadBack
{
    const aiScene* assimp = nullptr;
    std::string assimpError;
    tinyobj::ObjReader tiny;
    bool tinyRead = false;
    Assimp::Importer importer;

    explicit ReadBack(const std::string& path)
    {
        assimp = importer.ReadFile(path, aiProcess_ValidateDataStructure);
        assimpError = importer.GetErrorString();
        tinyobj::ObjReaderConfig config;
        config.triangulate = false;
        tinyRead = tiny.ParseFromFile(path, config);
    }
    // The faces of every group of the file.
    size_t tinyFaceCount() const
    {
        size_t count = 0;
        for (const tinyobj::shape_t& shape : tiny.GetShapes())
            count += shape.mesh.num_face_vertices.size();
        return count;
    }
    // The box of every vertex the file lists.
    math::AABB3 tinyBox() const
    {
        math::AABB3 box;
        const std::vector<tinyobj::real_t>& v = tiny.GetAttrib().vertices;
        for (size_t i = 0; i + 2 < v.size(); i += 3)
            box.merge(V3(v[i], v[i + 1], v[i + 2]));
        return box;
    }
    // The group of the name, or null.
    const tinyobj::shape_t* group(const std::string& name) const
    {
        for (const tinyobj::shape_t& shape : tiny.GetShapes())
            if (shape.name == name)
                return &shape;
        return nullptr;
    }
    // The position of a face corner of the group.
    V3 corner(const tinyobj::shape_t& shape, size_t face, size_t corner) const
    {
        const int index = shape.mesh.indices[face * 3 + corner].vertex_index;
        const std::vector<tinyobj::real_t>& v = tiny.GetAttrib().vertices;
        return V3(v[size_t(index) * 3], v[size_t(index) * 3 + 1], v[size_t(index) * 3 + 2]);
    }
};

// The parts the 3D view draws as triangles of an entity, as the export must
// take them: shown, no cut volume or plan symbol of an object, no line data,
// no empty data.
inline std::vector<const core::SubEntity*> drawnTriangleParts(const core::Entity& entity)
{
    std::vector<const core::SubEntity*> parts;
    const auto* element = dynamic_cast<const core::ElementEntity*>(&entity);
    const core::ObjectEntity* object = element ? element->asObjectEntity() : nullptr;
    for (const auto& entry : entity.subEntities())
    {
        const core::SubEntity* part = entry.second.get();
        const engine3D::VertexData* data = part->vertexData(0);
        if (!part->isVisible() || !data || data->getVertexCount() == 0 || data->getIndexCount() < 3 ||
            data->getMode() != engine3D::kPrimitiveModeTriangles)
            continue;
        if (object)
        {
            const auto listed = [part](const std::vector<core::SubEntity*>& list) {
                return std::find(list.begin(), list.end(), part) != list.end();
            };
            if (listed(object->booleanSubEntities()) || listed(object->topViewSubEntities()) ||
                listed(object->bayTopViewSubEntities()) || part == object->bayViewSubEntity())
                continue;
        }
        parts.push_back(part);
    }
    return parts;
}

// A vertex position of a part's drawn data, in the entity's model space.
inline V3 modelPosition(const core::SubEntity& part, uint32_t vertex)
{
    const engine3D::VertexData& data = *part.vertexData(0);
    float value[3];
    data.getFormat().readAttribute(data.getVertices(), vertex, engine3D::eVertexAttributePosition3D, value);
    return V3(value[0], value[1], value[2]);
}

inline bool near(const V3& a, const V3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}
} // namespace exporttest
