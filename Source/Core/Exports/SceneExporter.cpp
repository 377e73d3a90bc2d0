#include "Core/Exports/SceneExporter.h"

#include "Architecture/Architecture.h"
#include "Architecture/EWallSide.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyDesc.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/GroundEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Math/Transform3.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <assimp/Exporter.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

namespace core
{
namespace
{
// Assimp's string type holds this many bytes at most.
constexpr size_t kMaxAssimpString = MAXLEN - 1;
constexpr float kThinWallThickness = 0.1f;
const char* const kWallMaterialSuffix = "_Wall_Entity_Material";
const char* const kRoomMaterialSuffix = "_Room_Entity_Material";
const char* const kGroundNodeName = "Ground";

// Appends to an array that the scene frees with delete[], growing it by
// doubling so that a scene of many meshes is not copied at every addition.
template <typename T>
void appendToArray(T**& array, unsigned int& count, unsigned int& capacity, T* item)
{
    if (count == capacity)
    {
        const unsigned int grown = capacity == 0 ? 16u : capacity * 2u;
        T** larger = new T*[grown];
        std::copy(array, array + count, larger);
        delete[] array;
        array = larger;
        capacity = grown;
    }
    array[count++] = item;
}

// A name Assimp can hold, or empty when it is too long.
aiString wholeName(const std::string& name)
{
    aiString result;
    if (name.size() <= kMaxAssimpString)
        result.Set(name);
    return result;
}

aiMatrix4x4 toAssimpMatrix(const math::Transform3& transform)
{
    // Column-major here, row-major in Assimp: the same matrix element by
    // element, translation in a4, b4 and c4.
    const math::Matrix4 m = transform.toMatrix();
    return aiMatrix4x4(m.at(0, 0), m.at(0, 1), m.at(0, 2), m.at(0, 3), m.at(1, 0), m.at(1, 1), m.at(1, 2),
                       m.at(1, 3), m.at(2, 0), m.at(2, 1), m.at(2, 2), m.at(2, 3), m.at(3, 0), m.at(3, 1),
                       m.at(3, 2), m.at(3, 3));
}

bool contains(const std::vector<SubEntity*>& parts, const SubEntity* part)
{
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

// The parts of a catalogue object that the 3D view does not draw as the
// object's body: cut volumes, and the plan symbols (top views, bay top views
// and the quad that blanks a wall under a door or window in the plan).
bool isPlanOrCutPart(const ObjectEntity& object, const SubEntity& part)
{
    return object.hasBooleanSubEntity(&part) || &part == object.bayViewSubEntity() ||
           contains(object.topViewSubEntities(), &part) || contains(object.bayTopViewSubEntities(), &part);
}

// The vertex data the part's 3D geometry lives in, when it holds whole
// triangles the 3D view draws: the first renderable's, with positions, in
// triangle mode, with at least one triangle whose indices all name a vertex.
// Lines (plan strokes, outlines, wires) and broken data make no mesh.
const engine3D::VertexData* drawnTriangles(const SubEntity& part)
{
    const engine3D::VertexData* data = part.vertexData(0);
    if (!data || data->getVertexCount() == 0 || data->getIndexCount() < 3 ||
        data->getMode() != engine3D::kPrimitiveModeTriangles ||
        !data->getFormat().hasAttribute(engine3D::eVertexAttributePosition3D) || !data->getVertices() ||
        !data->getIndexArray())
        return nullptr;
    const uint16_t* indices = data->getIndexArray();
    const uint32_t used = data->getIndexCount() / 3 * 3;
    if (std::any_of(indices, indices + used, [data](uint16_t i) { return i >= data->getVertexCount(); }))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "SceneExporter: part '%s' indexes past its vertices",
                       part.name().c_str());
        return nullptr;
    }
    return data;
}

// The local transform of the entity's scene node mirrors it when the product
// of its scale components is negative: an odd number of negative components.
// Two negative components are a half turn and keep the winding; three mirror
// like one, and an object scaled (-1, -1, -1) would be written inside out if
// its triangles kept their order.
bool isMirrored(const Entity& entity)
{
    const engine3D::SceneNode* node = entity.sceneNode.get();
    if (!node)
        return false;
    const math::Vector3<float>& s = node->transform.get().scale;
    return ((s.x < 0.0f) != (s.y < 0.0f)) != (s.z < 0.0f);
}

math::Transform3 worldTransformOf(Entity& entity)
{
    if (const engine3D::SceneNode* node = entity.sceneNode.get())
        return node->worldTransform.get();
    return entity.worldTransform.get();
}

// Collects the files Assimp writes, so that each one reaches the disk whole
// (through a temporary file renamed over the target) once the export has
// succeeded. A file whose folder does not exist cannot be opened: the
// exporter creates no folder.
class CollectingIOSystem : public Assimp::IOSystem
{
public:
    // A deque keeps each file's bytes in place while later files are added.
    using Files = std::deque<std::pair<std::string, std::string>>;

