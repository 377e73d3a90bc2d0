// The selection panel of the program's own user interface, in this process
// on the fixture project (one room of four walls, a sofa, and a comment the
// test adds): each kind of selection shows exactly the entries the
// contextual menu offers, at the places the end-to-end tests click; a text
// field holds its bracket until it is left; the distance editor opens on
// its label; a slider drag is one undo step. A QML warning fails the test.
#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Scene/SelectionModel.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/Tools/SelectionTool.h"
#include "Core/Tools/ToolManager.h"
#include "FixtureProject.h"
#include "GUI_QML/Shell/CbxDeclarativeView.h"
#include "GUI_QML/Plan/CotationWrapper.h"
#include "PlanBuilder.h"
#include "PlatformTestSupport.h"
#include "TestData.h"
#include "UiLayout.h"
#include "Utilities/UndoStack.h"
#include "Application/WrapperFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace selection_panel_face_test
{
namespace ui = testsupport::uilayout;
using V2 = math::Vector2<float>;

constexpr float kSofaX = 2.5f;
constexpr float kSofaY = 1.5f;

// The item of that name in the item tree (a repeated or hidden item too), or null.
QQuickItem* itemNamed(QQuickItem* root, const QString& objectName)
{
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, objectName))
            return found;
    return nullptr;
}

QQuickItem* itemOfClass(QQuickItem* root, const char* className)
{
    if (std::string(root->metaObject()->className()) == className)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemOfClass(child, className))
            return found;
    return nullptr;
}

core::ElementEntity* entityOf(const arch::Element* element)
{
    return element ? static_cast<core::ElementEntity*>(element->getEntity()) : nullptr;
}

// The program opened on the fixture project with a comment added, its QML
// warnings collected.
class PanelFace
{
public:
    PanelFace()
    {
        if (!started.started || !fixtureWritten || !testsupport::initCollectingWarnings(wrapper, warnings) ||
            !testsupport::runEventsUntil([this] {
                return wrapper.editionMode() == 0 && storey() && storey()->objects().size() == 1 && panel() &&
                       menu();
            }))
            return;
        core::Application& application = *wrapper.application();
        application.beginCommandGroup("comment", false);
        arch::CommentSnapshot snapshot;
        snapshot.position = math::Vector3<float>(1.0f, 3.0f, 0.0f);
        snapshot.text = "note";
        snapshot.color = math::Vector4<float>(0.2f, 0.4f, 0.6f, 1.0f);
        comment = storey()->createComment(snapshot);
        application.endCommandGroup();
        ready = comment != nullptr && wallAB() != nullptr && storey()->rooms().size() == 1;
    }

    template <typename Condition>
    bool runUntil(Condition condition)
    {
        return testsupport::runEventsUntil(condition);
    }

    QQuickItem* root() const { return wrapper.view()->rootObject(); }
    QQuickItem* item(const char* objectName) const
    {
        return root() ? itemNamed(root(), QString::fromLatin1(objectName)) : nullptr;
    }
    QQuickItem* panel() const { return item("selectionPanel"); }
    // The view's input item, which has the keyboard when no field has it.
    QQuickItem* picking() const { return itemOfClass(root(), "qml::InputItem"); }
    utilities::UndoStack& history() const
    {
        return wrapper.application()->commandGroupController().undoStack();
    }
    QObject* menu() const
    {
        const QQmlContext* context = wrapper.view()->rootContext();
        return context->contextProperty(QStringLiteral("contextualMenuInterface")).value<QObject*>();
    }
    bool available(const char* property) const { return menu()->property(property).toBool(); }

    arch::Storey* storey() const
    {
        const core::ArchitectureSiteManager* sites = core::ArchitectureSiteManager::instance();
        core::ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
        core::StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
        return node ? node->storey() : nullptr;
    }
    // The wall from (0, 0) to (5, 0), found again each time: an edit may
    // rebuild the chunks.
    arch::Wall* wallAB() const
    {
        const auto at = [](const arch::ControlPoint* point, float x, float y) {
            return point && std::hypot(point->planPosition().x - x, point->planPosition().y - y) < 0.01f;
        };
        for (arch::Wall* wall : storey()->walls())
            if ((at(wall->getControlPoint(0), 0.0f, 0.0f) && at(wall->getControlPoint(1), 5.0f, 0.0f)) ||
                (at(wall->getControlPoint(0), 5.0f, 0.0f) && at(wall->getControlPoint(1), 0.0f, 0.0f)))
                return wall;
        return nullptr;
    }
    arch::Object* sofa() const { return storey()->objects().empty() ? nullptr : storey()->objects().front(); }
    arch::Room* room() const { return storey()->rooms().front(); }

