// Steady frames of the architecture scene allocate nothing. This program
// replaces the global allocation functions to count every allocation, which
// is why it is a test program of its own.
#include "CountedAllocation.h"

#include "ReferenceSceneFixture.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/RenderList.h"
#include "Engine3D/Renderable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// The render lists take their storage from malloc, past the counted
// operators: they are counted here.
std::atomic<size_t> listAllocations{0};

void* countedListAllocation(size_t bytes)
{
    listAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(bytes);
}

class ArchitectureSceneGL : public gltest::ReferenceSceneFixture
{
protected:
    void SetUp() override
    {
        ReferenceSceneFixture::SetUp();
        engine3D::RenderList<engine3D::Renderable>::allocate = &countedListAllocation;
        engine3D::RenderList<engine3D::DynamicStorage>::allocate = &countedListAllocation;
    }
    void TearDown() override
    {
        engine3D::RenderList<engine3D::Renderable>::allocate = &std::malloc;
        engine3D::RenderList<engine3D::DynamicStorage>::allocate = &std::malloc;
        ReferenceSceneFixture::TearDown();
    }
};

// After a few frames that size the lists, buffers and batches, a hundred
// more of the reference scene (render and copy) allocate nothing, in each
// of the paths a frame can take.
TEST_F(ArchitectureSceneGL, SteadyFramesAllocateNothing)
{
    using Options = gltest::ReferenceScene::Options;
    struct Case
    {
        const char* what;
        Options options;
    };
    const Case cases[] = {
        {"shadows, SAO, 4 samples", Options{true, 1, 4, true, false}},
        {"three shadow maps, CEL", Options{true, 3, 0, false, true}},
        {"straight", Options{false, 1, 0, false, false}},
    };
    const engine3D::ViewportRect rect{0, 0, gltest::ReferenceScene::kWidth, gltest::ReferenceScene::kHeight};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        reference->configure(c.options);
        for (int i = 0; i < 3; ++i)
        {
            reference->scene().render(rect);
            reference->scene().blit(rect);
        }
        const size_t before = testsupport::allocationCount.load();
        const size_t listsBefore = listAllocations.load();
        for (int i = 0; i < 100; ++i)
        {
            reference->scene().render(rect);
            reference->scene().blit(rect);
        }
        EXPECT_EQ(testsupport::allocationCount.load() - before, 0u);
        EXPECT_EQ(listAllocations.load() - listsBefore, 0u);
    }
}
} // namespace