    explicit CollectingIOSystem(Files& files) : mFiles(files) {}

    bool Exists(const char* path) const override { return platform::FileHelper::fileExists(path); }
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* path, const char* mode) override
    {
        const std::string target(path);
        const std::string folder = utilities::directoryName(target);
        if (!mode || mode[0] != 'w' || (!folder.empty() && !platform::FileHelper::isDirectory(folder)))
            return nullptr;
        mFiles.emplace_back(target, std::string());
        return new Stream(mFiles.back().second);
    }
    void Close(Assimp::IOStream* stream) override { delete stream; }

private:
    class Stream : public Assimp::IOStream
    {
    public:
        explicit Stream(std::string& bytes) : mBytes(bytes) {}
        size_t Read(void*, size_t, size_t) override { return 0; }
        size_t Write(const void* buffer, size_t size, size_t count) override
        {
            mBytes.append(static_cast<const char*>(buffer), size * count);
            return count;
        }
        aiReturn Seek(size_t, aiOrigin) override { return aiReturn_FAILURE; }
        size_t Tell() const override { return mBytes.size(); }
        size_t FileSize() const override { return mBytes.size(); }
        void Flush() override {}

    private:
        std::string& mBytes;
    };

    Files& mFiles;
};

// The catalogue's texture files lie in "assets/ModelsAndTextures" beside the
// resource package, in the program's folder. (The package's mount name is no
// folder on disk: a path relative to it would lead to the root of the file
// system.)
std::string textureSourceFolder()
{
    platform::PlatformSpecifications* specifications = platform::PlatformSpecifications::instance();
    const std::string folder = specifications ? specifications->applicationDirectory() : std::string();
    return (folder.empty() ? std::string() : folder + "/") + "assets/ModelsAndTextures/";
}

// Twice a triangle's area at or below this (square metres) counts as none.
constexpr double kDegenerateTwiceArea = 1e-12;

bool isDegenerate(const aiVector3D& a, const aiVector3D& b, const aiVector3D& c)
{
    const double ux = double(b.x) - a.x;
    const double uy = double(b.y) - a.y;
    const double uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x;
    const double vy = double(c.y) - a.y;
    const double vz = double(c.z) - a.z;
    const double cx = uy * vz - uz * vy;
    const double cy = uz * vx - ux * vz;
    const double cz = ux * vy - uy * vx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) <= kDegenerateTwiceArea;
}

// The model values an OBJ export changes without undo steps, and puts back.
struct ModelChanges
{
    std::vector<std::pair<arch::Room*, bool>> ceilings;
    std::vector<std::pair<arch::NodeAnchorSide*, float>> thicknesses;

    void restore() const
    {
        for (const auto& ceiling : ceilings)
            if (ceiling.first->isCeilingVisible() != ceiling.second)
                ceiling.first->setIsCeilingVisibleWithoutCommand(ceiling.second);
        for (const auto& thickness : thicknesses)
            thickness.first->setThicknessWithoutCommand(thickness.second);
    }
};

// Storey mode 1: the highest level above the ground with a room standing on
// it, else the first level.
int highestLevelWithRooms(const arch::Architecture& model)
{
    const std::vector<arch::Architecture::StoreyDesc*>& levels = model.storeyDescs();
    int chosen = 0;
    float best = 0.0f;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const std::vector<arch::NodeList*>& lists = levels[i]->mNodeListsAt.get();
        const bool hasRoom =
            std::any_of(lists.begin(), lists.end(), [](const arch::NodeList* list) { return list->room(); });
        if (hasRoom && levels[i]->mAltitude > best)
        {
            best = levels[i]->mAltitude;
            chosen = int(i);
        }
    }
    return chosen;
}