    // The element alone selected (none for null), once the menu shows it and
    // its sign entry is available.
    bool select(const arch::Element* element, const char* sign)
    {
        core::SelectionModel& model = core::ToolManager::instance()->selectionTool()->selectionModel();
        model.clearSelection();
        if (element)
            model.selectElement(entityOf(element), false);
        return testsupport::runEventsUntil([&] {
            return (menu()->property("hasSelection").toInt() != 0) == (element != nullptr) &&
                   (!sign || available(sign)) && panel()->isVisible() == (element != nullptr);
        }) && nextFrame() && nextFrame();
    }

    // Waits for a frame drawn from now on: the menu's values of the frame
    // and the panel's layout, which follows them, are then up to date.
    bool nextFrame()
    {
        QSignalSpy frames(wrapper.view(), &QQuickWindow::frameSwapped);
        wrapper.view()->update();
        return frames.wait(60000);
    }

    // Sends a key press and release to the window.
    void key(int code, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(wrapper.view(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(wrapper.view(), &release);
    }
    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, at, wrapper.view()->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(wrapper.view(), &event);
    }

    // Set while the wrapper below is made: declared first.
    bool fixtureWritten = false;
    testsupport::StartedWrapper started{[this] {
        const char* home = std::getenv("HOME");
        fixtureWritten =
            home && !testsupport::writeFixtureProject(home, "Fixture house", {{"sofa_01", kSofaX, kSofaY}}).empty();
    }};
    qml::ApplicationWrapper& wrapper = started.wrapper;
    arch::Comment* comment = nullptr;
    std::string warnings;
    bool ready = false;
};

} // namespace selection_panel_face_test

// One program for the whole suite; each test ends with nothing selected.
class SelectionPanel : public testsupport::SharedProgramSuite<selection_panel_face_test::PanelFace>
{
protected:
    void TearDown() override
    {
        if (sProgram && sProgram->ready)
            sProgram->select(nullptr, nullptr);
    }
};

// Wall, room, sofa, comment, nothing, and the sofa in the 3D view: every
// entry shows exactly when its availability holds (delete and deselect with
// any selection); the entries the end-to-end tests click are where the
// layout table says, and the panel keeps off the plan's drawing area.
TEST_F(SelectionPanel, ShowsExactlyTheAvailableEntriesOfEachKind)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    struct Entry
    {
        const char* objectName;
        // Null: shown with any selection.
        const char* available;
    };
    const Entry entries[] = {{"selectionThicknessSlider", "isChangingWallThicknessAvailable"},
                             {"selectionThicknessField", "isChangingWallThicknessAvailable"},
                             {"selectionHeightSlider", "isChangingWallHeightAvailable"},
                             {"selectionHeightField", "isChangingWallHeightAvailable"},
                             {"selectionAltitudeSlider", "isChangingObjectAltitudeAvailable"},
                             {"selectionAltitudeField", "isChangingObjectAltitudeAvailable"},
                             {"selectionOpacitySlider", "isChangingOpacityAvailable"},
                             {"selectionOpacityField", "isChangingOpacityAvailable"},
                             {"selectionNameField", "isRenameAvailable"},
                             {"selectionColourRow", "isChangingCommentColorAvailable"},
                             {"commentTextField", "isChangingCommentTextAvailable"},
                             {"selectionWallDimensionButton", "isWallDimensionAvailable"},
                             {"selectionAddPointButton", "isAddControlPointAvailable"},
                             {"selectionCeilingButton", "isCeilingVisibleAvailable"},
                             {"selectionScalingButton", "isScalingAvailable"},
                             {"selectionMirrorButton", "isMirroringAvailable"},
                             {"selectionVisibleButton", "isVisibleAvailable"},
                             {"selectionCopyButton", "isCopyObjectAvailable"},
                             {"selectionResetDimensionsButton", "isResetDimensionsAvailable"},
                             {"selectionResetMaterialsButton", "isResetMaterialsAvailable"},
                             {"selectionDeleteButton", nullptr},
                             {"selectionDeselectButton", nullptr}};
    struct Kind
    {
        const char* name;
        const arch::Element* element;
        // An entry this kind must offer, waited for after the selection.
        const char* sign;
        bool in3D;
        ui::EUiState layout;
    };
    const Kind kinds[] = {{"wall", face.wallAB(), "isAddControlPointAvailable", false, ui::eUiStateWall},
                          {"room", face.room(), "isRenameAvailable", false, ui::eUiStateRoom},
                          {"sofa", face.sofa(), "isMirroringAvailable", false, ui::eUiStateObject},
                          {"comment", face.comment, "isChangingCommentTextAvailable", false, ui::eUiStatePlan},
                          {"nothing", nullptr, nullptr, false, ui::eUiStatePlan},
                          {"sofa in 3D", face.sofa(), "isChangingObjectAltitudeAvailable", true,
                           ui::eUiStateObject3D}};
    const QRectF free(ui::kFreeLeft, ui::kFreeTop, ui::kFreeRight - ui::kFreeLeft, ui::kFreeBottom - ui::kFreeTop);
    for (const Kind& kind : kinds)
    {
        if (kind.in3D != (face.wrapper.editionMode() == 1))
        {
            face.wrapper.switchEditionMode();
            ASSERT_TRUE(face.runUntil([&] { return face.wrapper.editionMode() == (kind.in3D ? 1 : 0); }))
                << kind.name;
        }
        ASSERT_TRUE(face.select(kind.element, kind.sign)) << kind.name;
        const bool selected = kind.element != nullptr;
        int shown = 0;
        for (const Entry& entry : entries)
        {
            const QQuickItem* item = face.item(entry.objectName);
            ASSERT_NE(item, nullptr) << entry.objectName;
            // The panel and everything in it shows only with a selection.
            const bool expected = selected && (!entry.available || face.available(entry.available));
            EXPECT_EQ(item->isVisible(), expected) << entry.objectName << " for the " << kind.name;
            shown += item->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown > 0, selected) << kind.name;
        if (!selected)
            continue;
        const QQuickItem* panel = face.panel();
        EXPECT_FALSE(panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height())).intersects(free))
            << kind.name;
        // No gap in the panel: each row it shows has something to show.
        const QQuickItem* rows = itemOfClass(const_cast<QQuickItem*>(panel), "QQuickColumn");
        ASSERT_NE(rows, nullptr);
        for (const QQuickItem* row : rows->childItems())
        {
            const QList<QQuickItem*> parts = row->childItems();
            const bool filled = parts.isEmpty() || std::any_of(parts.begin(), parts.end(), [](const QQuickItem* part) {
                                    return part->isVisible();
                                });
            EXPECT_TRUE(!row->isVisible() || filled)
                << "an empty " << row->metaObject()->className() << " for the " << kind.name;
        }
        for (const ui::Control& control : ui::kControls)
        {
            if (control.state != kind.layout || kind.layout == ui::eUiStatePlan)
                continue;
            const QQuickItem* item = face.item(control.objectName);
            ASSERT_TRUE(item && item->isVisible()) << control.objectName << " for the " << kind.name;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2.0, item->height() / 2.0));
            EXPECT_LE(std::abs(centre.x() - control.x), 2.0) << control.objectName << " for the " << kind.name;
            EXPECT_LE(std::abs(centre.y() - control.y), 2.0) << control.objectName << " for the " << kind.name;
        }
    }
    face.wrapper.switchEditionMode();
    ASSERT_TRUE(face.runUntil([&] { return face.wrapper.editionMode() == 0; }));
    EXPECT_EQ(face.warnings, "");
}

