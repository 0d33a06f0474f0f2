// Geocache data of a waypoint from the geocache ("cache") and OpenCaching extension
// elements of a GPX waypoint.
#pragma once

#include "GLO_AutoPtr.h"

namespace gdb {
class Waypoint_t;
}
namespace gpxgc10 {
class cache;
}
namespace ocx1 {
class opencaching;
}

namespace xsd::cxx::tree {
class element_sequence;
}

namespace gpxex {

// The first geocache ("cache") element of the extension elements, read leniently: children
// in any order, reading stopped at an unknown or repeated child. A text value that holds
// markup (a description written as XHTML elements) is read as the text it contains, so a
// cache element found by its namespace and name is always delivered.
glo::AutoPtr<gpxgc10::cache> FindCacheExtension(const xsd::cxx::tree::element_sequence& elements);

// Builds new geocache data from the element and sets it on the waypoint, replacing any
// it had. Every value is taken as text; the ratings are read as numbers (0 when the text
// does not start with one). The waypoint's links are searched for the OpenCaching
// service's domain, so they must be set before.
void AddCacheExtToWpt(gdb::Waypoint_t& waypoint, const gpxgc10::cache& cache);

// Adds the OpenCaching ratings and tags to the geocache data the waypoint already has
// (without any: a failed assertion). Its difficulty and terrain replace those of the
// geocache element.
void AddOpenCachingExtToWpt(gdb::Waypoint_t& waypoint, const ocx1::opencaching& opencaching);

}  // namespace gpxex
