/*
 * Collects unindexed vertices in one interleaved byte stream and turns them into vertex data for
 * upload. A begin call fixes the primitive mode and the attribute layout; the add methods start a
 * default layout themselves when none was begun, and most of them end in addGeometry, which grows
 * the stream and derives what the caller left out. The stored positions stay untransformed: the
 * matrix from setTransform is applied to a scratch copy when a storage is appended to another or
 * uploaded. Uploads share one table of ascending 16-bit indices, and its length limits how many
 * vertices a storage can hand over.
 */
#include "Engine3D/DynamicStorage.h"

#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Constants.h"
#include "Math/Transform3.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine3D
{
namespace
{
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Position is part of every layout; the flags add only the optional attributes.
constexpr uint32_t maskOf(bool withNormals, bool withTexCoords, bool withTangents)
{
    return 1u << eVertexAttributePosition3D | (withNormals ? 1u << eVertexAttributeNormal : 0u) |
           (withTangents ? 1u << eVertexAttributeTangent : 0u) | (withTexCoords ? 1u << eVertexAttributeTexCoord0 : 0u);
}

// Vertices read out for an upload or a merge; valid during the call only.
thread_local DynamicStorage::Buffer tScratch;

// The normal points to the side from which q0, q1, q2 run counter-clockwise, so swapping two
// corners flips it.
math::Vector3<float> unitNormal(const math::Vector3<float>& q0, const math::Vector3<float>& q1,
                                const math::Vector3<float>& q2)
{
    math::Vector3<float> n = (q1 - q0).cross(q2 - q0);
    n.normalize(math::LENGTH_THRESHOLD);
    return n;
}

// One texture unit per metre along two axes of the triangle's plane: the
// world is z-up, so walls take their v axis from z and horizontal faces from y.
void planarTexCoords(const math::Vector3<float>* q, math::Vector2<float>* uv)
{
    const math::Vector3<float> n = unitNormal(q[0], q[1], q[2]);
    // The reference must not be parallel to the normal, or the cross product below would vanish;
    // hence y for faces within 0.001 of horizontal. A floor with n = (0, 0, 1) gets t = (1, 0, 0)
    // and b = (0, 1, 0), so uv = (x, y); a wall with n = (1, 0, 0) gets uv = (y, z).
    const math::Vector3<float> reference =
        std::abs(std::abs(n.z) - 1.0f) <= 0.001f ? math::Vector3<float>::UNIT_Y : math::Vector3<float>::UNIT_Z;
    math::Vector3<float> t = reference.cross(n);
    t.normalize(math::LENGTH_THRESHOLD);
    const math::Vector3<float> b = n.cross(t);
    // The projections are measured from the origin and not from a corner, so neighbouring
    // triangles in one plane continue the same texture without a seam.
    for (int i = 0; i < 3; ++i)
        uv[i] = math::Vector2<float>(q[i].dot(t), q[i].dot(b));
}

// Splits the quad along the diagonal from corner 0 to corner 2 into two triangles of the same
// winding. It reads four entries without looking at the size, so the caller must supply them.
std::vector<math::Vector3<float>> quadOrder(const std::vector<math::Vector3<float>>& v)
{
    return {v[0], v[1], v[2], v[2], v[3], v[0]};
}

std::vector<math::Vector2<float>> quadOrder(const std::vector<math::Vector2<float>>& v)
{
    // An empty result makes addGeometry project texture coordinates itself when the layout has
    // them.
    if (v.size() < 4)
        return {};
    return {v[0], v[1], v[2], v[2], v[3], v[0]};
}
} // namespace

void DynamicStorage::Buffer::reserve(size_t bytes)
{
    if (bytes <= mCapacity)
        return;
    // The new block is not cleared; only the mSize bytes in use are carried over.
    std::unique_ptr<uint8_t[]> grown(new uint8_t[bytes]);
    if (mSize != 0)
        std::memcpy(grown.get(), mData.get(), mSize);
    mData = std::move(grown);
    mCapacity = bytes;
}

void DynamicStorage::Buffer::resize(size_t bytes)
{
    // Grows by at least half, so that many small additions do not each reallocate: with a capacity
    // of 100, asking for 101 bytes reserves 150. A smaller size keeps the block and its capacity.
    if (bytes > mCapacity)
        reserve(std::max(bytes, mCapacity + mCapacity / 2));
    mSize = bytes;
}

const uint16_t* DynamicStorage::identityIndices()
{
    // Built once, on the first call, and shared by all storages; entry i holds i, so an indexed
    // draw takes the vertices in stream order.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> indices(kIdentityIndexCount);
        for (uint32_t i = 0; i < kIdentityIndexCount; ++i)
            indices[i] = static_cast<uint16_t>(i);
        return indices;
    }();
    return table.data();
}

