/*
 * Rewrites the pictures and materials in a project's archive and tidies the model that uses them.
 * Both jobs read the entries into memory, let an edit function change the list, and write the
 * archive back only when that function reports a change. Converting turns older pictures into WebP
 * and then sorts loose ones into folders. Cleaning first removes degenerate node lists from the
 * open site, then drops materials that neither the model nor the favourites use. The open site
 * decides what is in use, so the project to clean has to be the one it shows.
 */
#include "Core/Application/Application.h"

#include "Architecture/Architecture.h"
#include "Architecture/ControlPoint.h"
#include "Architecture/Environment.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/Project.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Engine3D/MaterialOverlaySuffix.h"
#include "Engine3D/engine3D.pb.h"
#include "Platform/FileHelper.h"
#include "Platform/Logger.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core
{
namespace
{
using platform::FileHelper;

constexpr int kWebpQuality = 80;

// The decoded rows come bottom row first; textures are stored upright, top
// row first, as the imported ones are.
std::vector<unsigned char> uprightRows(const unsigned char* pixels, int height, int bytesPerLine)
{
    // The sizes are widened before they are multiplied, so a large picture does not overflow int.
    std::vector<unsigned char> rows(static_cast<size_t>(height) * static_cast<size_t>(bytesPerLine));
    // Row y comes from row height - 1 - y: with three rows, the first one written is row 2 of the
    // source.
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + static_cast<size_t>(y) * bytesPerLine,
                    pixels + static_cast<size_t>(height - 1 - y) * bytesPerLine, static_cast<size_t>(bytesPerLine));
    return rows;
}

// The picture entry as WebP bytes; false when it does not decode or encode.
bool encodePictureAsWebp(const std::string& name, const std::string& bytes, std::vector<char>& webp,
                         bool& decoded)
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // The unique_ptr takes over the decoded buffer and frees it with delete[] on every return.
    const std::unique_ptr<unsigned char[]> pixels(FileHelper::loadImage(name, bytes, width, height, hasAlpha));
    // Tells the caller the two failures apart: convertPictures logs a picture that decodes but
    // does not encode, and silently passes over one that does not decode.
    decoded = pixels != nullptr;
    if (!decoded)
        return false;
    // RGB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16. RGBA
    // rows are such a multiple already.
    const int bytesPerLine = hasAlpha ? width * 4 : (width * 3 + 3) / 4 * 4;
    const std::vector<unsigned char> rows = uprightRows(pixels.get(), height, bytesPerLine);
    return FileHelper::encodeImage(rows.data(), width, height, bytesPerLine, "webp", webp, width, height,
                                   hasAlpha ? FileHelper::ePixelTypeRgba : FileHelper::ePixelTypeRgb, false,
                                   kWebpQuality);
}

// Every non-empty texture slot of the material names the texture; false,
// with the text untouched, when it is no material.
bool renameMaterialTextures(std::string& material, const std::string& texture)
{
    proto::engine3D::Material message;
    // The partial calls, here and when writing, accept a message whose required fields are not all
    // set, so such a material does not count as unreadable.
    if (!message.ParsePartialFromString(material))
        return false;
    for (proto::engine3D::MaterialUniforms& uniforms : *message.mutable_uniforms())
        for (proto::engine3D::TextureSlot& slot : *uniforms.mutable_texture_slots())
            if (!slot.texture_name().empty())
                slot.set_texture_name(texture);
    // Written to a string of its own, so a failure leaves the caller's text as it was.
    std::string written;
    if (!message.SerializePartialToString(&written))
        return false;
    material = written;
    return true;
}

using Entries = std::vector<FileHelper::ArchiveEntry>;

// The iterator does not survive an insertion into or an erase from the list, so look the entry up
// again after either.
Entries::iterator findEntry(Entries& entries, const std::string& name)
{
    return std::find_if(entries.begin(), entries.end(),
                        [&name](const FileHelper::ArchiveEntry& entry) { return entry.name == name; });
}

bool isOlderPicture(const std::string& name)
{
    const std::string extensions = utilities::fileExtensions(name);
    return extensions == "png" || extensions == "jpg" || extensions == "jpeg";
}

bool isLooseWebpPicture(const std::string& name)
{
    // The folder names are searched for anywhere in the entry name, not just at its start.
    return utilities::fileExtensions(name) == "webp" && name.find("Plans/") == std::string::npos &&
           name.find("Textures/") == std::string::npos;
}

