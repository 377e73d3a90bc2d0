#pragma once

#include "Math/Segment2.h"
#include "Math/Vector3.h"

#include <cmath>
#include <vector>

namespace testing_support
{
// Segment chaining as first written: after every attach the remaining
// segments are scanned again from the first. Quadratic, but plainly right:
// the reference for the tests of math::chainSegments and the baseline of its
// benchmark.
inline void chainByRescanning(std::vector<math::Segment3<float>> work,
                              std::vector<std::vector<math::Vector3<float>>>& out)
{
    using V3 = math::Vector3<float>;
    auto near = [](const V3& a, const V3& b) {
        return std::abs(a.x - b.x) <= 1e-5f && std::abs(a.y - b.y) <= 1e-5f && std::abs(a.z - b.z) <= 1e-5f;
    };
    while (!work.empty())
    {
        std::vector<V3> line = {work.front().start, work.front().end};
        work.erase(work.begin());
        bool attached = true;
        while (attached)
        {
            attached = false;
            for (size_t i = 0; i < work.size(); ++i)
            {
                const math::Segment3<float>& s = work[i];
                if (near(line.back(), s.start))
                    line.push_back(s.end);
                else if (near(line.back(), s.end))
                    line.push_back(s.start);
                else if (near(line.front(), s.start))
                    line.insert(line.begin(), s.end);
                else if (near(line.front(), s.end))
                    line.insert(line.begin(), s.start);
                else
                    continue;
                work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
                attached = true;
                break;
            }
        }
        out.push_back(line);
    }
}
} // namespace testing_support
