// The entry point through which the rest of the system reads FIT files: activity files into a
// track with its laps or into telemetry channels, location files into waypoints, course files
// into a named track.
//
// Every read opens the file, checks its integrity with a full decode (header, definitions, CRC),
// rewinds and decodes it again through a broadcaster to one listener, then hands the result on.
// Failures reach the caller only through the result (nothing inserted, or null); the diagnosis
// goes to the debug log. Database errors and failed assertions are not caught.
//
// The reader holds no data: make one on the stack for a call. Reads run on the calling thread,
// cannot be cancelled and report no progress.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace gdb {
class Database_t;
class Track_t;
}  // namespace gdb
namespace telemetry {
class Telemetry_t;
}

namespace fitex {

class ReadFitFiles_t {
 public:
  ReadFitFiles_t();
  ~ReadFitFiles_t();
  ReadFitFiles_t(const ReadFitFiles_t&) = delete;
  ReadFitFiles_t& operator=(const ReadFitFiles_t&) = delete;

  // Opens the stream on the file in binary input mode and checks the whole file: true when it
  // opened and decodes with a good CRC. Anything but a regular file (a named pipe, a device, a
  // folder) is refused without blocking. The stream is left open (at the point where the check
  // stopped).
  bool CheckFitFile(const std::wstring& path, std::fstream& stream);

  // One waypoint per location message with a usable position, inserted into the database as it
  // is decoded; waypoints inserted before a decoding error stay.
  void ReadLocationFitFile(const std::wstring& path, gdb::Database_t& database);
  // At most one track: the positioned records with the laps attached, under a unique key named
  // after the local time of the first timed record (a generated name when no record had a time).
  void ReadRecordFitFile(const std::wstring& path, gdb::Database_t& database);
  // A new track of the positioned records of the activity, the laps attached; null when the
  // file cannot be opened, fails the integrity check or decoding, or has no positioned record.
  std::unique_ptr<gdb::Track_t> ReadTrackFromRecordFitFile(const std::wstring& path);
  // The samples of every record with a usable time, and the laps; null when the file fails or
  // has neither such a record nor a lap message.
  std::unique_ptr<telemetry::Telemetry_t> ReadTelemetryFromRecordFitFile(const std::wstring& path);
  // At most one track of the course's records, keyed by the course's name (or, without one, by
  // the local time of the first timed record), made unique in the database.
  void ReadCourseFitFile(const std::wstring& path, gdb::Database_t& database);
};

}  // namespace fitex