// The older layouts' pictures ("png", "jpg", "jpeg") become WebP entries. A
// texture is converted only together with its material, whose slots then
// name the WebP picture; the root plan picture has none. A picture that
// fails to convert stays as it was, with its material. True when an entry
// changed.
bool convertPictures(Entries& entries)
{
    bool changed = false;
    // By index: a converted picture is replaced in place.
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const std::string name = entries[index].name;
        if (!isOlderPicture(name))
            continue;
        // "Textures/oak.jpg" becomes "Textures/oak.webp". The order of the replacements does not
        // matter, since ".jpg" is not part of ".jpeg".
        const std::string newName = utilities::replaceAll(
            utilities::replaceAll(utilities::replaceAll(name, ".png", ".webp"), ".jpg", ".webp"), ".jpeg", ".webp");
        // Only a file of this name is converted without a material; a "plan.jpg" needs one like
        // any texture.
        const bool isPlan = utilities::fileName(name) == "plan.png";
        // Picture and material are paired by base name: "Textures/oak.png" belongs to
        // "Materials/oak.mat".
        const std::string materialEntry = "Materials/" + utilities::fileBaseName(name) + ".mat";
        std::string material;
        if (!isPlan)
        {
            const auto found = findEntry(entries, materialEntry);
            if (found == entries.end())
                continue;
            // The new slot names go into a copy. The entry itself changes only after the picture
            // has been encoded, because a material must not name a WebP picture that was never
            // made.
            material = found->bytes;
            if (!renameMaterialTextures(material, utilities::fileNameWithoutExtension(name) + ".webp"))
            {
                utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't read material \"%s\", \"%s\" kept",
                               materialEntry.c_str(), name.c_str());
                continue;
            }
        }
        std::vector<char> webp;
        bool decoded = false;
        if (!encodePictureAsWebp(name, entries[index].bytes, webp, decoded))
        {
            if (decoded)
                utilities::log(eLogLevelWarning, __FILE__, __LINE__, "ERROR Saving file %s", newName.c_str());
            continue;
        }
        // Both new contents are ready here, so the material and its picture change together.
        if (!isPlan)
            findEntry(entries, materialEntry)->bytes = material;
        entries[index].name = newName;
        entries[index].bytes.assign(webp.begin(), webp.end());
        // An entry of the new name already there gives way to the picture.
        for (size_t other = 0; other < entries.size(); ++other)
            if (other != index && entries[other].name == newName)
            {
                // Erasing an earlier entry moves the converted picture down by one. With the
                // picture at 5 and the old entry at 2, it ends up at 4; index follows it, and the
                // loop goes on at 5 without passing over an entry.
                entries.erase(entries.begin() + std::ptrdiff_t(other));
                if (other < index)
                    --index;
                break;
            }
        changed = true;
    }
    return changed;
}

// Loose WebP pictures move to "Textures", the root plan picture to "Plans";
// a picture whose new name is taken stays. True when an entry moved.
bool moveLooseWebpPictures(Entries& entries, const std::string& archive)
{
    bool changed = false;
    for (FileHelper::ArchiveEntry& entry : entries)
    {
        if (!isLooseWebpPicture(entry.name))
            continue;
        // The prefix goes before the whole entry name, so "oak.webp" becomes "Textures/oak.webp"
        // and "a/oak.webp" becomes "Textures/a/oak.webp".
        const std::string newName =
            entry.name == "plan.webp" ? std::string("Plans/plan.webp") : "Textures/" + entry.name;
        // Names given earlier in this loop are seen too, so two pictures cannot end up under one
        // name.
        if (findEntry(entries, newName) != entries.end())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant move file '%s' in archive '%s'",
                           entry.name.c_str(), archive.c_str());
            continue;
        }
        entry.name = newName;
        changed = true;
    }
    return changed;
}

// Deletes the node lists of fewer than two nodes, with their nodes and the
// control points no other node uses, without undo commands.
void removeDegenerateLists(arch::Storey& storey)
{
    // A copy, because the loop destroys lists that the storey holds.
    const std::vector<arch::NodeList*> lists = storey.nodeLists();
    for (arch::NodeList* list : lists)
    {
        std::vector<arch::Node*> nodes;
        list->nodes(nodes);
        if (nodes.size() >= 2)
            continue;
        for (arch::Node* node : nodes)
        {
            // The point has to be fetched while its node still exists, but its node count is read
            // after the node is gone: only then does 0 mean that no other node uses it.
            arch::ControlPoint* point = node->controlPoint();
            storey.destroyNodeWithoutCommand(node);
            if (point && point->nodeCount() == 0)
                storey.destroyControlPointWithoutCommand(point);
        }
        storey.destroyNodeListWithoutCommand(list);
    }
}

