#pragma once

#include "Core/Application/IPrintExporter.h"
#include "Math/Vector2.h"
#include "Platform/DownloadManager.h"
#include "Utilities/BasicProperty.h"

#include <QMap>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FabZatWrapper;

namespace arch
{
class Object;
class Wall;
} // namespace arch

namespace core
{
class IPrintableObjExporterWrapper;
class IProject;
class ObjectEntity;
class RoomEntity;
class SubEntity;
class WallEntity;
} // namespace core

namespace math
{
struct Transform3;
template <typename T>
struct Vector3;
} // namespace math

namespace engine3D
{
class VertexData;

// Non-zero asks a running price export to stop at its next check. Written
// with atomic exchanges (the exporter's constructor and the print wrapper's
// reset store 0, the wrapper's stop stores 1), read with plain loads by the
// export on the exporter's thread.
extern std::atomic<int> gPrintExportAborted;

// The object behind the 3D-print mode. The application creates it the first
// time the print mode is entered and keeps it for the rest of the run; every
// entry resets it and prepares its working folders. A price export (mode 1)
// and the order archive (mode 2) run on the object's own thread; everything
// else, construction and the entry included, runs on the GUI thread, where
// the object lives, so its signals reach GUI-thread receivers queued.
//
// The working folders lie in the user's temporary folder: the export folder
// "Cblk_export3Dprint", emptied by every entry, its "_cache" sibling, which
// survives from one entry to the next, and the order archive's "Line"
// sibling. Each is made for this user alone; a symbolic link, a file or
// another user's folder in their place is refused (logged) and left as it is.
class PrintableObjExporter : public QThread, public core::IPrintExporter
{
    Q_OBJECT

public:
    // A delivery address with the order service's validation errors for each
    // of its values.
    struct Address
    {
        // Index of the address's country in the order client's country list.
        int countryIndex = 0;
        // The service's id of the address; -1 while the service has none.
        int id = -1;
        QString phoneNumber;
        QString name;
        QString address;
        QString postalCode;
        QString city;
        QString province;
        QString district;
        // The service's errors for each value above (texts joined with ", ").
        QString phoneNumberError;
        QString nameError;
        QString addressError;
        QString postalCodeError;
        QString cityError;
        QString provinceError;
        QString districtError;
        // The general message and all field errors of the last refused request.
        QString message;
        QString errors;
    };

    // The print material: each object's printable colours, or one plain
    // material on everything.
    enum e3DPrintMaterial
    {
        e3DPrintMaterialColor = 0,
        e3DPrintMaterialPlain = 1,
    };

    // What run does once the thread is started.
    enum
    {
        eThreadModeNone = 0,
        eThreadModePriceExport = 1,
        eThreadModeOrderArchive = 2,
    };

    // An object printed with a room. The pointers borrow from the scene.
    struct PrintObject
    {
        core::ObjectEntity* mEntity = nullptr;
        arch::Object* mObject = nullptr;
        // The object's own transform and the world transform of its entity's
        // scene node.
        const math::Transform3* mObjectTransform = nullptr;
        const math::Transform3* mTransform = nullptr;
        float mBottom = 0.0f;
    };

    // A wall printed with a room.
    struct PrintWall
    {
        core::WallEntity* mEntity = nullptr;
        arch::Wall* mWall = nullptr;
        const math::Transform3* mTransform = nullptr;
    };

    // A room of a room set. Each wall and object entity of a set stands in
    // the mWalls or mObjects of one room at most; any other room touching
    // it lists it among its shared ones.
    struct PrintRoom
    {
        explicit PrintRoom(core::RoomEntity* entity = nullptr) : mEntity(entity) {}

        core::RoomEntity* mEntity = nullptr;
        const math::Transform3* mTransform = nullptr;
        std::string mName;
        std::vector<PrintObject> mObjects;
        std::vector<PrintObject> mSharedObjects;
        std::vector<PrintWall> mWalls;
        std::vector<PrintWall> mSharedWalls;
        bool mExcluded = false;
        // The room alone fits the printer at the small and the large scale.
        bool mFitsSmall = true;
        bool mFitsLarge = true;
        math::Vector2<float> mCentroid{0.0f, 0.0f};
        float mRadius = 0.0f;
        // The room of the set through whose contour this room was reached
        // (its node list is constrained by that contour), or null.
        core::RoomEntity* mParentRoom = nullptr;
        bool mHasChildRoom = false;
        // The user may exclude or include the room on its own.
        bool mTogglable = true;
    };