// The room's name typed into its field: the bracket opens with the keyboard
// and keeps undo and redo disabled until the field is left, by Enter, by
// the keyboard going elsewhere, or by Escape, which puts the name back. The
// rename is one undo step.
TEST_F(SelectionPanel, ANameFieldHoldsItsBracketUntilItIsLeft)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    core::Application& application = *face.wrapper.application();
    QQuickItem* picking = itemOfClass(face.root(), "qml::InputItem");
    ASSERT_NE(picking, nullptr);
    QQuickItem* undo = face.item("undoButton");
    QQuickItem* redo = face.item("redoButton");
    ASSERT_TRUE(undo && redo);

    struct Case
    {
        const char* leaving;
        int key;
        const char* kept;
    };
    const Case cases[] = {{"Enter", Qt::Key_Return, "Den"}, {"elsewhere", 0, "Den"}, {"Escape", Qt::Key_Escape, ""}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(face.select(face.room(), "isRenameAvailable")) << c.leaving;
        const std::string before = face.room()->name();
        QQuickItem* field = face.item("selectionNameField");
        ASSERT_TRUE(field && field->isVisible());
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus());
        EXPECT_TRUE(application.hasCommandGroup()) << c.leaving;
        face.key(Qt::Key_A, QStringLiteral("a"));
        field->setProperty("text", QString());
        for (const QChar letter : QStringLiteral("Den"))
            face.key(Qt::Key_A + (letter.toUpper().unicode() - 'A'), QString(letter));
        EXPECT_EQ(face.room()->name(), "Den") << c.leaving;
        face.runUntil([&] { return !undo->isEnabled() && !redo->isEnabled(); });
        EXPECT_FALSE(undo->isEnabled()) << c.leaving;
        EXPECT_FALSE(redo->isEnabled()) << c.leaving;

        if (c.key)
            face.key(c.key);
        else
            picking->forceActiveFocus();
        EXPECT_FALSE(field->hasActiveFocus()) << c.leaving;
        EXPECT_FALSE(application.hasCommandGroup()) << c.leaving;
        const std::string kept = c.kept[0] ? c.kept : before;
        EXPECT_EQ(face.room()->name(), kept) << c.leaving;
        if (kept != before)
        {
            EXPECT_TRUE(face.runUntil([&] { return undo->isEnabled(); })) << c.leaving;
            application.undo();
            EXPECT_EQ(face.room()->name(), before) << c.leaving;
        }
    }
    EXPECT_EQ(face.warnings, "");
}

