#pragma once

namespace core
{
// Whether the vertex data the scene entities make should mirror their
// arrays in GL buffers: only once a GL function table is installed. Without
// one (a headless run) the entities keep CPU data, which still gives boxes
// and picking, instead of calling into an empty table.
bool entityVertexDataUsesGL();
} // namespace core
