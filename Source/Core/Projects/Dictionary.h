#pragma once

#include <map>
#include <string>
#include <vector>

namespace core
{
class Dictionary;

// A colour of a dictionary: three components from 0 to 255.
struct DictionaryColor
{
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const DictionaryColor& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const DictionaryColor& other) const { return !(*this == other); }
};

// One value of a dictionary: exactly one of a number (float), an integer, a
// boolean, a text, a colour or a list of dictionaries, or no value at all.
// Reading it as another kind gives that kind's empty value (0, false, "",
// black, no entry).
class DictionaryValue
{
public:
    enum Type
    {
        eTypeNumber = 0,
        eTypeInteger,
        eTypeBoolean,
        eTypeText,
        eTypeColor,
        eTypeList,
        eTypeNone,
    };

    // The number 0.
    DictionaryValue() = default;
    DictionaryValue(float number) : mType(eTypeNumber), mNumber(number) {}
    DictionaryValue(int integer) : mType(eTypeInteger), mInteger(integer) {}
    DictionaryValue(bool boolean) : mType(eTypeBoolean), mBoolean(boolean) {}
    DictionaryValue(const std::string& text) : mType(eTypeText), mText(text) {}
    DictionaryValue(const char* text) : mType(eTypeText), mText(text ? text : "") {}
    DictionaryValue(const DictionaryColor& color) : mType(eTypeColor), mColor(color) {}
    DictionaryValue(const std::vector<Dictionary>& list);
    DictionaryValue(const DictionaryValue& other);
    DictionaryValue& operator=(const DictionaryValue& other);
    ~DictionaryValue();
    // A value of no kind: the key is there, its value is not.
    static DictionaryValue none();

    Type type() const { return mType; }
    float toNumber() const { return mType == eTypeNumber ? mNumber : 0.0f; }
    int toInteger() const { return mType == eTypeInteger ? mInteger : 0; }
    bool toBoolean() const { return mType == eTypeBoolean && mBoolean; }
    const std::string& toText() const;
    DictionaryColor toColor() const { return mType == eTypeColor ? mColor : DictionaryColor(); }
    const std::vector<Dictionary>& toList() const;

    // Same kind and same value.
    bool operator==(const DictionaryValue& other) const;
    bool operator!=(const DictionaryValue& other) const { return !(*this == other); }

private:
    Type mType = eTypeNumber;
    float mNumber = 0.0f;
    int mInteger = 0;
    bool mBoolean = false;
    std::string mText;
    DictionaryColor mColor;
    std::vector<Dictionary> mList;
};

// A map from text keys to values, ordered by key: what the user interface
// receives as a map with the same keys.
class Dictionary
{
public:
    using Entries = std::map<std::string, DictionaryValue>;

    // The value of the key for update: inserted as the number 0 when absent.
    DictionaryValue& operator[](const std::string& key) { return mEntries[key]; }
    // The value of the key, or null when absent; nothing is inserted.
    const DictionaryValue* find(const std::string& key) const;
    bool contains(const std::string& key) const { return mEntries.count(key) != 0; }
    bool empty() const { return mEntries.empty(); }
    size_t size() const { return mEntries.size(); }
    const Entries& entries() const { return mEntries; }

    // Readers that leave the dictionary as it is: an absent key or another
    // kind of value gives that kind's empty value.
    float number(const std::string& key) const;
    std::string text(const std::string& key) const;
    DictionaryColor color(const std::string& key) const;
    std::vector<Dictionary> list(const std::string& key) const;

    bool operator==(const Dictionary& other) const { return mEntries == other.mEntries; }
    bool operator!=(const Dictionary& other) const { return !(*this == other); }

private:
    Entries mEntries;
};
} // namespace core
