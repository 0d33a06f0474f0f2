// Bytes as a link-protocol user-data record (first byte: the record type: track points D300
// to D304, the route link D210, track headers D310 to D312, route headers D200 to D202, the
// waypoints D100 to D110 (D109 also in its form for units that route automatically), D150
// to D152, D154, D155, the proximity waypoints D400 and D403, the waypoint category record
// D120): read into the record, or a bad frame; a record read writes back to bytes that read
// as the same record (a record whose variable identifier is longer than the 63 bytes it
// writes may read back shorter, as reading drops the spaces and underscores the cut may end
// with, and a fixed-width text ending in a space and underscores reads back with fewer
// underscores, as reading drops the underscores after the spaces once; the record that reads
// as is held to the same rule, down to one that writes back as itself). A waypoint becomes
// a geodata waypoint and its device name (or the user-data error of a latitude beyond a
// pole) whose own record carries the same position. A track point becomes a geodata track point (or the user-data
// error of a latitude beyond a pole) whose own record carries the same position and time; a
// route link becomes a leg that goes back unchanged (class 255, which has no path type, as a
// direct leg of class 3); headers become their keys and tracks and make records again.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "BIN_Stream.h"
#include "WIN_Encoding.h"

#include "GLO_Exception.h"
#include "IOG_D105Wpt.h"
#include "IOG_D120WptCat.h"
#include "IOG_Exception.h"
#include "IOG_IoString.h"
#include "IOG_Makers.h"
#include "IOG_RouteHeader.h"
#include "IOG_RouteLink.h"
#include "IOG_TrackHeader.h"
#include "IOG_TrackPoint.h"
#include "IOL_Exception.h"
#include "TLX_FuzzSupport.h"

namespace iog_records {

// Whether the record written of a variable identifier may read back with a shorter one: the
// identifier is longer than the 63 bytes its record writes of it (the cut may end in spaces
// or underscores, which reading removes), or it ends in a space that reading kept (reading
// removes trailing spaces, then trailing underscores, once: "A _" reads as "A ").
bool IsCut(const iog::IdentVariableIoString_t& identifier) {
  return iog::CutText(identifier.Text(), 63) != bin::EncodeText(identifier.Text(), win::SystemEncoding()) ||
         iog::TrimIdentifier(identifier.Text()) != identifier.Text();
}

// Whether `again` is `written` with some underscores turned into spaces: a fixed-width text
// ending in a space and underscores ("A _ _") reads as one ending in a space ("A _ "), which
// writes padded with spaces, and the next read drops the underscore that then trails.
bool UnderscoresBlanked(const iol::Frame_t& written, const iol::Frame_t& again) {
  const std::vector<unsigned char>& before = written.Bytes();
  const std::vector<unsigned char>& after = again.Bytes();
  if (before.size() != after.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i] && (before[i] != '_' || after[i] != ' ')) return false;
  }
  return true;
}

// The record read from the written bytes writes them again; only a record whose identifier
// was cut (or ends in a space that reading kept) may write fewer, and only a text ending in
// a space and underscores may write with fewer underscores. The record those read as is held
// to the same rule: a cut ending in a space and underscores ("A _" of "A __x") reads as a text
// ending in the space, which reads once more without it. Each step writes fewer bytes or
// fewer underscores, so the walk ends at a record that writes itself again.
template <class Make, class IsCutOf>
void ReadsBack(Make make, IsCutOf isCut, iol::Frame_t written, bool cut) {
  for (;;) {
    const auto reread = make();
    reread->AcceptFrame(written);
    iol::Frame_t again = reread->ProduceFrame();
    if (again.Bytes() == written.Bytes()) return;
    tlx::fuzz::Check((cut && again.Size() < written.Size()) || UnderscoresBlanked(written, again),
                     "a written record reads back as itself");
    cut = isCut(*reread);
    written = std::move(again);
  }
}

// Read, written back to bytes that read as the same record, or a bad frame.
template <class Record_t>
bool ReadsAndWritesBack(Record_t& record, uint16_t id, uint8_t const* data, std::size_t size) {
  const iol::Frame_t frame(id, data, size);
  try {
    record.AcceptFrame(frame);
  } catch (const iol::BadFrame_t&) {
    return false;
  }
  const auto isCut = [](const Record_t& read) {
    if constexpr (std::is_same_v<Record_t, iog::D202RteHdr_t>) return IsCut(read.identifier);
    return false;
  };
  ReadsBack([] { return std::make_unique<Record_t>(); }, isCut, record.ProduceFrame(), isCut(record));
  return true;
}

