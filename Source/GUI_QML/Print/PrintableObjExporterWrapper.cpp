/*
 * Drives the 3D print order dialog: it holds the state QML binds to and turns QML's step changes
 * into work for the exporter and its order client. setPreviewStep connects the answers it needs,
 * starts the login or the export, and notes in mRequestedStep which step is awaited. reset puts
 * the dialog back to its starting state, and stopRunningTasks cuts the connections and raises the
 * shared abort flag, which reset lowers again. The exporter belongs to the application and is
 * looked up at each use, with a null check, since there may be none.
 */
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Localizer/Localizer.h"
#include "Core/Print/FabZatWrapper.h"
#include "GUI_QML/Gallery/GalleryWebViewCustomSchemeHandler.h"
#include "GUI_QML/Print/CountryModel.h"
#include "GUI_QML/Print/ExcludedObjectModel.h"
#include "GUI_QML/Print/RoomModel.h"
#include "GUI_QML/Print/RoomSetModel.h"
#include "Platform/PlatformSpecifications.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>

namespace qml
{
namespace
{
// The object constructed last, not owned; null when that one is gone.
PrintableObjExporterWrapper* gInstance = nullptr;

// Registering and unregistering must use the same text, so both take it from here.
const QString kPaymentScheme = QStringLiteral("fabzat");
} // namespace

PrintableObjExporterWrapper::PrintableObjExporterWrapper()
{
    // From here on getInstance returns this object, although its models are still null until the
    // lines below have run.
    gInstance = this;
    mRoomSetModel = std::make_unique<RoomSetModel>();
    mRoomModel = std::make_unique<RoomModel>();
    mCountryModel = std::make_unique<CountryModel>();
    mExcludedObjectModel = std::make_unique<ExcludedObjectModel>();
    mWallsTooThin = false;
    // Has to follow the creation of the models, because reset writes the row count of the excluded
    // objects model.
    reset();
    GalleryWebViewCustomSchemeHandler::registerScheme(kPaymentScheme, this);
    // Done last, so that the application receives an object whose models and state are already set
    // up.
    if (core::Application* application = core::Application::instance())
        application->setPrintableObjExporterWrapper(this);
}

PrintableObjExporterWrapper::~PrintableObjExporterWrapper()
{
    // The scheme was registered with this object, so it is withdrawn before the members are torn
    // down.
    GalleryWebViewCustomSchemeHandler::unregisterScheme(kPaymentScheme);
    core::Application* application = core::Application::instance();
    // A wrapper created later may have taken this place. Clearing it unconditionally would detach
    // that newer one, and the same holds for gInstance below.
    if (application && application->printableObjExporterWrapper() == this)
        application->setPrintableObjExporterWrapper(nullptr);
    mRoomSetModel.reset();
    mRoomModel.reset();
    mCountryModel.reset();
    mExcludedObjectModel.reset();
    if (gInstance == this)
        gInstance = nullptr;
}

PrintableObjExporterWrapper* PrintableObjExporterWrapper::getInstance()
{
    return gInstance;
}

engine3D::PrintableObjExporter* PrintableObjExporterWrapper::exporter()
{
    const core::Application* application = core::Application::instance();
    return application ? application->printableObjExporter() : nullptr;
}

// Restores the starting state and signals it, so that bindings already in place follow. The flags
// mWallsTooThin and mModelWasCut are not written directly here; setPreviewStep reads both. The
// part that needs the exporter is skipped without one.
void PrintableObjExporterWrapper::reset()
{
    mCheckoutOpen = false;
    mOrderUploadFail = false;
    mEmail.clear();
    mEmailError.clear();
    mUnprintableProject = false;
    mUnprintableProjectAtScale = false;
    mNoInternetConnection = false;
    setServiceNotConfigured(false);
    mOneRoomRequired = false;

    // The visibility is kept twice, as a plain member and as a property object. Both must be
    // written together, as setScaleVisible does.
    mScaleVisible = true;
    mScaleVisibleProperty.set(true);
    emit scaleVisibleChanged(true);

    setGenericPopupVisible(false);
    setPaymentPopupVisible(false);
    setBusyIndicatorVisible(false);
    mConsumePromoCode = false;
    emit consumePromoCodeChanged(false);

    mUnprintableRooms.clear();
    emit unprintableRoomsChanged(mUnprintableRooms);
    setProgressText(QStringLiteral("PRINT3D_PROGRESSBAR_PRINTABLE_OBJECTS"));
    mDimensionsString.clear();

    mExcludedObjectModel->setExcludedObjectsCount(0);
    setVideoSeen(true);

    if (engine3D::PrintableObjExporter* printExporter = exporter())
    {
        FabZatWrapper* client = printExporter->fabZatWrapper();
        client->initCurrency();
        // These values live in the client and the exporter, not in this object, so there is no
        // setter to call and the signals are emitted by hand. For scale and material the value 0
        // is the one reported as small and as colour.
        emit webViewUrlChanged(client->webViewUrl());
        emit promoCodeChanged(client->mPromoCode);
        emit isScaleSmallChanged(printExporter->getPrintScale() == 0);
        emit isMaterialColorChanged(printExporter->getPrintMaterial() == 0);
        emit wasModifiedRecentlyChanged(true);
        emit previewStepChanged(0);
        setPriceRequestRunning(false);
        clearPrices();
        printExporter->setAllRoomSets(true);
    }
    // Lowers the flag that stopRunningTasks raises. It is done even without an exporter, because a
    // flag left at 1 would still stand when the next export begins.
    engine3D::gPrintExportAborted.exchange(0);
}

// Detaches this object from login, address, export, upload and price answers, and then asks the
// running export to stop. Without an exporter it returns early and the flag is not raised.
void PrintableObjExporterWrapper::stopRunningTasks()
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    using Exporter = engine3D::PrintableObjExporter;
    using Self = PrintableObjExporterWrapper;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    disconnect(client, &FabZatWrapper::userLoginSuccess, this, &Self::userLoginSuccess);
    disconnect(client, &FabZatWrapper::userLoginFailure, this, &Self::userLoginFailure);
    disconnect(client, &FabZatWrapper::addressSuccess, this, &Self::addressSuccess);
    disconnect(client, &FabZatWrapper::addressFailure, this, &Self::addressFailure);
    disconnect(client, &FabZatWrapper::onInvalidEmail, this, &Self::onInvalidEmail);
    disconnect(printExporter, &Exporter::onFinished, this, &Self::onExportReadyForUpload);
    disconnect(printExporter, &Exporter::onExportFailed, this, &Self::onOrderUploadFailure);
    disconnect(client, &FabZatWrapper::onOrderUploadSuccess, this, &Self::onOrderUploadSuccess);
    disconnect(client, &FabZatWrapper::onOrderUploadFailure, this, &Self::onOrderUploadFailure);
    disconnect(client, &FabZatWrapper::onUploadProgress, this, &Self::onUploadProgress);
    disconnect(printExporter, &Exporter::sendPriceToGUI, this, &Self::onPriceRetrieved);
    disconnect(client, &FabZatWrapper::onPriceProgress, this, &Self::onPriceProgress);
    // Raised after the disconnects, so that a failure or finish signalled because of the abort
    // does not reach this object as the result of an order.
    engine3D::gPrintExportAborted.exchange(1);
}

