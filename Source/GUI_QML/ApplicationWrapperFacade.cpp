// The application wrapper's facade: the core application's state and
// operations and the platform's services as QML sees them.
#include "Core/Application/Application.h"
#include "GUI_QML/ApplicationWrapper.h"

namespace qml
{
bool ApplicationWrapper::isWebViewAvailable() const
{
    return mApplication && mApplication->isWebViewAvailable();
}
} // namespace qml
