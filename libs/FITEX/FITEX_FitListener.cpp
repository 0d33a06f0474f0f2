#include "FITEX_FitListener.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "BASE_Exception.h"
#include "FIT_BaseTypes.h"
#include "FIT_Mesgs.h"
#include "FIT_Unicode.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Symbol.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"
#include "GLO_Time.h"
#include "TELEMETRY_Laps.h"
#include "WIN_SystemInfo.h"

namespace fitex {

namespace fitex_fit_listener {

// The waypoint symbol of each FIT location symbol value 0 to 136; larger values get the blue
// flag (141).
constexpr std::array<int32_t, 137> kLocationSymbols = {
    107, 73,  0,   55,  6,   13,  147, 37,  74,  93,   // 0-9
    94,  38,  56,  75,  76,  95,  96,  71,  70,  69,   // 10-19
    97,  52,  89,  98,  51,  14,  53,  87,  4,   5,    // 20-29
    41,  141, 77,  7,   78,  105, 8,   113, 68,  59,   // 30-39
    57,  44,  90,  12,  20,  43,  60,  79,  80,  102,  // 40-49
    115, 46,  45,  81,  47,  82,  83,  84,  10,  54,   // 50-59
    11,  39,  91,  48,  85,  19,  58,  112, 40,  49,   // 60-69
    86,  106, 50,  111, 42,  92,  61,  62,  103, 114,  // 70-79
    88,  117, 118, 141, 144, 123, 153, 49,  156, 9,    // 80-89
    104, 17,  154, 21,  22,  23,  26,  24,  25,  27,   // 90-99
    29,  30,  28,  31,  32,  33,  34,  141, 1,   148,  // 100-109
    146, 238, 238, 238, 238, 238, 142, 140, 145, 143,  // 110-119
    232, 233, 234, 235, 236, 237, 238, 239, 240, 241,  // 120-129
    242, 243, 244, 245, 246, 247, 248,                 // 130-136
};
constexpr int32_t kSymbolBeyondTable = 141;

gdb::Symbol_t LocationSymbol(uint16_t value) {
  return gdb::Symbol_t(value < kLocationSymbols.size() ? kLocationSymbols[value] : kSymbolBeyondTable);
}

// FIT times that stand for "no time" rather than for a moment: a lap with such a time is
// dropped without a warning.
bool IsNoTimeMarker(uint32_t value) { return value == 0 || value == 0x7FFFFFFF || value == 0xFFFFFFFF; }

// The calendar time of a FIT time, unset for the marker values and for values beyond what a
// calendar time holds.
glo::Optional_t<glo::Time_t> ToTime(uint32_t fitTime) {
  try {
    return glo::GpsTime_t(fitTime);
  } catch (base::except::OutOfRange_t const&) {
    return {};
  }
}

// A float read is missing when it carries the float invalid value, compared by its bits.
glo::Optional_t<double> FloatValue(float value) {
  uint32_t bits = 0;
  uint32_t invalidBits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::memcpy(&invalidBits, &fit::float32Invalid, sizeof invalidBits);
  if (bits == invalidBits) return {};
  return static_cast<double>(value);
}

// The position of two semicircle values; unset when either is missing or the latitude lies
// beyond a pole.
glo::Optional_t<geo::Position_t> ToPosition(int32_t lat, int32_t lon) {
  if (lat == fit::sint32Invalid || lon == fit::sint32Invalid) return {};
  try {
    return geo::Position_t(lat, lon);
  } catch (base::except::OutOfRange_t const&) {
    return {};
  }
}

}  // namespace fitex_fit_listener

FitListener_t::FitListener_t(gdb::Database_t& database)
    : mDatabase(database), mTrack(std::make_unique<gdb::Track_t>()) {}

FitListener_t::~FitListener_t() = default;

std::unique_ptr<gdb::Track_t> FitListener_t::ReleaseTrack() { return std::move(mTrack); }

gdb::Track_t const& FitListener_t::Track() const {
  BASE_ASSERT(mTrack != nullptr);
  return *mTrack;
}

void FitListener_t::Track(gdb::Track_t const& track) { mTrack = std::make_unique<gdb::Track_t>(track); }

std::shared_ptr<telemetry::LapsData_t> FitListener_t::ReleaseLaps() { return std::move(mLaps); }

void FitListener_t::OnMesg(fit::RecordMesg& mesg) {
  namespace here = fitex_fit_listener;
  const glo::Optional_t<geo::Position_t> position = here::ToPosition(mesg.GetPositionLat(), mesg.GetPositionLong());
  if (!position.IsKnown()) return;

  glo::Optional_t<glo::Time_t> time;
  const uint32_t timestamp = mesg.GetTimestamp();
  if (timestamp != fit::uint32Invalid) time = here::ToTime(timestamp);
  if (mTrackName.empty() && time.IsKnown()) {
    mTrackName = time.Value().ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eMediumTime);
  }

