// The replies of the order client and the exporter, as far as the order
// steps go: each ends the busy state that its request began, and a reply that
// leads on enters the requested step.
#include "GUI_QML/PrintableObjExporterWrapper.h"

#include "Core/Application/Application.h"
#include "Core/Print/FabZatWrapper.h"
#include "Utilities/Log.h"

namespace qml
{
// Login success also wipes any earlier email error, then continues with the step that was waiting
// for the login. The busy state ends before enterStep, so that a busy state begun by the step
// itself is not cleared here.
void PrintableObjExporterWrapper::userLoginSuccess(engine3D::PrintableObjExporter::Address&, QString email)
{
    mEmail = email;
    emit emailChanged(mEmail);
    mEmailError.clear();
    emit emailErrorChanged(mEmailError);
    setPriceRequestRunning(false);
    if (engine3D::PrintableObjExporter* printExporter = exporter())
        enterStep(*printExporter, mRequestedStep);
}

// The email is kept although the login failed, and mEmailError is left as it was. A failed login
// holds back step 2 alone; any other requested step is still entered.
void PrintableObjExporterWrapper::userLoginFailure(QString email)
{
    mEmail = email;
    emit emailChanged(mEmail);
    setPriceRequestRunning(false);
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (printExporter && mRequestedStep != 2)
        enterStep(*printExporter, mRequestedStep);
}

void PrintableObjExporterWrapper::addressSuccess(engine3D::PrintableObjExporter::Address&)
{
    setPriceRequestRunning(false);
    if (engine3D::PrintableObjExporter* printExporter = exporter())
        enterStep(*printExporter, mRequestedStep);
}

// Only the busy state ends: the requested step is not entered, so the order stays where it is.
void PrintableObjExporterWrapper::addressFailure(engine3D::PrintableObjExporter::Address&)
{
    setPriceRequestRunning(false);
}

void PrintableObjExporterWrapper::onExportReadyForUpload()
{
    engine3D::PrintableObjExporter* printExporter = exporter();
    if (!printExporter)
        return;
    setProgressText(QStringLiteral("PRINT3D_PROGRESSBAR_SENDING_MODEL_FOR_ORDER"));
    printExporter->fabZatWrapper()->createOrder();
}

// The failure flag is set before the busy state ends, so whoever reacts to that end already finds
// the failure.
void PrintableObjExporterWrapper::onOrderUploadFailure()
{
    setOrderUploadFail(true);
    setPriceRequestRunning(false);
    if (core::Application* application = core::Application::instance())
        application->setExportFor3DPrintProgressVisibility(false);
}

void PrintableObjExporterWrapper::onInvalidEmail(QString) {}

// Shares one progress value with onUploadProgress; the latest report wins.
void PrintableObjExporterWrapper::onPriceProgress(float progress)
{
    setExportProgress(progress);
}

void PrintableObjExporterWrapper::onUploadProgress(float progress)
{
    setExportProgress(progress);
}

} // namespace qml
