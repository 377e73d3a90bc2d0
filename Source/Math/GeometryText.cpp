/*
 * Converts points, segments, lines and rings to and from command text such as
 * "Polygon[(0,0),(1,0)]". The parsers run a TextScanner through one of three shared readers, which
 * log a warning when the text does not scan and leave zeros or the points read so far. The writers
 * build their text through joined, and the print functions send it to the log. The text members of
 * the ring and polygon templates are defined here too, and the instantiations at the end make them
 * available to other sources.
 */
#include "Math/GeometryText.h"

#include "Math/Polygon.h"
#include "Math/Ring3.h"

#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace math
{
namespace
{
// Walks a text the way the scan patterns "(%f,%f)%c" read it, but every step
// reports whether it matched: a failed scan must not leave an unset count
// behind to be used as an offset.
class TextScanner
{
public:
    explicit TextScanner(const std::string& text) : mText(text) {}

    size_t position() const { return mPos; }
    // Compares the whole remainder, so further text after the expected characters makes it false.
    bool rest(const char* expected) const { return mText.compare(mPos, std::string::npos, expected) == 0; }

    // Moves on only when all of expected is there; a remainder that is too short compares unequal.
    bool literal(const char* expected)
    {
        const size_t length = std::strlen(expected);
        if (mText.compare(mPos, length, expected) != 0)
            return false;
        mPos += length;
        return true;
    }

    // Leading white space, then a number as strtof reads it.
    bool number(float& value)
    {
        // Works on a copy of the position, so a failed read does not consume the white space.
        size_t pos = mPos;
        while (pos < mText.size() && std::isspace(static_cast<unsigned char>(mText[pos])))
            ++pos;
        // Stops here when nothing but white space is left.
        if (pos >= mText.size())
            return false;
        const char* begin = mText.c_str() + pos;
        char* end = nullptr;
        // Accepts whatever strtof does, including exponents, "inf" and "nan", and uses the decimal
        // point of the current C locale.
        const float read = std::strtof(begin, &end);
        if (end == begin)
            return false;
        value = read;
        // For "  -2.5,3" read from offset 0, pos is 2 and four characters are used, which leaves
        // the position at 6, on the comma.
        mPos = pos + static_cast<size_t>(end - begin);
        return true;
    }

    bool character(char& c)
    {
        if (mPos >= mText.size())
            return false;
        c = mText[mPos++];
        return true;
    }

    // "(v0,v1[,v2])" and the character after it. Nothing is consumed when the
    // point does not scan whole.
    bool point(float* values, int count, char& follow)
    {
        // Rewinding on failure makes the logged offset the start of the bad point. The values are
        // not restored: "(1,x)" leaves 1 in values[0], so callers use them only after success.
        const size_t start = mPos;
        bool ok = literal("(");
        // The chain stops at the first mismatch. White space is skipped before a number but not
        // before a bracket or comma.
        for (int i = 0; ok && i < count; ++i)
            ok = (i == 0 || literal(",")) && number(values[i]);
        ok = ok && literal(")") && character(follow);
        if (!ok)
            mPos = start;
        return ok;
    }

private:
    // Refers to the caller's string, which must outlive the scanner.
    const std::string& mText;
    // Stays within 0 to mText.size(); std::string::compare throws for a start beyond the size.
    size_t mPos = 0;
};

void reportMalformed(const char* reader, const std::string& text, size_t position)
{
    // Quotes at most 64 characters from the offset on, so a long text does not flood the log.
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "[%s] text does not scan at offset %zu: \"%.64s\"", reader,
                   position, text.c_str() + position);
}

// Reads prefix, then points of count coordinates until the character after
// a point is ']' or the rest of the text is exactly "]". A text that stops
// scanning first ends the reading with a log line; the points read so far
// were handed to add.
template <typename Add>
void readPointList(const std::string& text, const char* reader, const char* prefix, int count, const Add& add)
{
    TextScanner scanner(text);
    if (!scanner.literal(prefix))
    {
        reportMalformed(reader, text, 0);
        return;
    }
    // Room for three coordinates, so count must not exceed 3. The buffer is reused for each point,
    // so add has to copy what it needs.
    float values[3] = {0.0f, 0.0f, 0.0f};
    char follow = 0;
    // Ends an empty list "Polygon[]" at once and also accepts a separator before the closing
    // bracket. In "Polygon[(1,2),(3,4)]" the first point is followed by ',' and the second by ']',
    // which ends the loop; text after that is not looked at.
    while (!scanner.rest("]"))
    {
        // The character after a point is required, so a text cut off right behind ")" loses that
        // last point. A space after the separating comma also stops the reading, since a point
        // must begin with "(".
        if (!scanner.point(values, count, follow))
        {
            reportMalformed(reader, text, scanner.position());
            return;
        }
        add(values);
        if (follow == ']')
            break;
    }
}

// prefix and two points "(v0,v1[,v2])", each followed by a character that
// is read and ignored. What does not scan stays zero.
void readTwoPoints(const std::string& text, const char* reader, const char* prefix, int count, float* first,
                   float* second)
{
    // Both points are set before any scanning, so callers may pass uninitialised arrays.
    std::fill(first, first + count, 0.0f);
    std::fill(second, second + count, 0.0f);
    TextScanner scanner(text);
    float values[3] = {0.0f, 0.0f, 0.0f};
    char follow = 0;
    if (!scanner.literal(prefix) || !scanner.point(values, count, follow))
    {
        reportMalformed(reader, text, scanner.position());
        return;
    }
    // Copied only once the point has scanned whole, so first never holds half a point. If the
    // second point fails, the first is still kept.
    std::copy(values, values + count, first);
    if (!scanner.point(values, count, follow))
    {
        reportMalformed(reader, text, scanner.position());
        return;
    }
    std::copy(values, values + count, second);
}

// A single point "(v0,v1[,v2])"; zeros when it does not scan.
void readSinglePoint(const std::string& text, const char* reader, float* values, int count)
{
    TextScanner scanner(text);
    // Unlike TextScanner::point, needs no character after the ")" and ignores any text there. It
    // does not rewind either, so the logged offset is where the scan stopped.
    bool ok = scanner.literal("(");
    for (int i = 0; ok && i < count; ++i)
        ok = (i == 0 || scanner.literal(",")) && scanner.number(values[i]);
    ok = ok && scanner.literal(")");
    if (!ok)
    {
        reportMalformed(reader, text, scanner.position());
        // Clears coordinates read before the failure, so the result is either the whole point or
        // zeros.
        std::fill(values, values + count, 0.0f);
    }
}

// open + piece(0) + "," + ... + piece(count - 1) + close.
template <typename Piece>
std::string joined(std::string open, size_t count, const Piece& piece, const char* close)
{
    // The by-value open serves as the buffer that the pieces are added to; a count of 0 gives just
    // open + close.
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            open += ",";
        open += piece(i);
    }
    return open + close;
}

