/*
 * Converts waypoints and route points of the geodata model to and from the D108, D109, D109B and
 * D110 records, and the records to and from byte streams. One set of fields serves the four kinds;
 * mKind decides which code table, byte layout and id meaning applies. Going out, an Accept method
 * fills the fields and EnforceConstraints trims them before Write; coming in, Read fills them and
 * a Produce method builds the model object. Read and Write must keep the same field order and the
 * same conditions on mKind.
 */
#include "IOG_MapWaypoint.h"

#include <cmath>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "GLO_Time.h"
#include "IOG_Exception.h"
#include "WIN_Encoding.h"

namespace iog {

namespace iog_mapwaypoint {

constexpr uint32_t kNoId = 0xFFFFFFFF;
// Geodata colour 9 (dark gray): a geodata waypoint has no colour of its own.
constexpr uint32_t kDarkGray = 8;

// Counts wide characters, not bytes; a text within the limit comes back unchanged.
std::wstring Cut(const std::wstring& text, std::size_t limit) { return text.substr(0, limit); }

}  // namespace iog_mapwaypoint

using iog_mapwaypoint::kNoId;

MapWaypoint_t::MapWaypoint_t(const ioa::Protocol_t& transfer, Kind_t kind, uint32_t color)
    : Waypoint_t(transfer), colorCode(color), mKind(kind) {}

// Empty when the class code has no type in the table of this kind; the callers then go on with
// type 0.
std::optional<WaypointType_t> MapWaypoint_t::TypeOfClass() const {
  return mKind == eD110 ? Type110_t::ValueOf(classCode) : Type108_t::ValueOf(classCode);
}

// D108 has a display byte of its own and its own table. The other kinds pack display and colour
// into one byte, so their tables come from the packed-code classes.
std::optional<uint32_t> MapWaypoint_t::DisplayCodeOf(gdb::DisplayMode_t mode) const {
  if (mKind == eD108) return Dspl103_t::CodeOf(mode);
  const auto& table = mKind == eD110 ? DsplColor110_t::mcDsplTable : DsplColor109_t::mcDsplTable;
  auto it = table.FindBySecond(mode);
  if (it == table.end()) return std::nullopt;
  return it->first;
}

std::optional<uint32_t> MapWaypoint_t::ClassOfType(WaypointType_t type) const {
  return mKind == eD110 ? Type110_t::CodeOf(type) : Type108_t::CodeOf(type);
}

void MapWaypoint_t::ClearMapIdentity() {
  featureClass = 0;
  featureSubClass = 0;
  mapId = 0;
  id = kNoId;
  extendedId = gdb::ExtFeatureId_t();
}

// Works from classCode, so that field must be set before the call. For example, type 11 keeps its
// map identity and address but loses facility, city and cross road, while type 3 keeps facility
// and city but loses its map identity, address and cross road.
void MapWaypoint_t::EnforceConstraints() {
  // Cut by bytes, but never inside a character: the system encoding may take several bytes
  // for one, and a split one would make the whole name unreadable when it comes back.
  if (identifier.size() > 50) {
    const std::wstring text = bin::DecodeText(identifier, win::SystemEncoding());
    // An identifier that cannot be decoded has no known character borders, so it is cut at byte
    // 50.
    if (text.empty()) {
      identifier.resize(50);
    } else {
      identifier = CutText(text, 50);
    }
  }
  comment = iog_mapwaypoint::Cut(comment, 50);
  facility = iog_mapwaypoint::Cut(facility, 30);
  city = iog_mapwaypoint::Cut(city, 24);
  address = iog_mapwaypoint::Cut(address, 50);
  crossRoad = iog_mapwaypoint::Cut(crossRoad, 50);
  // The class code 0xFF has no type: it is treated as a user waypoint's code would be.
  const int32_t type = TypeOfClass().value_or(WaypointType_t(0));
  // Types 8 to 12 keep the map identity. For others the id goes back to 0xFFFFFFFF, even where it
  // was filled from a link id.
  if (type < 8 || type > 12) ClearMapIdentity();
  if (!gdb::WaypointType_t(WaypointType_t(type)).IsUser()) comment.clear();
  if (type < 1 || type > 7) {
    facility.clear();
    city.clear();
  }
  if (type != 11) address.clear();
  if (type != 10) crossRoad.clear();
}

void MapWaypoint_t::AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& given) {
  // D108 has one byte for the feature class, so 255 still fits and 256 does not. The copy keeps
  // the name, position, description, proximity, display mode, symbol and depth; the type and the
  // remaining data are dropped.
  if (mKind == eD108 && given.FeatureClass() >= 256) {
    // A feature class too wide for D108: the waypoint goes as a plain user waypoint.
    gdb::Waypoint_t plain(given.Position(), given.Description(), given.Proximity(), given.DisplayMode(),
                          given.Symbol());
    plain.Depth(given.Depth());
    AcceptGdbWaypoint(gdb::WaypointId_t(key.NameRef(), gdb::WaypointType_t()), plain);
    return;
  }
  latitude = given.Position().Lat();
  longitude = given.Position().Lon();
  classCode = ClassOfType(key.Type().Type()).value_or(0);
  colorCode = iog_mapwaypoint::kDarkGray;
  displayCode = DisplayCodeOf(given.DisplayMode()).value_or(0);
  symbol.SetCode(Smbl102_t::CodeOf(given.Symbol()).value_or(36));
  featureClass = given.FeatureClass();
  featureSubClass = given.FeatureSubClass();
  mapId = given.MapId();
  id = given.FeatureId();
  // D110 and D109B carry the link id in the 32-bit field, so a known link id replaces the feature
  // id set just above.
  if ((mKind == eD110 || mKind == eD109B) && given.LinkId() != kNoId) id = given.LinkId();
  extendedId = given.ExtFeatureId();
  altitude = FloatOf(given.Elevation());
  depth = FloatOf(given.Depth());
  proximity = FloatOf(given.Proximity());
  state.SetText(given.State());
  country.SetText(given.Country());
  identifier = bin::EncodeText(key.NameRef().Str(), win::SystemEncoding());
  comment = given.Description();
  facility.clear();
  city = given.City();
  address = given.StreetAddress();
  crossRoad.clear();
  travelTime = 0;
  // Runs once the class code and texts are in place, because the class decides which of them
  // survive. The three fields set below are not touched by it.
  EnforceConstraints();
  // Cleared for each kind, so that a record used again does not keep values of an earlier
  // waypoint; D110 alone fills them below.
  temperature = gcNotSet;
  time = 0xFFFFFFFF;
  categories = 0;
  if (mKind == eD110) {
    temperature = FloatOf(given.Temperature());
    // A time before the GPS epoch cannot be held in the unsigned field either and leaves
    // 0xFFFFFFFF in place.
    const glo::Optional_t<glo::Time_t>& stamp = given.CreationTime();
    // A time beyond the 32-bit field goes as no time rather than ending the transfer.
    if (stamp.IsKnown() && !(stamp.Value() < glo::GpsEpoch()) &&
        (stamp.Value() - glo::GpsEpoch()).Seconds() <= 4294967295.0) {
      time = glo::GpsTime_t(stamp.Value()).Value();
    }
    categories = given.CategoryBits();
  }
}

