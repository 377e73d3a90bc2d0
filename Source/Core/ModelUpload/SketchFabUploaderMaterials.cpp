// The rewriting of the exported OBJ and MTL for the model-hosting service.
#include "Core/ModelUpload/SketchFabUploader.h"

#include "Platform/FileHelper.h"
#include "Utilities/ColorDistance.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Color = SketchFabUploader::Color;
using Material = SketchFabUploader::Material;

// Scenes with more materials than this have them merged down to it.
const size_t kMaxMaterials = 100;
// Cuts of the colour space: 2^4 = 16 clusters.
const int kClusterDepth = 4;
// 100 materials less the 16 clusters and white.
const int32_t kMaxKeptMaterials = 83;
const int kMaxRefinementPasses = 50;
const Color kWhite{255, 255, 255, 255};

const char* const kWallSuffix = "_Wall_Entity_Material";
const char* const kRoomSuffix = "_Room_Entity_Material";

// The material groups in the order in which the merge keeps materials.
enum EGroup
{
    eGroupTextureAlpha,
    eGroupWalls,
    eGroupRooms,
    eGroupTexture,
    eGroupColor,
    eGroupCount,
};

// Lines of the text on "\n", or on "\r" when that gives fewer than two.
std::vector<std::string> splitLines(const std::string& text, std::string& separator)
{
    separator = "\n";
    std::vector<std::string> lines = utilities::split(text, separator);
    if (lines.size() < 2)
    {
        separator = "\r";
        lines = utilities::split(text, separator);
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += lines[i];
    }
    return text;
}

// The texture line's prefix ("map_Kd " or "map_Ka "), or null for another line.
const char* textureLinePrefix(const std::string& line)
{
    if (utilities::startsWith(line, "map_Kd"))
        return "map_Kd ";
    if (utilities::startsWith(line, "map_Ka"))
        return "map_Ka ";
    return nullptr;
}

// A colour with its L*a*b* value, converted once.
struct Point
{
    Color color;
    utilities::LabColor lab;
};

Point pointOf(const Color& color)
{
    return {color, utilities::srgbToLab(color.red & 0xFF, color.green & 0xFF, color.blue & 0xFF)};
}

// The L*a*b* distance of the colours, with the opacity difference weighing
// 25 per 255.
float colorDistance(const Point& first, const Point& second)
{
    return utilities::labDistance(first.lab, second.lab)
           + static_cast<float>(std::abs(first.color.alpha - second.color.alpha)) * 0.09803922f;
}

// The index of the candidate nearest to the colour. The best distance is
// kept as a whole number, so a later candidate must beat it by its fraction:
// the earlier of two close candidates wins.
size_t nearestColor(const Point& point, const std::vector<Point>& candidates)
{
    size_t best = 0;
    int bestDistance = 10000000;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const float distance = colorDistance(point, candidates[i]);
        if (distance < static_cast<float>(bestDistance))
        {
            bestDistance = static_cast<int>(distance);
            best = i;
        }
    }
    return best;
}

enum ELabAxis
{
    eAxisL,
    eAxisA,
    eAxisB,
};

float labComponent(const utilities::LabColor& lab, ELabAxis axis)
{
    switch (axis)
    {
    case eAxisL:
        return lab.l;
    case eAxisA:
        return lab.a;
    case eAxisB:
        break;
    }
    return lab.b;
}

