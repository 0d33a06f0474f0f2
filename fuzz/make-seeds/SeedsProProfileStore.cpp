// Seeds of the profile-store target (pro_profile_store): the stored entries the profile
// tests write, as an older version or a damaged settings file holds them, for the readers
// alone and for the manager's start-up.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_FuzzProfileStore.h"

namespace tlx::fuzz {

// Builds each seed as one chain on a temporary Writer_t: every call adds a stored entry under a
// group and a field number, and Bytes() ends the chain. The first groups of seeds take a small
// number as the writer's argument and hold odd single settings for the readers; the later ones
// take kManager and hold whole start-up situations. Many seeds differ from a neighbour in one
// value or one entry type, so a change to one usually concerns the other too.
Seeds_t ProProfileStoreSeeds() {
  namespace ps = profile_store;
  auto const routing = [](wchar_t const* name) { return static_cast<uint8_t>(ps::RoutingIndex(name)); };
  // The area number sits above the low three bits, which leaves those to the group code: area(2)
  // is kArea | 0x10. The result must fit a byte, so the number has to stay below 32.
  auto const area = [](uint8_t which) { return static_cast<uint8_t>(ps::kArea | (which << 3)); };
  // Field numbers within the kProfile group only; routing fields get theirs from RoutingIndex, and
  // areas use 0 to 3.
  constexpr uint8_t kHidden = 0, kCustom = 1, kShowAreas = 2, kImage = 3, kName = 4, kActivity = 5;
  // The other arguments given to Writer_t here are all below 0x10, so none of them sets this bit.
  constexpr uint8_t kManager = 0x10;
  Seeds_t seeds;
  seeds.emplace_back("empty-store.bin", ps::Writer_t(1).Bytes());
  // Bytes other than 0 and 1 stand beside proper flags of 1, so one bad flag can be seen not to
  // disturb the next.
  seeds.emplace_back("flags-out-of-range.bin", ps::Writer_t(7)
                                                   .Data(ps::kProfile, kHidden, {2})
                                                   .Data(ps::kProfile, kCustom, {1})
                                                   .Data(ps::kProfile, kShowAreas, {0xFF})
                                                   .Data(ps::kRouting, routing(L"AvoidFerries"), {2})
                                                   .Data(ps::kRouting, routing(L"UseAutoroute"), {1})
                                                   .Bytes());
  seeds.emplace_back("activity-15.bin", ps::Writer_t(3).Int32(ps::kProfile, kActivity, 15).Bytes());
  // As four bytes this is all ones, which an unsigned read would turn into 4294967295 instead of a
  // negative number.
  seeds.emplace_back("activity-minus-1.bin", ps::Writer_t(3).Int32(ps::kProfile, kActivity, -1).Bytes());
  seeds.emplace_back("activity-14.bin", ps::Writer_t(14).Int32(ps::kProfile, kActivity, 14).Bytes());
  // Pairs with the next seed: CalcType 3 and VehicleType 19 are each one more than the values
  // there, while ElevationType leaves the range at the lower end. If one of these ranges changes,
  // both seeds have to move together.
  seeds.emplace_back("types-out-of-range.bin", ps::Writer_t(1)
                                                   .Int32(ps::kRouting, routing(L"CalcType"), 3)
                                                   .Data(ps::kRouting, routing(L"UseAutoroute"), {1})
                                                   .Data(ps::kRouting, routing(L"VehicleType"), {19})
                                                   .Int32(ps::kRouting, routing(L"ElevationType"), -1)
                                                   .Bytes());
  seeds.emplace_back("types-at-the-ends.bin", ps::Writer_t(5)
                                                  .Int32(ps::kRouting, routing(L"CalcType"), 2)
                                                  .Data(ps::kRouting, routing(L"VehicleType"), {18})
                                                  .Int32(ps::kRouting, routing(L"ElevationType"), 5)
                                                  .Bytes());
  // The sign stays in the seed's name, so -2 gives roads-pref--2.bin and does not collide with
  // roads-pref-2.bin.
  for (int32_t roads : {-2, -1, 0, 1, 2, 7}) {
    seeds.emplace_back("roads-pref-" + std::to_string(roads) + ".bin",
                       ps::Writer_t(1).Int32(ps::kRouting, routing(L"RoadsPref"), roads).Bytes());
  }
  // Same digit as the integer seed for 2, but stored as text, so only the entry's type differs.
  seeds.emplace_back("roads-pref-text.bin", ps::Writer_t(1).Text(ps::kRouting, routing(L"RoadsPref"), "2").Bytes());
  // An entry that is present but has no bytes, which is not the same as a missing entry.
  seeds.emplace_back("roads-pref-no-bytes.bin", ps::Writer_t(1).Data(ps::kRouting, routing(L"RoadsPref"), {}).Bytes());
  // Only field 0 is written; fields 1 to 3 stay absent, so the area is incomplete.
  seeds.emplace_back("area-with-north-only.bin",
                     ps::Writer_t(10).Int32(area(0), 0, 0x10000000).Bytes());
  seeds.emplace_back("areas-b-a-C.bin", ps::Writer_t(4)
                                            .Int32(area(1), 0, 300).Int32(area(1), 1, 100).Int32(area(1), 2, 300)
                                            .Int32(area(1), 3, 100)
                                            .Int32(area(2), 0, 200).Int32(area(2), 1, 50).Int32(area(2), 2, 200)
                                            .Int32(area(2), 3, 50)
                                            .Int32(area(3), 0, 20).Int32(area(3), 1, 10).Int32(area(3), 2, 20)
                                            .Int32(area(3), 3, 10)
                                            .Bytes());
  // Field 0 is the largest int32_t, so adding anything positive to it in 32 bits overflows.
  seeds.emplace_back("area-beyond-the-pole.bin", ps::Writer_t(4)
                                                     .Int32(area(0), 0, 0x7FFFFFFF).Int32(area(0), 1, 0)
                                                     .Int32(area(0), 2, 10).Int32(area(0), 3, 0)
                                                     .Bytes());
  // Swaps the entry types: text where other seeds store bytes or integers, and a byte where the
  // name is otherwise text. "35 mph" starts with digits, so a lenient number parser would still
  // get 35 from it.
  seeds.emplace_back("texts-for-data.bin", ps::Writer_t(1)
                                               .Text(ps::kProfile, kHidden, "yes")
                                               .Text(ps::kProfile, kActivity, "Hiking")
                                               .Text(ps::kRouting, routing(L"CustomSpeed2"), "35 mph")
                                               .Data(ps::kProfile, kName, {0x41})
                                               .Bytes());
  // Lengths that do not match the value: CalcType has one byte where other seeds store four, and
  // AvoidTollRoads four where they store one. The eight activity bytes still give 9 if just the
  // first four are read as a little-endian integer.
  seeds.emplace_back("short-and-long-data.bin", ps::Writer_t(2)
                                                    .Data(ps::kRouting, routing(L"CalcType"), {0xFF})
                                                    .Data(ps::kRouting, routing(L"Height"), {1, 2, 3})
                                                    .Data(ps::kRouting, routing(L"AvoidTollRoads"), {2, 0, 0, 0})
                                                    .Data(ps::kProfile, kActivity, {9, 0, 0, 0, 0, 0, 0, 0})
                                                    .Bytes());
  // The migration tests' old custom profile under the settings key.
  seeds.emplace_back("manager-old-custom-profile.bin",
                     ps::Writer_t(kManager)
                         .Text(ps::kProfile, kName, "Morning ride")
                         .Text(ps::kProfile, kImage, "Bicycling")
                         .Data(ps::kProfile, kHidden, {1})
                         .Int32(ps::kProfile, kActivity, 4)
                         .Data(ps::kRouting, routing(L"VehicleType"), {11})
                         .Data(ps::kRouting, routing(L"AvoidTollRoads"), {1})
                         .Int32(ps::kRouting, routing(L"CalcType"), 1)
                         .Int32(area(0), 0, 100)
                         .Bytes());
  // Names a current profile while the store holds no entry for any profile.
  seeds.emplace_back("manager-current-removed.bin",
                     ps::Writer_t(kManager).Int32(ps::kCurrent, 0, 1003).Bytes());
  // The profile named as current also has its hidden flag set.
  seeds.emplace_back("manager-current-is-old-profile.bin",
                     ps::Writer_t(kManager).Int32(ps::kCurrent, 0, ps::kProfileId).Data(ps::kProfile, kHidden, {1}).Bytes());
  seeds.emplace_back("manager-direct-activity.bin", ps::Writer_t(kManager)
                                                        .Int32(ps::kProfile, kActivity, 6)
                                                        .Data(ps::kRouting, routing(L"UseAutoroute"), {1})
                                                        .Data(ps::kRouting, routing(L"VehicleType"), {8})
                                                        .Bytes());
  // The two groups hold different values for the same setting, so the result shows which of them
  // was used.
  seeds.emplace_back("manager-roads-pref.bin", ps::Writer_t(kManager)
                                                   .Int32(ps::kRouting, routing(L"RoadsPref"), -2)
                                                   .Int32(ps::kGlobalRouting, routing(L"RoadsPref"), 1)
                                                   .Bytes());
  // Unlike the "2" of the earlier text seed, neither text can be read as a number.
  seeds.emplace_back("manager-roads-pref-text.bin", ps::Writer_t(kManager)
                                                        .Text(ps::kRouting, routing(L"RoadsPref"), "x")
                                                        .Text(ps::kGlobalRouting, routing(L"RoadsPref"), "y")
                                                        .Bytes());
  return seeds;
}

}  // namespace tlx::fuzz
