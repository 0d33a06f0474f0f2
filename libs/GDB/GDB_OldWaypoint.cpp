/*
 * Builds the old layout's waypoint keys and waypoints from current waypoints or route nodes,
 * orders the keys, and reads and writes both, with version constants choosing the fields. A key
 * and its waypoint are separate values and neither writes the other, so pairing them is up to the
 * caller. The key's Read and Write use whatever text encoding is already set on the document,
 * while the waypoint's set it themselves. Keys of route nodes start without a name, and UniqueKey
 * finds them one by probing the table.
 */
#include "GDB_OldWaypoint.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_OptionalTime.h"
#include "GDB_RouteNode.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace gdb {

namespace gdb_old_waypoint {

constexpr unsigned short gcFirstCurrentVersion = 144;
// The feature class is one byte at data version 100 and 16 bits later.
constexpr unsigned short gcByteClassVersion = 100;
// At 102 a route node's link id sits in the feature-id slot; from 103 the key has a
// link id of its own.
constexpr unsigned short gcSwappedLinkVersion = 102;
constexpr Versions_t gcLinkId = Since(103);
constexpr Versions_t gcRouteNodeFields = Since(102);
constexpr Versions_t gcCategories = Since(106);
constexpr Versions_t gcAddress = Since(109);
constexpr Versions_t gcManeuver = Since(110);
constexpr Versions_t gcGeocache = Since(111);
constexpr Versions_t gcThumbnail = Since(112);
constexpr Versions_t gcSamples = Since(119);
// The display mode and symbol of a route-node waypoint.
constexpr DisplayMode_t gcNodeDisplayMode = DisplayMode_t(0);
constexpr Symbol_t gcNodeSymbol = Symbol_t(18);

// Whole seconds, halves away from zero, kept in the low 32 bits.
uint32_t TravelSeconds(double seconds) {
  // Adding or subtracting the half before truncating rounds by magnitude: 89.5 gives 90, 89.4
  // gives 89 and -0.5 gives -1.
  double const rounded = seconds >= 0 ? std::trunc(seconds + 0.5) : std::trunc(seconds - 0.5);
  // NaN fails the comparison above and takes the subtracting branch, so it arrives here still NaN.
  // It and the infinities become 0, since converting them to an integer is undefined.
  if (!std::isfinite(rounded)) return 0;
  // The step through int64_t makes the wrap well defined: -1 becomes 4294967295, whereas a direct
  // cast of a negative double to an unsigned type is undefined.
  return static_cast<uint32_t>(static_cast<int64_t>(rounded));
}

void WriteText(doc::Output_t& out, std::wstring const& text) { String_t(text).Write(out); }

// On a failed read the caller's text keeps its earlier value.
void ReadText(doc::Input_t& in, std::wstring& text) {
  String_t read;
  read.Read(in);
  if (in.Stream().good()) text = read.Str();
}

// Three-way comparisons of the fields of the old-style order.
template <class T>
int Compare(T const& a, T const& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The first differing field decides, so later ones count only on a tie: two keys alike in name,
// type and country with map ids 5 and 7 give -1, whatever their feature ids. A field added to the
// key must be added here too, or keys differing only in it will count as equal.
int CompareKeys(WaypointId100to143_t const& a, WaypointId100to143_t const& b) {
  if (a.name.LessThan(b.name)) return -1;
  if (!a.name.Equals(b.name)) return 1;
  // The type is compared as a signed number, so a value with the top bit set sorts before 0.
  if (int c = Compare(static_cast<int32_t>(a.type.Type()), static_cast<int32_t>(b.type.Type()))) return c;
  if (int c = a.country.compare(b.country)) return c < 0 ? -1 : 1;
  if (int c = Compare(a.mapId, b.mapId)) return c;
  if (int c = Compare(a.featureId, b.featureId)) return c;
  if (int c = Compare(a.extFeatureId.Bytes(), b.extFeatureId.Bytes())) return c;
  if (int c = Compare(a.featureClass, b.featureClass)) return c;
  return Compare(a.linkId, b.linkId);
}

}  // namespace gdb_old_waypoint

// ---- Key ----

WaypointId100to143_t::WaypointId100to143_t(WaypointId_t const& key, Waypoint_t const& waypoint)
    : name(key.Name()),
      type(key.Type()),
      mapId(waypoint.MapId()),
      linkId(waypoint.LinkId()),
      featureId(waypoint.FeatureId()),
      extFeatureId(waypoint.ExtFeatureId()),
      featureClass(waypoint.FeatureClass()),
      country(waypoint.Country()) {}

// The name stays empty, so two nodes with the same map data produce equal keys until UniqueKey
// tells them apart. The node's feature id goes into the extended slot, the one IsRouteNode tests,
// and its link type takes the place of the feature class.
WaypointId100to143_t::WaypointId100to143_t(RouteNode_t const& node)
    : type(node.WaypointType()),
      mapId(node.MapId()),
      linkId(node.LinkId()),
      featureId(MapIds_t::gcNoId),
      extFeatureId(node.FeatureId()),
      featureClass(node.LinkType()) {}

// Ordering and equality share one comparison, so the two cannot disagree about a pair of keys.
bool WaypointId100to143_t::OldStyleless_than(WaypointId100to143_t const& other) const {
  return gdb_old_waypoint::CompareKeys(*this, other) < 0;
}

bool WaypointId100to143_t::OldStyleEquals(WaypointId100to143_t const& other) const {
  return gdb_old_waypoint::CompareKeys(*this, other) == 0;
}

void WaypointId100to143_t::Write(doc::Output_t& out) const {
  using namespace gdb_old_waypoint;
  unsigned short const version = DataVersion(out);
  BASE_ASSERT(version < gcFirstCurrentVersion);
  bin::ostream& s = out.Stream();
  name.Write(out);
  type.Write(out);
  WriteText(out, country);
  s << mapId;
  // The versions without a link-id field: a route node keeps its link id in the
  // feature-id slot at 102, elsewhere the link id is not stored.
  bool const swapped = version == gcSwappedLinkVersion && IsRouteNode();
  // A route node with link id 7 puts 7 here at 102. At 101 it puts its feature id here, and the 7
  // is not stored.
  s << (swapped ? linkId : featureId);
  extFeatureId.Write(s);
  if (version == gcByteClassVersion) {
    // Only the low byte survives at version 100: class 0x0123 is stored as 0x23.
    s << static_cast<uint8_t>(featureClass);
  } else {
    s << featureClass;
  }
  if (Stores(out, gcLinkId)) s << linkId;
}

void WaypointId100to143_t::Read(doc::Input_t& in) {
  using namespace gdb_old_waypoint;
  unsigned short const version = DataVersion(in);
  BASE_ASSERT(version < gcFirstCurrentVersion);
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  WaypointId100to143_t fresh{Name_t()};
  fresh.name.Read(in);
  fresh.type.Read(in);
  ReadText(in, fresh.country);
  s >> fresh.mapId >> fresh.featureId;
  fresh.extFeatureId.Read(s);
  if (!s.good()) return;
  if (version == gcByteClassVersion) {
    uint8_t featureClass = 0;
    s >> featureClass;
    fresh.featureClass = featureClass;
  } else {
    s >> fresh.featureClass;
  }
  if (Stores(in, gcLinkId)) s >> fresh.linkId;
  // This has to wait until the extended feature id is read, because IsRouteNode depends on it. At
  // 102 no link id was read, so linkId still holds gcNoId: a slot value of 7 moves to linkId and
  // featureId becomes gcNoId, which matches the key built from a node.
  if (version == gcSwappedLinkVersion && fresh.IsRouteNode()) std::swap(fresh.featureId, fresh.linkId);
  CommitIfGood(in, *this, std::move(fresh));
}

// ---- Waypoint ----

Waypoint100to143_t::Waypoint100to143_t(Waypoint_t const& waypoint)
    : position(waypoint.Position(), waypoint.Elevation()),
      description(waypoint.Description()),
      proximity(waypoint.Proximity()),
      displayMode(waypoint.DisplayMode()),
      symbol(waypoint.Symbol()),
      temperature(waypoint.Temperature()),
      time(waypoint.CreationTime()),
      city(waypoint.City()),
      state(waypoint.State()),
      depth(waypoint.Depth()),
      streetAddress(waypoint.StreetAddress()),
      featureSubClass(waypoint.FeatureSubClass()),
      links(waypoint.Links()),
      categoryBits(waypoint.CategoryBits()),
      contactInfos(waypoint.ContactInfos()),
      country(waypoint.Country()),
      postalCode(waypoint.PostalCode()),
      thumbnail(waypoint.Thumbnail()),
      samples(waypoint.Samples()),
      expirationTime(waypoint.ExpirationTime()) {
  if (waypoint.GeocacheData().IsKnown()) geocacheData.Value(GeocacheData100to143_t(waypoint.GeocacheData().Value()));
}

Waypoint100to143_t::Waypoint100to143_t(RouteNode_t const& node)
    : position(node.Position(), node.Altitude()),
      displayMode(gdb_old_waypoint::gcNodeDisplayMode),
      symbol(gdb_old_waypoint::gcNodeSymbol),
      travelTime(node.TravelTime().Seconds()),
      turnDirections(node.TurnDirections()) {
  // Set for every node, whatever the manoeuvre's value, while a waypoint built from a Waypoint_t
  // leaves it unset.
  maneuver.Value(node.Maneuver());
}

void Waypoint100to143_t::Write(doc::Output_t& out) const {
  using namespace gdb_old_waypoint;
  BASE_ASSERT(DataVersion(out) < gcFirstCurrentVersion);
  bin::ostream& s = out.Stream();
  SetTextEncoding(out);
  out << position;
  WriteText(out, description);
  WriteOptional(out, proximity);
  out << displayMode << color << symbol;
  WriteText(out, city);
  WriteText(out, state);
  // Neither converting constructor fills the second address or second city, so they go out empty
  // unless this waypoint was itself read from an old record. The empty texts still have to be
  // written to hold their place.
  WriteText(out, secondAddress);
  s << featureSubClass;
  WriteOptional(out, depth);
  WriteText(out, streetAddress);
  WriteText(out, secondCity);
  // The route-node fields go out at every version; readers below 102 stop before them.
  s << TravelSeconds(travelTime);
  WriteText(out, turnDirections);
  links.Write(out);
  if (Stores(out, gcCategories)) {
    s << categoryBits;
    WriteOptional(out, temperature);
    out << time;
  }
  if (Stores(out, gcAddress)) {
    // The count field has 32 bits; a larger list is refused rather than written under a truncated
    // count.
    if (contactInfos.size() > UINT32_MAX) throw base::except::OutOfRange_t("GDB_OldWaypoint", 200, L"");
    s << static_cast<uint32_t>(contactInfos.size());
    for (ContactInfo_t const& entry : contactInfos) entry.Write(out);
    WriteText(out, country);
    WriteText(out, postalCode);
  }
  if (Stores(out, gcManeuver)) WriteOptional(out, maneuver);
  if (Stores(out, gcGeocache)) WriteOptional(out, geocacheData);
  if (Stores(out, gcThumbnail)) thumbnail.Write(out);
  if (Stores(out, gcSamples)) {
    WriteOptional(out, samples);
    out << expirationTime;
  }
}

void Waypoint100to143_t::Read(doc::Input_t& in) {
  using namespace gdb_old_waypoint;
  BASE_ASSERT(DataVersion(in) < gcFirstCurrentVersion);
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  SetTextEncoding(in);
  Waypoint100to143_t fresh;
  in >> fresh.position;
  ReadText(in, fresh.description);
  ReadOptional(in, fresh.proximity);
  in >> fresh.displayMode >> fresh.color >> fresh.symbol;
  ReadText(in, fresh.city);
  ReadText(in, fresh.state);
  ReadText(in, fresh.secondAddress);
  s >> fresh.featureSubClass;
  ReadOptional(in, fresh.depth);
  ReadText(in, fresh.streetAddress);
  ReadText(in, fresh.secondCity);
  if (Stores(in, gcRouteNodeFields)) {
    uint32_t seconds = 0;
    s >> seconds;
    fresh.travelTime = seconds;
    ReadText(in, fresh.turnDirections);
  }
  fresh.links.Read(in);
  if (Stores(in, gcCategories)) {
    s >> fresh.categoryBits;
    ReadOptional(in, fresh.temperature);
    in >> fresh.time;
  }
  if (Stores(in, gcAddress)) {
    uint32_t count = 0;
    s >> count;
    // Each entry takes bytes of its own: stop at the first failed read rather than
    // trusting the count with memory.
    for (uint32_t i = 0; i < count && s.good(); ++i) {
      ContactInfo_t entry;
      entry.Read(in);
      // An entry whose read failed is not added, even if part of it arrived.
      if (s.good()) fresh.contactInfos.push_back(entry);
    }
    ReadText(in, fresh.country);
    ReadText(in, fresh.postalCode);
  }
  if (Stores(in, gcManeuver)) ReadOptional(in, fresh.maneuver);
  if (Stores(in, gcGeocache)) in >> fresh.geocacheData;
  if (Stores(in, gcThumbnail)) fresh.thumbnail.Read(in);
  if (Stores(in, gcSamples)) {
    ReadOptional(in, fresh.samples);
    in >> fresh.expirationTime;
  }
  // Most fields above are read without a check of their own; a failure in one of them shows up
  // here, and the waypoint then keeps its previous contents.
  CommitIfGood(in, *this, std::move(fresh));
}

// ---- Table ----

void WaypointTable100to143_t::UniqueKey(WaypointId100to143_t& key) const {
  std::wstring const base = key.name.Str();
  WaypointId100to143_t candidate = key;
  for (uint64_t n = 1;; ++n) {
    std::wstring text;
    if (base.empty()) {
      char digits[32];
      // The counter lives in the table and moves on with every attempt, so later calls continue
      // after the numbers already tried instead of starting over. At 7 it gives "0007"; four
      // digits are a minimum, so 12345 is written in full.
      std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(unnamedCounter++));
      text.assign(digits, digits + std::char_traits<char>::length(digits));
    } else {
      text = base + L"-" + std::to_wstring(n);
    }
    candidate.name = Name_t(text);
    // The probe uses the whole candidate, with the type and map fields of the original key, not
    // just the new name.
    if (find(candidate) == end()) {
      key.name = candidate.name;
      return;
    }
  }
}

}  // namespace gdb

namespace doc {

// Lets Waypoint100to143_t::Read take the geocache field with the stream operator; presence and
// placeholder handling are left to ReadOptional.
Input_t& operator>>(Input_t& in, glo::Optional_t<gdb::GeocacheData100to143_t>& data) {
  gdb::ReadOptional(in, data);
  return in;
}

}  // namespace doc
