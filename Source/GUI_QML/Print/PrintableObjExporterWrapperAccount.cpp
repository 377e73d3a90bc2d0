// The customer's account and delivery address: the fields QML edits, kept in
// the order client's address record, the delivery country and the express
// choice, and the step from the account page to the recap.
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include "Core/Print/FabZatWrapper.h"
#include "GUI_QML/Print/CountryModel.h"

namespace qml
{
using Address = engine3D::PrintableObjExporter::Address;

// Lets QML edit the address record held by the order client and carries the result to the recap.
// The getters and setters name one record field by member pointer and go through addressValue and
// writeAddress, so the record stays the only copy; the e-mail is kept apart in mEmail. Without an
// exporter, reads of text give an empty string and writes to the record do nothing. Country and
// delivery choices also touch the price, so their setters announce price state too.
// continueToRecap only sends a request: the step changes when the client's reply arrives.
QString PrintableObjExporterWrapper::addressValue(QString Address::*field) const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter ? printExporter->fabZatWrapper()->address().*field : QString();
}

// Changes one field by replacing the whole record. The value is taken by copy, so it stays intact
// even if the caller passed a field of the record being replaced. There is no comparison with the
// old value: writing an equal one still emits the signal.
void PrintableObjExporterWrapper::writeAddress(QString Address::*field, QString value,
                                               void (PrintableObjExporterWrapper::*changed)(QString))
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    // A full copy, so the other fields, error texts included, go back as they were.
    Address address = client->address();
    address.*field = value;
    client->setAddress(address);
    emit(this->*changed)(value);
}

// Needs no exporter, as the e-mail is not part of the address record; continueToRecap later
// compares it with the logged-in one.
void PrintableObjExporterWrapper::setEmail(const QString& email)
{
    storeAndNotify(mEmail, email, &PrintableObjExporterWrapper::emailChanged);
}

QString PrintableObjExporterWrapper::addressMain() const
{
    return addressValue(&Address::address);
}

void PrintableObjExporterWrapper::setAddressMain(const QString& value)
{
    writeAddress(&Address::address, value, &PrintableObjExporterWrapper::addressMainChanged);
}

QString PrintableObjExporterWrapper::postCode() const
{
    return addressValue(&Address::postalCode);
}

void PrintableObjExporterWrapper::setPostCode(const QString& value)
{
    writeAddress(&Address::postalCode, value, &PrintableObjExporterWrapper::postCodeChanged);
}

QString PrintableObjExporterWrapper::postCodeError() const
{
    return addressValue(&Address::postalCodeError);
}

QString PrintableObjExporterWrapper::city() const
{
    return addressValue(&Address::city);
}

void PrintableObjExporterWrapper::setCity(const QString& value)
{
    writeAddress(&Address::city, value, &PrintableObjExporterWrapper::cityChanged);
}

QString PrintableObjExporterWrapper::cityError() const
{
    return addressValue(&Address::cityError);
}

// The record holds only an index, so the name is looked up in the client's list on each call.
QString PrintableObjExporterWrapper::country() const
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return QString();
    FabZatWrapper* client = printExporter->fabZatWrapper();
    return countryName(*client, client->address().countryIndex);
}

QString PrintableObjExporterWrapper::phone() const
{
    return addressValue(&Address::phoneNumber);
}

void PrintableObjExporterWrapper::setPhone(const QString& value)
{
    writeAddress(&Address::phoneNumber, value, &PrintableObjExporterWrapper::phoneChanged);
}

QString PrintableObjExporterWrapper::phoneError() const
{
    return addressValue(&Address::phoneNumberError);
}

// The one error field with a setter here: the login and address replies pass their phone error
// through it so that QML gets phoneErrorChanged.
void PrintableObjExporterWrapper::setPhoneError(const QString& value)
{
    writeAddress(&Address::phoneNumberError, value, &PrintableObjExporterWrapper::phoneErrorChanged);
}

QString PrintableObjExporterWrapper::name() const
{
    return addressValue(&Address::name);
}

void PrintableObjExporterWrapper::setName(const QString& value)
{
    writeAddress(&Address::name, value, &PrintableObjExporterWrapper::nameChanged);
}

QString PrintableObjExporterWrapper::nameError() const
{
    return addressValue(&Address::nameError);
}

QString PrintableObjExporterWrapper::countryState() const
{
    return addressValue(&Address::province);
}

void PrintableObjExporterWrapper::setCountryState(const QString& value)
{
    writeAddress(&Address::province, value, &PrintableObjExporterWrapper::countryStateChanged);
}

QString PrintableObjExporterWrapper::countryStateError() const
{
    return addressValue(&Address::provinceError);
}

QString PrintableObjExporterWrapper::district() const
{
    return addressValue(&Address::district);
}

