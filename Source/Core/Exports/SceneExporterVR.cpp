#include "Core/Exports/SceneExporter.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/ISceneManager.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Settings/Settings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/SceneNode.h"
#include "Math/Transform3.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"
#include "Utilities/UndoCommandGroup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace core
{
namespace
{
using V3 = math::Vector3<float>;

const char* const kXmlDeclaration = "<?xml version = \"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
// The distance a wall-mounted object past or at the end of its wall face is
// brought to from that end.
constexpr float kWallObjectGap = 0.02f;
constexpr int kWallObjectPasses = 3;
// A move whose square exceeds this (about 3.2 cm) also narrows the object.
constexpr float kNarrowingMoveSquared = 0.001f;
// A dimension edit moving an object less than 0.1 mm leaves it in place:
// the measure itself is only that exact.
constexpr float kInPlaceSquared = 1e-8f;
// Measured distances from this length on count as nothing found.
constexpr float kNoDistance = 1000000.0f;
constexpr std::array<int, 4> kDistanceKinds = {
    ObjectCotationEntity::eKindTowardsMinusX, ObjectCotationEntity::eKindTowardsPlusY,
    ObjectCotationEntity::eKindTowardsPlusX, ObjectCotationEntity::eKindTowardsMinusY};

// One line: the depth in tabs, the text, a line feed.
void appendLine(std::string& xml, int depth, const std::string& text)
{
    xml.append(size_t(depth), '\t');
    xml += text;
    xml += '\n';
}

std::string xmlNumber(float value)
{
    return utilities::format("%f", double(value));
}

std::string xmlPoint(const V3& p)
{
    return xmlNumber(p.x) + "," + xmlNumber(p.y) + "," + xmlNumber(p.z);
}

std::string xmlPlanPoint(const math::Vector2<float>& p)
{
    return xmlNumber(p.x) + "," + xmlNumber(p.y);
}

std::string xmlAttribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + SceneExporter::escapeXml(value) + "\"";
}

// An element written on one line; its content is escaped.
std::string xmlElement(const char* name, const std::string& attributes, const std::string& content)
{
    return std::string("<") + name + attributes + ">" + SceneExporter::escapeXml(content) + "</" + name + ">";
}

std::string xmlBox(const math::AABB3& box, int depth)
{
    std::string xml;
    appendLine(xml, depth, "<aabb>");
    appendLine(xml, depth + 1, xmlElement("min", "", xmlPoint(box.minimum)));
    appendLine(xml, depth + 1, xmlElement("max", "", xmlPoint(box.maximum)));
    appendLine(xml, depth, "</aabb>");
    return xml;
}

math::Transform3 worldTransformOfEntity(Entity& entity)
{
    if (const engine3D::SceneNode* node = entity.sceneNode.get())
        return node->worldTransform.get();
    return entity.worldTransform.get();
}

// Records the model changes of one object's adjustment in a group of the
// export's own, which is never pushed onto the undo history: pushing would
// trim the user's oldest steps off a full history, or discard the redo part,
// and neither comes back when the steps are undone and dropped again.
class RecordedMoves
{
public:
    explicit RecordedMoves(arch::Architecture& architecture) : mArchitecture(architecture) {}
    ~RecordedMoves() { revert(); }
    RecordedMoves(const RecordedMoves&) = delete;
    RecordedMoves& operator=(const RecordedMoves&) = delete;

    // Gives the object the transform as a dimension edit does, the changes
    // going into the group. The architecture's current group is the group
    // only while the object changes: the application updates that follow run
    // with the group that was current before, as they would after an edit.
    void move(arch::Object& object, const math::Transform3& transform)
    {
        utilities::UndoCommandGroup* previous = mArchitecture.currentCommandGroup();
        mArchitecture.setCurrentCommandGroup(&mGroup);
        object.setTransformWithConstraints(transform);
        const Settings* settings = Settings::instance();
        object.updateConstraintFromTransform(settings && settings->getSnap(), false);
        mArchitecture.setCurrentCommandGroup(previous);
    }
    bool empty() const { return mGroup.commands().empty(); }
    // Undoes every recorded change, the last first.
    void revert()
    {
        if (empty())
            return;
        utilities::UndoCommandGroup* previous = mArchitecture.currentCommandGroup();
        mArchitecture.setCurrentCommandGroup(&mGroup);
        mGroup.undoAndClear();
        mArchitecture.setCurrentCommandGroup(previous);
    }

private:
    arch::Architecture& mArchitecture;
    utilities::UndoCommandGroup mGroup;
};

// The four distance lines of an object, on a node of their own under the
// scene's root, alive for one pass.
class DistanceLines
{
public:
    explicit DistanceLines(ObjectEntity& entity) : mNode(std::make_unique<engine3D::SceneNode>(""))
    {
        const Application* application = Application::instance();
        const ISceneManager* scene = application ? application->sceneManager() : nullptr;
        if (engine3D::SceneNode* root = scene ? scene->rootNode() : nullptr)
            mNode->setParent(root);
        for (size_t i = 0; i < kDistanceKinds.size(); ++i)
        {
            mLines[i] = std::make_unique<ObjectCotationEntity>();
            ObjectCotationEntity& line = *mLines[i];
            line.createSubEntities(kDistanceKinds[i], ObjectCotationEntity::eColourSchemeDistance);
            mNode->attachObject(&line);
            line.addedToScene();
            line.setObjectEntity(&entity);
            line.updateApplicationEditionModeState(eEditionModeState2D, 0.0f, 0);
        }
    }
    ~DistanceLines()
    {
        for (std::unique_ptr<ObjectCotationEntity>& line : mLines)
        {
            line->removedFromScene();
            mNode->detachObject(line.get());
            line.reset();
        }
        // The node leaves its parent as it goes.
    }
    DistanceLines(const DistanceLines&) = delete;
    DistanceLines& operator=(const DistanceLines&) = delete;

    // The line to edit, among the lines that found a distance (they show a
    // part and measure more than nothing). A wall-mounted object measures
    // along both faces of its wall, each face giving its two ends: only one
    // face's pair counts (the local -y face's, or the other one's when that
    // face gives no pair), so that a wall between two rooms or between a
    // room and the outside gives the object's two sides. Of two, the one
    // that measures less: the end the object is nearest to, or past. With
    // none or more than two, the first that measures least, logged.
    ObjectCotationEntity* chosen(bool wallMounted) const
    {
        std::vector<ObjectCotationEntity*> found;
        for (const std::unique_ptr<ObjectCotationEntity>& line : mLines)
            if (line->hasVisibleSubEntity() && line->length() > 0.0f)
                found.push_back(line.get());
        if (wallMounted)
        {
            const std::vector<ObjectCotationEntity*> minusY = onFace(found, ObjectCotationEntity::eKindTowardsMinusX,
                                                                     ObjectCotationEntity::eKindTowardsMinusY);
            const std::vector<ObjectCotationEntity*> plusY = onFace(found, ObjectCotationEntity::eKindTowardsPlusY,
                                                                    ObjectCotationEntity::eKindTowardsPlusX);
            if (minusY.size() == 2 || plusY.size() == 2)
                found = minusY.size() == 2 ? minusY : plusY;
            if (found.size() == 2)
                return found[1]->length() < found[0]->length() ? found[1] : found[0];
        }
        if (found.size() == 1)
            return found[0];
        if (found.size() == 2)
            return found[0]->length() > found[1]->length() ? found[0] : found[1];
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Case should not happen");
        ObjectCotationEntity* nearest = nullptr;
        float least = kNoDistance;
        for (ObjectCotationEntity* line : found)
            if (line->length() < least)
            {
                least = line->length();
                nearest = line;
            }
        return nearest;
    }

private:
    // The found lines of the two kinds that measure along one wall face.
    static std::vector<ObjectCotationEntity*> onFace(const std::vector<ObjectCotationEntity*>& found, int first,
                                                     int second)
    {
        std::vector<ObjectCotationEntity*> pair;
        for (ObjectCotationEntity* line : found)
            if (line->kind() == first || line->kind() == second)
                pair.push_back(line);
        return pair;
    }

    std::unique_ptr<engine3D::SceneNode> mNode;
    std::array<std::unique_ptr<ObjectCotationEntity>, 4> mLines;
};

// One adjustment pass: the dimension edit to the gap, then, when that moved
// the object far, the narrowing that keeps its other side where it was.
void adjustWallObject(ObjectEntity& entity, arch::Object& object, RecordedMoves& moves, Application& application)
{
    const V3 p0 = worldTransformOfEntity(entity).position;
    const DistanceLines lines(entity);
    ObjectCotationEntity* line = lines.chosen(object.constraintType() == arch::ConstraintTypeWall);
    // Only an object past the end of its wall face is moved away from the
    // end, and only then does the narrowing below keep its far side in place
    // and its near side where the edit put it. Narrowing an object moved
    // towards the end would leave its near side where it was, so that the
    // next pass would move and narrow it again, and it would end narrowed
    // three times and still short of its place.
    const bool overhanging = line && line->overhangsWallEnd();
    // The lines of a wall-mounted object run along its wall: set to the gap,
    // they would carry a door or a window standing well inside its wall face
    // to the wall's end. Such an object is described where it stands; only
    // one past an end, or nearer to it than the gap, is brought to the gap.
    if (line && !overhanging && line->length() >= kWallObjectGap)
        return;
    // An object already in place (as after its first pass, to within the
    // rounding of the measure) needs neither the move nor the update of the
    // whole scene that follows one.
    const math::Transform3 edited = line ? line->editedTransform(kWallObjectGap) : object.transform();
    const V3 step = edited.position - object.transform().position;
    if (step.dot(step) > kInPlaceSquared)
    {
        moves.move(object, edited);
        application.update(0.0f);
    }
    math::Transform3 t = worldTransformOfEntity(entity);
    const V3 shift = t.position - p0;
    const float squared = shift.dot(shift);
    if (!overhanging || squared <= kNarrowingMoveSquared)
        return;
    const float d = float(std::sqrt(double(squared)));
    const math::AABB3& box = object.localBox();
    // The local box: the world box is already scaled, and along the world x
    // axis only for an object that is not turned.
    const float w = std::abs((box.maximum.x - box.minimum.x) * t.scale.x);
    // An object no wider than the move (or of no width) is only moved:
    // narrowing it would give it no or a negative width.
    if (!(w > d))
        return;
    t.scale.x *= (w - d) / w;
    t.position = p0 + shift * (1.0f / d) * ((w - (w - d)) / 2.0f);
    moves.move(object, t);
    application.update(0.0f);
}
} // namespace

