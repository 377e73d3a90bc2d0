#pragma once

#include "Core/Application/OnlineDatabaseListener.h"

#include <QObject>

#include <string>

namespace qml
{
// The online catalogue updater as the QML context property "onlineDatabase".
// The updater is absent from this program, so the face answers "not
// available", its progress stays at rest and its actions do nothing; it
// exists because the user interface binds to it. It listens to the updater
// while both exist, though nothing is ever sent.
class OnlineDatabaseWrapper : public QObject, public core::OnlineDatabaseListener
{
    Q_OBJECT
    Q_PROPERTY(bool updateInProgress READ updateInProgress NOTIFY updateInProgressChanged)
    Q_PROPERTY(double downloadProgression READ downloadProgression NOTIFY downloadProgressionChanged)
    Q_PROPERTY(bool connectionOK READ connectionOK NOTIFY connectionOKChanged)

public:
    explicit OnlineDatabaseWrapper(QObject* parent = nullptr);
    ~OnlineDatabaseWrapper() override;
    OnlineDatabaseWrapper(const OnlineDatabaseWrapper&) = delete;
    OnlineDatabaseWrapper& operator=(const OnlineDatabaseWrapper&) = delete;

    bool updateInProgress() const { return false; }
    double downloadProgression() const { return 0.0; }
    bool connectionOK() const { return false; }

    Q_INVOKABLE bool isAvailable() const { return false; }
    Q_INVOKABLE void downloadHashFile() {}
    Q_INVOKABLE void finishDownloadingAssets() {}
    Q_INVOKABLE void generateHashFile() {}
    Q_INVOKABLE void deleteLocalDatabase() {}
    Q_INVOKABLE void simulateDatabaseUpdate() {}

    // core::OnlineDatabaseListener: nothing to pass on.
    void onlineDatabaseProgress(float) override {}
    void onlineDatabaseAvailabilityChanged(bool) override {}
    void onlineDatabaseChanged(bool) override {}
    void onlineDatabaseError(std::string) override {}

signals:
    void updateInProgressChanged();
    void downloadProgressionChanged();
    void connectionOKChanged();
};
} // namespace qml
