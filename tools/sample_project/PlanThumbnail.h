#pragma once

#include <string>

namespace arch
{
class Storey;
} // namespace arch

namespace sampleproject
{
// The picture a project's tile shows, as PNG bytes: the storey seen from
// above, drawn from what it holds (the rooms' floors, the walls of every
// node list at their thickness, the objects' outlines), fitted into the
// size of the pictures the program makes (355 pixels high, 4:3). Empty when
// the storey holds nothing to draw or the picture cannot be encoded.
std::string planThumbnailPng(const arch::Storey& storey);
} // namespace sampleproject
