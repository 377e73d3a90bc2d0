/*
 * Keeps one process-wide pointer to the current application wrapper; a wrapper being destroyed
 * clears it only while it still points to itself.
 */
#include "GUI_QML/Shell/IApplicationWrapper.h"

namespace qml
{
namespace
{
IApplicationWrapper* sInstalled = nullptr;
} // namespace

IApplicationWrapper::~IApplicationWrapper()
{
    if (sInstalled == this)
        sInstalled = nullptr;
}

IApplicationWrapper* IApplicationWrapper::instance()
{
    return sInstalled;
}

void IApplicationWrapper::install(IApplicationWrapper* wrapper)
{
    sInstalled = wrapper;
}
} // namespace qml
