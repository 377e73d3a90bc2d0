// The printable model's OBJ file and material library: one group per
// printed room, wall and object of the room sets, the sets side by side
// along x, each centred on its own centroid.

#include "Core/Print/PrintableObjExporter.h"

#include "Architecture/Object.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Math/Transform3.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <charconv>

namespace engine3D
{
namespace
{
// Six significant digits in the general notation ("%g"), whatever the
// process's locale: 0.5, 1.23457, -0.1, 1e-06, 1.5e+06.
void appendFloat(std::string& text, float value)
{
    char buffer[32];
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, end.ptr);
}

void appendIndex(std::string& text, uint32_t value)
{
    char buffer[16];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, end.ptr);
}

// Appends one block of lines; a failed append is logged once per file.
void appendBlock(PrintableObjExporter::ObjWriteState& state, const std::string& text)
{
    if (!state.mWritten || text.empty())
        return;
    if (!platform::FileHelper::appendToFile(state.mPath, text))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: cannot write to \"%s\"",
                       state.mPath.c_str());
        state.mWritten = false;
    }
}

bool aborted()
{
    return gPrintExportAborted.load() != 0;
}

// The parts of one entity, in its own order.
PrintableObjExporter::GatheredParts gather(const core::ElementEntity& entity, PrintableObjExporter::TextureMap& textures)
{
    PrintableObjExporter::GatheredParts parts;
    for (const core::SubEntity* part : entity.subEntityList())
        PrintableObjExporter::collectSubEntityMesh(part, textures, parts);
    return parts;
}

// The transform of a record, the identity without one.
const math::Transform3& transformOrIdentity(const math::Transform3* transform)
{
    static const math::Transform3 identity;
    return transform ? *transform : identity;
}

} // namespace

bool PrintableObjExporter::writeObj(const std::string& folder)
{
    mTextures.clear();
    const std::string objPath = folder + kObjFileName;
    const std::string mtlPath = mExportFolder + "/" + kMtlFileName;
    // The files of an earlier export go first: an aborted or failed write
    // then leaves neither, rather than an old model beside a new one.
    platform::FileHelper::deleteFile(objPath);
    platform::FileHelper::deleteFile(mtlPath);

    // The groups are appended to a file of its own, which becomes the model
    // only once it is whole.
    ObjWriteState state;
    state.mPath = objPath + ".part";
    platform::FileHelper::deleteFile(state.mPath);
    if (!platform::FileHelper::writeFile(state.mPath, std::string(kObjHeader) + "mtllib " + kMtlFileName + "\n\n"))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: cannot write \"%s\"",
                       state.mPath.c_str());
        return false;
    }
    // The abort is looked at after each set, and once more before the model
    // takes its name: with no set to write, it still stops the export whole.
    bool stopped = aborted();
    for (size_t s = 0; s < mRoomSets.size() && !stopped; ++s)
    {
        buildArchitectureMeshes(mRoomSets[s], state);
        stopped = aborted() || !state.mWritten;
    }
    if (stopped || !platform::FileHelper::replaceFile(state.mPath, objPath))
    {
        platform::FileHelper::deleteFile(state.mPath);
        return false;
    }

    // The plaster texture is always in the library, used or not.
    mTextures.emplace(kDefaultTextureName, TextureEntry{kDefaultTextureName, {{-2.0f, -2.0f, -2.0f}}, false, false});
    std::string library = kObjHeader;
    for (const auto& texture : mTextures)
        library += "newmtl " + texture.first + "\nillum 1\nmap_Kd textures/" + texture.first + "\n\n";
    if (!platform::FileHelper::writeFile(mtlPath, library))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "PrintableObjExporter: cannot write \"%s\"",
                       mtlPath.c_str());
        return false;
    }
    return true;
}

void PrintableObjExporter::buildArchitectureMeshes(const RoomSet& set, ObjWriteState& state)
{
    const bool large = mPrintScale != 0;
    if (!(large ? set.mPrintableLarge : set.mPrintableSmall))
        return;
    state.mXOffset += set.mRadius;
    state.mCurrentMaterial.clear();
    int wallCounter = 0;
    for (const PrintRoom& room : set.mRooms)
    {
        if (room.mExcluded || !room.mFitsSmall || (large && !room.mFitsLarge) || !room.mEntity ||
            room.mEntity->subEntityList().empty())
            continue;
        writeGroup(eObjGroupRoom, room.mName.empty() ? std::string("Unnamed_Room") : room.mName,
                   gather(*room.mEntity, mTextures), transformOrIdentity(room.mTransform), set.mCentroid, large, state);
        if (aborted())
            return;
        for (const PrintWall& wall : room.mWalls)
        {
            if (!wall.mEntity || wall.mEntity->subEntityList().empty())
                continue;
            writeGroup(eObjGroupWall, utilities::format("Wall_%d", wallCounter++), gather(*wall.mEntity, mTextures),
                       transformOrIdentity(wall.mTransform), set.mCentroid, false, state);
            if (aborted())
                return;
        }
        for (const PrintObject& object : room.mObjects)
        {
            if (!object.mEntity || object.mEntity->subEntityList().empty() || !object.mObject)
                continue;
            writeGroup(eObjGroupObject, object.mObject->typeName(), gather(*object.mEntity, mTextures),
                       transformOrIdentity(object.mObjectTransform), set.mCentroid, false, state);
            if (aborted())
                return;
        }
        if (mRoomCount > 0)
            state.mProgress += 66.0f / float(mRoomCount);
        emit onProgress(state.mProgress);
    }
    state.mXOffset += set.mRadius + (large ? 0.5f : 1.0f);
}

