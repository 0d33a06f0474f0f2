// The input form of the profile-store target: stored entries of one activity profile as
// an older version or a damaged settings file may hold them, shared by the target and its
// seed maker.
//
// Byte 0, the options: bits 0 to 3 the activity of the route preferences (mod 15), bit 4
// the whole profile manager's start-up instead of the record and preference readers alone.
// Then entries to the end, each:
//   place byte   bits 0 to 2 mod 5: 0 the profile's key, 1 its "Routing" key, 2 an area avoidance
//                under "Routing\AreaAvoidances" (bits 3 and up: which of kAreaNames),
//                3 the key "Profiles\CurrentProfile" (its unnamed value), 4 the global
//                "Routing" key
//   name byte    index into the place's names (mod their count)
//   form byte    bit 7: a text of (bits 0 to 3) characters, else data of that many bytes;
//                bit 6 with length 0: the entry is deleted
//   payload      the text's characters (one byte each) or the data bytes
// The profile is the old custom profile 17 under the settings key's "Profiles", which the
// manager's start-up carries over to the data key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tlx::fuzz::profile_store {

inline constexpr int kProfileId = 17;

inline constexpr wchar_t const* kProfileNames[] = {L"IsHidden",    L"IsCustom",    L"ShowAreaAvoidances",
                                                   L"ImageName",   L"ProfileName", L"TransportationMethod"};
inline constexpr wchar_t const* kRoutingNames[] = {
    L"AvoidTollRoads",     L"AvoidUnpavedRoads",     L"AvoidUTurns",     L"AvoidCarpoolLanes",
    L"AvoidFerries",       L"AvoidSeasonalClosures", L"AvoidInterstates", L"AvoidMajorHighways",
    L"AvoidStateHighways", L"AvoidResidentialRoads", L"AvoidClimbingPaths", L"AvoidCableCars",
    L"AvoidRoundabouts",   L"AvoidNarrowRoads",      L"UseAutoroute",    L"CalcType",
    L"VehicleType",        L"CustomSpeed1",          L"CustomSpeed2",    L"CustomSpeed3",
    L"CustomSpeed4",       L"CustomSpeed5",          L"ElevationType",   L"Height",
    L"Length",             L"Width",                 L"WeightTons",      L"WeightPerAxle",
    L"NumberOfTrailers",   L"HazardType",            L"TruckType",       L"RoadsPref"};
inline constexpr wchar_t const* kAreaNames[] = {L"Town", L"b", L"a", L"C"};
inline constexpr wchar_t const* kAreaValueNames[] = {L"North", L"South", L"East", L"West"};

enum Place_t : uint8_t { kProfile = 0, kRouting = 1, kArea = 2, kCurrent = 3, kGlobalRouting = 4 };
inline constexpr uint8_t kText = 0x80;
inline constexpr uint8_t kDelete = 0x40;

inline int RoutingIndex(wchar_t const* name) {
  for (std::size_t i = 0; i < sizeof kRoutingNames / sizeof kRoutingNames[0]; ++i) {
    if (std::wstring_view(kRoutingNames[i]) == name) return static_cast<int>(i);
  }
  return -1;
}

// Builds inputs entry by entry.
class Writer_t {
 public:
  explicit Writer_t(uint8_t options) : mBytes{options} {}
  Writer_t& Data(uint8_t place, uint8_t name, std::initializer_list<uint8_t> bytes) {
    mBytes.push_back(place);
    mBytes.push_back(name);
    mBytes.push_back(static_cast<uint8_t>(bytes.size()));
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Writer_t& Int32(uint8_t place, uint8_t name, int32_t value) {
    auto const bits = static_cast<uint32_t>(value);
    return Data(place, name, {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
  }
  Writer_t& Text(uint8_t place, uint8_t name, char const* text) {
    std::vector<uint8_t> chars;
    for (char const* c = text; *c != '\0' && chars.size() < 15; ++c) chars.push_back(static_cast<uint8_t>(*c));
    mBytes.push_back(place);
    mBytes.push_back(name);
    mBytes.push_back(static_cast<uint8_t>(kText | chars.size()));
    mBytes.insert(mBytes.end(), chars.begin(), chars.end());
    return *this;
  }
  Writer_t& Delete(uint8_t place, uint8_t name) {
    mBytes.push_back(place);
    mBytes.push_back(name);
    mBytes.push_back(kDelete);
    return *this;
  }
  std::vector<uint8_t> const& Bytes() const { return mBytes; }

 private:
  std::vector<uint8_t> mBytes;
};

}  // namespace tlx::fuzz::profile_store
