// The materials of an object entity's parts: the meta-data map that names
// them, its name matching with the joined-material fallback, the loading
// with its defaults and the white print preview, and the material drag.
#include "Core/Entities/ObjectEntity.h"

#include "Architecture/Object.h"
#include "Core/Application/Application.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Camera/CameraManager.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/JoinedMaterialTable.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <algorithm>

namespace core
{
namespace
{
constexpr const char* kPrintMaterialName = "blanc_001";
constexpr const char* kPrintablePartSuffix = "_printable";
// Used when neither the stored name nor a default material of the part gives a result.
constexpr const char* kLastResortMaterial = "beige_006.mat";
constexpr const char* kMaterialExtension = ".mat";
constexpr const char* kMaterialDragLabel = "ObjectEntity::dragEntered eDraggedDataTypeMaterial";
// The print exporter's plain white material.
constexpr int kWhitePrintMaterial = 1;

bool isPrintPreview(PerspectiveCameraState state)
{
    return state == Print3DPreview || state == TransitionPrint3DPreviewToPrint3DPreview;
}

// The perspective camera state, read with dependency recording; a program
// without cameras is never in the print preview.
PerspectiveCameraState perspectiveCameraState()
{
    const CameraManager* cameras = CameraManager::instance();
    return cameras ? cameras->getPerspectiveCameraState() : OrbitalCamera;
}

// Without an exporter the answer is 0, which differs from kWhitePrintMaterial, so the part names
// then come from the object's own map.
int printMaterial()
{
    const Application* application = Application::instance();
    const IPrintExporter* exporter = application ? application->printExporter() : nullptr;
    return exporter ? exporter->getPrintMaterial() : 0;
}

// The lower-case name after its last ":".
std::string normalisedName(const std::string& name)
{
    // "Model:Frame:Glass_01" becomes "glass_01", and a name without a colon is only lowered. A
    // name that ends in a colon gives an empty string, which eitherContains rejects.
    const std::string lower = utilities::toLower(name);
    const size_t colon = lower.rfind(':');
    return colon == std::string::npos ? lower : lower.substr(colon + 1);
}

// Works in both directions: "glass" matches "glass_01" whichever of the two is the map's key.
bool eitherContains(const std::string& a, const std::string& b)
{
    // An empty form would occur in every name: it names nothing.
    if (a.empty() || b.empty())
        return false;
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

// The key of the map that matches the name in the first of four ever looser
// passes that finds exactly one: equal bytes, equal lower case, equal
// normalised forms, one normalised form inside the other. Empty when every
// pass finds none or several.
std::string matchKey(const ObjectEntity::MaterialNames& names, const std::string& name)
{
    if (names.count(name) == 1)
        return name;
    // A pass that finds several keys is not rescued by a looser one, because keys equal in lower
    // case are also equal when normalised, and non-empty equal forms contain each other. With the
    // keys "A:Frame" and "B:Frame", the name "frame" finds none in lower case, then two, then two
    // again, and the result is empty.
    const std::string lower = utilities::toLower(name);
    const std::string normalised = normalisedName(name);
    std::vector<std::string> lowerKeys;
    std::vector<std::string> normalisedKeys;
    lowerKeys.reserve(names.size());
    normalisedKeys.reserve(names.size());
    for (const auto& entry : names)
    {
        lowerKeys.push_back(utilities::toLower(entry.first));
        normalisedKeys.push_back(normalisedName(entry.first));
    }
    // Tells the predicate a position, not a key. That position fits lowerKeys and normalisedKeys
    // only because both were filled by walking the same unchanged map in the same order.
    const auto onlyMatch = [&names](auto&& matches) -> std::string {
        std::string found;
        size_t count = 0;
        size_t index = 0;
        for (const auto& entry : names)
        {
            if (matches(index++))
            {
                found = entry.first;
                ++count;
            }
        }
        // found holds the last match, so it is meaningful only when the count is exactly one.
        return count == 1 ? found : std::string();
    };
    std::string key = onlyMatch([&](size_t index) { return lowerKeys[index] == lower; });
    if (key.empty())
        key = onlyMatch([&](size_t index) { return normalisedKeys[index] == normalised; });
    if (key.empty())
        key = onlyMatch([&](size_t index) { return eitherContains(normalisedKeys[index], normalised); });
    return key;
}

// A name is the whole test: a loader shows success by leaving the material with one.
bool isLoaded(const engine3D::Material& material)
{
    return !material.getName().empty();
}
} // namespace

void ObjectEntity::addSubEntityMetaDataKeys()
{
    arch::Object* object = getObject();
    if (!object)
        return;
    MaterialNames metaData = object->metaData();
    bool inserted = false;
    // emplace keeps an existing entry and adds an empty name only where the key is absent. It
    // stands to the left of the || so that it runs for every part; the other way round, the first
    // insertion would stop all later ones.
    for (const SubEntity* part : mDrawnSubEntities)
        inserted = metaData.emplace(part->name(), std::string()).second || inserted;
    // The object is written to only when a key was added, so repeated calls leave it alone.
    if (inserted)
        object->setMetaDataWithoutCommand(metaData);
}

std::string ObjectEntity::findJoinedMaterial(const std::string& modelId, const MaterialNames& names,
                                             const std::string& partName)
{
    return findJoinedMaterial(modelId, names, partName, JoinedMaterialTable::shared());
}

std::string ObjectEntity::findJoinedMaterial(const std::string& modelId, const MaterialNames& names,
                                             const std::string& partName, const JoinedMaterialTable& table)
{
    // The part's own name takes precedence; the joined materials are consulted only when it
    // matches no single key.
    std::string key = matchKey(names, partName);
    if (!key.empty())
        return key;
    for (const JoinedMaterialTable::JoinedMaterial& joined : table.find(modelId))
    {
        // Component names are compared byte for byte, unlike the loose matching used for the map's
        // keys.
        if (std::find(joined.components.begin(), joined.components.end(), partName) == joined.components.end())
            continue;
        // The loop does not stop at a match, so the last joined material with a key decides. If a
        // part belongs to two and both have keys, the second one's key is returned; one without a
        // key leaves the earlier result in place.
        std::string joinedKey = matchKey(names, joined.name);
        if (!joinedKey.empty())
            key = std::move(joinedKey);
    }
    return key;
}

ObjectEntity::MaterialNames ObjectEntity::materialNamesBinding()
{
    // The print material is asked for only in the preview, as the first test fails otherwise.
    if (isPrintPreview(perspectiveCameraState()) && printMaterial() == kWhitePrintMaterial)
    {
        // Every part the loading treats shows the white print material.
        MaterialNames white;
        // The names are trimmed with the same call that onMaterialNamesChanged uses for its lookup
        // in the preview. Both must stay alike, or the parts would no longer find their white
        // entry.
        for (const SubEntity* part : mDrawnSubEntities)
            white[utilities::trim(part->name(), kPrintablePartSuffix)] = kPrintMaterialName;
        for (const SubEntity* part : mSubEntityList)
            white[utilities::trim(part->name(), kPrintablePartSuffix)] = kPrintMaterialName;
        return white;
    }
    const arch::Object* object = getObject();
    return object ? object->metaData() : MaterialNames();
}

void ObjectEntity::onMaterialNamesChanged()
{
    const arch::Object* object = getObject();
    if (!object)
        return;
    // A local copy, so the iterators and the stored name used in the loop stay valid while
    // materials are being loaded.
    const MaterialNames names = mMaterialNames.get();
    const std::string& modelId = object->typeName();
    std::vector<SubEntity*> parts = mDrawnSubEntities;
    parts.insert(parts.end(), mSubEntityList.begin(), mSubEntityList.end());
    if (modelId == "fenetre_004")
        for (const SubEntity* part : parts)
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "subEntityName %s", part->name().c_str());

