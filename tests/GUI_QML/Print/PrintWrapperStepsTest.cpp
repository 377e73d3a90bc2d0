// The print wrapper's order steps on the application's exporter and the real
// order client, which talks to the scripted order service.

#include "PrintWrapperFixture.h"

#include "Architecture/NodeList.h"
#include "Architecture/RoomSnapshot.h"
#include "Core/Application/Application.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "Platform/FileHelper.h"
#include "Utilities/Property.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace
{
using printwrappertest::AllSignals;
using Strings = std::vector<std::string>;

// Reads the scale flag through the application's wrapper slot, as the
// preview's ruler does, counting its evaluations.
struct ScaleReader
{
    // Looks the wrapper up afresh in each evaluation instead of keeping a pointer, so a cleared
    // slot reads as false and not as a dangling object.
    bool binding()
    {
        // Counted ahead of the null check, so an evaluation that finds the slot empty counts too;
        // the deletion test relies on that for its second evaluation.
        ++evaluations;
        const core::IPrintableObjExporterWrapper* wrapper =
            core::Application::instance()->printableObjExporterWrapper();
        return wrapper && wrapper->scaleVisible();
    }
    // The property's template wants a change callback. Nothing is needed here, since the tests
    // read the value and the counter directly.
    void changed() {}
    int evaluations = 0;
    // Stands after the counter because members are initialised in declaration order: the counter
    // is ready before the property is built.
    utilities::Property<bool, ScaleReader, &ScaleReader::binding, &ScaleReader::changed> value{this};
};
} // namespace

