/*
 * Gives the polymorphic base's virtual destructor its single out-of-line definition.
 */
#include "Core/Entities/MeshMetaData.h"

namespace core
{
MeshMetaData::~MeshMetaData() = default;
} // namespace core
