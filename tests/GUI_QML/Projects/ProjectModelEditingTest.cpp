// Editing the project list: selecting rows, renaming projects and folders
// through the project manager (and names refused before they reach it), the
// selection queries, and the same edits made from QML delegates.
#include "ProjectListChanges.h"

#include <QQmlComponent>
#include <QSignalSpy>

#include <memory>

namespace
{
using projectlist::day;
using Rows = std::vector<std::string>;

// These numbers are written out here, not read from the model, so they have to be kept equal to
// the roles the model answers to. Qt keeps the numbers below 256 (Qt::UserRole) for its own roles.
const int kNameRole = 257;
const int kKeyRole = 263;
const int kSelectedRole = 266;

// By name: H, Attic, Box (empty), Garden (open: shed and a block blank),
// alpha, beta.
const Rows kEditedHouse = {"H", "F:Attic", "F:Box", "F:Garden", "B:shed", "b", "P:alpha", "P:beta"};

// The sort mode is set before load() so that the first layout is already by name, and Garden is
// opened last, once the list has an entry for it. The list is a grid of two columns: Garden at row
// 3 ends a grid row, so its block starts at row 4, and the single project shed needs one blank at
// row 5 to fill the pair.
void writeEditedHouse(projectlist::ProjectList& list)
{
    list.setSorting(2);
    list.writeProject("Attic/a1", day(1));
    list.makeFolder("Box");
    list.writeProject("Garden/shed", day(2));
    list.writeProject("alpha", day(3));
    list.writeProject("beta", day(4));
    list.load();
    list.open("Garden");
}

// Finds the first row whose description matches exactly, so "b" means the first block blank;
// "F:Garden" gives 3 in kEditedHouse. An absent entry gives the number of rows, one past the last,
// so a result that may be a miss has to be checked against rowCount().
int rowShowing(const projectlist::ProjectList& list, const std::string& described)
{
    const Rows rows = list.layout();
    return static_cast<int>(std::find(rows.begin(), rows.end(), described) - rows.begin());
}

// The key is an absolute archive path for a project, a name relative to the projects folder for a
// folder and empty for a blank, so callers look at its first character before they build a path
// from it.
std::string keyOfRow(const projectlist::ProjectList& list, int row)
{
    return list.model.data(list.model.index(row), kKeyRole).toString().toStdString();
}
} // namespace

// "selected" is set on any row, and every call, with a new value or the
// same one, has the wrapper emit both of its selection signals.
TEST(ProjectModelEditing, SelectingAnyRowSignalsOnEveryCall)
{
    projectlist::ProjectList list;
    writeEditedHouse(list);
    ASSERT_EQ(list.layout(), kEditedHouse);
    // The spy starts after the setup, so model signals from loading and opening are not counted.
    // The wrapper's counters are compared from zero, which also requires that the setup raises
    // neither of them.
    QSignalSpy changed(&list.model, &QAbstractItemModel::dataChanged);
    int calls = 0;
    // Setting true twice, then false twice covers a change and a repeat in both directions; 8 rows
    // make 32 calls, head entry and blanks included.
    for (int row = 0; row < list.model.rowCount(); ++row)
        for (const bool value : {true, true, false, false})
        {
            const QModelIndex index = list.model.index(row);
            EXPECT_TRUE(list.model.setData(index, value, kSelectedRole)) << "row " << row;
            ++calls;
            EXPECT_EQ(list.model.data(index, kSelectedRole).toBool(), value) << "row " << row;
            EXPECT_EQ(list.wrapper.folderSelectedSignals, calls) << "row " << row;
            EXPECT_EQ(list.wrapper.hasSelectionSignals, calls) << "row " << row;
            // Fatal, because last() below needs a recorded signal. Both corners of the reported
            // range must be the row just set.
            ASSERT_EQ(changed.count(), calls);
            EXPECT_EQ(changed.last().at(0).toModelIndex(), index);
            EXPECT_EQ(changed.last().at(1).toModelIndex(), index);
        }
    EXPECT_EQ(list.layout(), kEditedHouse);
}

