// Geocache data of a waypoint from the geocache ("cache") and OpenCaching extension
// elements of a GPX waypoint.
#pragma once

namespace gdb {
class Waypoint_t;
}
namespace gpxgc10 {
class cache;
}
namespace ocx1 {
class opencaching;
}

namespace gpxex {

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