// Hides the ceilings of the rooms standing on the level, recording each flag.
void hideCeilings(const arch::Architecture& model, int level, ModelChanges& changes)
{
    const std::vector<arch::Architecture::StoreyDesc*>& levels = model.storeyDescs();
    if (level < 0 || size_t(level) >= levels.size())
        return;
    for (arch::NodeList* list : levels[size_t(level)]->mNodeListsAt.get())
        if (arch::Room* room = list->room())
        {
            changes.ceilings.emplace_back(room, room->isCeilingVisible());
            room->setIsCeilingVisibleWithoutCommand(false);
        }
}

// Every side of every node anchor along the storey's walls becomes 0.1
// thick; all thicknesses are recorded before the first one changes.
void thinWalls(arch::Storey& storey, ModelChanges& changes)
{
    std::vector<arch::NodeAnchor*> anchors;
    for (arch::Wall* wall : storey.walls())
        for (arch::EControlPoint end : {arch::eControlPointStart, arch::eControlPointEnd})
            for (arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
                for (const arch::Wall::NodeAnchorSideResult& result : wall->getNodeAnchorSides(end, side))
                    if (result.nodeAnchorSide && result.nodeAnchorSide->anchor() &&
                        std::find(anchors.begin(), anchors.end(), result.nodeAnchorSide->anchor()) == anchors.end())
                        anchors.push_back(result.nodeAnchorSide->anchor());
    for (arch::NodeAnchor* anchor : anchors)
        for (arch::ENodeAnchorSide side : {arch::eNodeAnchorSideLeft, arch::eNodeAnchorSideRight})
            changes.thicknesses.emplace_back(anchor->side(side), anchor->side(side)->thickness());
    for (arch::NodeAnchor* anchor : anchors)
        anchor->setSidesThicknessWithoutCommand(kThinWallThickness);
}
} // namespace

SceneExporter::SceneExporter() : mScene(std::make_unique<aiScene>())
{
    mScene->mFlags = 0;
    mRootNode = new aiNode();
    mScene->mRootNode = mRootNode;
}

// The scene's own destructor frees every node (with its mesh list), mesh
// (with its arrays and faces) and material added to it: they were all made
// with new and new[], as it expects.
SceneExporter::~SceneExporter() = default;

