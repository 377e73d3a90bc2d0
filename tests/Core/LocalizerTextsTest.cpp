/*
 * Feeds small semicolon-separated tables through a mounted package and pins what Localizer answers
 * for a key: which column a language picks, which row decides, and when the key itself comes back.
 * The loading tests mount their files and create the locator first, then call load with a folder
 * under /resources.obb and read the result through translate and getLicenses. The last test loads
 * nothing and covers where isInMeters takes its answer from.
 */
#include "Core/Localizer/Localizer.h"
#include "Platform/ResourceLocator.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

using core::Localizer;
using packagetest::fileRecord;
using packagetest::MountedPackage;
using testsupport::LogCapture;

namespace
{
// The two UTF-8 bytes of U+00A0, the no-break space.
const std::string kNbsp = "\xC2\xA0";

// Members are built in this order and destroyed in reverse, so the package and the locator outlive
// the localizer. The constructor only mounts the files; each test calls load itself.
struct LoadedTexts
{
    explicit LoadedTexts(const std::vector<packagebuilder::PackageRecord>& files) : package(files) {}
    MountedPackage package;
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    Localizer localizer;
};
} // namespace

TEST(LocalizerTexts, ColumnChoice)
{
    LoadedTexts texts({fileRecord("a/localization.csv", "key;en;fr\nHELLO;Hello;Bonjour\nEMPTY;;\n"),
                       fileRecord("b/localization.csv", "key;en;de;en\nHELLO;first;Hallo;second\n")});
    struct Case
    {
        const char* folder;
        const char* language;
        const char* hello;
    };
    // A language without a column falls back to "en": "pl" in a gives Hello, and "fr" in b gives
    // the text under the second "en".
    const Case cases[] = {
        {"a", "fr", "Bonjour"},
        {"a", "pl", "Hello"},
        {"a", "key", "HELLO"}, // the key column itself
        {"b", "fr", "second"}, // the later "en" cell
        {"b", "de", "Hallo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " " + c.language);
        // A fresh localizer for each case, because a further load adds to the texts already held
        // and would mix the two tables.
        Localizer localizer;
        EXPECT_EQ(localizer.translate("HELLO"), "HELLO") << "before load";
        localizer.load(std::string("/resources.obb/") + c.folder, c.language);
        EXPECT_EQ(localizer.translate("HELLO"), c.hello);
        // In a the row exists with blank cells, in b there is no such row; both answer the key.
        EXPECT_EQ(localizer.translate("EMPTY"), "EMPTY");
        EXPECT_EQ(localizer.translate("MISSING"), "MISSING");
    }
}

TEST(LocalizerTexts, RowsAndFallbacks)
{
    // One table with the awkward rows: a key given twice, a blank line, a quoted cell holding a
    // separator and a line feed, a row without a text cell, and a last row without its line feed.
    const std::string table = "key;en\n"
                              "TWICE;;\n"
                              "\n"
                              "TWICE;second\n"
                              "QUOTED;\"a;b\nc\"\n"
                              "SHORT\n"
                              "LAST;no line feed";
    LoadedTexts texts({fileRecord("localization.csv", table), fileRecord("licenses.txt", "Qt: LGPL 3 !\n"),
                       fileRecord("Localization/localization.csv", "key;en\nFALLBACK;found\n"),
                       fileRecord("noheader/localization.csv", "\nA;b\n"),
                       fileRecord("other/licenses.txt", "other")});
    Localizer& localizer = texts.localizer;
    localizer.load("/resources.obb", "en");
    // The first row's text is empty, and "second" does not fill it in, so the key comes back.
    EXPECT_EQ(localizer.translate("TWICE"), "TWICE") << "the first row decides";
    EXPECT_EQ(localizer.translate("QUOTED"), "a;b\nc");
    EXPECT_EQ(localizer.translate("SHORT"), "SHORT");
    EXPECT_EQ(localizer.translate("LAST"), "no line feed");
    EXPECT_EQ(localizer.getLicenses(), "Qt: LGPL 3 !\n") << "read as it is";

    // A second load appends and keeps the licences it has.
    localizer.load("/resources.obb/missing", "en");
    // FALLBACK stands only in Localization/localization.csv, so this text shows that table was
    // read, although the folder given to load has none.
    EXPECT_EQ(localizer.translate("FALLBACK"), "found");
    EXPECT_EQ(localizer.translate("LAST"), "no line feed");
    localizer.load("/resources.obb/other", "en");
    // This folder has a licenses.txt of its own reading "other", which does not replace the text
    // of the first load.
    EXPECT_EQ(localizer.getLicenses(), "Qt: LGPL 3 !\n");

    // An empty first line is the header: no language column, every text empty.
    Localizer noHeader;
    noHeader.load("/resources.obb/noheader", "en");
    EXPECT_EQ(noHeader.translate("A"), "A");
}

TEST(LocalizerTexts, MissingTablesGiveTheKeys)
{
    MountedPackage package({fileRecord("x.txt", "x")});
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};
    LogCapture capture;
    Localizer localizer;
    // Constructing a Localizer is enough for instance() to return it; nothing has been loaded yet.
    EXPECT_EQ(Localizer::instance(), &localizer);
    localizer.load("/resources.obb", "en");
    EXPECT_EQ(localizer.translate("TEXT_ERROR"), "TEXT_ERROR");
    EXPECT_EQ(localizer.getLicenses(), "");
}

TEST(LocalizerTexts, NoBreakSpaces)
{
    // A space before "!", "?" or ";" becomes a no-break one, as does the space in "in 3D", while
    // the one before ":" stays. Only the last of two spaces changes, and where there is no space
    // none is put in.
    const std::pair<std::string, std::string> cases[] = {
        {"word !", "word" + kNbsp + "!"},
        {"word  !", "word " + kNbsp + "!"},
        {"word!", "word!"},
        {"word?", "word?"},
        {"a ?", "a" + kNbsp + "?"},
        {"a ;", "a" + kNbsp + ";"},
        {"in 3D", "in" + kNbsp + "3D"},
        {"a :", "a :"},
        {"Casabloc", "Casabloc"},
        {"ok ! ok ?", "ok" + kNbsp + "! ok" + kNbsp + "?"},
    };
    std::string table = "key;en\n";
    // The quotes keep the ";" of "a ;" inside its cell. The keys K0 to K9 carry the index of their
    // case.
    for (size_t i = 0; i < std::size(cases); ++i)
        table += "K" + std::to_string(i) + ";\"" + cases[i].first + "\"\n";
    LoadedTexts texts({fileRecord("localization.csv", table)});
    texts.localizer.load("/resources.obb", "en");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(texts.localizer.translate("K" + std::to_string(i)), cases[i].second) << cases[i].first;
}

TEST(LocalizerTexts, MetricSource)
{
    LogCapture capture;
    Localizer localizer;
    EXPECT_TRUE(localizer.isInMeters());
    EXPECT_TRUE(localizer.isInMeters());
    // Without a source the answer is metres, and two calls leave a single error line.
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelError);
    bool metric = false;
    localizer.setMetricSource([&metric] { return metric; });
    EXPECT_FALSE(localizer.isInMeters());
    // The source is asked again at each call, so the change shows without setting it anew.
    metric = true;
    EXPECT_TRUE(localizer.isInMeters());
    EXPECT_EQ(LogCapture::lines().size(), 1u);
}
