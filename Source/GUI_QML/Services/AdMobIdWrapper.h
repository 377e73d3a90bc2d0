#pragma once

#include <QObject>

// The advertising places QML names (AdMobId.AdMobIdBannerProject); the
// desktop shows no advertising, the values only travel to the platform.
class AdMobIdWrapper : public QObject
{
    Q_OBJECT

public:
    enum AdMobId
    {
        AdMobIdBannerProject = 1,
        AdMobIdBannerShop = 2,
        AdMobIdInterstitialLaunchingApp = 3,
        AdMobIdInterstitialChangingProject = 4,
        AdMobIdInterstitialSwitch2D3D = 5
    };
    Q_ENUM(AdMobId)

    // Registers the element "AdMobId" of the module "AdMobId" 1.0.
    static void registerQmlType();
};