// Splits the points in two halves along the axis of largest relative span
// (a* and b* over their sRGB ranges, L* over 100) until the depth, giving
// 2^depth clusters, some possibly empty.
void medianCut(std::vector<Point> points, int depth, std::vector<std::vector<Point>>& clusters)
{
    if (depth == kClusterDepth)
    {
        clusters.push_back(std::move(points));
        return;
    }
    int minimum[3] = {100000, 100000, 100000};
    int maximum[3] = {-100000, -100000, -100000};
    for (const Point& point : points)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const int value = static_cast<int>(labComponent(point.lab, static_cast<ELabAxis>(axis)));
            minimum[axis] = std::min(minimum[axis], value);
            maximum[axis] = std::max(maximum[axis], value);
        }
    }
    const float spanL = static_cast<float>(maximum[eAxisL] - minimum[eAxisL]) / 100.0f;
    const float spanA = static_cast<float>(maximum[eAxisA] - minimum[eAxisA]) / 184.43886f;
    const float spanB = static_cast<float>(maximum[eAxisB] - minimum[eAxisB]) / 202.34616f;
    ELabAxis axis = eAxisL;
    if (spanA >= spanB && spanA >= spanL)
        axis = eAxisA;
    else if (spanB >= spanL)
        axis = eAxisB;
    std::stable_sort(points.begin(), points.end(), [axis](const Point& first, const Point& second) {
        return labComponent(first.lab, axis) < labComponent(second.lab, axis);
    });
    const auto middle = points.begin() + static_cast<std::ptrdiff_t>(points.size() / 2);
    medianCut(std::vector<Point>(points.begin(), middle), depth + 1, clusters);
    medianCut(std::vector<Point>(middle, points.end()), depth + 1, clusters);
}

// Median cut, then moves each colour to the nearest cluster mean until no
// colour moves (at most 50 passes). Gives the means of the last pass, one per
// cluster that held colours: an empty cluster has no mean and is dropped.
std::vector<Point> clusterMeans(const std::vector<Color>& colors)
{
    std::vector<Point> points;
    points.reserve(colors.size());
    for (const Color& color : colors)
        points.push_back(pointOf(color));
    std::vector<std::vector<Point>> clusters;
    medianCut(std::move(points), 0, clusters);

    std::vector<Point> means;
    for (int pass = 0; pass < kMaxRefinementPasses; ++pass)
    {
        means.clear();
        std::vector<std::vector<Point>> filled;
        for (std::vector<Point>& cluster : clusters)
        {
            if (cluster.empty())
                continue;
            int64_t red = 0;
            int64_t green = 0;
            int64_t blue = 0;
            for (const Point& point : cluster)
            {
                red += point.color.red;
                green += point.color.green;
                blue += point.color.blue;
            }
            const int64_t count = static_cast<int64_t>(cluster.size());
            means.push_back(pointOf({static_cast<int32_t>(red / count), static_cast<int32_t>(green / count),
                                     static_cast<int32_t>(blue / count), 255}));
            filled.push_back(std::move(cluster));
        }
        // Equal means are equally near, and the first of them wins, so the
        // later clusters of a repeated mean end empty and are dropped.
        clusters.assign(means.size(), std::vector<Point>());
        int moved = 0;
        for (size_t index = 0; index < filled.size(); ++index)
        {
            for (const Point& point : filled[index])
            {
                const size_t nearest = nearestColor(point, means);
                if (means[nearest].color != means[index].color)
                    ++moved;
                clusters[nearest].push_back(point);
            }
        }
        if (moved == 0)
            break;
    }
    return means;
}

// A plain-colour material for the colour, opaque unless its fourth
// component says otherwise.
Material generatedMaterial(const Color& color)
{
    Material material;
    material.name = utilities::format("fake_mat_%d_%d_%d_%d", color.red, color.green, color.blue, color.alpha);
    material.text = utilities::format("newmtl %s\nKd %f %f %f\nKs 0 0 0\nd %f\nillum 1", material.name.c_str(),
                                      color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                                      color.alpha / 255.0);
    material.color = color;
    return material;
}

// What phase one learns from the exported MTL.
struct MtlReading
{
    std::map<std::string, Material> all;
    std::vector<Material> groups[eGroupCount];
    // The plain textured materials of each texture, in file order.
    std::map<std::string, std::vector<Material>> textureLists;
    // Exported texture name -> catalogue name.
    std::map<std::string, std::string> textureMappings;
    // Texture lines (after mapping) that get an alpha map after them.
    std::map<std::string, std::string> alphaAdditions;
};

// The colour a material to merge is judged by: its texture's average colour
// (white when the colour table lacks it), or its own colour.
Color mergeColor(const Material& material, const std::map<std::string, Color>& textureColors)
{
    if (material.texture.empty())
        return material.color;
    const auto color = textureColors.find(material.texture);
    return color != textureColors.end() ? color->second : kWhite;
}

