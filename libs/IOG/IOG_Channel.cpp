/*
 * Moves waypoints, proximity waypoints, category names and tracks between a gdb::Database_t and
 * the unit. A receive finds its protocol in the unit's list, builds record objects from the data
 * types that follow it, then inside Guarded sends a command, reads a count, converts the records
 * one by one and waits for the completion of that command. A send works out its count first,
 * announces it, streams the records and reports completion. Waypoints or tracks that raise
 * win::Error_t while being stored are set aside and tried again after the packet loop, so that one
 * of them does not break off the exchange.
 */
#include "IOG_Channel.h"

#include <cstdio>
#include <set>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_WaypointCategoryNames.h"
#include "GLO_Exception.h"
#include "GLO_WString.h"
#include "IOA_Exception.h"
#include "IOA_Gftp.h"
#include "IOA_Packet.h"
#include "IOG_ChannelSupport.h"
#include "IOG_D120WptCat.h"
#include "IOG_Exception.h"
#include "IOG_Makers.h"
#include "IOL_Exception.h"
#include "IOL_Link.h"
#include "THR_Cancel.h"
#include "WIN_Encoding.h"
#include "WIN_Error.h"
#include "WIN_ResourceString.h"

namespace iog {

namespace iog_channel {

// Command numbers. A receive passes the same number to SendCommand and GetXferCmplt, and a send
// passes it to SendTransferComplete, so the start and the end of a transfer must name the same
// constant.
constexpr uint16_t kAbort = 0;
constexpr uint16_t kProximity = 3;
constexpr uint16_t kTracks = 6;
constexpr uint16_t kWaypoints = 7;
constexpr uint16_t kCategories = 121;

// Progress phases, a numbering separate from the commands: 6 is the proximity phase here but the
// track command above, so the two sets must not be mixed.
constexpr int kPhaseCategories = 5;
constexpr int kPhaseProximity = 6;
constexpr int kPhaseWaypoints = 7;
constexpr int kPhaseTracks = 9;

// The count travels as an unsigned short: 65535 still fits, while 65536 would wrap to 0.
constexpr uint64_t kCountLimit = 65536;
// SendA101 announces this number and asserts that the local name list has exactly this length.
constexpr std::size_t kCategoryCount = 16;

using RecordCount_t = ioa::Packet_t<27, unsigned short>;

// The name, a space and the counter in at least three digits.
std::wstring Numbered(const std::wstring& name, uint32_t counter) {
  // A uint32_t has at most ten digits, so the buffer has room for them and the terminator. The
  // width is a minimum: "Trip" with 7 gives "Trip 007", with 1234 it gives "Trip 1234".
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03u", counter);
  return name + L" " + std::wstring(digits, digits + std::char_traits<char>::length(digits));
}

// The entry after `position`, which must exist.
ioa::Protocols_t::const_iterator Next(const ioa::Protocols_t& protocols, ioa::Protocols_t::const_iterator position) {
  // Stepping past the end is undefined, so the record makers assert a valid position before they
  // call this. The check below covers a list that stops right after the given entry.
  ++position;
  if (position == protocols.end()) BASE_THROW(ioa::Exception_t);
  return position;
}

}  // namespace iog_channel

using namespace iog_channel;
using channel::Named;
using channel::Wide;

// Tag and number pairs, matched against the unit's capability list by find and by ==.
const ioa::Protocol_t Channel_t::scProtocolA100{'A', 100};
const ioa::Protocol_t Channel_t::scProtocolA101{'A', 101};
const ioa::Protocol_t Channel_t::scProtocolA200{'A', 200};
const ioa::Protocol_t Channel_t::scProtocolA201{'A', 201};
const ioa::Protocol_t Channel_t::scProtocolA300{'A', 300};
const ioa::Protocol_t Channel_t::scProtocolA301{'A', 301};
const ioa::Protocol_t Channel_t::scProtocolA302{'A', 302};
const ioa::Protocol_t Channel_t::scProtocolA400{'A', 400};

Channel_t::~Channel_t() = default;

// Two keys with the same name and the same active flag count as equal even if their route ids
// differ. "AB" sorts before "ABC", and an inactive "AB" before an active one.
bool RouteKey_t::operator<(const RouteKey_t& other) const {
  if (deviceName != other.deviceName) return deviceName < other.deviceName;
  return !active && other.active;
}

// A cancel is the one exception handled here; others, such as a count over the limit, pass through
// without an abort command.
void Channel_t::Guarded(const std::function<void()>& exchange) {
  try {
    exchange();
  } catch (const glo::Terminate_t&) {
    // Cleared first, so that the cancel request is no longer pending while the abort command goes
    // out.
    Link().Cancel().Clear();
    SendCommand(kAbort);
    throw;
  }
}

// Preference follows the argument order, not the unit's list: with A300 named first, a unit that
// has both A300 and A301 is served with A300 wherever the two stand in its list.
Channel_t::Position_t Channel_t::FindFirst(std::initializer_list<ioa::Protocol_t> protocols) const {
  for (const ioa::Protocol_t& protocol : protocols) {
    const Position_t position = Protocols().find(protocol);
    if (position != Protocols().end()) return position;
  }
  return Protocols().end();
}

// Meant to be called inside Guarded, which turns the exception into an abort command for the unit.
void Channel_t::CheckCancel() const {
  if (Link().Cancel()()) BASE_THROW(glo::Terminate_t);
}

void Channel_t::SendRecordCount(uint64_t count, const wchar_t* key) {
  // Checked before the cast, which would otherwise cut the count silently: 65537 would be
  // announced as 1. The key selects the message text, so callers pass one that suits their kind of
  // data.
  if (count >= kCountLimit) BASE_THROW(SendLimitExceeded_t, win::ResourceString(L"gdb", key, __FILE__, __LINE__));
  SendPacket(RecordCount_t(static_cast<unsigned short>(count)));
}

uint16_t Channel_t::ReceiveRecordCount() {
  RecordCount_t count;
  GetPacket(count);
  return count.Value();
}

// ---- Record makers ------------------------------------------------------------------------

void Channel_t::MakeA100Types(Position_t position, std::unique_ptr<Waypoint_t>& waypoint) const {
  // The data type is found by place: it is the entry right after the protocol's own.
  BASE_ASSERT(position != Protocols().end() && *position == scProtocolA100);
  waypoint = MakeWaypoint(scProtocolA100, *Next(Protocols(), position), Protocols());
}

void Channel_t::MakeA400Types(Position_t position, std::unique_ptr<Waypoint_t>& waypoint) const {
  BASE_ASSERT(position != Protocols().end() && *position == scProtocolA400);
  waypoint = MakeWaypoint(scProtocolA400, *Next(Protocols(), position), Protocols());
}

void Channel_t::MakeA101Types(Position_t position, std::unique_ptr<D120WptCat_t>& category) const {
  BASE_ASSERT(position != Protocols().end() && *position == scProtocolA101);
  // D120 is the one category record handled here, so another type after A101 is refused rather
  // than read with the wrong layout.
  if (!(*Next(Protocols(), position) == ioa::Protocol_t{'D', 120})) BASE_THROW(ioa::DataTypeNotFound_t);
  category = std::make_unique<D120WptCat_t>();
}

void Channel_t::MakeA200Types(Position_t position, std::unique_ptr<RouteHeader_t>& header,
                              std::unique_ptr<Waypoint_t>& waypoint) const {
  BASE_ASSERT(position != Protocols().end() && *position == scProtocolA200);
  // Header type first, then waypoint type. Both are looked up before either record is made, so a
  // list that ends too early throws with the outputs untouched.
  const Position_t headerType = Next(Protocols(), position);
  const Position_t waypointType = Next(Protocols(), headerType);
  header = MakeRouteHeader(*headerType);
  waypoint = MakeWaypoint(scProtocolA200, *waypointType, Protocols());
}

void Channel_t::MakeA201Types(Position_t position, std::unique_ptr<RouteHeader_t>& header,
                              std::unique_ptr<Waypoint_t>& waypoint, std::unique_ptr<RteLink_t>& link) const {
  BASE_ASSERT(position != Protocols().end() && *position == scProtocolA201);
  // Three data types follow A201 in a fixed order: header, waypoint, link. With A201 at index 4
  // they are the entries 5, 6 and 7.
  const Position_t headerType = Next(Protocols(), position);
  const Position_t waypointType = Next(Protocols(), headerType);
  const Position_t linkType = Next(Protocols(), waypointType);
  header = MakeRouteHeader(*headerType);
  waypoint = MakeWaypoint(scProtocolA201, *waypointType, Protocols());
  link = MakeRouteLink(*linkType);
}

void Channel_t::MakeA300Types(Position_t position, std::unique_ptr<TrackPoint_t>& point) const {
  BASE_ASSERT(position != Protocols().end() && *position == scProtocolA300);
  point = MakeTrackPoint(*Next(Protocols(), position));
}

void Channel_t::MakeA301Or302Types(Position_t position, std::unique_ptr<TrackHeader_t>& header,
                                   std::unique_ptr<TrackPoint_t>& point) const {
  // A301 and A302 share this layout of header type, then point type, so one maker serves both.
  BASE_ASSERT(position != Protocols().end() && (*position == scProtocolA301 || *position == scProtocolA302));
  const Position_t headerType = Next(Protocols(), position);
  const Position_t pointType = Next(Protocols(), headerType);
  header = MakeTrackHeader(*headerType);
  point = MakeTrackPoint(*pointType);
}

// ---- Waypoints, proximity waypoints and categories ---------------------------------------

void Channel_t::GetAllWaypoints(gdb::Database_t& database, TransferProgress_t& progress) {
  CheckCommandProtocol();
  // The map describes one reception, so names left from an earlier call are dropped.
  mWaypointNames.clear();
  std::vector<BadWaypoint_t> bad;
  // Proximity waypoints must come first. ReceiveWaypoints keeps the entry already stored under a
  // key, and the A100 pass clears the distance; in the reverse order a waypoint sent by both
  // protocols would end up without its proximity distance.
  ReceiveA400(database, progress, bad);
  DelayForUnit();
  ReceiveA100(database, progress, bad);
  DelayForUnit();
  ReceiveA101(progress);
  // Second try for the waypoints set aside, after the exchanges are over. A key already in use is
  // made unique here instead of the waypoint being skipped, and the name finally used is noted
  // under the device name. If a device name occurs twice, emplace keeps the first note.
  for (BadWaypoint_t& entry : bad) {
    gdb::WaypointId_t key = Named(entry.key, Wide(entry.deviceName));
    if (database.wpt_find(key) != database.wpt_end()) database.wpt_unique_key(key);
    mWaypointNames.emplace(entry.deviceName, key.NameRef().Str());
    database.wpt_insert(key, *entry.waypoint);
  }
}

void Channel_t::GetWaypointCategoryNames(TransferProgress_t& progress) {
  CheckCommandProtocol();
  DelayForUnit();
  ReceiveA101(progress);
}

void Channel_t::SendAllWaypoints(gdb::Database_t& database, TransferProgress_t& progress) {
  CheckCommandProtocol();
  // A user waypoint with a known proximity distance goes out twice when the unit has both
  // protocols: once here and again with the full set in SendA100.
  SendA400(database, progress);
  DelayForUnit();
  SendA100(database, progress);
  DelayForUnit();
  SendA101(progress);
}

void Channel_t::ReceiveA100(gdb::Database_t& database, TransferProgress_t& progress,
                            std::vector<BadWaypoint_t>& bad) {
  ReceiveWaypoints(scProtocolA100, database, progress, bad);
}

void Channel_t::ReceiveA400(gdb::Database_t& database, TransferProgress_t& progress,
                            std::vector<BadWaypoint_t>& bad) {
  ReceiveWaypoints(scProtocolA400, database, progress, bad);
}

void Channel_t::ReceiveWaypoints(const ioa::Protocol_t& protocol, gdb::Database_t& database,
                                 TransferProgress_t& progress, std::vector<BadWaypoint_t>& bad) {
  const Position_t position = Protocols().find(protocol);
  if (position == Protocols().end()) return;
  const bool plain = protocol == scProtocolA100;
  // Made before the command is sent, so an unusable capability list throws while the unit is still
  // idle. The one record object is filled anew by each GetPacket.
  std::unique_ptr<Waypoint_t> record;
  if (plain) {
    MakeA100Types(position, record);
  } else {
    MakeA400Types(position, record);
  }
  const uint16_t command = plain ? kWaypoints : kProximity;
  Guarded([&] {
    SendCommand(command);
    const uint16_t count = ReceiveRecordCount();
    progress.Phase(thr::TransferPhase_t(plain ? kPhaseWaypoints : kPhaseProximity), count);
    for (uint16_t i = 0; i < count; ++i) {
      GetPacket(*record);
      std::string deviceName;
      gdb::WaypointId_t key;
      gdb::Waypoint_t waypoint;
      record->ProduceGdbWaypoint(deviceName, key, waypoint);
      // A100 data counts as having no proximity distance, so whatever the conversion left there is
      // removed and the time stamp is renewed.
      if (plain) {
        waypoint.Proximity(glo::Optional_t<double>());
        waypoint.UpdateTimeStamp();
      }
      try {
        key = Named(key, Wide(deviceName));
        // An existing waypoint wins over the received one, whether it was in the database before
        // or came from the A400 pass.
        if (database.wpt_find(key) == database.wpt_end()) database.wpt_insert(key, waypoint);
      } catch (const win::Error_t&) {
        bad.push_back({deviceName, key, std::make_shared<gdb::Waypoint_t>(waypoint)});
      }
      progress.Increment(1);
    }
    GetXferCmplt(command);
  });
}

void Channel_t::ReceiveA101(TransferProgress_t& progress) {
  const Position_t position = Protocols().find(scProtocolA101);
  if (position == Protocols().end()) return;
  std::unique_ptr<D120WptCat_t> record;
  MakeA101Types(position, record);
  Guarded([&] {
    SendCommand(kCategories);
    const std::vector<std::wstring> names = gdb::WaypointCategoryNames().CategoryNames();
    // Bounded by the local list so that names[i] stays in range: if the unit announces 20 and
    // there are 16 local names, 16 records are converted and the progress total is 16.
    const std::size_t count = std::min<std::size_t>(ReceiveRecordCount(), names.size());
    progress.Phase(thr::TransferPhase_t(kPhaseCategories), static_cast<unsigned>(count));
    for (std::size_t i = 0; i < count; ++i) {
      GetPacket(*record);
      std::wstring name = names[i];
      record->ProduceWaypointCategoryName(i, name);
      progress.Increment(1);
    }
    // The wait passes over the records beyond the local names.
    GetXferCmplt(kCategories);
  });
}

void Channel_t::SendA101(TransferProgress_t& progress) {
  const Position_t position = Protocols().find(scProtocolA101);
  if (position == Protocols().end()) return;
  std::unique_ptr<D120WptCat_t> record;
  MakeA101Types(position, record);
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseCategories), kCategoryCount);
    const std::vector<std::wstring> names = gdb::WaypointCategoryNames().CategoryNames();
    // The count sent is the constant, not the list's size, so a list of another length would
    // announce a number that does not match the records.
    BASE_ASSERT(names.size() == kCategoryCount);
    SendRecordCount(kCategoryCount, L"IDS_GDB_494");
    for (const std::wstring& name : names) {
      progress.Increment(1);
      record->AcceptWaypointCategoryName(name);
      SendPacket(*record);
    }
    SendTransferComplete(kCategories);
  });
}