// A wall's thickness typed into its field and ended with Enter, or dropped
// with Escape: the key ends the typing and does nothing else.
// "Dimensions", which the wall's selection switched on, stays on while the
// field has the keyboard and after.
TEST_F(SelectionPanel, EnterInAWallsFieldOnlyEndsTheTyping)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    core::Application& application = *face.wrapper.application();
    utilities::UndoStack& history = face.history();
    QQuickItem* picking = face.picking();
    ASSERT_NE(picking, nullptr);
    const auto thickness = [&] { return face.wallAB()->getThickness(); };
    struct Case
    {
        int key;
        const char* typed;
        bool kept;
    };
    const Case cases[] = {{Qt::Key_Return, "0.25", true}, {Qt::Key_Enter, "0.30", true}, {Qt::Key_Escape, "0.35", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const int start = history.index();
        ASSERT_TRUE(face.select(face.wallAB(), "isChangingWallThicknessAvailable"));
        ASSERT_TRUE(face.runUntil([&] { return face.available("isChangingWallDimension"); }));
        const float before = thickness();
        QQuickItem* field = face.item("selectionThicknessField");
        ASSERT_TRUE(field && field->isVisible());
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus());
        field->setProperty("text", QString::fromLatin1(c.typed));
        EXPECT_TRUE(face.available("isChangingWallDimension")) << "while typing";

        face.key(c.key);
        EXPECT_FALSE(field->hasActiveFocus());
        EXPECT_TRUE(picking->hasActiveFocus());
        EXPECT_NEAR(thickness(), c.kept ? std::stof(c.typed) : before, 0.001f);
        ASSERT_TRUE(face.nextFrame());
        EXPECT_TRUE(face.available("isChangingWallDimension"));
        EXPECT_FALSE(application.hasCommandGroup());

        while (history.index() > start)
            application.undo();
        EXPECT_NEAR(thickness(), before, 0.001f);
    }
    EXPECT_EQ(face.warnings, "");
}

// A room's name typed into its field, with letters, a space and a digit,
// then ended with Enter, or dropped with Escape: "Dimensions", which the
// room's selection switched on, stays on while the field has the keyboard
// and after.
TEST_F(SelectionPanel, TypingARoomsNameLeavesItsDimensionsOn)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    core::Application& application = *face.wrapper.application();
    QQuickItem* picking = face.picking();
    ASSERT_NE(picking, nullptr);
    const auto keyOf = [](QChar c) {
        if (c.isDigit())
            return int(Qt::Key_0) + (c.unicode() - '0');
        if (c.isLetter())
            return int(Qt::Key_A) + (c.toUpper().unicode() - 'A');
        return int(Qt::Key_Space);
    };
    struct Case
    {
        int key;
        const char* typed;
        bool kept;
    };
    const Case cases[] = {{Qt::Key_Return, "Living room 2", true}, {Qt::Key_Escape, "Den 3", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const int start = face.history().index();
        ASSERT_TRUE(face.select(face.room(), "isRenameAvailable"));
        ASSERT_TRUE(face.runUntil([&] { return face.available("isChangingWallDimension"); }));
        const std::string before = face.room()->name();
        QQuickItem* field = face.item("selectionNameField");
        ASSERT_TRUE(field && field->isVisible());
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus());
        for (const QChar letter : QString::fromLatin1(c.typed))
            face.key(keyOf(letter), QString(letter));
        EXPECT_EQ(face.room()->name(), c.typed);
        EXPECT_TRUE(face.available("isChangingWallDimension")) << "while typing";

        face.key(c.key);
        EXPECT_FALSE(field->hasActiveFocus());
        EXPECT_TRUE(picking->hasActiveFocus());
        EXPECT_EQ(face.room()->name(), c.kept ? std::string(c.typed) : before);
        ASSERT_TRUE(face.nextFrame());
        EXPECT_TRUE(face.available("isChangingWallDimension"));
        EXPECT_FALSE(application.hasCommandGroup());
        while (face.history().index() > start)
            application.undo();
        EXPECT_EQ(face.room()->name(), before);
    }
    EXPECT_EQ(face.warnings, "");
}

