// The words of a route's calculation mode, elevation mode and transportation mode as the
// route extensions carry them. Words compare without regard to letter case.
#pragma once

#include <string>

#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"
#include "GLO_LookupTables.h"
#include "GLO_WString.h"

namespace gpxex {

using CalcTypeConversionTable_t =
    glo::TwoWayLookupTable_t<gdb::RoutePreferencesIntf_t::CalcType_t, std::wstring,
                             std::equal_to<gdb::RoutePreferencesIntf_t::CalcType_t>, glo::WNoCaseEqualTo_t>;
using ElevTypeConversionTable_t =
    glo::TwoWayLookupTable_t<gdb::RoutePreferencesIntf_t::ElevationType_t, std::wstring,
                             std::equal_to<gdb::RoutePreferencesIntf_t::ElevationType_t>, glo::WNoCaseEqualTo_t>;
using ProfileConversionTable_t =
    glo::TwoWayLookupTable_t<pro::ProfileVehicleType_t, std::wstring, std::equal_to<pro::ProfileVehicleType_t>,
                             glo::WNoCaseEqualTo_t>;

// Each table is built on its first use and kept until the process ends. "Direct" is not
// a calculation mode word: it stands for straight legs and is recognised by the readers
// and writers themselves.
const CalcTypeConversionTable_t& CalcTypeConversionTable();
const ElevTypeConversionTable_t& ElevTypeConversionTable();
const ProfileConversionTable_t& ProfileConversionTable();

}  // namespace gpxex
