/*
 * Holds the parts of a tagged value, and of the text-keyed map of such values, that need both
 * types complete. A value's tag decides which member is read or compared, so a mismatch falls back
 * to an empty default. The map's readers share one lookup that inserts nothing, then leave the
 * kind check to the value.
 */
#include "Core/Projects/Dictionary.h"

namespace core
{
namespace
{
const std::string& emptyText()
{
    // Static because toText returns a reference, which must outlive the call.
    static const std::string sEmpty;
    return sEmpty;
}

const std::vector<Dictionary>& emptyList()
{
    static const std::vector<Dictionary> sEmpty;
    return sEmpty;
}
} // namespace

DictionaryValue::DictionaryValue(const std::vector<Dictionary>& list) : mType(eTypeList), mList(list) {}

DictionaryValue::DictionaryValue(const DictionaryValue& other) = default;

DictionaryValue& DictionaryValue::operator=(const DictionaryValue& other) = default;

DictionaryValue::~DictionaryValue() = default;

DictionaryValue DictionaryValue::none()
{
    DictionaryValue value;
    // The default constructor tags the value as a number, so the tag has to be replaced.
    value.mType = eTypeNone;
    return value;
}

const std::string& DictionaryValue::toText() const
{
    return mType == eTypeText ? mText : emptyText();
}

const std::vector<Dictionary>& DictionaryValue::toList() const
{
    return mType == eTypeList ? mList : emptyList();
}

bool DictionaryValue::operator==(const DictionaryValue& other) const
{
    if (mType != other.mType)
        return false;
    // Only the member the shared tag selects counts; a NaN number differs even from itself.
    switch (mType)
    {
    case eTypeNumber:
        return mNumber == other.mNumber;
    case eTypeInteger:
        return mInteger == other.mInteger;
    case eTypeBoolean:
        return mBoolean == other.mBoolean;
    case eTypeText:
        return mText == other.mText;
    case eTypeColor:
        return mColor == other.mColor;
    case eTypeList:
        return mList == other.mList;
    case eTypeNone:
        return true;
    }
    return false;
}

const DictionaryValue* Dictionary::find(const std::string& key) const
{
    const auto found = mEntries.find(key);
    return found == mEntries.end() ? nullptr : &found->second;
}

float Dictionary::number(const std::string& key) const
{
    const DictionaryValue* value = find(key);
    // No conversion between kinds: a key holding the integer 5 reads as 0 here.
    return value ? value->toNumber() : 0.0f;
}

std::string Dictionary::text(const std::string& key) const
{
    const DictionaryValue* value = find(key);
    return value ? value->toText() : std::string();
}

DictionaryColor Dictionary::color(const std::string& key) const
{
    const DictionaryValue* value = find(key);
    return value ? value->toColor() : DictionaryColor();
}

std::vector<Dictionary> Dictionary::list(const std::string& key) const
{
    const DictionaryValue* value = find(key);
    // Returns a copy, so later changes to the dictionary don't reach it.
    return value ? value->toList() : std::vector<Dictionary>();
}
} // namespace core