void Channel_t::SendA100(gdb::Database_t& database, TransferProgress_t& progress) {
  // Counted up front because the count precedes the records. This filter and the one in the
  // sending loop must stay the same. With no user waypoints nothing is sent, not even a count of
  // 0.
  uint64_t count = 0;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it)
    if (it->first.Type().IsUser()) ++count;
  if (count == 0) return;
  const Position_t position = Protocols().find(scProtocolA100);
  if (position == Protocols().end()) return;
  std::unique_ptr<Waypoint_t> record;
  MakeA100Types(position, record);
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseWaypoints), static_cast<unsigned>(count));
    SendRecordCount(count, L"IDS_GDB_494");
    for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) {
      if (!it->first.Type().IsUser()) continue;
      progress.Increment(1);
      record->AcceptGdbWaypoint(it->first, it->second);
      SendPacket(*record);
    }
    SendTransferComplete(kWaypoints);
  });
}

void Channel_t::SendA400(gdb::Database_t& database, TransferProgress_t& progress) {
  const Position_t position = Protocols().find(scProtocolA400);
  if (position == Protocols().end()) return;
  std::unique_ptr<Waypoint_t> record;
  MakeA400Types(position, record);
  // Holding the keys gives the count and the sending order from one selection, so the two cannot
  // differ.
  std::set<gdb::WaypointId_t> keys;
  for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it)
    if (it->second.Proximity().IsKnown() && it->first.Type().IsUser()) keys.insert(it->first);
  if (keys.empty()) return;
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseProximity), static_cast<unsigned>(keys.size()));
    SendRecordCount(keys.size(), L"IDS_GDB_495");
    for (const gdb::WaypointId_t& key : keys) {
      progress.Increment(1);
      // Used without a check for the end, so the database must keep these waypoints until the loop
      // is done.
      const auto it = database.wpt_find(key);
      record->AcceptGdbWaypoint(it->first, it->second);
      SendPacket(*record);
    }
    SendTransferComplete(kProximity);
  });
}