void SceneExporter::setRotation(float angle)
{
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    mRootNode->mTransformation = aiMatrix4x4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

void SceneExporter::setScale(float factor)
{
    mRootNode->mTransformation = aiMatrix4x4(factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, 1);
}

bool SceneExporter::isLeftOut(Entity& entity) const
{
    auto* element = dynamic_cast<ElementEntity*>(&entity);
    if (!element)
        return false;
    if (const ObjectEntity* objectEntity = element->asObjectEntity())
    {
        if (!mExportObjects)
            return true;
        const arch::Object* object = objectEntity->getObject();
        if (!object)
            return false;
        const Application* application = Application::instance();
        const DatabaseManager* catalogue = application ? application->databaseManager() : nullptr;
        const ObjectInformation* information = catalogue ? catalogue->getObjectById(object->typeName()) : nullptr;
        if (information && std::find(mExcludedFurnishingIds.begin(), mExcludedFurnishingIds.end(),
                                     information->furnishingId()) != mExcludedFurnishingIds.end())
            return true;
        if (mExportHiddenCeilingRooms)
            return false;
        for (const arch::ObjectConstraint2& record : object->constraints2())
        {
            const arch::Room* room = record.element ? record.element->asRoom() : nullptr;
            if (room && !room->isCeilingVisible())
                return true;
        }
        return false;
    }
    if (mExportHiddenCeilingRooms)
        return false;
    if (const RoomEntity* roomEntity = element->asRoomEntity())
    {
        const arch::Room* room = roomEntity->room();
        return room && !room->isCeilingVisible();
    }
    if (const WallEntity* wallEntity = element->asWallEntity())
    {
        const arch::Wall* wall = wallEntity->wall();
        if (!wall)
            return false;
        const std::vector<arch::Room*>& rooms = wall->getRooms();
        return std::none_of(rooms.begin(), rooms.end(),
                            [](const arch::Room* room) { return room->isCeilingVisible(); });
    }
    return false;
}

void SceneExporter::buildScene(Entity* entity, const std::string& nodeName)
{
    if (!entity || isLeftOut(*entity))
        return;

    auto* node = new aiNode();
    node->mName = wholeName(nodeName);
    node->mTransformation = toAssimpMatrix(worldTransformOf(*entity));
    node->mParent = mRootNode;
    appendToArray(mRootNode->mChildren, mRootNode->mNumChildren, mRootChildCapacity, node);

    const bool mirrored = isMirrored(*entity);
    const Entity::SubEntityMap& parts = entity->subEntities();
    if (parts.empty())
        return;
    node->mMeshes = new unsigned int[parts.size()];
    for (const auto& entry : parts)
    {
        const int mesh = meshOfPart(*entity, *entry.second, mirrored);
        if (mesh >= 0)
            node->mMeshes[node->mNumMeshes++] = unsigned(mesh);
    }
    if (node->mNumMeshes == 0)
    {
        delete[] node->mMeshes;
        node->mMeshes = nullptr;
    }
}

int SceneExporter::meshOfPart(Entity& entity, const SubEntity& part, bool mirrored)
{
    // Only what the 3D view draws: a part hidden in it (a plan fill, a
    // control point's plan grip, a hidden ceiling) would add stray faces.
    if (!part.isVisible())
        return -1;
    const auto* element = dynamic_cast<ElementEntity*>(&entity);
    const ObjectEntity* object = element ? element->asObjectEntity() : nullptr;
    if (object && isPlanOrCutPart(*object, part))
        return -1;
    const engine3D::VertexData* data = drawnTriangles(part);
    if (!data)
        return -1;

    const std::string name =
        mNumberMeshNames ? utilities::format("%s - %05d", part.name().c_str(), int(mScene->mNumMeshes)) : part.name();

    // An object part that keeps its model's own material draws the same
    // mesh wherever the model stands: one mesh serves them all.
    if (!mNumberMeshNames && object)
    {
        const ObjectEntity::MaterialNames& materials = object->getMaterialNames();
        const auto named = materials.find(part.name());
        const auto existing = mMeshIndexByName.find(part.name());
        if (named != materials.end() && named->second.empty() && existing != mMeshIndexByName.end())
        {
            mScene->mMeshes[existing->second]->mMaterialIndex = materialOfPart(entity, part);
            return int(existing->second);
        }
    }

    const engine3D::VertexFormat& format = data->getFormat();
    const uint8_t* vertices = data->getVertices();
    const uint32_t vertexCount = data->getVertexCount();
    auto* mesh = new aiMesh();
    mesh->mName = wholeName(name);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = vertexCount;
    mesh->mVertices = new aiVector3D[vertexCount];
    float value[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        format.readAttribute(vertices, i, engine3D::eVertexAttributePosition3D, value);
        mesh->mVertices[i] = aiVector3D(value[0], value[1], value[2]);
    }
    if (format.hasAttribute(engine3D::eVertexAttributeNormal))
    {
        mesh->mNormals = new aiVector3D[vertexCount];
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            format.readAttribute(vertices, i, engine3D::eVertexAttributeNormal, value);
            mesh->mNormals[i] = aiVector3D(value[0], value[1], value[2]);
        }
    }
    const std::shared_ptr<engine3D::Material>& material = part.material();
    if (material && material->getDiffuseTexture() && format.hasAttribute(engine3D::eVertexAttributeTexCoord0))
    {
        mesh->mTextureCoords[0] = new aiVector3D[vertexCount];
        mesh->mNumUVComponents[0] = 2;
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            format.readAttribute(vertices, i, engine3D::eVertexAttributeTexCoord0, value);
            mesh->mTextureCoords[0][i] = aiVector3D(value[0], mFlipTextureV ? 1.0f - value[1] : value[1], 0.0f);
        }
    }
    const uint16_t* indices = data->getIndexArray();
    const unsigned int triangleCount = data->getIndexCount() / 3;
    // A triangle without area draws nothing, and the readers of the file
    // count it as a fault of the model: it is left out.
    std::vector<unsigned int> kept;
    kept.reserve(triangleCount);
    for (unsigned int f = 0; f < triangleCount; ++f)
    {
        const uint16_t* corner = indices + size_t(f) * 3;
        if (corner[0] < vertexCount && corner[1] < vertexCount && corner[2] < vertexCount &&
            !isDegenerate(mesh->mVertices[corner[0]], mesh->mVertices[corner[1]], mesh->mVertices[corner[2]]))
            kept.push_back(f);
    }
    if (kept.empty())
    {
        delete mesh;
        return -1;
    }
    mesh->mNumFaces = static_cast<unsigned int>(kept.size());
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
    {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = 3;
        face.mIndices = new unsigned int[3];
        const uint16_t* corner = indices + size_t(kept[f]) * 3;
        face.mIndices[0] = mirrored ? corner[2] : corner[0];
        face.mIndices[1] = corner[1];
        face.mIndices[2] = mirrored ? corner[0] : corner[2];
    }

    const unsigned int index = mScene->mNumMeshes;
    appendToArray(mScene->mMeshes, mScene->mNumMeshes, mMeshCapacity, mesh);
    mMeshIndexByName.emplace(name, index);
    mesh->mMaterialIndex = materialOfPart(entity, part);
    return int(index);
}

