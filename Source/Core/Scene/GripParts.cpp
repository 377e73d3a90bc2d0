#include "Core/Scene/GripParts.h"

#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/EntityCommon.h"
#include "Core/Entities/EntityVertexData.h"
#include "Core/Entities/StructureEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/DynamicStorage.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"

#include <vector>

namespace core
{
namespace
{
template <typename Apply>
void forEachRenderable(const SubEntity& part, Apply&& apply)
{
    for (size_t index = 0; index < part.renderableCount(); ++index)
        if (engine3D::Renderable* renderable = part.renderable(index))
            apply(*renderable);
}

// Gives the part one renderable of the name over the storage's quad, and
// makes the part pickable.
void addQuadRenderable(SubEntity& part, const std::string& renderableName, const engine3D::DynamicStorage& storage)
{
    auto* renderable = new engine3D::Renderable(renderableName);
    renderable->setVertexData(storage.createVertexData(false, entityVertexDataUsesGL(), false).release(), true);
    part.addRenderable(renderable);
    part.setPickable(true);
}
} // namespace

SubEntity* GripParts::createTexturedPart(Entity& entity, const std::string& partName,
                                         const std::string& renderableName, const std::string& image,
                                         const Quad& quad)
{
    SubEntity* part = entity.createSubEntity(partName);
    engine3D::Material& material = *part->material();
    material.setShaderProgram("DiffuseTexture");
    SkinManager* skin = SkinManager::instance();
    material.setDiffuseTexture(skin ? skin->resolvePath(image, true) : std::string(), true, false);

    engine3D::DynamicStorage storage;
    storage.addTexturedQuad(std::vector<V3>(quad.corners.begin(), quad.corners.end()),
                            std::vector<V2>(quad.texCoords.begin(), quad.texCoords.end()));
    addQuadRenderable(*part, renderableName, storage);
    return part;
}

SubEntity* GripParts::createColouredPart(Entity& entity, const std::string& partName,
                                         const std::string& renderableName, const std::array<V3, 4>& corners)
{
    SubEntity* part = entity.createSubEntity(partName);
    part->material()->setShaderProgram("DiffuseColor");
    engine3D::DynamicStorage storage;
    storage.addQuadPoints(corners.data());
    addQuadRenderable(*part, renderableName, storage);
    return part;
}

void GripParts::showInOverlay(SubEntity& part, uint32_t order)
{
    const Application* application = Application::instance();
    engine3D::Scene* scene = application ? application->architectureScene() : nullptr;
    // The flags first, so that the scene files the renderable once, under
    // the overlay layer.
    forEachRenderable(part, [&](engine3D::Renderable& renderable) {
        renderable.setRenderFlags(kOverlayLayer);
        renderable.renderOrder = order;
        renderable.setScene(scene);
    });
}

void GripParts::disableFaceCulling(SubEntity& part)
{
    forEachRenderable(part, [](engine3D::Renderable& renderable) { renderable.cullFaceEnabled = false; });
}

void GripParts::detach(Entity& handle)
{
    if (engine3D::SceneNode* node = handle.sceneNode.value())
        node->detachObject(&handle);
}

float GripParts::keepScreenSize(engine3D::SceneNode& node)
{
    const float s = screenScale(node.worldTransform.get().position, kWorldScaleBase);
    // An unchanged transform tells nobody, so the caller settles once the
    // scale it wrote has come back through the world transform.
    math::Transform3 placed = node.transform.value();
    placed.scale = V3(s, s, s);
    node.transform.set(placed);
    return s;
}

float GripParts::screenScale(const V3& point, float base)
{
    const CameraManager* cameras = CameraManager::instance();
    if (!cameras)
        return 1.0f;
    // Read so that a camera move or a zoom evaluates the caller again.
    cameras->getCameraTransform();
    cameras->orthoZoom.get();
    return cameras->getWorldScale(point, base);
}

bool GripParts::isShown(bool wanted)
{
    // Read first, so that the caller follows the capture mode even while the
    // owner hides the handle.
    const bool capturing = StructureEntity::capturingMode() != 0;
    return wanted && !capturing;
}
} // namespace core
