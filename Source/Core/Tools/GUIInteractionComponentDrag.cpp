// The catalogue's drags over the 3D view: objects, copied objects and
// materials.
#include "Core/Tools/GUIInteractionComponent.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/ContextualMenuInterface.h"
#include "Core/Scene/ObjectGrips.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Scene/TranslateGrip.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Tools/MaterialFileNames.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/Tool.h"
#include "Core/Tools/ToolManager.h"
#include "Core/Tools/TracerGesture.h"
#include "Core/Trophies/Trophies.h"
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/MaterialOverlaySuffix.h"
#include "Engine3D/Texture.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/UndoCommandGroup.h"

#include <cmath>
#include <map>
#include <vector>

namespace core
{
namespace
{
// Shared by object and copy drags; a material drag opens no group of its own here.
const char* const kDragGroupLabel = "GUIInteractionComponent::dragEntered Object";

// The drag kinds, by the data type's prefix.
bool isObjectDrag(const std::string& dataType)
{
    return dataType == "Object";
}
bool isCopyDrag(const std::string& dataType)
{
    // Compares the first ten characters only, so a longer type with this start passes too.
    // "Object" has six, compares as different and stays with isObjectDrag(), which wants an exact
    // match, so no type belongs to both kinds.
    return dataType.compare(0, 10, "ObjectCopy") == 0;
}
bool isMaterialDrag(const std::string& dataType)
{
    // Matches "Material" and "MaterialOverlay" alike; copyImportedMaterial() tells the two apart
    // from the full type.
    return dataType.compare(0, 8, "Material") == 0;
}

// Counted once per material drop.
const char* const kMaterialTrophies[] = {"artiste_experimente", "artiste_operationnelle", "decorateur_doue",
                                         "designer_debutant",   "designer_implique",      "doigt_en_or"};
// Counted once per object drop, joineries left out.
const char* const kObjectTrophies[] = {"amateur_dobjets",           "cest_un_appartement_luxueux",
                                       "collectionneur",            "maitre_decorateur",
                                       "premiere_pierre_a_ledifice", "super_decorateur_dinterieur"};

bool idContains(const std::string& text, const char* part)
{
    // Case counts, and the part may stand anywhere in the text.
    return text.find(part) != std::string::npos;
}

// A category of objects and the trophies one more object of it may raise.
struct ObjectCategory
{
    // A plain function pointer, so the lambdas in the table below must capture nothing.
    bool (*holds)(const ObjectInformation& object);
    std::vector<const char*> trophies;
};

const std::vector<ObjectCategory>& objectCategories()
{
    // Built on the first call and shared from then on. One object may satisfy several categories,
    // and countDroppedObject() pairs its counts with these entries by index.
    static const std::vector<ObjectCategory> categories = {
        {[](const ObjectInformation& o) { return idContains(o.id, "baignoire") || idContains(o.id, "douche"); },
         {"cest_du_propre"}},
        {[](const ObjectInformation& o) { return idContains(o.id, "colonne"); }, {"colisee"}},
        {[](const ObjectInformation& o) { return o.hasTag("chaise") || idContains(o.id, "chaise_"); },
         {"famille_nombreuse"}},
        {[](const ObjectInformation& o) { return o.hasTag("mirroir"); }, {"galerie_des_glaces"}},
        {[](const ObjectInformation& o) { return idContains(o.id, "chat"); },
         {"il_va_nous_falloir_des_chatieres", "je_hais_les_lundis"}},
        {[](const ObjectInformation& o) { return o.furnishingId() == "Vegetations"; }, {"la_vegetation"}},
        {[](const ObjectInformation& o) { return idContains(o.id, "indu_") || o.hasTag("industriel"); },
         {"le_meme_style_industriel"}},
        {[](const ObjectInformation& o) { return o.hasTag("instrument"); }, {"musicien"}},
        {[](const ObjectInformation& o) { return o.furnishingId() == "Geometries"; }, {"pythagore"}},
        {[](const ObjectInformation& o) { return o.hasTag("sport"); }, {"sportif_du_dimanche"}},
        {[](const ObjectInformation& o) { return o.hasTag("meublecuisine"); }, {"top_chef"}},
        {[](const ObjectInformation& o) { return idContains(o.id, "scan_") || o.hasTag("scandinave"); },
         {"scandinavian"}},
    };
    return categories;
}

SelectionTool* dragSelectionTool()
{
    ToolManager* tools = ToolManager::instance();
    return tools ? tools->selectionTool() : nullptr;
}

// The drag-entity calls take the pointer position as two floats.
struct DragPosition
{
    explicit DragPosition(const engine3D::GUIDragAndDropEvent& event)
        : xy{float(event.position().x), float(event.position().y)}
    {
    }
    // Lives as long as the DragPosition, so callers keep one in a local variable while they pass
    // this array on.
    float xy[2];
};

// Adds the file to the archive; the text is logged on failure.
void addFileToArchive(const std::string& archive, const std::string& entry, const std::string& path,
                      const char* failure)
{
    // The whole file is read into memory first. If reading fails nothing is added, and in both
    // failures the drag simply goes on after the log entry.
    std::string contents;
    if (!platform::FileHelper::readFile(path, contents) ||
        !platform::FileHelper::addStringToArchive(archive, entry, contents, true, true))
        utilities::log(eLogLevelError, __FILE__, __LINE__, failure);
}
} // namespace

void GUIInteractionComponent::dragEntered(engine3D::GUIDragAndDropEvent* event)
{
    if (!event)
        return;
    // A drag that never ended (no exit, no drop) goes first: its objects
    // and its group must not outlive it.
    if (mDragCommandGroup || mDraggedEntity || mHoveredSubEntity)
        abortDrag();
    // Comes after abortDrag(), which stops following, and before an object is created, so that
    // entityRemoved() can clear the drag's pointers from the start.
    followCurrentStorey();
    if (CameraManager* camera = CameraManager::instance())
    {
        // Edge panning starts here, is fed by dragMoved() and ends in dropped() or dragExited().
        camera->setEdgePanHold(true);
        camera->updateEdgePan(event->position().x, event->position().y, false, false);
    }
    // The three kinds exclude one another. A material's record is checked for null here, an
    // object's in objectDragEntered(), and a copy takes its objects from the contextual menu
    // instead.
    const std::string& dataType = event->data().dataType;
    if (isObjectDrag(dataType))
        objectDragEntered(event);
    else if (isCopyDrag(dataType))
        copyDragEntered(event);
    else if (isMaterialDrag(dataType) && event->data().data)
        copyImportedMaterial(*static_cast<const MaterialInformation*>(event->data().data), dataType);
    requestRepaint();
}

void GUIInteractionComponent::objectDragEntered(engine3D::GUIDragAndDropEvent* event)
{
    // The event's data pointer carries no type of its own; the data type "Object" is what makes
    // this cast right.
    const auto* record = static_cast<const ObjectInformation*>(event->data().data);
    Application* application = Application::instance();
    if (!record || !application)
        return;
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = record->id;
    snapshot.constraintType = static_cast<arch::EConstraintType>(record->constraintType);
    // In 3D the object faces the viewer: it turns with the camera by whole
    // quarter turns.
    if (application->getEditionModeState() != eEditionModeState2D)
    {
        if (CameraManager* camera = CameraManager::instance())
        {
            const float quarter = 1.5707964f;
            // A yaw of 2.0 gives 2.0 / 1.5708 = 1.27, rounded to 1, so the object turns by 1.5708;
            // a yaw of 2.5 gives 1.59, rounded to 2, so it turns by 3.1416.
            const float turns = std::round(camera->getPerspectiveYaw() / quarter);
            snapshot.transform.rotation =
                math::Quaternion::fromAxisAngle(math::Vector3<float>(0.0f, 0.0f, 1.0f), turns * quarter);
        }
    }
    else if (record->sillHeight > 0.0f)
    {
        // In the plan no pointer tells a height: the object starts held by
        // the ground at its sill, and the drag, which measures the height
        // from the surface the object was held by at the press, keeps it
        // there on every floor and wall it meets. Without it a window put
        // down in the plan stood on the floor.
        snapshot.transform.position.z = record->sillHeight;
        arch::ShallowObjectConstraint2 ground;
        ground.surfaceId = "Ground";
        // The record and the object must start from the same place: with a sill height of 0.9 both
        // have z at 0.9. createDraggedObject() hands the record to the object once it exists.
        ground.transform = snapshot.transform;
        snapshot.constraints2 = {ground};
    }
    // Opened before the object is made, so that cancelling the group takes the creation back as
    // well.
    mDragCommandGroup = application->beginCommandGroup(kDragGroupLabel, false);
    ObjectEntity* entity = createDraggedObject(snapshot, true);
    // The group stays open on this return. The drop, the exit or the next dragEntered() closes it.
    if (!entity || !mPickedSubEntity)
        return;
    ToolManager* tools = ToolManager::instance();
    SelectionTool* selection = dragSelectionTool();
    // Only a current selection tool starts the drag. Otherwise mDragTool stays null and
    // dragMoved() passes no moves on, though the object exists until the drop or exit decides
    // about it.
    if (tools && selection && tools->currentTool() == selection)
    {
        mDragTool = selection;
        selection->startObjectDrag(event, mPickedSubEntity);
    }
}

void GUIInteractionComponent::copyDragEntered(engine3D::GUIDragAndDropEvent* event)
{
    Application* application = Application::instance();
    const ContextualMenuInterface* menu = ContextualMenuInterface::instance();
    SelectionTool* selection = dragSelectionTool();
    if (!application || !menu)
        return;
    mDragCommandGroup = application->beginCommandGroup(kDragGroupLabel, false);
    // Cleared once for the whole set, because the copies below are added to the selection one by
    // one.
    if (selection)
        selection->clearSelection();
    // A local list, since createDraggedObject() takes its snapshot by non-const reference and may
    // have it changed.
    std::vector<arch::ObjectSnapshot> copies = menu->getCopiedObjects();
    // Matched to the copies by index. With three copies and two entries, the third copy gets no
    // metadata set here.
    const std::vector<arch::Object::MetaData> materialNames = menu->getCopiedMaterialNames();
    for (size_t index = 0; index < copies.size(); ++index)
    {
        // Passing false keeps the earlier copies selected, so they are dragged together.
        // Successful calls overwrite mDraggedEntity, which therefore ends up as the last copy
        // made.
        ObjectEntity* entity = createDraggedObject(copies[index], false);
        arch::Object* object = entity ? entity->getObject() : nullptr;
        if (object && index < materialNames.size())
            object->setMetaData(materialNames[index], false);
    }
    // The selection tool drags the copies, whatever tool is current.
    if (selection && mDraggedEntity)
    {
        mDragTool = selection;
        // mPickedSubEntity is the move grip's handle found for the last copy; the other copies
        // move through the selection.
        selection->startObjectDrag(event, mPickedSubEntity);
    }
}

ObjectEntity* GUIInteractionComponent::createDraggedObject(arch::ObjectSnapshot& snapshot, bool clearSelection)
{
    ArchitectureSite* site = TracerGesture::currentSite();
    StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    // A missing site or storey ends the same way as a refused object: null is returned and
    // mDraggedEntity keeps its former value.
    arch::Object* object = node ? node->createObject(snapshot, true) : nullptr;
    if (!object)
        return nullptr;
    // The snapshot's own records: a catalogue object's are the defaults, a
    // copy's those of the copied object.
    object->setConstraint(snapshot.constraint);
    object->setConstraints2(snapshot.constraints2);
    // Set before the grip is looked up, so a drop or exit can still deal with the object when
    // there is no grip to drag it by.
    mDraggedEntity = site->getObjectEntity(object);
    // An offset measured for an earlier object would throw this one to a wrong place.
    // onCameraMoved() does nothing until dragMoved() has measured a new one.
    mHasCameraOffset = false;
    if (!mDraggedEntity)
        return nullptr;

    // The new object is grabbed by its move grip's main handle, which sorts
    // before the overlay.
    SceneManager* scene = SceneManager::instance();
    SceneManager::ObjectGrips* grips = scene ? scene->objectGrips() : nullptr;
    TranslateGrip* grip = grips ? grips->translateGrip() : nullptr;
    // Borrowed from the grip, which owns its handles. It is null when the grip is missing or has
    // no parts; the object then exists but cannot be dragged.
    mPickedSubEntity = grip && !grip->subEntities().empty() ? grip->subEntities().begin()->second.get() : nullptr;
    if (!mPickedSubEntity)
        return mDraggedEntity;
    // Stays set for the whole drag; closeDragCommandGroup() resets it.
    grip->setDraggedIn(true);
    if (SelectionTool* selection = dragSelectionTool())
        selection->selectionModel().selectElement(mDraggedEntity, clearSelection);
    if (Application* application = Application::instance())
        grips->updateApplicationEditionModeState(application->getEditionModeState(), 0.0f, 0);
    return mDraggedEntity;
}

void GUIInteractionComponent::copyImportedMaterial(const MaterialInformation& record, const std::string& dataType)
{
    Application* application = Application::instance();
    const bool plain = !record.imported && dataType == "Material";
    const bool overlay = !plain && dataType == "MaterialOverlay";
    // A new material for each drag, because dragMaterial() hands out the shared pointer: loading
    // into the old object would change it for a holder of the earlier one.
    mDragMaterial = std::make_shared<engine3D::Material>();
    engine3D::MaterialManager* materials = engine3D::MaterialManager::getInstance();

    // The colour runs from 0 to 255 and starts as the record's own; an overlay drag replaces it
    // with the application's current one.
    float color[3] = {record.overlayColor[0], record.overlayColor[1], record.overlayColor[2]};
    int pictures[2] = {int(record.overlayColorIndexes[0]), int(record.overlayColorIndexes[1])};
    // Once an overlay drag has taken the application's colour, the test for -1 below is skipped,
    // so a record without a colour of its own is tinted all the same.
    if (overlay && application)
    {
        for (int c = 0; c < 3; ++c)
            color[c] = application->overlayColorValue()[size_t(c)];
        pictures[0] = application->overlayColorPictures()[0];
        pictures[1] = application->overlayColorPictures()[1];
    }
    else if (pictures[0] == -1)
    {
        // A material without a colour: its own file.
        mDragMaterialName = record.id;
        // An empty name marks a failed load. isMaterialLoaded() reads it, and the rest of the drag
        // then shows and applies no material.
        if (!materials->getMaterial(record.materialFileName(), mDragMaterial))
            mDragMaterial->setName(std::string());
        // A material used from its own file is not copied into the project.
        return;
    }

    // The suffix gives one material a separate name for each colour and picture pair. The same
    // name serves to load it, to name its archive entry and to find the user's file.
    const std::string name =
        record.id + engine3D::MaterialOverlaySuffix::format(color[0], color[1], color[2], pictures[0], pictures[1]);
    mDragMaterialName = name;
    if (!materials->getMaterial(name, mDragMaterial))
        mDragMaterial->setName(std::string());
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::required();
    // Missing paths give an empty archive name as well, so after the test below paths is not null
    // and can be used further down.
    const std::string archive = paths ? paths->getOpenProjectArchive() : std::string();
    if (!isMaterialLoaded() || archive.empty())
        return;

    // The project must carry what its material needs: an imported picture
    // and the overlay-coloured material file.
    if (mDragMaterial->hasTexture(0) && mDragMaterial->getTexture(0))
    {
        // The texture's name is its path, which is read from disk when the picture has to be
        // copied.
        const std::string path = mDragMaterial->getTexture(0)->getName();
        const std::string fileName = utilities::fileName(path);
        // Pictures from the program's own texture folder stay out of the project. A picture at
        // "photos/brick.jpg" goes in as "Textures/brick.jpg", provided its bare name passes the
        // check.
        if (path.find("Database/Textures/") == std::string::npos && MaterialFileNames::isPlainFileName(fileName))
            addFileToArchive(archive, "Textures/" + fileName, path, "Error copying imported texture to project");
    }
    // The name becomes part of an archive entry and of a path below, so one that is not a plain
    // file name ends the copying here.
    if (!MaterialFileNames::isPlainFileName(name))
        return;
    const std::string entry = "Materials/" + name + ".mat";
    // The factor is 1/255, so a channel of 128 becomes about 0.502. It must be set before save(),
    // or the stored file would lack the tint.
    mDragMaterial->setOverlayColor(color[0] * 0.003921569f, color[1] * 0.003921569f, color[2] * 0.003921569f);
    proto::engine3D::Material message;
    mDragMaterial->save(message);
    std::string bytes;
    // Bytes that could not be serialised are not written; both failures share the one log message.
    if (!message.SerializeToString(&bytes) ||
        !platform::FileHelper::addStringToArchive(archive, entry, bytes, true, true))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Error copying imported material to project");
    // A file of the same name in the user's materials folder is added under the same entry, after
    // the saved version above.
    const std::string userFile = paths->getMaterialsFolder() + "/" + name + ".mat";
    if (!paths->getMaterialsFolder().empty() && platform::FileHelper::fileExists(userFile))
        addFileToArchive(archive, entry, userFile, "Error");
}

bool GUIInteractionComponent::isMaterialLoaded() const
{
    // A material object exists from the constructor on, so the name tells whether one is loaded.
    // Drop, exit and abort empty it.
    return mDragMaterial && !mDragMaterial->getName().empty();
}

void GUIInteractionComponent::dragMoved(engine3D::GUIDragAndDropEvent* event)
{
    if (!event)
        return;
    // Kept for abortDrag(), which has no event to take a position from.
    mLastDragX = event->position().x;
    mLastDragY = event->position().y;
    if (CameraManager* camera = CameraManager::instance())
        camera->updateEdgePan(event->position().x, event->position().y, false, false);
    const std::string& dataType = event->data().dataType;
    if (isObjectDrag(dataType) || isCopyDrag(dataType))
    {
        // The tool follows the drag through the same call as an ordinary pan. The handle is tested
        // as well, because entityRemoved() may have cleared it since the drag began.
        if (mPickedSubEntity && mDragTool)
            mDragTool->panUpdated(event);
        CameraManager* camera = CameraManager::instance();
        if (mDraggedEntity && camera)
        {
            // Measured after the tool has moved the object, so the offset belongs to its new
            // place. onCameraMoved() turns it back into a position.
            mCameraOffset = camera->getCameraTransform().position - mDraggedEntity->getTransform().position;
            mHasCameraOffset = true;
        }
    }
    else if (isMaterialDrag(dataType))
    {
        materialDragMoved(event);
    }
    requestRepaint();
}

SubEntity* GUIInteractionComponent::materialSurfaceAt(const engine3D::GUIDragAndDropEvent& event) const
{
    SceneManager* scene = SceneManager::instance();
    if (!scene)
        return nullptr;
    // Boolean parts only cut their holes: a material shows nowhere on them.
    return scene->pickSubEntityWithFilter(event.position(), [](SubEntity* subEntity) {
        // True means the part is passed over, so the pick goes on to what lies behind it.
        return subEntity && Entity::isBooleanPartKind(Entity::meshPartKind(subEntity->name()));
    });
}

void GUIInteractionComponent::hoverMaterialSurface(SubEntity* hit, const float position[2])
{
    // Without a loaded material the hovered surface is still tracked, but no preview call is made.
    const bool loaded = isMaterialLoaded();
    // The old preview ends before another starts, so two surfaces never show the material at once.
    // When the new part is refused, the old surface gets an exit and then an enter again, which
    // brings its preview back.
    if (loaded && mHoveredSubEntity && mHoveredSubEntity->entity())
        mHoveredSubEntity->entity()->dragExited(mHoveredSubEntity, position, mDragMaterial, eDraggedDataTypeMaterial);
    // Empty space, or a part that takes no material, keeps the surface
    // hovered last: a drop there still applies to it.
    if (hit && hit->entity() &&
        hit->entity()->acceptsInteraction(hit, position, mDragMaterial, eDraggedDataTypeMaterial))
        mHoveredSubEntity = hit;
    if (loaded && mHoveredSubEntity && mHoveredSubEntity->entity())
        mHoveredSubEntity->entity()->dragEntered(mHoveredSubEntity, position, mDragMaterial,
                                                 eDraggedDataTypeMaterial);
}

void GUIInteractionComponent::materialDragMoved(engine3D::GUIDragAndDropEvent* event)
{
    if (!SceneManager::instance())
        return;
    SubEntity* hit = materialSurfaceAt(*event);
    if (hit)
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "GUIInteractionComponent::dragMoved %s",
                       hit->name().c_str());
    const DragPosition position(*event);
    // Null equals null as well: moving over empty space with nothing hovered ends here.
    if (hit == mHoveredSubEntity)
    {
        if (isMaterialLoaded() && hit && hit->entity())
            hit->entity()->dragMoved(hit, position.xy, mDragMaterial, eDraggedDataTypeMaterial);
        return;
    }
    // Reached when the part under the pointer changed, which includes leaving a surface for empty
    // space.
    hoverMaterialSurface(hit, position.xy);
}

