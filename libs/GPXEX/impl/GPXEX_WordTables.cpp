#include "impl/GPXEX_WordTables.h"

namespace gpxex {

const CalcTypeConversionTable_t& CalcTypeConversionTable() {
  using P = gdb::RoutePreferencesIntf_t;
  static const CalcTypeConversionTable_t::Pair_t scPairs[] = {
      {P::FasterTime, L"FasterTime"},
      {P::ShorterDistance, L"ShorterDistance"},
      {P::CurvyRoads, L"CurvyRoads"},
  };
  static const CalcTypeConversionTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

const ElevTypeConversionTable_t& ElevTypeConversionTable() {
  using P = gdb::RoutePreferencesIntf_t;
  static const ElevTypeConversionTable_t::Pair_t scPairs[] = {
      {P::Standard, L"Standard"},
      {P::MinimizeAscent, L"MinimizeAscent"},
  };
  static const ElevTypeConversionTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

const ProfileConversionTable_t& ProfileConversionTable() {
  static const ProfileConversionTable_t::Pair_t scPairs[] = {
      {pro::Automotive, L"Automotive"},         {pro::Motorcycling, L"Motorcycling"},
      {pro::Walking, L"Walking"},               {pro::Bicycling, L"Bicycling"},
      {pro::Trucking, L"Trucking"},             {pro::Direct, L"Direct"},
      {pro::Hiking, L"Hiking"},                 {pro::Mountaineering, L"Mountaineering"},
      {pro::TourCycling, L"TourCycling"},       {pro::MountainBiking, L"MountainBiking"},
      {pro::ATV, L"ATV"},                       {pro::DirtBiking, L"DirtBiking"},
      {pro::RV, L"RV"},                         {pro::OffRoading, L"OffRoad"},
  };
  static const ProfileConversionTable_t scTable(scPairs, sizeof scPairs / sizeof scPairs[0]);
  return scTable;
}

}  // namespace gpxex