  const glo::Optional_t<double> elevation = here::FloatValue(mesg.GetAltitude());
  glo::Optional_t<double> temperature;
  if (const int8_t value = mesg.GetTemperature(); value != fit::sint8Invalid) temperature = value;
  glo::Optional_t<unsigned char> heartRate;
  if (const uint8_t value = mesg.GetHeartRate(); value != fit::uint8Invalid) heartRate = value;
  glo::Optional_t<unsigned char> cadence;
  if (const uint8_t value = mesg.GetCadence(); value != fit::uint8Invalid) cadence = value;
  glo::Optional_t<unsigned short> power;
  if (const uint16_t value = mesg.GetPower(); value != fit::uint16Invalid) power = value;
  const glo::Optional_t<double> speed = here::FloatValue(mesg.GetSpeed());

  const gdb::Trackpoint_t point(position.Value(), time, elevation, {}, temperature, {}, {}, heartRate, cadence, {}, {},
                                gdb::Trackpoint_t::Accelerations_t(), power, speed);
  BASE_ASSERT(mTrack != nullptr);
  mTrack->push_back(point, true);
}

void FitListener_t::OnMesg(fit::LapMesg& mesg) {
  namespace here = fitex_fit_listener;
  if (!mLaps) mLaps = std::make_shared<telemetry::LapsData_t>(0);

  const uint32_t rawStart = mesg.GetStartTime();
  const uint32_t rawEnd = mesg.GetTimestamp();
  const glo::Optional_t<glo::Time_t> start = here::ToTime(rawStart);
  const glo::Optional_t<glo::Time_t> end = here::ToTime(rawEnd);
  if (start.IsKnown() && end.IsKnown()) {
    mLaps->AddLap(telemetry::Lap_t(static_cast<double>(start.Value().Seconds()),
                                   static_cast<double>(end.Value().Seconds())));
    return;
  }
  // A time that was given but lies beyond what a calendar time can hold is worth a warning;
  // a marker for "no time" is not.
  if (!start.IsKnown() && !here::IsNoTimeMarker(rawStart)) {
    win::Log(std::wstring(L"WARNING: start time outside of glo::Time_t's bounds."));
  } else if (!end.IsKnown() && !here::IsNoTimeMarker(rawEnd)) {
    win::Log(std::wstring(L"WARNING: end time outside of glo::Time_t's bounds."));
  }
}

void FitListener_t::OnMesg(fit::LocationMesg& mesg) {
  namespace here = fitex_fit_listener;
  gdb::Waypoint_t waypoint;
  const glo::Optional_t<geo::Position_t> position = here::ToPosition(mesg.GetPositionLat(), mesg.GetPositionLong());
  if (!position.IsKnown()) return;
  waypoint.Position(position.Value());
  waypoint.UpdateTimeStamp();

  if (const uint32_t timestamp = mesg.GetTimestamp(); timestamp != fit::uint32Invalid) {
    const glo::Optional_t<glo::Time_t> created = here::ToTime(timestamp);
    if (created.IsKnown()) waypoint.CreationTime(created);
  }
  // FIT text holds UTF-16 units; the geodata model keeps one character per wide character.
  waypoint.Description(fit::Unicode::Encode_BaseToSystem(mesg.GetComment()));
  if (const uint16_t symbol = mesg.GetSymbol(); symbol != fit::uint16Invalid) {
    waypoint.Symbol(here::LocationSymbol(symbol));
    waypoint.UpdateTimeStamp();
  }
  if (const glo::Optional_t<double> altitude = here::FloatValue(mesg.GetAltitude()); altitude.IsKnown()) {
    waypoint.Elevation(altitude);
    waypoint.UpdateTimeStamp();
  }

  gdb::WaypointId_t key(gdb::Name_t(fit::Unicode::Encode_BaseToSystem(mesg.GetLocationName())),
                        gdb::WaypointType_t(gdb::WaypointType_t::Type_t(0)), false);
  mDatabase.wpt_unique_key(key);
  mDatabase.wpt_insert(key, waypoint);
}

void FitListener_t::OnMesg(fit::CourseMesg& mesg) {
  const std::wstring name = fit::Unicode::Encode_BaseToSystem(mesg.GetCourseName());
  if (!name.empty()) mCourseName = name;
}

}  // namespace fitex