int PrintableObjExporterWrapper::previewStep() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter ? printExporter->printStep() : 0;
}

// A written step is a request. Going back, and step 2, take effect at once; step 1 from the
// preview waits for the login, and step 3 starts the export. The current step is kept by the
// exporter, so nothing happens without one.
void PrintableObjExporterWrapper::setPreviewStep(int step)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    using Self = PrintableObjExporterWrapper;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    // Any move of the steps leaves the checkout: a later return of its page
    // is no longer awaited.
    mCheckoutOpen = false;
    switch (step)
    {
    case 1:
        // At step 1 or beyond the login is already behind, so coming back from step 2 enters step
        // 1 directly. From step 0 the test fails and the login below is needed.
        if (printExporter->printStep() >= 1)
        {
            enterStep(*printExporter, 1);
            return;
        }
        // Either warning is enough to hold back the login. The exporter's step is not changed here
        // in any case, so previewStep still returns the old one.
        if (!mWallsTooThin && !mModelWasCut)
        {
            reconnect(client, &FabZatWrapper::userLoginSuccess, &Self::userLoginSuccess);
            reconnect(client, &FabZatWrapper::userLoginFailure, &Self::userLoginFailure);
            setPriceRequestRunning(true);
            mRequestedStep = 1;
            // Called last: the connections and mRequestedStep must be in place however quickly the
            // answer comes.
            client->connectUser();
        }
        // QML shows the warning instead of leaving the preview.
        emit wallsTooThinChanged(mWallsTooThin);
        emit modelWasCutChanged(mModelWasCut);
        return;
    case 2:
        // Step 2 is entered without waiting, so login and address answers still under way are no
        // longer wanted. Left connected, a late one would be handled after the dialog has moved
        // on.
        disconnect(client, &FabZatWrapper::userLoginSuccess, this, &Self::userLoginSuccess);
        disconnect(client, &FabZatWrapper::userLoginFailure, this, &Self::userLoginFailure);
        disconnect(client, &FabZatWrapper::addressSuccess, this, &Self::addressSuccess);
        disconnect(client, &FabZatWrapper::addressFailure, this, &Self::addressFailure);
        mRequestedStep = 2;
        enterStep(*printExporter, 2);
        return;
    case 3:
        // With a promo code the first write of step 3 only raises the question and returns. The
        // second finds the flag set, clears it and goes on to the export. Without a code the first
        // write goes straight on.
        if (!client->mPromoCode.isEmpty() && !mConsumePromoCode)
        {
            // QML asks the user to confirm that the code is used up, then
            // writes step 3 again.
            mConsumePromoCode = true;
            emit consumePromoCodeChanged(true);
            return;
        }
        mConsumePromoCode = false;
        emit consumePromoCodeChanged(false);
        // Set directly instead of through enterStep, so the exporter is at step 3 while
        // previewStepChanged is not emitted here.
        printExporter->setPrintStep(3);
        reconnect(printExporter, &engine3D::PrintableObjExporter::onFinished, &Self::onExportReadyForUpload);
        // Without an order archive no order can be placed: the order ends
        // as a failed upload instead of leaving the dialog busy for good.
        reconnect(printExporter, &engine3D::PrintableObjExporter::onExportFailed, &Self::onOrderUploadFailure);
        reconnect(client, &FabZatWrapper::onOrderUploadSuccess, &Self::onOrderUploadSuccess);
        reconnect(client, &FabZatWrapper::onOrderUploadFailure, &Self::onOrderUploadFailure);
        reconnect(client, &FabZatWrapper::onUploadProgress, &Self::onUploadProgress);
        setPriceRequestRunning(true);
        mRequestedStep = 3;
        // Starts the work, so it comes after the connections: a finish or failure signalled during
        // the call is then heard too.
        printExporter->preparePreviewAndTextures();
        return;
    default:
        // Step 0 comes here, as does any number without a case of its own; it is entered without
        // conditions.
        enterStep(*printExporter, step);
        return;
    }
}

