// A GPX 1.1 document: the object tree of the GPX 1.1 binding, with the content of every
// "extensions" element kept as DOM elements. The binding's headers are not included here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GLO_AutoPtr.h"
#include "GLO_PointerVector.h"
#include "XML_Lib.h"
#include "XML_XercesFwd.h"
#include "impl/GPXEX_Document.h"

namespace gpx11 {
class gpxType;
class wptType;
class trksegType;
}  // namespace gpx11
namespace gdb {
class Trackpoint_t;
class Track_t;
}  // namespace gdb
// Reading into the database.
namespace gpx11 {
class rteType;
class trkType;
}  // namespace gpx11
namespace gpxtrkx {
class TrackStatsExtension_t;
}

namespace gpxex {

struct StreamedTrackPoints_t;

// Extension documents supplied by the caller of a write, per item: each document's root is
// one complete extension element, written into the extensions of the item whose name
// equals the key's name (the key's other members take no part). Entries of one name keep
// their insertion order.
using SuppliedWaypointDocuments_t = std::multimap<gdb::WaypointId_t, xercesc::DOMDocument*>;
using SuppliedRouteDocuments_t = std::multimap<gdb::RouteId_t, xercesc::DOMDocument*>;
using SuppliedTrackDocuments_t = std::multimap<gdb::TrackId_t, xercesc::DOMDocument*>;

// The documents of one item's extension elements, in writing order; the list owns them.
using ExtensionDocuments_t = glo::PointerVector_t<xercesc::DOMDocument>;

class Document11_t : public Document_t {
 public:
  // An empty document to be filled from a database and written with the mode.
  explicit Document11_t(WriteExtensionMode_t mode);
  // An empty document that writes the supplied documents with their items. The document
  // takes over the documents the maps point to (the same pointers, in the same order):
  // each is released once it is written, or with the document when no item took it.
  Document11_t(const SuppliedWaypointDocuments_t& waypoints, const SuppliedRouteDocuments_t& routes,
               const SuppliedTrackDocuments_t& tracks, WriteExtensionMode_t mode);
  // Takes over a parsed tree (the argument is left empty); mode 0.
  explicit Document11_t(glo::AutoPtr<gpx11::gpxType>& tree);
  // As above, for a tree whose track segments were emptied while the file was parsed: the
  // import takes their points from `points` instead, segment by segment in document
  // order, and lets each list go once it is stored (so such a document is sent to a
  // database once).
  Document11_t(glo::AutoPtr<gpx11::gpxType>& tree, std::unique_ptr<StreamedTrackPoints_t> points);
  // Releases every supplied document that no item took.
  ~Document11_t() override;

  void GetFromDatabase(const gdb::Database_t& database, const thr::CancelRequested_t& cancel) override;
  uint32_t Encoding() const override;

  // Serialises the tree as indented UTF-8 with an XML declaration; the root carries the
  // GPX 1.1 namespace as the default namespace and its schema location. Writing a
  // document without a tree is a failed assertion. The points of a filling that streamed
  // them are written into their segments from the database's tracks as they go out.
  void WriteFile(std::ostream& out) const;

  // While set, GetFromDatabase leaves the points out of the tree: each track segment is
  // filled in by WriteFile straight from the track, so a long track never stands in memory
  // as a tree or a DOM. The text is the same. The database (and so its tracks) must stay
  // unchanged until the document is written.
  void StreamTrackPoints(bool stream) { mStreamTrackPoints = stream; }

  // The tree; null until a file was read or the document was filled.
  gpx11::gpxType* Tree() const { return mGpx.get(); }
  WriteExtensionMode_t Mode() const { return mMode; }

  // ---- Track points ----
  // The trackpoint of a "trkpt": position, elevation, time and the sensor values of its
  // extension elements, without any change of unit; the speed stays unset. A latitude
  // beyond a pole throws base::except::OutOfRange_t; a time before 1970 leaves the time
  // unset.
  gdb::Trackpoint_t GdbTrackPt(const gpx11::wptType& trkpt) const;
  // Converts the track points of a segment in document order and appends them to the
  // track. A point whose latitude lies beyond a pole is left out and written to the log,
  // so one bad point does not cost the whole file. Returns the number left out.
  std::size_t AppendTrackSegment(const gpx11::trksegType& segment, gdb::Track_t& track) const;
  // Adds the extension elements of the point to the "trkpt" (lat, lon, ele and time are
  // the caller's), as the write mode selects; without any element the "trkpt" stays as it
  // was. A mode other than 0, 1 and 2 is a failed assertion before anything is added.
  void GpxTrackPointExtensions(const gdb::Trackpoint_t& point, gpx11::wptType& trkpt) const;

  // ---- Supplied extension documents ----
  // Moves the documents supplied under the item's name, in map order, to the end of the
  // list; their entries stay, with empty pointers, so each document is handed over once.
  void TakeSuppliedDocuments(const gdb::WaypointId_t& key, ExtensionDocuments_t& documents);
  void TakeSuppliedDocuments(const gdb::RouteId_t& key, ExtensionDocuments_t& documents);
  void TakeSuppliedDocuments(const gdb::TrackId_t& key, ExtensionDocuments_t& documents);
  const SuppliedWaypointDocuments_t& SuppliedWaypointDocuments() const { return mWaypointDocuments; }
  const SuppliedRouteDocuments_t& SuppliedRouteDocuments() const { return mRouteDocuments; }
  const SuppliedTrackDocuments_t& SuppliedTrackDocuments() const { return mTrackDocuments; }

