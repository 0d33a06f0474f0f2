#include "IOG_D105Wpt.h"

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "WIN_Encoding.h"

namespace iog {

namespace iog_d105wpt {

struct ClassType_t {
  uint8_t code;
  int32_t type;
  uint16_t featureClass;  // 0: none given
};

// The D106 class codes and the geodata waypoint types they stand for.
constexpr ClassType_t kClasses[] = {{0, 0, 0},    {129, 8, 0},  {130, 8, 41},  {131, 9, 0},  {144, 11, 0},
                                    {145, 8, 32}, {146, 11, 0}, {147, 12, 0}, {148, 10, 0}};

const ClassType_t* ClassOf(uint8_t code) {
  for (const ClassType_t& row : kClasses)
    if (row.code == code) return &row;
  return nullptr;
}

bool IsMapType(int32_t type) { return type >= 8 && type <= 12; }

}  // namespace iog_d105wpt

void D105Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  latitude = waypoint.Position().Lat();
  longitude = waypoint.Position().Lon();
  symbol.SetCode(Smbl102_t::CodeOf(waypoint.Symbol()).value_or(36));
  identifier.SetText(key.NameRef().Str());
}

void D105Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  ProduceReset(deviceName, key, waypoint);
  if (auto value = symbol.Lookup()) waypoint.Symbol(*value);
  deviceName = bin::EncodeText(identifier.Text(), win::SystemEncoding());
}

void D105Wpt_t::Read(bin::istream& in) {
  in >> latitude >> longitude;
  symbol.Read(in);
  identifier.Read(in);
}

void D105Wpt_t::Write(bin::ostream& out) const {
  out << latitude << longitude;
  symbol.Write(out);
  identifier.Write(out);
}

void D106Wpt_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  D105Wpt_t::AcceptGdbWaypoint(key, waypoint);
  classCode = iog_d105wpt::IsMapType(key.Type().Type()) ? mcMapClass : 0;
}

void D106Wpt_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                   gdb::Waypoint_t& waypoint) const {
  const iog_d105wpt::ClassType_t* row = iog_d105wpt::ClassOf(classCode);
  BASE_ASSERT(row != nullptr);
  D105Wpt_t::ProduceGdbWaypoint(deviceName, key, waypoint);
  key.Type(gdb::WaypointType_t(WaypointType_t(row->type)));
  if (row->featureClass != 0) waypoint.FeatureClass(row->featureClass);
}

void D106Wpt_t::Read(bin::istream& in) {
  unsigned char code = 0;
  in >> code;
  in >> mapWord >> mapPart >> mapByte >> thirdMapWord >> lastMapPart;
  if (!in.good()) return;
  if (!iog_d105wpt::ClassOf(code) || !((mapByte >= 160 && mapByte <= 167) || mapByte == 255)) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  classCode = code;
  D105Wpt_t::Read(in);
  in.encodingg(win::SystemEncoding());
  in >> linkIdentifier;
}

void D106Wpt_t::Write(bin::ostream& out) const {
  out << classCode << mapWord << mapPart << mapByte << thirdMapWord << lastMapPart;
  D105Wpt_t::Write(out);
  out.encodingp(win::SystemEncoding());
  out << linkIdentifier;
}

}  // namespace iog