void GUIInteractionComponent::onCameraMoved(const math::Transform3& /*transform*/)
{
    CameraManager* camera = CameraManager::instance();
    arch::Object* object = mDraggedEntity ? mDraggedEntity->getObject() : nullptr;
    // An object without a measured offset stays where it is until the first dragMoved().
    if (!object || !camera || !mHasCameraOffset)
        return;
    math::Transform3 transform = object->transform();
    // With the camera at (10, 0, 5) and the object at (4, 1, 0) the offset is (6, -1, 5). When the
    // camera goes to (12, 0, 5), the object goes to (6, 1, 0). Its rotation is kept.
    transform.position = camera->getCameraTransform().position - mCameraOffset;
    // An object held by a surface takes its place from its records: they
    // are moved with it, inside the drag's group.
    object->setTransformWithConstraints(transform);
}

void GUIInteractionComponent::dropped(engine3D::GUIDragAndDropEvent* event)
{
    if (!event)
        return;
    if (CameraManager* camera = CameraManager::instance())
        camera->endEdgePan(event->position().x, event->position().y, true);
    const std::string& dataType = event->data().dataType;
    if (isMaterialDrag(dataType))
        materialDropped(event);
    else if (isObjectDrag(dataType) || isCopyDrag(dataType))
        objectDropped(event);
    // Cleared only now, because objectDropped() needs both for the tool's last update and end.
    mPickedSubEntity = nullptr;
    mDragTool = nullptr;
    // Following lasts until the drop is finished, so that objects removed by a cancelled group
    // still reach entityRemoved().
    stopFollowingStorey();
    requestRepaint();
}

