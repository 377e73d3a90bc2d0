#include "Engine3D/RenderDriver.h"

#include "SoftwareGLContext.h"

#include <benchmark/benchmark.h>

namespace
{
// 1,000 outermost push/pop pairs, each with one cached setter in between: the
// cost every size change, texture load and read-back pays for its bracket.
void BM_PushPopThousand(benchmark::State& state)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            engine3D::RenderDriver::push();
            engine3D::RenderDriver::setClearColor(float(i & 1), 0.0f, 0.0f, 1.0f);
            engine3D::RenderDriver::pop();
        }
    }
}
BENCHMARK(BM_PushPopThousand)->Unit(benchmark::kMillisecond);
} // namespace
