/*
 * Holds the CSV reader and writer to fixed tables of bytes, to random tables, and to files that
 * cannot be opened or written. readCSV takes its input from a mounted package, so the tests that
 * call it first pack their texts as entries and read them under /resources.obb/, while writeCSV
 * writes plain files in a temporary folder. The fixtures of readCases() serve twice, as the table
 * of expected reads and as the seeds of the fuzz test.
 */
#include "Platform/CSV.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using packagetest::fileRecord;
using packagetest::MountedPackage;
using testsupport::FileSizeLimit;
using testsupport::LogCapture;
using testsupport::readText;
using testsupport::TemporaryFolder;
using testsupport::writeText;
using utilities::CSVTable;

namespace
{
struct ReadCase
{
    const char* name;
    // A std::string, since a text may hold a zero byte: the last case gives its length of 9
    // because a plain literal would end after "a;b".
    std::string text;
    CSVTable rows;
};

const std::vector<ReadCase>& readCases()
{
    static const std::vector<ReadCase> cases = {
        {"quoted separator", "a;\"b;c\";d\n", {{"a", "b;c", "d"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\";x\n", {{"say \"hi\"", "x"}}},
        {"quoted line feed joins two lines", "a;\"b\nc\";d\ne\n", {{"a", "b\nc", "d"}, {"e"}}},
        // The stray quote stays a byte, and its toggle carries the line feeds up to
        // the next quote into the line, where the first of them ends the split.
        {"stray quote", "ab\"c;d\ne;f\"x\ng\n", {{"ab\"c", "d"}, {"g"}}},
        {"trailing separator", "a;b;\n", {{"a", "b", ""}}},
        {"blank line skipped", "a\n \t \n\nb", {{"a"}, {"b"}}},
        {"blanks trimmed at the end only", "  a ; b  \t\r\n", {{"  a ", " b"}}},
        {"unquoted carriage return ends the row", "a;b\rc;d\ne\n", {{"a", "b"}, {"e"}}},
        {"text after a closing quote", "\"a;b\"c;d\n", {{"a;bc", "d"}}},
        {"unterminated quote runs to the end", "a;\"b\nc;d\n", {{"a", "b\nc;d"}}},
        {"empty entry", "", {}},
        {"zero byte ends the split", std::string("a;b\0c;d\ne", 9), {{"a", "b"}, {"e"}}},
    };
    return cases;
}

// Packs case number i under a name built from i; the test rebuilds that name from the same index,
// so both must keep the numbering.
std::vector<packagebuilder::PackageRecord> readRecords()
{
    std::vector<packagebuilder::PackageRecord> records;
    for (size_t i = 0; i < readCases().size(); ++i)
        records.push_back(fileRecord("case" + std::to_string(i) + ".csv", readCases()[i].text));
    return records;
}
} // namespace

TEST(CsvRead, TableOfCases)
{
    MountedPackage package(readRecords());
    for (size_t i = 0; i < readCases().size(); ++i)
    {
        const ReadCase& c = readCases()[i];
        SCOPED_TRACE(c.name);
        CSVTable rows;
        EXPECT_TRUE(utilities::readCSV("/resources.obb/case" + std::to_string(i) + ".csv", rows));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(CsvRead, AppendsToRowsAlreadyThere)
{
    MountedPackage package({fileRecord("t.csv", "x;y\n")});
    CSVTable rows = {{"kept"}};
    EXPECT_TRUE(utilities::readCSV("/resources.obb/t.csv", rows));
    EXPECT_EQ(rows, (CSVTable{{"kept"}, {"x", "y"}}));
}

TEST(CsvRead, PathOutsideThePackagesFails)
{
    MountedPackage package({fileRecord("t.csv", "x\n")});
    LogCapture capture;
    CSVTable rows = {{"kept"}};
    EXPECT_FALSE(utilities::readCSV("/elsewhere/t.csv", rows));
    // A failed open leaves the rows given by the caller alone.
    EXPECT_EQ(rows, (CSVTable{{"kept"}}));
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelError);
    EXPECT_EQ(LogCapture::lines()[0].text, "utilities::readCSV: can't open file \"/elsewhere/t.csv\"");
}

// Random edits of the fixtures, biased towards the bytes the reader treats
// specially; the sanitizers watch the parse. HD_CSV_FUZZ_RUNS sets the count.
TEST(CsvFuzz, MutatedFixturesParseCleanly)
{
    const char* runsText = std::getenv("HD_CSV_FUZZ_RUNS");
    const long runs = runsText ? std::atol(runsText) : 10000;
    // sizeof counts the 11 bytes listed, the zero among them, as the array has no closing zero of
    // its own.
    static const char kBytes[] = {';', '"', '\r', '\n', ' ', '\t', '\0', 'a', 'Z', '\xc3', '\xa9'};
    // The sequence of mt19937 is fixed by the standard and its values are reduced with %, so the
    // seed gives the same edits with every library.
    std::mt19937 random(20261212);
    for (long run = 0; run < runs; ++run)
    {
        std::string text = readCases()[random() % readCases().size()].text;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e)
        {
            // May equal the size: an insertion then appends, while the replacement and the removal
            // below skip that position.
            const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            const char byte = kBytes[random() % sizeof(kBytes)];
            switch (random() % 3)
            {
            case 0:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
                break;
            case 1:
                if (at < text.size())
                    text[at] = byte;
                break;
            default:
                if (at < text.size())
                    text.erase(at, 1);
            }
        }
        CSVTable rows;
        // Called directly on the text, so a run needs no package.
        utilities::parseCSV(text, rows);
        for (const utilities::CSVRow& row : rows)
            ASSERT_FALSE(row.empty()) << "every row read has a field";
    }
}

TEST(CsvWrite, GoldenBytes)
{
    TemporaryFolder folder;
    // Fields holding a separator, a quote or a line break are quoted, with quotes inside doubled;
    // the row without fields is a bare CRLF, and the empty last field of the third row shows as
    // the separator before it.
    const CSVTable rows = {{"a", "b;c"}, {}, {"say \"hi\"", "x\ny", ""}, {"\r"}, {"plain"}};
    const std::string expected =
        "a;\"b;c\"\r\n\r\n\"say \"\"hi\"\"\";\"x\ny\";\r\n\"\r\"\r\nplain\r\n";
    EXPECT_EQ(utilities::formatCSV(rows), expected);
    EXPECT_TRUE(utilities::writeCSV(rows, folder / "t.csv"));
    EXPECT_EQ(readText(folder / "t.csv"), expected);
}

// Tables written, packed and read back: the syntax loses only rows that are
// empty or hold one empty field (no carriage returns or edge blanks are drawn).
TEST(CsvWrite, RoundTripOfRandomTables)
{
    static const char* const kPieces[] = {"a", "Bc", "de", ";", "\"", "\n", "x y", ""};
    std::mt19937 random(61);
    TemporaryFolder folder;
    std::vector<CSVTable> tables(1000);
    std::vector<packagebuilder::PackageRecord> records;
    for (size_t t = 0; t < tables.size(); ++t)
    {
        CSVTable& table = tables[t];
        // 0 to 4 rows of 0 to 4 fields, a field being 0 to 3 pieces joined; no piece begins or
        // ends with a blank, since the reader trims blanks at the end of a line.
        table.resize(random() % 5);
        for (utilities::CSVRow& row : table)
        {
            row.resize(random() % 5);
            for (std::string& field : row)
                for (unsigned p = random() % 4; p > 0; --p)
                    field += kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))];
        }
        const std::string path = folder / (std::to_string(t) + ".csv");
        ASSERT_TRUE(utilities::writeCSV(table, path));
        records.push_back(fileRecord(std::to_string(t) + ".csv", readText(path)));
    }
    // One package holds all 1000 files, named by table number, so it is mounted after the last one
    // is written.
    MountedPackage package(records);
    for (size_t t = 0; t < tables.size(); ++t)
    {
        // Rows {} and {""} are both written as an empty line, which the reader skips, so they are
        // taken out before comparing.
        CSVTable expected;
        for (const utilities::CSVRow& row : tables[t])
            if (!row.empty() && !(row.size() == 1 && row[0].empty()))
                expected.push_back(row);
        CSVTable rows;
        ASSERT_TRUE(utilities::readCSV("/resources.obb/" + std::to_string(t) + ".csv", rows));
        ASSERT_EQ(rows, expected) << "table " << t;
    }
}