void GUIInteractionComponent::materialDropped(engine3D::GUIDragAndDropEvent* event)
{
    // The drop lands on the surface under it, whatever the moves before it
    // hovered: on a busy machine the pointer's moves are merged, and the
    // drag's entry may be its only event over the view before the drop.
    // Over empty space or a surface that takes no material, the surface
    // hovered last keeps it.
    SubEntity* hit = materialSurfaceAt(*event);
    const DragPosition at(*event);
    // A refused surface is sorted out here already, which spares the hovered one the exit and
    // enter that hoverMaterialSurface() would give it.
    if (hit && hit != mHoveredSubEntity && hit->entity() &&
        hit->entity()->acceptsInteraction(hit, at.xy, mDragMaterial, eDraggedDataTypeMaterial))
        hoverMaterialSurface(hit, at.xy);
    if (mHoveredSubEntity)
    {
        SubEntity* target = mHoveredSubEntity;
        // Cleared before the entity gets the material, so whatever the drop sets off finds nothing
        // hovered; the local target carries on.
        mHoveredSubEntity = nullptr;
        if (isMaterialLoaded() && target->entity())
        {
            const DragPosition position(*event);
            target->entity()->dropped(target, position.xy, mDragMaterial, eDraggedDataTypeMaterial);
        }
        if (Trophies* trophies = Trophies::instance())
            for (const char* trophy : kMaterialTrophies)
                trophies->incrementTrophy(trophy);
        if (Application* application = Application::instance())
            application->notifyMaterialDropped();
    }
    // Emptied after the drop has used the material; isDraggingMaterial() is false from here on.
    if (mDragMaterial)
        mDragMaterial->setName(std::string());
}