    // Rooms that hang together through their node lists and shared walls,
    // printed as one piece.
    struct RoomSet
    {
        // In the order the analysis reached them.
        std::vector<PrintRoom> mRooms;
        bool mFitsSmall = false;
        bool mFitsLarge = false;
        math::Vector2<float> mCentroid{0.0f, 0.0f};
        math::Vector2<float> mCenter{0.0f, 0.0f};
        float mRadius = 0.0f;
        // Indices of the rooms whose exclusion was toggled since the last
        // price, and kNeverPriced for a set never priced.
        std::set<int> mChanges;
        math::Vector2<float> mSize{0.0f, 0.0f};
        // The set is offered at the small and at the large scale.
        bool mPrintableSmall = false;
        bool mPrintableLarge = false;
    };

    static constexpr int kNeverPriced = 10000;

    // A texture of the printed model, kept under its exported file name: the
    // name it has in the export folder's "textures" and in the material file.
    struct TextureEntry
    {
        // The source texture's file name (for a downloaded one, its name in
        // the content server's "PrintableTextures/").
        std::string mFileName;
        // Tint or plain colour, each 0..1; a red of -1 or less means none.
        std::array<float, 3> mColor{{-2.0f, -2.0f, -2.0f}};
        // The source is one of the user's imported textures.
        bool mImported = false;
        // The material has no texture: the file is an 8 x 8 image of mColor.
        bool mGenerated = false;
    };
    using TextureMap = std::map<std::string, TextureEntry>;
    // The texture used in place of a part without a material.
    static constexpr const char* kDefaultTextureName = "enduit_004.jpg";

    // The printer's volume: a footprint fits when its sides, in printed
    // units, lie strictly below these in either orientation, a height when
    // it lies strictly below kPrinterHeight.
    static constexpr float kPrinterLength = 376.0f;
    static constexpr float kPrinterWidth = 249.0f;
    static constexpr float kPrinterHeight = 198.0f;
    // Added to every room's height: the floor slab under it.
    static constexpr float kHeightMargin = 0.2f;

    // The printer's fit tests: a footprint (x, y) and a height in world
    // units at the small (0) or large (other) scale.
    static bool footprintFits(float x, float y, int scale);
    static bool heightFits(float height, int scale);

    // The order archive in the backup folder, its Base64 text beside it,
    // and the one entry it holds: the archive of the export folder.
    static constexpr const char* kOrderArchiveName = "export.zip";
    static constexpr const char* kOrderArchiveTextName = "export.zip_base64";
    static constexpr const char* kLineArchiveName = "export_line.zip";
    // The progress texts run shows, keys of the localisation.
    static constexpr const char* kProgressExporting = "PRINT3D_PROGRESSBAR_EXPORTING_MODEL";
    static constexpr const char* kProgressArchiving = "PRINT3D_PROGRESSBAR_ARCHIVING_MODEL";

    // Creates the order client and clears the abort flag; creates no folder.
    PrintableObjExporter();
    // Waits for a running export first. The order client is not deleted
    // here: the exporter's owner deletes it after the exporter.
    ~PrintableObjExporter() override;
    PrintableObjExporter(const PrintableObjExporter&) = delete;
    PrintableObjExporter& operator=(const PrintableObjExporter&) = delete;

    // A new entry into the print mode: the state of the last one is
    // forgotten, the print wrapper reset, the project taken, the export
    // folder emptied and the cache folder made, and the exporter's progress
    // drives the application's progress bar again.
    void enterPrintMode() override;