std::string SceneExporter::escapeXml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void SceneExporter::writeXmlTransform(std::string& xml, const math::Transform3& transform) const
{
    const V3& p = transform.position;
    const V3& s = transform.scale;
    const math::Quaternion& q = transform.rotation;
    for (const float value : {p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w})
        if (std::isnan(value))
            return;
    appendLine(xml, 3, "<transform>");
    appendLine(xml, 4, xmlElement("position", "", xmlPoint(p)));
    appendLine(xml, 4, xmlElement("scale", "", xmlPoint(s)));
    appendLine(xml, 4,
               xmlElement("orientation", "",
                          xmlNumber(q.x) + "," + xmlNumber(q.y) + "," + xmlNumber(q.z) + "," + xmlNumber(q.w)));
    appendLine(xml, 3, "</transform>");
}

void SceneExporter::writeXmlWall(std::string& xml, const arch::NodeList& list, const std::string& indentation) const
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    if (nodes.size() < 2)
        return;
    const size_t segments = list.closed() ? nodes.size() : nodes.size() - 1;
    const std::string altitude = xmlAttribute("altitude", xmlNumber(list.altitude()));
    for (size_t i = 0; i < segments; ++i)
    {
        const arch::Node& node = *nodes[i];
        const arch::Node& following = *nodes[(i + 1) % nodes.size()];
        std::string line = indentation + "<wall" + altitude + xmlAttribute("begin", xmlPlanPoint(node.position())) +
                           xmlAttribute("end", xmlPlanPoint(following.position()));
        // The anchor carries the segment's sides only while it is linked
        // towards the following node.
        if (node.nextNode())
        {
            const arch::NodeAnchor& anchor = *node.anchor(arch::eNodeAnchorNext);
            const arch::NodeAnchorSide& left = *anchor.side(arch::eNodeAnchorSideLeft);
            const arch::NodeAnchorSide& right = *anchor.side(arch::eNodeAnchorSideRight);
            if (!left.material().empty())
                line += xmlAttribute("left-material", left.material());
            if (!right.material().empty())
                line += xmlAttribute("right-material", right.material());
            line += xmlAttribute("height", xmlNumber(left.height()));
            line += xmlAttribute("visible", left.isVisible() && right.isVisible() ? "true" : "false");
        }
        xml += line + "></wall>\n";
    }
}