void GUIInteractionComponent::objectDropped(engine3D::GUIDragAndDropEvent* event)
{
    const arch::Object* object = mDraggedEntity ? mDraggedEntity->getObject() : nullptr;
    // An entity without an object counts as valid. A missing entity is caught by the test further
    // down.
    const bool valid = !object || object->isValid();
    if (mDraggedEntity)
        mDraggedEntity->setHighlighted(false);
    if (mPickedSubEntity && mDragTool)
    {
        // The drop position reaches the tool as an update before the end, and both come before the
        // drag's group is closed, so the changes they make belong to the same undo step.
        mDragTool->panUpdated(event);
        mDragTool->panEnded(event);
    }
    // The entity is tested again because entityRemoved() may have cleared it during the tool's
    // calls.
    if (!mDraggedEntity || !valid)
    {
        // Nothing was made, or the object cannot stand there: it goes and
        // nothing reaches the history.
        closeDragCommandGroup(false);
        mDraggedEntity = nullptr;
    }
    else
    {
        closeDragCommandGroup(true);
        // Called once per drop: for several copies it counts the last one only.
        if (const arch::Object* kept = mDraggedEntity->getObject())
            countDroppedObject(*kept);
        mDraggedEntity = nullptr;
    }
    mDragCommandGroup = nullptr;
    SelectionTool* selection = dragSelectionTool();
    // During a multi-selection the dropped object stays selected with the others.
    if (selection && !selection->isMultiSelectionActive())
        selection->clearSelection();
}

