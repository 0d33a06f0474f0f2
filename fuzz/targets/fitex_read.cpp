// libFuzzer target of the FIT file reader (libs/FITEX): the input is written to a file and read
// by path with every read operation, as activity into a returned track and into a database, as
// locations and as a course. Nothing may escape but what the reader lets through (nothing for
// these files). The returned track, when there is one, holds points within the latitude range
// with usable device times or none, and laps of type 0 at usable times; the database read of the
// activity inserts a track exactly when the returned read gives one; a course inserts at most one
// track; every waypoint lies within the latitude range. Each input is also read once more with
// its last two bytes replaced by the right CRC, so that changed bytes get past the integrity
// check to the listeners. Seeds: the fixture files of tools/fit/make_fit_fixtures.py.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FITEX_ReadFitFiles.h"
#include "FIT_CRC.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GEO_Position.h"
#include "TELEMETRY_Laps.h"
#include "TLX_FuzzSupport.h"

namespace fitex_read_fuzz {

// 1989-12-31 00:00:00 UTC in seconds since 1970.
constexpr long cEpoch = 631065600;

bool UsableTime(double t) { return std::floor(t) == t && t > cEpoch && t < cEpoch + 2147483648.0; }

size_t TrackCount(const gdb::Database_t& database) {
  size_t count = 0;
  for (auto it = database.trk_begin(); !it.Equals(database.trk_end()); ++it) ++count;
  return count;
}

void CheckTrack(const gdb::Track_t& track) {
  using tlx::fuzz::Check;
  Check(!track.empty(), "a returned track has points");
  for (const gdb::Trackpoint_t& point : track) {
    Check(geo::Position_t::IsValidLat(point.Position.Lat()), "trackpoint latitude within the poles");
    Check(!point.Time.IsKnown() || UsableTime(static_cast<double>(point.Time.Value().Seconds())),
          "trackpoint time after the device epoch");
    Check(!point.NewSegment, "no segment marks");
  }
  if (const auto laps = track.Extensions().GetExtension<telemetry::LapsData_t>(0)) {
    Check(laps->LapType() == 0, "laps of type 0");
    for (const auto& lap : laps->Laps()) {
      Check(UsableTime(lap->StartTime()) && UsableTime(lap->EndTime()), "laps at usable times");
    }
  }
}

void Read(const std::wstring& path) {
  using tlx::fuzz::Check;
  fitex::ReadFitFiles_t reader;
  const std::unique_ptr<gdb::Track_t> track = reader.ReadTrackFromRecordFitFile(path);
  if (track) CheckTrack(*track);

  gdb::Database_t activity(gdb::Name_t(L""), 32);
  reader.ReadRecordFitFile(path, activity);
  Check(TrackCount(activity) == (track ? 1u : 0u), "the database read agrees with the returned track");

  gdb::Database_t course(gdb::Name_t(L""), 32);
  reader.ReadCourseFitFile(path, course);
  Check(TrackCount(course) <= 1, "a course gives at most one track");

  gdb::Database_t locations(gdb::Name_t(L""), 32);
  reader.ReadLocationFitFile(path, locations);
  for (auto it = locations.wpt_begin(); !it.Equals(locations.wpt_end()); ++it) {
    Check(geo::Position_t::IsValidLat(it->second.Position().Lat()), "waypoint latitude within the poles");
  }
}

}  // namespace fitex_read_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string file = (scratch / "input.fit").string();
  const std::wstring path(file.begin(), file.end());  // the scratch folder's name is ASCII
  tlx::fuzz::WriteFile(file, data, size);
  fitex_read_fuzz::Read(path);
  if (size > 2) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    uint16_t crc = 0;
    for (size_t i = 0; i + 2 < bytes.size(); ++i) crc = fit::CRC::Get16(crc, static_cast<uint8_t>(bytes[i]));
    bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
    tlx::fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    fitex_read_fuzz::Read(path);
  }
  return 0;
}