DynamicStorage::DynamicStorage()
{
    std::memcpy(mTransform, kIdentity, sizeof(mTransform));
    // Has the table built by the time the first storage exists, rather than during an upload.
    identityIndices();
}

DynamicStorage::DynamicStorage(const DynamicStorage& other) : DynamicStorage()
{
    // append writes the other's vertices with its transform already applied, so the copy keeps the
    // identity matrix set by the default constructor; copying the matrix too would move the points
    // twice.
    begin(other.mMode, other.mVertexCount, other.hasNormals(), other.hasTexCoords(), other.hasTangents());
    append(other);
}

DynamicStorage::~DynamicStorage() = default;

// Neither clears nor converts vertices already in the stream. Their bytes are laid out for the old
// mask, so the mask should change only while the storage is empty.
void DynamicStorage::beginWithMask(int32_t mode, uint32_t mask)
{
    mMode = mode;
    // Batches begin again every frame: the same layout keeps its format
    // instead of building it anew.
    if (!mFormat || mFormat->getMask() != mask)
        mFormat = std::make_unique<VertexFormat>(mask);
    mBegun = true;
}

void DynamicStorage::begin(int32_t mode, uint32_t reserveVertexCount, bool withNormals, bool withTexCoords,
                           bool withTangents)
{
    beginWithMask(mode, maskOf(withNormals, withTexCoords, withTangents));
    // Only capacity is set aside; the vertex count does not change.
    mBytes.reserve(mFormat->getBufferSize(reserveVertexCount));
}

void DynamicStorage::setVertexCount(uint32_t n)
{
    // Vertices below the old count keep their values. Added ones hold undefined bytes until
    // written, and the stream may move, so pointers into it must be fetched after this call.
    mVertexCount = n;
    mBytes.resize(mFormat ? mFormat->getBufferSize(n) : 0);
}

bool DynamicStorage::hasNormals() const
{
    return mFormat && mFormat->hasAttribute(eVertexAttributeNormal);
}

bool DynamicStorage::hasTangents() const
{
    return mFormat && mFormat->hasAttribute(eVertexAttributeTangent);
}

bool DynamicStorage::hasTexCoords() const
{
    return mFormat && mFormat->hasAttribute(eVertexAttributeTexCoord0);
}

