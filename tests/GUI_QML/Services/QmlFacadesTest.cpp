// The small QML faces of core services: the contact card of the platform
// wrapper ("PlatformWrapper"), the absent online catalogue updater
// ("onlineDatabase") and the localizer ("localizer"), each driven from QML.
#include "Core/Application/OnlineDatabase.h"
#include "Core/Localizer/Localizer.h"
#include "EntityTestSupport.h"
#include "GUI_QML/Catalogue/OnlineDatabaseWrapper.h"
#include "GUI_QML/Services/ContactProperties.h"
#include "GUI_QML/Services/LocalizerWrapper.h"
#include "GUI_QML/Services/PlatformWrapper.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qmlfacadestest
{
// QML wrappers are driven from an engine and checked against the core objects behind them. Contact
// cards travel from the application to the wrapper listening to it, then through a signal into the
// bindings of a component built from text. The updater and localizer wrappers are instead set as
// context properties and called through evaluate(). Each test first makes sure that a Qt
// application exists, then creates its core object before the wrapper, which is handed no pointer
// to it.
void ensureQtApplicationForFacades()
{
    // QCoreApplication keeps referring to argc and argv after its constructor, so they must
    // outlive this call.
    static int argc = 1;
    static char name[] = "QmlFacadesTest";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused. The one made
    // here is left alive for the tests that follow.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The order is that of Card::expected below. The names serve twice: as properties of `contact`
// and, with "Read" appended, as properties of the test component.
const char* const kContactFields[] = {"lastname", "firstname", "email",      "street", "city",       "state",
                                      "postalCode", "country", "isoCountry", "phone",  "subLocality"};

// A QML value of the expression in the engine's root context.
QVariant evaluate(QQmlEngine& engine, const QString& expression)
{
    // With no scope object, names resolve through the root context, where the tests put their
    // wrappers.
    QQmlExpression evaluated(engine.rootContext(), nullptr, expression);
    const QVariant value = evaluated.evaluate();
    // hasError() is meaningful after evaluate() has run. A QML error fails the test without ending
    // it, and the caller still gets a value back.
    EXPECT_FALSE(evaluated.hasError()) << evaluated.error().toString().toStdString();
    return value;
}
} // namespace qmlfacadestest

// The application hands a card to its listeners; QML reads it through
// `contact`, again when contactChanged arrives:
// null before any card, then the card's fields (a missing key is an empty
// text), a later card overwriting every field of the same object.
TEST(QmlFacades, ContactCardsAsQmlReadsThem)
{
    using namespace qmlfacadestest;
    ensureQtApplicationForFacades();
    entitytest::ApplicationWithSceneManager app;
    // The import in the text below resolves only once the type is registered.
    qml::PlatformWrapper::registerQmlType();
    QQmlEngine engine;
    QString text = "import QtQml 2.15\nimport PlatformWrapper 1.0\nPlatformWrapper {\n"
                   "    property bool hasContact: contact !== null\n";
    // One arg() call replaces both %1, so "email" gives "property string emailRead: contact ?
    // contact.email : '-'". The dash tells a binding that saw no contact from a field that is
    // empty.
    for (const char* field : kContactFields)
        text += QString("    property string %1Read: contact ? contact.%1 : '-'\n").arg(field);
    text += "}\n";
    QQmlComponent component(&engine);
    component.setData(text.toUtf8(), QUrl());
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto* wrapper = qobject_cast<qml::PlatformWrapper*>(made.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(app.application.hasListener(wrapper));
    EXPECT_FALSE(made->property("hasContact").toBool());
    QSignalSpy changed(made.get(), SIGNAL(contactChanged()));

    // The card's keys are not spelled like the QML names: "ISOCountry" is read as isoCountry.
    const std::map<std::string, std::string> full = {
        {"Lastname", "Brontë"},  {"Firstname", "Zoé"},    {"Email", "zoe@example.org"}, {"Street", "3 rue Haute"},
        {"City", "Lyon"},        {"State", "Rhône"},      {"PostalCode", "69001"},      {"Country", "France"},
        {"ISOCountry", "FR"},    {"Phone", "+33 4 00"},   {"SubLocality", "Croix-Rousse"}};
    struct Card
    {
        const char* what;
        std::map<std::string, std::string> card;
        std::vector<std::string> expected; // in field order
    };
    // The unknown key has no matching field, so it must leave the expected texts as they are.
    std::map<std::string, std::string> withoutPhone = full;
    withoutPhone.erase("Phone");
    withoutPhone["Unknown"] = "ignored";
    // The order matters: the full card sets the phone to "+33 4 00", so the last card shows that a
    // missing key clears the earlier text.
    const Card cards[] = {
        {"only an e-mail", {{"Email", "a@b.c"}}, {"", "", "a@b.c", "", "", "", "", "", "", "", ""}},
        {"every field",
         full,
         {"Brontë", "Zoé", "zoe@example.org", "3 rue Haute", "Lyon", "Rhône", "69001", "France", "FR", "+33 4 00",
          "Croix-Rousse"}},
        {"no phone",
         withoutPhone,
         {"Brontë", "Zoé", "zoe@example.org", "3 rue Haute", "Lyon", "Rhône", "69001", "France", "FR", "",
          "Croix-Rousse"}},
    };
    QObject* first = nullptr;
    for (const Card& card : cards)
    {
        SCOPED_TRACE(card.what);
        changed.clear();
        app.application.notifyDeviceContactsReceived(card.card);
        // One signal per card, however many fields it changes.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(made->property("hasContact").toBool());
        for (size_t i = 0; i < card.expected.size(); ++i)
            EXPECT_EQ(made->property((std::string(kContactFields[i]) + "Read").c_str()).toString().toStdString(),
                      card.expected[i])
                << kContactFields[i];
        // The contact of the first card is remembered and must come back for the later ones. As
        // the pointer stays the same, the bindings read the new texts because of the signal.
        first = first ? first : wrapper->contact();
        EXPECT_EQ(wrapper->contact(), first);
    }
    // Converted to the listener base while the wrapper exists; afterwards it is just an address to
    // look for.
    const core::ApplicationListener* asListener = wrapper;
    made.reset();
    EXPECT_FALSE(app.application.hasListener(asListener));
}

// The updater is absent: "onlineDatabase" says so, stays at rest, its
// actions change nothing and it sends no signal; it listens to the updater
// only while it exists.
TEST(QmlFacades, OnlineDatabaseIsNeverAvailable)
{
    using namespace qmlfacadestest;
    ensureQtApplicationForFacades();
    entitytest::ApplicationWithSceneManager app;
    core::OnlineDatabase database;
    QQmlEngine engine;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const core::OnlineDatabaseListener* gone = nullptr;
    {
        // The block ends the wrapper's life before the database's, so its removal from the
        // listeners can be checked.
        qml::OnlineDatabaseWrapper wrapper;
        gone = &wrapper;
        EXPECT_TRUE(database.hasListener(&wrapper));
        engine.rootContext()->setContextProperty("onlineDatabase", &wrapper);
        const QMetaObject* meta = wrapper.metaObject();
        // Starting at methodOffset() leaves out inherited signals such as QObject's destroyed().
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(&wrapper, meta->method(i)));
        // Without this count, finding no signals would let the zero checks below pass on an empty
        // list.
        EXPECT_EQ(spies.size(), 3u);

        const QString state = "[onlineDatabase.isAvailable(), onlineDatabase.updateInProgress, "
                              "onlineDatabase.downloadProgression, onlineDatabase.connectionOK].join(',')";
        EXPECT_EQ(evaluate(engine, state).toString(), "false,false,0,false");
        // The comma operator runs the five calls in order within one expression.
        evaluate(engine, "onlineDatabase.downloadHashFile(), onlineDatabase.finishDownloadingAssets(), "
                         "onlineDatabase.generateHashFile(), onlineDatabase.deleteLocalDatabase(), "
                         "onlineDatabase.simulateDatabaseUpdate()");
        EXPECT_EQ(evaluate(engine, state).toString(), "false,false,0,false");
        EXPECT_FALSE(database.isAvailable());
        for (const std::unique_ptr<QSignalSpy>& spy : spies)
            EXPECT_EQ(spy->count(), 0);
        // The spies and the engine outlive the wrapper, so both let go of it here; a context
        // property does not own its object.
        spies.clear();
        engine.rootContext()->setContextProperty("onlineDatabase", nullptr);
    }
    EXPECT_FALSE(database.hasListener(gone));
}

// "localizer" answers what the localizer answers: an int second argument
// is a unit suffix, a bool the metric switch, so each call below reaches
// the overload of its argument's type (they differ on 0, 2 and false).
TEST(QmlFacades, LocalizerCallsReachTheOverloadOfTheirArgument)
{
    using namespace qmlfacadestest;
    ensureQtApplicationForFacades();
    core::Localizer localizer;
    // A fixed answer keeps the metric choice the same for the expected texts and the calls from
    // QML.
    localizer.setMetricSource([] { return true; });
    qml::LocalizerWrapper wrapper;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("localizer", &wrapper);
    struct Case
    {
        const char* expression;
        std::string expected;
    };
    // Expected texts come from direct calls with the same numbers. The fractions used, such as 2.5
    // and 12.25, are exact in binary, so passing from QML's double to float loses nothing.
    const Case cases[] = {
        {"localizer.localizeDimensions(2.5, 0)", localizer.localizeDimensions(2.5f, ELocSuffixNone)},
        {"localizer.localizeDimensions(2.5, 1)", localizer.localizeDimensions(2.5f, ELocSuffixMeter)},
        {"localizer.localizeDimensions(2.5, 2)", localizer.localizeDimensions(2.5f, ELocSuffixImperial)},
        {"localizer.localizeDimensions(2.5, true)", localizer.localizeDimensions(2.5f, true)},
        {"localizer.localizeDimensions(2.5, false)", localizer.localizeDimensions(2.5f, false)},
        {"localizer.localizeAreaSize(12.25, 0)", localizer.localizeAreaSize(12.25f, ELocSuffixNone)},
        {"localizer.localizeAreaSize(12.25, 1)", localizer.localizeAreaSize(12.25f, ELocSuffixMeter)},
        {"localizer.localizeAreaSize(12.25, true)", localizer.localizeAreaSize(12.25f, true)},
        {"localizer.localizeAreaSize(12.25, false)", localizer.localizeAreaSize(12.25f, false)},
        {"localizer.localizeLiquids(3.5)", localizer.localizeLiquids(3.5f)},
        {"localizer.localizePaintPerformance(10)", localizer.localizePaintPerformance(10.0f)},
        {"localizer.getLicenses()", localizer.getLicenses()},
    };
    // The overloads' own texts differ where the argument's type decides.
    ASSERT_NE(localizer.localizeDimensions(2.5f, ELocSuffixNone), localizer.localizeDimensions(2.5f, false));
    // Suffix 2 taken as a bool would be true. If both texts were equal, the row for 2 could not
    // tell which overload ran.
    ASSERT_NE(localizer.localizeDimensions(2.5f, ELocSuffixImperial), localizer.localizeDimensions(2.5f, true));
    for (const Case& c : cases)
        EXPECT_EQ(evaluate(engine, c.expression).toString().toStdString(), c.expected) << c.expression;

    // NaN differs from itself, so it is tested with isnan, once in C++ and once in QML, for the
    // metric and the imperial reading.
    EXPECT_TRUE(std::isnan(evaluate(engine, "localizer.evaluateDimensions('abc', true)").toDouble()));
    EXPECT_TRUE(evaluate(engine, "isNaN(localizer.evaluateDimensions('abc', false))").toBool());
    EXPECT_DOUBLE_EQ(evaluate(engine, "localizer.evaluateDimensions('2.75', true)").toDouble(), 2.75);
    // The QML string needs double quotes because the feet and inches marks are apostrophes.
    EXPECT_DOUBLE_EQ(evaluate(engine, "localizer.evaluateDimensions(\"8' 2''\", false)").toDouble(),
                     double(localizer.evaluateDimensions("8' 2''", false)));
}