void GUIInteractionComponent::countDroppedObject(const arch::Object& object)
{
    DatabaseManager* catalogue = DatabaseManager::instance();
    // Null when the catalogue does not know the type. Such an object still enters the recent
    // objects and the general trophies, but has no category to count.
    const ObjectInformation* information = catalogue ? catalogue->getObjectById(object.typeName()) : nullptr;
    SceneManager* scene = SceneManager::instance();
    Trophies* trophies = Trophies::instance();
    if (information && information->isJoinery())
    {
        if (scene)
            scene->addRecentJoinery(object.typeName());
    }
    else
    {
        if (scene)
            scene->addRecentObject(object.typeName());
        if (trophies)
            for (const char* trophy : kObjectTrophies)
                trophies->incrementTrophy(trophy);
    }
    if (!information)
        return;

    // A category's trophy follows the largest number of its objects placed
    // in one storey.
    ArchitectureSite* site = TracerGesture::currentSite();
    StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    const arch::Storey* storey = node ? node->storey() : nullptr;
    const std::vector<ObjectCategory>& categories = objectCategories();
    // One counter per category, at the same index. The kept object is already in the storey, so it
    // is counted too.
    std::vector<int> counts(categories.size(), 0);
    if (storey && catalogue)
        for (const arch::Object* placed : storey->objects())
            if (const ObjectInformation* placedInformation = catalogue->getObjectById(placed->typeName()))
                for (size_t c = 0; c < categories.size(); ++c)
                    counts[c] += categories[c].holds(*placedInformation) ? 1 : 0;
    // A trophy rises by one per drop at most, and only while it is below the storey's count. With
    // three chairs and a trophy at 2 it becomes 3; after one chair is deleted and another placed,
    // the count is 3 again and nothing rises.
    if (trophies)
        for (size_t c = 0; c < categories.size(); ++c)
            if (categories[c].holds(*information))
                for (const char* trophy : categories[c].trophies)
                    if (trophies->trophyCount(trophy) < counts[c])
                        trophies->incrementTrophy(trophy);

    Application* application = Application::instance();
    if (!application)
        return;
    // Doors and roofs are told by their category, sofas by their furnishing id.
    if (information->categoryId() == "Portes")
        application->notifyDoorDropped();
    if (information->furnishingId() == "Canapes")
        application->notifySofaDropped();
    if (information->categoryId() == "Toits")
        application->notifyRoofDropped();
}

