#pragma once

#include "ContextualMenuFixture.h"

#include "Utilities/UndoCommandGroup.h"

#include <string>
#include <vector>

namespace contextualmenuediting
{
using contextualmenutest::V2;
using contextualmenutest::V3;

// The menu's scene with what the tests of its edits read: the undo history,
// the open group, the log, walls found again by their control points (chunks
// are rebuilt when their heights change) and objects of catalogue types.
class EditingScene : public contextualmenutest::MenuScene
{
public:
    int undoSteps() { return undoStack().count(); }
    // What the innermost open group holds.
    size_t commandsInOpenGroup()
    {
        const utilities::UndoCommandGroup* group = groups().currentCommandGroup();
        return group ? group->commands().size() : 0u;
    }
    int linesWith(int32_t level, const std::string& text)
    {
        int count = 0;
        for (const std::string& line : environment().logged(level))
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // The chunk between the control points at the two places whose foot is
    // at the altitude.
    arch::Wall* wallAt(const V2& from, const V2& to, float altitude = 0.0f)
    {
        return storey().wallBetween(at(from.x, from.y), at(to.x, to.y), altitude);
    }
    // The height of the topmost chunk there, the one a height drag changes.
    float topHeight(const V2& from, const V2& to) { return wallAt(from, to)->getTopMostWallChunk(true)->getHeight(); }

    // A free object of the type (a catalogue id or not), 1 x 1 x 1, at the
    // place with the scale.
    arch::Object* catalogueObject(const std::string& typeName, const V3& position,
                                  const V3& scale = V3(1.0f, 1.0f, 1.0f))
    {
        application().beginCommandGroup("object", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.localBox = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
        snapshot.transform = math::Transform3(position, math::Quaternion::IDENTITY, scale);
        arch::Object* made = storey().createObject(snapshot);
        application().endCommandGroup();
        frame();
        return made;
    }

    // Two lists on the same two control points: the lower from the ground
    // 2.5 high, the upper from the altitude, 2 high.
    std::pair<arch::NodeList*, arch::NodeList*> stackedLists(const V2& from, const V2& to, float altitude = 2.5f)
    {
        application().beginCommandGroup("stack", false);
        arch_test::PlanBuilder builder(storey());
        builder.shareControlPoints = true;
        arch_test::PlanBuilder::Line line;
        line.points = {from, to};
        arch::NodeList* lower = builder.draw(line);
        line.altitude = altitude;
        line.height = 2.0f;
        arch::NodeList* upper = builder.draw(line);
        application().endCommandGroup();
        frame();
        return {lower, upper};
    }

    static std::vector<arch::Node*> nodesOf(const arch::NodeList& list)
    {
        std::vector<arch::Node*> nodes;
        list.nodes(nodes);
        return nodes;
    }
};

inline bool nearlyEqual(const V3& a, const V3& b)
{
    return (a - b).length() < 1e-4f;
}
} // namespace contextualmenuediting