// A tap on the sofa's distance label opens the editor over the label with
// the keyboard; Escape closes it and leaves the sofa; Enter moves the sofa's
// side to the typed distance from the wall, one undo step.
TEST_F(SelectionPanel, TheDistanceEditorOpensOnItsLabel)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    ASSERT_TRUE(face.select(face.sofa(), "isMirroringAvailable"));
    core::ObjectEntity* entity = entityOf(face.sofa())->asObjectEntity();
    ASSERT_NE(entity, nullptr);
    QQuickItem* field = face.item("objectCotationField");
    auto* editor = face.root()->findChild<qml::CotationWrapper*>();
    ASSERT_TRUE(field && editor);
    const auto tapLabel = [&] {
        core::ObjectCotationEntity* line = entity->getDistanceCotation(core::ObjectCotationEntity::eKindTowardsMinusX);
        return line && line->released(nullptr, math::Vector3<float>(0.0f, 0.0f, 0.0f), nullptr) &&
               face.runUntil([&] { return field->isVisible() && field->hasActiveFocus(); });
    };

    ASSERT_TRUE(tapLabel());
    const QPointF centre = field->mapToScene(QPointF(field->width() / 2.0, field->height() / 2.0));
    EXPECT_NEAR(centre.x(), editor->positionX(), 1.0);
    EXPECT_NEAR(centre.y(), editor->positionY(), 1.0);
    EXPECT_GT(editor->positionX(), ui::kFreeLeft);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("1.35"));
    face.key(Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_FLOAT_EQ(face.sofa()->transform().position.x, kSofaX);

    ASSERT_TRUE(tapLabel());
    field->setProperty("text", QStringLiteral("0.50"));
    face.key(Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());
    // The sofa is 2.10 m wide; the wall's face stands at 0.1 m.
    EXPECT_NEAR(face.sofa()->transform().position.x - 1.05f - 0.1f, 0.50f, 0.01f);
    EXPECT_FLOAT_EQ(face.sofa()->transform().position.y, kSofaY);
    face.wrapper.application()->undo();
    EXPECT_NEAR(face.sofa()->transform().position.x, kSofaX, 0.001f);
    EXPECT_EQ(face.warnings, "");
}

