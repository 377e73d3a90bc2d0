// The core's records as QML reads them: value kinds, nesting, text decoding.
#include "GUI_QML/Services/DictionaryConversion.h"

#include "Core/Projects/Dictionary.h"

#include <QMetaType>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Core records are built by hand, converted by qml::toVariantMap and qml::toVariantList, and the
// variants that come out are compared with expected ones. record() supplies one-entry
// dictionaries, used both as whole inputs and as elements nested in lists. The first test walks a
// table of value kinds; the second looks inside lists and nested records and ends with empty
// input. The tests share no state.
core::Dictionary record(const std::string& key, const core::DictionaryValue& value)
{
    core::Dictionary dictionary;
    dictionary[key] = value;
    return dictionary;
}
} // namespace

// Each kind of value under its key: its QML type and value.
TEST(DictionaryToQml, EachValueKeepsItsKindUnderItsKey)
{
    core::Dictionary nested;
    nested["n"] = 1;
    const std::vector<core::Dictionary> two{record("name", "first"), record("name", "second")};
    // The type stands apart from the expected value because QVariant equality converts between
    // numeric types: an int 3 would equal a float 3.
    struct Case
    {
        const char* what;
        core::DictionaryValue value;
        int type;
        QVariant expected;
    };
    // The accented literal is split before "ce" because a hex escape swallows the hex digits that
    // follow it, and c is one. The explicit length 5 keeps the NUL and "cd" in the std::string;
    // without it the string would end at "ab" before any conversion.
    const Case cases[] = {
        {"float", core::DictionaryValue(12.5f), QMetaType::Float, QVariant::fromValue(12.5f)},
        {"int", core::DictionaryValue(3), QMetaType::Int, QVariant(3)},
        {"bool", core::DictionaryValue(true), QMetaType::Bool, QVariant(true)},
        {"accented text", core::DictionaryValue(std::string("Pi\xc3\xa8" "ce \xc3\xa9t\xc3\xa9")),
         QMetaType::QString, QVariant(QString::fromUtf8(u8"Pièce été"))},
        {"text cut at NUL", core::DictionaryValue(std::string("ab\0cd", 5)), QMetaType::QString,
         QVariant(QStringLiteral("ab"))},
        {"three ints", core::DictionaryValue(core::DictionaryColor{10, 20, 30}), QMetaType::QVariantList,
         QVariant(QVariantList{10, 20, 30})},
        {"two records", core::DictionaryValue(two), QMetaType::QVariantList,
         QVariant(QVariantList{QVariantMap{{"name", "first"}}, QVariantMap{{"name", "second"}}})},
        {"valueless", core::DictionaryValue::none(), QMetaType::UnknownType, QVariant()},
    };
    for (const Case& c : cases)
    {
        const QVariantMap map = qml::toVariantMap(record("k\xc3\xa9y", c.value));
        // A valueless entry must keep its key. Without this check a dropped key would pass, since
        // map.value() also gives an invalid QVariant for a missing key.
        ASSERT_EQ(map.size(), 1) << c.what;
        ASSERT_TRUE(map.contains(QString::fromUtf8(u8"kéy"))) << c.what;
        const QVariant value = map.value(QString::fromUtf8(u8"kéy"));
        EXPECT_EQ(value.userType(), c.type) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
    }
}

// The three ints keep their order and are ints; nested records keep theirs.
TEST(DictionaryToQml, ListsKeepTheirOrderAndTheirElementsKinds)
{
    const QVariantList ints =
        qml::toVariantMap(record("c", core::DictionaryColor{10, 20, 30})).value("c").toList();
    ASSERT_EQ(ints.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ints[i].userType(), QMetaType::Int);
        EXPECT_EQ(ints[i].toInt(), 10 * (i + 1));
    }

    core::Dictionary inner;
    inner["surface"] = 2.5f;
    // The elements have different keys, so a swap or a merge of the two would show.
    const std::vector<core::Dictionary> rooms{record("name", "b"), inner};
    core::Dictionary outer;
    outer["rooms"] = rooms;
    outer["name"] = "outside";
    const QVariantList list = qml::toVariantList({outer, record("name", "z")});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].userType(), QMetaType::QVariantMap);
    const QVariantList nested = list[0].toMap().value("rooms").toList();
    ASSERT_EQ(nested.size(), 2);
    EXPECT_EQ(nested[0].toMap().value("name").toString(), "b");
    EXPECT_EQ(nested[1].toMap().value("surface").userType(), QMetaType::Float);
    EXPECT_EQ(list[1].toMap().value("name").toString(), "z");

    const QVariantList empty = qml::toVariantList({});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(qml::toVariantMap(core::Dictionary()).isEmpty());
}
