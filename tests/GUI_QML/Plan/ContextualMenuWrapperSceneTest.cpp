// The contextual menu's QML face on the running engine: what QML writes and
// calls changes the model the way the menu does, and the texts and colours
// cross the border unchanged.
#include "Scene/ContextualMenuFixture.h"

#include "Architecture/Comment.h"
#include "Architecture/Room.h"
#include "GUI_QML/Plan/ContextualMenuInterfaceWrapper.h"

#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace contextualmenuwrapperscenetest
{
using contextualmenutest::MenuScene;
using contextualmenutest::V2;
using contextualmenutest::V3;
using Wrapper = qml::ContextualMenuInterfaceWrapper;

// "Séjour ☀" in UTF-8.
const char* const kAccentedText = "S\xc3\xa9jour \xe2\x98\x80";

// A sofa of the program's catalogue, drawn with its model.
arch::Object* catalogueSofa(MenuScene& scene, const V2& position)
{
    scene.application().beginCommandGroup("sofa", false);
    arch::ObjectSnapshot snapshot;
    snapshot.typeName = "sofa_01";
    // One unit a side, centred in x and y and standing on z = 0: at scale one, a sofa placed at x
    // = 20 covers 19.5 to 20.5.
    snapshot.localBox = math::AABB3(V3(-0.5f, -0.5f, 0.0f), V3(0.5f, 0.5f, 1.0f));
    snapshot.transform = math::Transform3(V3(position.x, position.y, 0.0f), math::Quaternion::IDENTITY,
                                          V3(1.0f, 1.0f, 1.0f));
    arch::Object* sofa = scene.storey().createObject(snapshot);
    scene.application().endCommandGroup();
    scene.frame();
    return sofa;
}

// One selected sofa goes through mirroring, copying and deletion. Deletion comes last because the
// steps before it work on the selection.
TEST(ContextualMenuWrapper, ObjectMethodsReachTheModel)
{
    MenuScene scene;
    Wrapper wrapper;
    arch::Object* object = catalogueSofa(scene, V2(20.0f, 0.0f));
    // Never selected, so it has to survive the deletion below.
    arch::Object* other = scene.object(V2(25.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    scene.select({object});
    EXPECT_EQ(wrapper.hasSelection(), 1);
    EXPECT_TRUE(wrapper.isMirroringAvailable());
    EXPECT_FALSE(wrapper.isMirrored());

    // Once from the menu for the mirrored object, once from the face.
    QSignalSpy mirrored(&wrapper, SIGNAL(isMirroredChanged()));
    wrapper.switchMirror();
    EXPECT_EQ(mirrored.count(), 2);
    EXPECT_EQ(object->transform().scale.x, -1.0f);
    // The model's scale is checked at once, but the getter only after a frame, in which the menu
    // evaluates its stored values again.
    scene.frame();
    EXPECT_TRUE(wrapper.isMirrored());

    QSignalSpy copied(&wrapper, SIGNAL(copyObjectReadyChanged()));
    EXPECT_FALSE(wrapper.isCopyObjectReady());
    wrapper.copyObject();
    EXPECT_GE(copied.count(), 1);
    EXPECT_TRUE(wrapper.isCopyObjectReady());
    EXPECT_FALSE(wrapper.isCopyOpeningReady());
    EXPECT_EQ(wrapper.getCopyObjectTypeName(), QString("sofa_01"));
    // Despite its name this property yields the copied type's name as text, while
    // isCopyOpeningReady() stays false for an object.
    EXPECT_EQ(wrapper.property("copyOpeningReady").toString(), QString("sofa_01"));

    const size_t before = scene.storey().objects().size();
    wrapper.deleteSelection();
    scene.frame();
    EXPECT_EQ(scene.storey().objects().size(), before - 1);
    // The count alone would not tell which object went, so the pointer of the unselected one is
    // looked up as well.
    EXPECT_NE(std::find(scene.storey().objects().begin(), scene.storey().objects().end(), other),
              scene.storey().objects().end());
    EXPECT_EQ(wrapper.hasSelection(), 0);
}

// Each editor gets the same sequence: open its switch, write the value, close the switch. The
// model is checked right after closing, the face's getter only after another frame.
TEST(ContextualMenuWrapper, TextAndColourWritesReachTheModel)
{
    MenuScene scene;
    Wrapper wrapper;
    arch::Comment* comment = scene.comment(V3(30.0f, 30.0f, 0.0f));
    scene.select({comment});
    EXPECT_TRUE(wrapper.isChangingCommentTextAvailable());

    wrapper.setProperty("isChangingCommentText", true);
    wrapper.setProperty("commentText", QString::fromUtf8(kAccentedText));
    wrapper.setProperty("isChangingCommentText", false);
    // This compares UTF-8 bytes: the accented letter takes two and the sun three, so a passage
    // through a one-byte encoding would show.
    EXPECT_EQ(comment->getText(), kAccentedText);
    scene.frame();
    EXPECT_EQ(wrapper.commentText(), QString::fromUtf8(kAccentedText));

    wrapper.setProperty("isChangingCommentColor", true);
    wrapper.setProperty("commentColor", QColor(128, 0, 255, 255));
    wrapper.setProperty("isChangingCommentColor", false);
    // A byte channel becomes its value over 255: 128 / 255 is about 0.50196, hence the tolerance,
    // while 255 / 255 is exactly 1.
    EXPECT_NEAR(comment->getColor().x, 0.50196f, 1e-5f);
    EXPECT_EQ(comment->getColor().z, 1.0f);
    scene.frame();
    // The way back truncates to bytes, so 128 / 255 * 255 must not fall just below 128, which
    // would read as 127.
    EXPECT_EQ(wrapper.commentColor(), QColor(128, 0, 255, 255));

    arch::Room* room = scene.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}});
    scene.select({room});
    EXPECT_TRUE(wrapper.isRenameAvailable());
    wrapper.setProperty("isChangingName", true);
    wrapper.setProperty("name", QString::fromUtf8(kAccentedText));
    wrapper.setProperty("isChangingName", false);
    // The room's name takes the same route as the comment's text, so the same bytes must arrive
    // here.
    EXPECT_EQ(room->name(), kAccentedText);
    scene.frame();
    EXPECT_EQ(wrapper.name(), QString::fromUtf8(kAccentedText));
}
} // namespace contextualmenuwrapperscenetest
