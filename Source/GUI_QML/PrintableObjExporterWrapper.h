#pragma once

#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "GUI_QML/GalleryWebViewListener.h"
#include "Utilities/BasicProperty.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

class FabZatWrapper;

namespace qml
{
class CountryModel;
class ExcludedObjectModel;
class RoomModel;
class RoomSetModel;

// The QML face of the 3D-print order ("printableObjExporter"): the texts,
// flags and cached prices the print screens show, the order steps, and the
// popups that the replies of the order client turn into. The work is done by
// the application's printable-model exporter and its order client, which
// come with the first print-mode entry: until then, and while a test's
// exporter sits in the application's exporter slot, every operation changes
// nothing and the getters answer their fallbacks.
//
// Lives on the GUI thread from the engine's set-up to the end of the run,
// installed as the application's print wrapper while it lives. Only the
// progress text may be set from another thread; it is handed over to this
// object's thread. Every connection to a signal of the client or the
// exporter is made through reconnect, so that a pair is never connected
// twice.
class PrintableObjExporterWrapper : public QObject,
                                    public GalleryWebViewListener,
                                    public core::IPrintableObjExporterWrapper
{
    Q_OBJECT
    // The order steps and the popups.
    Q_PROPERTY(int previewStep READ previewStep WRITE setPreviewStep NOTIFY previewStepChanged)
    Q_PROPERTY(bool priceRequestRunning READ priceRequestRunning NOTIFY priceRequestRunningChanged)
    Q_PROPERTY(QString genericPopupTitle READ genericPopupTitle WRITE setGenericPopupTitle NOTIFY
                   genericPopupTitleChanged)
    Q_PROPERTY(
        QString genericPopupText READ genericPopupText WRITE setGenericPopupText NOTIFY genericPopupTextChanged)
    Q_PROPERTY(bool genericPopupVisible READ genericPopupVisible WRITE setGenericPopupVisible NOTIFY
                   genericPopupVisibleChanged)
    Q_PROPERTY(QString paymentPopupTitle READ paymentPopupTitle WRITE setPaymentPopupTitle NOTIFY
                   paymentPopupTitleChanged)
    Q_PROPERTY(QString paymentPopupDescription READ paymentPopupDescription WRITE setPaymentPopupDescription NOTIFY
                   paymentPopupDescriptionChanged)
    Q_PROPERTY(QString paymentPopupOkText READ paymentPopupOkText WRITE setPaymentPopupOkText NOTIFY
                   paymentPopupOkTextChanged)
    Q_PROPERTY(bool paymentPopupVisible READ paymentPopupVisible WRITE setPaymentPopupVisible NOTIFY
                   paymentPopupVisibleChanged)
    Q_PROPERTY(QString progressText READ progressText WRITE setProgressText NOTIFY progressTextChanged)
    Q_PROPERTY(bool busyIndicatorVisible READ busyIndicatorVisible WRITE setBusyIndicatorVisible NOTIFY
                   busyIndicatorVisibleChanged)
    Q_PROPERTY(bool videoSeen READ videoSeen WRITE setVideoSeen NOTIFY videoSeenChanged)
    Q_PROPERTY(bool orderUploadFail READ orderUploadFail WRITE setOrderUploadFail NOTIFY orderUploadFailChanged)
    // The preview's scale rulers.
    Q_PROPERTY(bool scaleVisible READ isScaleVisible WRITE setScaleVisible NOTIFY scaleVisibleChanged)
    // The price, the promo code and the checkout page
    // (PrintableObjExporterWrapperOrder.cpp).
    Q_PROPERTY(QString price READ price NOTIFY priceChanged)
    Q_PROPERTY(QString totalPromoCode READ totalPromoCode NOTIFY totalPromoCodeChanged)
    Q_PROPERTY(QString vat READ vat NOTIFY vatChanged)
    Q_PROPERTY(QString unitPrice READ unitPrice NOTIFY unitPriceChanged)
    Q_PROPERTY(QString deliveryPrice READ deliveryPrice NOTIFY deliveryPriceChanged)
    Q_PROPERTY(QString deliveryPriceStandard READ deliveryPriceStandard NOTIFY deliveryPriceStandardChanged)
    Q_PROPERTY(QString deliveryPriceExpress READ deliveryPriceExpress NOTIFY deliveryPriceExpressChanged)
    Q_PROPERTY(QString promoCode READ promoCode WRITE setPromoCode NOTIFY promoCodeChanged)
    Q_PROPERTY(bool consumePromoCode READ consumePromoCode WRITE setConsumePromoCode NOTIFY consumePromoCodeChanged)
    Q_PROPERTY(QString webViewUrl READ webViewUrl NOTIFY webViewUrlChanged)

public:
    // Installs itself as the process's instance and the application's print
    // wrapper, makes the four list models, resets, and receives the payment
    // pages' returns through the "fabzat" scheme.
    PrintableObjExporterWrapper();
    // Gives the scheme back to the system and leaves the application's
    // wrapper slot (the ruler of the print preview reads it until the engine
    // goes), then deletes the models.
    ~PrintableObjExporterWrapper() override;
    PrintableObjExporterWrapper(const PrintableObjExporterWrapper&) = delete;
    PrintableObjExporterWrapper& operator=(const PrintableObjExporterWrapper&) = delete;

    // The one instance, or null.
    static PrintableObjExporterWrapper* getInstance();
    // The application's exporter, or null (see the class comment).
    static engine3D::PrintableObjExporter* exporter();

    // The list models published beside this object.
    RoomSetModel* roomSetModel() const { return mRoomSetModel.get(); }
    RoomModel* roomModel() const { return mRoomModel.get(); }
    CountryModel* countryModel() const { return mCountryModel.get(); }
    ExcludedObjectModel* excludedObjectModel() const { return mExcludedObjectModel.get(); }

    // The order steps: the exporter's step, 0 without exporter. Writing 1
    // from the preview starts the login (refused while walls are too thin or
    // the model was cut), 2 goes back to the recap, 3 starts the order (after
    // QML confirmed a promo code's use), any other value is taken as it is.
    int previewStep() const;
    void setPreviewStep(int step);
    bool priceRequestRunning() const { return mPriceRequestRunning; }

    // Store-and-notify properties: each setter stores the value and emits
    // its signal, also when the value did not change.
    QString genericPopupTitle() const { return mGenericPopupTitle; }
    void setGenericPopupTitle(const QString& title);
    QString genericPopupText() const { return mGenericPopupText; }
    void setGenericPopupText(const QString& text);
    bool genericPopupVisible() const { return mGenericPopupVisible; }
    void setGenericPopupVisible(bool visible);
    QString paymentPopupTitle() const { return mPaymentPopupTitle; }
    void setPaymentPopupTitle(const QString& title);
    QString paymentPopupDescription() const { return mPaymentPopupDescription; }
    void setPaymentPopupDescription(const QString& description);
    QString paymentPopupOkText() const { return mPaymentPopupOkText; }
    void setPaymentPopupOkText(const QString& text);
    bool paymentPopupVisible() const { return mPaymentPopupVisible; }
    void setPaymentPopupVisible(bool visible);
    // A localisation key.
    QString progressText() const { return mProgressText; }
    void setProgressText(const QString& text);
    bool busyIndicatorVisible() const { return mBusyIndicatorVisible; }
    void setBusyIndicatorVisible(bool visible);
    bool videoSeen() const { return mVideoSeen; }
    void setVideoSeen(bool seen);
    bool orderUploadFail() const { return mOrderUploadFail; }
    void setOrderUploadFail(bool failed);

    // The rulers' visibility as QML wrote it. The engine's bindings read the
    // observable copy through scaleVisible(); a write that changes it makes
    // them dirty.
    bool isScaleVisible() const { return mScaleVisible; }
    void setScaleVisible(bool visible);

    // The room lists, refilled from the exporter; nothing without exporter.
    Q_INVOKABLE void retrieveRoomSets();
    Q_INVOKABLE void retrieveRooms();
    // Cuts every reply of the client and the exporter off this object and
    // asks a running export to stop; nothing without exporter.
    Q_INVOKABLE void stopRunningTasks();

    // Room and room-set exclusion for the room model's rows. A refused
    // exclusion (nothing would be left to print) raises oneRoomRequired and
    // refills nothing; nothing without exporter.
    void excludeRoom(int row);
    void excludeRoomSet(int row);
    void includeRoom(int row);
    void includeRoomSet(int row);

    // The price tables' entries at the exporter's scale and material and
    // the client's delivery choice; "0" without exporter.
    QString price() const;
    QString totalPromoCode() const;
    QString vat() const;
    QString unitPrice() const;
    QString deliveryPrice() const;
    QString deliveryPriceStandard() const;
    QString deliveryPriceExpress() const;
    // The client's promo code; empty, and not written, without exporter.
    QString promoCode() const;
    void setPromoCode(const QString& code);
    // QML is asked to confirm that the order uses the promo code up.
    bool consumePromoCode() const { return mConsumePromoCode; }
    void setConsumePromoCode(bool consume);
    // The checkout page of the last order for the embedded web view;
    // "about:blank" before an order and without exporter.
    QString webViewUrl() const;

    // Asks the service for the price of the printed selection: with
    // exportPrint, or without a cached price at the current scale, the model
    // is exported first; otherwise the last export is sent again. With
    // continueToRecap the reply goes on to the address submission. Nothing
    // without exporter.
    Q_INVOKABLE void askPrice(bool exportPrint, bool continueToRecap) override;
    Q_INVOKABLE void askPrice(bool exportPrint) { askPrice(exportPrint, false); }

    // core::IPrintableObjExporterWrapper, on the GUI thread except
    // setProgressText.
    bool scaleVisible() const override { return mScaleVisibleProperty.get(); }
    // Starts the dialog over: popups hidden, the busy state and the totals
    // cleared (the other price tables keep their texts), the first step, the
    // stop flag cleared.
    void reset() override;
    // From any thread: a call off this object's thread is handed over to it,
    // behind what was handed over before.
    void setProgressText(const std::string& key) override;
    void setWallsTooThinSilently(bool tooThin) override { mWallsTooThin = tooThin; }
    void syncModelWasCut() override;

signals:
    void isScaleSmallChanged(bool isScaleSmall);
    void isMaterialColorChanged(bool isMaterialColor);
    void wasModifiedRecentlyChanged(bool wasModifiedRecently);
    void priceRequestRunningChanged(bool priceRequestRunning);
    void previewStepChanged(int step);
    void selectedCountryIndexChanged(int selectedCountryIndex);
    void priceChanged(QString price);
    void totalPromoCodeChanged(QString totalPromoCode);
    void vatChanged(QString vat);
    void unitPriceChanged(QString unitPrice);
    void deliveryPriceChanged(QString deliveryPrice);
    void deliveryPriceStandardChanged(QString deliveryPriceStandard);
    void deliveryPriceExpressChanged(QString deliveryPriceExpress);
    void expressDeliveryChanged(int expressDelivery);
    void orderUploadFailChanged(bool orderUploadFail);
    void dimensionsStringChanged(QString dimensionsString);
    void emailChanged(QString email);
    void emailErrorChanged(QString emailError);
    void addressMainChanged(QString addressMain);
    // Declared for the user interface; never emitted.
    void addressMainErrorChanged(QString addressError);
    void postCodeChanged(QString postCode);
    void postCodeErrorChanged(QString postCodeError);
    void cityChanged(QString city);
    void cityErrorChanged(QString cityError);
    void countryChanged(QString country);
    void countryErrorChanged(QString countryError);
    void phoneChanged(QString phone);
    void phoneErrorChanged(QString phoneError);
    void nameChanged(QString name);
    void nameErrorChanged(QString nameError);
    void countryStateChanged(QString countryState);
    void countryStateErrorChanged(QString countryStateError);
    void districtChanged(QString district);
    void districtErrorChanged(QString districtError);
    void promoCodeChanged(QString promoCode);
    void unprintableRoomsChanged(QString unprintableRooms);
    void excludedCountriesChanged(QString excludedCountries);
    void modelWasCutChanged(bool modelWasCut);
    void unprintableProjectChanged(bool unprintableProject);
    void unprintableProjectAtScaleChanged(bool unprintableProjectAtScale);
    void wallsTooThinChanged(bool wallsTooThin);
    void noInternetConnectionChanged(bool noInternetConnection);
    void oneRoomRequiredChanged(bool oneRoomRequired);
    void scaleVisibleChanged(bool scaleVisible);
    void videoSeenChanged(bool videoSeen);
    void webViewUrlChanged(QString webViewUrl);
    void genericPopupTitleChanged(QString genericPopupTitle);
    void genericPopupTextChanged(QString genericPopupText);
    void genericPopupVisibleChanged(bool genericPopupVisible);
    void paymentPopupTitleChanged(QString paymentPopupTitle);
    void progressTextChanged(QString progressText);
    void paymentPopupDescriptionChanged(QString paymentPopupDescription);
    void paymentPopupOkTextChanged(QString paymentPopupOkText);
    void paymentPopupVisibleChanged(bool paymentPopupVisible);
    void busyIndicatorVisibleChanged(bool busyIndicatorVisible);
    void consumePromoCodeChanged(bool consumePromoCode);

    // The replies of the order client and the exporter
    // (PrintableObjExporterWrapperReplies.cpp).
private slots:
    void onPriceRetrieved(QString priceStandard, QString priceExpress, QString unitPrice, QString vat,
                          QString standardShipping, QString expressShipping, QString errorString, bool promoCodeUsed,
                          QString totalPromoCode);
    void userLoginSuccess(engine3D::PrintableObjExporter::Address& address, QString email);
    void userLoginFailure(QString email);
    void addressSuccess(engine3D::PrintableObjExporter::Address& address);
    void addressFailure(engine3D::PrintableObjExporter::Address& address);
    void onExportReadyForUpload();
    void onOrderUploadSuccess(QString browserUrl, QString webViewUrl, bool paymentDone);
    // Also the exporter's failed order archive: the busy state ends, the
    // step stays.
    void onOrderUploadFailure();
    void onInvalidEmail(QString message);
    void onPriceProgress(float progress);
    void onUploadProgress(float progress);

public slots:
    // A URL of the "fabzat" scheme: the payment page returns.
    void galleryWebViewCustomSchemeEvent(QUrl url) override;

private:
    friend class PrintableObjExporterWrapperTestPeer;

    void emptySlot() {}

    // Connects the sender's signal to the slot after taking off an existing
    // connection of the same pair.
    template <typename Sender, typename Signal, typename Slot>
    void reconnect(Sender* sender, Signal signal, Slot slot)
    {
        QObject::disconnect(sender, signal, this, slot);
        QObject::connect(sender, signal, this, slot);
    }
    // Sets priceRequestRunning and emits its signal.
    void setPriceRequestRunning(bool running);
    // The exporter's step takes the value; previewStepChanged follows.
    void enterStep(engine3D::PrintableObjExporter& exporter, int step);
    // The error popup: the translated "TEXT_ERROR" over the text.
    void showErrorPopup(const QString& text);
    // The payment popup with the translations of the three keys.
    void showPaymentPopup(const char* titleKey, const char* descriptionKey, const char* okKey);
    // The translation of the key; the key itself when there is none.
    static QString translate(const char* key);
    // The export progress in percent from a fraction.
    static void setExportProgress(float progress);
    // Whether the printed selection changed since its price: a room set
    // printable at the current scale has an excluded room, or the client's
    // country is not the one priced.
    static bool modifiedSincePrice(const engine3D::PrintableObjExporter& exporter);
    // After an accepted exclusion or an inclusion: the modification state
    // and the refilled rooms.
    void roomsChanged(const engine3D::PrintableObjExporter& exporter);

    // The price and the order (PrintableObjExporterWrapperOrder.cpp).
    // Empties the eight totals; the other price tables keep their texts.
    void clearPrices();
    // The seven price signals with the values at the exporter's scale and
    // material and the client's delivery choice.
    void emitPriceSignals();
    // A price reply without totals: with a promo code the service refused
    // the code, without one the request failed.
    void priceRequestFailed(const FabZatWrapper& client, const QString& errorString);
    static bool applicationWebViewAvailable();
    // A price asked with continueToRecap goes on to the address submission.
    void continueToRecapAfterPrice();
    // Opens the checkout page in the system browser; false (logged) when the
    // address is no web page or no browser took it.
    static bool openCheckoutInBrowser(const QString& browserUrl);
    // The analytics event of an order to pay, with its price, delivery,
    // scale and country.
    void logOrderUploaded(const engine3D::PrintableObjExporter& exporter);

    std::unique_ptr<RoomSetModel> mRoomSetModel;
    std::unique_ptr<RoomModel> mRoomModel;
    std::unique_ptr<CountryModel> mCountryModel;
    std::unique_ptr<ExcludedObjectModel> mExcludedObjectModel;
    // Price tables by scale, material and (for the totals and delivery
    // prices) delivery: 0 standard, 1 express.
    QString mPrices[2][2][2];
    QString mTotalPromoCodes[2][2];
    QString mVats[2][2];
    QString mUnitPrices[2][2];
    QString mDeliveryPrices[2][2][2];
    bool mPriceRequestRunning = false;
    QString mEmail;
    QString mEmailError;
    // The step the running request leads to when it succeeds.
    int mRequestedStep = 0;
    QString mUnprintableRooms;
    bool mUnprintableProject = false;
    bool mUnprintableProjectAtScale = false;
    bool mWallsTooThin = false;
    bool mModelWasCut = false;
    bool mNoInternetConnection = false;
    bool mOneRoomRequired = false;
    bool mOrderUploadFail = false;
    bool mScaleVisible = false;
    QString mGenericPopupTitle;
    QString mGenericPopupText;
    QString mPaymentPopupTitle;
    QString mPaymentPopupDescription;
    QString mPaymentPopupOkText;
    QString mProgressText;
    QString mDimensionsString;
    bool mGenericPopupVisible = false;
    bool mPaymentPopupVisible = false;
    bool mBusyIndicatorVisible = false;
    bool mVideoSeen = false;
    bool mConsumePromoCode = false;
    // After the next price reply, go on to the address submission.
    bool mContinueToRecap = false;
    utilities::BasicProperty<bool, PrintableObjExporterWrapper, &PrintableObjExporterWrapper::emptySlot>
        mScaleVisibleProperty{this, false};
    // Whether the checkout page can open in the program's embedded web view;
    // otherwise it opens in the system browser. The application answers;
    // tests put their own answer here.
    std::function<bool()> mEmbeddedWebViewAvailable = &PrintableObjExporterWrapper::applicationWebViewAvailable;
};
} // namespace qml