void DynamicStorage::addGeometry(const std::vector<math::Vector3<float>>& positions,
                                 const std::vector<math::Vector3<float>>& normals,
                                 const std::vector<math::Vector2<float>>& texCoords,
                                 const std::vector<math::Vector3<float>>& tangents)
{
    // Only an unbegun storage takes its layout from the arguments. Once begun, the layout decides:
    // arrays for attributes it lacks are ignored, and attributes without an array are filled in
    // below.
    if (!mBegun)
        begin(kPrimitiveModeTriangles, 0, !normals.empty(), !texCoords.empty(), !tangents.empty());
    const uint32_t first = mVertexCount;
    const uint32_t added = static_cast<uint32_t>(positions.size());
    const bool withNormals = hasNormals();
    const bool withTexCoords = hasTexCoords();
    const bool withTangents = hasTangents();

    // Without normals, the whole call gets the normal of its first triangle.
    math::Vector3<float> defaultNormal = math::Vector3<float>::ZERO;
    // The normal is shared by the whole call, so faces lying in different planes need separate
    // calls or explicit normals. With fewer than three points it stays zero.
    if (withNormals && normals.empty() && added >= 3)
        defaultNormal = unitNormal(positions[0], positions[1], positions[2]);

    setVertexCount(first + added);
    uint8_t* bytes = mBytes.data();
    for (uint32_t i = 0; i < added; ++i)
    {
        const uint32_t v = first + i;
        mFormat->writeAttribute(bytes, v, eVertexAttributePosition3D, positions[i].data());
        if (withNormals)
        {
            // A short normal list repeats its last entry, so a single normal serves every vertex.
            // Texture coordinates and tangents have no such fallback and need one entry per
            // position.
            const math::Vector3<float>& n =
                normals.empty() ? defaultNormal : normals[std::min<size_t>(i, normals.size() - 1)];
            mFormat->writeAttribute(bytes, v, eVertexAttributeNormal, n.data());
        }
        if (withTexCoords && !texCoords.empty())
            mFormat->writeAttribute(bytes, v, eVertexAttributeTexCoord0, texCoords[i].data());
        if (withTangents && !tangents.empty())
            mFormat->writeAttribute(bytes, v, eVertexAttributeTangent, tangents[i].data());
    }
    if (withTexCoords && texCoords.empty())
        fillPlanarTexCoords(first, added);
    // Runs last, when the positions, normals and texture coordinates of the new vertices are all
    // in place. The bytes pointer still holds, as nothing since setVertexCount has resized the
    // stream.
    if (withTangents && tangents.empty())
        VertexFormat::computeTangents(*mFormat, mMode, added, bytes, 0, nullptr, first);
}

void DynamicStorage::fillPlanarTexCoords(uint32_t first, uint32_t count)
{
    // Takes the vertices as a triangle list; one or two left over at the end are not given
    // coordinates.
    for (uint32_t k = 0; k + 2 < count; k += 3)
    {
        math::Vector3<float> q[3];
        math::Vector2<float> uv[3];
        for (uint32_t j = 0; j < 3; ++j)
            q[j] = getVertexPosition(first + k + j);
        planarTexCoords(q, uv);
        for (uint32_t j = 0; j < 3; ++j)
            setVertexTexCoord(first + k + j, uv[j]);
    }
}

void DynamicStorage::addTriangles(const std::vector<math::Vector3<float>>& points,
                                  const std::vector<math::Vector2<float>>* texCoords)
{
    // A storage started here always has normals, and since none are passed on, every point of the
    // call gets the first triangle's normal.
    if (!mBegun)
        begin(kPrimitiveModeTriangles, 0, true, texCoords != nullptr, false);
    addGeometry(points, {}, texCoords ? *texCoords : std::vector<math::Vector2<float>>(), {});
}

void DynamicStorage::addQuad(const math::Vector3<float>& a, const math::Vector3<float>& b,
                             const math::Vector3<float>& c, const math::Vector3<float>& d)
{
    // A storage started by a plain quad holds positions only. To get normals or texture
    // coordinates for it, call begin with them first.
    if (!mBegun)
        beginWithMask(kPrimitiveModeTriangles, maskOf(false, false, false));
    addGeometry({a, b, c, c, d, a}, {}, {}, {});
}

void DynamicStorage::addQuadPoints(const math::Vector3<float>* corners)
{
    addQuad(corners[0], corners[1], corners[2], corners[3]);
}

void DynamicStorage::addQuadWithNormals(const std::vector<math::Vector3<float>>& corners,
                                        const std::vector<math::Vector3<float>>& normals,
                                        const std::vector<math::Vector2<float>>& texCoords)
{
    if (!mBegun)
        beginWithMask(kPrimitiveModeTriangles, maskOf(true, true, false));
    // Fewer than four normals count as none, and the quad then gets its flat normal.
    addGeometry(quadOrder(corners), normals.size() >= 4 ? quadOrder(normals) : std::vector<math::Vector3<float>>(),
                quadOrder(texCoords), {});
}