// The thickness slider dragged with the mouse over twenty frames: the drag
// keeps its bracket open (undo disabled) and one undo after it restores the
// thickness. The time from each move to the frame that shows it is the
// figure this test reports.
TEST_F(SelectionPanel, ADragOfTheThicknessSliderIsOneUndoStep)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    core::Application& application = *face.wrapper.application();
    ASSERT_TRUE(face.select(face.wallAB(), "isChangingWallThicknessAvailable"));
    const float before = face.wallAB()->getThickness();
    QQuickItem* slider = face.item("selectionThicknessSlider");
    QQuickItem* undo = face.item("undoButton");
    ASSERT_TRUE(slider && slider->isVisible() && undo);
    const QPointF left = slider->mapToScene(QPointF(slider->width() * 0.15, slider->height() / 2.0));
    const double span = slider->width() * 0.6;

    QSignalSpy frames(face.wrapper.view(), &QQuickWindow::frameSwapped);
    face.mouse(QEvent::MouseButtonPress, left, Qt::LeftButton, Qt::LeftButton);
    const int steps = 20;
    std::vector<double> milliseconds;
    for (int step = 1; step <= steps; ++step)
    {
        frames.clear();
        QElapsedTimer timer;
        timer.start();
        face.mouse(QEvent::MouseMove, left + QPointF(span * step / steps, 0.0), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(frames.count() > 0 || frames.wait(30000)) << "step " << step;
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        EXPECT_TRUE(application.hasCommandGroup()) << "step " << step;
        EXPECT_FALSE(undo->isEnabled()) << "step " << step;
    }
    face.mouse(QEvent::MouseButtonRelease, left + QPointF(span, 0.0), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(application.hasCommandGroup());
    const float dragged = face.wallAB()->getThickness();
    EXPECT_GT(dragged, before + 0.1f);
    ASSERT_TRUE(face.runUntil([&] { return undo->isEnabled(); }));
    application.undo();
    EXPECT_FLOAT_EQ(face.wallAB()->getThickness(), before);

    std::sort(milliseconds.begin(), milliseconds.end());
    double total = 0.0;
    for (const double value : milliseconds)
        total += value;
    std::cout << "Frame time while dragging the thickness slider: median " << milliseconds[milliseconds.size() / 2]
              << " ms, mean " << total / double(milliseconds.size()) << " ms, longest " << milliseconds.back()
              << " ms over " << steps << " moves\n";
    RecordProperty("frameTimeMedianMilliseconds", std::to_string(milliseconds[milliseconds.size() / 2]));
    EXPECT_EQ(face.warnings, "");
}

namespace selection_panel_face_test
{
// What the panel's buttons can change, read from the model and the menu.
struct Effects
{
    bool mirrored = false;
    bool wallVisible = false;
    bool ceilingVisible = false;
    size_t controlPoints = 0;
    size_t objects = 0;
    bool scaling = false;
    bool changingWallDimension = false;
    bool selected = false;
    bool copyReady = false;
    bool sofaScaled = false;
    bool sofaPainted = false;
};

Effects effectsOf(PanelFace& face)
{
    Effects effects;
    const arch::Object* sofa = face.sofa();
    effects.mirrored = sofa && sofa->transform().scale.x < 0.0f;
    // The wall along y = 0, whole or in the chunks a point added cuts it into,
    // as the plan and the 3D view draw it: a chunk with a width that is
    // visible. The slab chunks under and over a room's wall stay visible
    // when the wall is hidden; they lose their width instead.
    for (const arch::Wall* wall : face.storey()->walls())
    {
        const arch::ControlPoint* start = wall->getControlPoint(0);
        const arch::ControlPoint* end = wall->getControlPoint(1);
        if (start && end && std::abs(start->planPosition().y) < 0.01f && std::abs(end->planPosition().y) < 0.01f)
            effects.wallVisible = effects.wallVisible || (wall->isVisible() && wall->getThickness() > 0.0f);
    }
    effects.ceilingVisible = face.room()->isCeilingVisible();
    effects.controlPoints = face.storey()->controlPoints().size();
    effects.objects = face.storey()->objects().size();
    QObject* menu = face.menu();
    effects.scaling = menu->property("isScaling").toBool();
    effects.changingWallDimension = menu->property("isChangingWallDimension").toBool();
    effects.selected = menu->property("hasSelection").toInt() != 0;
    QMetaObject::invokeMethod(menu, "isCopyObjectReady", Qt::DirectConnection,
                              Q_RETURN_ARG(bool, effects.copyReady));
    effects.sofaScaled = sofa && std::abs(std::abs(sofa->transform().scale.y) - 1.0f) > 0.01f;
    if (sofa)
        for (const auto& entry : sofa->metaData())
            effects.sofaPainted = effects.sofaPainted || !entry.second.empty();
    return effects;
}

// The names of the effects that differ.
std::vector<std::string> changed(const Effects& before, const Effects& after)
{
    std::vector<std::string> names;
    const auto compare = [&](const char* name, auto a, auto b) {
        if (a != b)
            names.push_back(name);
    };
    compare("mirrored", before.mirrored, after.mirrored);
    compare("wall visible", before.wallVisible, after.wallVisible);
    compare("ceiling visible", before.ceilingVisible, after.ceilingVisible);
    compare("control points", before.controlPoints, after.controlPoints);
    compare("objects", before.objects, after.objects);
    compare("scaling", before.scaling, after.scaling);
    compare("changing wall dimension", before.changingWallDimension, after.changingWallDimension);
    compare("selected", before.selected, after.selected);
    compare("copy ready", before.copyReady, after.copyReady);
    compare("sofa scaled", before.sofaScaled, after.sofaScaled);
    compare("sofa painted", before.sofaPainted, after.sofaPainted);
    return names;
}
} // namespace selection_panel_face_test

// Each button of the panel clicked as the user clicks it: it makes its own
// call of the contextual menu, seen by what that call changes, and nothing
// else changes. A button wired to another entry's call changes the wrong
// thing. Each click is then taken back (undo, or the mode switched off).
TEST_F(SelectionPanel, EachButtonMakesItsOwnMenuCall)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    core::Application& application = *face.wrapper.application();
    utilities::UndoStack& history = application.commandGroupController().undoStack();
    enum Kind
    {
        kWall,
        kRoom,
        kSofa,
    };
    enum Preparation
    {
        kNothing,
        kScaleTheSofa,
        kPaintTheSofa,
    };
    struct Row
    {
        const char* button;
        Kind kind;
        const char* available;
        Preparation preparation;
        std::vector<std::string> changes;
        bool in3D = false;
    };
    const Row rows[] = {
        {"selectionAddPointButton", kWall, "isAddControlPointAvailable", kNothing, {"control points"}},
        {"selectionVisibleButton", kWall, "isVisibleAvailable", kNothing, {"wall visible"}},
        {"selectionWallDimensionButton", kWall, "isWallDimensionAvailable", kNothing, {"changing wall dimension"}},
        {"selectionCeilingButton", kRoom, "isCeilingVisibleAvailable", kNothing, {"ceiling visible"}},
        {"selectionMirrorButton", kSofa, "isMirroringAvailable", kNothing, {"mirrored"}},
        {"selectionScalingButton", kSofa, "isScalingAvailable", kNothing, {"scaling"}},
        {"selectionCopyButton", kSofa, "isCopyObjectAvailable", kNothing, {"copy ready"}},
        {"selectionResetDimensionsButton", kSofa, "isResetDimensionsAvailable", kScaleTheSofa, {"sofa scaled"}},
        {"selectionResetMaterialsButton", kSofa, "isResetMaterialsAvailable", kPaintTheSofa, {"sofa painted"}, true},
        {"selectionDeleteButton", kSofa, "hasSelection", kNothing, {"objects", "selected"}},
        {"selectionDeselectButton", kSofa, "hasSelection", kNothing, {"selected"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.button);
        const int start = history.index();
        if (row.preparation != kNothing)
        {
            arch::Object* sofa = face.sofa();
            ASSERT_NE(sofa, nullptr);
            application.beginCommandGroup("prepare", false);
            if (row.preparation == kScaleTheSofa)
            {
                math::Transform3 transform = sofa->transform();
                transform.scale = transform.scale * 1.5f;
                sofa->setTransformWithConstraints(transform);
            }
            else
            {
                arch::Object::MetaData painted = sofa->metaData();
                painted["test_surface"] = "oak";
                sofa->setMetaData(painted, false);
            }
            application.endCommandGroup();
        }
        const arch::Element* element = row.kind == kWall ? static_cast<const arch::Element*>(face.wallAB())
                                       : row.kind == kRoom ? static_cast<const arch::Element*>(face.room())
                                                           : static_cast<const arch::Element*>(face.sofa());
        if (row.in3D != (face.wrapper.editionMode() == 1))
        {
            face.wrapper.switchEditionMode();
            ASSERT_TRUE(face.runUntil([&] { return face.wrapper.editionMode() == (row.in3D ? 1 : 0); }));
        }
        ASSERT_TRUE(face.select(element, row.available));
        // A wall's selection opens its dimension editing, which any other
        // entry closes: closed here, only its own button opens it.
        face.menu()->setProperty("isChangingWallDimension", false);
        ASSERT_TRUE(face.nextFrame());
        QQuickItem* button = face.item(row.button);
        ASSERT_TRUE(button && button->isVisible());
        const Effects before = effectsOf(face);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2.0, button->height() / 2.0));
        face.mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        face.mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        ASSERT_TRUE(face.nextFrame());
        EXPECT_EQ(changed(before, effectsOf(face)), row.changes);

        // Back to the fixture: the modes off, every step made here undone.
        face.menu()->setProperty("isScaling", false);
        face.menu()->setProperty("isChangingWallDimension", false);
        while (history.index() > start)
            application.undo();
        ASSERT_TRUE(face.nextFrame());
        EXPECT_EQ(face.storey()->objects().size(), 1u);
        EXPECT_FALSE(face.sofa()->transform().scale.x < 0.0f);
    }
    if (face.wrapper.editionMode() != 0)
    {
        face.wrapper.switchEditionMode();
        ASSERT_TRUE(face.runUntil([&] { return face.wrapper.editionMode() == 0; }));
    }
    EXPECT_EQ(face.warnings, "");
}

