// The user-data channel of a link-protocol unit: the application channel extended by the
// transfers of waypoints, proximity waypoints, waypoint category names, routes and tracks
// between a geodata database and the unit, and the unit's map list file. Each transfer
// picks its record types from the unit's capability list; a transfer whose protocol the
// unit lacks does nothing. A cancelled transfer clears the cancel request, sends the abort
// command and throws glo::Terminate_t on.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GLO_NonCopyable.h"
#include "IOA_Channel.h"
#include "IOA_Protocols.h"

namespace gdb {
class Database_t;
class Path_t;
class Route_t;
class Track_t;
class Waypoint_t;
}  // namespace gdb

namespace iog {

class D120WptCat_t;
class RouteHeader_t;
class RteLink_t;
class TrackHeader_t;
class TrackPoint_t;
class Waypoint_t;

using TransferProgress_t = thr::PhasedProgress_t<thr::TransferPhase_t>;

// A waypoint the first storing pass could not store.
struct BadWaypoint_t {
  std::string deviceName;
  gdb::WaypointId_t key;
  std::shared_ptr<gdb::Waypoint_t> waypoint;
};

// A track piece the first storing pass could not store.
struct BadTrack_t {
  std::string deviceName;
  gdb::TrackId_t key;
  std::shared_ptr<gdb::Track_t> track;
};

// A route the first storing pass could not store.
struct BadRoute_t {
  std::string deviceName;
  gdb::RouteId_t key;
  std::shared_ptr<gdb::Route_t> route;
};

// The key under which A200 reception collects routes: ordered by the device name's bytes
// (a prefix first), then inactive before active; the route id takes no part.
struct RouteKey_t {
  std::string deviceName;
  gdb::RouteId_t routeId;
  bool active = false;
  bool operator<(const RouteKey_t& other) const;
};

class Channel_t : public ioa::Channel_t, public glo::NonCopyable_t {
 public:
  static const ioa::Protocol_t scProtocolA100;
  static const ioa::Protocol_t scProtocolA101;
  static const ioa::Protocol_t scProtocolA200;
  static const ioa::Protocol_t scProtocolA201;
  static const ioa::Protocol_t scProtocolA300;
  static const ioa::Protocol_t scProtocolA301;
  static const ioa::Protocol_t scProtocolA302;
  static const ioa::Protocol_t scProtocolA400;

  using ioa::Channel_t::Channel_t;
  ~Channel_t() override;

  void GetAllWaypoints(gdb::Database_t& database, TransferProgress_t& progress);
  void GetWaypointCategoryNames(TransferProgress_t& progress);
  void SendAllWaypoints(gdb::Database_t& database, TransferProgress_t& progress);
  void GetRoutes(gdb::Database_t& database, TransferProgress_t& progress);
  void SendRoutes(gdb::Database_t& database, TransferProgress_t& progress);
  void GetTracks(gdb::Database_t& database, TransferProgress_t& progress);
  void SendTracks(gdb::Database_t& database, TransferProgress_t& progress);
  // The unit's map list file into the file at `path`; a unit without one completes the
  // progress.
  void GetMaps(const std::wstring& path, TransferProgress_t& progress);

  // Device names and the names their waypoints were finally stored under.
  const std::map<std::string, std::wstring>& WaypointNameMap() const { return mWaypointNames; }

 private:
  using Position_t = ioa::Protocols_t::const_iterator;

  // Runs a transfer's packet exchange; a cancel clears the request, sends command 0 and
  // throws on.
  void Guarded(const std::function<void()>& exchange);
  void CheckCancel() const;
  // The first of the protocols, in the order given, that the unit has; the list's end when
  // it has none.
  Position_t FindFirst(std::initializer_list<ioa::Protocol_t> protocols) const;
  // A count of 65536 or more throws iog::SendLimitExceeded_t with the key's text.
  void SendRecordCount(uint64_t count, const wchar_t* key);
  uint16_t ReceiveRecordCount();

