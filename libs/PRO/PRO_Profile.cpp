/*
 * Binds a profile record to its key in the settings store: construction sets up the typed values
 * over that key, then repairs those stored out of range. Child keys are reached through the same
 * key, while route preferences are looked up by id in the profile manager at each call.
 */
#include "PRO_Profile.h"

#include "PRO_StoredFlag.h"

namespace pro {

// Key is declared before the values in the class, so it is ready when they are built on it.
Profile_t::Profile_t(win::RegKey_t const& parent, int id)
    : Key(parent, std::to_wstring(id)),
      Id(id),
      IsHidden(Key, L"IsHidden", false),
      IsCustom(Key, L"IsCustom", false),
      ShowAreaAvoidances(Key, L"ShowAreaAvoidances", false),
      ImageName(Key, L"ImageName", std::wstring()),
      ProfileName(Key, L"ProfileName", std::wstring()),
      TransportationMethod(Key, L"TransportationMethod", Unknown) {
  RepairStoredFlag(IsHidden, false);
  RepairStoredFlag(IsCustom, false);
  ProfileVehicleType_t const type = TransportationMethod.Get();
  if (type < Unknown || type > OffRoading) TransportationMethod.Set(Unknown);
  RepairStoredFlag(ShowAreaAvoidances, false);
}

Profile_t::~Profile_t() = default;

win::RegKey_t Profile_t::SubKey(std::wstring const& name) const { return win::RegKey_t(Key, name); }

void Profile_t::DeleteSubKey(std::wstring const& name) const { Key.DeleteSubKey(name); }

gdb::RoutePreferencesIntf_t& Profile_t::Preferences() { return ProfileManager().Preferences(Id); }

gdb::RoutePreferencesIntf_t& Profile_t::Preferences() const { return ProfileManager().Preferences(Id); }

}  // namespace pro