// Headers and links: into their geodata form and back into a record that writes.
template <class Record_t>
void Header(uint8_t const* data, std::size_t size) {
  Record_t record;
  if (!ReadsAndWritesBack(record, record.Id(), data, size)) return;
  if constexpr (std::is_base_of_v<iog::TrackHeader_t, Record_t>) {
    std::string name;
    gdb::TrackId_t key;
    gdb::Track_t track;
    record.ProduceGdbTrack(name, key, track);
    Record_t back;
    back.AcceptGdbTrack(gdb::TrackId_t(gdb::Name_t(bin::DecodeText(name, win::SystemEncoding())), key.Type().Type()), track);
    back.ProduceFrame();
  } else if constexpr (std::is_base_of_v<iog::RouteHeader_t, Record_t>) {
    std::string name;
    gdb::RouteId_t key;
    bool active = false;
    record.ProduceGdbRouteId(name, key, active);
    Record_t back;
    back.AcceptGdbRouteId(gdb::RouteId_t(gdb::Name_t(bin::DecodeText(name, win::SystemEncoding())), true), 0);
    back.ProduceFrame();
  } else {
    gdb::Path_t path;
    record.ProduceGdbPath(path);
    Record_t back;
    back.AcceptGdbPath(path);
    // Link class 255 is readable but has no path type of its own: it becomes a direct leg,
    // which goes back as class 3; every other field goes back unchanged.
    Record_t expected = record;
    if (expected.classCode.Code() == 255) expected.classCode.SetCode(3);
    tlx::fuzz::Check(back.ProduceFrame().Bytes() == expected.ProduceFrame().Bytes(), "a link goes back unchanged");
  }
}

// The D109 at place 11 stands for the form of units that route automatically.
constexpr uint16_t kWaypointTypes[] = {100, 101, 102, 103, 104, 107, 400, 403, 108, 109,
                                       110, 109, 105, 106, 150, 151, 152, 154, 155};
// Track points and headers, the waypoint records, then the waypoint category record.
constexpr std::size_t kCategoryKind = 12 + std::size(kWaypointTypes);
constexpr std::size_t kRecordKinds = kCategoryKind + 1;

// A category name: read, at most 16 characters, written back to bytes that read the same.
void Category(uint8_t const* data, std::size_t size) {
  iog::D120WptCat_t record;
  try {
    record.AcceptFrame(iol::Frame_t(152, data, size));
  } catch (const iol::BadFrame_t&) {
    return;
  }
  tlx::fuzz::Check(record.Name().size() <= iog::D120WptCat_t::mcMaxName, "a category name is at most 16 characters");
  iog::D120WptCat_t reread;
  reread.AcceptFrame(record.ProduceFrame());
  tlx::fuzz::Check(reread.ProduceFrame().Bytes() == record.ProduceFrame().Bytes(), "a written name reads back as itself");
}

// The records whose texts end with a NUL rather than fill a fixed width.
bool IsVariable(uint16_t type) { return (type >= 105 && type <= 106) || (type >= 108 && type <= 110); }

