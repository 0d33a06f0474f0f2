// The stored settings of an activity profile read back as the profile code reads them: the
// profile record, its route preferences with their area avoidances, and (option bit 4) the
// profile manager's start-up, which carries the old custom profile over to the data key
// and repairs what its activity may not change. Entries are written raw, as an older
// version or a damaged settings file may hold them (fuzz/TLX_FuzzProfileStore.h).
//
// Nothing escapes (an old road preference that is not data is dropped); every flag stored in one byte reads 0 or 1, every activity, calculation,
// vehicle and elevation type lies in its range, the old road preference is gone, and a
// second reader of the same entries reads the same values (what was repaired is stored).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "PRO_Profile.h"
#include "PRO_ProfileManager.h"
#include "PRO_RegistryRoutePreferences.h"
#include "TLX_FuzzProfileStore.h"
#include "TLX_FuzzSupport.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace fuzz_pro_profile_store {

namespace ps = tlx::fuzz::profile_store;
using Intf_t = gdb::RoutePreferencesIntf_t;

// Profiles are looked for here, under the settings key, before the manager's start-up. ProfileKey
// and RoutingKey nest below this key, and each call builds a fresh key object.
win::RegKey_t ProfilesKey() { return win::RegKey_t(win::SettingsKey(), L"Profiles"); }
win::RegKey_t ProfileKey() { return win::RegKey_t(ProfilesKey(), std::to_wstring(ps::kProfileId)); }
win::RegKey_t RoutingKey() { return win::RegKey_t(ProfileKey(), L"Routing"); }

// Writes the entries, up to the first that the input ends inside.
void WriteEntries(uint8_t const* data, std::size_t size) {
  // Byte 0 holds the options that LLVMFuzzerTestOneInput reads, so the entries begin at byte 1.
  std::size_t at = 1;
  // An entry is a three-byte header followed by 0 to 15 bytes of payload. Fewer than three bytes
  // left over are ignored.
  while (at + 3 <= size) {
    // Values 5, 6 and 7 fold onto places 0, 1 and 2, and the next two bits pick one of four areas.
    // A first byte of 0x1F gives place 7 % 5 = 2 and area 3.
    uint8_t const place = (data[at] & 0x07) % 5;
    uint8_t const area = static_cast<uint8_t>((data[at] >> 3) % 4);
    uint8_t const name = data[at + 1];
    uint8_t const form = data[at + 2];
    at += 3;
    std::size_t const length = form & 0x0F;
    // Entries written before the cut-off one stay in the store, so a truncated input still tests
    // something.
    if (at + length > size) return;
    // This is already the right key for kProfile, which therefore only picks a name. The other
    // places replace it.
    win::RegKey_t key = ProfileKey();
    std::wstring value;
    switch (place) {
      case ps::kProfile:
        value = ps::kProfileNames[name % std::size(ps::kProfileNames)];
        break;
      case ps::kRouting:
        key = RoutingKey();
        value = ps::kRoutingNames[name % std::size(ps::kRoutingNames)];
        break;
      case ps::kArea:
        key = win::RegKey_t(RoutingKey(), std::wstring(L"AreaAvoidances\\") + ps::kAreaNames[area]);
        value = ps::kAreaValueNames[name % std::size(ps::kAreaValueNames)];
        break;
      case ps::kCurrent:
        // The name byte has no effect here: value stays empty, so the entry goes under the key's
        // empty name.
        key = win::RegKey_t(ProfilesKey(), L"CurrentProfile");
        break;
      default:
        // This is the Routing key outside any profile. It takes the same value names as a
        // profile's own Routing key.
        key = win::RegKey_t(win::SettingsKey(), L"Routing");
        value = ps::kRoutingNames[name % std::size(ps::kRoutingNames)];
        break;
    }
    // Text wins over deletion when both bits are set. Each payload byte becomes one character from
    // 0 to 255, so zero characters can occur inside the text.
    if ((form & ps::kText) != 0) {
      std::wstring text;
      for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<wchar_t>(data[at + i]));
      win::reg_detail::Stored_t<std::wstring>::Write(key, value, text);
    } else if (length == 0 && (form & ps::kDelete) != 0) {
      // This can undo an earlier entry for the same name, so the order of entries in the input
      // matters.
      key.Delete(value);
    } else {
      // A length of 0 without the delete bit stores an empty value, which is a different case for
      // the readers than a missing one.
      key.SetBinaryValue(value, data + at, static_cast<uint32_t>(length));
    }
    at += length;
  }
}