  // ---- Writing from the database ----
  // Replaces the tree by one holding the database's metadata, user waypoints, routes and
  // tracks. The cancel test is asked before every item; a cancel leaves the tree partly
  // filled. The database is only read: a sail race changes a private copy.
  void GetFromDatabaseImpl(const gdb::Database_t& database, const thr::CancelRequested_t& cancel);
  // The standard elements of a "wpt" for the waypoint.
  gpx11::wptType GpxWaypoint(const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint) const;
  // Sets the extensions of the "wpt" by the write mode, with the supplied documents of the
  // waypoint. A mode above 2 is a failed assertion.
  void GpxWaypointExtensions(const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint,
                             gpx11::wptType& wpt);
  // Fills the "rte": name, description, links and one "rtept" per route point.
  void GpxRoute(const gdb::reference_pair<gdb::RouteId_t, gdb::Route_t>& route, const gdb::Database_t& database,
                gpx11::rteType& rte) const;
  void GpxRouteExtensions(const gdb::reference_pair<gdb::RouteId_t, gdb::Route_t>& route, gpx11::rteType& rte);
  // Fills the "trk": name, description, links and its segments by the setting
  // "SegmentHandling".
  void GpxTrack(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& track, gpx11::trkType& trk) const;
  // As GpxTrack, but each segment stays empty in the tree and is noted for WriteFile.
  void GpxStreamedTrack(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& track, gpx11::trkType& trk);
  void GpxTrackExtensions(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& track, gpx11::trkType& trk);
  // The "rtept" of the route point at `via` of the route stored under `key`, with its
  // trip, transportation-mode and route-point extensions. A route that is not stored
  // under the key is a failed assertion.
  gpx11::wptType GpxRouteWaypoint(const gdb::RouteId_t& key, const gdb::Route_t& route,
                                  const gdb::Route_t::const_via_iterator& via, const gdb::Database_t& database) const;

  // ---- Reading into the database ----
  // One top-level "wpt": its GPX part and extensions, the photo and video handling, its
  // categories, then stored with SaveWaypointToDB, whose entry it returns.
  gdb::wpt_iterator ReadUserWaypoint(gdb::Database_t& database, const gpx11::wptType& wpt) const;
  // The GPX 1.1 part of a waypoint: key (name, type) and waypoint. The waypoint is
  // stamped, so one without a valid "time" has the time of reading as creation time.
  std::pair<gdb::WaypointId_t, gdb::Waypoint_t> GdbWaypoint(const gpx11::wptType& wpt) const;
  // What the waypoint's extension elements add: geocache data, then the details of the
  // first waypoint extension found (v1, GpxExtensions v3, v2) and its categories.
  void GdbWaypointExtensions(std::pair<gdb::WaypointId_t, gdb::Waypoint_t>& waypoint,
                             const gpx11::wptType& wpt) const;
  // The user categories of the first waypoint extension found; unchanged without one.
  void ReadWaypointCategories(gdb::Waypoint_t& waypoint, const gpx11::wptType& wpt) const;
  // One "rte" into the database; a route without points is not stored.
  void ReadRoute(gdb::Database_t& database, const gpx11::rteType& rte) const;
  // Stores a route point as a waypoint (reusing a stored one of the same name at the same
  // place) and returns its entry.
  gdb::wpt_iterator ReadRouteWaypoint(gdb::Database_t& database, const gpx11::wptType& rtept) const;
  // The key of a route: its name, or the automatic key when it has none or is auto-named.
  gdb::RouteId_t GdbRouteId(const gpx11::rteType& rte) const;
  // One "trk" into the database: one track, or one per segment, as the setting
  // "SegmentHandling" says.
  void ReadTrack(gdb::Database_t& database, const gpx11::trkType& trk) const;
  // Gives the collected points the track's texts and extensions and stores the track; an
  // empty track is not stored. The collected track is changed on the way.
  void ProcessTrack(gdb::Database_t& database, const gpx11::trkType& trk, gdb::Track_t& track) const;
  // The device statistics of a track from its statistics extension.
  void GdbTrackStatsExtensions(gdb::Track_t& track, const gpxtrkx::TrackStatsExtension_t& stats) const;

 protected:
  void SendToDatabaseImpl(gdb::Database_t& database, const thr::CancelRequested_t& cancel) const override;

 private:
  // A segment whose points WriteFile takes from the track: `points` points, from the
  // track's first point on when `first` is set, else from where the segment before ended.
  struct StreamedSegment_t {
    const gdb::Track_t* track;
    std::size_t points;
    bool first;
  };
  // The names, description and links of a "trk".
  void GpxTrackTexts(const gdb::reference_pair<gdb::TrackId_t, gdb::Track_t>& track, gpx11::trkType& trk) const;
  void WriteStreamed(std::ostream& out) const;

  // Keeps the XML parser library initialised for the document's lifetime; declared first
  // so that it goes last.
  xml::Lib_t mLib;
  glo::AutoPtr<gpx11::gpxType> mGpx;
  uint32_t mEncoding;
  SuppliedWaypointDocuments_t mWaypointDocuments;
  SuppliedRouteDocuments_t mRouteDocuments;
  SuppliedTrackDocuments_t mTrackDocuments;
  WriteExtensionMode_t mMode;
  // The points of the track segments when the file was parsed for an import; null else.
  mutable std::unique_ptr<StreamedTrackPoints_t> mStreamedPoints;
  bool mStreamTrackPoints = false;
  std::vector<StreamedSegment_t> mStreamedSegments;
  // The private copy of a sail race whose tracks the streamed segments point into.
  std::shared_ptr<const gdb::Database_t> mRaceCopy;
};

}  // namespace gpxex