void DynamicStorage::addTexturedQuad(const std::vector<math::Vector3<float>>& corners,
                                     const std::vector<math::Vector2<float>>& texCoords)
{
    if (!mBegun)
        beginWithMask(kPrimitiveModeTriangles, maskOf(false, true, false));
    addGeometry(quadOrder(corners), {}, quadOrder(texCoords), {});
}

bool DynamicStorage::append(const DynamicStorage& other)
{
    // Checked before anything is changed, so a refused append leaves this storage as it was and
    // the caller can start another batch.
    if (mVertexCount + other.mVertexCount >= kIdentityIndexCount)
        return false;
    // While empty, this storage takes over the other's mode and layout, even if it was begun with
    // different ones.
    if (mVertexCount == 0 && other.mFormat)
        beginWithMask(other.mMode, other.mFormat->getMask());
    if (other.mVertexCount == 0)
        return true;
    if (!mFormat)
        beginWithMask(other.mMode, other.mFormat->getMask());

    // The other's matrix is baked into the points here. This storage's own matrix, if set, is
    // applied on top of that at upload.
    other.getTransformedVertices(tScratch);
    const uint32_t first = mVertexCount;
    setVertexCount(first + other.mVertexCount);
    // Batches group storages of one layout; a different layout is converted
    // attribute by attribute rather than copied past the end of the stream.
    VertexFormat::copyVertices(*mFormat, mBytes.data(), first, *other.mFormat, tScratch.data(), 0,
                               other.mVertexCount);
    return true;
}

// Expands indexed geometry to one vertex per index: a quad of 4 vertices and 6 indices becomes 6
// vertices. It writes from vertex 0, replacing the contents instead of adding to them.
void DynamicStorage::copyFromIndexed(const VertexData& vertexData)
{
    const VertexFormat& source = vertexData.getFormat();
    const uint8_t* vertices = vertexData.getVertices();
    const uint16_t* indices = vertexData.getIndexArray();
    const uint32_t indexCount = vertexData.getIndexCount();
    if (!vertices || (indexCount != 0 && !indices))
        return;
    if (!mBegun)
        begin(kPrimitiveModeTriangles, indexCount, source.hasAttribute(eVertexAttributeNormal),
              source.hasAttribute(eVertexAttributeTexCoord0), source.hasAttribute(eVertexAttributeTangent));
    setVertexCount(indexCount);
    const uint32_t attributes[] = {eVertexAttributePosition3D, eVertexAttributeNormal, eVertexAttributeTexCoord0,
                                   eVertexAttributeTangent};
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        // An index past the source's vertices would read outside its array.
        if (indices[i] >= vertexData.getVertexCount())
            continue;
        for (const uint32_t bit : attributes)
        {
            // Only attributes present in both layouts can be carried over.
            if (!source.hasAttribute(bit) || !mFormat->hasAttribute(bit))
                continue;
            float values[3];
            source.readAttribute(vertices, indices[i], bit, values);
            mFormat->writeAttribute(mBytes.data(), i, bit, values);
        }
    }
}

// Needs a layout, and n below the vertex count; neither is checked here. Methods working on an
// optional attribute test for it first, as setAllNormals does.
math::Vector3<float> DynamicStorage::readVector(uint32_t n, uint32_t bit) const
{
    math::Vector3<float> v;
    mFormat->readAttribute(mBytes.data(), n, bit, v.data());
    return v;
}

void DynamicStorage::writeVector(uint32_t n, uint32_t bit, const math::Vector3<float>& v)
{
    mFormat->writeAttribute(mBytes.data(), n, bit, v.data());
}

math::Vector3<float> DynamicStorage::getVertexPosition(uint32_t n) const
{
    return readVector(n, eVertexAttributePosition3D);
}

void DynamicStorage::setVertexPosition(uint32_t n, const math::Vector3<float>& position)
{
    writeVector(n, eVertexAttributePosition3D, position);
}

math::Vector3<float> DynamicStorage::getVertexNormal(uint32_t n) const
{
    return readVector(n, eVertexAttributeNormal);
}

