// The parts of an object entity: the model's meshes turned into named parts,
// the bay view of a door or window, and the parts of its printable model.
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Architecture.h"
#include "Architecture/Object.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/SubMesh.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Utilities/Log.h"

#include <algorithm>

namespace core
{
namespace
{
// Render layers of the architecture scene.
constexpr uint16_t kLayerPlan = 0x08;
constexpr uint16_t kLayerElements = 0x20;
constexpr uint16_t kLayerOverlay = 0x40;
constexpr uint32_t kBayViewRenderOrder = 6;
// The bay view stands this far above the top it covers.
constexpr float kBayViewLift = 0.01f;
// Vertices of whole triangles that one upload holds: a longer stream would be
// refused and leave the previous geometry on screen.
constexpr uint32_t kRunLength = engine3D::DynamicStorage::kIdentityIndexCount / 3 * 3;

// Without a skin manager the width falls back to 1, so plan symbols can be set up before a skin is
// there.
float skinLineWidth(bool bayTopView)
{
    const SkinManager* skin = SkinManager::instance();
    if (!skin)
        return 1.0f;
    return bayTopView ? skin->objectBayTopViewLineWidth.get() : skin->objectTopViewLineWidth.get();
}

// A plan symbol is drawn with its own transform, over everything, in a plain colour.
void setUpPlanSymbol(SubEntity& part, engine3D::Renderable& renderable, bool bayTopView)
{
    renderable.inheritTransform.set(false);
    // The material belongs to the part, not the renderable, so a second renderable joined to the
    // part sets the same values again and changes nothing for the first.
    engine3D::Material& material = *part.material();
    material.setShaderProgram("DiffuseColor");
    material.setLineWidth(skinLineWidth(bayTopView));
    renderable.setScene(currentArchitectureScene());
    renderable.setRenderFlags(kLayerOverlay);
}

// Puts the stream into the vertex data, in the stream's layout.
void uploadStream(const engine3D::DynamicStorage& stream, engine3D::VertexData& vertexData)
{
    // A stream that has no format yet keeps the layout the vertex data already has. Otherwise the
    // layout is switched before the update, because a rebuilt stream may carry other attributes
    // than the data it replaces.
    const uint32_t mask = stream.getFormat() ? stream.getFormat()->getMask() : vertexData.getFormat().getMask();
    if (vertexData.getFormat().getMask() != mask)
        vertexData.setFormat(mask);
    stream.updateVertexData(vertexData);
}

// The y of the first vertex of the part's first renderable; 0 without one.
float firstVertexY(const SubEntity& part)
{
    // createMeshParts moves a wall opening's volume by the negative of this y: a first vertex at y
    // = 0.15 gives a shift of -0.15 and lands on y = 0. Missing or empty vertex data gives 0,
    // which means no shift.
    const engine3D::VertexData* data = part.vertexData(0);
    if (!data || data->getVertexPositions().empty())
        return 0.0f;
    return data->getVertexPositions().front().y;
}
} // namespace

// Builds the entity's parts in an order that matters: meshes are loaded, then shared or copied,
// then turned into parts; only after that are the object's transform, the lighting flag, the
// listener and the bay view applied, since each of these works on parts or lists that must exist
// by then.
void ObjectEntity::createSubEntities()
{
    arch::Object* object = getObject();
    // -1 marks an entity without an object; no model is loaded for it, so unless meshes were
    // already there the loops below have nothing to do.
    const int32_t constraintType = object ? int32_t(object->constraintType()) : -1;

    mSceneNode = std::make_unique<engine3D::SceneNode>();
    setSceneNode(mSceneNode.get());
    setSelectable(isOnCurrentStorey());

    if (object)
        loadModelMeshes(object->typeName(), mModelMeshes);
    // Must come before the parts are made: their renderables take the vertex data of mMeshes,
    // which for some types are copies and not the model's own meshes.
    takeMeshes(constraintType);
    // Each call appends one slot list, so mSubMeshParts[i] belongs to mMeshes[i].
    // meshesDirtyBinding walks both with the same index and relies on this.
    for (const engine3D::Mesh* mesh : mMeshes)
        createMeshParts(*mesh, constraintType);

    mPositionNode = std::make_unique<engine3D::SceneNode>();
    if (const ArchitectureSite* site = architectureSite())
        site->sceneNode()->addChild(mPositionNode.get());

    // The entity starts listening only further down, so the object's current transform is passed
    // in by hand once.
    if (object)
        objectChanged(object, object->transform());
    // Boolean volumes are not in this list and so do not get the flag; openings made later set it
    // themselves in createOpeningSubEntity.
    for (SubEntity* part : mDrawnSubEntities)
        part->setFlag1(true);
    if (object)
    {
        object->addListener(this);
        mListenedObject = object;
    }
    // Comes last because createBayView also sets the visibility of the plan symbols that
    // createMeshParts has collected.
    if (constraintType == arch::ConstraintTypeWall)
        createBayView();
}

// Roofs, chimneys and dormers get meshes of their own because meshesDirtyBinding writes cut
// geometry into them. Written into shared meshes, the cuts would end up in the model geometry from
// which each rebuild starts again. The type list must agree with showsOwnCopies in the rebuild.
void ObjectEntity::takeMeshes(int32_t constraintType)
{
    const bool ownCopies = constraintType == arch::ConstraintTypeRoof ||
                           constraintType == arch::eConstraintTypeChimney ||
                           constraintType == arch::eConstraintTypeDormer;
    if (!ownCopies)
    {
        mMeshes = mModelMeshes;
        return;
    }
    mMeshes.reserve(mModelMeshes.size());
    mMeshCopies.reserve(mModelMeshes.size());
    for (const engine3D::Mesh* mesh : mModelMeshes)
    {
        // mMeshCopies owns the copy while mMeshes holds a plain pointer to it, so the two must be
        // emptied together.
        mMeshCopies.push_back(mesh->copy());
        mMeshes.push_back(mMeshCopies.back().get());
    }
}

// Makes one renderable and one slot per sub-mesh. The kind comes from the mesh name, so all
// sub-meshes of a mesh take the same branch below. Settings of the renderable are made for each
// sub-mesh, while settings of the part and its list entries are made only when the part is new.
void ObjectEntity::createMeshParts(const engine3D::Mesh& mesh, int32_t constraintType)
{
    const int kind = meshPartKind(mesh.getName());
    const bool boolean = isBooleanPartKind(kind);
    const bool topView = isTopViewPartKind(kind);
    const bool bayTopView = isBayTopViewPartKind(kind);
    // Added even for a mesh without sub-meshes, so that the outer index stays in step with
    // mMeshes.
    mSubMeshParts.emplace_back();
    std::vector<SubMeshPart>& slots = mSubMeshParts.back();
    slots.reserve(mesh.getSubMeshes().size());
    for (const engine3D::SubMesh* subMesh : mesh.getSubMeshes())
    {
        // Joining the names with an underscore can give one name for two different pairs: "a_b"
        // with "c" and "a" with "b_c" both become "a_b_c".
        const std::string name = mesh.getName() + "_" + subMesh->getName();
        const std::shared_ptr<engine3D::Material> meshMaterial = subMesh->getMaterial();
        auto* renderable = new engine3D::Renderable(name);
        // With false the vertex data stays owned by the mesh; true is passed where a newly
        // created, released buffer is handed over.
        renderable->setVertexData(subMesh->getVertexData(), false);
        if (meshMaterial)
            renderable->setMaterial(meshMaterial);
        // A name made again by a later sub-mesh (or mesh) of the model joins
        // the part already made: a second part under the name would delete
        // the first while the part lists still point to it.
        const auto existing = subEntities().find(name);
        const bool joined = existing != subEntities().end();
        if (joined)
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Object model part \"%s\" is named twice: both sub-meshes are drawn by one part",
                           name.c_str());
        SubEntity* part = joined ? existing->second.get() : createSubEntity(name);
        part->addRenderable(renderable);
        // A joined sub-mesh gets a slot too, with the shared part but its own renderable, so slot
        // j still matches sub-mesh j. The extra pieces stay empty until showSubMeshStream has to
        // split a stream.
        slots.push_back(SubMeshPart{part, renderable, {}});
        if (!joined)
        {
            part->setFlag3(true);
            part->setDefaultMaterial(meshMaterial);
            // The values are copied into the part's material before setUpPlanSymbol runs, which
            // then puts its own shader and line width over them. In the other order the copy would
            // undo the symbol's settings.
            if (const std::shared_ptr<engine3D::Material>& defaults = part->defaultMaterial())
                part->material()->copy(*defaults);
        }

        if (boolean)
        {
            // The volume is never drawn from here: its renderable is hidden, yet the part stays
            // pickable and is listed among the 3D parts.
            renderable->setScene(currentArchitectureScene());
            renderable->setRenderFlags(kLayerElements);
            renderable->setVisible(false);
            renderable->cullFaceEnabled = false;
            // The part was entered in its lists when it was first made; a second entry would make
            // every loop over them handle it twice.
            if (joined)
                continue;
            part->setPickable(true);
            // Puts the volume's first vertex on the wall's centre plane.
            if (constraintType == arch::ConstraintTypeWall)
                part->transform.set(math::Transform3(math::Vector3<float>(0.0f, -firstVertexY(*part), 0.0f),
                                                     math::Quaternion::IDENTITY, math::Vector3<float>(1.0f)));
            mSubEntities3D.push_back(part);
            mBooleanSubEntities.push_back(part);
        }
        else if (topView || bayTopView)
        {
            // Runs before the joined check so that the second renderable of a shared part also
            // gets its scene, layer and transform setting.
            setUpPlanSymbol(*part, *renderable, bayTopView);
            if (joined)
                continue;
            // A bay top view is never picked: the opening's own parts are.
            if (topView)
                part->setPickable(true);
            (topView ? mTopViewSubEntities : mBayTopViewSubEntities).push_back(part);
            // Plan symbols are drawn parts but not 3D parts, so mSubEntities3D does not get them.
            mDrawnSubEntities.push_back(part);
        }
        else
        {
            renderable->setScene(currentArchitectureScene());
            renderable->setRenderFlags(kLayerElements);
            if (joined)
                continue;
            part->setPickable(true);
            mSubEntities3D.push_back(part);
            mDrawnSubEntities.push_back(part);
        }
    }
}