// ---- Map list ----------------------------------------------------------------------------

void Channel_t::GetMaps(const std::wstring& path, TransferProgress_t& progress) {
  try {
    GftpRead(ioa::GftpFileSpec_t{0, 10, L"PLOTVANE.PVN"}, path);
  } catch (const ioa::GftpTransferError_t& error) {
    // Type 2 is taken as the unit having no map list, which is a normal outcome: the progress is
    // filled up and the call returns. Other types go to the caller.
    if (error.Type() != 2) throw;
    progress.Completed(progress.Total());
  } catch (const iol::Abort_t&) {
    // The file transfer runs outside Guarded, so an abort is reported to the unit here with its
    // own error packet before it is passed on.
    SendPacket(ioa::GftpError_t(0));
    throw;
  }
}

// ---- Tracks ------------------------------------------------------------------------------

void Channel_t::GetTracks(gdb::Database_t& database, TransferProgress_t& progress) {
  CheckCommandProtocol();
  const Position_t position = FindFirst({scProtocolA300, scProtocolA301, scProtocolA302});
  if (position == Protocols().end()) return;
  if (*position == scProtocolA300) {
    ReceiveA300(position, database, progress);
  } else {
    ReceiveA301Or302(position, database, progress);
  }
}

void Channel_t::SendTracks(gdb::Database_t& database, TransferProgress_t& progress) {
  CheckCommandProtocol();
  // Tracks are never sent with A302.
  const Position_t position = FindFirst({scProtocolA300, scProtocolA301});
  // A unit whose only track protocol is A302 leaves here, with nothing sent.
  if (position == Protocols().end()) return;
  if (*position == scProtocolA300) {
    SendA300(position, database, progress);
  } else {
    SendA301(position, database, progress);
  }
}