// Keeps the first materials in group order unchanged and replaces all others
// by plain materials: one per colour cluster of theirs, and white. The MTL is
// written first; the OBJ's material references then follow the replacements.
void mergeMaterials(const MtlReading& reading, const std::map<std::string, Color>& textureColors,
                    int32_t maxKept, const std::string& mtlPath, const std::string& objPath,
                    std::set<std::string>& textures)
{
    textures.clear();
    // A plain textured material after the first of its texture follows that first one.
    std::map<std::string, const Material*> duplicates;
    for (const auto& list : reading.textureLists)
        for (size_t i = 1; i < list.second.size(); ++i)
            duplicates[list.second[i].name] = &list.second[i];

    std::string output;
    std::map<std::string, const Material*> kept;
    std::map<std::string, const Material*> toMerge;
    for (const std::vector<Material>& group : reading.groups)
    {
        for (const Material& material : group)
        {
            if (static_cast<int32_t>(kept.size()) < maxKept)
            {
                output += "\n" + material.text;
                kept[material.name] = &material;
                if (!material.texture.empty())
                    textures.insert(material.texture);
            }
            else
                toMerge[material.name] = &material;
        }
    }

    // The distinct colours in first-seen order.
    std::vector<Color> colors;
    std::set<Color> seen;
    for (const auto& entry : toMerge)
    {
        const Color color = mergeColor(*entry.second, textureColors);
        if (seen.insert(color).second)
            colors.push_back(color);
    }
    std::vector<Point> means = clusterMeans(colors);
    means.push_back(pointOf(kWhite));
    std::map<Color, Material> generated;
    for (const Point& mean : means)
        generated[mean.color] = generatedMaterial(mean.color);
    std::vector<Point> generatedColors;
    std::vector<const Material*> generatedMaterials;
    for (const auto& entry : generated)
    {
        output += "\n" + entry.second.text + "\n";
        generatedColors.push_back(pointOf(entry.first));
        generatedMaterials.push_back(&entry.second);
    }
    if (!platform::FileHelper::writeFile(mtlPath, output))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant save file %s", mtlPath.c_str());
        return;
    }

    std::string obj;
    if (!platform::FileHelper::readFile(objPath, obj))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant load file %s", objPath.c_str());
        return;
    }
    std::string separator;
    std::vector<std::string> lines = splitLines(obj, separator);
    const std::string usemtl = "usemtl ";
    for (std::string& line : lines)
    {
        // Only the whole name after "usemtl " is replaced: a material named
        // "u" or "mtl" must not reach into the keyword.
        if (!utilities::startsWith(line, usemtl))
            continue;
        const std::string name = line.substr(usemtl.size());
        const auto found = reading.all.find(name);
        if (found == reading.all.end())
            continue; // not a material of the MTL: left as it is
        const Material& material = found->second;

        bool redirect = false;
        if (duplicates.count(name))
        {
            const auto list = reading.textureLists.find(material.texture);
            if (list == reading.textureLists.end())
                continue;
            const Material& first = list->second.front();
            if (first.name == name || !kept.count(first.name))
                redirect = true;
            else
                line = usemtl + first.name;
        }
        if (!redirect && !toMerge.count(name))
            continue;
        const Material* target = nullptr;
        if (material.texture.empty() && material.opacity < 1.0f)
            target = &generated.at(kWhite);
        else
            target = generatedMaterials[nearestColor(pointOf(mergeColor(material, textureColors)), generatedColors)];
        line = usemtl + target->name;
    }
    if (!platform::FileHelper::writeFile(objPath, joinLines(lines, separator)))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant save file %s", objPath.c_str());
}
} // namespace