  void ReceiveA100(gdb::Database_t& database, TransferProgress_t& progress, std::vector<BadWaypoint_t>& bad);
  void ReceiveA400(gdb::Database_t& database, TransferProgress_t& progress, std::vector<BadWaypoint_t>& bad);
  void ReceiveWaypoints(const ioa::Protocol_t& protocol, gdb::Database_t& database, TransferProgress_t& progress,
                        std::vector<BadWaypoint_t>& bad);
  void ReceiveA101(TransferProgress_t& progress);
  void SendA100(gdb::Database_t& database, TransferProgress_t& progress);
  void SendA400(gdb::Database_t& database, TransferProgress_t& progress);
  void SendA101(TransferProgress_t& progress);

  void ReceiveA300(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void ReceiveA301Or302(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void SendA300(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void SendA301(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void SaveTrack(gdb::Track_t& track, uint32_t& counter, gdb::Database_t& database);
  void SendTrackPoints(const gdb::Track_t& track, TrackPoint_t& record, TransferProgress_t& progress);

  void ReceiveA200(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void ReceiveA201(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void SendA200(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  void SendA201(Position_t position, gdb::Database_t& database, TransferProgress_t& progress);
  // Converts one received route point into the route, with a direct leg from the route's
  // last point; `plain` (A200) drops the proximity distance and renews the time stamp.
  void AddRoutePoint(const Waypoint_t& record, gdb::Database_t& database, gdb::Route_t& route, bool plain);
  void SaveRoute(const std::string& deviceName, gdb::RouteId_t key, const gdb::Route_t& route,
                 gdb::Database_t& database, std::vector<BadRoute_t>& bad);
  void InsertBadRoutes(const std::vector<BadRoute_t>& bad, gdb::Database_t& database);
  void SendRoute(const gdb::Database_t& database, const gdb::RouteId_t& key, const gdb::Route_t& route,
                 unsigned number, RouteHeader_t& header, Waypoint_t& waypoint, TransferProgress_t& progress,
                 bool autoRouting);
  void SendRoutePoints(const gdb::Database_t& database, const gdb::Route_t& route, Waypoint_t& waypoint,
                       RteLink_t* link, TransferProgress_t& progress, bool autoRouting);

  // The record makers: the position must be the protocol's entry; a data type missing
  // after it throws ioa::Exception_t.
  void MakeA100Types(Position_t position, std::unique_ptr<Waypoint_t>& waypoint) const;
  void MakeA101Types(Position_t position, std::unique_ptr<D120WptCat_t>& category) const;
  void MakeA200Types(Position_t position, std::unique_ptr<RouteHeader_t>& header,
                     std::unique_ptr<Waypoint_t>& waypoint) const;
  void MakeA201Types(Position_t position, std::unique_ptr<RouteHeader_t>& header,
                     std::unique_ptr<Waypoint_t>& waypoint, std::unique_ptr<RteLink_t>& link) const;
  void MakeA300Types(Position_t position, std::unique_ptr<TrackPoint_t>& point) const;
  void MakeA301Or302Types(Position_t position, std::unique_ptr<TrackHeader_t>& header,
                          std::unique_ptr<TrackPoint_t>& point) const;
  void MakeA400Types(Position_t position, std::unique_ptr<Waypoint_t>& waypoint) const;

  std::map<std::string, std::wstring> mWaypointNames;
};

// Stores the waypoint of a received route point; may change the key to a unique one.
void SaveRouteWaypoint(gdb::Database_t& database, gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint,
                       bool uniquenessGuaranteed);
// A copy of the key whose name no track of the database has: the name itself for a counter
// of 0, else the name, a space and the counter in at least three digits.
gdb::TrackId_t A301UniqueId(const gdb::Database_t& database, const gdb::TrackId_t& key, uint32_t& counter);
// Stores a track received with A302 under its key, with A301 under A301UniqueId.
void SaveTrack3XX(ioa::Protocols_t::const_iterator position, const gdb::TrackId_t& key, uint32_t& counter,
                  const gdb::Track_t& track, gdb::Database_t& database);
// Names the key after the device name and stores; win::Error_t makes a bad track.
void SaveTrack3XX(ioa::Protocols_t::const_iterator position, const std::string& deviceName, gdb::TrackId_t& key,
                  uint32_t& counter, const gdb::Track_t& track, gdb::Database_t& database,
                  std::vector<BadTrack_t>& bad);

}  // namespace iog
