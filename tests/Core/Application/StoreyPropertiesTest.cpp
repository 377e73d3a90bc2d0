/*
 * Runs an Application over a real storey model and checks what it announces and what its storey
 * readers return. The fixture wires the application to a site manager, a fake selection tool and a
 * listener that appends words to a shared journal. A test typically changes the model, the
 * altitude or the tool's press, calls frame() and compares the drained journal with the expected
 * words. Changes of index, count and indoor area are announced at the frame, so a journal read
 * before it is still empty. Draining before the step under test keeps earlier announcements out of
 * the comparison.
 */
#include "ApplicationFixture.h"
#include "FakeStoreySiteManager.h"
#include "FakeTools.h"
#include "ModelDump.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/Room.h"
#include "Architecture/RoomSnapshot.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using apptest::ApplicationEnvironment;
using core::Application;

namespace
{
// Writes the storey announcements into a journal: "index", "count",
// "area:<m2>" and "storeyUp".
class StoreyListener : public core::ApplicationListener
{
public:
    // Keeps a reference, so the journal must outlive the listener.
    explicit StoreyListener(std::vector<std::string>& journal) : journal(journal) {}

    void onCurrentStoreyIndexChanged() override { journal.push_back("index"); }
    void onStoreyCountChanged() override { journal.push_back("count"); }
    void onIndoorAreaSizeChanged(Application*, float area) override { journal.push_back("area:" + number(area)); }
    void onStoreyUp() override { journal.push_back("storeyUp"); }

    // Tests build their expected area text with this same function, so the rounding of %g to six
    // significant digits is equal on both sides. Zero prints as "0", which gives "area:0".
    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    std::vector<std::string>& journal;
};

// An application whose site manager holds a real model, with a fake
// selection tool and a storey listener.
struct StoreyFixture
{
    StoreyFixture()
    {
        application.setArchitectureSiteManager(&sites);
        application.setSelectionTool(&selection);
        application.addListener(&listener);
    }
    // The listener and the selection tool are declared after the application and are therefore
    // destroyed before it; detaching them here keeps the application from holding dangling
    // pointers during its own destruction.
    ~StoreyFixture()
    {
        application.removeListener(&listener);
        application.setSelectionTool(nullptr);
        application.setArchitectureSiteManager(nullptr);
    }

    // Dereferences the current storey without a check, so it needs an open site: don't call it
    // between closeSite() and sites.open().
    arch::Storey& storey() const { return *sites.model().currentStorey(); }
    // A size x size closed square from (x0, 0) at the altitude, drawn as the
    // editing tools draw, in a command group of the application; with a room
    // (ceiling shown) when asked.
    arch::NodeList* square(float x0, float altitude, bool withRoom = false, float size = 4.0f)
    {
        application.beginCommandGroup("StoreyFixture::square", false);
        arch_test::PlanBuilder::Line line;
        // With x0 = 10 and the default size the corners are (10, 0), (14, 0), (14, 4) and (10, 4),
        // clear of a square drawn at x0 = 0.
        line.points = {{x0, 0.0f}, {x0 + size, 0.0f}, {x0 + size, size}, {x0, size}};
        line.closed = true;
        line.altitude = altitude;
        arch::NodeList* list = arch_test::PlanBuilder(storey()).draw(line);
        if (withRoom)
        {
            // The room refers to its contour by id, so the node list has to be drawn first.
            arch::RoomSnapshot snapshot;
            snapshot.contourId = list->getId();
            storey().createRoom(snapshot);
        }
        application.endCommandGroup();
        return list;
    }
    // Levels at 0, 2.5 and 5.
    void threeLevels()
    {
        // Two squares are enough for three levels, because an open site already has its ground
        // level at 0.
        square(0.0f, 2.5f);
        square(0.0f, 5.0f);
    }
    // Closes the site as a project reset does: the history goes first.
    void closeSite()
    {
        application.commandGroupController().undoStack().clear();
        sites.clear();
    }
    void frame() { application.update(0.016f); }
    // Returns the words joined by spaces, in the order they were sent, and empties the journal, so
    // the next call shows just what came since.
    std::string takeJournal() { return apptest::takeJournalLine(journal); }
    int undoSteps() const { return application.commandGroupController().undoStack().count(); }