void addName(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// The material names the model uses: both sides of linked anchors, the
// objects' parts, the rooms' floors, ceilings and sides, the ground.
std::vector<std::string> materialsInUse(const ArchitectureSite& site)
{
    std::vector<std::string> names;
    for (const std::unique_ptr<StoreyNode>& storeyNode : site.storeyNodes())
    {
        const arch::Storey* storey = storeyNode ? storeyNode->storey() : nullptr;
        if (!storey)
            continue;
        for (const arch::Node* node : storey->nodes())
            for (const arch::ENodeAnchor index : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
            {
                const arch::NodeAnchor* anchor = node->anchor(index);
                if (!anchor || !anchor->linkedAnchor())
                    continue;
                addName(names, anchor->side(arch::eNodeAnchorSideLeft)->material());
                addName(names, anchor->side(arch::eNodeAnchorSideRight)->material());
            }
        // Each metadata value is taken as a material name, whatever its key.
        for (const arch::Object* object : storey->objects())
            for (const auto& part : object->metaData())
                addName(names, part.second);
        for (const arch::Room* room : storey->rooms())
        {
            addName(names, room->floorMaterial());
            addName(names, room->ceilingMaterial());
            addName(names, room->sideMaterial());
        }
    }
    if (const arch::Environment* environment = site.architecture()->environment())
        addName(names, environment->groundMaterial());
    return names;
}
} // namespace

// The edit function runs even when some entries did not read; whether its result may be written is
// decided in writeEditedArchive.
void Application::rewriteArchive(const std::string& archive, const std::function<bool(Entries&)>& edit)
{
    Entries entries;
    size_t unread = 0;
    if (!FileHelper::readArchiveEntries(archive, {}, Project::archiveReadLimits(), entries, &unread))
        return;
    if (edit(entries))
        writeEditedArchive(archive, entries, unread);
}

void Application::writeEditedArchive(const std::string& archive, std::vector<FileHelper::ArchiveEntry>& entries,
                                     size_t unread)
{
    // The list becomes the whole new archive, so writing it while an entry did not read would lose
    // that entry's content.
    if (unread != 0)
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "'%s' kept as it is: an entry does not read",
                       archive.c_str());
        return;
    }
    // Archive formats such as EPUB and OpenDocument want "mimetype" stored uncompressed, so that
    // the type can be read from the raw bytes. The other entries are compressed.
    for (FileHelper::ArchiveEntry& entry : entries)
        entry.compress = entry.name != "mimetype";
    if (!FileHelper::writeNewArchive(archive, entries))
        utilities::log(eLogLevelError, __FILE__, __LINE__, "'%s' not rewritten", archive.c_str());
}

void Application::convertProjectImages(Project* project)
{
    if (!project)
        return;
    const std::string archive = project->getFilePath();
    rewriteArchive(archive, [this, &archive](Entries& entries) { return convertProjectImageEntries(entries, archive); });
}

bool Application::convertProjectImageEntries(Entries& entries, const std::string& archive) const
{
    // Looks at names only, so an archive with nothing to convert or move costs no decoding and is
    // not rewritten.
    if (std::none_of(entries.begin(), entries.end(), [](const FileHelper::ArchiveEntry& entry) {
            return isOlderPicture(entry.name) || isLooseWebpPicture(entry.name);
        }))
        return false;
    // Converting comes first because its result may need moving: a root "plan.png" becomes
    // "plan.webp", which the next step files as "Plans/plan.webp".
    const bool converted = convertPictures(entries);
    // The move stands on the left of the || so that it runs even when the conversion already
    // changed something.
    return moveLooseWebpPictures(entries, archive) || converted;
}

void Application::cleanProject(Project* project)
{
    ArchitectureSiteManager* sites = ArchitectureSiteManager::instance();
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    if (!project || !site)
        return;
    // Has to come before the entries are judged, because materialsInUse walks the nodes still in
    // the storeys. The lists stay removed from the model even if the archive is not rewritten.
    removeDegenerateNodeLists();
    rewriteArchive(project->getFilePath(), [this](Entries& entries) { return dropUnusedProjectEntries(entries); });
}