class PrintWrapperSteps : public printwrappertest::PrintWrapperFixture
{
protected:
    // A room whose walls are thinner than the printer takes.
    void thinWalledRoom()
    {
        // Drawing the contour and creating the room share one command group, closed at the end of
        // the helper.
        application().beginCommandGroup("PrintWrapperSteps::thinWalledRoom", false);
        arch::NodeList* contour = builder.draw({{{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, true, 2.5f,
                                                0.05f, 0.0f});
        // A fatal assertion leaves only this helper, not the calling test. It guards the
        // dereference of the contour just below.
        ASSERT_NE(contour, nullptr);
        arch::RoomSnapshot snapshot;
        // The room refers to its contour by id, so the contour has to be drawn first.
        snapshot.contourId = contour->getId();
        EXPECT_NE(engine.storey().createRoom(snapshot), nullptr);
        application().endCommandGroup();
    }
};

// Runs the same calls in two situations in which the application has no exporter of the real type:
// none was made yet, or another kind of exporter occupies the slot.
TEST_F(PrintWrapperSteps, WithoutTheApplicationsExporterNothingChanges)
{
    // Two rooms exist in the plan, so the empty room models checked below come from the missing
    // exporter and not from an empty plan.
    separateRooms(2);
    const auto expectInert = [this](const char* when) {
        SCOPED_TRACE(when);
        AllSignals spies(print);
        // Lowered first so that the check below can tell whether stopRunningTasks raised it. With
        // a real exporter it does, as the test of stopping shows.
        engine3D::gPrintExportAborted.exchange(0);
        for (const int step : {1, 2, 3, 4, 0})
            print.setPreviewStep(step);
        print.stopRunningTasks();
        print.retrieveRooms();
        print.retrieveRoomSets();
        print.excludeRoom(0);
        print.excludeRoomSet(0);
        print.includeRoom(0);
        print.includeRoomSet(0);
        // The step alone would not prove much, because the last write is 0 anyway. The empty
        // signal list shows that the writes of 1 to 4 moved nothing in between.
        EXPECT_EQ(spies.emitted(), Strings());
        EXPECT_EQ(print.previewStep(), 0);
        EXPECT_FALSE(print.priceRequestRunning());
        EXPECT_EQ(print.genericPopupText(), QString());
        EXPECT_EQ(print.paymentPopupTitle(), QString());
        EXPECT_EQ(engine3D::gPrintExportAborted.load(), 0);
        EXPECT_EQ(print.roomModel()->rowCount(), 0);
        EXPECT_EQ(print.roomSetModel()->rowCount(), 0);
        EXPECT_EQ(print.countryModel()->count(), 0);
        // Row 0 does not exist in the empty models: the country code is then an invalid variant
        // and the exclusion reason an empty string.
        EXPECT_FALSE(print.countryModel()->getCode(0).isValid());
        EXPECT_EQ(print.excludedObjectModel()->getReason(0), QString());
        EXPECT_EQ(orders.requests().size(), 0u);
    };

    EXPECT_EQ(application().printableObjExporter(), nullptr);
    expectInert("before the first entry");
    Exporter& exporter = enterPrintable();
    EXPECT_EQ(application().printableObjExporter(), &exporter);
    core_test::FakePrintExporter fake;
    application().setPrintExporter(&fake);
    // The slot is filled, yet the typed accessor answers null, because the fake is not a
    // PrintableObjExporter.
    EXPECT_EQ(application().printableObjExporter(), nullptr);
    expectInert("while a test's exporter sits in the slot");
    // The real exporter goes back before the fake, a local object, is destroyed at the end of the
    // test, so the slot does not keep its address.
    application().setPrintExporter(&exporter);
    EXPECT_EQ(application().printableObjExporter(), &exporter);
}

// Covers the writes that take effect at once, with one step signal and no request. For example,
// from step 3 a write of 1 is stored directly, while the same write from step 0 would start a
// login.
TEST_F(PrintWrapperSteps, WritesThatOnlyMoveTheStep)
{
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    struct Case
    {
        int from;
        int write;
    };
    // 1 from a later step goes back without a login; 2 is the recap, 0 and
    // 4 are taken as they are.
    for (const Case c : {Case{3, 1}, Case{2, 1}, Case{0, 2}, Case{3, 2}, Case{0, 4}, Case{3, 0}})
    {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.write));
        // Sets the starting step on the exporter itself and before the spies exist, so that the
        // preparation is not counted as a signal of the wrapper.
        exporter.setPrintStep(c.from);
        AllSignals spies(print);
        print.setPreviewStep(c.write);
        EXPECT_EQ(print.previewStep(), c.write);
        // Comparing the whole list also rules out side effects such as a busy signal or the wall
        // warnings.
        EXPECT_EQ(spies.emitted(), Strings{"previewStepChanged:1"});
        EXPECT_EQ(spies["previewStepChanged"].at(0).at(0).toInt(), c.write);
    }
    EXPECT_EQ(tokenRequests(), 0);
}

// From the preview, a write of 1 is only a request: the step stays 0 and the busy flag is up until
// the reply comes through the event loop, which then moves the step and lowers the flag.
TEST_F(PrintWrapperSteps, TheAccountStepWaitsForTheLogin)
{
    separateRooms(1);
    // The replies have to be scripted before the step is written, since that write starts the
    // connection.
    scriptConnection({{1, "FR", "France", 0.2, true}});
    // Without the preview's own price request, the busy flag and the single token request checked
    // below belong to the login alone.
    enterPreviewWithoutPrice();
    AllSignals spies(print);
    print.setPreviewStep(1);
    // Busy, still on the preview, the warnings told as they stand.
    EXPECT_TRUE(print.priceRequestRunning());
    EXPECT_EQ(print.previewStep(), 0);
    // The names come in the order in which the class declares its signals, because AllSignals
    // walks the meta object. The list says nothing about the order of emission.
    EXPECT_EQ(spies.emitted(),
              (Strings{"priceRequestRunningChanged:1", "modelWasCutChanged:1", "wallsTooThinChanged:1"}));
    // Both warnings are sent even though they are false, so a receiver must read the argument and
    // not take the signal itself as a warning.
    EXPECT_FALSE(spies["wallsTooThinChanged"].at(0).at(0).toBool());
    EXPECT_FALSE(spies["modelWasCutChanged"].at(0).at(0).toBool());

    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return spies["previewStepChanged"].count() > 0; }, 60000));
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(print.previewStep(), 1);
    EXPECT_EQ(spies["previewStepChanged"].at(0).at(0).toInt(), 1);
    EXPECT_FALSE(print.priceRequestRunning());
}