// Makes only the part and its plain white material. It has no renderable yet;
// bayViewSubEntityDirtyBinding adds the quad the first time it runs in 2D mode for a wall opening.
void ObjectEntity::createBayView()
{
    mBayViewSubEntity = createSubEntity("bayView");
    engine3D::Material& material = *mBayViewSubEntity->material();
    material.setShaderProgram("DiffuseColor");
    material.setDiffuseColor(1.0f, 1.0f, 1.0f, 1.0f);
    mBayViewSubEntity->setPickable(true);
    const arch::Object* object = getObject();
    const bool shown = object && object->isVisible() && currentEditionMode() == eEditionModeState2D;
    for (SubEntity* part : mTopViewSubEntities)
        part->setVisible(shown);
    for (SubEntity* part : mBayTopViewSubEntities)
        part->setVisible(shown);
    mBayViewSubEntity->setVisible(shown);
}

// Lays a flat quad over the opening, as long as its plan symbols and as wide as the wall. Outside
// 2D mode, or without the part or a wall object, it returns the new count and leaves the earlier
// quad as it was.
uint32_t ObjectEntity::bayViewSubEntityDirtyBinding()
{
    const uint32_t count = nextCount(mBayViewSubEntityDirty);
    const EEditionModeState mode = currentEditionMode();
    const arch::Object* object = getObject();
    if (mode != eEditionModeState2D || !mBayViewSubEntity || !object ||
        object->constraintType() != arch::ConstraintTypeWall)
        return count;

    // Only the x range of this box is used: the union of the top view symbols, or the object's
    // local box when there are none.
    math::AABB3 box;
    if (mTopViewSubEntities.empty())
        box = object->localBox();
    for (SubEntity* part : mTopViewSubEntities)
    {
        // The part's box is brought up to date first, since the symbol may have changed since it
        // was last computed.
        part->updateBoundingBox();
        box.merge(part->boundingBox());
    }

    // The height is the top of the highest wall chunk, or the object's own top without one. A
    // chunk at altitude 0 with height 2.5 puts the quad at 2.51 after the lift.
    const arch::Wall* wall = object->getAttachedWall();
    float z = 0.0f;
    if (const arch::Wall* top = wall ? wall->getTopMostWallChunk(true) : nullptr)
        z = top->getAltitude() + top->getHeight();
    else
        z = object->transform().position.z + object->getWorldHeight();
    z += kBayViewLift;
    // The wall's left thickness is taken as it is, whereas the default thickness is a full width
    // and is halved: 0.2 gives y from -0.1 to 0.1. With neither a wall nor an architecture the
    // width stays 0.
    float halfWidth = 0.0f;
    if (wall)
        halfWidth = wall->getThickness(arch::eWallSideLeft);
    else if (const arch::Architecture* architecture = object->architecture())
        halfWidth = architecture->defaultWallThickness() * 0.5f;

    engine3D::DynamicStorage storage;
    storage.begin(engine3D::kPrimitiveModeTriangles, 6, false, true, false);
    // The corners run counter-clockwise seen from above, and the texture's u follows x while its v
    // follows y.
    storage.addTexturedQuad({math::Vector3<float>(box.minimum.x, halfWidth, z),
                             math::Vector3<float>(box.minimum.x, -halfWidth, z),
                             math::Vector3<float>(box.maximum.x, -halfWidth, z),
                             math::Vector3<float>(box.maximum.x, halfWidth, z)},
                            {math::Vector2<float>(0.0f, 1.0f), math::Vector2<float>(0.0f, 0.0f),
                             math::Vector2<float>(1.0f, 0.0f), math::Vector2<float>(1.0f, 1.0f)});
    engine3D::Renderable* renderable = mBayViewSubEntity->renderable(0);
    if (renderable && renderable->getVertexData())
    {
        // Later runs refill the same buffer, so scene, layer and render order need setting only
        // when the renderable is made.
        storage.updateVertexData(*renderable->getVertexData());
        renderable->updateAABB();
        mBayViewSubEntity->refreshRenderable(0);
    }
    else
    {
        renderable = new engine3D::Renderable("bayView");
        renderable->setVertexData(storage.createVertexData(false, true, true).release(), true);
        mBayViewSubEntity->addRenderable(renderable);
        renderable->setScene(currentArchitectureScene());
        renderable->setRenderFlags(kLayerPlan);
        renderable->renderOrder = kBayViewRenderOrder;
    }
    mBayViewSubEntity->setPickable(true);
    return count;
}