void DynamicStorage::setVertexNormal(uint32_t n, const math::Vector3<float>& normal)
{
    writeVector(n, eVertexAttributeNormal, normal);
}

math::Vector3<float> DynamicStorage::getVertexTangent(uint32_t n) const
{
    return readVector(n, eVertexAttributeTangent);
}

void DynamicStorage::setVertexTangent(uint32_t n, const math::Vector3<float>& tangent)
{
    writeVector(n, eVertexAttributeTangent, tangent);
}

math::Vector2<float> DynamicStorage::getVertexTexCoord(uint32_t n) const
{
    math::Vector2<float> v;
    // Passes the address of x as an array of two floats, which relies on y following it directly.
    mFormat->readAttribute(mBytes.data(), n, eVertexAttributeTexCoord0, &v.x);
    return v;
}

void DynamicStorage::setVertexTexCoord(uint32_t n, const math::Vector2<float>& texCoord)
{
    mFormat->writeAttribute(mBytes.data(), n, eVertexAttributeTexCoord0, &texCoord.x);
}

void DynamicStorage::copyVerticesTo(uint32_t first, uint32_t count, DynamicStorage& dest, uint32_t destFirst) const
{
    if (count == 0 || !mFormat)
        return;
    if (!dest.mFormat)
        dest.beginWithMask(mMode, mFormat->getMask());
    // The destination grows to hold the range but is never shortened, and its vertices outside the
    // range keep their values.
    if (destFirst + count > dest.mVertexCount)
        dest.setVertexCount(destFirst + count);
    VertexFormat::copyVertices(*dest.mFormat, dest.mBytes.data(), destFirst, *mFormat, mBytes.data(), first, count);
}

void DynamicStorage::setAllNormals(const math::Vector3<float>& normal)
{
    if (!hasNormals())
        return;
    for (uint32_t i = 0; i < mVertexCount; ++i)
        setVertexNormal(i, normal);
}

void DynamicStorage::computeFlatNormals()
{
    if (!hasNormals())
        return;
    // Reads every three vertices as a separate triangle whatever the mode, so it suits triangle
    // lists only.
    for (uint32_t k = 0; k + 2 < mVertexCount; k += 3)
    {
        const math::Vector3<float> n = unitNormal(getVertexPosition(k), getVertexPosition(k + 1), getVertexPosition(k + 2));
        for (uint32_t j = 0; j < 3; ++j)
            setVertexNormal(k + j, n);
    }
}

void DynamicStorage::computeTangents()
{
    computeTangents(0, mVertexCount);
}

void DynamicStorage::computeTangents(uint32_t firstVertex, uint32_t vertexCount)
{
    if (mFormat)
        VertexFormat::computeTangents(*mFormat, mMode, vertexCount, mBytes.data(), 0, nullptr, firstVertex);
}

void DynamicStorage::computeTexCoords(const math::Transform3& transform)
{
    if (!hasTexCoords())
        return;
    for (uint32_t k = 0; k + 2 < mVertexCount; k += 3)
    {
        math::Vector3<float> q[3];
        math::Vector2<float> uv[3];
        // The transform serves the projection alone; the stored positions stay put. Moved by (2,
        // 0, 0), an upward-facing floor vertex at x = 1 gets u = 3, so separately placed pieces
        // can share one continuous texture.
        for (uint32_t j = 0; j < 3; ++j)
            q[j] = transform.transformPoint(getVertexPosition(k + j));
        planarTexCoords(q, uv);
        for (uint32_t j = 0; j < 3; ++j)
            setVertexTexCoord(k + j, uv[j]);
    }
}

void DynamicStorage::setTransform(const float* matrix)
{
    // Takes 16 floats, with the translation in elements 12 to 14. The stored vertices do not
    // change, and getVertexPosition keeps returning the untransformed point.
    std::memcpy(mTransform, matrix, sizeof(mTransform));
    mTransformSet = true;
}

