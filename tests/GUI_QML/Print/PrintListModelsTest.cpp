// The four list models of the print screens over the application's exporter
// and its order client, with Qt's model checker watching each throughout.

#include "ModelCheckerReports.h"
#include "PrintWrapperFixture.h"

#include "Architecture/Room.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Exercises the room set, room, country and excluded object models that the print wrapper exposes,
// from refilling through role reads to writes and item flags. Each test enters the print mode with
// enterPrintable, has the wrapper or the model refill its rows, and compares them with what the
// exporter or the order client holds. The input comes from below the models: rooms drawn in the
// storey, scripted country replies, or excluded objects put straight into the exporter. The
// fixture attaches its model checkers during construction, so the row signals of a test body pass
// through them from its first step.
class PrintListModels : public printwrappertest::PrintWrapperFixture
{
protected:
    // An out-of-range row is allowed here: Qt then hands back an invalid index, and the tests rely
    // on the model answering that with an invalid value.
    QVariant roomData(int row, int role) const
    {
        return print.roomModel()->data(print.roomModel()->index(row), role);
    }

    // Declared before the testers, so it is constructed ahead of them and outlives them; swapping
    // the two members would reverse that.
    qmltest::ModelCheckerReports reports;
    // The initializer runs after the base fixture is constructed, which is what makes print usable
    // here. In Warning mode a broken model contract is logged instead of aborting the process.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers = [this] {
        std::vector<std::unique_ptr<QAbstractItemModelTester>> made;
        for (QAbstractItemModel* model : std::vector<QAbstractItemModel*>{
                 print.roomSetModel(), print.roomModel(), print.countryModel(), print.excludedObjectModel()})
            made.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Warning));
        return made;
    }();
};

// One printable room set leaves nothing to choose; three give a row for all
// of them and one per set.
TEST_F(PrintListModels, RoomSetRowsFollowThePrintableSets)
{
    // Stays null until the first pass has entered the print mode, which is how the second pass
    // knows to enter it again on the same exporter.
    Exporter* exporter = nullptr;
    qml::RoomSetModel& model = *print.roomSetModel();
    for (const int sets : {1, 3})
    {
        SCOPED_TRACE(std::to_string(sets) + " room sets");
        // Adds just the rooms still missing: the first pass draws one at x = 0, the second adds
        // those at 10 and 20. Being 4 wide they leave gaps of 6, so each room forms a set of its
        // own.
        while (int(engine.storey().rooms().size()) < sets)
            rectangle(10.0f * float(engine.storey().rooms().size()), 0.0f, 4.0f, 4.0f);
        if (!exporter)
        {
            exporter = &enterPrintable();
        }
        else
        {
            // The print mode entered again over the larger plan.
            exporter->enterPrintMode();
            waitForDownloads(*exporter);
            for (RoomSet& set : exporter->roomSets())
                exporter->updateRoomSetFit(set);
        }
        ASSERT_EQ(exporter->countRoomSetsAtScale(), sets);
        print.retrieveRoomSets();
        // One set gives 0 rows; three sets give 3 + 1 = 4, the extra one standing for all sets
        // together.
        const int rows = sets > 1 ? sets + 1 : 0;
        ASSERT_EQ(model.rowCount(), rows);
    }
    // The set indices are shifted by one row because row 0 holds -1: row 1 shows indices[0] and
    // row 3 shows indices[2].
    const std::vector<int> indices = exporter->getRoomSetIndicesAtScale();
    EXPECT_EQ(model.data(model.index(0), qml::RoomSetModel::RoomSetIndexRole).toInt(), -1);
    for (int row = 1; row < 4; ++row)
        EXPECT_EQ(model.data(model.index(row), qml::RoomSetModel::RoomSetIndexRole).toInt(), indices[size_t(row - 1)]);
    // Renders the selection as one character per row, so a single comparison also catches a second
    // row left selected.
    const auto selected = [&model] {
        std::string marks;
        for (int row = 0; row < model.rowCount(); ++row)
            marks += model.data(model.index(row), qml::RoomSetModel::IsSelectedRole).toBool() ? "x" : "-";
        return marks;
    };
    // Before a set is chosen, the row for all sets carries the selection.
    EXPECT_EQ(selected(), "x---");
    // indices[1] sits in row 2, after the row for all sets, so the mark moves to the third
    // character.
    exporter->setCurrentRoomSet(indices[1]);
    EXPECT_EQ(selected(), "--x-");
    // Refilled, the same rows again.
    print.retrieveRoomSets();
    // A refill replaces the rows; appending them would give 8.
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_FALSE(model.data(model.index(4), qml::RoomSetModel::RoomSetIndexRole).isValid());
}

