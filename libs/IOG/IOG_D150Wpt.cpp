#include "IOG_D150Wpt.h"

#include <cmath>

#include "BIN_Stream.h"
#include "WIN_Encoding.h"

namespace iog {

namespace iog_d150wpt {

constexpr int32_t kAirport = 1;

// The altitude truncated toward zero to whole metres, its low 16 bits; 0 when unset.
int16_t WholeMetres(const glo::Optional_t<double>& altitude) {
  if (!altitude.IsKnown()) return 0;
  const double metres = std::trunc(altitude.Value());
  if (!std::isfinite(metres) || std::fabs(metres) >= 9.0e18) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(metres) & 0xFFFF));
}

WaypointType_t T(int value) { return static_cast<WaypointType_t>(value); }

}  // namespace iog_d150wpt

using iog_d150wpt::kAirport;
using iog_d150wpt::WholeMetres;

void D150Wpt_t::Type(WaypointType_t type) {
  if (type != kAirport) altitude = 0;
  if (type == 0) {
    city.SetText(std::wstring());
    state.SetText(std::wstring());
    name.SetText(std::wstring());
    country.SetText(std::wstring());
  }
}

void D150Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  latitude = waypoint.Position().Lat();
  longitude = waypoint.Position().Lon();
  identifier.SetText(key.NameRef().Str());
  country.SetText(waypoint.Country());
  classCode.SetCode(Type150_t::CodeOf(key.Type().Type()).value_or(4));
  altitude = WholeMetres(waypoint.Elevation());
  city.SetText(waypoint.City());
  state.SetText(waypoint.State());
  name.SetText(waypoint.StreetAddress());
  comment.SetText(waypoint.Description());
}

void D150Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  ProduceReset(deviceName, key, waypoint);
  deviceName = bin::EncodeText(identifier.Text(), win::SystemEncoding());
  waypoint.Country(country.Text());
  const WaypointType_t type = classCode.Lookup().value_or(iog_d150wpt::T(0));
  key.Type(gdb::WaypointType_t(type));
  if (type == kAirport) waypoint.Elevation(glo::Optional_t<double>(altitude));
  waypoint.City(city.Text());
  waypoint.State(state.Text());
  waypoint.StreetAddress(name.Text());
  waypoint.Description(comment.Text());
}

void D150Wpt_t::Read(bin::istream& in) {
  // The identifier keeps its spaces.
  identifier.Read(in);
  country.Read(in);
  classCode.Read(in);
  in >> latitude >> longitude >> altitude;
  city.Read(in);
  state.Read(in);
  name.Read(in);
  comment.Read(in);
  if (in.good()) Type(classCode.Lookup().value_or(iog_d150wpt::T(0)));
}

void D150Wpt_t::Write(bin::ostream& out) const {
  identifier.Write(out);
  country.Write(out);
  classCode.Write(out);
  out << latitude << longitude << altitude;
  city.Write(out);
  state.Write(out);
  name.Write(out);
  comment.Write(out);
}

void D151Base_t::Type(WaypointType_t type) {
  if (type != kAirport) altitude = 0;
  if (gdb::WaypointType_t(type).IsUser()) {
    name.SetText(std::wstring());
    city.SetText(std::wstring());
    state.SetText(std::wstring());
    country.SetText(std::wstring());
  }
}

void D151Base_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D101Base_t::AcceptGdbWaypoint(key, waypoint);
  name.SetText(waypoint.StreetAddress());
  city.SetText(waypoint.City());
  state.SetText(waypoint.State());
  altitude = WholeMetres(waypoint.Elevation());
  country.SetText(waypoint.Country());
  spareByte = 0;
  classCode = ClassOfType(key.Type());
  AcceptTail(waypoint);
  Type(TypeOfClass());
}

void D151Base_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                    gdb::Waypoint_t& waypoint) const {
  D101Base_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  waypoint.StreetAddress(name.Text());
  waypoint.City(city.Text());
  waypoint.State(state.Text());
  if (waypoint.Description().empty()) waypoint.Description(name.Text());
  waypoint.Country(country.Text());
  const WaypointType_t type = TypeOfClass();
  key.Type(gdb::WaypointType_t(type));
  if (type == kAirport) waypoint.Elevation(glo::Optional_t<double>(altitude));
  ProduceTail(waypoint);
}

void D151Base_t::Read(bin::istream& in) {
  D101Base_t::Read(in);
  name.Read(in);
  city.Read(in);
  state.Read(in);
  in >> altitude;
  country.Read(in);
  unsigned char code = 0;
  in >> spareByte >> code;
  if (!in.good()) return;
  if (code > mHighestClass) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  classCode = code;
  ReadTail(in);
  if (in.good()) Type(TypeOfClass());
}

void D151Base_t::Write(bin::ostream& out) const {
  D101Base_t::Write(out);
  name.Write(out);
  city.Write(out);
  state.Write(out);
  out << altitude;
  country.Write(out);
  out << spareByte << static_cast<unsigned char>(classCode);
  WriteTail(out);
}

WaypointType_t D151Wpt_t::TypeOfClass() const { return Type151_t(classCode).Value(); }
uint32_t D151Wpt_t::ClassOfType(const gdb::WaypointType_t& type) const {
  return Type151_t::CodeOf(type.Type()).value_or(2);
}

WaypointType_t D152Wpt_t::TypeOfClass() const { return Type152_t(classCode).Value(); }
uint32_t D152Wpt_t::ClassOfType(const gdb::WaypointType_t& type) const {
  return Type152_t::CodeOf(type.Type()).value_or(4);
}

WaypointType_t D154Wpt_t::TypeOfClass() const { return Type154_t(classCode).Value(); }
uint32_t D154Wpt_t::ClassOfType(const gdb::WaypointType_t& type) const {
  Type154_t code;
  code.Value(type);
  return code.Code();
}
void D154Wpt_t::AcceptTail(const gdb::Waypoint_t& waypoint) {
  symbol.SetCode(Smbl102_t::CodeOf(waypoint.Symbol()).value_or(36));
}
void D154Wpt_t::ProduceTail(gdb::Waypoint_t& waypoint) const {
  if (auto value = symbol.Lookup()) waypoint.Symbol(*value);
}
void D154Wpt_t::ReadTail(bin::istream& in) { symbol.Read(in); }
void D154Wpt_t::WriteTail(bin::ostream& out) const { symbol.Write(out); }

WaypointType_t D155Wpt_t::TypeOfClass() const { return Type152_t(classCode).Value(); }
uint32_t D155Wpt_t::ClassOfType(const gdb::WaypointType_t& type) const {
  return Type152_t::CodeOf(type.Type()).value_or(4);
}
void D155Wpt_t::AcceptTail(const gdb::Waypoint_t& waypoint) {
  symbol.SetCode(Smbl102_t::CodeOf(waypoint.Symbol()).value_or(36));
  display.SetCode(Dspl104_t::CodeOf(waypoint.DisplayMode()).value_or(3));
}
void D155Wpt_t::ProduceTail(gdb::Waypoint_t& waypoint) const {
  if (auto value = symbol.Lookup()) waypoint.Symbol(*value);
  if (auto value = display.Lookup()) waypoint.DisplayMode(*value);
}
void D155Wpt_t::ReadTail(bin::istream& in) {
  symbol.Read(in);
  display.Read(in);
}
void D155Wpt_t::WriteTail(bin::ostream& out) const {
  symbol.Write(out);
  display.Write(out);
}

}  // namespace iog
