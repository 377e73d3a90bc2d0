/*
 * Builds a catalogue object's drawable parts, passes lights on to them, refreshes their derived
 * state and takes everything down in dependency order. Derived values sit in lazily evaluated
 * properties, so work happens when they are read: the update step reads them in a fixed sequence,
 * while selecting or moving the object runs the transform step directly. The part lists hold plain
 * pointers to parts destroyed through the base entity, so they have to be emptied along with them.
 * Mesh loading, measuring and the boolean volumes share one path helper, and the wall side seen
 * comes from the wall's axis and the camera.
 */
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Object.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/ObjectBooleanManager.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Engine3D/Camera.h"
#include "Engine3D/Mesh.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Math/Constants.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"
#include "Utilities/VectorGrowth.h"

#include <algorithm>
#include <cmath>

namespace core
{
namespace
{
constexpr const char* kModelGroup = "default";
// Below this length a vector does not normalise.

// Divides the 2D vector by its length; a vector too short becomes zero.
void normaliseFlat(float& x, float& y)
{
    // The length is taken once, before x is overwritten; computing it again for y would use the
    // already divided x. For example (3, 4) has length 5 and becomes (0.6, 0.8).
    const float length = std::sqrt(x * x + y * y);
    x = length > math::LENGTH_THRESHOLD ? x / length : 0.0f;
    y = length > math::LENGTH_THRESHOLD ? y / length : 0.0f;
}
} // namespace

ObjectEntity::ObjectEntity(arch::Object* object, StoreyNode* storeyNode) : ElementEntity(object, storeyNode)
{
    // The parts come first: the meta-data step walks the drawn parts to find those without a
    // material entry, and would find none before they exist.
    createSubEntities();
    addSubEntityMetaDataKeys();
}

ObjectEntity::~ObjectEntity()
{
    // Open undo groups are closed while the parts and the object binding are still in place.
    // Passing false undoes a move in progress instead of keeping it as a step.
    cancelMaterialDrag();
    closeMoveCommandGroup(false);
    for (const auto& entry : subEntities())
    {
        // Lights and scenes are released while the parts still exist, as both are reached through
        // them.
        entry.second->clearLights();
        for (size_t index = 0; index < entry.second->renderableCount(); ++index)
            if (engine3D::Renderable* renderable = entry.second->renderable(index))
                renderable->setScene(nullptr);
    }
    // Null here means there is no object left to unregister from.
    if (mListenedObject)
        mListenedObject->removeListener(this);
    mListenedObject = nullptr;
    // The base lets go of the node before the owning pointer deletes it.
    setSceneNode(nullptr);
    mSceneNode.reset();
    // Left under the site's root node, the position node would pile up there
    // as objects come and go.
    mPositionNode.reset();
    // The parts draw the meshes' vertex data: they go before the copies.
    destroyAllSubEntities();
    // These lists do not own their parts, so after the destruction above they hold dangling
    // pointers until cleared.
    mSubEntityList.clear();
    mDrawnSubEntities.clear();
    mSubEntities3D.clear();
    mTopViewSubEntities.clear();
    mBayTopViewSubEntities.clear();
    mBooleanSubEntities.clear();
    mOpeningSubEntities.clear();
    mSubMeshParts.clear();
    mBayViewSubEntity = nullptr;
    // This list can point into the copies freed on the next line, so it is emptied first. The
    // model's shared meshes belong to the mesh manager and are only forgotten.
    mMeshes.clear();
    mMeshCopies.clear();
    mModelMeshes.clear();
}

// The loop walks the member list itself, so the call must not add or remove drawn parts.
template <typename Call>
void ObjectEntity::forEachDrawnSubEntity(Call&& call) const
{
    for (SubEntity* part : mDrawnSubEntities)
        call(*part);
}

void ObjectEntity::addLight(engine3D::Light* light)
{
    forEachDrawnSubEntity([light](SubEntity& part) { part.addLight(light); });
}

void ObjectEntity::removeLight(engine3D::Light* light)
{
    forEachDrawnSubEntity([light](SubEntity& part) { part.removeLight(light); });
}

void ObjectEntity::addSecondaryLight(engine3D::Light* light)
{
    forEachDrawnSubEntity([light](SubEntity& part) { part.addSecondaryLight(light); });
}

void ObjectEntity::removeSecondaryLight(engine3D::Light* light)
{
    forEachDrawnSubEntity([light](SubEntity& part) { part.removeSecondaryLight(light); });
}

void ObjectEntity::deselected()
{
    ElementEntity::deselected();
    mIsScaling.set(false);
}

void ObjectEntity::selected()
{
    ElementEntity::selected();
    // Run directly instead of through mTransform, so the nodes are placed even when the cached
    // transform counts as current.
    transformBinding();
    setHighlighted(true);
    if (Application* application = Application::instance())
        application->updateToolsForVisitorMode();
}

void ObjectEntity::updateApplicationEditionModeState(EEditionModeState state, float dt, int flags)
{
    utilities::ProfileScope profile("ObjectEntity::updateApplicationEditionModeState");
    // The selection flag first: the rendering state read below shows it.
    // Brought up to date after that read, a change of selection reached the
    // picture a frame late, and the plan, which draws only when asked, kept
    // a deselected object in the selection's shade.
    isSelected();
    // Each read runs its step again when its inputs changed.
    mAssignedLight.get();
    mMaterialNames.get();
    mMeshesDirty.get();
    mVisibleDirty.get();
    mTransform.get();
    mBayViewSubEntityDirty.get();
    mRenderingStateDirty.get();
    // The base step comes last and so works with the properties refreshed above.
    ElementEntity::updateApplicationEditionModeState(state, dt, flags);
}

void ObjectEntity::setElement(arch::Element* element)
{
    // Read before the base class replaces the binding, and used only for comparison. Binding the
    // same object again, or none, adds no entries.
    const arch::Object* previous = getObject();
    ElementEntity::setElement(element);
    const arch::Object* current = getObject();
    if (current && current != previous)
        addSubEntityMetaDataKeys();
}

void ObjectEntity::objectChanged(arch::Object*, const math::Transform3&)
{
    // The binding places the scene nodes; its value is not needed here.
    transformBinding();
}

arch::Object* ObjectEntity::getObject() const
{
    arch::Element* bound = element();
    return bound ? bound->asObject() : nullptr;
}

ObjectCotationEntity* ObjectEntity::getDistanceCotation(int kind) const
{
    // Only the four free-distance lines pass: kind 1, a size line, and 2, which is no kind at all,
    // give null, while 5 goes on to the scene manager.
    if (kind < 3 || kind > 6)
        return nullptr;
    const Application* application = Application::instance();
    const ISceneManager* scene = application ? application->sceneManager() : nullptr;
    return scene ? scene->objectCotationEntity(kind) : nullptr;
}

bool ObjectEntity::isBeingDragged() const
{
    const math::Vector3<float>& offset = dragOffset.get();
    // One axis away from FLT_MAX is enough to count as a move. Exact comparison works because the
    // idle value is stored, never computed.
    return offset.x != FLT_MAX || offset.y != FLT_MAX || offset.z != FLT_MAX;
}

std::string ObjectEntity::getModelPath(const std::string& catalogueId)
{
    // The id "chair" gives "Database/Models/chair.mod". Without a locator the relative path is
    // returned, so opening it depends on the working directory.
    const std::string relative = "Database/Models/" + catalogueId + ".mod";
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return locator ? locator->resolvePath(relative) : relative;
}

void ObjectEntity::loadModelMeshes(const std::string& catalogueId, std::vector<engine3D::Mesh*>& meshes)
{
    // A model that does not load leaves the list as it was; the mesh manager
    // has said why.
    if (engine3D::MeshManager* manager = engine3D::MeshManager::getInstance())
        manager->load(kModelGroup, getModelPath(catalogueId), meshes, false);
}

// Measures the model in its own space, so the scale of a placed object plays no part.
std::string ObjectEntity::computeLocatedDimensions(const std::string& catalogueId)
{
    std::vector<engine3D::Mesh*> meshes;
    loadModelMeshes(catalogueId, meshes);
    // Every mesh counts, whatever its name prefix, so boolean volumes and plan symbols can widen
    // the box too. Two meshes spanning 0 to 1 and 0.5 to 2 on x give a width of 2.
    math::AABB3 box;
    for (const engine3D::Mesh* mesh : meshes)
        box.merge(mesh->getAABB());
    // An empty box would measure minus infinity on every axis.
    if (box.isEmpty())
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Object \"%s\": its model has no meshes to measure",
                       catalogueId.c_str());
        return std::string();
    }
    const Localizer* localizer = Localizer::instance();
    if (!localizer)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Object \"%s\": no localizer to write its size",
                       catalogueId.c_str());
        return std::string();
    }
    return localizer->localizeObjectDimensions(box.size(), localizer->isInMeters());
}

