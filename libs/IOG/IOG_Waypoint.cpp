/*
 * Converts waypoints between the geodata model and the fixed-field records D100 to D104, D107,
 * D400 and D403. AcceptGdbWaypoint followed by Write sends a waypoint, Read followed by
 * ProduceGdbWaypoint receives one, and the record's fields hold the values in between. From D100
 * upward the classes form chains: an override calls its base first and then handles the fields its
 * class adds, so a derived record begins with the bytes of its base. When producing, that order is
 * also needed because ProduceReset, at the bottom of the chain, replaces the outputs.
 */
#include "IOG_Waypoint.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "IOG_Exception.h"
#include "WIN_Encoding.h"

namespace iog {

namespace iog_waypoint {

// A pole in semicircles: 2^31 make 180 degrees, so 2^30 is 90.
constexpr int32_t kPole = 1 << 30;
constexpr InvalidUserData_t::DataType_t kWaypointData = 0;

// An unknown proximity goes as 0, the value a fresh record holds too. A known one is narrowed to
// float and may lose digits.
float ProximityOf(const gdb::Waypoint_t& waypoint) {
  return waypoint.Proximity().IsKnown() ? static_cast<float>(waypoint.Proximity().Value()) : 0.0f;
}

glo::Optional_t<double> ProximityValue(float proximity) {
  return glo::Optional_t<double>(static_cast<double>(proximity));
}

}  // namespace iog_waypoint

using iog_waypoint::ProximityOf;
using iog_waypoint::ProximityValue;

WaypointInterface_t::~WaypointInterface_t() = default;

// Static because the constructor needs the id to initialise Record_t, before the object exists.
// The id depends on the transfer and not on the data type: a D103 record made for A100 gets 35,
// one made for A201 gets 30.
uint16_t Waypoint_t::GetPacketId(const ioa::Protocol_t& transfer) {
  BASE_ASSERT(transfer.tag == 'A');
  switch (transfer.number) {
    case 100: return 35;
    case 200:
    case 201: return 30;
    case 400: return 19;
    default: BASE_ASSERT(false); return 0;
  }
}

void Waypoint_t::CheckLatitude() const {
  // The poles themselves pass, so 1073741824 is accepted and 1073741825 throws.
  if (latitude > iog_waypoint::kPole || latitude < -iog_waypoint::kPole) {
    BASE_THROW(InvalidUserData_t, iog_waypoint::kWaypointData, std::string());
  }
}

// The other fields keep their values, so a derived record's identifier and comment are whatever
// they were before the call.
void Waypoint_t::AcceptGdbRouteNode(const gdb::RouteNode_t& node) {
  latitude = node.Position().Lat();
  longitude = node.Position().Lon();
}

void Waypoint_t::ProduceGdbRouteNode(gdb::RouteNode_t& node) const {
  const gdb::RouteNode_t fresh;
  // Reset before the check, so that a bad latitude leaves the caller a default node and not the
  // old one.
  node = fresh;
  CheckLatitude();
  // The position goes in through the constructor; the other arguments repeat the default node's
  // own values, so only the position differs from a default node.
  node = gdb::RouteNode_t(geo::Position_t(latitude, longitude), fresh.Altitude(), fresh.WaypointType().Type(),
                          fresh.MapId(), fresh.LinkId(), fresh.NodeId(), fresh.FeatureId(), fresh.LinkType(),
                          fresh.TravelTime(), fresh.TurnDirections(), fresh.Maneuver());
}

void Waypoint_t::ProduceReset(std::string& deviceName, gdb::WaypointId_t& key, gdb::Waypoint_t& waypoint) const {
  // The three outputs are reset before the check can throw. Since this replaces the waypoint, the
  // callers set their own values only afterwards.
  deviceName.clear();
  key = gdb::WaypointId_t();
  waypoint = gdb::Waypoint_t();
  CheckLatitude();
  waypoint.Position(geo::Position_t(latitude, longitude));
}

void D100Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  latitude = waypoint.Position().Lat();
  longitude = waypoint.Position().Lon();
  // The name comes from the key, not from the waypoint.
  identifier.SetText(key.NameRef().Str());
  if (!mKeepSpaces) identifier.RemoveSpaces();
  // Clears what an earlier Read may have left, so a reused record does not send an old spare word.
  spare = 0;
  comment.SetText(waypoint.Description());
}

