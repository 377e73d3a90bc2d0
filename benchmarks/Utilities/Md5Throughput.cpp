// MD5 throughput on 200 MB, next to the system's md5sum on the same bytes.

#include "Utilities/Md5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const size_t kBytes = 200u * 1000u * 1000u;

// Built on the first call and kept for the whole run, so both benchmarks hash the same bytes. Each
// calls it before its timed loop, which keeps the generation out of the measurement.
const std::vector<uint8_t>& message()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kBytes);
        // A xorshift generator with a fixed seed gives the same bytes on every run. The seed must
        // not be zero: zero shifted and xored stays zero, and the whole message would be zeros.
        uint32_t x = 2463534242u;
        for (uint8_t& byte : b)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            byte = static_cast<uint8_t>(x);
        }
        return b;
    }();
    return bytes;
}

// The package check feeds 1 KiB chunks; larger chunks show the cost of the calls.
void Md5(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = message();
    const size_t chunk = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        utilities::Md5Context context;
        utilities::md5Init(context);
        // The last chunk may be short: at 1024 bytes, the 200,000,000 bytes take 195,313 updates,
        // the last one of 512 bytes.
        for (size_t done = 0; done < bytes.size(); done += chunk)
            utilities::md5Update(context, bytes.data() + done,
                                 static_cast<uint32_t>(std::min(chunk, bytes.size() - done)));
        uint8_t digest[16];
        utilities::md5Final(digest, context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Md5)->Arg(1024)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// md5sum over the same bytes in a file (in the page cache after the first run).
void Md5sumCommand(benchmark::State& state)
{
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char path[] = "/tmp/hd-md5-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        state.SkipWithError("cannot create a temporary file");
        return;
    }
    const std::vector<uint8_t>& bytes = message();
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    const std::string command = std::string("md5sum ") + path + " > /dev/null";
    // An untimed trial run. A failure does not return here, so control still reaches the remove
    // below and the file does not stay behind.
    if (!written || std::system(command.c_str()) != 0)
        state.SkipWithError("md5sum did not run");
    for (auto _ : state)
    {
        if (state.error_occurred())
            break;
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(status);
        // UseManualTime reports this wall-clock time, which includes starting the shell and
        // md5sum.
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    std::remove(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Md5sumCommand)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