    const bool preview = isPrintPreview(perspectiveCameraState());
    for (SubEntity* part : parts)
    {
        // In the preview the suffix is trimmed whatever the print material is, so the object's own
        // map is then searched with the trimmed name too.
        const std::string name = preview ? utilities::trim(part->name(), kPrintablePartSuffix) : part->name();
        // Parts of any other kind are left before the reset, so their current material is
        // untouched.
        if (meshPartKind(name) != 0)
            continue;
        // The shared material object is changed in place and the pointer is never replaced, so
        // other holders of it see the new content.
        const std::shared_ptr<engine3D::Material>& material = part->material();
        const std::string key = findJoinedMaterial(modelId, names, name);
        // An empty key means no match and is not looked up, since the map could hold an entry
        // under an empty name.
        const auto stored = key.empty() ? names.end() : names.find(key);
        // Reset first: a load that finds nothing must not leave the previous
        // material looking loaded.
        material->reset();
        // The empty names that addSubEntityMetaDataKeys inserts fail this test, so such parts go
        // straight to their default material without a log entry.
        if (stored != names.end() && !stored->second.empty())
        {
            const std::string& materialName = stored->second;
            if (platform::ResourceLocator* locator = platform::ResourceLocator::instance())
                locator->loadMaterialByName(materialName, material);
            // The second attempt adds the extension, so "blanc_001" is requested as
            // "blanc_001.mat". Only when this fails as well is the failure logged, and the
            // defaults below take over.
            if (!isLoaded(*material))
                engine3D::MaterialManager::getInstance()->getMaterial(materialName + kMaterialExtension, material);
            if (!isLoaded(*material))
                utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't load material \"%s\" of sub entity \"%s\"",
                               materialName.c_str(), part->name().c_str());
        }
        if (isLoaded(*material))
            continue;
        if (const std::shared_ptr<engine3D::Material>& defaults = part->defaultMaterial())
            material->copy(*defaults);
        else
            engine3D::MaterialManager::getInstance()->getMaterialOrStandIn(kLastResortMaterial, material);
    }
    // Set once after the loop, when all parts have their final material.
    mRenderingStateDirty.setDirty();
}

