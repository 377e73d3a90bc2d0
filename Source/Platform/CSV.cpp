#include "Platform/CSV.h"

#include "Platform/FileHelper.h"
#include "Platform/Logger.h"
#include "Platform/PackageFile.h"

#include <string_view>

namespace utilities
{
namespace
{
bool isTrailingSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Splits one line (already cut at its end and trimmed) into the fields of row.
void splitLine(std::string_view line, CSVRow& row)
{
    std::string field;
    bool inQuotes = false;
    const size_t size = line.size();
    size_t i = 0;
    while (i < size && line[i] != '\0')
    {
        const char c = line[i];
        if (inQuotes)
        {
            if (c != '"')
            {
                // Copy the run up to the next quote at once.
                size_t end = line.find('"', i);
                if (end == std::string_view::npos)
                    end = size;
                const size_t zero = line.substr(i, end - i).find('\0');
                if (zero != std::string_view::npos)
                    end = i + zero;
                field.append(line.data() + i, end - i);
                i = end;
                continue;
            }
            if (i + 1 < size && line[i + 1] == '"')
            {
                field += '"';
                i += 2;
                continue;
            }
            inQuotes = false;
        }
        else if (c == '"' && field.empty())
            inQuotes = true;
        else if (c == ';')
        {
            row.push_back(std::move(field));
            field.clear();
        }
        else if (c == '\r' || c == '\n')
            break;
        else
            field += c;
        ++i;
    }
    row.push_back(std::move(field));
}

// A carriage return outside quotes ends the row for the reader, like a line
// feed: both are quoted.
bool needsQuotes(const std::string& field)
{
    return field.find_first_of(";\"\r\n") != std::string::npos;
}
} // namespace

void parseCSV(const std::string& text, CSVTable& rows)
{
    const size_t size = text.size();
    size_t position = 0;
    size_t fieldsPerRow = 0;
    while (position < size)
    {
        // The line runs to the first line feed outside quotes; every quote
        // toggles that state, wherever it stands.
        const size_t start = position;
        bool inQuotes = false;
        size_t end = size;
        for (; position < size; ++position)
        {
            const char c = text[position];
            if (c == '"')
                inQuotes = !inQuotes;
            else if (c == '\n' && !inQuotes)
            {
                end = position++;
                break;
            }
        }
        while (end > start && isTrailingSpace(text[end - 1]))
            --end;
        if (end == start)
            continue;
        rows.emplace_back();
        rows.back().reserve(fieldsPerRow);
        splitLine(std::string_view(text).substr(start, end - start), rows.back());
        fieldsPerRow = rows.back().size();
    }
}

std::string formatCSV(const CSVTable& rows)
{
    std::string text;
    for (const CSVRow& row : rows)
    {
        for (size_t i = 0; i < row.size(); ++i)
        {
            const std::string& field = row[i];
            if (!needsQuotes(field))
                text += field;
            else
            {
                text += '"';
                for (char c : field)
                {
                    if (c == '"')
                        text += '"';
                    text += c;
                }
                text += '"';
            }
            if (i + 1 < row.size())
                text += ';';
        }
        text += "\r\n";
    }
    return text;
}

bool readCSV(const std::string& path, CSVTable& rows)
{
    std::string text;
    {
        platform::PackageFile file;
        if (!file.open(path, true))
        {
            Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__, "utilities::readCSV: can't open file \"%s\"", path.c_str());
            return false;
        }
        file.readAll(text);
    }
    parseCSV(text, rows);
    return true;
}

bool writeCSV(const CSVTable& rows, const std::string& path)
{
    if (platform::FileHelper::writeFile(path, formatCSV(rows)))
        return true;
    // A folder in the way is a target that cannot be opened; anything else
    // failed while the bytes were going out.
    if (platform::FileHelper::isDirectory(path))
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__, "utilities::writeCSV: can't open file \"%s\"", path.c_str());
    else
        Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__, "utilities::writeCSV: write error on file \"%s\"", path.c_str());
    return false;
}
} // namespace utilities
