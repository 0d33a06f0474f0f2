#include "IOA_Protocols.h"

#include <algorithm>

#include "IOA_Exception.h"

namespace ioa {

namespace ioa_protocols {

Protocol_t A(uint16_t number) { return Protocol_t{'A', number}; }
Protocol_t D(uint16_t number) { return Protocol_t{'D', number}; }
std::set<uint16_t> One(uint16_t number) { return {number}; }

}  // namespace ioa_protocols

std::string Protocol_t::Name() const {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return std::string(1, tag) + digits;
}

void Protocols_t::AcceptFrame(const iol::Frame_t& frame) {
  CheckId(frame);
  const std::vector<unsigned char>& bytes = frame.Bytes();
  for (std::size_t at = 0; at + 3 <= bytes.size(); at += 3) {
    mEntries.push_back(Protocol_t{static_cast<char>(bytes[at]), static_cast<uint16_t>(bytes[at + 1] | bytes[at + 2] << 8)});
  }
}

iol::Frame_t Protocols_t::ProduceFrame() const {
  iol::FrameStream_t stream;
  for (const Protocol_t& entry : mEntries) stream << entry.tag << entry.number;
  return FrameOf(stream);
}

Protocols_t::const_iterator Protocols_t::find(const Protocol_t& entry) const {
  return std::find(mEntries.begin(), mEntries.end(), entry);
}

bool Protocols_t::Contains(const Protocol_t& entry, const DataTypeSets_t& sets) const {
  const_iterator found = find(entry);
  if (found == end()) return false;
  for (const std::set<uint16_t>& set : sets) {
    ++found;
    if (found == end() || found->tag != 'D') BASE_THROW(Exception_t);
    if (!set.count(found->number)) return false;
  }
  return true;
}

const std::set<uint16_t>& Protocols_t::WaypointTypes() {
  static const std::set<uint16_t> types = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                                           110, 150, 151, 152, 154, 155, 400, 403};
  return types;
}
const std::set<uint16_t>& Protocols_t::RouteHeaderTypes() {
  static const std::set<uint16_t> types = {200, 201, 202};
  return types;
}
const std::set<uint16_t>& Protocols_t::TrackHeaderTypes() {
  static const std::set<uint16_t> types = {310, 311, 312};
  return types;
}
const std::set<uint16_t>& Protocols_t::TrackPointTypes() {
  static const std::set<uint16_t> types = {300, 301, 302, 303, 304};
  return types;
}

using ioa_protocols::A;
using ioa_protocols::D;
using ioa_protocols::One;

