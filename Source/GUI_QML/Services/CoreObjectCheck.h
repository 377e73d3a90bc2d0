#pragma once

namespace qml
{
// The core object a wrapper's operation works on, passed through; when it
// is null, one ERROR line names the operation and what is missing
// ("SettingsWrapper::save: no settings").
template <typename T>
T* checkedCoreObject(T* object, const char* operation, const char* missing);

void reportMissingCoreObject(const char* operation, const char* missing);

template <typename T>
T* checkedCoreObject(T* object, const char* operation, const char* missing)
{
    if (!object)
        reportMissingCoreObject(operation, missing);
    return object;
}
} // namespace qml