// The cases build on each other and must keep their order. Excluding row 1 is refused because the
// first case has already excluded row 0, which leaves row 1 as the last room to print; the third
// case then brings row 0 back.
TEST_F(PrintListModels, RoomExclusionThroughTheRoomRows)
{
    separateRooms(2);
    enterPrintable();
    qml::RoomModel& model = *print.roomModel();
    print.retrieveRooms();
    ASSERT_EQ(model.rowCount(), 2);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    printwrappertest::AllSignals spies(print);
    struct Case
    {
        const char* name;
        int row;
        bool exclude;
        // The exclusion flags of both rows afterwards, "x" excluded.
        const char* flags;
        // A refusal does not show in the return value: setData still gives true. It shows in the
        // unchanged flags and in one oneRoomRequiredChanged.
        bool refused;
    };
    const Case cases[] = {
        {"the first room out", 0, true, "x-", false},
        {"the last included room out", 1, true, "x-", true},
        {"the first room back", 0, false, "--", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        changed.clear();
        removed.clear();
        spies.clear();
        EXPECT_TRUE(model.setData(model.index(c.row), c.exclude, qml::RoomModel::IsExcludedRole));
        std::string flags;
        for (int row = 0; row < model.rowCount(); ++row)
            flags += roomData(row, qml::RoomModel::IsExcludedRole).toBool() ? "x" : "-";
        EXPECT_EQ(flags, c.flags);
        // Expected for a refused change as well, so that a view which already toggled its checkbox
        // reads the kept value again.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), c.row);
        EXPECT_EQ(spies["oneRoomRequiredChanged"].count(), c.refused ? 1 : 0);
        // An accepted change refills the rows and tells whether the
        // selection differs from the priced one: never priced, it does.
        EXPECT_EQ(removed.count(), c.refused ? 0 : 1);
        EXPECT_EQ(spies["wasModifiedRecentlyChanged"].count(), c.refused ? 0 : 1);
        if (!c.refused)
        {
            EXPECT_TRUE(spies["wasModifiedRecentlyChanged"].at(0).at(0).toBool());
        }
    }
    // Other roles are not written.
    EXPECT_FALSE(model.setData(model.index(0), QStringLiteral("Hall"), qml::RoomModel::RoomNameRole));
}

// The two rectangles do not touch, so each room is alone in its set and is both its first and its
// last row.
TEST_F(PrintListModels, RoomRowsReadTheExporter)
{
    arch::Room* named = rectangle(0.0f, 0.0f, 4.0f, 4.0f);
    rectangle(10.0f, 0.0f, 4.0f, 4.0f);
    named->setNameWithoutCommand("Kitchen");
    enterPrintable();
    print.retrieveRooms();
    qml::RoomModel& model = *print.roomModel();
    ASSERT_EQ(model.rowCount(), 2);
    std::vector<std::string> names;
    std::string sets;
    for (int row = 0; row < 2; ++row)
    {
        names.push_back(roomData(row, qml::RoomModel::RoomNameRole).toString().toStdString());
        sets += roomData(row, qml::RoomModel::RoomSetIndexRole).toString().toStdString();
        EXPECT_TRUE(roomData(row, qml::RoomModel::IsFirstInSetRole).toBool()) << row;
        EXPECT_TRUE(roomData(row, qml::RoomModel::IsLastInSetRole).toBool()) << row;
        EXPECT_FALSE(roomData(row, qml::RoomModel::RoomSurfaceRole).toString().isEmpty()) << row;
    }
    // Sorted because the test does not fix which room comes first in the model.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Kitchen", "Unnamed Room"}));
    // The set numbers of both rows joined as text: 1 for the first row and 2 for the second, so
    // this role counts from one.
    EXPECT_EQ(sets, "12");
    EXPECT_FALSE(roomData(2, qml::RoomModel::RoomNameRole).isValid());
    EXPECT_FALSE(roomData(0, Qt::DisplayRole).isValid());
}

TEST_F(PrintListModels, CountryRowsAreTheClientsList)
{
    // The replies have to be scripted before connectUser sends its requests.
    scriptConnection({{1, "BE", "Belgium", 0.21, true}, {2, "FR", "France", 0.2, true}, {3, "DE", "Germany", 0.19, true}});
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    client.connectUser();
    // The list arrives through the event loop, so filling the model before this wait ends could
    // find no countries.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return client.getCountries().size() == 3; }, 60000));

    qml::CountryModel& model = *print.countryModel();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fill();
    ASSERT_EQ(model.rowCount(), 3);
    // One announcement per row.
    ASSERT_EQ(inserted.count(), 3);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(inserted.at(row).at(1).toInt(), row);
        EXPECT_EQ(inserted.at(row).at(2).toInt(), row);
    }
    // Compared with the client's own list instead of the scripted literals, so the check is that
    // row and list position agree, whatever order the client keeps.
    EXPECT_EQ(model.data(model.index(2), qml::CountryModel::CountryCodeRole).toString(),
              client.getCountries()[2].code);
    EXPECT_EQ(model.data(model.index(1), qml::CountryModel::CountryNameRole).toString(),
              client.getCountries()[1].label);
    EXPECT_EQ(model.count(), 3);
    // 3 is one past the last row and -1 lies before the first; both ends of the range give an
    // invalid value.
    EXPECT_FALSE(model.getCode(3).isValid());
    EXPECT_FALSE(model.getName(-1).isValid());
    // Filling a model that already has its rows inserts nothing, so the spy stays at 3.
    model.fill();
    EXPECT_EQ(inserted.count(), 3);
}