    int getPrintScale() const override { return mPrintScale; }
    // The printed sets. Each query reads the exclusion counter with
    // dependency recording, so a binding reading one follows every
    // exclusion, inclusion, scale and selection change. The selection is
    // every room set printable at the current scale in the all-sets mode,
    // else the current room set.
    bool isRoomInPrintSelection(const core::RoomEntity* room) const override;
    bool isRoomPrinted(const core::RoomEntity* room) const override;
    bool isObjectPrinted(const core::ObjectEntity* object) const override;
    bool isWallPrinted(const core::WallEntity* wall) const override;
    bool isWallInRoomSets(const core::WallEntity* wall) const override;
    math::Vector2<float> getCurrentRoomSetCenter() const override;
    math::Vector2<float> getCurrentRoomSetSize() const override;
    // Included rooms of the current room set.
    int countIncludedRooms() const override;
    // The printed height of the highest room set: at the large scale twice
    // the world height less the margin.
    float getMaxRoomSetSize() const;
    // Read with dependency recording.
    int getPrintMaterial() const override { return mPrintMaterial.get(); }
    int roomExclusionCounter() const override { return mIncludedRoomCount.get(); }
    // Hands the material to the order client, then stores it; the readers of
    // the material are told only when it changed.
    void setPrintMaterial(e3DPrintMaterial material);

    // Selects one room set, or with -1 every printable one (a single
    // printable set is then selected on its own); with none nothing changes.
    void setCurrentRoomSet(int index);
    // 0 the small scale, otherwise the large one; the order client follows.
    void setPrintScale(int scale);

    // Analysis: rebuilds the room sets of the current storey, emitting
    // progress between the two bounds.
    void computeRoomSets(float progressFrom, float progressTo);
    // Extends min and max (x, y) by the room's contour and objects; with
    // updateFit the room's fit flags are computed again.
    void computeRoomBounds(PrintRoom& room, math::Vector2<float>& min, math::Vector2<float>& max, bool updateFit);
    // The highest wall or object top of the room, plus the margin.
    float computeRoomHeight(const PrintRoom& room) const;
    void computeRoomSetBounds(RoomSet& set, math::Vector2<float>& min, math::Vector2<float>& max);
    // Bounds, centre, size and the fit and printable flags of the set.
    void updateRoomSetFit(RoomSet& set);
    // Centre and size of the included rooms only.
    void updateIncludedBounds(RoomSet& set);
    // The highest included room of a set printable and fitting at the
    // current scale; 0 otherwise.
    float computeRoomSetHeight(const RoomSet& set) const;
    // Size and centre of every room set printable at the current scale.
    void updateAllRoomSetsBounds();

    // The dialog's room list: the rooms of the sets printable at the
    // current scale, set after set.
    int countRoomsAtScale() const;
    int countRoomSetsAtScale() const;
    std::vector<int> getRoomSetIndicesAtScale() const;
    // Replaces row by the room's index in its set and sets set to the set's
    // index in the room sets.
    void rowToRoom(int& row, int& set) const;
    core::RoomEntity* getRoom(int row) const;
    std::string getRoomName(int row) const;
    bool isRoomExcluded(int row) const;
    bool isFirstInSet(int row) const;
    bool isLastRoomOfSet(int row) const;
    bool isRoomSetExcluded(int row) const;
    bool isRoomTogglable(int row) const;
    // 1-based number of the row's set among the printable ones.
    int getRoomSetNumber(int row) const;

    // Exclusion from the print. The exclusions refuse (false, nothing
    // changed) when nothing printable would be left, and a room that is
    // not togglable.
    bool excludeRoom(int row);
    bool excludeRoomSet(int row);
    void includeRoom(int row);
    void includeRoomSet(int row);
    // The hand-over of walls and objects to and from the other rooms of
    // the set; nothing for a room that is not in the set, not togglable or
    // already in the state asked. True when the room changed.
    bool excludeRoomInSet(RoomSet& set, const core::RoomEntity* entity);
    bool includeRoomInSet(RoomSet& set, const core::RoomEntity* entity);

    const std::vector<RoomSet>& roomSets() const { return mRoomSets; }
    std::vector<RoomSet>& roomSets() { return mRoomSets; }
    int roomCount() const { return mRoomCount; }
    int currentRoomSet() const { return mCurrentRoomSet; }
    bool allRoomSets() const { return mAllRoomSets; }
    // Whether every printable room set is selected; the print wrapper's
    // reset sets it.
    void setAllRoomSets(bool all) { mAllRoomSets = all; }
    // The step of the order dialog (0 the preview, 1 the account, 2 the
    // recap, 3 the payment, 4 the payment left or done), driven by the print
    // wrapper.
    int printStep() const { return mPrintStep; }
    void setPrintStep(int step) { mPrintStep = step; }

    // Starts the order archive (mode 2) on the exporter's thread; the texture
    // step of an order calls it once the export folder is complete.
    void startOrderArchive();