void MapWaypoint_t::ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                                       gdb::Waypoint_t& waypoint) const {
  ProduceReset(deviceName, key, waypoint);
  const WaypointType_t type = TypeOfClass().value_or(WaypointType_t(0));
  key.Type(gdb::WaypointType_t(type));
  if (mKind == eD108) {
    const std::optional<gdb::DisplayMode_t> mode = Dspl103_t::ValueOf(displayCode);
    // A display code must be in the table of its kind by now; there is no fallback here, unlike
    // for the class code and the symbol.
    BASE_ASSERT(mode.has_value());
    waypoint.DisplayMode(*mode);
  } else {
    const auto& table = mKind == eD110 ? DsplColor110_t::mcDsplTable : DsplColor109_t::mcDsplTable;
    auto it = table.FindByFirst(displayCode);
    BASE_ASSERT(it != table.end());
    waypoint.DisplayMode(it->second);
  }
  // A symbol code without a geodata symbol leaves the waypoint's symbol as it was after the reset.
  if (auto value = symbol.Lookup()) waypoint.Symbol(*value);
  waypoint.FeatureClass(featureClass);
  waypoint.FeatureSubClass(featureSubClass);
  waypoint.MapId(mapId);
  waypoint.FeatureId(id);
  waypoint.ExtFeatureId(extendedId);
  waypoint.Elevation(ValueOf(altitude));
  waypoint.Depth(ValueOf(depth));
  waypoint.Proximity(ValueOf(proximity));
  waypoint.State(state.Text());
  waypoint.Country(country.Text());
  deviceName = identifier;
  waypoint.Description(comment);
  // The cross road and the facility have no fields of their own in the waypoint built here, so
  // each fills in for an empty text: with no city and a cross road "A1", the city becomes "A1".
  waypoint.City(city.empty() ? crossRoad : city);
  waypoint.StreetAddress(address.empty() ? facility : address);
  if (mKind == eD110 || mKind == eD109B) {
    waypoint.LinkId(id);
    // Undoes the feature id set above, since in these two kinds the same 32 bits are a link id.
    waypoint.FeatureId(kNoId);
  }
  if (mKind == eD110) {
    waypoint.Temperature(ValueOf(temperature));
    // Set last: the setters above stamp a waypoint without a time with the time of conversion.
    waypoint.CreationTime(static_cast<glo::Optional_t<glo::Time_t>>(glo::GpsTime_t(time)));
    waypoint.CategoryBits(categories);
  }
}

