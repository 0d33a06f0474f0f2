// The geocaching "cache" element and the OpenCaching "opencaching" element of a geocache
// waypoint, and the texts their ratings and log positions are written in.
#pragma once

#include <string>

#include "GDB_Database.h"
#include "GDB_GeocacheData.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Semicircle.h"
#include "GLO_AutoPtr.h"
#include "XML_XercesFwd.h"

namespace gpxex {

// A rating brought to the nearest half (halves away from zero) in general notation with
// six significant digits: 2.3 gives "2.5", 2.2 gives "2", -1.3 gives "-1.5". A rating
// beyond the range of a 32-bit count of halves (a whole number), NaN or an infinity is
// written as it is: 3e9 gives "3e+09", NaN "nan".
std::wstring GeocacheRatingText(float rating);
// A coordinate in semicircles as degrees in general notation with six significant digits.
std::wstring GeocachePositionText(geo::Semicircle_t semicircles);

// A new document whose root is the "cache" element built from the waypoint's geocache
// data, its prefix "groundspeak" bound to the geocaching namespace. A waypoint without
// geocache data is a failed assertion. The XML parser library must be initialised.
glo::AutoPtr<xercesc::DOMDocument> GeocacheWaypoint(
    const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint);

// A new document whose root is the "opencaching" element of the data: its ratings other
// than unknown and its tags; empty when there is neither.
glo::AutoPtr<xercesc::DOMDocument> OpenCachingElement(const gdb::GeocacheData_t& data);

}  // namespace gpxex
