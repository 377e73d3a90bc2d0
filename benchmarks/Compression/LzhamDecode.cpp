// Decoding speed of the LZHAM decoder on the realistic reference payloads, in
// MB/s of decoded output, with zlib's inflate on the same data as a yardstick.

#include "Compression/Lzham/Lzham.h"
#include "Compression/Lzham/LzhamChecksum.h"
#include "TestData.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

namespace
{
struct Payload
{
    std::string stream;
    std::string data;
    std::vector<unsigned char> zlibStream;
    bool ok = false;
};

const Payload& payload(const std::string& name)
{
    static std::map<std::string, Payload> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    Payload& p = cache[name];
    const std::string dir = testsupport::findTestData("lzham");
    p.ok = !dir.empty() && testsupport::readFile(dir + "/" + name + ".lzham", p.stream) &&
           testsupport::readFile(dir + "/" + name + ".bin", p.data);
    if (p.ok)
    {
        uLongf len = compressBound(static_cast<uLong>(p.data.size()));
        p.zlibStream.resize(len);
        compress2(p.zlibStream.data(), &len, reinterpret_cast<const Bytef*>(p.data.data()),
                  static_cast<uLong>(p.data.size()), 6);
        p.zlibStream.resize(len);
    }
    return p;
}

lzham_decompress_params systemParams()
{
    lzham_decompress_params params{};
    params.m_struct_size = sizeof(params);
    params.m_dict_size_log2 = 15;
    params.m_decompress_flags = LZHAM_DECOMP_FLAG_COMPUTE_ADLER32 | LZHAM_DECOMP_FLAG_READ_ZLIB_STREAM;
    return params;
}

// Times `decodeOnce(payload, out)` (true when it decoded the whole payload into
// `out`) and reports MB/s of decoded bytes.
template <typename Decode>
void measure(benchmark::State& state, const std::string& name, Decode decodeOnce)
{
    const Payload& p = payload(name);
    if (!p.ok)
    {
        state.SkipWithError("reference data 'lzham' not found");
        return;
    }
    std::vector<unsigned char> out(p.data.size());
    for (auto _ : state)
    {
        if (!decodeOnce(p, out))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.data.size()));
}

const unsigned char* bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The system's call: the zlib-style one-shot decoding through the 32 KB ring.
void oneShot(benchmark::State& state, const std::string& name)
{
    measure(state, name, [](const Payload& p, std::vector<unsigned char>& out) {
        lzham_z_ulong len = out.size();
        return lzham_z_uncompress(out.data(), &len, bytes(p.stream), p.stream.size()) == LZHAM_Z_OK &&
               len == p.data.size();
    });
}

// The decoder's own one-shot call: unbuffered, straight into the whole output.
void unbufferedOneShot(benchmark::State& state, const std::string& name)
{
    const lzham_decompress_params params = systemParams();
    measure(state, name, [&params](const Payload& p, std::vector<unsigned char>& out) {
        size_t len = out.size();
        return lzham_decompress_memory(&params, out.data(), &len, bytes(p.stream), p.stream.size(),
                                       nullptr) == LZHAM_DECOMP_STATUS_SUCCESS &&
               len == p.data.size();
    });
}

// The buffered decoder handing its output over in 64 KB pieces.
void chunked(benchmark::State& state, const std::string& name)
{
    const lzham_decompress_params params = systemParams();
    lzham_decompress_state_ptr decoder = lzham_decompress_init(&params);
    std::vector<unsigned char> chunk(64 * 1024);
    measure(state, name, [&](const Payload& p, std::vector<unsigned char>&) {
        lzham_decompress_reinit(decoder, &params);
        size_t pos = 0;
        size_t total = 0;
        lzham_decompress_status_t status;
        do
        {
            size_t inSize = p.stream.size() - pos;
            size_t outSize = chunk.size();
            status = lzham_decompress(decoder, bytes(p.stream) + pos, &inSize, chunk.data(), &outSize, true);
            pos += inSize;
            total += outSize;
            benchmark::DoNotOptimize(chunk.data());
        } while (status < LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE);
        return status == LZHAM_DECOMP_STATUS_SUCCESS && total == p.data.size();
    });
    lzham_decompress_deinit(decoder);
}

// zlib's inflate over the same data compressed at level 6, as a yardstick.
void zlibInflate(benchmark::State& state, const std::string& name)
{
    measure(state, name, [](const Payload& p, std::vector<unsigned char>& out) {
        uLongf len = static_cast<uLongf>(out.size());
        return uncompress(out.data(), &len, p.zlibStream.data(), static_cast<uLong>(p.zlibStream.size())) == Z_OK;
    });
}

// Creating a decoder with a large dictionary (2^range(0) bytes) and
// destroying it: the ring is allocated but never cleared, so the cost must not
// grow with its size.
void initLargeDictionary(benchmark::State& state)
{
    lzham_decompress_params params = systemParams();
    params.m_dict_size_log2 = static_cast<lzham_uint32>(state.range(0));
    for (auto _ : state)
    {
        lzham_decompress_state_ptr decoder = lzham_decompress_init(&params);
        if (!decoder)
            state.SkipWithError("the decoder could not be created");
        benchmark::DoNotOptimize(decoder);
        lzham_decompress_deinit(decoder);
    }
}

// Starting a new stream on a decoder that keeps its large ring.
void reinitLargeDictionary(benchmark::State& state)
{
    lzham_decompress_params params = systemParams();
    params.m_dict_size_log2 = static_cast<lzham_uint32>(state.range(0));
    lzham_decompress_state_ptr decoder = lzham_decompress_init(&params);
    for (auto _ : state)
        benchmark::DoNotOptimize(lzham_decompress_reinit(decoder, &params));
    lzham_decompress_deinit(decoder);
}

void adler(benchmark::State& state)
{
    std::vector<unsigned char> data(64 << 20, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(lzham::adler32(data.data(), data.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
} // namespace

BENCHMARK_CAPTURE(oneShot, mesh, std::string("mesh"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oneShot, mixed, std::string("mixed"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unbufferedOneShot, mesh, std::string("mesh"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unbufferedOneShot, mixed, std::string("mixed"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chunked, mesh_64K, std::string("mesh"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chunked, mixed_64K, std::string("mixed"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zlibInflate, mesh, std::string("mesh"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zlibInflate, mixed, std::string("mixed"))->Unit(benchmark::kMillisecond);
BENCHMARK(initLargeDictionary)->Arg(15)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(reinitLargeDictionary)->Arg(15)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(adler)->Unit(benchmark::kMillisecond);