void PrintableObjExporter::writeGroup(EObjGroupKind kind, const std::string& name, const GatheredParts& parts,
                                      const math::Transform3& transform, const math::Vector2<float>& centroid,
                                      bool clampRoom, ObjWriteState& state)
{
    if (parts.mVertexCount == 0)
        return;
    PrintableMesh mesh;
    const math::Matrix4 matrix = transform.toMatrix();
    uint32_t first = 0;
    for (const VertexData* data : parts.mVertexData)
        first = transformVertices(*data, mesh, matrix.data(), first, state.mXOffset, centroid);
    copyTexcoords(parts.mVertexData, mesh);
    const bool reverse = kind == eObjGroupObject && reversesWinding(transform.scale);
    buildTriangleIndices(mesh, parts.mVertexData, reverse ? 2 : 1, reverse ? 1 : 2);

    // Rooms and walls first merge what coincides in position and texture
    // coordinate. The texture lines come from the coordinates merged on
    // their own, so that every face corner keeps its own coordinate
    // whatever the position merge does after.
    std::vector<Triangle> positionTriangles;
    std::vector<Triangle> textureTriangles;
    std::vector<Texcoord> texcoords;
    switch (kind)
    {
    case eObjGroupRoom:
        weldVertices(mesh, positionTriangles, true);
        mesh.mTriangles = positionTriangles;
        if (clampRoom)
            for (std::array<float, 3>& position : mesh.mPositions)
                position[2] = std::max(position[2], -0.1f);
        weldTexcoords(mesh, texcoords, textureTriangles);
        break;
    case eObjGroupWall:
        weldVertices(mesh, positionTriangles, true);
        mesh.mTriangles.swap(positionTriangles);
        weldTexcoords(mesh, texcoords, textureTriangles);
        weldVertices(mesh, positionTriangles, false);
        break;
    case eObjGroupObject:
        weldTexcoords(mesh, texcoords, textureTriangles);
        weldVertices(mesh, positionTriangles, false);
        break;
    }
    writeObjGroup(name, parts, mesh, positionTriangles, texcoords, textureTriangles, state);
}

void PrintableObjExporter::writeObjGroup(const std::string& name, const GatheredParts& parts,
                                         const PrintableMesh& mesh, const std::vector<Triangle>& positionTriangles,
                                         const std::vector<Texcoord>& texcoords,
                                         const std::vector<Triangle>& textureTriangles, ObjWriteState& state)
{
    std::string groupName = name;
    std::replace(groupName.begin(), groupName.end(), ' ', '_');
    std::string text = "o " + groupName + "\n";
    for (const std::array<float, 3>& p : mesh.mPositions)
    {
        // The file is y-up, the model z-up. 0 - y rather than -y: no "-0".
        text += "v ";
        appendFloat(text, p[0]);
        text += ' ';
        appendFloat(text, p[2]);
        text += ' ';
        appendFloat(text, 0.0f - p[1]);
        text += '\n';
    }
    appendBlock(state, text);

    // Faces need a texture line to name: without coordinates, one (0, 0).
    const bool zeroTexcoord = texcoords.empty() && !positionTriangles.empty();
    text.clear();
    for (const Texcoord& t : texcoords)
    {
        text += "vt ";
        appendFloat(text, t[0]);
        text += ' ';
        appendFloat(text, t[1]);
        text += '\n';
    }
    if (zeroTexcoord)
        text += "vt 0 0\n";
    appendBlock(state, text);

    text.clear();
    size_t nextPart = 0;
    for (size_t t = 0; t < positionTriangles.size(); ++t)
    {
        // A part without triangles starts where the next one does: the last
        // part starting here names the material.
        const std::string* material = nullptr;
        for (; nextPart < parts.mFirstTriangles.size() && parts.mFirstTriangles[nextPart] <= t; ++nextPart)
            if (nextPart < parts.mMaterials.size())
                material = &parts.mMaterials[nextPart];
        if (material && *material != state.mCurrentMaterial)
        {
            state.mCurrentMaterial = *material;
            text += "usemtl " + *material + "\n";
        }
        const Triangle& position = positionTriangles[t];
        const Triangle* texture = t < textureTriangles.size() && !zeroTexcoord ? &textureTriangles[t] : nullptr;
        text += 'f';
        for (size_t corner = 0; corner < 3; ++corner)
        {
            text += ' ';
            appendIndex(text, state.mVertexBase + 1 + position[corner]);
            text += '/';
            appendIndex(text, state.mTextureBase + 1 + (texture ? (*texture)[corner] : 0));
        }
        text += '\n';
    }
    appendBlock(state, text);
    state.mVertexBase += uint32_t(mesh.mPositions.size());
    state.mTextureBase += uint32_t(zeroTexcoord ? 1 : texcoords.size());
}
} // namespace engine3D
