#include "Core/Entities/EntityVertexData.h"

#include "Engine3D/GLFunctions.h"

namespace core
{
bool entityVertexDataUsesGL()
{
    return engine3D::gl().genBuffers != nullptr;
}
} // namespace core