// Thin walls stop the write of 1 before the login: the warnings are sent, but the step, the busy
// flag and the number of token requests stay as they were.
TEST_F(PrintWrapperSteps, ThinWallsKeepThePreview)
{
    thinWalledRoom();
    // The preview tells the wrapper of the thin walls, and asks its price.
    Exporter& exporter = enterPreview();
    // The price request of the preview has to end first, otherwise its busy state would be
    // mistaken for one caused by the step write.
    ASSERT_TRUE(testsupport::runEventLoopUntil([this] { return !print.priceRequestRunning(); }, 60000));
    finish(exporter);
    // The price request may have fetched a token itself, so the later check compares with this
    // count and not with zero.
    const int tokens = tokenRequests();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    AllSignals spies(print);
    print.setPreviewStep(1);
    EXPECT_EQ(print.previewStep(), 0);
    EXPECT_FALSE(print.priceRequestRunning());
    EXPECT_EQ(spies.emitted(), (Strings{"modelWasCutChanged:1", "wallsTooThinChanged:1"}));
    EXPECT_TRUE(spies["wallsTooThinChanged"].at(0).at(0).toBool());
    // No login: the client's replies are not connected and nothing was asked.
    emit client.userLoginFailure(QStringLiteral("ada@example.test"));
    // Gives queued deliveries a chance to run, so that the missing email signal is not merely a
    // late one.
    QCoreApplication::processEvents();
    EXPECT_EQ(spies["emailChanged"].count(), 0);
    EXPECT_EQ(tokenRequests(), tokens);
}

// With a promo code set, step 3 has to be written twice: the first write only raises the question,
// the second one counts as the confirmation and starts the order.
TEST_F(PrintWrapperSteps, APromoCodeIsConfirmedBeforeTheOrderStarts)
{
    separateRooms(1);
    Exporter& exporter = enterPreviewWithoutPrice();
    // Written straight into the client, so no request is needed to have the code accepted.
    exporter.fabZatWrapper()->mPromoCode = QStringLiteral("SPRING");
    // The order archive cannot be written: a file stands where its folder goes.
    ASSERT_TRUE(platform::FileHelper::writeFile(exporter.exportFolder() + "Line", "in the way"));

    // These spies live through both writes and the failure; they are cleared between the phases so
    // that each count covers one phase only.
    AllSignals spies(print);
    print.setPreviewStep(3);
    EXPECT_EQ(spies.emitted(), Strings{"consumePromoCodeChanged:1"});
    EXPECT_TRUE(spies["consumePromoCodeChanged"].at(0).at(0).toBool());
    EXPECT_EQ(print.previewStep(), 0);
    EXPECT_FALSE(print.priceRequestRunning());

    // Confirmed: the order starts with the preview picture and the textures,
    // on step 3 without a step signal.
    spies.clear();
    // The same call as before. The wrapper has to remember that it already asked, since nothing in
    // the call marks it as the confirmation.
    print.setPreviewStep(3);
    EXPECT_EQ(print.previewStep(), 3);
    EXPECT_TRUE(print.priceRequestRunning());
    EXPECT_EQ(spies["previewStepChanged"].count(), 0);
    ASSERT_EQ(spies["consumePromoCodeChanged"].count(), 1);
    // The argument false takes the question back now that the order runs.
    EXPECT_FALSE(spies["consumePromoCodeChanged"].at(0).at(0).toBool());
    EXPECT_EQ(print.progressText().toStdString(), Exporter::kProgressRetrievingTextures);

    // The failed order archive ends the busy state and keeps the step.
    spies.clear();
    // The textures are downloaded before the archive can be written, so the downloads are awaited
    // first and the exporter's work after them.
    waitForDownloads(exporter);
    finish(exporter);
    EXPECT_EQ(print.previewStep(), 3);
    EXPECT_FALSE(print.priceRequestRunning());
    EXPECT_TRUE(print.orderUploadFail());
    EXPECT_EQ(spies["orderUploadFailChanged"].count(), 1);
    EXPECT_EQ(spies["previewStepChanged"].count(), 0);
    // The archive fails before anything is sent, so the service has not seen an order.
    EXPECT_EQ(orders.requestsTo("POST", "v1/order").size(), 0u);
}

