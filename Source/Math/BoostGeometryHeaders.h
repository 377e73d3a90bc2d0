#pragma once

// Includes boost.geometry with the library's own warnings silenced. Include
// only from source files: the library's headers are heavy. A source that
// changes one of the library's switches defines it before this include.

// The library's rescaling policy trips GCC's maybe-uninitialized analysis
// in optimised builds (a false positive inside the library).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Boost 1.74's geometry headers include some of the library's deprecated
// headers themselves; the notes about them are not ours to act on.
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#endif
#include <boost/geometry.hpp>
#pragma GCC diagnostic pop
