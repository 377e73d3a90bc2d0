#pragma once

#include "Core/Application/ApplicationListener.h"

#include <QObject>

#include <memory>

namespace qml
{
class ContactProperties;

// The QML type "PlatformWrapper": the device owner's contact card that a
// platform can hand to the application. `contact` is null until the first
// card arrives; every later card overwrites all fields of the same object.
// The desktop platform sends none.
class PlatformWrapper : public QObject, public core::ApplicationListener
{
    Q_OBJECT
    Q_PROPERTY(QObject* contact READ contact NOTIFY contactChanged)

public:
    // Listens to the application of the moment, when one exists.
    explicit PlatformWrapper(QObject* parent = nullptr);
    ~PlatformWrapper() override;
    PlatformWrapper(const PlatformWrapper&) = delete;
    PlatformWrapper& operator=(const PlatformWrapper&) = delete;

    // Registers the QML type "PlatformWrapper" 1.0.
    static void registerQmlType();

    // The card's fields (qml::ContactProperties), owned by the wrapper; null
    // before the first card.
    QObject* contact() const;

    // core::ApplicationListener
    void onDeviceContactsReceived(Contacts card) override;

signals:
    void contactChanged();

private:
    std::unique_ptr<ContactProperties> mContact;
};
} // namespace qml