TEST_F(PrintWrapperSteps, APairConnectedTwiceDeliversAReplyOnce)
{
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    // Two writes from the preview, each connecting the login's replies.
    print.setPreviewStep(1);
    // The first write left the step at 0, as it waits for the login. This one therefore starts
    // from the preview again and passes through the same connecting code.
    print.setPreviewStep(1);
    // Created after both writes, so the busy and warning signals of those writes are not counted.
    AllSignals spies(print);
    // Emitted by hand in place of a real reply. The counts are read right after it without running
    // the event loop, so the delivery has to be direct. A doubled connection would give 2 instead
    // of 1.
    emit exporter.fabZatWrapper()->userLoginFailure(QStringLiteral("ada@example.test"));
    EXPECT_EQ(spies["emailChanged"].count(), 1);
    EXPECT_EQ(spies["previewStepChanged"].count(), 1);
    // A failed login leads to the account step as well.
    EXPECT_EQ(print.previewStep(), 1);
}

// Fills the dialog with values that differ from those of a fresh entry, enters the print mode
// again and checks which are reset. Of the price tables only the totals are emptied; delivery,
// VAT, unit and promo prices keep their old texts.
TEST_F(PrintWrapperSteps, TheEntryResetsTheDialogButTheOtherPriceTables)
{
    separateRooms(1);
    Exporter& exporter = enterPrintable();
    // Two scales, two materials and two delivery kinds give 8 totals and 8 delivery prices; the
    // other three tables have no delivery index and hold 4 entries each.
    for (int scale = 0; scale < 2; ++scale)
        for (int material = 0; material < 2; ++material)
        {
            for (int delivery = 0; delivery < 2; ++delivery)
            {
                Peer::total(print, scale, material, delivery) = QStringLiteral("12.00");
                Peer::delivery(print, scale, material, delivery) = QStringLiteral("3.00");
            }
            Peer::vat(print, scale, material) = QStringLiteral("2.00");
            Peer::unitPrice(print, scale, material) = QStringLiteral("7.00");
            Peer::promo(print, scale, material) = QStringLiteral("-1.00");
        }
    // From here on each value is the opposite of, or at least different from, what the entry
    // should leave, so that a forgotten reset shows.
    print.setVideoSeen(false);
    print.setProgressText(QStringLiteral("PRINT3D_PROGRESSBAR_EXPORTING_MODEL"));
    print.setGenericPopupVisible(true);
    print.setScaleVisible(false);
    print.setServiceNotConfigured(true);
    engine3D::gPrintExportAborted.exchange(1);

    // The print mode entered again.
    AllSignals spies(print);
    exporter.enterPrintMode();
    waitForDownloads(exporter);
    for (int scale = 0; scale < 2; ++scale)
        for (int material = 0; material < 2; ++material)
        {
            SCOPED_TRACE(std::to_string(scale) + "," + std::to_string(material));
            for (int delivery = 0; delivery < 2; ++delivery)
            {
                // The total was 12.00 before and has to be empty now, while the delivery price
                // beside it still reads 3.00.
                EXPECT_EQ(Peer::total(print, scale, material, delivery), QString());
                EXPECT_EQ(Peer::delivery(print, scale, material, delivery), QStringLiteral("3.00"));
            }
            EXPECT_EQ(Peer::vat(print, scale, material), QStringLiteral("2.00"));
            EXPECT_EQ(Peer::unitPrice(print, scale, material), QStringLiteral("7.00"));
            EXPECT_EQ(Peer::promo(print, scale, material), QStringLiteral("-1.00"));
        }
    EXPECT_EQ(print.progressText(), QStringLiteral("PRINT3D_PROGRESSBAR_PRINTABLE_OBJECTS"));
    EXPECT_TRUE(print.videoSeen());
    EXPECT_FALSE(print.genericPopupVisible());
    EXPECT_TRUE(print.isScaleVisible());
    EXPECT_FALSE(print.serviceNotConfigured());
    // A flag left raised by an earlier stop must not carry over into the new entry.
    EXPECT_EQ(engine3D::gPrintExportAborted.load(), 0);
    EXPECT_EQ(print.previewStep(), 0);
    // The step is announced although no write had moved it away from the preview.
    ASSERT_EQ(spies["previewStepChanged"].count(), 1);
    EXPECT_EQ(spies["previewStepChanged"].at(0).at(0).toInt(), 0);
    // The web view is sent back to a blank page, so that no page of an earlier order stays in it.
    EXPECT_EQ(spies["webViewUrlChanged"].at(0).at(0).toString(), QStringLiteral("about:blank"));
    EXPECT_EQ(spies["progressTextChanged"].count(), 1);
}

