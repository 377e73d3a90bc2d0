// The print wrapper's price: the request through the application's exporter
// and the real order client against the scripted order service, the price
// tables the replies fill, the errors of a reply without totals and the
// progress of the request.

#include "PrintWrapperFixture.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"

#include <QMetaObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using printwrappertest::AllSignals;
using Strings = std::vector<std::string>;

// The seven price signals, in the order a reply emits them.
const char* const kPriceSignals[] = {"priceChanged",
                                     "totalPromoCodeChanged",
                                     "vatChanged",
                                     "unitPriceChanged",
                                     "deliveryPriceChanged",
                                     "deliveryPriceStandardChanged",
                                     "deliveryPriceExpressChanged"};
} // namespace

class PrintPrice : public printwrappertest::PrintWrapperFixture
{
protected:
    using ScriptedReply = testsupport::ScriptedReply;

    // The exporter's price reply as it reaches the wrapper.
    void reply(const char* standard, const char* express, const char* unit, const char* vat,
               const char* standardShipping, const char* expressShipping, const char* error,
               const char* totalPromoCode)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(
            &print, "onPriceRetrieved", Qt::DirectConnection, Q_ARG(QString, standard), Q_ARG(QString, express),
            Q_ARG(QString, unit), Q_ARG(QString, vat), Q_ARG(QString, standardShipping),
            Q_ARG(QString, expressShipping), Q_ARG(QString, error), Q_ARG(bool, false),
            Q_ARG(QString, totalPromoCode)));
    }
    // A reply without any total.
    void failedReply(const char* error) { reply("", "", "", "", "", "", error, "0"); }

    // Every entry of every price table takes the text.
    void fillTables(const QString& text)
    {
        forEachEntry([&text](QString& entry) { entry = text; });
    }
    void forEachEntry(const std::function<void(QString&)>& visit)
    {
        for (int scale = 0; scale < 2; ++scale)
            for (int material = 0; material < 2; ++material)
            {
                for (int delivery = 0; delivery < 2; ++delivery)
                {
                    visit(Peer::total(print, scale, material, delivery));
                    visit(Peer::delivery(print, scale, material, delivery));
                }
                visit(Peer::vat(print, scale, material));
                visit(Peer::unitPrice(print, scale, material));
                visit(Peer::promo(print, scale, material));
            }
    }
    bool totalsEmpty()
    {
        for (int scale = 0; scale < 2; ++scale)
            for (int material = 0; material < 2; ++material)
                for (int delivery = 0; delivery < 2; ++delivery)
                    if (!Peer::total(print, scale, material, delivery).isEmpty())
                        return false;
        return true;
    }
    QString translated(const char* key)
    {
        return QString::fromStdString(application().localizer()->translate(key));
    }
};

// The first price comes with the preview; after it, a price asked without
// export sends the last exported model again as long as the scale has a
// price of either material, and exports anew otherwise. A changed country
// empties the totals before the request. The wrapper is busy until the reply.
TEST_F(PrintPrice, AskPriceExportsOnlyWhatHasNoPriceAtTheScale)
{
    separateRooms(1);
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({}))});
    Exporter& exporter = enterPreview();
    printtest::PriceRecorder replies(&exporter, &Exporter::sendPriceToGUI);
    EXPECT_TRUE(print.priceRequestRunning());
    ASSERT_TRUE(waitForPrices(replies, 1));
    finish(exporter);
    EXPECT_FALSE(print.priceRequestRunning());
    const QString firstTotal = Peer::total(print, 0, 0, 0);
    EXPECT_FALSE(firstTotal.isEmpty());
    EXPECT_EQ(print.price(), firstTotal);
    FabZatWrapper& client = *exporter.fabZatWrapper();
    ASSERT_EQ(client.getCountries().size(), 2u);

    printtest::EndSignals exports(exporter);
    struct Row
    {
        const char* what;
        std::function<void()> before;
        bool exports;
        // The totals are empty right after the call.
        bool cleared;
    };
    const Row rows[] = {
        {"the other material is priced at this scale",
         [&] { exporter.setPrintMaterial(Exporter::e3DPrintMaterialPlain); }, false, false},
        {"nothing is priced at the other scale", [&] { exporter.setPrintScale(1); }, true, false},
        {"the country changed", [&] { client.setSelectedCountryIndex(1 - client.getSelectedCountryIndex()); },
         false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        row.before();
        const size_t exported = exports.priceArchives.size();
        const int requests = priceRequests();
        const size_t answered = replies.prices.size();
        AllSignals spies(print);
        print.askPrice(false);
        EXPECT_TRUE(print.priceRequestRunning());
        EXPECT_EQ(totalsEmpty(), row.cleared);
        ASSERT_TRUE(waitForPrices(replies, answered + 1));
        finish(exporter);
        EXPECT_EQ(exports.priceArchives.size() - exported, row.exports ? 1u : 0u);
        EXPECT_EQ(priceRequests() - requests, 1);
        EXPECT_FALSE(print.priceRequestRunning());
        EXPECT_EQ(spies["priceRequestRunningChanged"].count(), 2);
        const int scale = exporter.getPrintScale();
        const int material = exporter.getPrintMaterial();
        EXPECT_FALSE(Peer::total(print, scale, material, 0).isEmpty());
        EXPECT_EQ(print.price(), Peer::total(print, scale, material, 0));
    }

    // Asked again and again, the pairs stay connected once: each reply
    // reaches the wrapper once.
    AllSignals spies(print);
    const size_t answered = replies.prices.size();
    for (int call = 0; call < 3; ++call)
        print.askPrice(false);
    ASSERT_TRUE(waitForPrices(replies, answered + 1));
    finish(exporter);
    EXPECT_TRUE(testsupport::runEventLoopUntil([&] { return !print.priceRequestRunning(); }, 60000));
    const int delivered = int(replies.prices.size() - answered);
    EXPECT_GE(delivered, 1);
    EXPECT_EQ(spies["priceChanged"].count(), delivered);
    EXPECT_EQ(spies["excludedCountriesChanged"].count(), delivered);
}