    // Declaration order matters: the application is destroyed before the site manager and the
    // environment, and the journal is built before the two members initialised from it.
    ApplicationEnvironment environment;
    apptest::FakeStoreySiteManager sites;
    Application application;
    std::vector<std::string> journal;
    apptest::FakeSelectionTool selection{journal};
    StoreyListener listener{journal};
};
} // namespace

// The first frame announces all three values even though index and area are 0; the second is
// silent because nothing changed. The area is 0 because the squares are drawn without rooms.
TEST(StoreyProperties, FirstFrameTellsEachValueOnce)
{
    StoreyFixture f;
    f.threeLevels();
    EXPECT_EQ("", f.takeJournal());
    f.frame();
    EXPECT_EQ("index count area:0", f.takeJournal());
    f.frame();
    EXPECT_EQ("", f.takeJournal());
    EXPECT_EQ(0, f.application.getCurrentStoreyIndex());
    EXPECT_EQ(3, f.application.getStoreyCount());
}

// The current level is the first within 0.001 of the site's altitude; none
// gives -1, where the site's own index answers 0.
TEST(StoreyProperties, LevelAtTheCurrentAltitude)
{
    // Worked distances: 2.5004 lies 0.0004 from the level at 2.5 and matches it, 2.502 lies 0.002
    // away and matches none, and 4.9995 is 0.0005 below 5 and still gives index 2.
    const struct
    {
        float altitude;
        int index;
        int siteIndex;
    } cases[] = {
        {2.5004f, 1, 1}, {2.502f, -1, 0}, {4.9995f, 2, 2}, {0.0f, 0, 0}, {1.0f, -1, 0}, {5.0f, 2, 2},
    };
    StoreyFixture f;
    f.threeLevels();
    f.frame();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.altitude);
        f.sites.setAltitude(c.altitude);
        f.frame();
        EXPECT_EQ(c.index, f.application.getCurrentStoreyIndex());
        EXPECT_EQ(c.siteIndex, Application::currentStoreyIndex());
        // The altitude comes back as it was set, not snapped to the matching level.
        EXPECT_EQ(c.altitude, Application::currentStoreyAltitude());
    }
}

TEST(StoreyProperties, ClosingTheSiteTellsEachValueOnceAtTheNextFrame)
{
    StoreyFixture f;
    f.threeLevels();
    // The room stands on the ground level while the altitude is set to 2.5, so the area asserted
    // below also counts rooms off the current level. Index 1, count 3 and a positive area make
    // sure that closing changes all three values.
    f.square(10.0f, 0.0f, true);
    f.sites.setAltitude(2.5f);
    f.frame();
    ASSERT_GT(f.application.getIndoorAreaSize(), 0.0f);
    f.takeJournal();

    f.closeSite();
    EXPECT_EQ("", f.takeJournal());
    f.frame();
    EXPECT_EQ("index count area:0", f.takeJournal());
    EXPECT_EQ(-1, f.application.getCurrentStoreyIndex());
    EXPECT_EQ(0, f.application.getStoreyCount());
    EXPECT_EQ(0.0f, f.application.getIndoorAreaSize());
    f.frame();
    EXPECT_EQ("", f.takeJournal());

    // A new site: its ground level.
    f.sites.open();
    f.frame();
    // No area word here: the index goes from -1 to 0 and the count from 0 to 1, but the area stays
    // 0.
    EXPECT_EQ("index count", f.takeJournal());
    EXPECT_EQ(0, f.application.getCurrentStoreyIndex());
    EXPECT_EQ(1, f.application.getStoreyCount());
}

