// What the project list shows of each kind of row, read through the model
// and through QML by role name; the thumbnail address; the search and the
// index look-up.
#include "ProjectListFixture.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QQmlComponent>

#include <map>
#include <memory>

namespace
{
using projectlist::day;
using Rows = std::vector<std::string>;

// Box (empty) and Garden (shed) folders, the sample project alpha and the
// project beta at the top, by name; Garden open:
// H, Box, Garden, alpha, shed, block blank, beta; then a selected row blank.
void writeGarden(projectlist::ProjectList& list)
{
    // The folder must be opened after load. Box needs makeFolder because no project is written
    // into it, whereas Garden comes into being with the project written under it.
    list.setSorting(2);
    list.makeFolder("Box");
    list.writeProject("Garden/shed", day(2));
    list.writeProject("alpha", day(1), std::string(), true);
    list.writeProject("beta", day(3));
    list.load();
    // Garden stands at row 2, column 0 of the two-column grid, so alpha at row 3 completes its
    // line and the block starts at row (2 / 2 + 1) * 2 = 4. One project makes an odd block, hence
    // the blank at row 5 and beta at row 6.
    list.open("Garden");
    // This row goes straight into the model, behind the project manager's back. With seven rows
    // present it becomes row 7. Its key is empty, and the last flag is the mark that role 266
    // answers.
    list.model.insertAt(list.model.rowCount(), qml::ProjectModel::ModelStorage("", false, false, false, true));
}

// A variant without a value, which is not the same as a variant holding an empty string: the
// tables below use both, and sameValue keeps them apart.
const QVariant kInvalid;

// Every role from 257 to 268 of a row, 267 being no role.
std::map<int, QVariant> rowValues(const qml::ProjectModel& model, int row)
{
    std::map<int, QVariant> values;
    // The range stops at 268, so role 269 has no entry in the map, and a table that names it would
    // make the look-up in expectRow throw.
    for (int role = 257; role <= 268; ++role)
        values[role] = model.data(model.index(row), role);
    return values;
}

bool sameValue(const QVariant& actual, const QVariant& expected)
{
    // Validity is settled before any comparison, so a row that answers an empty string where no
    // value is expected fails instead of passing through a variant conversion.
    if (!expected.isValid())
        return !actual.isValid();
    // Dates are compared as moments, so two values that differ only in their time specification
    // still match. An answer without a value converts to an invalid date, and so matches an
    // expected QDateTime().
    if (expected.type() == QVariant::DateTime)
        return actual.toDateTime() == expected.toDateTime();
    return actual == expected;
}

void expectRow(const qml::ProjectModel& model, int row, const std::map<int, QVariant>& expected, const char* what)
{
    const std::map<int, QVariant> values = rowValues(model, row);
    // The expected map decides what is checked: a role left out of it is not compared, which is
    // why the two out-of-range cases can list just four roles.
    for (const auto& [role, value] : expected)
        EXPECT_TRUE(sameValue(values.at(role), value))
            << what << ", role " << role << ": " << values.at(role).toString().toStdString() << " (expected "
            << value.toString().toStdString() << ")";
}
} // namespace

