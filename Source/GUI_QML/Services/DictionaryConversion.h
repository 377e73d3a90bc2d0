#pragma once

#include <QVariantList>
#include <QVariantMap>

#include <vector>

namespace core
{
class Dictionary;
}

namespace qml
{
// The core's tabular results as values the QML engine reads. A record
// becomes a map under the same keys (decoded from UTF-8); numbers stay
// floats (not doubles), colours become lists of three ints, nested record
// lists become lists of maps in their order, and a value of no kind becomes
// an invalid variant under its key. Each call builds new containers.
QVariantMap toVariantMap(const core::Dictionary& record);
// One map per record, in order.
QVariantList toVariantList(const std::vector<core::Dictionary>& records);
} // namespace qml
