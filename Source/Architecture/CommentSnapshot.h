#pragma once

#include "Architecture/ElementSnapshot.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

#include <string>

namespace arch
{
class Comment;

// What a comment is built from. By hand it starts with a new comment's
// values, so that a new comment takes the last number.
struct CommentSnapshot : ElementSnapshot
{
    math::Vector3<float> position{0.0f, 0.0f, 0.0f};
    std::string text;
    math::Vector4<float> color;
    int number;

    CommentSnapshot();
    explicit CommentSnapshot(const Comment& comment);
};
} // namespace arch
