#pragma once

#include <QObject>

// The edition modes and the passages between them as QML reads them
// (EditionModeState.EditionModeStateEditionMode3D).
class EditionModeStateWrapper : public QObject
{
    Q_OBJECT

public:
    enum EditionModeState
    {
        lala = 666,
        EditionModeStateEditionMode2D = 0,
        EditionModeStateTransition2DTo3D = 3,
        EditionModeStateEditionMode3D = 1,
        EditionModeStateTransition3DTo2D = 4,
        EditionModeStatePrint3D = 2,
        EditionModeStateTransition2DToPrint3D = 5,
        EditionModeStateTransition3DToPrint3D = 6
    };
    Q_ENUM(EditionModeState)

    // Registers the element "EditionModeState" of the module "EditionModeState" 1.0.
    static void registerQmlType();
};
