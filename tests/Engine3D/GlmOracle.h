#pragma once

#include "Math/Matrix4.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// Conversions to and from the OpenGL mathematics library, the independent
// implementation the projection tests compare against. Both store matrices
// column-major.
inline glm::mat4 toGlm(const math::Matrix4& m)
{
    return glm::make_mat4(m.m);
}

inline math::Matrix4 fromGlm(const glm::mat4& m)
{
    math::Matrix4 result;
    const float* values = glm::value_ptr(m);
    for (size_t i = 0; i < 16; ++i)
        result[i] = values[i];
    return result;
}