    // The export folder ("<temporary>/Cblk_export3Dprint", no trailing "/")
    // and its cache sibling.
    const std::string& exportFolder() const { return mExportFolder; }
    const std::string& cacheFolder() const { return mCacheFolder; }
    // The order client; the exporter's owner deletes it.
    FabZatWrapper* fabZatWrapper() const { return mFabZatWrapper; }
    // The project that was current at the last entry (null before one).
    core::IProject* project() const { return mProject; }
    int threadMode() const { return mThreadMode; }

    // The exported file name of the part's texture, recorded in textures
    // unless the name is there already (the first entry of a name wins): the
    // source name, with ".webp" turned into ".png" (alpha) or ".jpg", and the
    // overlay colour appended as "_%f_%f_%f" before the extension; for an
    // untextured material a generated 8 x 8 ".jpg" named after its diffuse
    // colour; "enduit_004.jpg", recorded nowhere, for a part without a
    // material. Runs on either thread; it touches nothing but the map.
    static std::string textureFileName(const core::SubEntity* subEntity, TextureMap& textures);
    // The textures the last written or previewed model uses.
    const TextureMap& textures() const { return mTextures; }

    // The content server's mirror in the cache folder: the file list (lines
    // "<relative path>;<SHA-1>") and its digest, the printable models and
    // material libraries ("PrintableModels/<id>.mod", ".matl") and the
    // printable textures ("textures/<name>", from "PrintableTextures/").
    static constexpr const char* kFileListName = "fileList.csv";
    static constexpr const char* kFileListHashName = "fileListHash.csv";
    // The version folder every file is tried again from once.
    static constexpr const char* kFallbackVersion = "0.0.0";
    static constexpr const char* kProgressRetrievingTextures = "PRINT3D_PROGRESSBAR_RETRIEVING_TEXTURES";
    // Why an object is left out of the print (localisation keys).
    static constexpr const char* kExcludedCeiling = "PRINT3D_EXCLUDED_OBJECTS_ROOM_CEILING";
    static constexpr const char* kExcludedWallConstraints = "PRINT3D_EXCLUDED_OBJECTS_WALL_CONSTRAINTS";
    static constexpr const char* kExcludedOtherReasons = "PRINT3D_EXCLUDED_OBJECTS_OTHER_REASONS";

    // The relative path -> digest map of a file list; empty when the file is
    // missing. Lines with fewer than two fields are skipped; a later line of
    // a path replaces the earlier one.
    static QMap<QString, QString> readFileList(const QString& path);
    // The file's SHA-1 as lower-case hexadecimal text, or an error text (that
    // no listed digest equals) when it cannot be read.
    static QString generateHash(const QString& path);
    // The URL of a relative path on the content server, in this version's
    // folder; empty, with an ERROR, when no content server is configured.
    static std::string contentUrl(const std::string& relativePath);

    // The file-list check, the last step of the print-mode entry: the digest,
    // then the file list when the cached one is stale, then the models. A
    // failed or incomplete step leaves the print mode (no-internet handling).
    void downloadFileListHash();
    void downloadFileListHashFinished();
    void downloadFileList();
    void downloadFileListFinished();
    // Queues the one URL into the cache folder and starts the queue.
    void downloadFile(const std::string& url, DownloadManager::AllDoneCallback onAllDone);
    // A model or texture that failed (or whose body does not match its
    // listed digest) is tried once more from the fallback version's folder.
    void downloadFallback(const std::string& url, const std::string& errorString);
    // Resolves every object of the current storey to its printable model:
    // openings are skipped, objects that cannot be printed are listed with
    // their reason, missing or stale models are downloaded; then the objects
    // get their print parts.
    void preparePrintableObjects(float progressStart, float progressEnd);
    // The texture step of an order, with the textures of the written model.
    void preparePreviewAndTextures();
    // Fetches the sources of the textures into the cache ("textures/"):
    // downloads the missing or stale ones, copies the imported ones.
    void prepareTextures(const TextureMap& textures);
    // Writes every texture of the model under its exported name into the
    // export folder, tinted from the untouched source in the cache, copies
    // the project file beside them and starts the order archive; a texture
    // the material file names but that could not be made fails the order.
    void onTexturesDownloadFinished();
    // Writes the source image to the target with each pixel turned grey and
    // tinted with the colour, its alpha kept, in the format the target's
    // extension names at full quality; false when either image fails.
    static bool tintTexture(const std::string& source, const std::string& target, const std::array<float, 3>& colour);
    // Takes the printable models from the program's developer tree instead
    // of the content server; off by default.
    void setPrint3DLocal(bool on) { mPrint3DLocal = on; }
    bool print3DLocal() const { return mPrint3DLocal; }
    // Catalogue id -> local model path of the ids the last preparation asked for.
    const std::map<std::string, std::string>& printableModels() const { return mPrintableModels; }
    const std::vector<std::pair<QString, QString>>& excludedObjects() const { return mExcludedObjects; }

