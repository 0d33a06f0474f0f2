// The geocache rules: container size, type, terrain, difficulty and awesomeness ratings,
// and find status. They want geocache waypoints (type 17) only.
#include <cmath>
#include <sstream>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_Waypoint.h"
#include "GFI_Database.h"
#include "GFI_ListCriteria.h"
#include "MPL_TitleCase.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace gfi_listgeocriteria {

// The geocache data of a geocache waypoint; null for another waypoint and for a geocache
// waypoint that carries none (a damaged item is wanted by no geocache rule).
gdb::GeocacheData_t const* GeocacheOf(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  // The type test comes first, and IsKnown() guards Value(), so every caller has to handle null
  // before reading a field. The pointer is borrowed, and the callers use it only within the same
  // Wants call.
  if (key.Type().Type() != 17) return nullptr;
  if (!waypoint.GeocacheData().IsKnown()) return nullptr;
  return &waypoint.GeocacheData().Value();
}

std::wstring Titled(std::wstring text) {
  mpl::TitleCase(text, win::SystemEncoding());
  return text;
}

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key, __FILE__, __LINE__); }

// Sizes and types can only be equal or different here, so an ordering comparison such as
// CompareLess throws. The callers turn away waypoints without usable data first, so the throw is
// reached only for a geocache that has a value to compare.
template <class Value>
bool Simple(Comparison_t comparison, Value const& a, Value const& b) {
  if (comparison == CompareEqual) return a == b;
  if (comparison == CompareNotEqual) return a != b;
  BASE_THROW(base::except::OutOfRange_t, L"");
}

}  // namespace gfi_listgeocriteria

// Routes and tracks fail whatever the comparison is, so a "not equal" rule doesn't let them in
// either.
bool ListGeoCriteriaBase_t::Wants(gdb::RouteId_t const&, gdb::Route_t const&) const { return false; }
bool ListGeoCriteriaBase_t::Wants(gdb::TrackId_t const&, gdb::Track_t const&) const { return false; }

bool ListGeoSizeCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const {
  auto const* data = gfi_listgeocriteria::GeocacheOf(key, waypoint);
  // A missing container text fails before the comparison. Without this test, a "size is not X"
  // rule could take in geocaches whose size isn't recorded.
  if (data == nullptr || data->Container().empty()) return false;
  return gfi_listgeocriteria::Simple(mComparison, gdb::GeocacheContainerSizeForString(data->Container()), mSize);
}

std::wstring ListGeoSizeCriteria_t::ListName() const {
  return gfi_listgeocriteria::Titled(gfi_listgeocriteria::Text(L"IDS_GFI_SIZE") + L" " +
                                     StringForComparisonType(mComparison) + L" " +
                                     gdb::GeocacheContainerStringForSize(mSize));
}

bool ListGeoTypeCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const {
  auto const* data = gfi_listgeocriteria::GeocacheOf(key, waypoint);
  // As with size, an absent type text matches neither "equal" nor "not equal".
  if (data == nullptr || data->Type().empty()) return false;
  return gfi_listgeocriteria::Simple(mComparison, gdb::GeocacheTypeForString(data->Type()), mType);
}

std::wstring ListGeoTypeCriteria_t::ListName() const {
  return gfi_listgeocriteria::Titled(gfi_listgeocriteria::Text(L"IDS_GFI_TYPE") + L" " +
                                     StringForComparisonType(mComparison) + L" " + gdb::GeocacheStringForType(mType));
}

// Shared by the terrain, difficulty and awesomeness rules: each supplies its own number through
// Rating, and the comparison logic stays here.
bool ListGeoRatingCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) const {
  auto const* data = gfi_listgeocriteria::GeocacheOf(key, waypoint);
  if (data == nullptr) return false;
  const float r = Rating(*data);
  // The unknown marker is an ordinary float, so it must be turned away before the switch, where it
  // would otherwise be compared as a real rating.
  if (r == gdb::GeocacheData_t::gcUnknownRating) return false;
  const float v = mValue;
  switch (mComparison) {
    case CompareEqual:
      // Equality allows a tolerance of 0.1, as both sides are floats: with a value of 3.5, a
      // rating of 3.55 is equal and 4.0 is not. The ordering cases below have no tolerance, so
      // 3.45 is both "equal to" and "less than" 3.5.
      return std::fabs(v - r) <= 0.1f;
    case CompareNotEqual:
      return std::fabs(v - r) > 0.1f;
    case CompareLess:
      return r < v;
    case CompareGreater:
      return r > v;
    case CompareLessEqual:
      return r <= v;
    case CompareGreaterEqual:
      return r >= v;
  }
  // Reached only when mComparison is none of the six cases; the subclass decides whether that
  // throws or just matches nothing.
  if (ThrowsOnUnknownComparison()) BASE_THROW(base::except::OutOfRange_t, L"");
  return false;
}

std::wstring ListGeoRatingCriteria_t::ListName() const {
  std::wostringstream value;
  // With no fixed format set, precision counts significant digits, so 3.5 prints as "3.5" and 4 as
  // "4".
  value.precision(2);
  value << mValue;
  return gfi_listgeocriteria::Titled(gfi_listgeocriteria::Text(NameKey()) + L" " +
                                     StringForComparisonType(mComparison) + L" " + value.str());
}

float ListGeoTerrainCriteria_t::Rating(gdb::GeocacheData_t const& data) const { return data.Terrain(); }
float ListGeoDifficultyCriteria_t::Rating(gdb::GeocacheData_t const& data) const { return data.Difficulty(); }
float ListGeoAwesomenessCriteria_t::Rating(gdb::GeocacheData_t const& data) const { return data.Awesomeness(); }

// Works from the visits in the geodata database, not from the waypoint, so the geocache data may
// be absent here.
bool ListGeoStatusCriteria_t::Wants(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) const {
  if (key.Type().Type() != 17) return false;
  if (mStatus < 0 || mStatus > 2) BASE_ASSERT(false);
  // An ordering comparison matches nothing, where the size and type rules throw.
  if (mComparison != CompareEqual && mComparison != CompareNotEqual) return false;
  gdb::Database_t const& geo = mDatabase.GeoDatabase();
  auto latest = geo.visit_find_latest_for_geocache(key);
  const bool visited = latest != geo.Visits().end();
  // -1 stands for "no visit" and keeps the end iterator from being dereferenced.
  const int type = visited ? static_cast<int>(latest->second.VisitType()) : -1;
  bool equal = false;
  switch (mStatus) {
    case StatusFound:
      equal = type == gdb::GeocacheVisit_t::Found;
      break;
    case StatusNotFound:
      equal = type == gdb::GeocacheVisit_t::DidNotFind;
      break;
    case StatusUnattempted:
      // A note is not an attempt: a geocache whose latest visit is a note counts as unattempted,
      // just like one with no visit.
      equal = !visited || type == gdb::GeocacheVisit_t::Note;
      break;
  }
  // "Not equal" is the plain inverse, so a geocache without visits satisfies "is not found".
  return mComparison == CompareEqual ? equal : !equal;
}

std::wstring ListGeoStatusCriteria_t::ListName() const {
  std::wstring name = gfi_listgeocriteria::Text(L"IDS_GFI_STATUS") + L" " + StringForComparisonType(mComparison);
  // An out-of-range status is left out of the name, where Wants asserts on it.
  if (mStatus >= 0 && mStatus <= 2) name += L" " + StringsForGeocacheStatus(mStatus);
  return gfi_listgeocriteria::Titled(name);
}

}  // namespace gfi
