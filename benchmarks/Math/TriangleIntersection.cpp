// Nanoseconds per pair for the triangle tests on separated, crossing and coplanar
// pairs and on an even mix of the three.
#include "Math/TriTriIntersectionTest3d.h"
#include "Math/TriTriOverlapTest2d.h"
#include "Math/TriTriOverlapTest3d.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <utility>
#include <vector>

namespace
{
using Point3 = std::array<double, 3>;
using Triangle3 = std::array<Point3, 3>;
using Pair3 = std::pair<Triangle3, Triangle3>;
using Point2 = std::array<double, 2>;
using Triangle2 = std::array<Point2, 3>;
using Pair2 = std::pair<Triangle2, Triangle2>;

// The values of the first three kinds must stay consecutive from 0, because pairsInSpaceFor loops
// from kSeparated to kCoplanar and casts the index back. kMix stays outside that range.
enum Kind
{
    kSeparated = 0,
    kCrossing = 1,
    kCoplanar = 2,
    kMix = 3,
};

constexpr int kPairsPerKind = 4096;

// Adapts a pair to the pointer interface of the intersection test. The two points it writes to
// source and target are dropped; the caller gets the return value and the coplanar flag, which is
// zeroed before the call.
int intersect(const Pair3& pair, int& coplanar)
{
    const Triangle3& a = pair.first;
    const Triangle3& b = pair.second;
    double source[3];
    double target[3];
    coplanar = 0;
    return math::triTriIntersectionTest3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                          b[2].data(), &coplanar, source, target);
}

// Pairs of triangles in the unit cube, sorted by what the intersection test makes
// of them; coplanar pairs lie in one coordinate plane so that their distances are
// exactly zero.
std::vector<Pair3> pairsInSpace(Kind kind)
{
    // The fixed seed gives each call the same triangle stream, so both 3D tests are timed on
    // identical pairs of a kind.
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto triangle = [&]() {
        Triangle3 t;
        for (Point3& p : t)
        {
            p = {unit(engine), unit(engine), unit(engine)};
        }
        return t;
    };
    std::vector<Pair3> pairs;
    while (int(pairs.size()) < kPairsPerKind)
    {
        Pair3 pair{triangle(), triangle()};
        if (kind == kCoplanar)
        {
            // The axis cycles through 0, 1 and 2 as the list grows, so the flattened pairs are
            // spread over the three coordinate planes. Both triangles share one level, but whether
            // they overlap is left to chance.
            const int axis = int(pairs.size() % 3);
            const double level = unit(engine);
            for (Triangle3* t : {&pair.first, &pair.second})
            {
                for (Point3& p : *t)
                {
                    p[axis] = level;
                }
            }
            pairs.push_back(pair);
            continue;
        }
        int coplanar = 0;
        const int result = intersect(pair, coplanar);
        // Rejection sampling: a random pair is kept only if the test itself reports the wanted
        // result, 1 for crossing and 0 otherwise, without the coplanar flag. kMix would be treated
        // like kSeparated here, so it has to go through pairsInSpaceFor.
        if (coplanar == 0 && result == (kind == kCrossing ? 1 : 0))
        {
            pairs.push_back(pair);
        }
    }
    return pairs;
}

std::vector<Pair3> pairsInSpaceFor(Kind kind)
{
    if (kind != kMix)
    {
        return pairsInSpace(kind);
    }
    std::vector<Pair3> mix;
    for (int k = kSeparated; k <= kCoplanar; ++k)
    {
        const std::vector<Pair3> part = pairsInSpace(Kind(k));
        // 4096 / 3 rounds down to 1365, so the mix holds 4095 pairs, one fewer than the other
        // lists.
        mix.insert(mix.end(), part.begin(), part.begin() + kPairsPerKind / 3);
    }
    // Without the shuffle the kinds would run as three uniform blocks instead of alternating
    // irregularly.
    std::shuffle(mix.begin(), mix.end(), std::mt19937(9));
    return mix;
}

// These pairs are not sorted by outcome: overlapping and disjoint triangles stay in whatever
// proportion the fixed seed yields.
std::vector<Pair2> planarPairs()
{
    std::mt19937 engine(8);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Pair2> pairs(kPairsPerKind);
    for (Pair2& pair : pairs)
    {
        for (Triangle2* t : {&pair.first, &pair.second})
        {
            for (Point2& p : *t)
            {
                p = {unit(engine), unit(engine)};
            }
        }
    }
    return pairs;
}

// Takes the real list size, since the mix is shorter than kPairsPerKind. For example, 1000
// iterations over 4096 pairs in 0.1 s are 4,096,000 pairs, or about 24.4 ns each.
void setPerPairCounter(benchmark::State& state, std::size_t pairs)
{
    // Pairs per second, inverted: printed as the time per pair ("18.4ns").
    state.counters["per_pair"] = benchmark::Counter(double(state.iterations()) * double(pairs),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The pairs are built before the timed loop, so the rejection sampling does not count. Summing the
// results and passing the sum to DoNotOptimize keeps the compiler from dropping the calls.
void overlapTest3d(benchmark::State& state, Kind kind)
{
    const std::vector<Pair3> pairs = pairsInSpaceFor(kind);
    for (auto _ : state)
    {
        int hits = 0;
        for (const Pair3& pair : pairs)
        {
            const Triangle3& a = pair.first;
            const Triangle3& b = pair.second;
            hits += math::triTriOverlapTest3d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                              b[2].data());
        }
        benchmark::DoNotOptimize(hits);
    }
    setPerPairCounter(state, pairs.size());
}

// Runs on the same lists as overlapTest3d, so the two times can be compared kind by kind; this one
// also includes computing the coplanar flag and the two points.
void intersectionTest3d(benchmark::State& state, Kind kind)
{
    const std::vector<Pair3> pairs = pairsInSpaceFor(kind);
    for (auto _ : state)
    {
        int hits = 0;
        for (const Pair3& pair : pairs)
        {
            int coplanar = 0;
            hits += intersect(pair, coplanar);
        }
        benchmark::DoNotOptimize(hits);
    }
    setPerPairCounter(state, pairs.size());
}

void overlapTest2d(benchmark::State& state)
{
    const std::vector<Pair2> pairs = planarPairs();
    for (auto _ : state)
    {
        int hits = 0;
        for (const Pair2& pair : pairs)
        {
            const Triangle2& a = pair.first;
            const Triangle2& b = pair.second;
            hits += math::triTriOverlapTest2d(a[0].data(), a[1].data(), a[2].data(), b[0].data(), b[1].data(),
                                              b[2].data());
        }
        benchmark::DoNotOptimize(hits);
    }
    setPerPairCounter(state, pairs.size());
}

} // namespace

// The second argument becomes the suffix of the benchmark's name, as in overlapTest3d/separated,
// and the third is passed on as kind.
BENCHMARK_CAPTURE(overlapTest3d, separated, kSeparated);
BENCHMARK_CAPTURE(overlapTest3d, crossing, kCrossing);
BENCHMARK_CAPTURE(overlapTest3d, coplanar, kCoplanar);
BENCHMARK_CAPTURE(overlapTest3d, mix, kMix);
BENCHMARK_CAPTURE(intersectionTest3d, separated, kSeparated);
BENCHMARK_CAPTURE(intersectionTest3d, crossing, kCrossing);
BENCHMARK_CAPTURE(intersectionTest3d, coplanar, kCoplanar);
BENCHMARK_CAPTURE(intersectionTest3d, mix, kMix);
BENCHMARK(overlapTest2d);
