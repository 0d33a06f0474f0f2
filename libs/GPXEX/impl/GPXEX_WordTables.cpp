/*
 * Supplies the fixed pairs of numbers and words for calculation mode, elevation mode and vehicle
 * type. Each accessor builds its table from a local pair array on the first call and returns the
 * same object by reference after that. GpxProfileName searches the profile table by number and
 * hands back a copy of the word.
 */
#include "impl/GPXEX_WordTables.h"

namespace gpxex {

const wchar_t* const gcDirectCalculationMode = L"Direct";

const CalcTypeTable_t& CalcTypeConversionTable() {
  using C = gdb::RoutePreferencesIntf_t;
  static const CalcTypeTable_t::Pair_t scPairs[] = {
      {C::FasterTime, L"FasterTime"}, {C::ShorterDistance, L"ShorterDistance"}, {C::CurvyRoads, L"CurvyRoads"}};
  // The count comes from the array itself, so a pair added above enters the table without a second
  // edit.
  static const CalcTypeTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

const ElevTypeTable_t& ElevTypeConversionTable() {
  using C = gdb::RoutePreferencesIntf_t;
  static const ElevTypeTable_t::Pair_t scPairs[] = {{C::Standard, L"Standard"}, {C::MinimizeAscent, L"MinimizeAscent"}};
  static const ElevTypeTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

const ProfileTable_t& ProfileConversionTable() {
  using V = pro::ProfileVehicleType_t;
  static const ProfileTable_t::Pair_t scPairs[] = {
      {V::Automotive, L"Automotive"},   {V::Motorcycling, L"Motorcycling"},
      {V::Walking, L"Walking"},         {V::Bicycling, L"Bicycling"},
      {V::Trucking, L"Trucking"},       {V::Direct, L"Direct"},
      {V::Hiking, L"Hiking"},           {V::Mountaineering, L"Mountaineering"},
      {V::TourCycling, L"TourCycling"}, {V::MountainBiking, L"MountainBiking"},
      {V::ATV, L"ATV"},                 {V::DirtBiking, L"DirtBiking"},
      {V::RV, L"RV"},                   {V::OffRoading, L"OffRoad"},
  };
  static const ProfileTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

glo::Optional_t<std::wstring> GpxProfileName(const pro::ProfileVehicleType_t& type) {
  // The profile table does hold a word for Direct, so this test must come before the lookup;
  // without it "Direct" would be returned.
  if (type == pro::Direct) return {};
  const ProfileTable_t& table = ProfileConversionTable();
  const auto found = table.FindByFirst(type);
  if (found == table.end()) return {};
  return found->second;
}

}  // namespace gpxex