// A reply fills the tables at the exporter's scale and material only; the
// price shown follows the delivery choice.
TEST_F(PrintPrice, AReplyFillsItsScaleAndMaterial)
{
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    exporter.setPrintScale(1);
    exporter.setPrintMaterial(Exporter::e3DPrintMaterialColor);
    client.setExpressDelivery(false);
    fillTables(QStringLiteral("kept"));
    application().setExportFor3DPrintProgressVisibility(true);
    client.mExcludedCountries = QStringLiteral("\nAtlantis");

    AllSignals spies(print);
    reply("10.00", "12.00", "8.00", "1.60", "2.00", "4.00", "", "-1.00");
    EXPECT_EQ(Peer::total(print, 1, 0, 0), QStringLiteral("10.00"));
    EXPECT_EQ(Peer::total(print, 1, 0, 1), QStringLiteral("12.00"));
    EXPECT_EQ(Peer::delivery(print, 1, 0, 0), QStringLiteral("2.00"));
    EXPECT_EQ(Peer::delivery(print, 1, 0, 1), QStringLiteral("4.00"));
    EXPECT_EQ(Peer::vat(print, 1, 0), QStringLiteral("1.60"));
    EXPECT_EQ(Peer::unitPrice(print, 1, 0), QStringLiteral("8.00"));
    EXPECT_EQ(Peer::promo(print, 1, 0), QStringLiteral("-1.00"));
    // Everything at another scale or material kept its text.
    int kept = 0;
    forEachEntry([&kept](QString& entry) { kept += entry == QStringLiteral("kept") ? 1 : 0; });
    EXPECT_EQ(kept, 3 * 7);

    const std::vector<QString> standard = {"10.00", "-1.00", "1.60", "8.00", "2.00", "2.00", "4.00"};
    for (size_t index = 0; index < standard.size(); ++index)
    {
        SCOPED_TRACE(kPriceSignals[index]);
        ASSERT_EQ(spies[kPriceSignals[index]].count(), 1);
        EXPECT_EQ(spies[kPriceSignals[index]].at(0).at(0).toString(), standard[index]);
    }
    EXPECT_EQ(spies["wasModifiedRecentlyChanged"].count(), 1);
    ASSERT_EQ(spies["excludedCountriesChanged"].count(), 1);
    EXPECT_EQ(spies["excludedCountriesChanged"].at(0).at(0).toString(), QStringLiteral("\nAtlantis"));
    EXPECT_FALSE(application().exportFor3DPrintProgressVisibility());
    EXPECT_EQ(print.price(), QStringLiteral("10.00"));
    EXPECT_EQ(print.deliveryPrice(), QStringLiteral("2.00"));

    client.setExpressDelivery(true);
    EXPECT_EQ(print.price(), QStringLiteral("12.00"));
    EXPECT_EQ(print.deliveryPrice(), QStringLiteral("4.00"));
    EXPECT_EQ(print.deliveryPriceStandard(), QStringLiteral("2.00"));
    EXPECT_EQ(print.deliveryPriceExpress(), QStringLiteral("4.00"));
    EXPECT_EQ(print.vat(), QStringLiteral("1.60"));
    EXPECT_EQ(print.unitPrice(), QStringLiteral("8.00"));
    EXPECT_EQ(print.totalPromoCode(), QStringLiteral("-1.00"));
}

