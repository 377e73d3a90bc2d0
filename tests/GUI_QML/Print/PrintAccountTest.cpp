// The print wrapper's account page on the application's exporter and the real
// order client, which talks to the scripted order service: the login, the
// delivery address and country, the express choice and the way to the recap.

#include "PrintWrapperFixture.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"

#include <QMetaObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using printwrappertest::AllSignals;
using testsupport::ScriptedReply;
using Strings = std::vector<std::string>;
namespace orderservice = testsupport::orderservice;

const char* const kEmail = "ada@example.test";
// Listed out of order: the client sorts them by name.
const std::vector<orderservice::CountryEntry> kCountries = {
    {3, "IT", "Italy", 0.22, true}, {1, "FR", "France", 0.2, true}, {2, "DE", "Germany", 0.19, true}};

// The wrapper's signals of the account page in the order they came, each
// with its value: "cityChanged=Paris".
class SignalOrder
{
public:
    using Wrapper = qml::PrintableObjExporterWrapper;

    explicit SignalOrder(Wrapper& wrapper)
    {
        watch(wrapper, &Wrapper::countryChanged, "countryChanged");
        watch(wrapper, &Wrapper::selectedCountryIndexChanged, "selectedCountryIndexChanged");
        watch(wrapper, &Wrapper::emailChanged, "emailChanged");
        watch(wrapper, &Wrapper::emailErrorChanged, "emailErrorChanged");
        watch(wrapper, &Wrapper::addressMainChanged, "addressMainChanged");
        watch(wrapper, &Wrapper::postCodeChanged, "postCodeChanged");
        watch(wrapper, &Wrapper::phoneErrorChanged, "phoneErrorChanged");
        watch(wrapper, &Wrapper::cityChanged, "cityChanged");
        watch(wrapper, &Wrapper::phoneChanged, "phoneChanged");
        watch(wrapper, &Wrapper::nameChanged, "nameChanged");
        watch(wrapper, &Wrapper::countryStateChanged, "countryStateChanged");
        watch(wrapper, &Wrapper::districtChanged, "districtChanged");
        watch(wrapper, &Wrapper::priceRequestRunningChanged, "priceRequestRunningChanged");
        watch(wrapper, &Wrapper::previewStepChanged, "previewStepChanged");
    }

    Strings entries;

private:
    template <typename Value>
    void watch(Wrapper& wrapper, void (Wrapper::*signal)(Value), const char* name)
    {
        QObject::connect(&wrapper, signal, &mReceiver, [this, name](Value value) {
            entries.push_back(std::string(name) + "=" + QVariant(value).toString().toStdString());
        });
    }

    QObject mReceiver;
};
} // namespace

class PrintAccount : public printwrappertest::PrintWrapperFixture
{
protected:
    // One room, the order service's connection (the publisher's token, then
    // the user's logins answered with userTokens in turn) and the login of
    // nobody known yet, which opens the account page.
    Exporter& openAccountPage(std::vector<ScriptedReply> userTokens)
    {
        userTokens.insert(userTokens.begin(), ScriptedReply::answer("200 OK", orderservice::token(
                                                                                  printtest::kOrderToken,
                                                                                  printtest::kOrderRefreshToken)));
        orders.script("POST", "oauth/v2/token", std::move(userTokens));
        orders.script("GET", "v1/countries", {ScriptedReply::answer("200 OK", orderservice::countries(kCountries))});
        separateRooms(1);
        Exporter& exporter = enterPrintable();
        print.setPreviewStep(1);
        EXPECT_TRUE(testsupport::runEventLoopUntil([this] { return print.previewStep() == 1; }, 60000))
            << "the account page did not open";
        return exporter;
    }
    static ScriptedReply grantedToken()
    {
        return ScriptedReply::answer("200 OK", orderservice::token("marker-user-token-U12", "marker-user-refresh-U13"));
    }
    static ScriptedReply refusedToken()
    {
        return ScriptedReply::answer("400 Bad Request",
                                     orderservice::tokenRefusal("invalid_grant", "Invalid credentials"));
    }
    // "METHOD route" of the requests after the connection's token and
    // country list, without their queries.
    Strings requestsAfterConnection() const
    {
        Strings routes;
        const std::vector<testsupport::HttpRequest>& requests = orders.requests();
        for (size_t index = 2; index < requests.size(); ++index)
            routes.push_back(requests[index].method.toStdString() + " " +
                             testsupport::routeOf(requests[index]).toStdString());
        return routes;
    }
    QString translated(const char* key) { return QString::fromStdString(application().localizer()->translate(key)); }
};

