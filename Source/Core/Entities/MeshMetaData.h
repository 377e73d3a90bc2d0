#pragma once

namespace core
{
// The polymorphic base of the records derived from a model's meshes, so that
// they can be kept and deleted through one type.
class MeshMetaData
{
public:
    virtual ~MeshMetaData();
};
} // namespace core