void PrintableObjExporterWrapper::setDistrict(const QString& value)
{
    writeAddress(&Address::district, value, &PrintableObjExporterWrapper::districtChanged);
}

QString PrintableObjExporterWrapper::districtError() const
{
    return addressValue(&Address::districtError);
}

// The 0 returned without an exporter is also the index of the first country, so it does not tell
// the two cases apart.
int PrintableObjExporterWrapper::selectedCountryIndex() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter ? printExporter->fabZatWrapper()->getSelectedCountryIndex() : 0;
}

// Takes effect only at step 1 and for a real change. With three countries 0 to 2 pass, while -1, 3
// or the current index return without a signal.
void PrintableObjExporterWrapper::setSelectedCountryIndex(int index)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter || printExporter->printStep() != 1)
        return;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    // An index past the list would select no country the client can name.
    if (index < 0 || index >= static_cast<int>(client->getCountries().size()) ||
        index == client->getSelectedCountryIndex())
        return;
    client->setSelectedCountryIndex(index);
    emit selectedCountryIndexChanged(client->getSelectedCountryIndex());
    // Computed after the client has the new index. The cached prices stay here; askPrice clears
    // them when the selected country differs from the priced one.
    emit wasModifiedRecentlyChanged(modifiedSincePrice(*printExporter));
    emit countryChanged(countryName(*client, index));
}

QString PrintableObjExporterWrapper::excludedCountries() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter ? printExporter->fabZatWrapper()->mExcludedCountries : QString();
}

bool PrintableObjExporterWrapper::expressDelivery() const
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    return printExporter && printExporter->fabZatWrapper()->expressDelivery();
}

// Asks for no new price: a price reply fills both delivery columns, 0 standard and 1 express, so
// switching only picks the other one. Unit price, VAT and promo total are cached without a
// delivery index and need no signal.
void PrintableObjExporterWrapper::setExpressDelivery(bool express)
{
    const engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    printExporter->fabZatWrapper()->setExpressDelivery(express);
    emit expressDeliveryChanged(express ? 1 : 0);
    // Must follow setExpressDelivery, or the cell could still point at the previous delivery
    // column.
    const PriceCell cell = priceCell(*printExporter);
    emit priceChanged(mPrices[cell.scale][cell.material][cell.delivery]);
    emit deliveryPriceChanged(mDeliveryPrices[cell.scale][cell.material][cell.delivery]);
}

// Also called by onPriceRetrieved when the price was asked for on the way to the recap.
void PrintableObjExporterWrapper::continueToRecap()
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    using Self = PrintableObjExporterWrapper;
    FabZatWrapper* client = printExporter->fabZatWrapper();
    // The login replies must not run here: userLoginSuccess would overwrite the edited fields with
    // the account's values and enter the requested step before the address is accepted.
    disconnect(client, &FabZatWrapper::userLoginSuccess, this, &Self::userLoginSuccess);
    disconnect(client, &FabZatWrapper::userLoginFailure, this, &Self::userLoginFailure);
    reconnect(client, &FabZatWrapper::addressSuccess, &Self::addressSuccess);
    reconnect(client, &FabZatWrapper::addressFailure, &Self::addressFailure);
    // addressSuccess enters this step; addressFailure leaves the current one, so the customer can
    // correct the fields.
    mRequestedStep = 2;
    const QString& logged = client->loggedEmail();
    // The empty check keeps a blank e-mail from matching a missing login. All three must agree: if
    // A is logged in and typed but the last request was for B, the login is made again.
    if (!logged.isEmpty() && logged == mEmail && logged == client->requestedEmail())
    {
        // Logged in with this e-mail: only the address goes to the service.
        setPriceRequestRunning(true);
        client->parseAddress();
        return;
    }
    // Another e-mail is logged in first, its account made when there is
    // none; the login then submits the address and answers with its result.
    reconnect(client, &FabZatWrapper::onInvalidEmail, &Self::onInvalidEmail);
    client->requestUserToken(mEmail, true);
}

// Gives an empty name for an index outside the list: with three countries, 2 has a label, 3 and -1
// have none.
QString PrintableObjExporterWrapper::countryName(FabZatWrapper& client, int index)
{
    std::vector<FabZatWrapper::Country>& countries = client.getCountries();
    return index >= 0 && index < static_cast<int>(countries.size()) ? countries[size_t(index)].label : QString();
}

void PrintableObjExporterWrapper::fillCountryModel(FabZatWrapper& client)
{
    // Price and login replies both call this; only the first that finds the model empty fills it
    // and emits.
    if (mCountryModel->rowCount() != 0)
        return;
    mCountryModel->fill();
    // Emitted after the fill, so that views reading the index find the rows in place.
    emit countryChanged(countryName(client, client.getSelectedCountryIndex()));
    emit selectedCountryIndexChanged(client.getSelectedCountryIndex());
}
} // namespace qml