void Channel_t::SaveTrack(gdb::Track_t& track, uint32_t& counter, gdb::Database_t& database) {
  // An empty piece returns before the counter moves, so the numbering has no gaps. It also lets
  // ReceiveA300 call this freely, even for a first point that opens a segment.
  if (track.empty()) return;
  ++counter;
  const std::wstring name = Numbered(win::ResourceString(L"gdb", L"IDS_GDB_477", __FILE__, __LINE__), counter);
  // Moved into the database: the points are not copied, and the track starts over empty.
  database.trk_insert(gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0)), std::move(track));
  track = gdb::Track_t();
}

void Channel_t::ReceiveA300(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  std::unique_ptr<TrackPoint_t> record;
  MakeA300Types(position, record);
  // A300 has no headers, so the segment flag is what divides the stream into tracks. Five points
  // with flags 1, 0, 0, 1, 0 become a track of three points numbered 001 and one of two points
  // numbered 002.
  Guarded([&] {
    SendCommand(kTracks);
    const uint16_t count = ReceiveRecordCount();
    progress.Phase(thr::TransferPhase_t(kPhaseTracks), count);
    gdb::Track_t track;
    uint32_t counter = 0;
    for (uint16_t i = 0; i < count; ++i) {
      GetPacket(*record);
      gdb::Trackpoint_t point;
      bool newSegment = false;
      try {
        record->ProduceGdbTrackPoint(point, newSegment);
      } catch (const InvalidUserData_t&) {
        // Thrown again with other arguments; without a header there is no device name to report.
        BASE_THROW(InvalidUserData_t, 3, std::string());
      }
      if (newSegment) SaveTrack(track, counter, database);
      track.push_back(point, true);
      progress.Increment(1);
    }
    // The last piece has no following segment flag to trigger its storing.
    SaveTrack(track, counter, database);
    GetXferCmplt(kTracks);
  });
}

