/*
 * Checks what a storey tells its listeners when a comment is created or destroyed or a node list
 * is split, and that the listener list may change while a notification is under way. The comment
 * tests use recording listeners and compare their events. Listeners are locals while the storey
 * belongs to the fixture and outlives them, so those still registered are removed before a test
 * ends.
 */
#include "ModelFixture.h"
#include "RecordingStoreyListener.h"

#include "Architecture/CommentSnapshot.h"

#include <gtest/gtest.h>

#include <memory>

using arch_test::RecordingStoreyListener;

namespace
{
class StoreyListeners : public arch_test::ModelFixture
{
protected:
    arch::Comment* makeComment()
    {
        arch::CommentSnapshot snapshot;
        return storey.createCommentWithoutCommand(snapshot);
    }
};

TEST_F(StoreyListeners, CreationIsToldOnceListedAndDestructionBeforeAndAfterLeaving)
{
    RecordingStoreyListener listener(storey);
    storey.addListener(&listener);
    arch::Comment* comment = makeComment();
    // Taken now, because the comment is gone by the time the destruction events are compared.
    const std::string id = std::to_string(comment->getId().value());
    EXPECT_EQ("created " + id + " listed kind registered", listener.take());

    storey.destroyCommentWithoutCommand(comment);
    // Destruction gives two events: the first while the comment can still be looked up, the second
    // with nothing but its id.
    EXPECT_EQ("destroyed " + id + " listed kind registered, element " + id, listener.take());
    EXPECT_FALSE(architecture.isIdUsed(arch::Id(std::stoul(id)))) << "the comment was not deleted";
    storey.removeListener(&listener);
}

TEST_F(StoreyListeners, ListenersMayLeaveOrJoinDuringANotification)
{
    RecordingStoreyListener first(storey), second(storey), late(storey);
    storey.addListener(&first);
    storey.addListener(&second);
    // The first listener replaces itself with late in the middle of the walk, so the walk has to
    // cope with a removal and an addition at once.
    first.after = [&] {
        storey.removeListener(&first);
        storey.addListener(&late);
    };
    arch::Comment* comment = makeComment();
    EXPECT_EQ(1u, first.events.size());
    EXPECT_EQ(1u, second.events.size()) << "a listener leaving stopped the walk";
    EXPECT_EQ(1u, late.events.size()) << "a listener joining is told in the same walk";

    second.after = [&] { storey.removeListener(&late); };
    storey.destroyCommentWithoutCommand(comment);
    EXPECT_EQ(1u, first.events.size());
    // One creation event plus the two of the destruction.
    EXPECT_EQ(3u, second.events.size());
    EXPECT_EQ(1u, late.events.size()) << "a listener removed during the walk was still told";
    storey.removeListener(&second);
}

TEST_F(StoreyListeners, NodeListSplitPassesItsArgumentsOn)
{
    struct Listener : arch::StoreyListener
    {
        void nodeListSplit(arch::NodeList* list, arch::Node* node, int index, arch::NodeList* other) override
        {
            seen = {list, node, index, other};
        }
        std::tuple<arch::NodeList*, arch::Node*, int, arch::NodeList*> seen;
    } listener;
    arch::StoreyListener silent;
    storey.addListener(&silent);
    storey.addListener(&listener);
    // Made-up addresses serve as identities only; they are passed on and compared but must never
    // be dereferenced.
    auto* list = reinterpret_cast<arch::NodeList*>(0x10);
    auto* node = reinterpret_cast<arch::Node*>(0x20);
    auto* other = reinterpret_cast<arch::NodeList*>(0x30);
    storey.notifyNodeListSplit(list, node, 3, other);
    EXPECT_EQ(std::make_tuple(list, node, 3, other), listener.seen);
    storey.removeListener(&listener);
    storey.removeListener(&silent);
}
} // namespace