const std::deque<Boolean3D>& ObjectEntity::getModelBooleans() const
{
    // Static because a reference is returned: the empty list has to outlive the call.
    static const ObjectBooleanManager::BooleanList kNone;
    ObjectBooleanManager* manager = ObjectBooleanManager::instance();
    const arch::Object* object = getObject();
    if (!manager || !object)
        return kNone;
    return manager->getBooleans(getModelPath(object->typeName()));
}

bool ObjectEntity::hasBooleanSubEntity(const SubEntity* subEntity) const
{
    // Compares addresses without reading through the pointer.
    return std::find(mBooleanSubEntities.begin(), mBooleanSubEntities.end(), subEntity) != mBooleanSubEntities.end();
}

void ObjectEntity::appendChildObjectEntities(std::vector<ObjectEntity*>& entities) const
{
    const arch::Object* object = getObject();
    if (!object)
        return;
    const std::vector<arch::Object*>& children = object->getChildObjects();
    utilities::reserveForAppend(entities, children.size());
    for (const arch::Object* child : children)
    {
        // The cast is unchecked and relies on a child's entity being an ElementEntity. A null is
        // still appended, so the new entries stay in step with the children.
        auto* entity = static_cast<ElementEntity*>(child->getEntity());
        entities.push_back(entity ? entity->asObjectEntity() : nullptr);
    }
}