bool Protocols_t::SupportsPCP() const { return Contains(A(1)); }
bool Protocols_t::SupportsCommands() const { return Contains(A(10)); }
bool Protocols_t::SupportsWaypointTransfer() const { return Contains(A(100), {WaypointTypes()}); }
bool Protocols_t::SupportsProxWaypointTransfer() const { return Contains(A(400), {WaypointTypes()}); }
bool Protocols_t::SupportsRouteTransfer() const {
  return Contains(A(200), {RouteHeaderTypes(), WaypointTypes()}) ||
         Contains(A(201), {RouteHeaderTypes(), WaypointTypes(), One(210)});
}
bool Protocols_t::SupportsTrackTransfer() const {
  return Contains(A(300), {TrackPointTypes()}) || Contains(A(301), {TrackHeaderTypes(), TrackPointTypes()}) ||
         Contains(A(302), {TrackHeaderTypes(), TrackPointTypes()});
}
bool Protocols_t::SupportsTimeTransfer() const { return Contains(A(600)); }
bool Protocols_t::SupportsNaming() const { return Contains(A(601)); }
bool Protocols_t::SupportsFlightTransfer() const { return Contains(A(650)) && Contains(D(650)); }
bool Protocols_t::SupportsPVT() const { return Contains(A(800)); }
bool Protocols_t::SupportsSV() const { return Contains(A(801)); }
bool Protocols_t::SupportsMapInstallation() const { return Contains(A(900)); }
bool Protocols_t::SupportsIDReporting() const { return Contains(A(903)); }
bool Protocols_t::SupportsAutoRouting() const { return Contains(A(904)); }
bool Protocols_t::SupportsDEM() const { return Contains(A(914)); }
bool Protocols_t::SupportsCompressedMaps() const { return Contains(A(916)); }
bool Protocols_t::SupportsInitFix() const { return Contains(A(921)); }
bool Protocols_t::SupportsAVDInfo() const { return Contains(A(901), {{901, 902}}); }
bool Protocols_t::SupportsTawsInfo() const { return Contains(A(901), {One(902)}); }
bool Protocols_t::SupportsImageTransfer() const { return Contains(A(907), {{907, 908, 909, 910}}); }
bool Protocols_t::SupportsRegionSizeQuery() const { return Contains(A(908)); }
bool Protocols_t::SupportsRegionChecksums() const { return Contains(A(912), {One(912)}); }
bool Protocols_t::SupportsCustomPoiTransfer() const { return Contains(A(917), {One(917)}); }
bool Protocols_t::SupportsProductInventory() const { return Contains(A(918)) && Contains(D(918)); }
bool Protocols_t::SupportsSendActivityGoals() const { return Contains(A(1014)) && Contains(D(1017)); }
bool Protocols_t::SupportsCalorieBurnDataTransfer() const { return Contains(A(1013), {One(1014)}); }
bool Protocols_t::SupportsDeviceDisconnectTimeout() const { return Contains(A(1015)); }
bool Protocols_t::SupportsSendingNmea() const { return Contains(A(1010)); }
bool Protocols_t::SupportsReceivingNmea() const { return Contains(A(1011)); }
bool Protocols_t::SupportsBaseStationMode() const { return Contains(A(1100)); }
bool Protocols_t::SupportsWorkoutTransfer() const {
  return Contains(A(1002), {{1002, 1008}}) && Contains(A(1003), {One(1003)}) && Contains(A(1005), {One(1005)});
}
bool Protocols_t::SupportsWorkoutSend() const {
  return Contains(A(1017), {{1002, 1008}}) && Contains(A(1003), {One(1003)}) && Contains(A(1005), {One(1005)});
}
bool Protocols_t::Supports305UserProfileTransfer() const { return Contains(A(1004), {One(1004)}); }
bool Protocols_t::Supports405UserProfileSend() const { return Contains(A(1016), {One(1016)}); }
bool Protocols_t::Supports305FitnessCourseTransfer() const {
  return Contains(A(1006), {One(1006)}) && Contains(A(1007), {One(1007)}) && Contains(A(302), {One(311), One(304)}) &&
         Contains(A(1008), {One(1012)});
}
bool Protocols_t::Supports405FitnessCourseSend() const {
  return Contains(A(1018), {One(1006)}) && Contains(A(1007), {One(1007)}) && Contains(A(302), {One(311), One(1018)}) &&
         Contains(A(1008), {One(1012)});
}
bool Protocols_t::Supports201FitnessHistoryTransfer() const {
  return Contains(A(906), {One(906)}) && Contains(A(302), {One(311), One(301)});
}
bool Protocols_t::Supports301FitnessHistoryTransfer() const {
  return Contains(A(1000), {{1000, 1010}}) && Contains(A(906), {One(1001)}) && Contains(A(302), {One(311), One(303)});
}
bool Protocols_t::Supports305FitnessHistoryTransfer() const {
  return Contains(A(1000), {One(1009)}) && Contains(A(906), {{1011, 1015}}) && Contains(A(302), {One(311), One(304)});
}
bool Protocols_t::Supports405FitnessHistoryTransfer() const {
  return Contains(A(1000), {One(1009)}) && Contains(A(906), {{1011, 1015}}) && Contains(A(302), {One(311), One(1018)});
}
bool Protocols_t::SupportsFitnessHistoryTransfer() const {
  return Supports201FitnessHistoryTransfer() || Supports301FitnessHistoryTransfer() ||
         Supports305FitnessHistoryTransfer() || Supports405FitnessHistoryTransfer();
}

}  // namespace ioa