// A name goes to the project manager, whose answer is the result; names no
// project or folder may take never reach it (it would show a popup), and
// an accepted rename keeps its row until the next sort.
TEST(ProjectModelEditing, NamesGoToTheProjectManagerOnlyWhenAcceptable)
{
    struct Case
    {
        const char* what;
        std::string row; // as layout() shows it
        QVariant value;
        int role;
        bool result;
        size_t popups; // the manager's refusals
        // The layout after the attempt; for a refused name it is kEditedHouse unchanged.
        Rows rows;
    };
    const Rows boxRenamed = {"H", "F:Attic", "F:Cellar", "F:Garden", "B:shed", "b", "P:alpha", "P:beta"};
    // zeta keeps row 6, ahead of beta, although by name it belongs behind it.
    const Rows alphaRenamed = {"H", "F:Attic", "F:Box", "F:Garden", "B:shed", "b", "P:zeta", "P:beta"};
    const Rows gardenRenamed = {"H", "F:Attic", "F:Box", "F:Yard", "B:shed", "b", "P:alpha", "P:beta"};
    // The popup count tells two kinds of refusal apart: Box to "Attic" reaches the manager and
    // gives false with one popup, while Box to "a/b" is stopped earlier and gives false with none.
    const std::vector<Case> cases = {
        {"a folder renamed, in place", "F:Box", QStringLiteral("Cellar"), kNameRole, true, 0, boxRenamed},
        {"the open folder renamed with its block", "F:Garden", QStringLiteral("Yard"), kNameRole, true, 0, gardenRenamed},
        {"a project renamed, in place though it now sorts last", "P:alpha", QStringLiteral("zeta"), kNameRole, true, 0,
         alphaRenamed},
        {"a block project renamed", "B:shed", QStringLiteral("hut"), kNameRole, true, 0,
         {"H", "F:Attic", "F:Box", "F:Garden", "B:hut", "b", "P:alpha", "P:beta"}},
        {"the manager refuses a folder name in use", "F:Box", QStringLiteral("Attic"), kNameRole, false, 1, kEditedHouse},
        {"the manager refuses a project name in use", "P:alpha", QStringLiteral("beta"), kNameRole, false, 1, kEditedHouse},
        {"a folder name leaving the projects folder", "F:Box", QStringLiteral("../x"), kNameRole, false, 0, kEditedHouse},
        {"a folder name with a folder in it", "F:Box", QStringLiteral("a/b"), kNameRole, false, 0, kEditedHouse},
        {"an empty folder name", "F:Box", QString(), kNameRole, false, 0, kEditedHouse},
        {"a folder name with a forbidden character", "F:Box", QStringLiteral("a:b"), kNameRole, false, 0, kEditedHouse},
        {"a hidden folder name", "F:Box", QStringLiteral(".box"), kNameRole, false, 0, kEditedHouse},
        {"a project name with a folder in it", "P:alpha", QStringLiteral("../alpha2"), kNameRole, false, 0, kEditedHouse},
        {"a project name with a forbidden character", "P:alpha", QStringLiteral("al*pha"), kNameRole, false, 0, kEditedHouse},
        {"another role of a folder", "F:Box", QStringLiteral("Cellar"), kKeyRole, false, 0, kEditedHouse},
        {"another role of a project", "P:alpha", QStringLiteral("zeta"), 258, false, 0, kEditedHouse},
        {"the head entry's name", "H", QStringLiteral("Cellar"), kNameRole, false, 0, kEditedHouse},
        {"a block blank's name", "b", QStringLiteral("Cellar"), kNameRole, false, 0, kEditedHouse},
    };
    for (const Case& test : cases)
    {
        // Each case needs a new list, since the expected rows are all written against the unedited
        // house.
        projectlist::ProjectList list;
        writeEditedHouse(list);
        // Nothing calls the forwarder by name, but it has to be a named local: a temporary would
        // be gone before setData runs.
        projectlist::ModelForwarder forwarder(list);
        const int row = rowShowing(list, test.row);
        // rowShowing() reports a miss as the row count; without this check a mistyped row would
        // look like a refused edit.
        ASSERT_LT(row, list.model.rowCount()) << test.what;
        EXPECT_EQ(list.model.setData(list.model.index(row), test.value, test.role), test.result) << test.what;
        EXPECT_EQ(list.platform.popups.size(), test.popups) << test.what;
        EXPECT_EQ(list.layout(), test.rows) << test.what;
        // The folders and archives on disk are the ones the rows name.
        for (int shown = 1; shown < list.model.rowCount(); ++shown)
        {
            // Blanks have no key and are skipped: joined to the projects folder, an empty key
            // would only test that folder itself.
            const std::string key = keyOfRow(list, shown);
            if (!key.empty())
            {
                EXPECT_TRUE(platform::FileHelper::fileExists(key[0] == '/' ? key : list.projectsPath() + "/" + key))
                    << test.what << ": " << key;
            }
        }
    }
}