TEST(ProjectModelData, EachKindOfRowAnswersItsRoles)
{
    projectlist::ProjectList list;
    writeGarden(list);
    // The cases address rows by number, so a different layout must stop the test here rather than
    // show up as a series of misleading role failures.
    ASSERT_EQ(list.layout(), (Rows{"H", "F:Box", "F:Garden", "P:alpha", "B:shed", "b", "P:beta", "_"}));
    const std::string alpha = list.archivePath("alpha");
    const std::string shed = list.archivePath("Garden/shed");
    const QString svg = QStringLiteral("projet_folder_blue.svg");
    // The head and the folder answer this text for the UUID, not an invalid variant, while the
    // blanks answer no value at all.
    const QString notImplemented = QStringLiteral("Error - Not implemented role");
    // Read once the fixture has written Garden's content, since adding an entry to a directory can
    // change its modification time.
    const QDateTime gardenDate = QFileInfo(QString::fromStdString(list.projectsPath() + "/Garden")).lastModified();
    // A missing directory would give an invalid date, which could then match an equally invalid
    // answer and hide the failure.
    ASSERT_TRUE(gardenDate.isValid());

    struct Case
    {
        const char* what;
        int row;
        std::map<int, QVariant> values;
    };
    // The head counts as a directory with an empty key, and a blank as a non-directory with an
    // empty key. For a project the key is the archive path and role 260 is its folder: empty for
    // alpha, Garden for shed. Out-of-range rows differ from blanks in that even the key and the
    // selection mark have no value.
    const std::vector<Case> cases = {
        {"head",
         0,
         {{257, QString()}, {258, svg}, {259, notImplemented}, {260, QString()}, {261, kInvalid},
          {262, QDateTime()}, {263, QString()}, {264, true}, {265, false}, {266, false}, {267, kInvalid},
          {268, false}}},
        {"folder",
         2,
         {{257, QStringLiteral("Garden")}, {258, svg}, {259, notImplemented}, {260, QStringLiteral("Garden")},
          {261, kInvalid}, {262, gardenDate}, {263, QStringLiteral("Garden")}, {264, true}, {265, false},
          {266, false}, {267, kInvalid}, {268, false}}},
        {"sample project",
         3,
         {{257, QStringLiteral("alpha")}, {258, qml::ProjectModel::thumbnailPath(alpha)},
          {259, QString::fromStdString(list.project("alpha")->getUuid())}, {260, QString()}, {261, kInvalid},
          {262, QDateTime::fromMSecsSinceEpoch(qint64(day(1)))}, {263, QString::fromStdString(alpha)},
          {264, false}, {265, false}, {266, false}, {267, kInvalid}, {268, true}}},
        {"project of the open block",
         4,
         {{257, QStringLiteral("shed")}, {258, qml::ProjectModel::thumbnailPath(shed)},
          {259, QString::fromStdString(list.project("Garden/shed")->getUuid())},
          {260, QStringLiteral("Garden")}, {261, kInvalid}, {262, QDateTime::fromMSecsSinceEpoch(qint64(day(2)))},
          {263, QString::fromStdString(shed)}, {264, false}, {265, true}, {266, false}, {267, kInvalid},
          {268, false}}},
        {"block blank",
         5,
         {{257, kInvalid}, {258, kInvalid}, {259, kInvalid}, {260, kInvalid}, {261, kInvalid}, {262, kInvalid},
          {263, QString()}, {264, false}, {265, true}, {266, false}, {267, kInvalid}, {268, false}}},
        {"selected row blank",
         7,
         {{257, kInvalid}, {258, kInvalid}, {259, kInvalid}, {260, kInvalid}, {261, kInvalid}, {262, kInvalid},
          {263, QString()}, {264, false}, {265, false}, {266, true}, {267, kInvalid}, {268, false}}},
        {"past the last row", 8, {{257, kInvalid}, {263, kInvalid}, {264, kInvalid}, {266, kInvalid}}},
        {"before the first row", -1, {{257, kInvalid}, {263, kInvalid}, {264, kInvalid}, {266, kInvalid}}},
    };
    for (const Case& test : cases)
        expectRow(list.model, test.row, test.values, test.what);

    // A project the manager no longer knows answers its selection mark only.
    ASSERT_TRUE(list.manager.deleteProject(list.project("beta"), false));
    // Row 6 is still in the list although its project has left the manager, so the row outlives
    // the record it reads from. Even its key and its directory marks are expected to have no
    // value.
    std::map<int, QVariant> gone;
    for (int role = 257; role <= 268; ++role)
        gone[role] = role == 266 ? QVariant(false) : kInvalid;
    expectRow(list.model, 6, gone, "unregistered project");

    // The flags do not depend on the kind of row: the head, both blanks and the unregistered
    // project in row 6 are held to the same value.
    for (int row = 0; row < list.model.rowCount(); ++row)
        EXPECT_EQ(int(list.model.flags(list.model.index(row))), 51) << "row " << row;
}

