/*
 * Gives the tick, update and repaint requests empty bodies, so a listener overrides only those it
 * serves.
 */
#include "GUI_QML/ApplicationWrapperListener.h"

namespace qml
{
ApplicationWrapperListener::~ApplicationWrapperListener() = default;

void ApplicationWrapperListener::onTickRequested() {}

void ApplicationWrapperListener::onUpdateRequested() {}

void ApplicationWrapperListener::onForceRepaintRequested() {}
} // namespace qml