TEST_F(PrintListModels, ExcludedObjectCountChangesResetTheModel)
{
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    // Writes the exporter's list directly, without telling the model. The row count follows
    // setExcludedObjectsCount, not the size of this list.
    engine3D::PrintableObjExporterTestPeer::excludedObjects(exporter) = {
        {QStringLiteral("no_such_object"), QString::fromLatin1(Exporter::kExcludedOtherReasons)},
        {QStringLiteral("no_such_object_either"), QString::fromLatin1(Exporter::kExcludedCeiling)}};
    qml::ExcludedObjectModel& model = *print.excludedObjectModel();
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &qml::ExcludedObjectModel::excludedObjectsCountChanged);
    struct Case
    {
        const char* name;
        int count;
        int resets;
    };
    // Starting from no rows, the count goes 0 to 2, 2 to 2 and 2 to 0. The middle step must stay
    // silent, since a reset makes views drop their state for nothing.
    const Case cases[] = {{"the price's objects", 2, 1}, {"the same count", 2, 0}, {"none again", 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        aboutToReset.clear();
        resets.clear();
        counts.clear();
        model.setExcludedObjectsCount(c.count);
        EXPECT_EQ(model.rowCount(), c.count);
        EXPECT_EQ(model.property("excludedObjectsCount").toInt(), c.count);
        EXPECT_EQ(aboutToReset.count(), c.resets);
        EXPECT_EQ(resets.count(), c.resets);
        EXPECT_EQ(counts.count(), c.resets);
    }
    // The table ended at 0, so the count is raised again to make rows 0 and 1 readable; the
    // exporter's two entries were still there.
    model.setExcludedObjectsCount(2);
    EXPECT_EQ(model.data(model.index(1), qml::ExcludedObjectModel::ReasonRole).toString().toStdString(),
              Exporter::kExcludedCeiling);
    // Not in the catalogue: no thumbnail.
    EXPECT_EQ(model.data(model.index(0), qml::ExcludedObjectModel::ThumbnailRole).toString(), QString());
    // With two entries, index 2 is past the end and gives an empty string.
    EXPECT_EQ(model.getReason(2), QString());
    // The entry into the print mode empties it with one reset.
    resets.clear();
    print.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(PrintListModels, FlagsOfTheRows)
{
    scriptConnection({{1, "FR", "France", 0.2, true}});
    // Three rooms are needed because a single room set leaves the room set model without rows, and
    // the row check below would stop the test.
    separateRooms(3);
    Exporter& exporter = enterPrintable();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    client.connectUser();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return !client.getCountries().empty(); }, 60000));
    engine3D::PrintableObjExporterTestPeer::excludedObjects(exporter) = {
        {QStringLiteral("no_such_object"), QString::fromLatin1(Exporter::kExcludedOtherReasons)}};
    print.retrieveRoomSets();
    print.retrieveRooms();
    print.countryModel()->fill();
    print.excludedObjectModel()->setExcludedObjectsCount(1);
    struct Case
    {
        const char* name;
        QAbstractItemModel* model;
        int flags;
    };
    // The values are sums of Qt item flags: 51 is selectable 1 + editable 2 + user checkable 16 +
    // enabled 32, while 32 alone is enabled, so excluded objects can be neither selected nor
    // edited.
    const Case cases[] = {{"room sets", print.roomSetModel(), 51},
                          {"rooms", print.roomModel(), 51},
                          {"countries", print.countryModel(), 51},
                          {"excluded objects", print.excludedObjectModel(), 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.model->rowCount(), 0);
        EXPECT_EQ(int(c.model->flags(c.model->index(0, 0))), c.flags);
        EXPECT_EQ(int(c.model->flags(QModelIndex())), 0);
        // The room model refuses this role too, although it accepts writes to its exclusion role.
        EXPECT_FALSE(c.model->setData(c.model->index(0, 0), true, Qt::UserRole + 2));
    }
}

TEST_F(PrintListModels, AScaleChangeRefillsTheRooms)
{
    separateRooms(3);
    Exporter& exporter = enterPrintable();
    print.retrieveRoomSets();
    print.retrieveRooms();
    const int smallRows = print.roomModel()->rowCount();
    ASSERT_EQ(smallRows, 3);
    exporter.setPrintScale(1);
    print.retrieveRoomSets();
    print.retrieveRooms();
    // The expected counts are asked of the exporter, as how many rooms can be printed at the new
    // scale is not fixed by the test.
    EXPECT_EQ(print.roomModel()->rowCount(), exporter.countRoomsAtScale());
    EXPECT_EQ(print.roomSetModel()->rowCount(),
              exporter.countRoomSetsAtScale() > 1 ? exporter.countRoomSetsAtScale() + 1 : 0);
    // Runs while the model checkers are still attached, so row changes made by the reset are
    // checked as well.
    print.reset();
}