void GUIInteractionComponent::dragExited(engine3D::GUIDragAndDropEvent* event)
{
    if (!event)
        return;
    if (CameraManager* camera = CameraManager::instance())
        camera->endEdgePan(event->position().x, event->position().y, false);
    // The tool gets only the end and no last move, since the object is about to be removed.
    if (mDraggedEntity && mDragTool)
        mDragTool->panEnded(event);
    // Cancelled after the tool has ended its drag, so the object is still there while the tool
    // finishes with it.
    closeDragCommandGroup(false);
    mDraggedEntity = nullptr;
    if (mHoveredSubEntity && isMaterialLoaded())
    {
        const DragPosition position(*event);
        Entity* owner = mHoveredSubEntity->entity();
        // The preview is ended only on a surface that still takes the material at this position.
        if (owner && owner->acceptsInteraction(mHoveredSubEntity, position.xy, mDragMaterial, eDraggedDataTypeMaterial))
            owner->dragExited(mHoveredSubEntity, position.xy, mDragMaterial, eDraggedDataTypeMaterial);
    }
    mHoveredSubEntity = nullptr;
    // Comes after the preview has ended, because isMaterialLoaded() above depends on the name.
    if (mDragMaterial)
        mDragMaterial->setName(std::string());
    mPickedSubEntity = nullptr;
    mDragTool = nullptr;
    stopFollowingStorey();
}

