/*
 * Supplies the display texts of the rule enumerations from string resources and answers lookups by
 * value. Each table function fills a static row list on its first call, turns it into a static map
 * and returns a reference to that map. The lookup functions at the end search these maps through
 * one shared finder and return copies of the text. An enumeration value that gets no row here
 * still compiles, but looking it up throws.
 */
#include "GFI_Types.h"

#include <vector>

#include "BASE_Exception.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace gfi_types {

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key, __FILE__, __LINE__); }

// The rows must have the map's exact value_type, with a const key, or the vector does not match
// the parameter; that is why the row types below spell out the const.
template <class Map>
Map MapOf(std::vector<typename Map::value_type> const& rows) {
  Map table;
  for (auto const& row : rows) table.insert(row);  // the first row of a value wins
  return table;
}

// Searches with find rather than operator[], which a const map does not offer and which would add
// an empty text for an unknown value.
template <class Map, class Key>
typename Map::mapped_type Find(Map const& table, Key const& key) {
  auto found = table.find(key);
  if (found == table.end()) BASE_THROW(base::except::OutOfRange_t, L"");
  return found->second;
}

}  // namespace gfi_types

std::map<UserDataType_t, std::pair<std::wstring, std::wstring>> const& UserDataTypeNames() {
  using Row = std::pair<const UserDataType_t, std::pair<std::wstring, std::wstring>>;
  // Initialised before theTable, which is built from it. The texts are fetched at this moment, so
  // resources that change later do not alter them.
  static const std::vector<Row> theNamesArray = {
      {UserWaypoints, {gfi_types::Text(L"IDS_GFI_TYPE_WPT"), gfi_types::Text(L"IDS_GFI_TYPE_WPTS")}},
      {UserRoutes, {gfi_types::Text(L"IDS_GFI_TYPE_RTE"), gfi_types::Text(L"IDS_GFI_TYPE_RTES")}},
      {UserTracks, {gfi_types::Text(L"IDS_GFI_TYPE_TRK"), gfi_types::Text(L"IDS_GFI_TYPE_TRKS")}},
      {UserGeocaches, {gfi_types::Text(L"IDS_GFI_TYPE_GEO"), gfi_types::Text(L"IDS_GFI_TYPE_GEOS")}},
      {UserPhotos, {gfi_types::Text(L"IDS_GFI_TYPE_PHO"), gfi_types::Text(L"IDS_GFI_TYPE_PHOS")}},
      {UserJnxOverlays, {gfi_types::Text(L"IDS_GFI_TYPE_JNX"), gfi_types::Text(L"IDS_GFI_TYPE_JNXS")}},
      {UserKmlOverlays, {gfi_types::Text(L"IDS_GFI_TYPE_KOVL"), gfi_types::Text(L"IDS_GFI_TYPE_KOVLS")}},
  };
  // The map orders by enumeration number, not by row: KML overlays (6) come before JNX overlays
  // (7) although their row is last.
  static const auto theTable = gfi_types::MapOf<std::map<UserDataType_t, std::pair<std::wstring, std::wstring>>>(theNamesArray);
  return theTable;
}

std::map<Comparison_t, std::wstring> const& ComparisonNames() {
  static const std::vector<std::pair<const Comparison_t, std::wstring>> theNamesArray = {
      {CompareEqual, gfi_types::Text(L"IDS_GFI_NCOMP_EQ")},
      {CompareNotEqual, gfi_types::Text(L"IDS_GFI_NCOMP_NOTEQ")},
      {CompareLess, gfi_types::Text(L"IDS_GFI_NCOMP_LESS")},
      {CompareGreater, gfi_types::Text(L"IDS_GFI_NCOMP_GREAT")},
      {CompareLessEqual, gfi_types::Text(L"IDS_GFI_NCOMP_LESS_EQ")},
      {CompareGreaterEqual, gfi_types::Text(L"IDS_GFI_NCOMP_GREAT_EQ")},
  };
  static const auto theTable = gfi_types::MapOf<std::map<Comparison_t, std::wstring>>(theNamesArray);
  return theTable;
}

// Only the two tests for equality, under the same resource keys as in the full table, so a value
// picked from here reads the same when StringForComparisonType looks it up there.
std::map<Comparison_t, std::wstring> const& SimpleComparisonNames() {
  static const std::vector<std::pair<const Comparison_t, std::wstring>> theNamesArray = {
      {CompareEqual, gfi_types::Text(L"IDS_GFI_NCOMP_EQ")},
      {CompareNotEqual, gfi_types::Text(L"IDS_GFI_NCOMP_NOTEQ")},
  };
  static const auto theTable = gfi_types::MapOf<std::map<Comparison_t, std::wstring>>(theNamesArray);
  return theTable;
}

// The first two rows reuse the texts of the equality comparisons; the enumeration is a separate
// one, so its numbers must not be looked up in ComparisonNames, where 2 means less rather than
// contains.
std::map<WptCategoryComparison_t, std::wstring> const& WptCategoryComparisonNames() {
  static const std::vector<std::pair<const WptCategoryComparison_t, std::wstring>> theNamesArray = {
      {CategoryIs, gfi_types::Text(L"IDS_GFI_NCOMP_EQ")},
      {CategoryIsNot, gfi_types::Text(L"IDS_GFI_NCOMP_NOTEQ")},
      {CategoryContains, gfi_types::Text(L"contains")},
      {CategoryDoesNotContain, gfi_types::Text(L"does_not_contain")},
  };
  static const auto theTable = gfi_types::MapOf<std::map<WptCategoryComparison_t, std::wstring>>(theNamesArray);
  return theTable;
}

std::map<StatusType_t, std::wstring> const& GeocacheStatusTypeNames() {
  static const std::vector<std::pair<const StatusType_t, std::wstring>> theNamesArray = {
      {StatusFound, gfi_types::Text(L"IDS_GFI_STATUS_FOUND")},
      {StatusNotFound, gfi_types::Text(L"IDS_GFI_STATUS_NOT_FOUND")},
      {StatusUnattempted, gfi_types::Text(L"IDS_GFI_STATUS_UNATTEMPTED")},
  };
  static const auto theTable = gfi_types::MapOf<std::map<StatusType_t, std::wstring>>(theNamesArray);
  return theTable;
}

// UserKmlOverlaysUnnamed (5) has no row, so asking for it throws; callers that may hold it have to
// deal with it first.
std::pair<std::wstring, std::wstring> LookupStringsForDataType(UserDataType_t const& type) {
  return gfi_types::Find(UserDataTypeNames(), type);
}
// Uses the full table, so ordering comparisons such as CompareLess are found too.
std::wstring StringForComparisonType(Comparison_t const& comparison) {
  return gfi_types::Find(ComparisonNames(), comparison);
}
std::wstring StringForWptCategoryComparisonType(WptCategoryComparison_t const& comparison) {
  return gfi_types::Find(WptCategoryComparisonNames(), comparison);
}
std::wstring StringsForGeocacheStatus(StatusType_t const& status) {
  return gfi_types::Find(GeocacheStatusTypeNames(), status);
}

}  // namespace gfi
