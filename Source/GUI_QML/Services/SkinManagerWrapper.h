#pragma once

#include "Utilities/DirtySlotProperty.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace qml
{
// The skin as the QML user interface sees it ("skinManager"): the skin's
// file resolution (skin-relative pictures, their "@2x" forms), the screen's
// points-to-pixels factor and the platform's four safe-zone margins. The
// margins follow the platform's through computed properties: a change makes
// them dirty, which tells the application at once, and the next update()
// brings the values to QML with one change signal each.
class SkinManagerWrapper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(float leftSafeZoneMargin READ leftSafeZoneMargin NOTIFY leftSafeZoneMarginChanged)
    Q_PROPERTY(float rightSafeZoneMargin READ rightSafeZoneMargin NOTIFY rightSafeZoneMarginChanged)
    Q_PROPERTY(float cornerLeftSafeZoneMargin READ cornerLeftSafeZoneMargin NOTIFY cornerLeftSafeZoneMarginChanged)
    Q_PROPERTY(
        float cornerRightSafeZoneMargin READ cornerRightSafeZoneMargin NOTIFY cornerRightSafeZoneMarginChanged)

public:
    // Without a parent; the margins are not evaluated before the first update().
    SkinManagerWrapper();
    ~SkinManagerWrapper() override;
    SkinManagerWrapper(const SkinManagerWrapper&) = delete;
    SkinManagerWrapper& operator=(const SkinManagerWrapper&) = delete;

    // The skin manager's factor; 0 without a skin manager.
    float devicePixelRatio() const;
    // The values of the last update(), 0 before the first. A read neither
    // evaluates the margin nor records it in a binding being evaluated.
    float leftSafeZoneMargin() const;
    float rightSafeZoneMargin() const;
    float cornerLeftSafeZoneMargin() const;
    float cornerRightSafeZoneMargin() const;

    // The skin manager's file for the skin-relative path: the path itself when
    // it exists as it is, else its file below the resource root; the path
    // unchanged when the skin has no such file. The theme is not used.
    Q_INVOKABLE QString resolvePath(const QString& path, const QString& theme = QString());
    // resolvePath as a "file:" URL; a picture of the thumbnail provider
    // ("image://buffer-image/") and a path the skin does not hold come back
    // unchanged.
    Q_INVOKABLE QString resolveURL(const QString& path, const QString& theme = QString());
    // Skins give materials no colour nor repetition: opaque white, false.
    Q_INVOKABLE QColor getMaterialColor(const QString& material, const QString& theme = QString()) const;
    Q_INVOKABLE bool getMaterialRepeat(const QString& material, const QString& theme = QString()) const;
    Q_INVOKABLE bool isRetina() const;
    Q_INVOKABLE QString toRetinaPath(const QString& path) const;
    Q_INVOKABLE bool isRetinaPath(const QString& path) const;
    // Forces the platform's margins (left, right, corner left, corner right);
    // QML sees them after the next update().
    Q_INVOKABLE void forceSafeZones(float left, float right, float cornerLeft, float cornerRight);

    // Once per frame: brings the four margins up to date, in the order left,
    // right, corner left, corner right; a margin whose value changed (or was
    // never evaluated) emits its signal.
    void update();
    // Sets the skin manager's factor for a simulated device type, then emits
    // devicePixelRatioChanged.
    void setSimulatedDevice(int type);

signals:
    void devicePixelRatioChanged();
    void leftSafeZoneMarginChanged();
    void rightSafeZoneMarginChanged();
    void cornerLeftSafeZoneMarginChanged();
    void cornerRightSafeZoneMarginChanged();

private:
    float leftSafeZoneMarginBinding();
    float rightSafeZoneMarginBinding();
    float cornerLeftSafeZoneMarginBinding();
    float cornerRightSafeZoneMarginBinding();
    void onLeftSafeZoneMarginChanged();
    void onRightSafeZoneMarginChanged();
    void onCornerLeftSafeZoneMarginChanged();
    void onCornerRightSafeZoneMarginChanged();
    // Each margin's dirty slot: the application learns that the margins may
    // have changed; it may hear it once per margin for one change.
    void onLeftSafeZoneMarginDirtyChanged();
    void onRightSafeZoneMarginDirtyChanged();
    void onCornerLeftSafeZoneMarginDirtyChanged();
    void onCornerRightSafeZoneMarginDirtyChanged();

    template <auto Binding, auto ChangeSlot, auto DirtySlot>
    using Margin = utilities::DirtySlotProperty<float, SkinManagerWrapper, Binding, ChangeSlot, DirtySlot>;

    Margin<&SkinManagerWrapper::leftSafeZoneMarginBinding, &SkinManagerWrapper::onLeftSafeZoneMarginChanged,
           &SkinManagerWrapper::onLeftSafeZoneMarginDirtyChanged>
        mLeftSafeZoneMargin{this};
    Margin<&SkinManagerWrapper::rightSafeZoneMarginBinding, &SkinManagerWrapper::onRightSafeZoneMarginChanged,
           &SkinManagerWrapper::onRightSafeZoneMarginDirtyChanged>
        mRightSafeZoneMargin{this};
    Margin<&SkinManagerWrapper::cornerLeftSafeZoneMarginBinding,
           &SkinManagerWrapper::onCornerLeftSafeZoneMarginChanged,
           &SkinManagerWrapper::onCornerLeftSafeZoneMarginDirtyChanged>
        mCornerLeftSafeZoneMargin{this};
    Margin<&SkinManagerWrapper::cornerRightSafeZoneMarginBinding,
           &SkinManagerWrapper::onCornerRightSafeZoneMarginChanged,
           &SkinManagerWrapper::onCornerRightSafeZoneMarginDirtyChanged>
        mCornerRightSafeZoneMargin{this};
};
} // namespace qml