    // A model or texture download that failed on its fallback folder too:
    // logged, the chain goes on without the file.
    void downloadFallbackFailed(const std::string& url, const std::string& errorString);
    // The progress of any content-server download queue, straight to the
    // application's progress bar.
    void downloadProgress(float progress);

    // The printable model: "export.obj" and its material library.

    // Indices are 32-bit: one group may hold more vertices than a part's
    // 16-bit indices can reach.
    using Triangle = std::array<uint32_t, 3>;
    using Texcoord = std::array<float, 2>;
    // The working mesh of one OBJ group: positions in model space (metres,
    // z up) after transform and layout shift, one texture coordinate per
    // position, and triangles into both.
    struct PrintableMesh
    {
        std::vector<std::array<float, 3>> mPositions;
        std::vector<Texcoord> mTexcoords;
        std::vector<Triangle> mTriangles;
    };
    // The parts gathered for one group: each part's vertex data, its
    // material name and the index of its first triangle in the group.
    struct GatheredParts
    {
        std::vector<const VertexData*> mVertexData;
        std::vector<std::string> mMaterials;
        std::vector<uint32_t> mFirstTriangles;
        uint32_t mVertexCount = 0;
        uint32_t mTriangleCount = 0;
    };
    // The running state of one writeObj, carried from group to group.
    struct ObjWriteState
    {
        std::string mPath;
        // Added to every x so that the room sets lie side by side.
        float mXOffset = 0.0f;
        // "v" and "vt" lines written so far: OBJ indices are file-wide.
        uint32_t mVertexBase = 0;
        uint32_t mTextureBase = 0;
        float mProgress = 33.0f;
        // The name of the last "usemtl" line.
        std::string mCurrentMaterial;
        // False once an append to the file failed.
        bool mWritten = true;
    };
    enum EObjGroupKind
    {
        eObjGroupRoom,
        eObjGroupWall,
        eObjGroupObject,
    };
    static constexpr const char* kObjFileName = "export.obj";
    static constexpr const char* kMtlFileName = "export.obj.mtl";
    static constexpr const char* kObjHeader = "#Generated by Casabloc\n\n";
    // Positions (and texture coordinates) closer than this on every axis
    // are one vertex.
    static constexpr float kWeldTolerance = 1e-5f;