gdb::TrackId_t A301UniqueId(const gdb::Database_t& database, const gdb::TrackId_t& key, uint32_t& counter) {
  gdb::TrackId_t tried = key;
  for (;;) {
    // The counter is carried between calls. Starting from 0 with "Trip", the first call tries the
    // bare name and leaves 1; later calls try "Trip 001", "Trip 002" and so on, passing over names
    // already taken.
    if (counter == 0) {
      counter = 1;
      tried = key;
    } else {
      tried = Named(key, Numbered(key.NameRef().Str(), counter));
      ++counter;
    }
    if (database.trk_find(tried) == database.trk_end()) return tried;
  }
}

void SaveTrack3XX(ioa::Protocols_t::const_iterator position, const gdb::TrackId_t& key, uint32_t& counter,
                  const gdb::Track_t& track, gdb::Database_t& database) {
  BASE_ASSERT(position->tag == 'A');
  if (position->number == 302) {
    // Under A302 the key is used as it stands and the counter is not touched.
    database.trk_insert(key, track);
  } else if (position->number == 301) {
    database.trk_insert(A301UniqueId(database, key, counter), track);
  } else {
    BASE_THROW(ioa::Exception_t);
  }
}

void SaveTrack3XX(ioa::Protocols_t::const_iterator position, const std::string& deviceName, gdb::TrackId_t& key,
                  uint32_t& counter, const gdb::Track_t& track, gdb::Database_t& database,
                  std::vector<BadTrack_t>& bad) {
  try {
    // The key is the caller's own and keeps the new name, so later pieces of the same track start
    // from it. Both the naming and the storing are inside the try.
    key = Named(key, Wide(deviceName));
    SaveTrack3XX(position, key, counter, track, database);
  } catch (const win::Error_t&) {
    // Needs a copy of the track, because the caller goes on to reuse its object for the next
    // piece.
    bad.push_back({deviceName, key, std::make_shared<gdb::Track_t>(track)});
  }
}

