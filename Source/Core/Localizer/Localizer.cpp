#include "Core/Localizer/Localizer.h"

#include "Core/DatabaseManager/CatalogueResources.h"
#include "Platform/CSV.h"
#include "Platform/FileHelper.h"
#include "Platform/PackageFile.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
Localizer* gLocalizer = nullptr;

const std::string kNoBreakSpace = "\xC2\xA0";

// Every occurrence, left to right, without matching the inserted text again.
void replaceEvery(std::string& text, const std::string& search, const std::string& replacement)
{
    for (size_t at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}

// Keeps the sign or word after a blank on the same line as what precedes it.
std::string processText(std::string text)
{
    if (text.find(' ') == std::string::npos)
        return text;
    replaceEvery(text, " !", kNoBreakSpace + "!");
    replaceEvery(text, " ?", kNoBreakSpace + "?");
    replaceEvery(text, " ;", kNoBreakSpace + ";");
    replaceEvery(text, " 3D", kNoBreakSpace + "3D");
    return text;
}

bool readEntry(const std::string& path, std::string& contents)
{
    platform::PackageFile file;
    if (!file.open(path, true))
        return false;
    file.readAll(contents);
    return true;
}

// True when the text's first line holds nothing but blanks, tabs and carriage returns.
bool firstLineIsBlank(const std::string& text)
{
    for (char c : text)
    {
        if (c == '\n')
            return true;
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}
} // namespace

Localizer::Localizer()
{
    gLocalizer = this;
}

Localizer::~Localizer()
{
    if (gLocalizer == this)
        gLocalizer = nullptr;
}

Localizer* Localizer::instance()
{
    return gLocalizer;
}

void Localizer::load(const std::string& folder, std::string language)
{
    loadLicenses(folder);
    std::string path = folder + "/localization.csv";
    if (!platform::FileHelper::fileExists(path))
        path = resolveCatalogueResource("/Localization/localization.csv", false);
    std::string text;
    if (!readEntry(path, text))
        return;

    // The first line is the header even when it is empty (one empty cell).
    utilities::CSVTable rows;
    if (firstLineIsBlank(text))
        rows.push_back({std::string()});
    utilities::parseCSV(text, rows);
    const utilities::CSVRow& header = rows[0];
    mLanguageColumn = -1;
    int32_t english = -1;
    for (size_t c = 0; c < header.size(); ++c)
    {
        if (header[c] == language)
        {
            mLanguageColumn = static_cast<int32_t>(c);
            break;
        }
        if (header[c] == "en")
            english = static_cast<int32_t>(c);
    }
    if (mLanguageColumn < 0)
        mLanguageColumn = english;

    for (size_t r = 1; r < rows.size(); ++r)
    {
        const utilities::CSVRow& row = rows[r];
        // No column, or a row too short for it: an empty text, so lookups answer the key.
        const bool hasText = mLanguageColumn >= 0 && static_cast<size_t>(mLanguageColumn) < row.size();
        mFirstEntry.emplace(row[0], mKeys.size());
        mKeys.push_back(row[0]);
        mValues.push_back(hasText ? processText(row[static_cast<size_t>(mLanguageColumn)]) : std::string());
    }
}

void Localizer::loadLicenses(const std::string& folder)
{
    if (!mLicenses.empty())
        return;
    std::string text;
    if (readEntry(folder + "/licenses.txt", text))
        mLicenses = std::move(text);
}

std::string Localizer::translate(const std::string& key) const
{
    const auto found = mFirstEntry.find(key);
    if (found == mFirstEntry.end() || mValues[found->second].empty())
        return key;
    return mValues[found->second];
}

bool Localizer::isInMeters() const
{
    if (mMetricSource)
        return mMetricSource();
    if (!mReportedNoMetricSource)
    {
        mReportedNoMetricSource = true;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Localizer::isInMeters: no metric setting installed, using metres");
    }
    return true;
}

void Localizer::setMetricSource(std::function<bool()> source)
{
    mMetricSource = std::move(source);
}
} // namespace core
