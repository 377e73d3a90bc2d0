#pragma once

#include <QObject>

// The catalogue browsers as QML reads them (BrowserState.BrowserStateMaterials):
// the application's selected browser takes these values, none closing it.
class BrowserStateEnumWrapper : public QObject
{
    Q_OBJECT

public:
    enum BrowserState
    {
        BrowserStateNone = 0,
        BrowserStateJoineries = 1,
        BrowserStateOpenings = 2,
        BrowserStateFurnitures = 3,
        BrowserStateMaterials = 4
    };
    Q_ENUM(BrowserState)

    // Registers the element "BrowserState" of the module "BrowserState" 1.0.
    static void registerQmlType();
};