void Application::removeDegenerateNodeLists()
{
    ArchitectureSiteManager* sites = ArchitectureSiteManager::instance();
    ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    if (!site)
        return;
    for (const std::unique_ptr<StoreyNode>& storeyNode : site->storeyNodes())
        if (arch::Storey* storey = storeyNode ? storeyNode->storey() : nullptr)
            removeDegenerateLists(*storey);
}

bool Application::dropUnusedProjectEntries(Entries& entries) const
{
    ArchitectureSiteManager* sites = ArchitectureSiteManager::instance();
    const ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    if (!site)
        return false;
    const arch::Storey* current = site->architecture()->currentStorey();
    // The plan picture goes only when there is a current storey and it has no plan; without a
    // current storey it stays.
    const bool dropPlan = current && !current->plan() && findEntry(entries, "Plans/plan.webp") != entries.end();

    // Usage is read from the model in memory, not from the project as saved in the archive.
    std::vector<std::string> used = materialsInUse(*site);
    for (const MaterialInformation& favourite : mFavoriteMaterials)
    {
        // An index of -1 marks a favourite without overlay, whose material is named by the id
        // alone. Otherwise the name also carries a suffix built from the colour and both indexes,
        // and must match the material's file name exactly to keep it.
        if (favourite.overlayColorIndexes[0] == -1.0f)
            used.push_back(favourite.id);
        else
            used.push_back(favourite.id + engine3D::MaterialOverlaySuffix::format(
                                              favourite.overlayColor[0], favourite.overlayColor[1],
                                              favourite.overlayColor[2], int(favourite.overlayColorIndexes[0]),
                                              int(favourite.overlayColorIndexes[1])));
    }

    // An unused material goes; its pictures stay while another variant of
    // the same base material is in use.
    std::vector<std::string> keptBases;
    std::vector<std::string> dropped;
    for (const FileHelper::ArchiveEntry& entry : entries)
    {
        const std::string& name = entry.name;
        if (utilities::fileExtension(name) != "mat")
            continue;
        const std::string stem = utilities::fileBaseName(name);
        if (std::find(used.begin(), used.end(), stem) != used.end())
            continue;
        // Overlay variants of one material share a base name. If one variant of "oak" is unused
        // and another is in use, the unused material is dropped but "oak" is noted, which keeps
        // the shared picture "oak.webp".
        const std::string base = engine3D::MaterialOverlaySuffix::baseName(stem);
        for (const std::string& inUse : used)
            if (engine3D::MaterialOverlaySuffix::baseName(inUse) == base)
            {
                keptBases.push_back(base);
                break;
            }
        dropped.push_back(utilities::fileName(name));
    }
    if (!dropPlan && dropped.empty())
        return false;
    // Every removal at once.
    std::vector<std::string> removed;
    if (dropPlan)
        removed.push_back("Plans/plan.webp");
    std::vector<std::string> pictures;
    for (const std::string& file : dropped)
    {
        const std::string entry = "Materials/" + file;
        removed.push_back(entry);
        // The material is read for its picture names before it is removed. One that does not parse
        // is removed all the same, but its pictures stay because their names are not known.
        const auto found = findEntry(entries, entry);
        proto::engine3D::Material material;
        if (found == entries.end() || !material.ParsePartialFromString(found->bytes))
            continue;
        for (const proto::engine3D::MaterialUniforms& uniforms : material.uniforms())
            for (const proto::engine3D::TextureSlot& slot : uniforms.texture_slots())
            {
                const std::string& texture = slot.texture_name();
                // Textures under this path are not looked for among the archive's own pictures.
                if (texture.find("Database/Textures/") != std::string::npos)
                    continue;
                // "oak.webp" gives "oak"; a name without a dot is used whole, since find then
                // answers npos.
                const std::string base = texture.substr(0, texture.find('.'));
                if (std::find(keptBases.begin(), keptBases.end(), base) == keptBases.end())
                    pictures.push_back(texture);
            }
    }
    // Slots name their picture without a folder, while the archive keeps it under "Textures/".
    for (const std::string& picture : pictures)
        removed.push_back("Textures/" + picture);
    const auto gone = [&removed](const FileHelper::ArchiveEntry& entry) {
        return std::find(removed.begin(), removed.end(), entry.name) != removed.end();
    };
    // The sizes are compared because a listed name may match no entry, for example a picture the
    // archive does not hold. Only a real removal makes rewriteArchive write the file.
    const size_t before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(), gone), entries.end());
    return entries.size() != before;
}
} // namespace core
