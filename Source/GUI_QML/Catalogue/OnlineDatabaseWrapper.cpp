/*
 * Registers the object as a listener of the online database for its own lifetime, skipping either
 * step when no database instance exists at that moment.
 */
#include "GUI_QML/Catalogue/OnlineDatabaseWrapper.h"

#include "Core/Application/OnlineDatabase.h"

namespace qml
{
OnlineDatabaseWrapper::OnlineDatabaseWrapper(QObject* parent) : QObject(parent)
{
    if (core::OnlineDatabase* database = core::OnlineDatabase::instance())
        database->addListener(this);
}

OnlineDatabaseWrapper::~OnlineDatabaseWrapper()
{
    if (core::OnlineDatabase* database = core::OnlineDatabase::instance())
        database->removeListener(this);
}
} // namespace qml