    // Writes "export.obj" into the folder (given with its trailing "/") and
    // "export.obj.mtl" into the export folder, both replaced. An abort stops
    // it between groups: then neither file is left. False when aborted or
    // when a file could not be written (logged).
    bool writeObj(const std::string& folder);
    // The groups of one room set, when it is offered at the current scale.
    void buildArchitectureMeshes(const RoomSet& set, ObjWriteState& state);
    // Gathers the part's first renderable with vertices whose CPU arrays
    // are readable; false when it has none.
    static bool collectSubEntityMesh(const core::SubEntity* part, TextureMap& textures, GatheredParts& parts);
    // Appends the data's positions through the column-major matrix, less
    // the point (x, y), plus xOffset on x; returns the next free vertex.
    static uint32_t transformVertices(const VertexData& data, PrintableMesh& mesh, const float* matrix,
                                      uint32_t first, float xOffset, const math::Vector2<float>& point);
    // One texture coordinate per gathered vertex, (0, 0) for data without
    // them, each component clamped to -65536..65535.
    static void copyTexcoords(const std::vector<const VertexData*>& data, PrintableMesh& mesh);
    // Appends each data's triangles with corners (0, c1, c2), offset by the
    // vertices of the data before it.
    static void buildTriangleIndices(PrintableMesh& mesh, const std::vector<const VertexData*>& data, int c1, int c2);
    // Merges vertices that lie within the tolerance of an earlier kept one
    // (with compareTexcoords, whose texture coordinates do too): each kept
    // vertex stays in its place in order, out receives mTriangles through
    // the merge; mTriangles itself is left as it was. The first kept match
    // in order wins, as a pairwise scan from the first vertex would choose.
    static void weldVertices(PrintableMesh& mesh, std::vector<Triangle>& out, bool compareTexcoords);
    // The mesh's texture coordinates merged on their own, and mTriangles
    // through that merge: the "vt" lines and face texture indices.
    static void weldTexcoords(const PrintableMesh& mesh, std::vector<Texcoord>& texcoords, std::vector<Triangle>& out);
    // Appends one group: "o", its "v", "vt" and "f" lines, with a "usemtl"
    // where the material changes at a part's first triangle.
    static void writeObjGroup(const std::string& name, const GatheredParts& parts, const PrintableMesh& mesh,
                              const std::vector<Triangle>& positionTriangles, const std::vector<Texcoord>& texcoords,
                              const std::vector<Triangle>& textureTriangles, ObjWriteState& state);
    // A transform whose scale has an odd number of negative components
    // mirrors, and a mirrored mesh needs its triangles reversed.
    static bool reversesWinding(const math::Vector3<float>& scale);
    // One group end to end: transform, texture coordinates, triangles (in
    // reverse for a mirroring object transform), the merges of its kind,
    // the floor clamp of a room (with clampRoom) and the text.
    static void writeGroup(EObjGroupKind kind, const std::string& name, const GatheredParts& parts,
                           const math::Transform3& transform, const math::Vector2<float>& centroid, bool clampRoom,
                           ObjWriteState& state);

    // The print preview: the printable models in the scene, the rooms' floor
    // slabs, the room sets cut to the printer and the camera on them.

    // The slab under a floor is this much thick.
    static constexpr float kSlabThickness = 0.2f;
    // Walls thinner than this print too thin.
    static constexpr float kThinWall = 0.09f;
    // The preview picture of an order, in the export folder.
    static constexpr const char* kPreviewImageName = "preview.jpg";

    // Object entities of the current storey show their printable model, or
    // lose their print parts when they cannot be printed.
    void preparePreviewObjects();
    // Rooms, walls and objects without anything to show leave the room sets.
    void pruneHiddenElements();
    // Writes floor triangles into slab from position first on: each floor
    // triangle's corners in the order (corner0, corner1, corner2), each
    // plus its offset (0 or the vertex count of one floor copy). Returns the
    // position after the last one written; slab must hold room for them.
    static size_t addSlabTriangles(std::vector<Triangle>& slab, const std::vector<Triangle>& floor, size_t first,
                                   int corner0, int corner1, int corner2, uint32_t offset0, uint32_t offset1,
                                   uint32_t offset2);
    // The slab of a floor mesh: the floor's positions and texture
    // coordinates twice (the second copy kSlabThickness lower) and the
    // triangles of the top, the bottom (reversed) and the sides, whose
    // inner side faces removeDuplicateSideFaces takes away.
    static void buildSlabMesh(const PrintableMesh& floor, PrintableMesh& slab);
    // Merges the slab's coinciding vertices, then removes both side quads
    // of every floor edge that two floor triangles share, so that side
    // faces remain along the floor's outline only. The mesh is laid out as
    // buildSlabMesh leaves it.
    static void removeDuplicateSideFaces(PrintableMesh& slab);
    // The room entity's floor, as a slab in world space, becomes its
    // print-preview floor.
    void buildFloorSlab(const PrintRoom& room);
    // Splits every set whose rooms no longer hang together; the parts go to
    // the end of the list.
    void splitDisconnectedRoomSets(std::vector<RoomSet>& sets);
    // Cuts every set too large for the scale (0 small, 1 large) into pieces
    // that fit, offered at that scale only, appended to pieces.
    void splitRoomSetsForScale(int scale, std::vector<RoomSet>& pieces);
    // Centroid and radius of the set from its rooms'.
    void computeRoomSetCircle(RoomSet& set) const;
    // Points the preview camera at the printed selection.
    void framePreviewCamera();
    // The picture of every included room printable at the current scale,
    // "preview.jpg" in the export folder; the camera and the selection are
    // left as they were. True when written.
    bool savePreviewImage();