// A flag stored in one byte holds 0 or 1.
void CheckFlagByte(win::RegValue_t<bool> const& flag) {
  // The raw bytes are read because a bool from Get could not show that some other number is
  // stored. Only a length of exactly 1 is judged; other lengths pass.
  uint8_t bytes[16] = {};
  uint32_t const length = win::reg_detail::ReadBytes(flag.Key(), flag.Name(), bytes, sizeof bytes);
  tlx::fuzz::Check(length != 1 || bytes[0] <= 1, "a one-byte flag is stored as 0 or 1");
}

// Takes the interface, so the same limits apply to preferences opened directly and to those the
// manager hands out.
void CheckRanges(Intf_t const& p) {
  tlx::fuzz::Check(p.CalcType() >= Intf_t::FasterTime && p.CalcType() <= Intf_t::CurvyRoads,
                   "the calculation type is 0 to 2");
  tlx::fuzz::Check(static_cast<int>(p.VehicleType()) >= 0 && static_cast<int>(p.VehicleType()) <= 18,
                   "the vehicle type is 0 to 18");
  tlx::fuzz::Check(p.ElevationType() == Intf_t::Standard || p.ElevationType() == Intf_t::MinimizeAscent,
                   "the elevation type is 0 or 1");
}

// Comparing bit patterns lets a stored NaN equal itself, which == on doubles would not. It also
// tells 0.0 from -0.0.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

bool SameValues(Intf_t const& a, Intf_t const& b) {
  bool same = a.AvoidTollRoads() == b.AvoidTollRoads() && a.AvoidUnpavedRoads() == b.AvoidUnpavedRoads() &&
              a.AvoidUTurns() == b.AvoidUTurns() && a.AvoidCarpoolLanes() == b.AvoidCarpoolLanes() &&
              a.AvoidFerries() == b.AvoidFerries() && a.AvoidSeasonalClosures() == b.AvoidSeasonalClosures() &&
              a.AvoidInterstates() == b.AvoidInterstates() && a.AvoidMajorHighways() == b.AvoidMajorHighways() &&
              a.AvoidStateHighways() == b.AvoidStateHighways() &&
              a.AvoidResidentialRoads() == b.AvoidResidentialRoads() &&
              a.AvoidClimbingPaths() == b.AvoidClimbingPaths() && a.AvoidCableCars() == b.AvoidCableCars() &&
              a.AvoidRoundabouts() == b.AvoidRoundabouts() && a.AvoidNarrowRoads() == b.AvoidNarrowRoads() &&
              a.UseAutoroute() == b.UseAutoroute() && a.CalcType() == b.CalcType() &&
              a.VehicleType() == b.VehicleType() && a.ElevationType() == b.ElevationType() &&
              Bits(a.Height()) == Bits(b.Height()) && Bits(a.Length()) == Bits(b.Length()) &&
              Bits(a.Width()) == Bits(b.Width()) && Bits(a.Weight()) == Bits(b.Weight()) &&
              Bits(a.WeightPerAxle()) == Bits(b.WeightPerAxle()) && a.NumberOfTrailers() == b.NumberOfTrailers() &&
              a.HazmatType() == b.HazmatType() && a.TruckType() == b.TruckType();
  // Once one value differs, same stays false and the remaining speeds are no longer read.
  for (int i = 0; i < Intf_t::gcCustomSpeedCategories; ++i) {
    same = same && Bits(a.CustomSpeed(Intf_t::CustomSpeedCat_t(i))) == Bits(b.CustomSpeed(Intf_t::CustomSpeedCat_t(i)));
  }
  return same;
}