// "Execute[{" + the pieces of every complete triple, separated by "," + "}]".
template <typename Piece>
std::string executeTriangles(const std::vector<Vector3<float>>& points, const Piece& piece)
{
    // Integer division drops an incomplete triple: 7 points give 2 triangles.
    return joined("Execute[{", points.size() / 3, [&](size_t i) { return piece(&points[3 * i]); }, "}]");
}

// "{}" without points, otherwise "Polygon[" + the points + "]".
template <typename Points, typename Piece>
std::string polygonCommand(const Points& points, const Piece& piece)
{
    // parsePolygon does not recognise "{}": it logs a warning and returns an empty ring.
    if (points.empty())
        return "{}";
    return joined("Polygon[", points.size(), [&](size_t i) { return piece(points[i]); }, "]");
}
} // namespace

Vector2<float> parseVector2(std::string text)
{
    float values[2] = {0.0f, 0.0f};
    readSinglePoint(text, "parseVector2", values, 2);
    return Vector2<float>(values[0], values[1]);
}

Vector3<float> parseVector3(std::string text)
{
    float values[3] = {0.0f, 0.0f, 0.0f};
    readSinglePoint(text, "parseVector3", values, 3);
    return Vector3<float>(values[0], values[1], values[2]);
}

Ring2<float> parsePolygon(std::string text)
{
    Ring2<float> ring;
    readPointList(text, "parsePolygon", "Polygon[", 2, [&ring](const float* v) { ring.emplace_back(v[0], v[1]); });
    return ring;
}

Segment2<float> parseSegment2(std::string text)
{
    float start[2];
    float end[2];
    readTwoPoints(text, "parseSegment2", "Segment[", 2, start, end);
    return Segment2<float>(Vector2<float>(start), Vector2<float>(end));
}

Segment3<float> parseSegment3(std::string text)
{
    float start[3];
    float end[3];
    readTwoPoints(text, "parseSegment3", "Segment[", 3, start, end);
    return Segment3<float>(Vector3<float>(start), Vector3<float>(end));
}

Line2<float> parseLine(std::string text)
{
    float first[2];
    float second[2];
    readTwoPoints(text, "parseLine", "Line[", 2, first, second);
    Line2<float> line;
    line.origin = Vector2<float>(first);
    // The difference of the two points, not a unit vector: "Line[(1,2),(4,6)]" gives origin (1,2)
    // and direction (3,4). Equal points, or a text whose first point fails, give a zero direction.
    line.direction = Vector2<float>(second) - line.origin;
    return line;
}

