#pragma once

#include "Math/Vector2.h"
#include "Math/Vector3.h"

#include <string>
#include <vector>

// Text forms of geometry for debugging: the bracketed commands of a geometry
// viewer (Polygon[...], Segment[...], Execute[{...}]) so that a dump can be
// pasted there and seen, and the readers that take recorded shapes back.
//
// The readers accept the forms the writers produce: numbers as strtof reads
// them (leading blanks, sign, decimals, exponent), each point "(x,y)" or
// "(x,y,z)" followed by one separator character. A text that does not follow
// the form ends the reading where it stops scanning, with a WARNING log line;
// what was read before is returned. They never throw, and each step consumes
// text, so they end on any input.
namespace math
{
// "(x,y)"; (0, 0) when the text does not scan.
Vector2<float> parseVector2(std::string text);
// "(x,y,z)"; (0, 0, 0) when the text does not scan.
Vector3<float> parseVector3(std::string text);
// "Polygon[(x,y,z),(x,y,z),...]": the points in text order, unchecked.
std::vector<Vector3<float>> parsePolygon3(std::string text);

// "Execute[{" + one quoted "Polygon[(x,y,z),(x,y,z),(x,y,z)]" per complete
// triple of points, separated by "," + "}]"; six decimals. A trailing
// incomplete triple is left out.
std::string trianglesToExecuteCommand(const std::vector<Vector3<float>>& points);
// The same command with x and y only, logged at INFO after the prefix.
void printTriangles2D(const std::vector<Vector3<float>>& points, const std::string& prefix);
} // namespace math