void SketchFabUploader::rewriteObjAndMtl()
{
    mTextures.clear();
    std::string mtl;
    if (!platform::FileHelper::readFile(mMtlPath, mtl))
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error opening '%s' for Sketchfab", mMtlPath.c_str());
        return;
    }
    std::string separator;
    const std::vector<std::string> lines = splitLines(mtl, separator);

    MtlReading reading;
    Material current;
    bool inBlock = false;
    const auto closeBlock = [&]() {
        const auto alpha = mTextureAlpha.find(current.texture);
        if (!current.texture.empty() && alpha != mTextureAlpha.end() && alpha->second)
            reading.groups[eGroupTextureAlpha].push_back(current);
        else if (utilities::contains(current.name, kWallSuffix))
            reading.groups[eGroupWalls].push_back(current);
        else if (utilities::contains(current.name, kRoomSuffix))
            reading.groups[eGroupRooms].push_back(current);
        else if (!current.texture.empty())
        {
            std::vector<Material>& list = reading.textureLists[current.texture];
            if (list.empty())
                reading.groups[eGroupTexture].push_back(current);
            list.push_back(current);
        }
        else
            reading.groups[eGroupColor].push_back(current);
        if (!current.texture.empty())
            mTextures.insert(current.texture);
        reading.all[current.name] = current;
        current = Material();
        inBlock = false;
    };

    for (std::string line : lines)
    {
        if (utilities::startsWith(line, "newmtl"))
        {
            current.name = utilities::replaceAll(line, "newmtl ", "");
            inBlock = true;
        }
        else if (!inBlock)
            continue; // the exporter's header and what lies between blocks

        if (utilities::startsWith(line, "Kd "))
        {
            const std::vector<std::string> fields = utilities::split(utilities::replaceAll(line, "Kd ", ""), " ");
            if (fields.size() == 3)
            {
                current.color.red = static_cast<int32_t>(std::atof(fields[0].c_str()) * 255.0);
                current.color.green = static_cast<int32_t>(std::atof(fields[1].c_str()) * 255.0);
                current.color.blue = static_cast<int32_t>(std::atof(fields[2].c_str()) * 255.0);
            }
        }
        else if (const char* prefix = textureLinePrefix(line))
        {
            current.texture = utilities::replaceAll(line, prefix, "");
            const auto alias = mTextureAliases.find(current.texture);
            if (alias != mTextureAliases.end())
            {
                reading.textureMappings[current.texture] = alias->second;
                current.texture = alias->second;
                line = prefix + current.texture;
            }
            const auto alpha = mTextureAlpha.find(current.texture);
            const bool transparent = alpha != mTextureAlpha.end() ? alpha->second
                                                                  : utilities::fileExtension(current.texture) == "png";
            if (transparent)
            {
                current.text += "map_d " + current.texture + "\n";
                reading.alphaAdditions[line] = line + separator + "map_d " + current.texture;
            }
        }
        else if (utilities::startsWith(line, "d "))
            current.opacity = static_cast<float>(std::atof(utilities::replaceAll(line, "d ", "").c_str()));
        else if (line.empty())
            closeBlock();
        current.text += line + "\n";
    }
    // A last block that no blank line ends still holds a material.
    if (inBlock)
        closeBlock();

    if (reading.all.size() > kMaxMaterials)
    {
        mMaxKeptMaterials = kMaxKeptMaterials;
        mergeMaterials(reading, mTextureColors, mMaxKeptMaterials, mMtlPath, mObjPath, mTextures);
        return;
    }
    if (reading.textureMappings.empty() && reading.alphaAdditions.empty())
        return;

    // The file is read again and changed line by line: a texture is renamed
    // only where a texture line names it whole, so that a name holding
    // another ("stonewall.jpg" and "wall.jpg") is left alone.
    if (!platform::FileHelper::readFile(mMtlPath, mtl))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant load file %s", mMtlPath.c_str());
        return;
    }
    std::vector<std::string> rewritten = splitLines(mtl, separator);
    for (std::string& line : rewritten)
    {
        if (utilities::startsWith(line, "map_"))
        {
            const size_t space = line.find(' ');
            const auto mapping = space == std::string::npos ? reading.textureMappings.end()
                                                            : reading.textureMappings.find(line.substr(space + 1));
            if (mapping != reading.textureMappings.end())
                line = line.substr(0, space + 1) + mapping->second;
        }
        const auto addition = reading.alphaAdditions.find(line);
        if (addition != reading.alphaAdditions.end())
            line = addition->second;
    }
    if (!platform::FileHelper::writeFile(mMtlPath, joinLines(rewritten, separator)))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant save file %s", mMtlPath.c_str());
}