void SceneExporter::writeXmlObject(std::string& xml, ObjectEntity& entity)
{
    arch::Object* object = entity.getObject();
    Application* application = Application::instance();
    arch::Architecture* architecture = object ? object->architecture() : nullptr;
    if (!object || !application || !architecture)
        return;

    RecordedMoves moves(*architecture);
    if (object->constraintType() == arch::ConstraintTypeWall)
        for (int pass = 0; pass < kWallObjectPasses; ++pass)
            adjustWallObject(entity, *object, moves, *application);

    appendLine(xml, 2, "<object" + xmlAttribute("name", object->typeName()) + ">");
    writeXmlTransform(xml, worldTransformOfEntity(entity));
    xml += xmlBox(object->localBox(), 3);
    appendLine(xml, 3, "<materials>");
    for (const auto& entry : object->metaData())
        if (!entry.second.empty())
            appendLine(xml, 4, xmlElement("material", xmlAttribute("mesh", entry.first), entry.second));
    appendLine(xml, 3, "</materials>");
    appendLine(xml, 2, "</object>");

    if (!moves.empty())
    {
        moves.revert();
        application->update(0.0f);
    }
}

bool SceneExporter::exportVRScene(const std::string& path)
{
    Application* application = Application::instance();
    IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    arch::Architecture* architecture = site ? site->architecture() : nullptr;
    if (!architecture)
        return false;
    StoreyNode* storeyNode = site->currentStoreyNode();
    arch::Storey* storey = storeyNode ? storeyNode->storey() : nullptr;

    // The entity list changes while objects move (the application updates
    // in between): walk a copy.
    std::vector<ObjectEntity*> objects;
    if (storeyNode)
        for (ElementEntity* entity : storeyNode->entities())
            if (ObjectEntity* object = entity->asObjectEntity())
                objects.push_back(object);

    std::string xml;
    appendLine(xml, 0, kXmlDeclaration);
    appendLine(xml, 0, "<scene>");
    xml += xmlBox(architecture->currentStoreyAABB(), 1);

    if (!mExportObjects)
    {
        appendLine(xml, 1, "<objects>");
        for (ObjectEntity* object : objects)
            if (std::find(mExcludedEntities.begin(), mExcludedEntities.end(), object) == mExcludedEntities.end())
                writeXmlObject(xml, *object);
        appendLine(xml, 1, "</objects>");
    }

    // The room entities as they are once every object is back in place.
    std::vector<RoomEntity*> rooms;
    if (storeyNode)
        for (ElementEntity* entity : storeyNode->entities())
            if (RoomEntity* room = entity->asRoomEntity())
                rooms.push_back(room);
    appendLine(xml, 1, "<lights>");
    for (RoomEntity* entity : rooms)
    {
        const arch::Room* room = entity->room();
        if (!room || !room->isCeilingVisible())
            continue;
        appendLine(xml, 2, "<light>");
        if (const engine3D::SceneNode* light = entity->lightNode())
            writeXmlTransform(xml, light->worldTransform.get());
        appendLine(xml, 2, "</light>");
    }
    appendLine(xml, 1, "</lights>");

    appendLine(xml, 1, "<rooms>");
    if (storey)
        for (const arch::Room* room : storey->rooms())
        {
            const arch::NodeList* contour = room ? room->contour() : nullptr;
            if (!contour)
                continue;
            std::string tag = "<room";
            if (!room->name().empty())
                tag += xmlAttribute("name", room->name());
            tag += xmlAttribute("ceiling-visible", room->isCeilingVisible() ? "true" : "false");
            if (!room->floorMaterial().empty())
                tag += xmlAttribute("floor-material", room->floorMaterial());
            if (!room->ceilingMaterial().empty())
                tag += xmlAttribute("ceiling-material", room->ceilingMaterial());
            appendLine(xml, 2, tag + ">");
            writeXmlWall(xml, *contour, "\t\t\t");
            appendLine(xml, 2, "</room>");
        }
    appendLine(xml, 1, "</rooms>");

    appendLine(xml, 1, "<free-walls>");
    if (storey)
        for (const arch::NodeList* list : storey->nodeLists())
            if (list && !list->closed())
                writeXmlWall(xml, *list, "\t\t");
    appendLine(xml, 1, "</free-walls>");
    appendLine(xml, 0, "</scene>");

    if (!platform::FileHelper::writeFile(path, xml))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cannot write the VR scene '%s'", path.c_str());
        return false;
    }
    return true;
}
} // namespace core