// A wall drawn near the window's left edge, where the panel stands: once it
// is selected the panel moves out of the way (to the right), so that neither
// of the wall's grips lies under it; the fixture's wall, whose grips lie in
// the middle of the view, leaves the panel at the left. The drawn wall is
// then taken back.
TEST_F(SelectionPanel, KeepsOffTheGripsOfTheSelection)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    core::Application& application = *face.wrapper.application();
    // The plan is seen from above: a screen point is an affine image of the
    // ground point, which three projections give.
    const V2 origin = application.projectToScreen(math::Vector3<float>(0.0f, 0.0f, 0.0f));
    const V2 ex = application.projectToScreen(math::Vector3<float>(1.0f, 0.0f, 0.0f)) - origin;
    const V2 ey = application.projectToScreen(math::Vector3<float>(0.0f, 1.0f, 0.0f)) - origin;
    const float determinant = ex.x * ey.y - ex.y * ey.x;
    ASSERT_GT(std::abs(determinant), 1e-6f);
    const auto ground = [&](float x, float y) {
        const V2 d(x - origin.x, y - origin.y);
        return V2((d.x * ey.y - d.y * ey.x) / determinant, (ex.x * d.y - ex.y * d.x) / determinant);
    };
    const std::vector<V2> screenEnds = {V2(40.0f, 180.0f), V2(180.0f, 130.0f)};
    std::vector<V2> ends;
    for (const V2& end : screenEnds)
        ends.push_back(ground(end.x, end.y));
    const size_t wallsBefore = face.storey()->walls().size();
    application.beginCommandGroup("SelectionPanel::leftWall", false);
    ASSERT_NE(arch_test::PlanBuilder(*face.storey()).draw({ends, false, 2.5f, 0.2f, 0.0f}), nullptr);
    application.endCommandGroup();
    arch::Wall* drawn = nullptr;
    ASSERT_TRUE(face.runUntil([&] {
        const auto at = [](const arch::ControlPoint* point, const V2& end) {
            return point && std::hypot(point->planPosition().x - end.x, point->planPosition().y - end.y) < 0.01f;
        };
        for (arch::Wall* wall : face.storey()->walls())
            if (at(wall->getControlPoint(0), ends[0]) || at(wall->getControlPoint(1), ends[0]))
                drawn = wall;
        return drawn && entityOf(drawn);
    })) << face.storey()->walls().size() << " walls, " << wallsBefore << " before; ends (" << ends[0].x << ", "
        << ends[0].y << "), (" << ends[1].x << ", " << ends[1].y << ")";

    struct Case
    {
        const char* name;
        const arch::Element* wall;
        bool atTheLeft;
    };
    const Case cases[] = {{"wall at the left edge", drawn, false}, {"the fixture's wall", face.wallAB(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(face.select(c.wall, "isAddControlPointAvailable"));
        const QVariantList points = face.menu()->property("gripScreenPoints").toList();
        ASSERT_EQ(points.size(), 2);
        const QQuickItem* panel = face.panel();
        const QRectF area = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        for (const QVariant& point : points)
            EXPECT_FALSE(area.contains(point.toPointF()))
                << "grip (" << point.toPointF().x() << ", " << point.toPointF().y() << ") under the panel ("
                << area.left() << ", " << area.top() << ")-(" << area.right() << ", " << area.bottom() << ")";
        EXPECT_EQ(area.left() == 8.0, c.atTheLeft) << area.left();
        // Wherever it goes, the whole panel stays in the window.
        const QRectF window(0.0, 0.0, face.root()->width(), face.root()->height());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(window.contains(area)) << "panel (" << area.left() << ", " << area.top() << ")-(" << area.right()
                                           << ", " << area.bottom() << ") in a window of " << window.width() << " x "
                                           << window.height();
    }
    // The grips are where the wall was drawn.
    ASSERT_TRUE(face.select(drawn, "isAddControlPointAvailable"));
    const QVariantList points = face.menu()->property("gripScreenPoints").toList();
    for (const V2& end : screenEnds)
        EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const QVariant& point) {
            return std::abs(point.toPointF().x() - end.x) < 1.0 && std::abs(point.toPointF().y() - end.y) < 1.0;
        })) << end.x << ", " << end.y;

    ASSERT_TRUE(face.select(nullptr, nullptr));
    face.wrapper.undo();
    ASSERT_TRUE(face.runUntil([&] { return face.storey()->walls().size() == wallsBefore; }));
    EXPECT_EQ(face.warnings, "");
}