// The eleven roles of the user interface, and the damaged mark of a project
// that does not open.
TEST(ProjectModelData, RoleNamesAreTheElevenRolesOfTheUserInterface)
{
    projectlist::ProjectList list;
    // Equality of the hashes fails on a missing, renamed or additional role alike. QML binds to
    // these names, so changing one breaks the delegates that use it. Number 267 has no name and
    // therefore cannot be read from QML.
    const QHash<int, QByteArray> expected = {
        {257, "name"},         {258, "thumbnailPath"}, {259, "UUID"},        {260, "relativePath"},
        {261, "isDefault"},    {262, "lastModificationDate"}, {263, "key"},  {264, "isDirectory"},
        {265, "inDirectory"}, {266, "selected"},      {268, "isDefaultProject"}, {269, "isDamaged"}};
    EXPECT_EQ(list.model.roleNames(), expected);
}

// The address is the scheme followed by the Base64 of the path's UTF-8
// bytes, padded; Qt's own encoder is the reference.
TEST(ProjectModelData, ThumbnailPathIsTheBase64OfTheArchivePath)
{
    // The lengths cover each padding case: 9 bytes need none, 10 bytes end in two signs and 11
    // bytes in one. The accented path has 29 bytes, more than its characters, so encoding anything
    // but UTF-8 would show. The empty path leaves the bare scheme.
    const std::vector<std::string> paths = {"/p/a.cblk", "/p/ab.cblk", "/p/abc.cblk",
                                            "/home/u/projects/\xC3\x89t\xC3\xA9 2.cblk", ""};
    for (const std::string& path : paths)
    {
        const QString expected = QStringLiteral("image://buffer-image/") +
                                 QString::fromLatin1(QByteArray::fromStdString(path).toBase64());
        EXPECT_EQ(qml::ProjectModel::thumbnailPath(path), expected) << path;
    }
    // This holds without the reference encoder: the 10 bytes of this path leave one byte over
    // after three groups of three, which forces padding.
    EXPECT_TRUE(qml::ProjectModel::thumbnailPath("/p/ab.cblk").endsWith(QLatin1Char('=')));
}

TEST(ProjectModelData, FilterListsMatchingProjectsOfEveryFolder)
{
    struct Case
    {
        const char* text;
        Rows rows;
    };
    projectlist::ProjectList list;
    writeGarden(list);
    // Without this rebuild the recorded rows would still contain the blank that writeGarden
    // appended by hand, and the empty search is expected to give the rebuilt rows.
    list.model.refresh();
    const Rows refreshed = list.layout();
    // A search keeps the head and lists projects without folders or blanks, so shed appears as a
    // top-level row although it lives in Garden. Garden itself contains an "e" but is not listed
    // for that search.
    const std::vector<Case> cases = {
        {"", refreshed},
        {"zzz", {"H"}},
        {"SH\xC3\x89", {"H", "P:shed"}},
        {"e", {"H", "P:beta", "P:shed"}},
    };
    // The searches run one after another on the same model, so each must replace the previous
    // result: shed has to be found again right after "zzz" left nothing but the head.
    for (const Case& test : cases)
    {
        list.model.filter(test.text);
        EXPECT_EQ(list.layout(), test.rows) << "'" << test.text << "'";
    }
}

// The search folds both sides: names with capitals and accents are found by
// a lower-case search without accents, and the other way round.
TEST(ProjectModelData, FilterFoldsTheCaseAndAccentsOfProjectNames)
{
    projectlist::ProjectList list;
    list.setSorting(2);
    list.writeProject("\xC3\x89t\xC3\xA9 \xC3\xA0 Chamb\xC3\xA9ry", day(1)); // Été à Chambéry
    list.writeProject("MAISON Zo\xC3\xAB", day(2));                                   // MAISON Zoë
    list.writeProject("garage", day(3));
    list.load();
    list.model.refresh();
    // Folding serves the comparison alone: the rows found must still show the name as it was
    // written, capitals and accents included.
    const std::string summer = "P:\xC3\x89t\xC3\xA9 \xC3\xA0 Chamb\xC3\xA9ry";
    const std::string house = "P:MAISON Zo\xC3\xAB";
    // The search "a chamb" matches in the middle of the name and across a space, with the accented
    // letter before that space folded too.
    const struct
    {
        const char* text;
        Rows rows;
    } cases[] = {
        {"ete", {"H", summer}},
        {"chambery", {"H", summer}},
        {"a chamb", {"H", summer}},
        {"maison", {"H", house}},
        {"zoe", {"H", house}},
        {"ZO\xC3\x8B", {"H", house}}, // ZOË
        {"GARAGE", {"H", "P:garage"}},
        {"zz", {"H"}},
    };
    for (const auto& test : cases)
    {
        list.model.filter(test.text);
        EXPECT_EQ(list.layout(), test.rows) << "'" << test.text << "'";
    }
}