arch::EWallSide ObjectEntity::attachedWallSideSeenBinding()
{
    // The stored value is read without evaluating the property, since get() would re-enter this
    // binding. An object that is not wall-mounted, or has no wall at the moment, thus keeps its
    // last side, or left if there was none.
    const arch::EWallSide previous =
        mAttachedWallSideSeen.isNeverEvaluated() ? arch::eWallSideLeft : mAttachedWallSideSeen.cachedValue();
    const arch::Object* object = getObject();
    if (!object || object->constraintType() != arch::ConstraintTypeWall)
        return previous;
    const arch::Wall* wall = object->getAttachedWall();
    if (!wall)
        return previous;

    const math::Segment2<float> axis = wall->getSegment();
    float dx = axis.end.x - axis.start.x;
    float dy = axis.end.y - axis.start.y;
    normaliseFlat(dx, dy);
    // The quarter turn to the left is computed, not assumed: its cosine is
    // not quite 0.
    const float quarterTurn = 1.5707964f;
    const float nx = dx * std::cos(quarterTurn) - dy * std::sin(quarterTurn);
    const float ny = dx * std::sin(quarterTurn) + dy * std::cos(quarterTurn);

    const engine3D::SceneNode* node = sceneNode.get();
    // A missing node or camera is replaced by the world origin, so a side is still chosen.
    const math::Vector3<float> position = node ? node->worldTransform.get().position : math::Vector3<float>(0.0f);
    const CameraManager* cameras = CameraManager::instance();
    engine3D::Camera* camera = cameras ? cameras->currentCamera() : nullptr;
    const math::Vector3<float> eye = camera ? camera->worldTransform.get().position : math::Vector3<float>(0.0f);
    // Points from the eye to the object. Scaling to unit length in 3D first makes the flat
    // threshold below test how steep the view is, not how far away the camera stands.
    math::Vector3<float> v = position - eye;
    const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = distance >= math::LENGTH_THRESHOLD ? v * (1.0f / distance) : math::Vector3<float>(0.0f);
    float vx = v.x;
    float vy = v.y;
    normaliseFlat(vx, vy);
    // The normal points left of the axis, so looking along it means standing on the right. For a
    // wall from (0, 0) to (4, 0) the normal is about (0, 1); an eye at (2, -5) looking at (2, 0)
    // gives +1, the right side, and an eye at (2, 5) gives -1, the left. A view straight down or a
    // wall of no length gives 0, which counts as right.
    return vx * nx + vy * ny >= 0.0f ? arch::eWallSideRight : arch::eWallSideLeft;
}
} // namespace core
