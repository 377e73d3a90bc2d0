#pragma once

#include "Math/Ring2.h"
#include "Math/Segment2.h"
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
// "Polygon[(x,y),(x,y),...]": the points in text order; nothing is checked
// or cleaned (duplicates stay, the ring is neither closed nor reoriented).
Ring2<float> parsePolygon(std::string text);
// "Polygon[(x,y,z),(x,y,z),...]": the points in text order, unchecked.
std::vector<Vector3<float>> parsePolygon3(std::string text);
// "Segment[(x,y),(x,y)]": start, then end; zeros for what does not scan.
Segment2<float> parseSegment2(std::string text);
// "Segment[(x,y,z),(x,y,z)]": start, then end; zeros for what does not scan.
Segment3<float> parseSegment3(std::string text);
// "Line[(x,y),(x,y)]": the origin is the first point, the direction the
// second minus the first; zeros for what does not scan.
Line2<float> parseLine(std::string text);

// prefix + " " (without a prefix, nothing) + "Execute[{" + one quoted
// "Segment[(x,y,z),(x,y,z)]" per segment, nine decimals, separated by ","
// + "}]".
std::string segmentsToExecuteCommand(const std::vector<Segment3<float>>& segments, const std::string& prefix);

// "Execute[{" + one quoted "Polygon[(x,y,z),(x,y,z),(x,y,z)]" per complete
// triple of points, separated by "," + "}]"; six decimals. A trailing
// incomplete triple is left out.
std::string trianglesToExecuteCommand(const std::vector<Vector3<float>>& points);
// The same command with x and y only, logged at INFO after the prefix.
void printTriangles2D(const std::vector<Vector3<float>>& points, const std::string& prefix);
} // namespace math