    // The rooms too large for the small (0) or large (1) scale.
    const std::vector<QString>& unprintableRoomNames(int scale) const
    {
        return mUnprintableRoomNames[scale == 0 ? 0 : 1];
    }
    bool smallScaleSplit() const { return mSmallScaleSplit; }
    bool largeScaleSplit() const { return mLargeScaleSplit; }

signals:
    // The printable models' downloads have ended; the preview follows.
    void printableModelsReady();
    // Progress in percent, from the entry's analysis on the GUI thread and
    // from run on the exporter's thread.
    void onProgress(float progress);
    // Mode 1 is over: the path of the price archive.
    void onExportFinished(QString archivedObj);
    // Mode 2 is over: the order archive and its Base64 text are complete.
    void onFinished();
    // Mode 2 failed (logged): there is no usable order archive, so no order
    // may be placed. Mode 1 emits it when the model could not be written.
    void onExportFailed();

public slots:
    // Starts a price export (mode 1) on the exporter's thread.
    void finishExport();
    // Moves the application's progress bar; on the GUI thread.
    void updateProgressBar(float progress);
    // The failed content-server downloads that leave the print mode (the
    // no-internet handling): the file-list digest (logged as an ERROR) and
    // the file list (logged as INFO), each with the URL and the error text.
    // An empty URL means no content server is configured.
    void downloadFileListHashError(std::string url, std::string errorString);
    void downloadFileListError(std::string url, std::string errorString);
    // The preview, once the printable models are there: objects, slabs, the
    // room sets cut to the printer, the camera and the first price; or,
    // when nothing can be printed, back to the plan.
    void runPrepareSceneForPreview();

protected:
    void run() override;

private:
    friend class PrintableObjExporterTestPeer;
    friend class PrintableObjExporterContentPeer;

    void emptySlot() {}
    // The installed print wrapper, or null.
    static core::IPrintableObjExporterWrapper* printWrapper();

    // Sets the mode and starts the thread; refused, with a warning, while
    // the thread still runs.
    void startThread(int mode);
    // Mode 1: the model's price archive.
    void runPriceExport();
    // Mode 2: the order archive; emits onFinished or, logged, onExportFailed.
    void runOrderArchive();
    // Mode 2's work; false when a step failed (each logged once).
    bool writeOrderArchive();
    // Sets the print wrapper's progress text from any thread: the text is
    // handed to the GUI thread, behind every earlier text and queued signal.
    void setProgressText(const char* key);
    // Leaves the print mode for the 2D view when the content server cannot
    // be reached, telling the wrapper whether one is configured at all.
    void noInternetConnection(bool serviceConfigured);
    // Makes the folder for this user alone (mode 0700), emptied first when
    // `empty` is set; an existing folder of this user is kept (with `empty`,
    // deleted and made again). A symbolic link, a file or another user's
    // folder at the path is refused, as is a path that is not absolute: false
    // with one ERROR line, and nothing there is touched.
    static bool preparePrivateFolder(const std::string& path, bool empty);

    // Queues a content-server file into the download manager's folder
    // unless the local copy there matches its listed digest.
    void queueContentFile(const std::string& relativePath, const std::string& localPath);
    // Whether a content-server download ended with a file matching its
    // listed digest; a mismatching file is deleted and the message says why.
    bool downloadVerified(const std::string& url, DownloadManager::DownloadEndStatusCode status,
                          std::string& message);
    // The models are in the cache: every object entity whose model is there
    // gets its print parts.
    void printableObjectsDownloaded();
    // The texture under its exported name in the export folder: generated,
    // tinted or copied from its source in the cache; false when it failed.
    bool writeExportedTexture(const std::string& exportedName, const TextureEntry& entry);
    // Copies the project's archive into the export folder.
    void copyProjectFile();

    // Whether the set is offered at the current scale.
    bool isPrintableAtScale(const RoomSet& set) const;
    // The sets the printed selection reads: every printable one in the
    // all-sets mode, else the current one.
    bool isInSelection(int setIndex) const;
    // Whether an included room of the sets taken lists the entity in its
    // printed walls or objects.
    template <typename Entity, typename Member>
    bool isPrintedIn(const Entity* entity, Member list, bool selectionOnly) const;
    // The row's room, its set's index and its index in the set; null for a
    // row beyond the list.
    const PrintRoom* roomAtRow(int row, int* setIndex = nullptr, int* roomIndex = nullptr) const;
    // Included rooms of the printable sets, all or all but one.
    int countIncludedAtScale(int exceptSet) const;
    // Excludes or includes the room with the hand-over of its walls and
    // objects; see excludeRoomInSet.
    bool toggleRoomInSet(RoomSet& set, const core::RoomEntity* entity, bool exclude);
    // Moves the exclusion counter so that every reader of the printed sets
    // is evaluated again.
    void printedSetsChanged();