void Waypoint(std::size_t index, uint8_t const* data, std::size_t size) {
  const ioa::Protocol_t transfer{'A', 100};
  const uint16_t type = kWaypointTypes[index];
  const ioa::Protocols_t capabilities =
      index == 11 ? ioa::Protocols_t{{'A', 100}, {'D', 109}, {'A', 904}} : ioa::Protocols_t();
  auto make = [&] { return iog::MakeWaypoint(transfer, {'D', type}, capabilities); };
  const std::unique_ptr<iog::Waypoint_t> record = make();
  const iol::Frame_t frame(record->Id(), data, size);
  try {
    record->AcceptFrame(frame);
  } catch (const iol::BadFrame_t&) {
    return;
  } catch (const glo::CommunicationsError_t&) {
    tlx::fuzz::Check(type >= 108 && type <= 110, "only the records with a marker or attributes refuse them");
    return;
  }
  const iol::Frame_t written = record->ProduceFrame();
  // Texts are written up to their NUL; the fixed records write what they read.
  tlx::fuzz::Check(written.Size() <= frame.Size(), "a record writes no more than it read");
  const auto isCut = [](const iog::Waypoint_t& read) {
    const auto* variable = dynamic_cast<const iog::D105Wpt_t*>(&read);
    return variable != nullptr && IsCut(variable->identifier);
  };
  ReadsBack(make, isCut, written, isCut(*record));
  std::string name;
  gdb::WaypointId_t key;
  gdb::Waypoint_t waypoint;
  if (record->IsRouteNode()) {
    gdb::RouteNode_t node;
    try {
      record->ProduceGdbRouteNode(node);
    } catch (const iog::InvalidUserData_t& e) {
      tlx::fuzz::Check(e.Type() == 0, "a routed point beyond a pole is invalid waypoint data");
      return;
    }
    const std::unique_ptr<iog::Waypoint_t> again = make();
    again->AcceptGdbRouteNode(node);
    tlx::fuzz::Check(again->latitude == record->latitude && again->longitude == record->longitude,
                     "a routed point's position goes back unchanged");
    again->ProduceFrame();
    return;
  }
  try {
    record->ProduceGdbWaypoint(name, key, waypoint);
  } catch (const iog::InvalidUserData_t& e) {
    tlx::fuzz::Check(e.Type() == 0 && name.empty(), "a waypoint beyond a pole is invalid waypoint data");
    return;
  }
  const std::unique_ptr<iog::Waypoint_t> again = make();
  again->AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(bin::DecodeText(name, win::SystemEncoding())), key.Type()),
                           waypoint);
  tlx::fuzz::Check(again->latitude == record->latitude && again->longitude == record->longitude,
                   "the position goes back unchanged");
  const iol::Frame_t sent = again->ProduceFrame();
  if (!IsVariable(type)) {
    tlx::fuzz::Check(sent.Size() == written.Size(), "a fixed waypoint goes back as a record of the same size");
  }
}

}  // namespace iog_records

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t kind = data[0] % iog_records::kRecordKinds;
  if (kind == iog_records::kCategoryKind) {
    iog_records::Category(data + 1, size - 1);
    return 0;
  }
  if (kind >= 12) {
    iog_records::Waypoint(kind - 12, data + 1, size - 1);
    return 0;
  }
  switch (kind) {
    case 5: iog_records::Header<iog::D210RteLink_t>(data + 1, size - 1); return 0;
    case 6: iog_records::Header<iog::D310TrkHdr_t>(data + 1, size - 1); return 0;
    case 7: iog_records::Header<iog::D311TrkHdr_t>(data + 1, size - 1); return 0;
    case 8: iog_records::Header<iog::D312TrkHdr_t>(data + 1, size - 1); return 0;
    case 9: iog_records::Header<iog::D200RteHdr_t>(data + 1, size - 1); return 0;
    case 10: iog_records::Header<iog::D201RteHdr_t>(data + 1, size - 1); return 0;
    case 11: iog_records::Header<iog::D202RteHdr_t>(data + 1, size - 1); return 0;
    default: break;
  }
  const int type = static_cast<int>(kind);
  auto make = [type]() -> std::unique_ptr<iog::D300Base_t> {
    switch (type) {
      case 0: return std::make_unique<iog::D300TrkPt_t>();
      case 1: return std::make_unique<iog::D301TrkPt_t>();
      case 2: return std::make_unique<iog::D302TrkPt_t>();
      case 3: return std::make_unique<iog::D303TrkPt_t>();
      default: return std::make_unique<iog::D304TrkPt_t>();
    }
  };
  const iol::Frame_t frame(34, data + 1, size - 1);
  std::unique_ptr<iog::D300Base_t> record = make();
  try {
    record->AcceptFrame(frame);
  } catch (const iol::BadFrame_t&) {
    return 0;
  }
  // Written back, a record reads as itself (a new-segment byte other than 0 goes as 1).
  const iol::Frame_t written = record->ProduceFrame();
  tlx::fuzz::Check(written.Size() <= frame.Size(), "a record writes no more than it read");
  std::unique_ptr<iog::D300Base_t> reread = make();
  reread->AcceptFrame(written);
  tlx::fuzz::Check(reread->ProduceFrame().Bytes() == written.Bytes(), "a written record reads back as itself");
  gdb::Trackpoint_t point;
  bool segment = false;
  try {
    record->ProduceGdbTrackPoint(point, segment);
  } catch (const iog::TrackPositionUnknown_t&) {
    tlx::fuzz::Check(type >= 3, "only D303 and D304 pass an unknown position");
    return 0;
  } catch (const iog::InvalidUserData_t& e) {
    tlx::fuzz::Check(type <= 2 && e.Type() == 2, "D300 to D302 report invalid track points");
    return 0;
  }
  std::unique_ptr<iog::D300Base_t> again = make();
  again->AcceptGdbTrackPoint(point, segment);
  tlx::fuzz::Check(again->latitude == record->latitude && again->longitude == record->longitude,
                   "the position goes back unchanged");
  const bool timed = record->time != 0 && record->time < 0x7FFFFFFFu;
  tlx::fuzz::Check(again->time == (timed ? record->time : 0u), "the time goes back unchanged, or as 0 when none");
  return 0;
}
