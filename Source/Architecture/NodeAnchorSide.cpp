/*
 * Stores the wall values of one side of an anchor and turns changes to them into undoable
 * commands. Each undoable setter passes its direct counterpart, the current value and the new one
 * to pushChange, which builds the command. Restoring a snapshot is a series of such setters, while
 * applySnapshot and load use the direct setters and leave nothing to undo.
 */
#include "Architecture/NodeAnchorSide.h"

#include "Architecture/Architecture.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/SetSubObjectPropertyCommand.h"
#include "Architecture/architecture.pb.h"

namespace arch
{
const char* const NODE_ANCHOR_SIDE_NAMES[2] = {"eNodeAnchorSideLeft", "eNodeAnchorSideRight"};

namespace
{
// Save writes these keys and load compares against them, so renaming one makes load skip the entry
// in data saved earlier.
const char* const kForTerrainKey = "forTerrain";
const char* const kMaterialKey = "material";
} // namespace

NodeAnchorSide::NodeAnchorSide(NodeAnchor* anchor, ENodeAnchorSide index)
    : mAnchor(anchor), mIndex(index), mHeight(this, 0.0f), mThickness(this, 0.0f), mVisible(this, true),
      mForTerrain(this, false), mMaterial(this)
{
}

Node* NodeAnchorSide::node() const
{
    return mAnchor->node();
}

// Value comes from the setter's parameter and Stored from the property, so a setter taking const
// std::string& still works with a plain std::string. The command gets the node's id and the anchor
// and side indices rather than a pointer to this side. The node must belong to an architecture.
template <typename Value, typename Stored>
void NodeAnchorSide::pushChange(void (NodeAnchorSide::*setter)(Value), const Stored& current, const Stored& value)
{
    Node* owner = node();
    Architecture* architecture = owner->architecture();
    architecture->pushCommand(new SetSubObjectPropertyCommand<Node, const NodeAnchorSideKey&, NodeAnchorSide, Value>(
        owner->getId(), &Node::anchorSide, NodeAnchorSideKey(mAnchor->index(), mIndex), setter, current, value,
        architecture));
}

void NodeAnchorSide::setHeight(float height)
{
    // The comparison is exact, so even a tiny difference in height adds a command.
    if (height == mHeight.value())
        return;
    pushChange(&NodeAnchorSide::setHeightWithoutCommand, mHeight.value(), height);
}

void NodeAnchorSide::setThickness(float thickness)
{
    pushChange(&NodeAnchorSide::setThicknessWithoutCommand, mThickness.value(), thickness);
}

void NodeAnchorSide::setVisible(bool visible)
{
    pushChange(&NodeAnchorSide::setVisibleWithoutCommand, mVisible.value(), visible);
}

void NodeAnchorSide::setForTerrain(bool forTerrain)
{
    pushChange(&NodeAnchorSide::setForTerrainWithoutCommand, mForTerrain.value(), forTerrain);
}

void NodeAnchorSide::setMaterial(const std::string& material)
{
    pushChange(&NodeAnchorSide::setMaterialWithoutCommand, mMaterial.value(), material);
}

void NodeAnchorSide::resetMetaData()
{
    setForTerrain(false);
    setMaterial(std::string());
}

void NodeAnchorSide::restoreSnapshot(const NodeAnchorSideSnapshot& snapshot)
{
    // Adds seven commands: two from the reset and five from the setters, or six when the height
    // already matches.
    resetMetaData();
    setThickness(snapshot.thickness);
    setHeight(snapshot.height);
    setVisible(snapshot.visible);
    setForTerrain(snapshot.forTerrain);
    setMaterial(snapshot.material);
}

void NodeAnchorSide::copyFrom(const NodeAnchorSide& other)
{
    // The snapshot is built before the first setter runs, ahead of the reset in restoreSnapshot.
    restoreSnapshot(NodeAnchorSideSnapshot(other));
}

void NodeAnchorSide::applySnapshot(const NodeAnchorSideSnapshot& snapshot)
{
    // No reset is needed here, because all five values are overwritten.
    setThicknessWithoutCommand(snapshot.thickness);
    setHeightWithoutCommand(snapshot.height);
    setVisibleWithoutCommand(snapshot.visible);
    setForTerrainWithoutCommand(snapshot.forTerrain);
    setMaterialWithoutCommand(snapshot.material);
}

void NodeAnchorSide::copyFromWithoutCommand(const NodeAnchorSide& other)
{
    applySnapshot(NodeAnchorSideSnapshot(other));
}

void NodeAnchorSide::save(proto::arch::NodeAnchorSide& message) const
{
    message.set_height(height());
    message.set_thickness(thickness());
    message.set_visible(isVisible());
    // Both entries are written even for a side without terrain flag or material, so that loading
    // them also clears values set before.
    proto::arch::MetaData* metaData = message.mutable_meta_data();
    proto::arch::MetaDataKeyValue* forTerrain = metaData->add_custom_data();
    forTerrain->set_key(kForTerrainKey);
    forTerrain->set_value_int(isForTerrain() ? 1 : 0);
    proto::arch::MetaDataKeyValue* material = metaData->add_custom_data();
    material->set_key(kMaterialKey);
    material->set_value_string(this->material());
}

void NodeAnchorSide::load(const proto::arch::NodeAnchorSide& message)
{
    setHeightWithoutCommand(message.height());
    setThicknessWithoutCommand(message.thickness());
    if (message.has_visible())
        setVisibleWithoutCommand(message.visible());
    // A key that is missing leaves its value untouched, and of two entries with the same key the
    // later one wins.
    for (const proto::arch::MetaDataKeyValue& entry : message.meta_data().custom_data())
    {
        if (entry.key() == kForTerrainKey)
            setForTerrainWithoutCommand(entry.value_int() != 0);
        else if (entry.key() == kMaterialKey)
        {
            // Names starting with '@' stood for materials that no longer exist.
            const std::string& name = entry.value_string();
            // The empty test must come first, as name[0] is only meaningful for a name with
            // characters. "@oak" becomes an empty string, "oak" stays.
            setMaterialWithoutCommand(!name.empty() && name[0] == '@' ? std::string() : name);
        }
    }
}
} // namespace arch