// A reply without totals: a promo code sent along was refused (used up when
// the service's text says "utilis", written so), and without a promo code the
// request failed. The totals are emptied, so that the next price exports.
TEST_F(PrintPrice, AReplyWithoutTotalsTellsWhatFailed)
{
    separateRooms(1);
    scriptPrices(orders, {ScriptedReply::answer("200 OK", testsupport::orderservice::price({}))});
    Exporter& exporter = enterPrintable();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    struct Row
    {
        const char* promoCode;
        const char* error;
        const char* key;
    };
    const Row rows[] = {
        {"SPRING", "Ce code a déjà été utilisé", "PRINT3D_PROMOCODE_ALREADY_USED"},
        {"SPRING", "CODE DÉJÀ UTILISÉ", "PRINT3D_PROMOCODE_INVALID"},
        {"SPRING", "", "PRINT3D_PROMOCODE_INVALID"},
        // Without a code a failure is never the code's: a network error, a
        // refused request or a model that could not be read.
        {"", "Code déjà utilisé", "PRINT3D_REQUEST_ERROR"},
        {"", "Connection refused", "PRINT3D_REQUEST_ERROR"},
        {"", Exporter::kMissingPriceArchive, "PRINT3D_REQUEST_ERROR"},
    };
    EXPECT_NE(translated("PRINT3D_REQUEST_ERROR"), translated("PRINT3D_PROMOCODE_INVALID"));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.promoCode) + " / " + row.error);
        client.mPromoCode = QString::fromUtf8(row.promoCode);
        fillTables(QStringLiteral("5.00"));
        print.setGenericPopupVisible(false);
        AllSignals spies(print);
        failedReply(row.error);
        EXPECT_TRUE(totalsEmpty());
        EXPECT_EQ(Peer::vat(print, 0, 0), QStringLiteral("5.00"));
        EXPECT_EQ(print.genericPopupTitle(), translated("TEXT_ERROR"));
        EXPECT_EQ(print.genericPopupText(), translated(row.key));
        EXPECT_TRUE(print.genericPopupVisible());
        EXPECT_FALSE(print.priceRequestRunning());
        for (const char* signal : kPriceSignals)
            EXPECT_EQ(spies[signal].count(), 1) << signal;
        EXPECT_EQ(spies["priceChanged"].at(0).at(0).toString(), QString());
        EXPECT_EQ(spies["vatChanged"].at(0).at(0).toString(), QStringLiteral("5.00"));
        EXPECT_EQ(spies["wasModifiedRecentlyChanged"].count(), 1);
    }

    // Nothing cached any more: the next price without export exports.
    printtest::EndSignals exports(exporter);
    printtest::PriceRecorder replies(&exporter, &Exporter::sendPriceToGUI);
    print.askPrice(false);
    finish(exporter);
    EXPECT_EQ(exports.priceArchives.size(), 1u);
    EXPECT_TRUE(waitForPrices(replies, 1));
}

// The objects left out of the print are counted once, from the first
// price that finds the list empty.
TEST_F(PrintPrice, TheExcludedObjectsAreCountedOnce)
{
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    auto& excluded = engine3D::PrintableObjExporterTestPeer::excludedObjects(exporter);
    excluded = {{"chair", Exporter::kExcludedCeiling}, {"lamp", Exporter::kExcludedOtherReasons}};
    QSignalSpy counts(print.excludedObjectModel(), &qml::ExcludedObjectModel::excludedObjectsCountChanged);
    reply("10.00", "12.00", "8.00", "1.60", "2.00", "4.00", "", "0");
    EXPECT_EQ(print.excludedObjectModel()->excludedObjectsCount(), 2);
    EXPECT_EQ(counts.count(), 1);
    excluded.push_back({"sofa", Exporter::kExcludedWallConstraints});
    reply("10.00", "12.00", "8.00", "1.60", "2.00", "4.00", "", "0");
    EXPECT_EQ(print.excludedObjectModel()->excludedObjectsCount(), 2);
    EXPECT_EQ(counts.count(), 1);
}

// A price asked on the way to the recap goes on to the address submission
// once it is there; a failed one does not.
TEST_F(PrintPrice, APriceForTheRecapGoesOnToTheAddress)
{
    separateRooms(1);
    enterPrintable();
    struct Row
    {
        bool continueToRecap;
        bool priced;
        int requestedStep;
    };
    for (const Row row : {Row{false, true, 0}, Row{true, false, 0}, Row{true, true, 2}})
    {
        SCOPED_TRACE(std::to_string(row.continueToRecap) + std::to_string(row.priced));
        Peer::requestedStep(print) = 0;
        Peer::continueToRecap(print) = row.continueToRecap;
        if (row.priced)
            reply("10.00", "12.00", "8.00", "1.60", "2.00", "4.00", "", "0");
        else
            failedReply("Connection refused");
        EXPECT_EQ(Peer::requestedStep(print), row.requestedStep);
    }
}

// The progress of the price request and of the order upload, fractions of
// the client, reach the application's export progress in percent.
TEST_F(PrintPrice, ProgressReachesTheApplicationInPercent)
{
    for (const char* slot : {"onPriceProgress", "onUploadProgress"})
    {
        SCOPED_TRACE(slot);
        application().setExportFor3DPrintProgress(0.0f);
        ASSERT_TRUE(QMetaObject::invokeMethod(&print, slot, Qt::DirectConnection, Q_ARG(float, 0.5f)));
        EXPECT_FLOAT_EQ(application().exportFor3DPrintProgress(), 50.0f);
    }
}
