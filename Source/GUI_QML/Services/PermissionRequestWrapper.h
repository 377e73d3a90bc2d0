#pragma once

#include <QObject>

// The runtime permissions QML asks the platform for
// (PermissionRequest.PickImageFromCamera).
class PermissionRequestWrapper : public QObject
{
    Q_OBJECT

public:
    enum Permissions
    {
        Initialize = 0,
        PickImageFromFile = 1,
        PickImageFromCamera = 2
    };
    Q_ENUM(Permissions)

    // Registers the element "PermissionRequest" of the module "PermissionRequest" 1.0.
    static void registerQmlType();
};