void Channel_t::ReceiveA301Or302(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  std::unique_ptr<TrackHeader_t> header;
  std::unique_ptr<TrackPoint_t> record;
  MakeA301Or302Types(position, header, record);
  Guarded([&] {
    uint32_t counter = 0;
    std::vector<BadTrack_t> bad;
    SendCommand(kTracks);
    const uint16_t count = ReceiveRecordCount();
    progress.Phase(thr::TransferPhase_t(kPhaseTracks), count);
    if (count > 0) {
      std::string deviceName;
      gdb::TrackId_t key;
      gdb::Track_t track;
      // The first record has to be a header, since points need a track to belong to. It is
      // therefore read alone, before the loop that accepts either kind.
      GetPacket(*header);
      header->ProduceGdbTrack(deviceName, key, track);
      progress.Increment(1);
      // The order matters: the link's GetPacket returns an index into this list, and 0 is taken
      // below as a header.
      const std::vector<iol::Packet_t*> expected = {header.get(), record.get()};
      for (uint16_t i = 1; i < count; ++i) {
        CheckCancel();
        if (Link().GetPacket(expected, Link().Timeout()) == 0) {
          counter = 0;
          // A header also ends the track before it, so the points gathered so far are stored
          // before the new header is converted into the same object.
          if (!track.empty()) {
            CheckCancel();
            SaveTrack3XX(position, deviceName, key, counter, track, database, bad);
          }
          header->ProduceGdbTrack(deviceName, key, track);
        } else {
          gdb::Trackpoint_t point;
          bool newSegment = false;
          try {
            record->ProduceGdbTrackPoint(point, newSegment);
            if (newSegment && !track.empty()) {
              CheckCancel();
              SaveTrack3XX(position, deviceName, key, counter, track, database, bad);
              track.clear();
            }
            track.push_back(point, true);
          } catch (const TrackPositionUnknown_t&) {
            // The point is dropped; the piece goes on.
          } catch (const InvalidUserData_t&) {
            BASE_THROW(InvalidUserData_t, 2, deviceName);
          }
        }
        // Dropped points count too, because the announced total covers headers and points alike.
        progress.Increment(1);
      }
      if (!track.empty()) {
        CheckCancel();
        SaveTrack3XX(position, deviceName, key, counter, track, database, bad);
      }
    }
    // Second try for the pieces set aside, still inside Guarded, so a cancel here also sends the
    // abort command. A302 would store under the key unchanged, so a clash is resolved first; A301
    // finds its own free name, starting again from a counter of 0.
    for (BadTrack_t& entry : bad) {
      CheckCancel();
      gdb::TrackId_t key = Named(entry.key, Wide(entry.deviceName));
      if (position->number == 302 && database.trk_find(key) != database.trk_end()) database.trk_unique_key(key);
      counter = 0;
      SaveTrack3XX(position, key, counter, *entry.track, database);
    }
    GetXferCmplt(kTracks);
  });
}

