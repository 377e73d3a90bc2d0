/*
 * Listens to the application for a contact card and offers it to QML as one object, created at the
 * first card and refilled by later ones.
 */
#include "GUI_QML/Services/PlatformWrapper.h"

#include "Core/Application/Application.h"
#include "GUI_QML/Services/ContactProperties.h"

#include <QtQml>

namespace qml
{
PlatformWrapper::PlatformWrapper(QObject* parent) : QObject(parent)
{
    if (core::Application* application = core::Application::instance())
        application->addListener(this);
}

PlatformWrapper::~PlatformWrapper()
{
    if (core::Application* application = core::Application::instance())
        application->removeListener(this);
}

void PlatformWrapper::registerQmlType()
{
    qmlRegisterType<PlatformWrapper>("PlatformWrapper", 1, 0, "PlatformWrapper");
}

QObject* PlatformWrapper::contact() const
{
    return mContact.get();
}

void PlatformWrapper::onDeviceContactsReceived(Contacts card)
{
    // Keeping the same object leaves pointers that QML already holds valid.
    if (!mContact)
    {
        mContact = std::make_unique<ContactProperties>();
        // Read through a property, it stays the wrapper's: QML must never
        // collect it.
        QQmlEngine::setObjectOwnership(mContact.get(), QQmlEngine::CppOwnership);
    }
    mContact->fill(card);
    // Emitted after the fill, so handlers read the new card; it also fires when the pointer is
    // unchanged.
    emit contactChanged();
}
} // namespace qml