// While the selection tool holds a press the area keeps its value; at the
// release it takes the model's, with one announcement.
TEST(StoreyProperties, IndoorAreaWaitsForTheRelease)
{
    StoreyFixture f;
    f.square(0.0f, 0.0f, true);
    f.frame();
    const float before = f.application.getIndoorAreaSize();
    ASSERT_GT(before, 0.0f);
    EXPECT_EQ(before, f.sites.model().indoorAreaSize());
    f.takeJournal();

    f.selection.press();
    f.frame();
    f.square(10.0f, 0.0f, true);
    const float after = f.sites.model().indoorAreaSize();
    // Without a real difference between the two areas, the silence expected below would prove
    // nothing.
    ASSERT_GT(after, before);
    f.frame();
    f.frame();
    EXPECT_EQ("", f.takeJournal());
    EXPECT_EQ(before, f.application.getIndoorAreaSize());

    f.selection.release();
    f.frame();
    // A second frame after the release shows that the area is not announced again.
    f.frame();
    EXPECT_EQ("area:" + StoreyListener::number(after), f.takeJournal());
    EXPECT_EQ(after, f.application.getIndoorAreaSize());
}

// A press does not hold back the first announcements: index and count are sent as usual, and the
// area goes out as its initial 0 although the model already has a room. The real value follows
// after the release.
TEST(StoreyProperties, IndoorAreaPressedBeforeTheFirstFrameIsZero)
{
    StoreyFixture f;
    f.square(0.0f, 0.0f, true);
    f.selection.press();
    f.frame();
    EXPECT_EQ("index count area:0", f.takeJournal());
    f.selection.release();
    f.frame();
    EXPECT_EQ("area:" + StoreyListener::number(f.sites.model().indoorAreaSize()), f.takeJournal());
}

// Deleting a level is one undo step, and one undo brings back every node
// list of the level.
TEST(StoreyProperties, DeleteStoreyIsOneUndoStep)
{
    StoreyFixture f;
    f.square(0.0f, 0.0f);
    f.square(0.0f, 2.5f);
    f.square(10.0f, 2.5f);
    f.square(0.0f, 5.0f);
    f.frame();
    const std::string before = arch_test::dumpModel(f.storey());
    // Compared relative to this count, since drawing the squares may have added steps of its own.
    const int steps = f.undoSteps();
    f.takeJournal();

    f.application.deleteStorey(1);
    EXPECT_EQ(steps + 1, f.undoSteps());
    EXPECT_FALSE(f.application.hasCommandGroup());
    // Four lists were drawn and two of them lie at 2.5, so removing level 1 leaves two.
    EXPECT_EQ(2u, f.storey().nodeLists().size());
    f.frame();
    // The current altitude is still 0, so the index stays 0 and the count alone is announced.
    EXPECT_EQ("count", f.takeJournal());
    EXPECT_EQ(2, f.application.getStoreyCount());

    f.application.undo();
    EXPECT_EQ(before, arch_test::dumpModel(f.storey()));
    f.frame();
    EXPECT_EQ("count", f.takeJournal());
    EXPECT_EQ(3, f.application.getStoreyCount());
}

