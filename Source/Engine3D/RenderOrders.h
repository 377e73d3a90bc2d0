#pragma once

namespace engine3D
{
class Renderable;

// The draw orders of the render lists: each is true when a is drawn before
// b. They compare keys in turn, a tie passing on to the next key, and only
// read what the callers stored beforehand. Whatever the keys, each is a
// strict weak order: a NaN sort key counts as +infinity, and a renderable
// without a material counts as opaque, without a program, a texture or a
// shadow angle.

// Background and Plan: sort key (height distance) ascending, then render
// order, then textures key.
bool lessByHeight(const Renderable* a, const Renderable* b);
// Overlay3D: render order ascending, then sort key descending (far before
// near), then textures key.
bool lessForOverlay(const Renderable* a, const Renderable* b);
// Elements: opaque first, then sort key descending, then shader program (none
// first, then by GL name), point-light key, textures key and the shadow
// angle's cosine.
bool lessForElements(const Renderable* a, const Renderable* b);
// Shadow casters: those whose slot-0 texture has no alpha first, then
// textures key.
bool lessForShadowCasters(const Renderable* a, const Renderable* b);
} // namespace engine3D