// Shows a stream of any length through one slot: the first run goes into the sub-mesh's own vertex
// data, run n into pieces[n - 1]. Pieces are reused, added or deleted until their number fits the
// stream.
void ObjectEntity::showSubMeshStream(SubMeshPart& slot, engine3D::VertexData& own,
                                     const engine3D::DynamicStorage& stream)
{
    thread_local engine3D::DynamicStorage run;
    const uint32_t total = stream.getVertexCount();
    // Rounds up: if a run held 9 vertices, 21 would give (21 + 8) / 9 = 3 runs of 9, 9 and 3. An
    // empty stream still counts as one run, so the own data is updated and old geometry does not
    // stay.
    const size_t runCount = total <= kRunLength ? 1 : (total + kRunLength - 1) / kRunLength;
    // Returns the one shared buffer, which the next call overwrites, so each run must be uploaded
    // before another is taken.
    const auto takeRun = [&stream, total](size_t index) -> const engine3D::DynamicStorage& {
        const uint32_t first = uint32_t(index) * kRunLength;
        const engine3D::VertexFormat& format = *stream.getFormat();
        run.setVertexCount(0);
        run.begin(stream.getMode(), kRunLength, format.hasAttribute(engine3D::eVertexAttributeNormal),
                  format.hasAttribute(engine3D::eVertexAttributeTexCoord0),
                  format.hasAttribute(engine3D::eVertexAttributeTangent));
        // The last run may be shorter, hence the minimum; copying past the total would read beyond
        // the stream.
        stream.copyVerticesTo(first, std::min(kRunLength, total - first), run, 0);
        return run;
    };

    // A stream that fits is uploaded directly, without a copy through the run buffer.
    uploadStream(runCount == 1 ? stream : takeRun(0), own);
    if (slot.renderable)
        slot.renderable->updateAABB();
    const engine3D::Renderable* base = slot.renderable;
    for (size_t index = 1; index < runCount; ++index)
    {
        const engine3D::DynamicStorage& piece = takeRun(index);
        if (index - 1 < slot.pieces.size())
        {
            engine3D::Renderable* renderable = slot.pieces[index - 1];
            uploadStream(piece, *renderable->getVertexData());
            renderable->updateAABB();
            continue;
        }
        auto* renderable = new engine3D::Renderable(slot.part->name());
        renderable->setVertexData(piece.createVertexData(false, own.hasGL(), true).release(), true);
        slot.part->addRenderable(renderable);
        if (base)
        {
            // The piece takes over the drawing settings of the first run, so that the split does
            // not show. Materials are not set here; meshesDirtyBinding has them applied again to
            // all parts after the rebuild.
            renderable->inheritTransform.set(base->inheritTransform.value());
            renderable->cullFaceEnabled = base->cullFaceEnabled;
            renderable->renderOrder = base->renderOrder;
            renderable->setScene(base->getScene());
            renderable->setRenderFlags(base->getRenderFlags());
        }
        slot.pieces.push_back(renderable);
    }
    // With two pieces left from an earlier three-run stream and one run now, 2 + 1 > 1 and 1 + 1 >
    // 1 remove both, and 0 + 1 > 1 ends the loop.
    while (slot.pieces.size() + 1 > runCount)
    {
        engine3D::Renderable* spare = slot.pieces.back();
        slot.pieces.pop_back();
        // Taken off the part before it is deleted, so the part does not keep a pointer to freed
        // memory.
        slot.part->removeRenderable(spare);
        delete spare;
    }
    slot.part->refreshRenderable(0);
}

