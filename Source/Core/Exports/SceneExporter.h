#pragma once

#include "Core/EEditionModeState.h"
#include "Core/Camera/PerspectiveCameraState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct aiScene;
struct aiNode;

namespace arch
{
class NodeList;
}

namespace math
{
struct Transform3;
}

namespace core
{
class Entity;
class ObjectEntity;
class SubEntity;

// Turns the 3D scene of the current storey into an Assimp scene and writes
// it as an OBJ file with its MTL file beside it; also dumps the drawn meshes
// of one wall as JSON text for developers.
//
// An exporter serves one export: the caller makes it, sets the options
// (plain members), optionally replaces the root transform with setRotation
// or setScale, calls one export operation and destroys it. While it exports
// it puts the application into a fixed display state and may change a few
// model values without undo steps; it puts every one of them back before it
// returns.
//
// Every exported entity becomes one child node of the root, its transform
// the entity's world transform; every part the 3D view draws as triangles
// becomes one mesh in the entity's model coordinates; materials are shared
// between meshes by name.
class SceneExporter
{
public:
    // The root node with the identity transform and nothing else.
    SceneExporter();
    // Releases the scene with every node, mesh and material added to it; no
    // file is touched.
    ~SceneExporter();
    SceneExporter(const SceneExporter&) = delete;
    SceneExporter& operator=(const SceneExporter&) = delete;

    // Replace the root node's transform (the last call wins): a rotation of
    // the angle in radians about the X axis (-pi/2 turns Z up into Y up), or
    // a uniform scale.
    void setRotation(float angle);
    void setScale(float factor);

    // Adds the entity's node, meshes and materials, or nothing when a filter
    // leaves the entity out.
    void buildScene(Entity* entity, const std::string& nodeName);
    // Builds the scene of the current storey and writes the OBJ file at the
    // path, with the MTL file beside it; each file is written whole or not at
    // all, and the path's folder must exist. False without a current site or
    // when the files could not be made or written; with mWriteVrXml, also
    // when the description beside them could not.
    bool exportObj(const std::string& path);
    // Writes the XML description of the current storey that the VR viewer
    // reads (its box, the objects unless they are meshes, a light per room
    // with its ceiling shown, the rooms with their walls, the walls of open
    // node lists) to the path, whole or not at all. Wall-mounted objects are
    // described 2 cm from the end of their wall face; the moves that take
    // them there are undone before it returns and never reach the undo
    // history. False without a current site or when the file could not be
    // written.
    bool exportVRScene(const std::string& path);
    // Appends the transform block of the transform at depths 3 and 4, or
    // nothing when one of its components is NaN.
    void writeXmlTransform(std::string& xml, const math::Transform3& transform) const;
    // Appends one wall line per segment of the list (the last node joined to
    // the first when the list is closed), each after the indentation.
    void writeXmlWall(std::string& xml, const arch::NodeList& list, const std::string& indentation) const;
    // The text with "&", "<", ">", '"' and "'" written as XML entities.
    static std::string escapeXml(const std::string& text);
    // Writes the catalogue texture of the name (its picture in the
    // resources' "Database/Textures") as the picture file of the path, in
    // the format its extension names; the rows stay in the decoder's order
    // (bottom row at the top) for texture coordinates written as 1 - v.
    // False, logged, when it cannot be read or written.
    static bool writeCatalogueTexture(const std::string& name, const std::string& path, bool rowsAsDecoded);

    // Replaces the text with the JSON array of the drawn parts of the wall
    // "CP4CP1163Alt0000" of the current storey ("[]" without it); always true.
    bool copyMeshesAsJsonToClipboard(std::string& text);

    // The scene built so far.
    const aiScene* scene() const { return mScene.get(); }

    // Catalogue objects become meshes.
    bool mExportObjects = false;
    // False leaves out rooms whose ceiling is hidden, the objects attached to
    // them and the walls that bound no room with a visible ceiling.
    bool mExportHiddenCeilingRooms = true;
    // exportObj adds the site's ground as one more node, "Ground".
    bool mExportGround = false;
    // Material names of walls and rooms take the suffixes
    // "_Wall_Entity_Material" and "_Room_Entity_Material".
    bool mSuffixWallMaterials = false;
    bool mSuffixRoomMaterials = false;
    // exportObj also writes the VR description beside a written OBJ file,
    // under the OBJ path followed by ".data".
    bool mWriteVrXml = false;
    // Texture files are copied into the OBJ file's folder (never over a file
    // already there).
    bool mCopyTextures = false;
    // During exportObj every wall side of the current storey is 0.1 thick.
    bool mThinWalls = false;
    // 0: the current storey seen by the walking camera; 1: the highest level
    // with rooms seen by the orbital camera, all its ceilings hidden.
    int32_t mStoreyMode = 0;
    // Mesh names carry the mesh's index ("<part> - 00011"); materials stay
    // shared by name either way.
    bool mNumberMeshNames = true;
    // The second texture coordinate is written as 1 - v.
    bool mFlipTextureV = false;
    // The OBJ path's folder, set by exportObj; copied textures go there.
    std::string mOutputDirectory;
    // Object entities the VR description leaves out.
    std::vector<ObjectEntity*> mExcludedEntities;
    // Objects whose catalogue furnishing id is one of these are left out.
    std::vector<std::string> mExcludedFurnishingIds;

private:
    // The application's display values an export changes and puts back.
    struct DisplayState
    {
        EEditionModeState editionMode = eEditionModeState2D;
        PerspectiveCameraState perspective = FreeCamera;
        bool visitor = false;
    };
    // Remembers the display state, then shows the 3D view in visitor mode
    // with the camera state given (each through its property).
    static DisplayState enterExportDisplay(PerspectiveCameraState perspective);
    // Puts the remembered state back.
    static void restoreDisplay(const DisplayState& state);

    // Whether an option leaves the entity out of the scene.
    bool isLeftOut(Entity& entity) const;
    // The scene mesh of the part, made or reused; -1 when the part draws
    // nothing the 3D view shows as triangles.
    int meshOfPart(Entity& entity, const SubEntity& part, bool mirrored);
    // The index of the part's material in the scene, added on first use.
    unsigned int materialOfPart(Entity& entity, const SubEntity& part);
    // Writes the built scene through Assimp into the files; false, logged,
    // when it cannot.
    bool writeScene(const std::string& path);
    // Appends the object's block, the object first brought 2 cm from the end
    // of its wall face when it hangs on a wall; the object is put back after.
    void writeXmlObject(std::string& xml, ObjectEntity& entity);

    std::unique_ptr<aiScene> mScene;
    // Owned by the scene.
    aiNode* mRootNode = nullptr;
    // First index of each name, so that the shared lookups cost one probe.
    std::unordered_map<std::string, unsigned int> mMaterialIndexByName;
    std::unordered_map<std::string, unsigned int> mMeshIndexByName;
    // Room in the scene's growing arrays (mesh, material and root-child
    // lists), which are allocated ahead so that each addition costs no copy.
    unsigned int mMeshCapacity = 0;
    unsigned int mMaterialCapacity = 0;
    unsigned int mRootChildCapacity = 0;
};
} // namespace core