unsigned int SceneExporter::materialOfPart(Entity& entity, const SubEntity& part)
{
    const std::shared_ptr<engine3D::Material>& source = part.material();
    std::string name = source ? source->getName() : std::string();
    const auto* element = dynamic_cast<ElementEntity*>(&entity);
    if (mSuffixWallMaterials && element && element->asWallEntity())
        name += kWallMaterialSuffix;
    if (mSuffixRoomMaterials && element && element->asRoomEntity())
        name += kRoomMaterialSuffix;
    if (name.size() > kMaxAssimpString)
        name.resize(kMaxAssimpString);
    const auto found = mMaterialIndexByName.find(name);
    if (found != mMaterialIndexByName.end())
        return found->second;

    auto* material = new aiMaterial();
    const aiString materialName(name);
    material->AddProperty(&materialName, AI_MATKEY_NAME);
    const int shading = aiShadingMode_Phong;
    material->AddProperty(&shading, 1, AI_MATKEY_SHADING_MODEL);
    const int twoSided = 0;
    material->AddProperty(&twoSided, 1, AI_MATKEY_TWOSIDED);
    const float* diffuse = source ? source->getDiffuseColor() : nullptr;
    const float* specular = source ? source->getSpecularColor() : nullptr;
    const aiColor3D diffuseColour = diffuse ? aiColor3D(diffuse[0], diffuse[1], diffuse[2]) : aiColor3D(1, 1, 1);
    const aiColor3D specularColour = specular ? aiColor3D(specular[0], specular[1], specular[2]) : aiColor3D(0, 0, 0);
    material->AddProperty(&diffuseColour, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&specularColour, 1, AI_MATKEY_COLOR_SPECULAR);
    const float opacity = source ? source->getOpacity() : 1.0f;
    const float shininess = source ? source->getShininess() : 0.0f;
    material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
    material->AddProperty(&shininess, 1, AI_MATKEY_SHININESS);

    const engine3D::Texture* texture = source ? source->getDiffuseTexture().get() : nullptr;
    std::string fileName = texture ? utilities::fileBaseName(texture->getName()) : std::string();
    if (!fileName.empty())
    {
        fileName += texture->hasAlpha() ? ".png" : ".jpg";
        if (mCopyTextures)
        {
            const std::string sourcePath = textureSourceFolder() + fileName;
            const std::string target = mOutputDirectory.empty() ? fileName : mOutputDirectory + "/" + fileName;
            if (platform::FileHelper::fileExists(sourcePath))
            {
                if (!platform::FileHelper::fileExists(target) && !platform::FileHelper::copyFile(sourcePath, target))
                    utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant copy texture '%s'", fileName.c_str());
            }
            // The catalogue's own textures are kept in a format the material
            // file's readers do not load: the picture is written beside the
            // file under the name the material file gives it, so that every
            // texture it names is there.
            else if (!platform::FileHelper::fileExists(target) &&
                     !writeCatalogueTexture(utilities::fileBaseName(texture->getName()), target, mFlipTextureV))
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__, "Texture '%s' does not exist", sourcePath.c_str());
            }
        }
        if (fileName.size() > kMaxAssimpString)
            fileName.resize(kMaxAssimpString);
        const aiString textureName(fileName);
        material->AddProperty(&textureName, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }

    const unsigned int index = mScene->mNumMaterials;
    appendToArray(mScene->mMaterials, mScene->mNumMaterials, mMaterialCapacity, material);
    mMaterialIndexByName.emplace(name, index);
    return index;
}