// Called before a rebuild makes its openings anew. Without it the old names would still be taken,
// and createOpeningSubEntity would refuse the new parts.
void ObjectEntity::removeOpeningSubEntities()
{
    for (SubEntity* part : mOpeningSubEntities)
    {
        // The part lists hold plain pointers, so the part has to leave both of them before it is
        // destroyed.
        mSubEntities3D.erase(std::remove(mSubEntities3D.begin(), mSubEntities3D.end(), part), mSubEntities3D.end());
        mDrawnSubEntities.erase(std::remove(mDrawnSubEntities.begin(), mDrawnSubEntities.end(), part),
                                mDrawnSubEntities.end());
        part->clearRenderables();
        destroySubEntity(part);
    }
    mOpeningSubEntities.clear();
}

// Makes the part that closes one roof window's cut. It returns null, with nothing created, when
// the name is already in use.
SubEntity* ObjectEntity::createOpeningSubEntity(const std::string& name, const engine3D::DynamicStorage& stream)
{
    if (subEntities().count(name) != 0)
    {
        // Made again under the name, the part already there would be deleted
        // while the part lists still point to it.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Object part \"%s\" already exists: the cut it names is left open", name.c_str());
        return nullptr;
    }
    auto* renderable = new engine3D::Renderable(name);
    renderable->setVertexData(stream.createVertexData(true, true, true).release(), true);
    renderable->setScene(currentArchitectureScene());
    renderable->setRenderFlags(kLayerElements);
    SubEntity* part = createSubEntity(name);
    part->addRenderable(renderable);
    // Lit like the object's other drawn parts, which all carry flag 1.
    part->setFlag1(true);
    part->setFlag3(true);
    part->setPickable(true);
    mSubEntities3D.push_back(part);
    mDrawnSubEntities.push_back(part);
    // This list is how the next rebuild finds the part; a part entered in any further list here
    // must also be taken out of it in removeOpeningSubEntities.
    mOpeningSubEntities.push_back(part);
    return part;
}

