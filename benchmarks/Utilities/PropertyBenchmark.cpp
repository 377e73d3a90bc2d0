/*
 * Times property reads in two settings: a stored value alone, and a stored value that feeds many
 * computed ones. In the second, every Reader's binding reads one shared Source, so the cost of a
 * set and of the evaluations it causes is measured together.
 */
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct Source
{
    void emptySlot() {}
    utilities::BasicProperty<int, Source, &Source::emptySlot> value{this, 0};
};

struct Reader
{
    explicit Reader(Source& source) : source(source) {}
    void emptySlot() {}
    int binding() { return source.value.get() + 1; }
    Source& source;
    utilities::Property<int, Reader, &Reader::binding, &Reader::emptySlot> value{this};
};

// A read of a stored property with no evaluation running.
void StoredRead(benchmark::State& state)
{
    Source source;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source.value.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StoredRead);

// One stored property read by 100,000 computed ones: each iteration sets the
// source (making every reader dirty) and reads every reader again.
void FanOutSetAndRead(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    Source source;
    std::vector<std::unique_ptr<Reader>> readers;
    readers.reserve(count);
    for (size_t i = 0; i < count; ++i)
        readers.push_back(std::make_unique<Reader>(source));
    // Evaluates every binding once before timing, so the first iteration starts from the same
    // state as the later ones.
    for (auto& reader : readers)
        reader->value.get();
    int next = 1;
    for (auto _ : state)
    {
        source.value.set(next++);
        long sum = 0;
        for (auto& reader : readers)
            sum += reader->value.get();
        benchmark::DoNotOptimize(sum);
    }
    // Rate and invert together give the elapsed time divided by the number of reads: 10 iterations
    // over 100,000 readers in 0.1 s make 100 ns each.
    state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FanOutSetAndRead)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