std::vector<Vector3<float>> parsePolygon3(std::string text)
{
    std::vector<Vector3<float>> points;
    readPointList(text, "parsePolygon3", "Polygon[", 3,
                  [&points](const float* v) { points.emplace_back(v[0], v[1], v[2]); });
    return points;
}

std::string trianglesToExecuteCommand(const std::vector<Vector3<float>>& points)
{
    return executeTriangles(points, [](const Vector3<float>* t) {
        // The quotation marks belong to the output, one quoted command per triangle. %f keeps six
        // decimals, so smaller differences are lost.
        return utilities::format("\"Polygon[(%f,%f,%f),(%f,%f,%f),(%f,%f,%f)]\"", static_cast<double>(t[0].x),
                                 static_cast<double>(t[0].y), static_cast<double>(t[0].z), static_cast<double>(t[1].x),
                                 static_cast<double>(t[1].y), static_cast<double>(t[1].z), static_cast<double>(t[2].x),
                                 static_cast<double>(t[2].y), static_cast<double>(t[2].z));
    });
}

std::string segmentsToExecuteCommand(const std::vector<Segment3<float>>& segments, const std::string& prefix)
{
    // The separating space is added only when there is a prefix.
    const std::string open = (prefix.empty() ? std::string() : prefix + " ") + "Execute[{";
    return joined(open, segments.size(), [&segments](size_t i) {
        const Segment3<float>& s = segments[i];
        return utilities::format("\"Segment[(%.9f,%.9f,%.9f),(%.9f,%.9f,%.9f)]\"", static_cast<double>(s.start.x),
                                 static_cast<double>(s.start.y), static_cast<double>(s.start.z),
                                 static_cast<double>(s.end.x), static_cast<double>(s.end.y),
                                 static_cast<double>(s.end.z));
    }, "}]");
}

void printTriangles2D(const std::vector<Vector3<float>>& points, const std::string& prefix)
{
    // Projects onto the xy-plane by leaving out z, so a triangle standing upright comes out as a
    // line.
    const std::string command = executeTriangles(points, [](const Vector3<float>* t) {
        return utilities::format("\"Polygon[(%f,%f),(%f,%f),(%f,%f)]\"", static_cast<double>(t[0].x),
                                 static_cast<double>(t[0].y), static_cast<double>(t[1].x), static_cast<double>(t[1].y),
                                 static_cast<double>(t[2].x), static_cast<double>(t[2].y));
    });
    // The texts are passed as arguments and not as the format, so a percent sign in the prefix is
    // printed as it stands.
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s %s\n", prefix.c_str(), command.c_str());
}

template <typename T>
std::string Ring2<T>::toPolygonCommand() const
{
    // Sixty-four decimals write every float exactly, so the text reads back
    // bit for bit.
    return polygonCommand(*this, [](const Vector2<T>& p) {
        return utilities::format("(%.64f,%.64f)", static_cast<double>(p.x), static_cast<double>(p.y));
    });
}

template <typename T>
void Ring2<T>::print(const std::string& prefix) const
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s %s\n", prefix.c_str(), toPolygonCommand().c_str());
}

template <typename T>
std::string Ring3<T>::toString() const
{
    // Nine decimals, so unlike the ring in the plane, small coordinates may not read back exactly.
    return polygonCommand(*this, [](const Vector3<T>& p) {
        return utilities::format("(%.9f,%.9f,%.9f)", static_cast<double>(p.x), static_cast<double>(p.y),
                                 static_cast<double>(p.z));
    });
}

template <typename Ring>
std::string Polygon<Ring>::toString(const std::string& indent) const
{
    // Every ring gets its own line, two spaces deeper than indent; the "Holes:" heading appears
    // even when there are none.
    std::string text = indent + "Contour:\n" + indent + "  " + outer.toPolygonCommand() + "\n" + indent + "Holes:\n";
    for (const Ring& hole : inners)
        text += indent + "  " + hole.toPolygonCommand() + "\n";
    return text;
}

template <typename PolygonType>
std::string MultiPolygon<PolygonType>::toString(const std::string& name) const
{
    std::string text = name + " :\n";
    for (const PolygonType& polygon : *this)
        text += polygon.toString(std::string());
    return text;
}

template <typename PolygonType>
void MultiPolygon<PolygonType>::print(const std::string& name) const
{
    // Sends the whole text, line breaks included, as a single log entry.
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s", toString(name).c_str());
}

// The template bodies exist only in this source, so using these members with another element type
// needs a line here, or the link fails.
template std::string Ring2<float>::toPolygonCommand() const;
template void Ring2<float>::print(const std::string& prefix) const;
template std::string Ring3<float>::toString() const;
template std::string Polygon2::toString(const std::string& indent) const;
template std::string MultiPolygon2::toString(const std::string& name) const;
template void MultiPolygon2::print(const std::string& name) const;
} // namespace math
