#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace math
{
template <typename T>
struct Vector3;
} // namespace math

// The unit of a quantity text. Any other value counts as ELocSuffixNone.
enum ELocSuffix : int32_t
{
    ELocSuffixNone = 0,     // the number alone
    ELocSuffixMeter = 1,    // metric text
    ELocSuffixImperial = 2, // feet and inches, square feet
};

namespace core
{
// The process-wide table of interface texts in the user's language, the
// licences text, and the texts of lengths, areas and volumes in metric or
// imperial units. Texts are UTF-8 bytes; numbers are written with "." whatever
// the process's locale. Main thread only.
class Localizer
{
public:
    Localizer();
    ~Localizer();
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    static Localizer* instance();

    // Appends the entries of folder + "/localization.csv" (else the resources'
    // "/Localization/localization.csv") in the column of the language, or of
    // "en" when the header has no cell for it; reads the licences once.
    void load(const std::string& folder, std::string language);
    void loadLicenses(const std::string& folder);
    // The text of the first entry of the key, or the key when that text is
    // empty or there is no entry.
    std::string translate(const std::string& key) const;
    std::string getLicenses() const { return mLicenses; }

    // The user's metric setting, from the installed source; true, after one
    // ERROR line, while none is installed.
    bool isInMeters() const;
    void setMetricSource(std::function<bool()> source);

    std::string localizeDimensions(float length, ELocSuffix suffix) const;
    std::string localizeDimensions(float length, bool metric) const;
    std::string localizeObjectDimensions(const math::Vector3<float>& size, bool metric) const;
    std::string localizeObjectDimensions(const math::Vector3<float>& size, ELocSuffix suffix) const;
    std::string localizeAreaSize(float area, ELocSuffix suffix) const;
    std::string localizeAreaSize(float area, bool metric) const;
    std::string localizeLiquids(float litres) const;
    std::string localizePaintPerformance(float coverage) const;
    // A typed length in metres; NaN when the text is not a length.
    float evaluateDimensions(const std::string& text, bool metric) const;
    std::string metersToFeetAndInches(float length) const;
    std::string squareMetersToSquareFeet(float area) const;
    std::string formatFeetAndInches(int feet, int inches, const std::string& inchSuffix) const;

private:
    std::vector<std::string> mKeys;
    std::vector<std::string> mValues; // parallel to mKeys
    // Each key's first entry: the lookup's answer without a scan.
    std::unordered_map<std::string, size_t> mFirstEntry;
    int32_t mLanguageColumn = -1;
    std::string mLicenses;
    std::function<bool()> mMetricSource;
    mutable bool mReportedNoMetricSource = false;
};
} // namespace core
