// Pooled allocation and release of a 48-byte class next to glibc malloc/free:
// last-in first-out, shuffled, and two threads at once.

#include "ScriptEngine/FixedSizeObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
struct Pooled48 : fixed_size_object<Pooled48>
{
    char bytes[48];
};
static_assert(sizeof(Pooled48) == 48, "a 48-byte class");

struct Heap48
{
    char bytes[48];
};

constexpr int kBatch = 1024;

template <class T>
void lifo(benchmark::State& state)
{
    std::vector<T*> objects(kBatch);
    // One object stays so that the pool is not removed and recreated each round.
    T* anchor = new T;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            objects[i] = new T;
        for (int i = kBatch - 1; i >= 0; --i)
            delete objects[i];
        benchmark::ClobberMemory();
    }
    delete anchor;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class T>
void shuffled(benchmark::State& state)
{
    std::vector<T*> objects(kBatch);
    std::vector<int> order(kBatch);
    for (int i = 0; i < kBatch; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    T* anchor = new T;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            objects[i] = new T;
        for (int i : order)
            delete objects[i];
        benchmark::ClobberMemory();
    }
    delete anchor;
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Heap48 goes through operator new/delete, which are glibc malloc/free.
void BM_PoolLifo(benchmark::State& state) { lifo<Pooled48>(state); }
void BM_MallocLifo(benchmark::State& state) { lifo<Heap48>(state); }
void BM_PoolShuffled(benchmark::State& state) { shuffled<Pooled48>(state); }
void BM_MallocShuffled(benchmark::State& state) { shuffled<Heap48>(state); }
} // namespace

BENCHMARK(BM_PoolLifo);
BENCHMARK(BM_MallocLifo);
BENCHMARK(BM_PoolShuffled);
BENCHMARK(BM_MallocShuffled);
BENCHMARK(BM_PoolLifo)->Threads(2);
BENCHMARK(BM_MallocLifo)->Threads(2);
BENCHMARK(BM_PoolShuffled)->Threads(2);
BENCHMARK(BM_MallocShuffled)->Threads(2);
