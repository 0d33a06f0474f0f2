#include "PRO_ProfileUtilities.h"

#include "WIN_Workspace.h"

namespace pro {

void GetProfileVehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t const& vehicle, ProfileVehicleType_t& type) {
  if (static_cast<uint32_t>(vehicle) > 18) return;
  // The built-in profile of a vehicle type has the id of its activity.
  int id = 0;
  GetProfileIdFromVehicleType(vehicle, id);
  type = ProfileVehicleType_t(id);
}

bool CanChangeRoutePreferenceProperty(gdb::RoutePreferencesIntf_t const& prefs, Property_t const& property) {
  if (!prefs.UseAutoroute()) return false;
  int const vehicle = static_cast<int>(prefs.VehicleType());
  switch (static_cast<int>(property)) {
    case gcPropElevationType:
      return vehicle != 0 && vehicle != 10;
    case gcPropCalcType:
      return vehicle != 4 && vehicle != 11 && vehicle != 12;
    case gcPropReserved26:
      return vehicle != 0 && !(vehicle >= 4 && vehicle <= 6) && !(vehicle >= 11 && vehicle <= 18);
    default:
      return true;
  }
}

std::wstring const& ActivityImagesFilePath() {
  // Built once, on the first call; initialising a function-local static is safe when
  // threads call at the same time.
  static std::wstring const sPath = win::AppWorkspace() + L"ActivityImages" + L"/";
  return sPath;
}

}  // namespace pro