// Stops while the login is still under way, then checks that neither its real reply nor signals
// emitted by hand change the wrapper.
TEST_F(PrintWrapperSteps, AfterStopNoReplyReachesTheWrapper)
{
    separateRooms(1);
    scriptConnection({{1, "FR", "France", 0.2, true}});
    Exporter& exporter = enterPreviewWithoutPrice();
    FabZatWrapper& client = *exporter.fabZatWrapper();
    // Listens to the client directly and not through the wrapper's connections, so it still
    // notices the reply after the wrapper has stopped listening.
    QSignalSpy logins(&client, &FabZatWrapper::userLoginSuccess);
    print.setPreviewStep(1);
    // Follows the write without an event loop run in between, so the login is still unanswered
    // when the connections are cut.
    print.stopRunningTasks();
    EXPECT_EQ(engine3D::gPrintExportAborted.load(), 1);

    // The login's own reply, then every reply of the client and the
    // exporter, reach nothing.
    AllSignals spies(print);
    // Waiting for the real reply matters: without it, the silence below could simply mean that the
    // reply had not arrived yet.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return logins.count() > 0; }, 60000));
    Exporter::Address address;
    emit client.userLoginSuccess(address, QStringLiteral("ada@example.test"));
    emit client.userLoginFailure(QStringLiteral("ada@example.test"));
    emit client.addressSuccess(address);
    emit client.addressFailure(address);
    emit client.onInvalidEmail(QStringLiteral("refused"));
    emit client.onOrderUploadSuccess(QStringLiteral("https://pay.example.test"), QStringLiteral("about:blank"), true);
    emit client.onOrderUploadFailure();
    emit client.onUploadProgress(0.5f);
    emit client.onPriceProgress(0.5f);
    emit exporter.onFinished();
    emit exporter.onExportFailed();
    emit exporter.sendPriceToGUI("1", "2", "3", "4", "5", "6", "", false, "0");
    // Flushes queued deliveries before the silence is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(spies.emitted(), Strings());
    EXPECT_EQ(print.previewStep(), 0);
    // The abort flag stays raised, since late replies must not lower it; entering the print mode
    // again does.
    EXPECT_EQ(engine3D::gPrintExportAborted.load(), 1);
}