TEST(ProjectModelData, IndexOfFindsTheFirstEntryOfThatKindAndKey)
{
    projectlist::ProjectList list;
    writeGarden(list);
    struct Case
    {
        bool isDirectory;
        std::string key;
        int row;
    };
    // Kind and key must both match: alpha's path asked for as a directory finds nothing. The empty
    // key belongs to the head as a directory and to both blanks as a non-directory, rows 5 and 7,
    // of which the first is returned.
    const std::vector<Case> cases = {
        {true, "", 0},
        {true, "Garden", 2},
        {false, list.archivePath("alpha"), 3},
        {false, list.archivePath("Garden/shed"), 4},
        {false, "", 5},
        {true, list.archivePath("alpha"), -1},
        {false, "Garden", -1},
        {false, list.archivePath("missing"), -1},
    };
    for (const Case& test : cases)
    {
        const QModelIndex index = list.model.indexOf(test.isDirectory, test.key);
        // An invalid index reports row -1, so the table can use -1 for an entry that is not found.
        EXPECT_EQ(index.row(), test.row) << test.key;
        EXPECT_EQ(index.isValid(), test.row >= 0) << test.key;
    }
}

// QML reads the rows by role name through an Instantiator over the context
// property "projectsModel", as the project browser does, and sees what the
// model answers.
TEST(ProjectModelData, QmlReadsEveryRoleByName)
{
    projectlist::ProjectList list;
    writeGarden(list);
    qmltest::QmlContextEngine qml;
    qml.publish("projectsModel", &list.model);
    const QHash<int, QByteArray> roles = list.model.roleNames();
    QString delegate;
    // The prefix keeps the new property from hiding the role it reads: for role 257 the line is
    // "property var role_257: name", whereas a property called name would be bound to itself.
    for (auto role = roles.cbegin(); role != roles.cend(); ++role)
        delegate += QStringLiteral("property var role_%1: %2\n").arg(role.key()).arg(QString::fromLatin1(role.value()));
    QQmlComponent component(&qml.engine);
    component.setData(("import QtQuick 2.15\n"
                       "Instantiator {\n"
                       "    model: projectsModel\n"
                       "    delegate: QtObject {\n" +
                       delegate + "    }\n}\n")
                          .toUtf8(),
                      QUrl());
    // The caller owns the created object. Declared after the engine and the list, it is destroyed
    // before both.
    std::unique_ptr<QObject> instantiator(component.create());
    ASSERT_NE(instantiator, nullptr) << component.errorString().toStdString();
    // An Instantiator creates its objects synchronously unless told otherwise, so the count is
    // complete as soon as create returns.
    ASSERT_EQ(instantiator->property("count").toInt(), list.model.rowCount());
    for (int row = 0; row < list.model.rowCount(); ++row)
    {
        // Starting from null lets the assertion below also catch a call that could not be made.
        // The object stays owned by the Instantiator.
        QObject* item = nullptr;
        QMetaObject::invokeMethod(instantiator.get(), "objectAt", Q_RETURN_ARG(QObject*, item), Q_ARG(int, row));
        ASSERT_NE(item, nullptr) << "row " << row;
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
        {
            const QVariant expected = list.model.data(list.model.index(row), role.key());
            // A role without a value reaches QML as undefined and reads back as an invalid
            // variant, so sameValue can hold blanks to the same rule as in the direct test.
            const QVariant seen = item->property(("role_" + std::to_string(role.key())).c_str());
            EXPECT_TRUE(sameValue(seen, expected))
                << "row " << row << ", " << role.value().constData() << ": " << seen.toString().toStdString()
                << " (model " << expected.toString().toStdString() << ")";
        }
    }
}