// The print parts: the parts of the printable model, kept in the
// element-level part list, which the print preview shows and the
// printable-model export reads.
bool ObjectEntity::setSubEntityMaterial(const std::string& group, const std::string& path)
{
    // Only the path is compared, not the group. When the list is empty the model is loaded again
    // even for the same path.
    if (!mSubEntityList.empty() && path == mPrintModelPath)
        return true;
    engine3D::MeshManager* manager = engine3D::MeshManager::getInstance();
    // Loading comes before anything is destroyed, so a failed load leaves the previous print parts
    // and their path in place.
    std::vector<engine3D::Mesh*> meshes;
    if (!manager || !manager->load(group, path, meshes))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Printable model \"%s\" cannot be loaded", path.c_str());
        return false;
    }

    // The old print parts go before the new names are checked; otherwise a new model that uses the
    // same names would lose those parts as duplicates.
    for (SubEntity* part : mSubEntityList)
        destroySubEntity(part);
    mSubEntityList.clear();
    mPrintModelPath = path;
    for (const engine3D::Mesh* mesh : meshes)
        for (const engine3D::SubMesh* subMesh : mesh->getSubMeshes())
        {
            const std::string name = mesh->getName() + "_" + subMesh->getName();
            // A name the model's own parts (or an earlier print part) use would
            // replace that part while its lists still point to it.
            if (subEntities().count(name) != 0)
            {
                utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                               "Printable model \"%s\": part \"%s\" is named twice, the second is left out",
                               path.c_str(), name.c_str());
                continue;
            }
            const std::shared_ptr<engine3D::Material> meshMaterial = subMesh->getMaterial();
            auto* renderable = new engine3D::Renderable(name);
            // The mesh manager's vertex data keeps its CPU copy: the export
            // reads the vertices from there.
            renderable->setVertexData(subMesh->getVertexData(), false);
            if (meshMaterial)
                renderable->setMaterial(meshMaterial);
            renderable->setScene(currentArchitectureScene());
            renderable->setRenderFlags(kLayerElements);
            SubEntity* part = createSubEntity(name);
            part->addRenderable(renderable);
            part->setDefaultMaterial(meshMaterial);
            if (const std::shared_ptr<engine3D::Material>& defaults = part->defaultMaterial())
                part->material()->copy(*defaults);
            // Hidden until the visibility update finds the object printed.
            part->setVisible(false);
            // Print parts are kept in this list alone, not among the 3D or drawn parts, so code
            // that walks those lists does not reach them.
            mSubEntityList.push_back(part);
        }

    // The new parts take the object's materials and their visibility at the
    // next update; the white print map names them from now on.
    mMaterialNames.setDirty();
    // The value itself is not used: reading the property just marked dirty brings the names up to
    // date before they are applied.
    mMaterialNames.get();
    onMaterialNamesChanged();
    mVisibleDirty.setDirty();
    return true;
}

void ObjectEntity::clearPrintParts()
{
    for (SubEntity* part : mSubEntityList)
        destroySubEntity(part);
    mSubEntityList.clear();
    // The path is forgotten together with the parts, so mPrintModelPath does not name a model
    // whose parts are gone.
    mPrintModelPath.clear();
    mVisibleDirty.setDirty();
}

// Works out the material names afresh and applies them to the parts, as the end of
// setSubEntityMaterial does, but leaves visibility alone.
void ObjectEntity::reloadMaterials()
{
    mMaterialNames.setDirty();
    mMaterialNames.get();
    onMaterialNamesChanged();
}
} // namespace core