void Channel_t::SendTrackPoints(const gdb::Track_t& track, TrackPoint_t& record, TransferProgress_t& progress) {
  bool first = true;
  for (const gdb::Trackpoint_t& point : track) {
    // Only the first point of a track is passed with true. In SendA300, which sends no headers,
    // this is what marks where one track ends and the next begins.
    record.AcceptGdbTrackPoint(point, first);
    first = false;
    SendPacket(record);
    progress.Increment(1);
  }
}

void Channel_t::SendA300(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  std::unique_ptr<TrackPoint_t> record;
  MakeA300Types(position, record);
  uint64_t total = 0;
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) total += it->second.PointCount();
  if (total == 0) return;
  // Guards the cast to unsigned for the progress total. The tighter limit is in SendRecordCount:
  // 70000 points pass here but throw there, before a point is sent.
  if (total > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"track points");
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseTracks), static_cast<unsigned>(total));
    SendRecordCount(total, L"IDS_GDB_497");
    for (auto it = database.trk_begin(); it != database.trk_end(); ++it) SendTrackPoints(it->second, *record, progress);
    SendTransferComplete(kTracks);
  });
}

void Channel_t::SendA301(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  uint64_t total = 0;
  // One extra record per track for its header. Tracks of 10 and 0 points make 12 records, as an
  // empty track still sends its header; the total is 0 only when there are no tracks.
  for (auto it = database.trk_begin(); it != database.trk_end(); ++it) total += 1 + it->second.PointCount();
  if (total == 0) return;
  std::unique_ptr<TrackHeader_t> header;
  std::unique_ptr<TrackPoint_t> record;
  MakeA301Or302Types(position, header, record);
  if (total > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"track records");
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseTracks), static_cast<unsigned>(total));
    SendRecordCount(total, L"IDS_GDB_497");
    for (auto it = database.trk_begin(); it != database.trk_end(); ++it) {
      // The header must go out before its points, the order in which ReceiveA301Or302 also expects
      // them.
      header->AcceptGdbTrack(it->first, it->second);
      SendPacket(*header);
      progress.Increment(1);
      SendTrackPoints(it->second, *record, progress);
    }
    SendTransferComplete(kTracks);
  });
}

}  // namespace iog