// Works without an event, so it can run at any point of a drag, as dragEntered() does for one left
// unfinished. With no drag under way, only the repaint has an effect.
void GUIInteractionComponent::abortDrag()
{
    if (mDraggedEntity)
    {
        const math::Vector3<float> zero(0.0f, 0.0f, 0.0f);
        // The entity and then the owner of the handle are told directly that they are let go, with
        // a zero vector in place of a movement. This comes before the group is cancelled, while
        // the object still exists.
        mDraggedEntity->released(mPickedSubEntity, zero, nullptr);
        if (mPickedSubEntity && mPickedSubEntity->entity())
            mPickedSubEntity->entity()->released(mPickedSubEntity, zero, nullptr);
        mDraggedEntity = nullptr;
        mPickedSubEntity = nullptr;
    }
    if (isMaterialLoaded())
    {
        if (mHoveredSubEntity && mHoveredSubEntity->entity())
        {
            // The position of the last dragMoved() stands in for the one an event would give.
            const float position[2] = {float(mLastDragX), float(mLastDragY)};
            mHoveredSubEntity->entity()->dragExited(mHoveredSubEntity, position, mDragMaterial,
                                                    eDraggedDataTypeMaterial);
        }
        mDragMaterial->setName(std::string());
    }
    mHoveredSubEntity = nullptr;
    // Does nothing for a material drag, which has no group.
    closeDragCommandGroup(false);
    mDragTool = nullptr;
    stopFollowingStorey();
    requestRepaint();
}

