/*
 * Gathers the drawn geometry of one wall, picked by its debug name, into a JSON array that goes
 * into the caller's string; no clipboard is touched here. The exporter's method switches the
 * display first, walks the current storey's entities, and passes each part that has a renderable
 * to dumpPart, which reads the vertex data through attributeArray. Values are copied into the
 * JSON, so the text no longer depends on the scene once the display is put back.
 */
#include "Core/Exports/SceneExporter.h"

#include "Architecture/Element.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Matrix4.h"
#include "Math/Transform3.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace core
{
namespace
{
// The one wall whose parts the developer dump shows.
const char* const kDumpedWallName = "CP4CP1163Alt0000";

// Per vertex, the attribute as JSON objects with the keys given, one per
// float; empty when the data lacks the attribute.
QJsonArray attributeArray(const engine3D::VertexData* data, uint32_t bit, const std::vector<const char*>& keys)
{
    QJsonArray result;
    if (!data || !data->getVertices() || !data->getFormat().hasAttribute(bit))
        return result;
    // Room for three floats, so at most three keys may be passed; with "u" and "v" the third value
    // is never read.
    float value[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < data->getVertexCount(); ++i)
    {
        data->getFormat().readAttribute(data->getVertices(), i, bit, value);
        QJsonObject entry;
        // Widening keeps the float's exact value, so 0.1f appears as about 0.10000000149 rather
        // than 0.1.
        for (size_t k = 0; k < keys.size(); ++k)
            entry.insert(QString::fromLatin1(keys[k]), double(value[k]));
        result.append(entry);
    }
    return result;
}

// The part must have a renderable at index 0, which the caller checks; missing vertex data is
// allowed and gives empty arrays.
QJsonObject dumpPart(const std::string& debugName, const math::Matrix4& matrix, const SubEntity& part)
{
    const engine3D::Renderable& renderable = *part.renderable(0);
    const engine3D::VertexData* data = renderable.getVertexData();
    QJsonObject entry;
    entry.insert("name", QString::fromStdString(debugName + "_" + part.name()));
    // Every mode other than kCullBack is written as "front", even when culling is off, so read it
    // together with isCullingEnabled.
    entry.insert("cullingMode", renderable.getCullFace() == engine3D::Renderable::kCullBack ? "back" : "front");
    entry.insert("isCullingEnabled", renderable.cullFaceEnabled);
    QJsonArray elements;
    // The matrix is written beside the positions, not applied to them: a reader must multiply to
    // get world coordinates.
    for (size_t i = 0; i < 16; ++i)
        elements.append(double(matrix[i]));
    entry.insert("matrix", elements);
    QJsonArray indices;
    const uint16_t* indexArray = data ? data->getIndexArray() : nullptr;
    // The index array is null whenever data is, and testing it first keeps getIndexCount from
    // being called on a null pointer.
    for (uint32_t i = 0; indexArray && i < data->getIndexCount(); ++i)
        indices.append(int(indexArray[i]));
    entry.insert("indices", indices);
    entry.insert("positions", attributeArray(data, engine3D::eVertexAttributePosition3D, {"x", "y", "z"}));
    entry.insert("normals", attributeArray(data, engine3D::eVertexAttributeNormal, {"x", "y", "z"}));
    // Coordinates are left out for a part without a diffuse texture, even when its vertices carry
    // them.
    const bool textured = part.material() && part.material()->getDiffuseTexture();
    entry.insert("uvs",
                 textured ? attributeArray(data, engine3D::eVertexAttributeTexCoord0, {"u", "v"}) : QJsonArray());
    return entry;
}
} // namespace

bool SceneExporter::copyMeshesAsJsonToClipboard(std::string& text)
{
    Application* application = Application::instance();
    const DisplayState display = enterExportDisplay(OrbitalCamera);
    if (application)
        application->update(0.0f);

    QJsonArray parts;
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    StoreyNode* storeyNode = site ? site->currentStoreyNode() : nullptr;
    if (storeyNode)
    {
        storeyNode->wallEntities();
        // There is no break after a match, so several entities sharing the name all add their
        // parts to the one array.
        for (ElementEntity* entity : std::vector<ElementEntity*>(storeyNode->entities()))
        {
            const arch::Element* element = entity->element();
            if (!element || element->getDebugName() != kDumpedWallName)
                continue;
            const engine3D::SceneNode* node = entity->sceneNode.get();
            const math::Matrix4 matrix =
                (node ? node->worldTransform.get() : entity->worldTransform.get()).toMatrix();
            for (const auto& part : entity->subEntities())
                // A part with no renderable draws nothing to dump.
                if (part.second->renderable(0))
                    parts.append(dumpPart(element->getDebugName(), matrix, *part.second));
        }
    }
    text = QJsonDocument(parts).toJson().toStdString();

    // Every path from enterExportDisplay leads here; an early return added above would leave the
    // application in the export display.
    restoreDisplay(display);
    if (application)
        application->update(0.0f);
    return true;
}
} // namespace core
