#pragma once

#include <string>
#include <vector>

// Semicolon-separated tables: the catalogue, trophy and interface-text tables
// of the resource package. They open package entries, so they live with the
// platform layer, under the utilities namespace their callers know them by.
namespace utilities
{
using CSVRow = std::vector<std::string>;
using CSVTable = std::vector<CSVRow>;

// Reads the package entry at path (a resource path such as
// "/resources.obb/Database/objects.csv") and appends its rows to rows, which
// is not emptied first. False, with an ERROR line and rows unchanged, when the
// entry cannot be opened; true otherwise, also for an empty entry.
bool readCSV(const std::string& path, CSVTable& rows);

// Writes rows to the file at path, replacing it whole: a failed write leaves
// the previous file as it was. True when every byte was written.
bool writeCSV(const CSVTable& rows, const std::string& path);

// The reader's text-to-rows step: lines end at a line feed outside double
// quotes (every double quote toggles that state); trailing blanks, tabs and
// line breaks are trimmed and empty lines skipped; each line is split at ";"
// with quoted fields ("" stands for one quote). Appends to rows.
void parseCSV(const std::string& text, CSVTable& rows);

// The writer's rows-to-text step: ";" between fields, carriage return and line
// feed after every row; a field holding ";", a double quote, a carriage
// return or a line feed is quoted with its quotes doubled.
std::string formatCSV(const CSVTable& rows);
} // namespace utilities