void GUIInteractionComponent::closeDragCommandGroup(bool keep)
{
    utilities::UndoCommandGroup* group = mDragCommandGroup;
    if (!group)
        return;
    // Cleared at the start, so that a call back into the drag code while the group closes does not
    // close it twice.
    mDragCommandGroup = nullptr;
    SceneManager* scene = SceneManager::instance();
    // The grip is reset before the checks below, so it leaves its dragged-in state even when the
    // group turns out to be closed already.
    if (SceneManager::ObjectGrips* grips = scene ? scene->objectGrips() : nullptr)
        if (TranslateGrip* grip = grips->translateGrip())
            grip->setDraggedIn(false);
    Application* application = Application::instance();
    if (!application)
        return;
    const CommandGroupController& groups = application->commandGroupController();
    bool open = false;
    // Walks from the innermost open group outwards. If the drag's group is not among them, closing
    // anything would end a group that belongs to someone else.
    for (utilities::UndoCommandGroup* enclosing = groups.currentCommandGroup(); enclosing && !open;
         enclosing = enclosing->parent())
        open = enclosing == group;
    if (!open)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "The drag's command group is no longer open");
        return;
    }
    // A group still open inside the drag's (the move of an object the
    // selection tool let go of) belongs to the drag and closes with it;
    // otherwise the drag's own group would stay open.
    bool closed = false;
    while (!closed)
    {
        // Compared before the group is closed, since afterwards it is no longer current. With a
        // move group inside the drag's, the first pass closes the move with closed false; the
        // second finds the drag's group, sets closed to true, closes it and ends the loop.
        closed = groups.currentCommandGroup() == group;
        if (keep)
            application->endCommandGroup();
        else
            application->cancelCommandGroup();
    }
}

// Only removals matter to the drag, as they alone could leave its pointers without a target.
void GUIInteractionComponent::entityAdded(ElementEntity* /*entity*/) {}

void GUIInteractionComponent::entityRemoved(ElementEntity* entity)
{
    if (!entity)
        return;
    // Both part pointers are borrowed, so they are dropped as soon as the entity that holds the
    // part goes.
    if (mHoveredSubEntity && entity->hasSubEntity(mHoveredSubEntity))
        mHoveredSubEntity = nullptr;
    if (mPickedSubEntity && entity->hasSubEntity(mPickedSubEntity))
        mPickedSubEntity = nullptr;
    // The command group stays open here; a drop that then finds no entity cancels it.
    if (entity == mDraggedEntity)
        mDraggedEntity = nullptr;
}

void GUIInteractionComponent::currentStoreyNodeChanged(StoreyNode* node)
{
    // The site lets go of its nodes only when it goes itself.
    if (!node && mFollowedSite)
    {
        // Forgetting the site here keeps stopFollowingStorey() from calling it after it is gone.
        mFollowedSite->removeListener(this);
        mFollowedSite = nullptr;
    }
    ElementEntityInstanciationListener::currentStoreyNodeChanged(node);
}

void GUIInteractionComponent::followCurrentStorey()
{
    ArchitectureSite* site = TracerGesture::currentSite();
    // Following the same site again does not register the listener a second time; only the storey
    // may change then.
    if (site != mFollowedSite)
    {
        stopFollowingStorey();
        if (!site)
            return;
        site->addListener(this);
        mFollowedSite = site;
    }
    if (storeyNode() != site->currentStoreyNode())
        setStoreyNode(site->currentStoreyNode());
}

void GUIInteractionComponent::stopFollowingStorey()
{
    // The storey is let go before its site. A second call finds neither and does nothing, so drop,
    // exit, abort and the destructor can all call this.
    if (storeyNode())
        setStoreyNode(nullptr);
    if (mFollowedSite)
    {
        mFollowedSite->removeListener(this);
        mFollowedSite = nullptr;
    }
}
} // namespace core