void D100Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  ProduceReset(deviceName, key, waypoint);
  // The name is handed back as encoded text in deviceName, while the key stays as ProduceReset
  // left it.
  deviceName = bin::EncodeText(identifier.Text(), win::SystemEncoding());
  waypoint.Description(comment.Text());
}

// Unless spaces are kept, a record read and written again can differ from the bytes received: the
// identifier "A B" goes back as "AB".
void D100Wpt_t::Read(bin::istream& in) {
  // Reading keeps spaces; removing them is this record's choice.
  identifier.Read(in);
  if (!mKeepSpaces) identifier.RemoveSpaces();
  in >> latitude >> longitude >> spare;
  comment.Read(in);
}

void D100Wpt_t::Write(bin::ostream& out) const {
  identifier.Write(out);
  out << latitude << longitude << spare;
  comment.Write(out);
}

void D101Base_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D100Wpt_t::AcceptGdbWaypoint(key, waypoint);
  proximity = ProximityOf(waypoint);
}

void D101Base_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                    gdb::Waypoint_t& waypoint) const {
  D100Wpt_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  // Set after the base call, whose reset would discard it.
  waypoint.Proximity(ProximityValue(proximity));
}

void D101Base_t::Read(bin::istream& in) {
  D100Wpt_t::Read(in);
  in >> proximity;
}

void D101Base_t::Write(bin::ostream& out) const {
  D100Wpt_t::Write(out);
  out << proximity;
}

void D104Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D102Wpt_t::AcceptGdbWaypoint(key, waypoint);
  // A display mode without a code in the table goes as 3.
  display.SetCode(Dspl104_t::CodeOf(waypoint.DisplayMode()).value_or(3));
}

void D104Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  D102Wpt_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  // A code the table cannot translate leaves the display mode of the default waypoint.
  if (auto value = display.Lookup()) waypoint.DisplayMode(*value);
}

// The display code follows the symbol, the last field of D102, so it is read after the whole base
// record.
void D104Wpt_t::Read(bin::istream& in) {
  D102Wpt_t::Read(in);
  display.Read(in);
}

void D104Wpt_t::Write(bin::ostream& out) const {
  D102Wpt_t::Write(out);
  display.Write(out);
}

void D103Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D100Wpt_t::AcceptGdbWaypoint(key, waypoint);
  // Here both fallbacks are 0, unlike D104, where a symbol without a code goes as 36 and a display
  // mode as 3.
  symbol.SetCode(Smbl103_t::CodeOf(waypoint.Symbol()).value_or(0));
  display.SetCode(Dspl103_t::CodeOf(waypoint.DisplayMode()).value_or(0));
}

void D103Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  D100Wpt_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  // Each code is looked up on its own, so an unknown symbol does not keep a known display mode
  // from being set.
  if (auto value = symbol.Lookup()) waypoint.Symbol(*value);
  if (auto value = display.Lookup()) waypoint.DisplayMode(*value);
}

void D103Wpt_t::Read(bin::istream& in) {
  D100Wpt_t::Read(in);
  symbol.Read(in);
  display.Read(in);
}

void D103Wpt_t::Write(bin::ostream& out) const {
  D100Wpt_t::Write(out);
  symbol.Write(out);
  display.Write(out);
}

void D107Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D103Wpt_t::AcceptGdbWaypoint(key, waypoint);
  proximity = ProximityOf(waypoint);
  // The geodata model holds no colour of a waypoint: code 0 is geodata colour 9.
  color.SetCode(0);
}

// The colour code is not passed on, so a colour that was read ends in the record.
void D107Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  D103Wpt_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  waypoint.Proximity(ProximityValue(proximity));
}

// Proximity lies between the display code and the colour, so the two steps cannot be swapped;
// Write keeps the same order.
void D107Wpt_t::Read(bin::istream& in) {
  D103Wpt_t::Read(in);
  in >> proximity;
  color.Read(in);
}

void D107Wpt_t::Write(bin::ostream& out) const {
  D103Wpt_t::Write(out);
  out << proximity;
  color.Write(out);
}

void D403Prx_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D103Wpt_t::AcceptGdbWaypoint(key, waypoint);
  proximity = ProximityOf(waypoint);
}

void D403Prx_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  D103Wpt_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  waypoint.Proximity(ProximityValue(proximity));
}

// The layout is that of D107 without the closing colour code.
void D403Prx_t::Read(bin::istream& in) {
  D103Wpt_t::Read(in);
  in >> proximity;
}

void D403Prx_t::Write(bin::ostream& out) const {
  D103Wpt_t::Write(out);
  out << proximity;
}

}  // namespace iog
