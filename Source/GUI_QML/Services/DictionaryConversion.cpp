#include "GUI_QML/Services/DictionaryConversion.h"

#include "Core/Projects/Dictionary.h"

#include <QString>
#include <QVariant>

#include <cstring>
#include <string>

namespace qml
{
namespace
{
// A text of the core up to its first NUL byte, as QML shows text.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

QVariant toVariant(const core::DictionaryValue& value)
{
    switch (value.type())
    {
    case core::DictionaryValue::eTypeNumber:
        return QVariant::fromValue(value.toNumber());
    case core::DictionaryValue::eTypeInteger:
        return QVariant(value.toInteger());
    case core::DictionaryValue::eTypeBoolean:
        return QVariant(value.toBoolean());
    case core::DictionaryValue::eTypeText:
        return QVariant(fromUtf8(value.toText()));
    case core::DictionaryValue::eTypeColor:
    {
        const core::DictionaryColor color = value.toColor();
        return QVariantList{color.red, color.green, color.blue};
    }
    case core::DictionaryValue::eTypeList:
        return toVariantList(value.toList());
    case core::DictionaryValue::eTypeNone:
        break;
    }
    return QVariant();
}
} // namespace

QVariantMap toVariantMap(const core::Dictionary& record)
{
    QVariantMap map;
    // Key order: of two keys that decode to the same text, the later wins.
    for (const auto& [key, value] : record.entries())
        map.insert(fromUtf8(key), toVariant(value));
    return map;
}

QVariantList toVariantList(const std::vector<core::Dictionary>& records)
{
    QVariantList list;
    list.reserve(static_cast<int>(records.size()));
    for (const core::Dictionary& record : records)
        list.append(QVariant(toVariantMap(record)));
    return list;
}
} // namespace qml