// Another e-mail than the logged-in one is logged in first, its account made
// when the service does not know it; the recap follows the address. With the
// logged-in e-mail only the address goes to the service, under the busy state.
TEST_F(PrintAccount, ContinueToRecapLogsInAnotherEmailThenOnlySubmitsTheAddress)
{
    orders.script("POST", "v1/user", {ScriptedReply::answer("200 OK", "{\"id\":42}")});
    orders.script("GET", "v1/user", {ScriptedReply::answer("200 OK", orderservice::user(42, {}))});
    orders.script("POST", "v1/address", {ScriptedReply::answer("201 Created", orderservice::addressSaved(8))});
    orders.script("PATCH", "v1/address/8", {ScriptedReply::answer("200 OK", orderservice::addressSaved(8))});
    openAccountPage({refusedToken(), grantedToken()});
    print.setEmail(QString::fromUtf8(kEmail));
    print.setName(QStringLiteral("Ada Lovelace"));
    print.setAddressMain(QStringLiteral("12 Marker Street"));
    print.setCity(QStringLiteral("Paris"));

    AllSignals spies(print);
    print.continueToRecap();
    EXPECT_FALSE(print.priceRequestRunning());
    EXPECT_EQ(spies["priceRequestRunningChanged"].count(), 0);
    ASSERT_TRUE(testsupport::runEventLoopUntil([this] { return print.previewStep() == 2; }, 60000));
    EXPECT_EQ(requestsAfterConnection(),
              (Strings{"POST oauth/v2/token", "POST v1/user", "POST oauth/v2/token", "GET v1/user", "POST v1/address"}));
    const std::vector<testsupport::HttpRequest> logins = orders.requestsTo("POST", "oauth/v2/token");
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(testsupport::formValue(testsupport::decodeForm(logins[1].body), "username"), kEmail);
    EXPECT_EQ(spies["previewStepChanged"].count(), 1);
    EXPECT_EQ(print.emailError(), QString());

    // Back on the account page, the city changed: the address alone.
    print.setPreviewStep(1);
    print.setCity(QStringLiteral("Lyon"));
    spies.clear();
    print.continueToRecap();
    EXPECT_TRUE(print.priceRequestRunning());
    ASSERT_EQ(spies["priceRequestRunningChanged"].count(), 1);
    EXPECT_TRUE(spies["priceRequestRunningChanged"].at(0).at(0).toBool());
    ASSERT_TRUE(testsupport::runEventLoopUntil([this] { return print.previewStep() == 2; }, 60000));
    EXPECT_FALSE(print.priceRequestRunning());
    EXPECT_EQ(requestsAfterConnection().back(), "PATCH v1/address/8");
    EXPECT_EQ(orders.requestsTo("POST", "oauth/v2/token").size(), 3u);
    EXPECT_EQ(print.city(), QStringLiteral("Lyon"));
}

// A login fills the country list once, then the address values one by one,
// each told as it is written, before the account page opens.
TEST_F(PrintAccount, LoginFillsTheCountriesOnceThenTheAddressInOrder)
{
    separateRooms(1);
    scriptConnection(kCountries);
    Exporter& exporter = enterPrintable();
    QSignalSpy inserted(print.countryModel(), &QAbstractItemModel::rowsInserted);
    SignalOrder order(print);
    print.setPreviewStep(1);
    order.entries.clear();
    ASSERT_TRUE(testsupport::runEventLoopUntil([this] { return print.previewStep() == 1; }, 60000));
    // Nobody known: an empty e-mail and address.
    EXPECT_EQ(order.entries, (Strings{"countryChanged=France", "selectedCountryIndexChanged=0", "emailChanged=",
                                      "emailErrorChanged=", "addressMainChanged=", "postCodeChanged=",
                                      "phoneErrorChanged=", "cityChanged=", "countryChanged=France", "phoneChanged=",
                                      "nameChanged=", "countryStateChanged=", "districtChanged=",
                                      "priceRequestRunningChanged=false", "previewStepChanged=1"}));
    ASSERT_EQ(inserted.count(), 3);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(inserted.at(row).at(1).toInt(), row);
        EXPECT_EQ(inserted.at(row).at(2).toInt(), row);
    }
    EXPECT_EQ(print.countryModel()->rowCount(), 3);

    // A second login: the list stays as it is.
    engine3D::PrintableObjExporter::Address address;
    address.countryIndex = 2;
    address.address = QStringLiteral("12 Marker Street");
    address.postalCode = QStringLiteral("75001");
    address.phoneNumberError = QStringLiteral("too short");
    address.city = QStringLiteral("Paris");
    address.phoneNumber = QStringLiteral("+33 6");
    address.name = QStringLiteral("Ada Lovelace");
    address.province = QStringLiteral("Ile-de-France");
    address.district = QStringLiteral("Louvre");
    order.entries.clear();
    emit exporter.fabZatWrapper()->userLoginSuccess(address, QString::fromUtf8(kEmail));
    EXPECT_EQ(order.entries,
              (Strings{"emailChanged=ada@example.test", "emailErrorChanged=", "addressMainChanged=12 Marker Street",
                       "postCodeChanged=75001", "phoneErrorChanged=too short", "cityChanged=Paris",
                       "countryChanged=Italy", "phoneChanged=+33 6", "nameChanged=Ada Lovelace",
                       "countryStateChanged=Ile-de-France", "districtChanged=Louvre",
                       "priceRequestRunningChanged=false", "previewStepChanged=1"}));
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(print.district(), QStringLiteral("Louvre"));
    EXPECT_EQ(print.phoneError(), QStringLiteral("too short"));
}

