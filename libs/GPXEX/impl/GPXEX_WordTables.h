// The words of route calculation: calculation mode, elevation mode and the mode of
// transport of an activity profile, as the trip extensions of GPX routes write them and
// the route readers recognise them (without regard to letter case). Each table is built
// on first use and only read afterwards.
#pragma once

#include <functional>
#include <string>

#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"
#include "GLO_LookupTables.h"
#include "GLO_Optional.h"
#include "GLO_WString.h"

namespace gpxex {

template <class Number>
using WordTable_t = glo::TwoWayLookupTable_t<Number, std::wstring, std::equal_to<Number>, glo::WNoCaseEqualTo_t>;

using CalcTypeTable_t = WordTable_t<gdb::RoutePreferencesIntf_t::CalcType_t>;
using ElevTypeTable_t = WordTable_t<gdb::RoutePreferencesIntf_t::ElevationType_t>;
using ProfileTable_t = WordTable_t<pro::ProfileVehicleType_t>;

// 0 "FasterTime", 1 "ShorterDistance", 2 "CurvyRoads".
const CalcTypeTable_t& CalcTypeConversionTable();
// 0 "Standard", 1 "MinimizeAscent".
const ElevTypeTable_t& ElevTypeConversionTable();
// Vehicle types 1 to 14: "Automotive" to "OffRoad"; 6 is "Direct".
const ProfileTable_t& ProfileConversionTable();

// The calculation mode written for a route point whose preferences do not route
// automatically; not a pair of the calculation table.
extern const wchar_t* const gcDirectCalculationMode;

// The transportation word of a vehicle type: none for type 6 (straight lines, which a
// trip extension does not name) and for a type without a word.
glo::Optional_t<std::wstring> GpxProfileName(const pro::ProfileVehicleType_t& type);

}  // namespace gpxex