TEST_F(PrintWrapperSteps, TheScaleWrittenFromQmlReachesTheEnginesBindings)
{
    ScaleReader reader;
    // The first read evaluates the binding once and finds the scale visible, which is the state of
    // a fresh wrapper.
    EXPECT_TRUE(reader.value.get());
    EXPECT_EQ(reader.evaluations, 1);
    AllSignals spies(print);
    // QObject::setProperty returns true only for a property declared on the class. A misspelt name
    // would create a dynamic property and return false, which the assertion catches.
    ASSERT_TRUE(print.setProperty("scaleVisible", false));
    // The write made the cached value stale, so this read evaluates the binding a second time.
    EXPECT_FALSE(reader.value.get());
    EXPECT_EQ(reader.evaluations, 2);
    // The same value again is told to QML but leaves the bindings alone.
    ASSERT_TRUE(print.setProperty("scaleVisible", false));
    EXPECT_FALSE(reader.value.get());
    EXPECT_EQ(reader.evaluations, 2);
    // Two writes give two signals but only one new evaluation: QML is told even of an equal value,
    // the engine's bindings only of a change.
    ASSERT_EQ(spies["scaleVisibleChanged"].count(), 2);
    EXPECT_FALSE(spies["scaleVisibleChanged"].at(0).at(0).toBool());
    EXPECT_FALSE(print.property("scaleVisible").toBool());
}

// Deleted, the wrapper leaves the slot that the bindings read, and gives the
// payment pages' scheme back.
TEST_F(PrintWrapperSteps, DeletedItLeavesTheApplication)
{
    // Read once before the deletion, so that the property holds a cached true which the deletion
    // has to make stale.
    ScaleReader reader;
    EXPECT_TRUE(reader.value.get());
    EXPECT_EQ(application().printableObjExporterWrapper(), &print);
    EXPECT_TRUE(qml::GalleryWebViewCustomSchemeHandler::isSchemeRegistered(QStringLiteral("fabzat")));
    // The fixture's print reference dangles from here on. The checks below use only static
    // functions, the application and the reader.
    printWrapper.reset();
    EXPECT_EQ(application().printableObjExporterWrapper(), nullptr);
    EXPECT_EQ(qml::PrintableObjExporterWrapper::getInstance(), nullptr);
    // The slot is empty now, so the second evaluation takes the null branch of the binding and
    // yields false.
    EXPECT_FALSE(reader.value.get());
    EXPECT_EQ(reader.evaluations, 2);
    EXPECT_FALSE(qml::GalleryWebViewCustomSchemeHandler::isSchemeRegistered(QStringLiteral("fabzat")));
}

TEST_F(PrintWrapperSteps, ProgressTextsFromOtherThreadsArriveOnTheGuiThreadInOrder)
{
    // Each text is kept together with the thread that ran the handler.
    std::vector<std::pair<std::string, QThread*>> received;
    // The context object of the connection lives on the test's thread. Being declared after the
    // list, it is destroyed first, which ends the connection before the list is gone.
    QObject receiver;
    QObject::connect(&print, &qml::PrintableObjExporterWrapper::progressTextChanged, &receiver,
                     [&received](const QString& text) {
                         received.emplace_back(text.toStdString(), QThread::currentThread());
                     });
    QThread* gui = QCoreApplication::instance()->thread();

    // Straight from a worker.
    const Strings keys = {"K1", "K2", "K3", "K4", "K5"};
    QThread* worker = QThread::create([this, &keys] {
        for (const std::string& key : keys)
            print.setProgressText(key);
    });
    worker->start();
    // Blocks this thread without running its event loop, so texts queued for it are delivered only
    // by the wait that follows. The worker must also have ended before it is deleted and before
    // the keys it refers to go away.
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    // Asserted, because the loop below indexes the received list up to the number of keys.
    ASSERT_TRUE(testsupport::runEventLoopUntil([&] { return received.size() >= keys.size(); }, 60000));
    for (size_t index = 0; index < keys.size(); ++index)
    {
        EXPECT_EQ(received[index].first, keys[index]);
        EXPECT_EQ(received[index].second, gui) << keys[index];
    }

    // From the exporter's price export.
    received.clear();
    separateRooms(1);
    Exporter& exporter = enterPreviewWithoutPrice();
    // Drops texts sent while the preview was entered, so that the first one left is the price
    // export's own.
    received.clear();
    exporter.exportForPrice(true);
    finish(exporter);
    // Asserted, because front() on an empty list is undefined.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().first, Exporter::kProgressExporting);
    for (const auto& entry : received)
        EXPECT_EQ(entry.second, gui) << entry.first;
}
