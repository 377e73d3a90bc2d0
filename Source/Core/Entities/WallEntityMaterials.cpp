// The materials of a wall entity's faces: the side names read from the
// model's node anchor sides, the top's railing rule, the white print preview,
// and loading the named materials into the faces.
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IPrintExporter.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/MaterialInformation.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Engine3D/Renderable.h"

#include <memory>
#include <vector>

namespace core
{
namespace
{
// The material of a side without a name, of the top without one, and of
// both sides in the white print preview.
constexpr const char* kDefaultSideMaterial = "beige_006.mat";
constexpr const char* kDefaultTopMaterial = "enduit_004.mat";
constexpr const char* kWhitePrintMaterial = "blanc_001";
// The catalogue category of railings, whose material also covers the top.
constexpr const char* kRailingCategory = "Grillages";
} // namespace

bool WallEntity::isRailingMaterial(const std::string& materialId)
{
    const DatabaseManager* catalogue = DatabaseManager::instance();
    return catalogue && !materialId.empty() && catalogue->getMaterialById(materialId).categoryId() == kRailingCategory;
}

std::string WallEntity::sideMaterialName(arch::EWallSide side, const std::string& current) const
{
    const PerspectiveCameraState camera = perspectiveCameraState();
    if (camera == Print3DPreview || camera == TransitionPrint3DPreviewToPrint3DPreview)
    {
        const IPrintExporter* exporter = printExporter();
        if (exporter && exporter->getPrintMaterial() == 1)
            return kWhitePrintMaterial;
    }
    // The plan never changes the names: the faces follow once 3D is entered.
    const Application* application = Application::instance();
    if (!application || application->getEditionModeState() == eEditionModeState2D)
        return current;
    const arch::Wall* bound = wall();
    const arch::NodeAnchorSide* anchorSide = bound ? bound->getNodeAnchorSide(arch::eControlPointStart, side) : nullptr;
    return anchorSide ? anchorSide->material() : current;
}

std::string WallEntity::faceLeftMaterialNameBinding()
{
    return sideMaterialName(arch::eWallSideLeft,
                            faceLeftMaterialName.isNeverEvaluated() ? std::string() : faceLeftMaterialName.cachedValue());
}

std::string WallEntity::faceRightMaterialNameBinding()
{
    return sideMaterialName(arch::eWallSideRight, faceRightMaterialName.isNeverEvaluated()
                                                      ? std::string()
                                                      : faceRightMaterialName.cachedValue());
}

std::string WallEntity::faceTopMaterialNameBinding()
{
    const std::string& left = faceLeftMaterialName.get();
    const std::string& right = faceRightMaterialName.get();
    if (isRailingMaterial(left))
        return left;
    if (isRailingMaterial(right))
        return right;
    return std::string();
}

void WallEntity::applyFaceMaterial(std::initializer_list<int> faces, const std::string& name, const char* fallback)
{
    if (!wall())
        return;
    // Which caster list each renderable is in depends on its material, which
    // it shares with its face: note where each stands before the load.
    std::vector<std::pair<engine3D::Renderable*, bool>> renderables;
    for (const int index : faces)
    {
        const SubEntity& face = *mFaces[size_t(index)];
        for (size_t r = 0; r < face.renderableCount(); ++r)
            if (engine3D::Renderable* renderable = face.renderable(r))
                renderables.emplace_back(renderable, renderable->usesDynamicStorage());
    }
    // Loaded aside first: the manager empties the material it fills before
    // it knows whether the file exists, and a material that cannot be loaded
    // must leave the faces as they were. Faces that hold no material yet
    // take the manager's plain stand-in instead, so that they are drawn.
    const auto loaded = std::make_shared<engine3D::Material>();
    const std::string file = name.empty() ? std::string(fallback) : name + ".mat";
    const bool facesHoldOne = !mFaces[size_t(*faces.begin())]->material()->getName().empty();
    if (!engine3D::MaterialManager::getInstance()->getMaterial(file, loaded))
    {
        if (facesHoldOne)
            return;
        engine3D::MaterialManager::fillStandIn(file, *loaded);
    }
    for (const int index : faces)
        mFaces[size_t(index)]->material()->copy(*loaded);
    for (const auto& entry : renderables)
    {
        engine3D::Renderable& renderable = *entry.first;
        const engine3D::Material* material = renderable.getMaterial().get();
        renderable.setRenderFlags(material && material->isTransparent() ? kTransparentLayer : kOpaqueLayer);
        renderable.moveBetweenCasterLists(entry.second);
    }
}

void WallEntity::onFaceLeftMaterialNameChanged()
{
    applyFaceMaterial({arch::eWallSideLeft, arch::eWallSideFrontLeft, arch::eWallSideBackLeft},
                      faceLeftMaterialName.cachedValue(), kDefaultSideMaterial);
}

void WallEntity::onFaceRightMaterialNameChanged()
{
    applyFaceMaterial({arch::eWallSideRight, arch::eWallSideFrontRight, arch::eWallSideBackRight},
                      faceRightMaterialName.cachedValue(), kDefaultSideMaterial);
}

void WallEntity::onFaceTopMaterialNameChanged()
{
    applyFaceMaterial({kFaceTop}, faceTopMaterialName.cachedValue(), kDefaultTopMaterial);
}
} // namespace core
