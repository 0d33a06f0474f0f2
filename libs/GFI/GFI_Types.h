// The enumerations the smart-list rules share with the rules window, and their display
// names: the kind of item a rule selects, how a rule compares values, how a category rule
// compares a waypoint's categories, and a geocache's find status. The numbers are stored
// in the collection file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace gfi {

enum UserDataType_t : std::int32_t {
  UserWaypoints = 0,
  UserRoutes = 1,
  UserTracks = 2,
  UserGeocaches = 3,
  UserPhotos = 4,
  UserKmlOverlaysUnnamed = 5,
  UserKmlOverlays = 6,
  UserJnxOverlays = 7,
};

enum Comparison_t : std::int32_t {
  CompareEqual = 0,
  CompareNotEqual = 1,
  CompareLess = 2,
  CompareGreater = 3,
  CompareLessEqual = 4,
  CompareGreaterEqual = 5,
};

enum WptCategoryComparison_t : std::int32_t {
  CategoryIs = 0,
  CategoryIsNot = 1,
  CategoryContains = 2,
  CategoryDoesNotContain = 3,
};

enum StatusType_t : std::int32_t {
  StatusFound = 0,
  StatusNotFound = 1,
  StatusUnattempted = 2,
};

// Each table is built once, on its first use from any thread, and never changes after.
std::map<UserDataType_t, std::pair<std::wstring, std::wstring>> const& UserDataTypeNames();
std::map<Comparison_t, std::wstring> const& ComparisonNames();
std::map<Comparison_t, std::wstring> const& SimpleComparisonNames();
std::map<WptCategoryComparison_t, std::wstring> const& WptCategoryComparisonNames();
std::map<StatusType_t, std::wstring> const& GeocacheStatusTypeNames();

// A value without a row throws base::except::OutOfRange_t with an empty message.
std::pair<std::wstring, std::wstring> LookupStringsForDataType(UserDataType_t const& type);
std::wstring StringForComparisonType(Comparison_t const& comparison);
std::wstring StringForWptCategoryComparisonType(WptCategoryComparison_t const& comparison);
std::wstring StringsForGeocacheStatus(StatusType_t const& status);

}  // namespace gfi
