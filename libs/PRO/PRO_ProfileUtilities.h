// Helpers of the activity profiles: the numbers of the route preferences that the rules
// on changes name, the activity of a route vehicle type, whether a user may change a
// preference, and the folder of the profiles' own images. (The built-in profile of a
// vehicle type and the upgrade repair live beside the profile manager's interface.)
#pragma once

#include <string>

#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"

namespace pro {

using Property_t = gdb::RoutePreferencesIntf_t::Property_t;

// The preferences by number: the fourteen avoidances in the order of the getters, then
// the calculation, the custom speeds (all five together), the vehicle and the elevation.
inline constexpr Property_t gcPropAvoidTollRoads{0};
inline constexpr Property_t gcPropAvoidUnpavedRoads{1};
inline constexpr Property_t gcPropAvoidUTurns{2};
inline constexpr Property_t gcPropAvoidCarpoolLanes{3};
inline constexpr Property_t gcPropAvoidFerries{4};
inline constexpr Property_t gcPropAvoidSeasonalClosures{5};
inline constexpr Property_t gcPropAvoidInterstates{6};
inline constexpr Property_t gcPropAvoidMajorHighways{7};
inline constexpr Property_t gcPropAvoidStateHighways{8};
inline constexpr Property_t gcPropAvoidResidentialRoads{9};
inline constexpr Property_t gcPropAvoidClimbingPaths{10};
inline constexpr Property_t gcPropAvoidCableCars{11};
inline constexpr Property_t gcPropAvoidRoundabouts{12};
inline constexpr Property_t gcPropAvoidNarrowRoads{13};
inline constexpr Property_t gcPropCalcType{14};
inline constexpr Property_t gcPropCustomSpeed{15};
inline constexpr Property_t gcPropVehicleType{16};
inline constexpr Property_t gcPropElevationType{17};
// A property that no code of this system passes; its rule still stands.
inline constexpr Property_t gcPropReserved26{26};

// The activity of a route vehicle type (0 to 3 and 7 to 9 Automotive, 4 Walking, 5
// Bicycling, 6 Trucking, 10 Motorcycling, 11 to 18 Hiking to Off Roading); a vehicle type
// above 18 (taken as unsigned) leaves `type` as it was. No vehicle type gives Direct.
void GetProfileVehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t const& vehicle, ProfileVehicleType_t& type);

// Whether a user may change `property` of `prefs`: nothing without automatic routing; the
// elevation mode not for cars (0) and motorcycles (10); the calculation not for
// pedestrians (4), hikers (11) and mountaineers (12); property 26 not for the vehicle
// types 0, 4 to 6 and 11 to 18.
bool CanChangeRoutePreferenceProperty(gdb::RoutePreferencesIntf_t const& prefs, Property_t const& property);

// The folder of the activity images: the application workspace followed by
// "ActivityImages/", fixed on the first call (a later change of the workspace does not
// move it).
std::wstring const& ActivityImagesFilePath();

}  // namespace pro