// Moving between levels: going up always tells the listeners, even at the
// top; going down never does; an index outside the levels is ignored.
TEST(StoreyProperties, MovingBetweenLevels)
{
    // Going up from 5 keeps the altitude and still returns true, with no index word because the
    // level is the same. From 2.5 the storeyUp word comes before the index. With three levels the
    // last valid index is 2, so 3 leaves altitude 0 and an empty journal.
    const struct
    {
        const char* name;
        float start;
        std::function<void(Application&)> move;
        float altitude;
        const char* journal;
    } cases[] = {
        {"up from the top", 5.0f, [](Application& a) { EXPECT_TRUE(a.changeCurrentStoreyUpper()); }, 5.0f,
         "storeyUp"},
        {"up from the middle", 2.5f, [](Application& a) { EXPECT_TRUE(a.changeCurrentStoreyUpper()); }, 5.0f,
         "storeyUp index"},
        {"down from the bottom", 0.0f, [](Application& a) { a.changeCurrentStoreyLower(); }, 0.0f, ""},
        {"down from the middle", 2.5f, [](Application& a) { a.changeCurrentStoreyLower(); }, 0.0f, "index"},
        {"to index 2", 0.0f, [](Application&) { Application::setCurrentStoreyIndex(2); }, 5.0f, "index"},
        {"to index 3", 0.0f, [](Application&) { Application::setCurrentStoreyIndex(3); }, 0.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoreyFixture f;
        f.threeLevels();
        f.sites.setAltitude(c.start);
        f.frame();
        // Drops the announcements of the first frame, leaving those of the move.
        f.takeJournal();
        c.move(f.application);
        f.frame();
        EXPECT_EQ(c.journal, f.takeJournal());
        EXPECT_EQ(c.altitude, Application::currentStoreyAltitude());
    }
}

TEST(StoreyProperties, StoreyAltitudeChecksTheIndex)
{
    StoreyFixture f;
    f.threeLevels();
    EXPECT_EQ(&f.sites.model(), f.application.architecture());
    EXPECT_EQ(2.5f, Application::storeyAltitude(1));
    EXPECT_EQ(5.0f, Application::storeyAltitude(2));
    // The fallback 0 equals the ground level's altitude, so the result alone can't show a bad
    // index; the logged error checked below does.
    EXPECT_EQ(0.0f, Application::storeyAltitude(3));
    EXPECT_EQ(0.0f, Application::storeyAltitude(-1));
    EXPECT_EQ(1, f.environment.countLogged(eLogLevelError, "Application::storeyAltitude: no level 3 of 3"));
    EXPECT_EQ(1, f.environment.countLogged(eLogLevelError, "Application::storeyAltitude: no level -1 of 3"));
}

// Without a current site, without tools and without a scene every storey
// operation does nothing and every reader answers 0, -1 or null; a mode
// change still goes through.
TEST(StoreyProperties, NothingWithoutASite)
{
    // Both ways of having no site must behave alike: a manager whose site is closed, and no
    // manager at all.
    for (bool withManager : {true, false})
    {
        SCOPED_TRACE(withManager ? "a manager without a site" : "no manager");
        StoreyFixture f;
        f.application.setSelectionTool(nullptr);
        f.closeSite();
        if (!withManager)
            f.application.setArchitectureSiteManager(nullptr);

        // False here, whereas with a site the same call returns true even at the top level.
        EXPECT_FALSE(f.application.changeCurrentStoreyUpper());
        f.application.changeCurrentStoreyLower();
        Application::setCurrentStoreyIndex(0);
        f.application.deleteStorey(0);
        f.application.switchEditionMode();

        // Even with the manager still attached, none of the operations above reached it.
        EXPECT_EQ(std::vector<std::string>(), f.sites.calls);
        EXPECT_EQ(0, f.undoSteps());
        EXPECT_FALSE(f.application.hasCommandGroup());
        EXPECT_EQ(core::eEditionModeStateTransition2DTo3D, f.application.getEditionModeState());
        EXPECT_EQ(nullptr, f.application.architecture());
        EXPECT_EQ(-1, Application::currentStoreyIndex());
        EXPECT_EQ(0.0f, Application::currentStoreyAltitude());
        EXPECT_EQ(0.0f, Application::storeyAltitude(0));
        EXPECT_EQ("", f.takeJournal());
        f.frame();
        // The first frame announces its three values without a site too, with index -1 and count
        // 0.
        EXPECT_EQ("index count area:0", f.takeJournal());
        EXPECT_EQ(-1, f.application.getCurrentStoreyIndex());
        EXPECT_EQ(0, f.application.getStoreyCount());
    }
}
