#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gltest
{
// Compares two RGBA pictures of width x height pixels, top row first, channel
// by channel: equal when no channel differs by more than tolerance (0: exact).
// On a difference, writes <name>-actual.png and <name>-difference.png (the
// absolute differences, opaque) into the working folder and says where.
::testing::AssertionResult samePixels(const std::vector<unsigned char>& actual,
                                      const std::vector<unsigned char>& expected, int width, int height,
                                      int tolerance, const std::string& name);

// A picture of width x height pixels of one colour.
std::vector<unsigned char> filledPixels(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a);
} // namespace gltest
