// The trip metadata of trip-day routes for GPX files: each route that a trip-day list of
// the application data store holds gets one small XML document in the trip-metadata
// namespace (trip name, the day's date where it has one, day number), which the GPX
// writer places into the route's extensions.
#pragma once

#include <map>

#include "GDB_RouteId.h"
#include "XML_XercesFwd.h"

namespace gdb {
class Database_t;
}

namespace gfi {

// The namespace of the trip-metadata documents; the prefix bound to it is "tmd".
extern wchar_t const* const gcTripMetaDataNamespace;

using TripExtensions_t = std::multimap<gdb::RouteId_t, xercesc::DOMDocument*>;

// Adds one document per route of the database that a trip-day list holds (the list of the
// lowest id decides); entries already in the map stay. The documents belong to whoever
// consumes the map. A day without a trip name inside a hub or travel-day folder of a trip
// takes the trip folder's name first (an undoable change, completed at once). Errors pass
// to the caller; documents already inserted stay. Runs on the main thread, where the data
// store lives: called from another thread, it waits for the main run loop to do it. The
// caller holds the XML library (xml::Lib_t) for as long as it uses the documents.
void GetTripExtensions(gdb::Database_t const& database, TripExtensions_t& extensions);

}  // namespace gfi