void MapWaypoint_t::AcceptGdbRouteNode(const gdb::RouteNode_t& node) {
  // The same one-byte limit as for waypoints; here just the position is kept, and the name is
  // empty.
  if (mKind == eD108 && node.LinkType() >= 256) {
    gdb::Waypoint_t plain(node.Position());
    AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(std::wstring())), plain);
    return;
  }
  latitude = node.Position().Lat();
  longitude = node.Position().Lon();
  classCode = ClassOfType(node.WaypointType().Type()).value_or(0);
  colorCode = iog_mapwaypoint::kDarkGray;
  displayCode = 1;  // the code of display mode 0, symbol only
  symbol.SetCode(Smbl102_t::CodeOf(gdb::gcWaypointSymbol).value_or(36));
  // After the check above a D108 link type is at most 255, so the mask loses nothing.
  featureClass = mKind == eD108 ? static_cast<uint16_t>(node.LinkType() & 0xFF) : node.LinkType();
  featureSubClass = 0;
  mapId = node.MapId();
  // D110 takes the link id as it is and D109B takes it when known; D108 and D109 send no id for a
  // route point.
  id = mKind == eD110 ? node.LinkId() : kNoId;
  if (mKind == eD109B && node.LinkId() != kNoId) id = node.LinkId();
  extendedId = node.FeatureId();
  altitude = depth = proximity = temperature = gcNotSet;
  time = 0xFFFFFFFF;
  state.SetText(std::wstring());
  country.SetText(std::wstring());
  identifier.clear();
  comment.clear();
  facility.clear();
  city.clear();
  address.clear();
  crossRoad.clear();
  const double seconds = node.TravelTime().Seconds();
  // Rounded to whole seconds, so 89.6 becomes 90. D108 has no travel time in its layout.
  travelTime = mKind == eD108 ? 0 : static_cast<uint32_t>(std::lround(seconds));
  EnforceConstraints();
  categories = 0;
}

void MapWaypoint_t::ProduceGdbRouteNode(gdb::RouteNode_t& node) const {
  // Supplies the defaults for what the record does not carry, such as node id, turn directions and
  // maneuver.
  const gdb::RouteNode_t fresh;
  node = fresh;
  CheckLatitude();
  const uint32_t linkId = (mKind == eD110 || mKind == eD109B) ? id : fresh.LinkId();
  node = gdb::RouteNode_t(geo::Position_t(latitude, longitude), fresh.Altitude(),
                          TypeOfClass().value_or(WaypointType_t(0)), mapId, linkId, fresh.NodeId(), extendedId,
                          featureClass, fresh.TravelTime(), fresh.TurnDirections(), fresh.Maneuver());
}