// A wall drawn with the wall tool comes out selected, its grips shown: the
// panel shows that selection as soon as the drag ends, and a click on the
// wall's grab tab keeps it. The drawn wall is then taken back.
TEST_F(SelectionPanel, ShowsAWallJustDrawnWithTheWallTool)
{
    using namespace selection_panel_face_test;
    PanelFace& face = *sProgram;
    const size_t wallsBefore = face.storey()->walls().size();
    constexpr int kSelectionTool = 1;
    constexpr int kWallTool = 4;
    face.wrapper.setSelectedTool(kWallTool);
    ASSERT_TRUE(face.runUntil([&] { return face.wrapper.selectedTool() == kWallTool; }));
    ASSERT_TRUE(face.nextFrame());

    // A drag near the window's left edge, a frame after each step as the
    // pointer of a user would give.
    const QPointF from(40.0, 200.0);
    const QPointF to(200.0, 160.0);
    constexpr int kSteps = 10;
    face.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(face.nextFrame());
    for (int step = 1; step <= kSteps; ++step)
    {
        face.mouse(QEvent::MouseMove, from + (to - from) * step / kSteps, Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(face.nextFrame());
    }
    face.mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // The drawing's edit group closes with the release.
    core::Application& application = *face.wrapper.application();
    ASSERT_TRUE(face.runUntil([&] {
        return face.storey()->walls().size() == wallsBefore + 1 && !application.hasCommandGroup();
    })) << face.storey()->walls().size() << " walls, " << wallsBefore << " before";

    const auto shown = [&] {
        return face.menu()->property("hasSelection").toInt() == 1 && face.panel()->isVisible() &&
               face.available("isChangingWallThicknessAvailable");
    };
    EXPECT_TRUE(face.runUntil(shown) && face.nextFrame() && shown())
        << "selection " << face.menu()->property("hasSelection").toInt() << ", panel "
        << face.panel()->isVisible();

    // The drag left the selection tool; a click on the wall's grab tab, a
    // little off the middle of its line, keeps the wall and its panel.
    EXPECT_EQ(face.wrapper.selectedTool(), kSelectionTool);
    const QPointF middle = (from + to) / 2.0;
    const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF tab = middle + QPointF(along.y(), -along.x()) * 20.0;
    face.mouse(QEvent::MouseButtonPress, tab, Qt::LeftButton, Qt::LeftButton);
    face.mouse(QEvent::MouseButtonRelease, tab, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(face.nextFrame() && face.nextFrame() && shown())
        << "selection " << face.menu()->property("hasSelection").toInt() << ", panel "
        << face.panel()->isVisible();

    ASSERT_TRUE(face.select(nullptr, nullptr));
    face.wrapper.undo();
    ASSERT_TRUE(face.runUntil([&] { return face.storey()->walls().size() == wallsBefore; }));
    EXPECT_EQ(face.warnings, "");
}