// A login that fails while the recap is asked leaves the account page as it
// is; otherwise the page opens with the e-mail filled in.
TEST_F(PrintAccount, LoginFailureLeavesTheStepWhileTheRecapIsAsked)
{
    openAccountPage({ScriptedReply::silence()});
    struct Row
    {
        const char* name;
        bool recapAsked;
        int stepBefore;
        int stepAfter;
    };
    const std::vector<Row> rows = {
        {"the recap asked", true, 1, 1},
        {"the account page asked", false, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        application().printableObjExporter()->setPrintStep(row.stepBefore);
        print.setEmail(QString::fromUtf8(kEmail));
        if (row.recapAsked)
            print.continueToRecap();
        else
            print.setPreviewStep(1);
        AllSignals spies(print);
        ASSERT_TRUE(QMetaObject::invokeMethod(&print, "userLoginFailure", Qt::DirectConnection,
                                              Q_ARG(QString, QStringLiteral("bob@example.test"))));
        EXPECT_EQ(print.email(), QStringLiteral("bob@example.test"));
        EXPECT_FALSE(print.priceRequestRunning());
        EXPECT_EQ(print.previewStep(), row.stepAfter);
        EXPECT_EQ(spies["previewStepChanged"].count(), row.recapAsked ? 0 : 1);
    }
}

// A refused address shows the service's words, or the request error when it
// gave none first; the phone's error comes back for its field.
TEST_F(PrintAccount, AddressFailureTexts)
{
    Exporter& exporter = openAccountPage({ScriptedReply::silence()});
    print.setEmail(QString::fromUtf8(kEmail));
    print.continueToRecap();
    struct Row
    {
        const char* message;
        const char* errors;
        QString shown;
    };
    const std::vector<Row> rows = {
        {"", "c1", translated("PRINT3D_REQUEST_ERROR")},
        {"Validation Failed", "c1, p1", QStringLiteral("Validation Failed, c1, p1")},
        {"Not delivered", "", QStringLiteral("Not delivered")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shown.toStdString());
        engine3D::PrintableObjExporter::Address address;
        address.message = QString::fromUtf8(row.message);
        address.errors = QString::fromUtf8(row.errors);
        address.phoneNumberError = QStringLiteral("p1");
        print.setGenericPopupVisible(false);
        AllSignals spies(print);
        emit exporter.fabZatWrapper()->addressFailure(address);
        EXPECT_EQ(print.genericPopupTitle(), translated("TEXT_ERROR"));
        EXPECT_EQ(print.genericPopupText(), row.shown);
        EXPECT_TRUE(print.genericPopupVisible());
        EXPECT_EQ(print.phoneError(), QStringLiteral("p1"));
        EXPECT_EQ(spies["phoneErrorChanged"].count(), 1);
        EXPECT_FALSE(print.priceRequestRunning());
        EXPECT_EQ(print.previewStep(), 1);
        EXPECT_EQ(spies["previewStepChanged"].count(), 0);
    }
}

// The service refuses to make an account for the e-mail: its message goes
// under the e-mail field and into the error popup.
TEST_F(PrintAccount, RefusedAccountShowsTheServicesMessage)
{
    orders.script("POST", "v1/user",
                  {ScriptedReply::answer("400 Bad Request", orderservice::refusal(400, "This e-mail is not valid"))});
    Exporter& exporter = openAccountPage({refusedToken()});
    print.setEmail(QString::fromUtf8(kEmail));
    AllSignals spies(print);
    print.continueToRecap();
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return spies["emailErrorChanged"].count() > 0; }, 60000));
    EXPECT_EQ(print.emailError(), QStringLiteral("This e-mail is not valid"));
    EXPECT_EQ(print.genericPopupTitle(), translated("TEXT_ERROR"));
    EXPECT_EQ(print.genericPopupText(), QStringLiteral("This e-mail is not valid"));
    EXPECT_TRUE(print.genericPopupVisible());
    EXPECT_EQ(print.previewStep(), 1);

    // Without words, the request error.
    emit exporter.fabZatWrapper()->onInvalidEmail(QString());
    EXPECT_EQ(print.emailError(), QString());
    EXPECT_EQ(print.genericPopupText(), translated("PRINT3D_REQUEST_ERROR"));
}

