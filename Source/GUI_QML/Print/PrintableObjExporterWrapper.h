#pragma once

#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Core/Print/PrintableObjExporter.h"
#include "GUI_QML/Gallery/GalleryWebViewListener.h"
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
    // The preview's settings and warnings (PrintableObjExporterWrapperSettings.cpp).
    Q_PROPERTY(bool isScaleSmall READ isScaleSmall NOTIFY isScaleSmallChanged)
    Q_PROPERTY(bool isMaterialColor READ isMaterialColor NOTIFY isMaterialColorChanged)
    Q_PROPERTY(bool wasModifiedRecently READ wasModifiedRecently NOTIFY wasModifiedRecentlyChanged)
    Q_PROPERTY(bool modelWasCut READ modelWasCut NOTIFY modelWasCutChanged)
    Q_PROPERTY(bool unprintableProject READ unprintableProject WRITE setUnprintableProject NOTIFY
                   unprintableProjectChanged)
    Q_PROPERTY(bool unprintableProjectAtScale READ unprintableProjectAtScale WRITE setUnprintableProjectAtScale NOTIFY
                   unprintableProjectAtScaleChanged)
    Q_PROPERTY(
        QString unprintableRooms READ unprintableRooms WRITE setUnprintableRooms NOTIFY unprintableRoomsChanged)
    Q_PROPERTY(bool wallsTooThin READ wallsTooThin WRITE setWallsTooThin NOTIFY wallsTooThinChanged)
    Q_PROPERTY(bool noInternetConnection READ noInternetConnection WRITE setNoInternetConnection NOTIFY
                   noInternetConnectionChanged)
    // Read with noInternetConnection: no content server is configured, so no
    // connection could help.
    Q_PROPERTY(bool serviceNotConfigured READ serviceNotConfigured NOTIFY serviceNotConfiguredChanged)
    Q_PROPERTY(bool oneRoomRequired READ oneRoomRequired WRITE setOneRoomRequired NOTIFY oneRoomRequiredChanged)
    Q_PROPERTY(QString dimensionsString READ dimensionsString NOTIFY dimensionsStringChanged)
    // The account and the delivery address (PrintableObjExporterWrapperAccount.cpp).
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
    Q_PROPERTY(QString addressMain READ addressMain WRITE setAddressMain NOTIFY addressMainChanged)
    Q_PROPERTY(QString postCode READ postCode WRITE setPostCode NOTIFY postCodeChanged)
    Q_PROPERTY(QString postCodeError READ postCodeError NOTIFY postCodeErrorChanged)
    Q_PROPERTY(QString city READ city WRITE setCity NOTIFY cityChanged)
    Q_PROPERTY(QString cityError READ cityError NOTIFY cityErrorChanged)
    Q_PROPERTY(QString country READ country NOTIFY countryChanged)
    Q_PROPERTY(QString countryError READ countryError NOTIFY countryErrorChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString phoneError READ phoneError WRITE setPhoneError NOTIFY phoneErrorChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)
    Q_PROPERTY(QString countryState READ countryState WRITE setCountryState NOTIFY countryStateChanged)
    Q_PROPERTY(QString countryStateError READ countryStateError NOTIFY countryStateErrorChanged)
    Q_PROPERTY(QString district READ district WRITE setDistrict NOTIFY districtChanged)
    Q_PROPERTY(QString districtError READ districtError NOTIFY districtErrorChanged)
    Q_PROPERTY(int selectedCountryIndex READ selectedCountryIndex WRITE setSelectedCountryIndex NOTIFY
                   selectedCountryIndexChanged)
    Q_PROPERTY(QString excludedCountries READ excludedCountries NOTIFY excludedCountriesChanged)
    Q_PROPERTY(bool expressDelivery READ expressDelivery WRITE setExpressDelivery NOTIFY expressDeliveryChanged)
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

    // The preview's settings (PrintableObjExporterWrapperSettings.cpp).
    // Without exporter the preview reads as the small scale in colour, not
    // cut and modified since its price.
    bool isScaleSmall() const;
    bool isMaterialColor() const;
    // Whether the total shown is missing or no longer stands for the printed
    // selection and the country.
    bool wasModifiedRecently() const;
    // The exporter's cut flag for its scale.
    bool modelWasCut() const;
    // Store-and-notify warnings.
    bool unprintableProject() const { return mUnprintableProject; }
    void setUnprintableProject(bool unprintable) override;
    bool unprintableProjectAtScale() const { return mUnprintableProjectAtScale; }
    void setUnprintableProjectAtScale(bool unprintable);
    // Names of the rooms too large for the scale, joined with ", ".
    QString unprintableRooms() const { return mUnprintableRooms; }
    void setUnprintableRooms(const QString& rooms);
    bool wallsTooThin() const { return mWallsTooThin; }
    void setWallsTooThin(bool tooThin);
    bool noInternetConnection() const { return mNoInternetConnection; }
    void setNoInternetConnection(bool noConnection) override;
    bool serviceNotConfigured() const { return mServiceNotConfigured; }
    void setServiceNotConfigured(bool notConfigured) override;
    bool oneRoomRequired() const { return mOneRoomRequired; }
    void setOneRoomRequired(bool required);
    // The printed size, "<depth><unit> x <width><unit> x <height><unit>".
    QString dimensionsString() const { return mDimensionsString; }

    // Switch the scale or the material. A scale without a printable room set
    // is refused (unprintableProjectAtScale); otherwise every printable set
    // is selected, the preview's texts follow, and a price is asked when none
    // is cached for the new choice. The material's switch is logged for the
    // analytics even without exporter.
    Q_INVOKABLE void toggleScale();
    Q_INVOKABLE void toggleMaterial();
    // Selects a room set of the exporter; -1 every set printable at the scale.
    Q_INVOKABLE void setCurrentRoomSet(int index);
    // Thickens the current storey's thin walls to the printable minimum, each
    // in an undo step of its own, and clears wallsTooThin.
    Q_INVOKABLE void thickenWalls();
    // The printed size from the exporter's extents and height, in the unit
    // of the settings.
    void updateSizeText() override;
    // The names of the rooms too large for the scale; an empty list keeps
    // the text shown.
    void updateUnprintableRooms();
    // syncModelWasCut, then modelWasCutChanged.
    void refreshModelWasCut();

    // The account and the delivery address (PrintableObjExporterWrapperAccount.cpp).
    // The address values live in the order client's record: without exporter
    // they read empty and their writes change nothing and emit nothing.
    QString email() const { return mEmail; }
    void setEmail(const QString& email);
    QString emailError() const { return mEmailError; }
    QString addressMain() const;
    void setAddressMain(const QString& value);
    QString postCode() const;
    void setPostCode(const QString& value);
    QString postCodeError() const;
    QString city() const;
    void setCity(const QString& value);
    QString cityError() const;
    // The name of the address's country.
    QString country() const;
    // The country is chosen from the list: it has no error of its own.
    QString countryError() const { return QString(); }
    QString phone() const;
    void setPhone(const QString& value);
    QString phoneError() const;
    void setPhoneError(const QString& value);
    QString name() const;
    void setName(const QString& value);
    QString nameError() const;
    QString countryState() const;
    void setCountryState(const QString& value);
    QString countryStateError() const;
    QString district() const;
    void setDistrict(const QString& value);
    QString districtError() const;
    // The client's delivery country, 0 without exporter. A choice is taken
    // on the account page only, for an index of the list other than the
    // current one.
    int selectedCountryIndex() const;
    void setSelectedCountryIndex(int index);
    QString excludedCountries() const;
    bool expressDelivery() const;
    void setExpressDelivery(bool express);
    // The account page's continue: the address goes to the service for the
    // logged-in e-mail; another e-mail is logged in first (its account made
    // when there is none). The recap follows the address's acceptance.
    Q_INVOKABLE void continueToRecap();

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
    void serviceNotConfiguredChanged(bool serviceNotConfigured);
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
    // The preview's settings and the account.
    // Where a price of the tables lies: the exporter's scale and material and
    // the client's delivery.
    struct PriceCell
    {
        int scale;
        int material;
        int delivery;
    };
    static PriceCell priceCell(const engine3D::PrintableObjExporter& printExporter);
    // The seven price signals with the cached values of the current cell.
    void emitPrices(const engine3D::PrintableObjExporter& printExporter);
    // A store-and-notify write: the value, then its signal, also when it
    // did not change.
    template <typename Value, typename Argument>
    void storeAndNotify(Value& member, const Value& value, void (PrintableObjExporterWrapper::*changed)(Argument))
    {
        member = value;
        emit(this->*changed)(member);
    }
    // The exporter's cut flag for its current scale.
    static bool exporterModelWasCut(const engine3D::PrintableObjExporter& printExporter);
    // After a switch of scale or material.
    void applyPrintSettings(engine3D::PrintableObjExporter& printExporter);
    // A value of the client's address, empty without exporter; a write of one
    // value of it, followed by the value's signal (the value is a copy: it
    // may be read from the record that the write replaces).
    QString addressValue(QString engine3D::PrintableObjExporter::Address::*field) const;
    void writeAddress(QString engine3D::PrintableObjExporter::Address::*field, QString value,
                      void (PrintableObjExporterWrapper::*changed)(QString));
    // The display name of the client's country at the index; empty outside
    // the list.
    static QString countryName(FabZatWrapper& client, int index);
    // Fills the country model when it has no rows yet, then tells the
    // selected country.
    void fillCountryModel(FabZatWrapper& client);

    // The price and the order (PrintableObjExporterWrapperOrder.cpp).
    // Empties the eight totals; the other price tables keep their texts.
    void clearPrices();
    // A price reply without totals: with a promo code the service refused
    // the code, without one the request failed.
    void priceRequestFailed(const FabZatWrapper& client, const QString& errorString);
    static bool applicationWebViewAvailable();
    // Whether the checkout address of the service's answer may be opened:
    // an https page, or an http page of the configured service itself.
    static bool checkoutAddressAllowed(const FabZatWrapper& client, const QString& address);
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
    bool mServiceNotConfigured = false;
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
    // Set while the checkout page of the order last uploaded is open (in the
    // view or the browser): its payment return is awaited, and taken once.
    bool mCheckoutOpen = false;
    utilities::BasicProperty<bool, PrintableObjExporterWrapper, &PrintableObjExporterWrapper::emptySlot>
        mScaleVisibleProperty{this, false};
    // Whether the checkout page can open in the program's embedded web view;
    // otherwise it opens in the system browser. The application answers;
    // tests put their own answer here.
    std::function<bool()> mEmbeddedWebViewAvailable = &PrintableObjExporterWrapper::applicationWebViewAvailable;
};
} // namespace qml
