// Reading a catalogue-sized table (10,000 rows of 38 cells, about 5 MB) from
// a mounted package, with the count of heap allocations per read.

#include "Platform/CSV.h"
#include "Platform/PackageManager.h"
#include "TemporaryPackage.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
// Two timings share the text that tableText() builds once: ReadCatalogueTable reads it through a
// package mounted by Package, while ParseCatalogueTable hands the string straight to the parser.
// The replaced global operator new raises one program-wide counter. The read benchmark takes the
// counter's value just before and just after each readCSV call, so only the difference is charged
// to the read.
std::atomic<long> gAllocations{0};
} // namespace

// A request for 0 bytes becomes malloc(1), because malloc(0) may return null and would then be
// mistaken for exhausted memory.
void* operator new(size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Must stay paired with the operator new above: the blocks come from malloc, so they have to go
// back through free. The sized form below follows the same rule.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace
{
// A row like the catalogue's objects: ids, categories, orders, tags and 16 names.
const std::string& tableText()
{
    static std::string text;
    if (!text.empty())
        return text;
    text = "bddOrder;id;constraintType";
    for (int c = 3; c < 38; ++c)
        text += ";column" + std::to_string(c);
    text += "\r\n";
    for (int row = 0; row < 10000; ++row)
    {
        text += std::to_string(row) + ";object_" + std::to_string(row) + ";0";
        // Columns whose number divides by 3 hold a small number, the others a word: in row 100,
        // column 3 is 3 (100 % 97) and column 4 is Category4.
        for (int c = 3; c < 22; ++c)
            text += c % 3 ? ";Category" + std::to_string(c) : ";" + std::to_string(row % 97);
        // The quotes are needed because each name contains the separator; unquoted, such a name
        // would split into two cells. With 3 + 19 + 16 cells the row matches the 38 headings.
        for (int c = 22; c < 38; ++c)
            text += ";\"Name " + std::to_string(row) + "; language " + std::to_string(c) + "\"";
        text += "\r\n";
    }
    return text;
}

struct Package
{
    // Member order matters: root's initializer uses both file and manager, and destruction in
    // reverse order ends the manager before the package file's object.
    TemporaryPackage file{{[] {
        packagebuilder::PackageRecord record;
        record.mName = "objects.csv";
        record.mContents = tableText();
        return record;
    }()}};
    platform::PackageManager manager;
    std::string root = manager.mount(file.path(), false); // the mount name
};

void ReadCatalogueTable(benchmark::State& state)
{
    // Static, so the package is written and mounted once, outside the timed loop, even when the
    // library calls this function again to settle the iteration count.
    static Package package;
    const std::string entry = package.root + "/objects.csv";
    long allocations = 0;
    size_t rows = 0;
    for (auto _ : state)
    {
        utilities::CSVTable table;
        const long before = gAllocations.load();
        utilities::readCSV(entry, table);
        allocations += gAllocations.load() - before;
        rows = table.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["MB"] = static_cast<double>(tableText().size()) / 1e6;
    // The sum over all iterations is divided by their number when reported, giving allocations per
    // read.
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tableText().size()));
}
BENCHMARK(ReadCatalogueTable)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// The same table parsed from memory: the reader's cost without the package read.
void ParseCatalogueTable(benchmark::State& state)
{
    const std::string& text = tableText();
    for (auto _ : state)
    {
        utilities::CSVTable table;
        utilities::parseCSV(text, table);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseCatalogueTable)->Unit(benchmark::kMillisecond);
} // namespace
