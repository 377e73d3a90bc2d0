// Cost of the batching comparisons: 100,000 material equality tests and hash
// look-ups (cached and recomputed), next to memcmp over blocks of the same
// size as the material's drawing state.

#include "Engine3D/Material.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using engine3D::Material;
// Also the factor in each items-processed figure, so the reported rates are per comparison or
// look-up and not per turn.
constexpr int kCalls = 100000;

// 1,000 materials in ten groups that draw alike.
std::vector<std::unique_ptr<Material>> materials()
{
    std::vector<std::unique_ptr<Material>> list;
    for (int i = 0; i < 1000; ++i)
    {
        auto material = std::make_unique<Material>();
        // Shininess alone tells the groups apart: materials 3, 13 and 23 all get 0.3, while 4 gets
        // 0.4.
        material->setShininess(0.1f * float(i % 10));
        material->setDiffuseColor(0.5f, 0.5f, 0.5f, 1.0f);
        list.push_back(std::move(material));
    }
    return list;
}

void equality(benchmark::State& state)
{
    const auto list = materials();
    for (auto _ : state)
    {
        int equal = 0;
        // The partner index i * 7 + 10 falls in the same group of ten when i is a multiple of 5: i
        // = 5 pairs 5 with 45, but i = 1 pairs 1 with 17. One pair in five is therefore alike, and
        // the rest differ in shininess.
        for (int i = 0; i < kCalls; ++i)
            equal += *list[size_t(i) % 1000] == *list[size_t(i * 7 + 10) % 1000] ? 1 : 0;
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(int64_t(kCalls) * state.iterations());
}
BENCHMARK(equality)->Unit(benchmark::kMicrosecond);

void cachedHash(benchmark::State& state)
{
    const auto list = materials();
    for (auto _ : state)
    {
        // The sum only keeps the look-ups from being dropped; it is unsigned, so wrapping around
        // is well defined.
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; ++i)
            sum += list[size_t(i) % 1000]->getHash();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(kCalls) * state.iterations());
}
BENCHMARK(cachedHash)->Unit(benchmark::kMicrosecond);

void recomputedHash(benchmark::State& state)
{
    const auto list = materials();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; ++i)
        {
            // The setter call is part of the measured time, so the gap to cachedHash covers both
            // it and the recomputation.
            Material& material = *list[size_t(i) % 1000];
            material.setLineWidth(1.0f); // marks the hash dirty
            sum += material.getHash();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(kCalls) * state.iterations());
}
BENCHMARK(recomputedHash)->Unit(benchmark::kMicrosecond);

void memcmpBlocks(benchmark::State& state)
{
    std::vector<unsigned char> blocks(1000 * Material::kDrawStateSize);
    // Block k is filled with the value k % 10, giving the same ten groups and, with the same index
    // formula, the same one-in-five matches as the equality test. Matching blocks are read to the
    // end, while differing ones already differ in their first byte.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<unsigned char>(i / Material::kDrawStateSize % 10);
    for (auto _ : state)
    {
        int equal = 0;
        for (int i = 0; i < kCalls; ++i)
            equal += std::memcmp(&blocks[size_t(i) % 1000 * Material::kDrawStateSize],
                                 &blocks[size_t(i * 7 + 10) % 1000 * Material::kDrawStateSize],
                                 Material::kDrawStateSize) == 0
                         ? 1
                         : 0;
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(int64_t(kCalls) * state.iterations());
}
BENCHMARK(memcmpBlocks)->Unit(benchmark::kMicrosecond);
} // namespace