SceneExporter::DisplayState SceneExporter::enterExportDisplay(PerspectiveCameraState perspective)
{
    DisplayState remembered;
    Application* application = Application::instance();
    CameraManager* camera = CameraManager::instance();
    if (application)
    {
        remembered.editionMode = application->getEditionModeState();
        remembered.visitor = application->isInVisitorMode();
    }
    if (camera)
        remembered.perspective = camera->getPerspectiveCameraState();
    if (application)
        application->setEditionModeState(eEditionModeState3D);
    if (camera)
        camera->setPerspectiveCameraState(perspective);
    if (application)
        application->setIsInVisitorMode(true);
    return remembered;
}

void SceneExporter::restoreDisplay(const DisplayState& state)
{
    Application* application = Application::instance();
    CameraManager* camera = CameraManager::instance();
    if (application && application->getEditionModeState() != state.editionMode)
        application->setEditionModeState(state.editionMode);
    if (camera)
        camera->setPerspectiveCameraState(state.perspective);
    if (application && application->isInVisitorMode() != state.visitor)
        application->setIsInVisitorMode(state.visitor);
}

bool SceneExporter::exportObj(const std::string& path)
{
    mOutputDirectory = utilities::directoryName(path);
    Application* application = Application::instance();
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    if (!site || !site->architecture())
        return false;

    const DisplayState display = enterExportDisplay(mStoreyMode == 1 ? OrbitalCamera : FPSCamera);
    const int storeyIndex = site->currentStoreyIndex();
    ModelChanges changes;
    if (mStoreyMode == 1)
    {
        const int level = highestLevelWithRooms(*site->architecture());
        Application::setCurrentStoreyIndex(level);
        hideCeilings(*site->architecture(), level, changes);
    }
    StoreyNode* storeyNode = site->currentStoreyNode();
    if (mThinWalls && storeyNode && storeyNode->storey())
        thinWalls(*storeyNode->storey(), changes);
    application->update(0.0f);

    if (storeyNode)
    {
        // Wall entities are made when their list is read: read it first so
        // that every wall is among the storey's entities.
        storeyNode->wallEntities();
        for (ElementEntity* entity : std::vector<ElementEntity*>(storeyNode->entities()))
            buildScene(entity, std::string());
    }
    if (mExportGround)
        buildScene(site->groundEntity(), kGroundNodeName);

    bool written = writeScene(path);
    if (written && mWriteVrXml)
        written = exportVRScene(path + ".data");

    Application::setCurrentStoreyIndex(storeyIndex);
    changes.restore();
    restoreDisplay(display);
    application->update(0.0f);
    return written;
}

bool SceneExporter::writeScene(const std::string& path)
{
    CollectingIOSystem::Files files;
    Assimp::Exporter exporter;
    exporter.SetIOHandler(new CollectingIOSystem(files));
    if (exporter.Export(mScene.get(), "obj", path, aiProcess_RemoveRedundantMaterials) != aiReturn_SUCCESS)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Assimp error : '%s'", exporter.GetErrorString());
        return false;
    }
    // The material library goes first: an OBJ file never names a library
    // that was not written.
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        if (!platform::FileHelper::writeBytes(file->first, file->second))
        {
            const std::string reason = "could not write " + file->first;
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Assimp error : '%s'", reason.c_str());
            return false;
        }
    return true;
}
bool SceneExporter::writeCatalogueTexture(const std::string& name, const std::string& path, bool rowsAsDecoded)
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string source =
        (platform ? platform->resourcePath() : std::string()) + "/Database/Textures/" + name + ".webp";
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    const std::unique_ptr<unsigned char[]> pixels(
        platform::FileHelper::loadImage(source, std::string(), width, height, hasAlpha));
    if (!pixels || width <= 0 || height <= 0)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant load texture '%s'", source.c_str());
        return false;
    }
    const int bytesPerLine = hasAlpha ? width * 4 : (width * 3 + 3) / 4 * 4;
    // The decoder gives the bottom row first; a picture file holds the top
    // row first, which the texture coordinates expect unless they are
    // flipped.
    if (!rowsAsDecoded)
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.get() + size_t(top) * bytesPerLine, pixels.get() + size_t(top + 1) * bytesPerLine,
                             pixels.get() + size_t(bottom) * bytesPerLine);
    const int pixelType = hasAlpha ? platform::FileHelper::ePixelTypeRgba : platform::FileHelper::ePixelTypeRgb;
    if (!platform::FileHelper::saveImageToFile(pixels.get(), width, height, bytesPerLine, path, width, height,
                                               pixelType, false, 100))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant save texture '%s'", path.c_str());
        return false;
    }
    return true;
}
} // namespace core