void MapWaypoint_t::Read(bin::istream& in) {
  if (mKind != eD108) {
    unsigned char marker = 0;
    in >> marker;
    // On a failed stream the marker would still be 0 and raise a communications error. Returning
    // leaves the failure to AcceptFrame, which reports a bad frame; the checks around the
    // attributes below are there for the same reason.
    if (!in.good()) return;
    if (marker != 1) BASE_THROW(glo::CommunicationsError_t, std::wstring());
  }
  if (mKind == eD110) {
    Type110_t code;
    code.Read(in);
    classCode = code.Code();
    DsplColor110_t codes;
    codes.Read(in);
    colorCode = codes.ColorCode();
    displayCode = codes.DisplayCode();
  } else {
    Type108_t code;
    code.Read(in);
    classCode = code.Code();
    if (mKind == eD108) {
      Color108_t color;
      color.Read(in);
      colorCode = color.Code();
      Dspl103_t display;
      display.Read(in);
      displayCode = display.Code();
    } else {
      DsplColor109_t codes;
      codes.Read(in);
      colorCode = codes.ColorCode();
      displayCode = codes.DisplayCode();
    }
  }
  if (!in.good()) return;
  unsigned char attributes = 0;
  in >> attributes;
  if (!in.good()) return;
  if (mKind == eD110 && attributes != 0x80) BASE_THROW(glo::CommunicationsError_t, std::wstring());
  // Only the high four bits count for D109: 0x70 to 0x7F pass. D110 must match 0x80 exactly, and
  // D108 attributes are read but not checked.
  if ((mKind == eD109 || mKind == eD109B) && (attributes >> 4) != 7) {
    BASE_THROW(glo::CommunicationsError_t, std::wstring());
  }
  symbol.Read(in);
  if (mKind == eD108) {
    unsigned char subClass = 0;
    unsigned char wide = 0;
    in >> wide >> subClass;
    featureClass = wide;
    featureSubClass = subClass;
  } else {
    uint16_t classes = 0;
    in >> classes;
    // The low 11 bits are the class and the high 5 the subclass: 0x1805 gives class 5 and subclass
    // 3, and Write packs them back into 0x1805.
    featureClass = classes & 0x7FF;
    featureSubClass = static_cast<uint8_t>(classes >> 11);
  }
  in >> mapId >> id;
  extendedId.Read(in);
  in >> latitude >> longitude;
  // Must come before the texts at the end of the record, which are decoded with it.
  in.encodingg(win::SystemEncoding());
  in >> altitude >> depth >> proximity;
  state.Read(in);
  country.Read(in);
  if (mKind != eD108) in >> travelTime;
  // Fields a kind does not have are not touched by Read and keep their earlier values.
  if (mKind == eD110) in >> temperature >> time >> categories;
  in >> identifier >> comment >> facility >> city >> address >> crossRoad;
}

void MapWaypoint_t::Write(bin::ostream& out) const {
  out.encodingp(win::SystemEncoding());
  if (mKind != eD108) out << static_cast<unsigned char>(1);
  out << static_cast<unsigned char>(classCode);
  if (mKind == eD108) {
    out << static_cast<unsigned char>(colorCode) << static_cast<unsigned char>(displayCode)
        << static_cast<unsigned char>(0x60);
  } else {
    // Colour takes the low five bits and display the bits above: display 1 with colour 8 gives
    // 0x28.
    out << static_cast<unsigned char>((displayCode << 5) | colorCode)
        << static_cast<unsigned char>(mKind == eD110 ? 0x80 : 0x70);
  }
  symbol.Write(out);
  if (mKind == eD108) {
    out << static_cast<unsigned char>(featureClass) << featureSubClass;
  } else {
    out << static_cast<uint16_t>((featureSubClass << 11) | featureClass);
  }
  out << mapId << id;
  extendedId.Write(out);
  out << latitude << longitude << altitude << depth << proximity;
  state.Write(out);
  country.Write(out);
  if (mKind != eD108) out << travelTime;
  if (mKind == eD110) out << temperature << time << categories;
  out << identifier << comment << facility << city << address << crossRoad;
}

}  // namespace iog