void PrintableObjExporterWrapper::enterStep(engine3D::PrintableObjExporter& printExporter, int step)
{
    // Written before the signal, because previewStep reads the exporter and a binding woken by the
    // signal must find the new step.
    printExporter.setPrintStep(step);
    emit previewStepChanged(step);
}

// Like the plain setters below, it stores first and then signals, without comparing. Writing the
// same value again therefore signals again, which reset uses to refresh QML.
void PrintableObjExporterWrapper::setPriceRequestRunning(bool running)
{
    mPriceRequestRunning = running;
    emit priceRequestRunningChanged(running);
}

void PrintableObjExporterWrapper::setGenericPopupTitle(const QString& title)
{
    mGenericPopupTitle = title;
    emit genericPopupTitleChanged(title);
}

void PrintableObjExporterWrapper::setGenericPopupText(const QString& text)
{
    mGenericPopupText = text;
    emit genericPopupTextChanged(text);
}

void PrintableObjExporterWrapper::setGenericPopupVisible(bool visible)
{
    mGenericPopupVisible = visible;
    emit genericPopupVisibleChanged(visible);
}

void PrintableObjExporterWrapper::setPaymentPopupTitle(const QString& title)
{
    mPaymentPopupTitle = title;
    emit paymentPopupTitleChanged(title);
}

void PrintableObjExporterWrapper::setPaymentPopupDescription(const QString& description)
{
    mPaymentPopupDescription = description;
    emit paymentPopupDescriptionChanged(description);
}

void PrintableObjExporterWrapper::setPaymentPopupOkText(const QString& text)
{
    mPaymentPopupOkText = text;
    emit paymentPopupOkTextChanged(text);
}

void PrintableObjExporterWrapper::setPaymentPopupVisible(bool visible)
{
    mPaymentPopupVisible = visible;
    emit paymentPopupVisibleChanged(visible);
}

void PrintableObjExporterWrapper::setProgressText(const QString& text)
{
    mProgressText = text;
    emit progressTextChanged(text);
}

// May be called from a thread other than this object's. On the object's own thread the text
// changes before the call returns; from elsewhere it changes later, when that thread's event loop
// gets to it. The text is captured by value, so the caller's string need not outlive the call, and
// Qt drops the queued call if this object is destroyed first.
void PrintableObjExporterWrapper::setProgressText(const std::string& key)
{
    const QString text = QString::fromStdString(key);
    if (QThread::currentThread() == thread())
    {
        setProgressText(text);
        return;
    }
    // The text and the bindings reading it live on this object's thread.
    QMetaObject::invokeMethod(
        this, [this, text] { setProgressText(text); }, Qt::QueuedConnection);
}

void PrintableObjExporterWrapper::setBusyIndicatorVisible(bool visible)
{
    mBusyIndicatorVisible = visible;
    emit busyIndicatorVisibleChanged(visible);
}

void PrintableObjExporterWrapper::setVideoSeen(bool seen)
{
    mVideoSeen = seen;
    emit videoSeenChanged(seen);
}