    int mThreadMode = eThreadModeNone;
    std::vector<RoomSet> mRoomSets;
    int mRoomCount = 0;
    DownloadManager mDownloadManager;
    int mPrintStep = 0;
    bool mAllRoomSets = true;
    math::Vector2<float> mAllRoomSetsSize{0.0f, 0.0f};
    math::Vector2<float> mAllRoomSetsCenter{0.0f, 0.0f};
    int mPrintScale = 0;
    utilities::BasicProperty<e3DPrintMaterial, PrintableObjExporter, &PrintableObjExporter::emptySlot> mPrintMaterial{
        this, e3DPrintMaterialColor};
    int mCurrentRoomSet = 0;
    core::IProject* mProject = nullptr;
    bool mSmallScaleSplit = false;
    bool mLargeScaleSplit = false;
    std::string mExportFolder;
    std::string mCacheFolder;
    // Catalogue id and reason key of each object left out of the print.
    std::vector<std::pair<QString, QString>> mExcludedObjects;
    FabZatWrapper* mFabZatWrapper = nullptr;
    utilities::BasicProperty<int, PrintableObjExporter, &PrintableObjExporter::emptySlot> mIncludedRoomCount{this, 0};

    // Printable catalogue data and textures.
    // Every texture of the last written or previewed model, by exported name;
    // no lock: only the one writing the model or the order touches it.
    TextureMap mTextures;
    std::map<std::string, std::string> mPrintableModels;
    // The digest of the file list the last digest download announced.
    QString mFileListDigest;
    // The cached file list, read by the last model or texture preparation:
    // the digests downloads are checked against.
    QMap<QString, QString> mFileList;
    bool mPrint3DLocal = false;

    // The print preview.
    // Terrain and hidden-ceiling rooms leave the sets; what they printed
    // goes to the rooms that share it.
    void removeUnprintableRooms();
    // Steps of the preview once the sets are final: the shown set, the
    // camera and the first price.
    void showPreview();
    // Nothing fits the printer: back to the plan.
    void showUnprintableProject();
    std::array<std::vector<QString>, 2> mUnprintableRoomNames;

    // Price requests: the model's price archive and the order client's answer.
public:
    // The progress text while the price archive is sent.
    static constexpr const char* kProgressSendingForPrice = "PRINT3D_PROGRESSBAR_SENDING_MODEL_FOR_PRICE";
    // The price archive in the backup folder.
    static constexpr const char* kPriceArchiveName = "objForPrice.zip_base64";
    // The error sent with empty prices when there is no price archive to send.
    static constexpr const char* kMissingPriceArchive = "The model could not be read.";

    // With reexport, writes the model and its price archive again on the
    // exporter's thread, then asks its price; otherwise asks the price of
    // the archive the last export left.
    void exportForPrice(bool reexport);
    // Shows the progress bar, makes sure the export folders are there and
    // starts the price export (mode 1); refused while the thread runs.
    void startExportForPrice();

public slots:
    // Sends the price archive to the order client with the model's printed
    // height. A missing archive is not sent: the empty prices and an error
    // go to the print wrapper at once.
    void beginUploadForPrice(QString archivedObj);
    // The order client's answer. A price makes the changes of every set
    // offered at the scale priced; the values go to the print wrapper as
    // they came.
    void onPriceRetrieved(QString priceStandard, QString priceExpress, QString unitPrice, QString vat,
                          QString standardShipping, QString expressShipping, QString errorString,
                          bool promoCodeUsed, QString totalPromoCode);

signals:
    // A price, or its failure with empty prices and the error text.
    void sendPriceToGUI(QString priceStandard, QString priceExpress, QString unitPrice, QString vat,
                        QString standardShipping, QString expressShipping, QString errorString, bool promoCodeUsed,
                        QString totalPromoCode);
};
} // namespace engine3D