void DynamicStorage::getTransformedVertices(Buffer& buffer) const
{
    buffer.resize(mBytes.size());
    if (mBytes.size() != 0)
        std::memcpy(buffer.data(), mBytes.data(), mBytes.size());
    // The plain copy is already the result for an identity matrix. The loop below also relies on
    // each vertex starting with three position floats.
    if (!mTransformSet || std::equal(mTransform, mTransform + 16, kIdentity) || !mFormat ||
        mFormat->getStride() < 3 * sizeof(float))
        return;
    const float* m = mTransform;
    const size_t stride = mFormat->getStride();
    for (uint32_t i = 0; i < mVertexCount; ++i)
    {
        float p[3];
        uint8_t* vertex = buffer.data() + i * stride;
        std::memcpy(p, vertex, sizeof(p));
        // Divides by w so that projective matrices work too. For a pure translation w is 1: with
        // m[12] = 5, the point (1, 2, 3) becomes (6, 2, 3). Normals and tangents are copied
        // unchanged.
        const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
        const float moved[3] = {(p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]) / w,
                                (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]) / w,
                                (p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]) / w};
        std::memcpy(vertex, moved, sizeof(moved));
    }
}

bool DynamicStorage::uploadable() const
{
    // Beyond this count the index table has no entries left for the vertices.
    if (mVertexCount <= kIdentityIndexCount)
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__,
                   "Geometry of %u vertices refused: an upload holds at most %u vertices", mVertexCount,
                   kIdentityIndexCount);
    return false;
}

std::unique_ptr<VertexData> DynamicStorage::createVertexData(bool dynamicUsage, bool glFlag, bool sharedIndices) const
{
    auto vertexData = std::make_unique<VertexData>(mFormat ? mFormat->getMask() : 0u, mMode,
                                                   dynamicUsage ? kBufferUsageDynamicDraw : kBufferUsageStaticDraw,
                                                   glFlag, sharedIndices);
    // The caller gets an object either way; with no vertices, or too many, it is returned without
    // data.
    if (mVertexCount != 0 && uploadable())
    {
        getTransformedVertices(tScratch);
        vertexData->setData(mVertexCount, tScratch.data(), mVertexCount, identityIndices());
    }
    return vertexData;
}

bool DynamicStorage::updateVertexData(VertexData& vertexData) const
{
    // On refusal the target keeps its previous contents, and the caller learns of it from the
    // result.
    if (!uploadable())
        return false;
    getTransformedVertices(tScratch);
    vertexData.setData(mVertexCount, tScratch.data(), mVertexCount, identityIndices());
    return true;
}

void DynamicStorage::dumpVertices() const
{
    if (!mFormat)
        return;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "%s",
                   mFormat->trianglesText(mBytes.data(), 0, mVertexCount).c_str());
}

void DynamicStorage::dumpVertices2D(const std::string& name) const
{
    if (mFormat)
        mFormat->dumpTriangles2D(mBytes.data(), 0, mVertexCount, name);
}

bool DynamicStorage::containsTriangle(const math::Vector3<float>& p1, const math::Vector3<float>& p2,
                                      const math::Vector3<float>& p3, float tolerance) const
{
    // The tolerance applies to each axis separately, not to the distance between the points.
    const auto near = [tolerance](const math::Vector3<float>& a, const math::Vector3<float>& b) {
        return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
    };
    const math::Vector3<float> wanted[3] = {p1, p2, p3};
    for (uint32_t k = 0; k + 2 < mVertexCount; k += 3)
    {
        const math::Vector3<float> q[3] = {getVertexPosition(k), getVertexPosition(k + 1), getVertexPosition(k + 2)};
        // Tries the three rotations of the stored corners, so the starting corner does not matter
        // but the winding does: a stored (p2, p3, p1) matches at r = 2, while (p1, p3, p2) does
        // not match.
        for (int r = 0; r < 3; ++r)
            if (near(q[r], wanted[0]) && near(q[(r + 1) % 3], wanted[1]) && near(q[(r + 2) % 3], wanted[2]))
                return true;
    }
    return false;
}
} // namespace engine3D
