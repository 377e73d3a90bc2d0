/*
 * Holds the installed wrapper without owning it; a dying wrapper clears the pointer only while it
 * is still the installed one, so a replacement stays.
 */
#include "GUI_QML/Projects/IProjectManagerWrapper.h"

namespace qml
{
namespace
{
IProjectManagerWrapper* sProjectManagerWrapper = nullptr;
} // namespace

IProjectManagerWrapper::~IProjectManagerWrapper()
{
    if (sProjectManagerWrapper == this)
        sProjectManagerWrapper = nullptr;
}

IProjectManagerWrapper* IProjectManagerWrapper::instance()
{
    return sProjectManagerWrapper;
}

void IProjectManagerWrapper::install(IProjectManagerWrapper* wrapper)
{
    sProjectManagerWrapper = wrapper;
}
} // namespace qml