// Besides filtering the data type, this is the null check for its callers: after a true result
// they use the part, the material, the object and the application without testing them again.
bool ObjectEntity::takesMaterialDrag(SubEntity* subEntity, const std::shared_ptr<engine3D::Material>& material,
                                     int32_t dataType) const
{
    return dataType == eDraggedDataTypeMaterial && subEntity && material && !mDrawnSubEntities.empty() &&
           getObject() && Application::instance();
}

bool ObjectEntity::dragEntered(SubEntity* subEntity, const float*, const std::shared_ptr<engine3D::Material>& material,
                               int32_t dataType)
{
    if (!takesMaterialDrag(subEntity, material, dataType))
        return true;
    Application* application = Application::instance();
    if (isSelected())
        if (ISelectionTool* tool = application->selectionTool())
            tool->clearSelection();
    // The group has to be open before setMetaData runs, so that the change is made within it and
    // can be cancelled when the drag leaves. The pointer is kept so that the later calls can
    // recognise this group.
    mMaterialDragGroup = application->beginCommandGroup(kMaterialDragLabel, false);
    arch::Object* object = getObject();
    // Edits a copy and hands back the whole map, so the entries of the other parts are preserved.
    MaterialNames metaData = object->metaData();
    metaData[subEntity->name()] = material->getName();
    object->setMetaData(metaData, true);
    return true;
}

void ObjectEntity::dragExited(SubEntity* subEntity, const float*, const std::shared_ptr<engine3D::Material>& material,
                              int32_t dataType)
{
    if (takesMaterialDrag(subEntity, material, dataType))
        cancelMaterialDrag();
}

void ObjectEntity::dropped(SubEntity* subEntity, const float* position,
                           const std::shared_ptr<engine3D::Material>& material, int32_t dataType)
{
    if (!takesMaterialDrag(subEntity, material, dataType))
        return;
    Application* application = Application::instance();
    // Only the drag's own group is ended: one that replaced it is not ours.
    if (mMaterialDragGroup && application->commandGroupController().currentCommandGroup() == mMaterialDragGroup)
        application->endCommandGroup();
    // Forgotten even when the group was not the current one, so a later dragExited has nothing
    // left to cancel.
    mMaterialDragGroup = nullptr;
    // The base class is called only after the group has been dealt with. The constant equals
    // dataType here, as takesMaterialDrag has checked.
    Entity::dropped(subEntity, position, material, eDraggedDataTypeMaterial);
}

// The member is cleared first, so a repeated call does nothing. The kept pointer is only compared
// with the current group and never dereferenced; if another group is current, nothing is
// cancelled.
void ObjectEntity::cancelMaterialDrag()
{
    utilities::UndoCommandGroup* group = mMaterialDragGroup;
    mMaterialDragGroup = nullptr;
    Application* application = Application::instance();
    if (group && application && application->commandGroupController().currentCommandGroup() == group)
        application->cancelCommandGroup();
}
} // namespace core