// The delivery country is chosen on the account page only, among the listed
// countries, and only when it changes.
TEST_F(PrintAccount, CountryChoiceTable)
{
    Exporter& exporter = openAccountPage({});
    ASSERT_EQ(print.selectedCountryIndex(), 0);
    struct Row
    {
        const char* name;
        int step;
        int index;
        bool taken;
    };
    const std::vector<Row> rows = {
        {"on the recap", 2, 1, false},      {"the current country", 1, 0, false}, {"a negative index", 1, -1, false},
        {"past the list", 1, 3, false},      {"another country", 1, 2, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        exporter.setPrintStep(row.step);
        const int before = print.selectedCountryIndex();
        AllSignals spies(print);
        print.setSelectedCountryIndex(row.index);
        if (!row.taken)
        {
            EXPECT_EQ(spies.emitted(), Strings());
            EXPECT_EQ(print.selectedCountryIndex(), before);
            continue;
        }
        EXPECT_EQ(print.selectedCountryIndex(), row.index);
        EXPECT_EQ(spies.emitted(), (Strings{"wasModifiedRecentlyChanged:1", "selectedCountryIndexChanged:1",
                                            "countryChanged:1"}));
        EXPECT_EQ(spies["selectedCountryIndexChanged"].at(0).at(0).toInt(), row.index);
        EXPECT_EQ(spies["countryChanged"].at(0).at(0).toString(), QStringLiteral("Italy"));
        EXPECT_TRUE(spies["wasModifiedRecentlyChanged"].at(0).at(0).toBool());
        EXPECT_EQ(print.country(), QStringLiteral("Italy"));
    }
}

// The address values live in the order client's record: without exporter
// they read empty and their writes are neither kept nor told.
TEST_F(PrintAccount, AddressWritesNeedTheExporter)
{
    const std::vector<const char*> properties = {"addressMain", "postCode", "city",         "phone",
                                                 "phoneError",  "name",     "countryState", "district"};
    const auto writeAll = [&](const char* when, bool kept) {
        SCOPED_TRACE(when);
        for (const char* property : properties)
        {
            SCOPED_TRACE(property);
            AllSignals spies(print);
            const QString value = QStringLiteral("value of ") + QLatin1String(property);
            ASSERT_TRUE(print.setProperty(property, value));
            EXPECT_EQ(print.property(property).toString(), kept ? value : QString());
            EXPECT_EQ(spies.emitted().size(), kept ? 1u : 0u);
        }
        AllSignals spies(print);
        print.setExpressDelivery(true);
        print.setSelectedCountryIndex(1);
        EXPECT_EQ(spies.emitted().empty(), !kept);
        EXPECT_EQ(print.expressDelivery(), kept);
    };
    writeAll("without exporter", false);
    separateRooms(1);
    enterPrintable();
    writeAll("with the exporter", true);
}

// The express choice shows the total and the delivery price cached for it.
TEST_F(PrintAccount, ExpressDeliveryShowsItsPrices)
{
    separateRooms(1);
    enterPrintable();
    Peer::total(print, 0, 0, 0) = QStringLiteral("42.50");
    Peer::total(print, 0, 0, 1) = QStringLiteral("52.50");
    Peer::delivery(print, 0, 0, 0) = QStringLiteral("7.50");
    Peer::delivery(print, 0, 0, 1) = QStringLiteral("17.50");
    struct Row
    {
        bool express;
        const char* price;
        const char* delivery;
    };
    for (const Row& row : {Row{true, "52.50", "17.50"}, Row{false, "42.50", "7.50"}})
    {
        SCOPED_TRACE(row.express);
        AllSignals spies(print);
        print.setExpressDelivery(row.express);
        EXPECT_EQ(print.expressDelivery(), row.express);
        EXPECT_EQ(spies.emitted(), (Strings{"priceChanged:1", "deliveryPriceChanged:1", "expressDeliveryChanged:1"}));
        EXPECT_EQ(spies["expressDeliveryChanged"].at(0).at(0).toInt(), row.express ? 1 : 0);
        EXPECT_EQ(spies["priceChanged"].at(0).at(0).toString().toStdString(), row.price);
        EXPECT_EQ(spies["deliveryPriceChanged"].at(0).at(0).toString().toStdString(), row.delivery);
    }
}
