// The replies of the order client and the exporter, as far as the order
// steps go: each ends the busy state that its request began, and a reply that
// leads on enters the requested step.
#include "GUI_QML/Print/PrintableObjExporterWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Print/FabZatWrapper.h"
#include "Utilities/Log.h"

namespace qml
{
void PrintableObjExporterWrapper::userLoginSuccess(engine3D::PrintableObjExporter::Address& address, QString email)
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (printExporter)
        fillCountryModel(*printExporter->fabZatWrapper());
    mEmail = email;
    emit emailChanged(mEmail);
    mEmailError.clear();
    emit emailErrorChanged(mEmailError);
    if (printExporter)
    {
        // The address may be the client's own record, which each write
        // replaces by an equal copy: the values are taken first.
        const engine3D::PrintableObjExporter::Address values = address;
        setAddressMain(values.address);
        setPostCode(values.postalCode);
        setPhoneError(values.phoneNumberError);
        setCity(values.city);
        emit countryChanged(countryName(*printExporter->fabZatWrapper(), values.countryIndex));
        setPhone(values.phoneNumber);
        setName(values.name);
        setCountryState(values.province);
        setDistrict(values.district);
    }
    setPriceRequestRunning(false);
    if (printExporter)
        enterStep(*printExporter, mRequestedStep);
}

void PrintableObjExporterWrapper::userLoginFailure(QString email)
{
    mEmail = email;
    emit emailChanged(mEmail);
    setPriceRequestRunning(false);
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (printExporter && mRequestedStep != 2)
        enterStep(*printExporter, mRequestedStep);
}

void PrintableObjExporterWrapper::addressSuccess(engine3D::PrintableObjExporter::Address& address)
{
    setPriceRequestRunning(false);
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    printExporter->setPrintStep(mRequestedStep);
    mEmailError.clear();
    emit emailErrorChanged(mEmailError);
    setPhoneError(address.phoneNumberError);
    emit previewStepChanged(printExporter->printStep());
}

void PrintableObjExporterWrapper::addressFailure(engine3D::PrintableObjExporter::Address& address)
{
    setPriceRequestRunning(false);
    const QString message = address.message;
    const QString details = address.errors;
    setPhoneError(address.phoneNumberError);
    // The service's own words when it gave some; the field errors stay in
    // the address for the error properties.
    if (message.isEmpty())
        showErrorPopup(translate("PRINT3D_REQUEST_ERROR"));
    else
        showErrorPopup(details.isEmpty() ? message : message + QStringLiteral(", ") + details);
}

void PrintableObjExporterWrapper::onExportReadyForUpload()
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    setProgressText(QStringLiteral("PRINT3D_PROGRESSBAR_SENDING_MODEL_FOR_ORDER"));
    printExporter->fabZatWrapper()->createOrder();
}

void PrintableObjExporterWrapper::onOrderUploadFailure()
{
    setOrderUploadFail(true);
    setPriceRequestRunning(false);
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgressVisibility(false);
}

void PrintableObjExporterWrapper::onInvalidEmail(QString message)
{
    mEmailError = message;
    emit emailErrorChanged(mEmailError);
    showErrorPopup(message.isEmpty() ? translate("PRINT3D_REQUEST_ERROR") : message);
}

void PrintableObjExporterWrapper::onPriceProgress(float progress)
{
    setExportProgress(progress);
}

void PrintableObjExporterWrapper::onUploadProgress(float progress)
{
    setExportProgress(progress);
}

} // namespace qml