// Each awkward field, first, inside and last in its row and alone, is read
// back as written.
TEST(CsvWrite, AwkwardFieldsRoundTrip)
{
    const std::vector<std::pair<const char*, std::string>> fields = {
        {"separator", "a;b"},         {"quote", "say \"hi\""},   {"lone quote", "\""},
        {"carriage return", "a\rb"},  {"lone carriage return", "\r"}, {"line feed", "a\nb"},
        {"CRLF", "a\r\nb"},           {"trailing CRLF", "a\r\n"},    {"empty", ""},
        {"leading spaces", "  a"},
    };
    for (const auto& [name, field] : fields)
    {
        SCOPED_TRACE(name);
        // The field stands first, last and in the middle; the row pushed below holds it alone.
        CSVTable table = {{field, "x"}, {"x", field}, {"x", field, "y"}};
        // A row of one empty field is an empty line, which the reader skips.
        if (!field.empty())
            table.push_back({field});
        CSVTable rows;
        utilities::parseCSV(utilities::formatCSV(table), rows);
        EXPECT_EQ(rows, table);
    }
}

TEST(CsvWrite, FailedWriteKeepsThePreviousFile)
{
    TemporaryFolder folder;
    const std::string path = folder / "t.csv";
    writeText(path, "previous;table\r\n");
    // A row takes 10 + 1 + 10 + 2 = 23 bytes, so the table needs 46000, far past the limit of 4096
    // set below.
    const CSVTable big(2000, utilities::CSVRow{"0123456789", "abcdefghij"});
    LogCapture capture;
    bool written = true;
    {
        // Its block ends right after the write, so the checks run without the limit.
        FileSizeLimit limit(4096);
        written = utilities::writeCSV(big, path);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readText(path), "previous;table\r\n");
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0].level, eLogLevelError);
    EXPECT_EQ(LogCapture::lines()[0].text, "utilities::writeCSV: write error on file \"" + path + "\"");

    // A folder standing where the file should go cannot be opened.
    LogCapture::lines().clear();
    // The first error was cleared above, so the one line counted here belongs to this call.
    EXPECT_FALSE(utilities::writeCSV({{"a"}}, folder.path()));
    ASSERT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(LogCapture::lines()[0].text,
              "utilities::writeCSV: can't open file \"" + folder.path() + "\"");
}
