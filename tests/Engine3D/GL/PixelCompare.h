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

// Compares a rendered picture with a reviewed golden one, allowing for the
// small differences of edges and multisampling: equal enough when at least
// 99.9 % of the pixels differ by at most 2 in every channel, no channel
// differs by more than 32 and the mean channel difference stays below 0.5.
// On a failure, writes <name>-actual.png and <name>-difference.png as
// samePixels does.
::testing::AssertionResult closeToGolden(const std::vector<unsigned char>& actual,
                                         const std::vector<unsigned char>& golden, int width, int height,
                                         const std::string& name);

// Reads a PNG into RGBA pixels, top row first; false when it cannot.
bool readPicture(const std::string& path, std::vector<unsigned char>& pixels, int& width, int& height);
// Writes RGBA pixels, top row first, as a PNG; false when it cannot.
bool writePicture(const std::string& path, const std::vector<unsigned char>& pixels, int width, int height);

// A picture of width x height pixels of one colour.
std::vector<unsigned char> filledPixels(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a);
} // namespace gltest