// Sorting moves the open folder's block along with its folder. After the renames Zoo stands at row
// 1 and Garden at row 3; sorting puts Garden at row 2 with Zoo as its neighbour at row 3, so the
// block still begins at row 4.
TEST(ProjectModelEditing, RenamedEntriesMoveWithTheNextSort)
{
    projectlist::ProjectList list;
    writeEditedHouse(list);
    projectlist::ModelForwarder forwarder(list);
    ASSERT_TRUE(list.model.setData(list.model.index(rowShowing(list, "P:alpha")), QStringLiteral("zeta"), kNameRole));
    // Renaming a folder other than the open one must leave the open folder as it is, which the
    // check of wrapper.folder confirms.
    ASSERT_TRUE(list.model.setData(list.model.index(rowShowing(list, "F:Attic")), QStringLiteral("Zoo"), kNameRole));
    EXPECT_EQ(list.layout(), (Rows{"H", "F:Zoo", "F:Box", "F:Garden", "B:shed", "b", "P:zeta", "P:beta"}));
    EXPECT_EQ(list.wrapper.folder, "Garden");
    list.model.sort(0);
    EXPECT_EQ(list.layout(), (Rows{"H", "F:Box", "F:Garden", "F:Zoo", "B:shed", "b", "P:beta", "P:zeta"}));
}

TEST(ProjectModelEditing, RowsOutsideTheListAndUnknownProjectsAreRefused)
{
    projectlist::ProjectList list;
    writeEditedHouse(list);
    // Taken before the insertion, so it is both the old row count, 8, and the row of the entry
    // added next.
    const int rows = list.model.rowCount();
    // The added row is valid in the model, but no archive was written for it, so the rename below
    // fails for want of a project and not because of its index.
    list.model.insertAt(rows, qml::ProjectModel::ModelStorage(list.archivePath("gone"), false, false, false, false));
    QSignalSpy changed(&list.model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(list.model.setData(list.model.index(rows), QStringLiteral("back"), kNameRole));
    EXPECT_FALSE(list.model.setData(list.model.index(-1), true, kSelectedRole));
    // The list now has rows 0 to 8, so rows + 1 is 9, the first row past the end.
    EXPECT_FALSE(list.model.setData(list.model.index(rows + 1), true, kSelectedRole));
    EXPECT_FALSE(list.model.setData(QModelIndex(), true, kSelectedRole));
    // A refused call has to be silent: neither the model nor the wrapper may signal a change that
    // did not happen.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(list.wrapper.hasSelectionSignals, 0);
    EXPECT_FALSE(list.model.hasSelection());
    EXPECT_FALSE(platform::FileHelper::fileExists(list.archivePath("back")));
}

// The selection queries over a table of selections, then clearSelection.
TEST(ProjectModelEditing, SelectionQueriesFollowTheMarks)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> selected; // rows as layout() shows them, in the order they are selected
        std::vector<std::string> keys;     // relative to the projects folder for projects
        bool hasDirectory;
    };
    // A selected blank counts as a selection although its key is empty, so its expected list holds
    // one empty string and is not itself empty. Only folders make hasDirectory true.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, false},
        {"one project", {"P:alpha"}, {"alpha.cblk"}, false},
        {"in row order whatever the order of selecting", {"P:beta", "B:shed", "F:Attic"},
         {"Attic", "Garden/shed.cblk", "beta.cblk"}, true},
        {"a folder alone", {"F:Box"}, {"Box"}, true},
        {"a block blank", {"b"}, {""}, false},
    };
    for (const Case& test : cases)
    {
        projectlist::ProjectList list;
        writeEditedHouse(list);
        for (const std::string& row : test.selected)
            list.model.setData(list.model.index(rowShowing(list, row)), true, kSelectedRole);
        std::vector<std::string> keys;
        // Project keys are absolute and are cut down to the part below the projects folder, such
        // as "Garden/shed.cblk"; folder names pass unchanged. Reading key[0] of a blank's empty
        // key is defined for std::string and yields a null character.
        for (const std::string& key : list.model.selectedKeys())
            keys.push_back(key[0] == '/' ? utilities::relativePath(list.projectsPath(), key) : key);
        EXPECT_EQ(keys, test.keys) << test.what;
        EXPECT_EQ(list.model.hasSelection(), !test.keys.empty()) << test.what;
        EXPECT_EQ(list.model.hasSelectedDirectory(), test.hasDirectory) << test.what;

        // Selecting has already raised the counters, so clearing is measured from here. One value
        // serves for both counters because each selection raises them together.
        const int before = list.wrapper.hasSelectionSignals;
        QSignalSpy changed(&list.model, &QAbstractItemModel::dataChanged);
        list.model.clearSelection();
        EXPECT_EQ(list.wrapper.hasSelectionSignals, before + 1) << test.what;
        EXPECT_EQ(list.wrapper.folderSelectedSignals, before + 1) << test.what;
        // Clearing sends one signal from the first row to the last, whatever was selected, and
        // does so even when nothing was.
        ASSERT_EQ(changed.count(), 1) << test.what;
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0) << test.what;
        EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), list.model.rowCount() - 1) << test.what;
        EXPECT_TRUE(list.model.selectedKeys().empty()) << test.what;
        EXPECT_FALSE(list.model.hasSelection()) << test.what;
        EXPECT_FALSE(list.model.hasSelectedDirectory()) << test.what;
    }
}