// Opens the record and the preferences without a manager. The vehicle comes from the option byte
// and not from the stored activity, so the two may disagree.
void ReadersAlone(pro::ProfileVehicleType_t vehicle) {
  pro::Profile_t const record(ProfilesKey(), ps::kProfileId);
  // These checks come before any Get on the flags, so opening the record must by itself leave 0 or
  // 1 in the store.
  for (auto const* flag : {&record.IsHidden, &record.IsCustom, &record.ShowAreaAvoidances}) CheckFlagByte(*flag);
  pro::ProfileVehicleType_t const activity = record.TransportationMethod.Get();
  tlx::fuzz::Check(activity >= pro::Unknown && activity <= pro::OffRoading, "the activity is 0 to 14");
  // Opened from the same key while the first record still exists. A repair made only in the first
  // object's memory would show up here as a difference.
  pro::Profile_t const again(ProfilesKey(), ps::kProfileId);
  tlx::fuzz::Check(again.IsHidden.Get() == record.IsHidden.Get() && again.IsCustom.Get() == record.IsCustom.Get() &&
                       again.ShowAreaAvoidances.Get() == record.ShowAreaAvoidances.Get() &&
                       again.ImageName.Get() == record.ImageName.Get() &&
                       again.ProfileName.Get() == record.ProfileName.Get() && again.TransportationMethod.Get() == activity,
                   "a second record reads what the first one read");

  std::optional<pro::RegistryRoutePreferences_t> preferences;
  preferences.emplace(RoutingKey(), vehicle);
  CheckRanges(*preferences);
  // The preferences must be opened first, since opening them is what has to remove the old value.
  tlx::fuzz::Check(!RoutingKey().ValueExists(L"RoadsPref"), "the old road preference is removed");
  pro::RegistryRoutePreferences_t const second(RoutingKey(), vehicle);
  tlx::fuzz::Check(SameValues(*preferences, second), "second preferences read what the first ones stored");
  tlx::fuzz::Check(second.AreaAvoidances().size() == preferences->AreaAvoidances().size(),
                   "second preferences load the same avoided areas");
  // The two collections are walked in step and other is not compared with its end, so this relies
  // on the equal sizes checked just before. Names are compared too, so a different order also
  // fails.
  auto other = second.AreaAvoidances().begin();
  for (auto const& [name, box] : preferences->AreaAvoidances()) {
    tlx::fuzz::Check(other->first == name && other->second.North() == box.North() &&
                         other->second.South() == box.South() && other->second.East() == box.East() &&
                         other->second.West() == box.West(),
                     "an avoided area reads back the same");
    ++other;
  }
  tlx::fuzz::Check(preferences->AvoidAreaBoundingBoxes().size() == preferences->AreaAvoidances().size(),
                   "every avoided area is handed to routing");
}

void ManagerStartUp() {
  // What the old custom profile holds, read as the start-up reads it.
  std::optional<pro::Profile_t> old;
  // Must be opened before the manager, whose start-up removes this key. The Gets on it run only
  // afterwards, so the comparison depends on the record holding the values it loaded.
  old.emplace(ProfilesKey(), ps::kProfileId);
  std::optional<pro::ProfileManager_t> manager;
  manager.emplace();
  // This has to hold even if the input wrote nothing for the profile, as with the single byte
  // 0x10.
  tlx::fuzz::Check(manager->ProfileExists(ps::kProfileId) && !ProfilesKey().SubKeyExists(std::to_wstring(ps::kProfileId)),
                   "the old custom profile moves to the data key");
  pro::Profile_t const& moved = manager->Profile(ps::kProfileId);
  // IsCustom and ShowAreaAvoidances are not part of this comparison.
  tlx::fuzz::Check(moved.ProfileName.Get() == old->ProfileName.Get() && moved.ImageName.Get() == old->ImageName.Get() &&
                       moved.IsHidden.Get() == old->IsHidden.Get() &&
                       moved.TransportationMethod.Get() == old->TransportationMethod.Get(),
                   "the moved profile keeps its name, image, hidden flag and activity");
  for (int id = pro::gcFirstBuiltInProfile; id <= pro::gcLastBuiltInProfile; ++id) {
    tlx::fuzz::Check(manager->ProfileExists(id), "every built-in profile exists");
  }
  for (int id : manager->ProfileIds()) {
    pro::ProfileVehicleType_t const activity = manager->Profile(id).TransportationMethod.Get();
    tlx::fuzz::Check(activity >= pro::Unknown && activity <= pro::OffRoading, "the activity is 0 to 14");
    CheckRanges(manager->Preferences(id));
  }
  int const current = manager->CurrentProfile();
  // An entry for kCurrent can store an arbitrary current profile, so the answer must be either an
  // existing id or 0.
  tlx::fuzz::Check(current == 0 || manager->ProfileExists(current), "the current profile exists or is 0");
  // Id 0 is asked for on its own because CurrentProfile may return it. The check of the global key
  // comes after this call.
  CheckRanges(manager->Preferences(0));
  tlx::fuzz::Check(!win::RegKey_t(win::SettingsKey(), L"Routing").ValueExists(L"RoadsPref"),
                   "the global old road preference is removed");
}

}  // namespace fuzz_pro_profile_store

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace fuzz_pro_profile_store;
  if (size == 0) return 0;
  // The store outlives a single run. Without clearing it, a result would depend on earlier inputs;
  // the data key is included because start-up moves the profile there.
  win::SettingsKey().DeleteSubKey(L"Profiles");
  win::SettingsKey().DeleteSubKey(L"Routing");
  win::DataKey().DeleteSubKey(L"Profiles");
  WriteEntries(data, size);
  if ((data[0] & 0x10) != 0) {
    ManagerStartUp();
  } else {
    // The low four bits give 0 to 15, and 15 folds to 0, so the vehicle stays within the 15
    // activities 0 to 14.
    ReadersAlone(pro::ProfileVehicleType_t((data[0] & 0x0F) % 15));
  }
  return 0;
}