void PrintableObjExporterWrapper::setOrderUploadFail(bool failed)
{
    mOrderUploadFail = failed;
    emit orderUploadFailChanged(failed);
}

void PrintableObjExporterWrapper::setScaleVisible(bool visible)
{
    mScaleVisible = visible;
    mScaleVisibleProperty.set(visible);
    emit scaleVisibleChanged(mScaleVisible);
}

// Only copies the exporter's state, without a signal; a write of step 1 from the preview announces
// it. Without an exporter the last known value stays.
void PrintableObjExporterWrapper::syncModelWasCut()
{
    if (const engine3D::PrintableObjExporter* printExporter = exporter())
        mModelWasCut = exporterModelWasCut(*printExporter);
}

// The popup is made visible last, so that it does not open with the previous title or text.
// showPaymentPopup keeps the same order.
void PrintableObjExporterWrapper::showErrorPopup(const QString& text)
{
    setGenericPopupTitle(translate("TEXT_ERROR"));
    setGenericPopupText(text);
    setGenericPopupVisible(true);
}

void PrintableObjExporterWrapper::showPaymentPopup(const char* titleKey, const char* descriptionKey,
                                                   const char* okKey)
{
    setPaymentPopupTitle(translate(titleKey));
    setPaymentPopupDescription(translate(descriptionKey));
    setPaymentPopupOkText(translate(okKey));
    setPaymentPopupVisible(true);
}

QString PrintableObjExporterWrapper::translate(const char* key)
{
    const core::Application* application = core::Application::instance();
    const core::Localizer* localizer = application ? application->localizer() : nullptr;
    // Without a localizer the key itself is shown, so a popup still has some text.
    return QString::fromStdString(localizer ? localizer->translate(key) : std::string(key));
}

// Takes a fraction and passes on a percentage: 0.25 becomes 25. The value is not clamped, so the
// caller keeps it between 0 and 1.
void PrintableObjExporterWrapper::setExportProgress(float progress)
{
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgress(progress * 100.0f);
}

void PrintableObjExporterWrapper::retrieveRoomSets()
{
    mRoomSetModel->retrieve();
}

void PrintableObjExporterWrapper::retrieveRooms()
{
    mRoomModel->retrieve();
}

// Tells whether the price shown may no longer fit the order: either a room is excluded or another
// country was selected since the price was made. One excluded room is enough, so the loop returns
// at the first.
bool PrintableObjExporterWrapper::modifiedSincePrice(const engine3D::PrintableObjExporter& printExporter)
{
    const int scale = printExporter.getPrintScale();
    for (const engine3D::PrintableObjExporter::RoomSet& set : printExporter.roomSets())
    {
        // Sets that cannot be printed at the current scale are passed over. At scale 0, for
        // example, an excluded room in a set whose mPrintableSmall is false does not count as a
        // change.
        if (!(scale == 0 ? set.mPrintableSmall : set.mPrintableLarge))
            continue;
        for (const engine3D::PrintableObjExporter::PrintRoom& room : set.mRooms)
            if (room.mExcluded)
                return true;
    }
    const FabZatWrapper* client = printExporter.fabZatWrapper();
    return client->getSelectedCountryIndex() != client->pricedCountryIndex();
}

// Common end of each successful exclusion or inclusion: QML learns whether a new price is needed,
// and the room model fetches its rows again. Call it after the exporter has changed, since both
// steps depend on its state.
void PrintableObjExporterWrapper::roomsChanged(const engine3D::PrintableObjExporter& printExporter)
{
    emit wasModifiedRecentlyChanged(modifiedSincePrice(printExporter));
    retrieveRooms();
}

void PrintableObjExporterWrapper::excludeRoom(int row)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    // The exporter decides whether the room may go. If it answers false the rooms are not
    // refreshed, and QML is told that one room is required; that flag stays set until it is
    // cleared elsewhere, as in reset.
    if (printExporter->excludeRoom(row))
    {
        roomsChanged(*printExporter);
        return;
    }
    mOneRoomRequired = true;
    emit oneRoomRequiredChanged(true);
}

void PrintableObjExporterWrapper::excludeRoomSet(int row)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    // Same handling as for a single room: a refusal leads to the same message.
    if (printExporter->excludeRoomSet(row))
    {
        roomsChanged(*printExporter);
        return;
    }
    mOneRoomRequired = true;
    emit oneRoomRequiredChanged(true);
}

void PrintableObjExporterWrapper::includeRoom(int row)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    // Unlike an exclusion, an inclusion has no refusal to handle, so the refresh always follows.
    printExporter->includeRoom(row);
    roomsChanged(*printExporter);
}

void PrintableObjExporterWrapper::includeRoomSet(int row)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->analyticsLogEvent("Print3D Room Set Reincluded", false);
    printExporter->includeRoomSet(row);
    roomsChanged(*printExporter);
}
} // namespace qml