// Delegates of an Instantiator over "projectsModel" assign the roles as the
// project browser does: a selection, a refused folder name and an accepted
// one reach setData with the table's results.
TEST(ProjectModelEditing, QmlDelegatesEditThroughSetData)
{
    projectlist::ProjectList list;
    writeEditedHouse(list);
    projectlist::ModelForwarder forwarder(list);
    qmltest::QmlContextEngine qml;
    // The QML text refers to the model by this name, so it has to be published before the
    // component is created.
    qml.publish("projectsModel", &list.model);
    QQmlComponent component(&qml.engine);
    component.setData("import QtQuick 2.15\n"
                      "Instantiator {\n"
                      "    model: projectsModel\n"
                      "    delegate: QtObject {\n"
                      "        function select() { model.selected = true }\n"
                      "        function rename(text) { model.name = text }\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    // The caller owns the created object. Declared after the engine, it is destroyed before it.
    std::unique_ptr<QObject> instantiator(component.create());
    ASSERT_NE(instantiator, nullptr) << component.errorString().toStdString();
    // item stays null if the call fails, so the checks below catch a missing delegate as well as a
    // failed lookup.
    const auto delegateAt = [&instantiator](int row) {
        QObject* item = nullptr;
        QMetaObject::invokeMethod(instantiator.get(), "objectAt", Q_RETURN_ARG(QObject*, item), Q_ARG(int, row));
        return item;
    };
    // Both rows are looked up once and stay valid, since neither a selection nor a rename moves a
    // row before the next sort.
    const int alpha = rowShowing(list, "P:alpha");
    const int box = rowShowing(list, "F:Box");
    ASSERT_NE(delegateAt(alpha), nullptr);
    ASSERT_NE(delegateAt(box), nullptr);

    QMetaObject::invokeMethod(delegateAt(alpha), "select");
    EXPECT_TRUE(list.model.data(list.model.index(alpha), kSelectedRole).toBool());
    EXPECT_EQ(list.wrapper.folderSelectedSignals, 1);
    EXPECT_EQ(list.wrapper.hasSelectionSignals, 1);

    for (const char* refused : {"../x", "a/b", ""})
    {
        // The parameter of an untyped QML function is a QVariant to the meta-object system, so the
        // argument has to be passed as one for the call to match. A QML assignment returns no
        // result, so the refusal is read from the unchanged key.
        QMetaObject::invokeMethod(delegateAt(box), "rename", Q_ARG(QVariant, QString::fromUtf8(refused)));
        EXPECT_EQ(keyOfRow(list, box), "Box") << refused;
    }
    // No popup means that the names were stopped before the project manager saw them.
    EXPECT_TRUE(list.platform.popups.empty());
    EXPECT_TRUE(platform::FileHelper::isDirectory(list.projectsPath() + "/Box"));

    QMetaObject::invokeMethod(delegateAt(box), "rename", Q_ARG(QVariant, QStringLiteral("Cellar")));
    EXPECT_EQ(keyOfRow(list, box), "Cellar");
    // The key alone could change in the model only; this shows that the folder was renamed on disk
    // too.
    EXPECT_TRUE(platform::FileHelper::isDirectory(list.projectsPath() + "/Cellar"));
}
