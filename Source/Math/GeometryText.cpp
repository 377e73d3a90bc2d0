#include "Math/GeometryText.h"

#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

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
    bool rest(const char* expected) const { return mText.compare(mPos, std::string::npos, expected) == 0; }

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
        size_t pos = mPos;
        while (pos < mText.size() && std::isspace(static_cast<unsigned char>(mText[pos])))
            ++pos;
        if (pos >= mText.size())
            return false;
        const char* begin = mText.c_str() + pos;
        char* end = nullptr;
        const float read = std::strtof(begin, &end);
        if (end == begin)
            return false;
        value = read;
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
        const size_t start = mPos;
        bool ok = literal("(");
        for (int i = 0; ok && i < count; ++i)
            ok = (i == 0 || literal(",")) && number(values[i]);
        ok = ok && literal(")") && character(follow);
        if (!ok)
            mPos = start;
        return ok;
    }

private:
    const std::string& mText;
    size_t mPos = 0;
};

void reportMalformed(const char* reader, const std::string& text, size_t position)
{
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "[%s] text does not scan at offset %zu: \"%.64s\"", reader,
                   position, text.c_str() + position);
}

// Reads prefix, then points of count coordinates until the character after
// a point is ']' or the rest of the text is exactly "]". False, with a log
// line, when the text stops scanning first; the points read so far were
// handed to add.
bool readPointList(const std::string& text, const char* reader, const char* prefix, int count,
                   const std::function<void(const float*)>& add)
{
    TextScanner scanner(text);
    if (!scanner.literal(prefix))
    {
        reportMalformed(reader, text, 0);
        return false;
    }
    float values[3] = {0.0f, 0.0f, 0.0f};
    char follow = 0;
    while (!scanner.rest("]"))
    {
        if (!scanner.point(values, count, follow))
        {
            reportMalformed(reader, text, scanner.position());
            return false;
        }
        add(values);
        if (follow == ']')
            break;
    }
    return true;
}

// A single point "(v0,v1[,v2])"; zeros when it does not scan.
void readSinglePoint(const std::string& text, const char* reader, float* values, int count)
{
    TextScanner scanner(text);
    bool ok = scanner.literal("(");
    for (int i = 0; ok && i < count; ++i)
        ok = (i == 0 || scanner.literal(",")) && scanner.number(values[i]);
    ok = ok && scanner.literal(")");
    if (!ok)
    {
        reportMalformed(reader, text, scanner.position());
        std::fill(values, values + count, 0.0f);
    }
}

// "Execute[{" + the pieces of every complete triple, separated by "," + "}]".
std::string executeTriangles(const std::vector<Vector3<float>>& points,
                             const std::function<std::string(const Vector3<float>*)>& piece)
{
    std::string command = "Execute[{";
    for (size_t i = 0; i + 2 < points.size(); i += 3)
    {
        if (i > 0)
            command += ",";
        command += piece(&points[i]);
    }
    command += "}]";
    return command;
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
        return utilities::format("\"Polygon[(%f,%f,%f),(%f,%f,%f),(%f,%f,%f)]\"", static_cast<double>(t[0].x),
                                 static_cast<double>(t[0].y), static_cast<double>(t[0].z), static_cast<double>(t[1].x),
                                 static_cast<double>(t[1].y), static_cast<double>(t[1].z), static_cast<double>(t[2].x),
                                 static_cast<double>(t[2].y), static_cast<double>(t[2].z));
    });
}

void printTriangles2D(const std::vector<Vector3<float>>& points, const std::string& prefix)
{
    const std::string command = executeTriangles(points, [](const Vector3<float>* t) {
        return utilities::format("\"Polygon[(%f,%f),(%f,%f),(%f,%f)]\"", static_cast<double>(t[0].x),
                                 static_cast<double>(t[0].y), static_cast<double>(t[1].x), static_cast<double>(t[1].y),
                                 static_cast<double>(t[2].x), static_cast<double>(t[2].y));
    });
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s %s\n", prefix.c_str(), command.c_str());
}
} // namespace math
