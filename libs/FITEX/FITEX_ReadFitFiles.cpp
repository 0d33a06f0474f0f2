#include "FITEX_ReadFitFiles.h"

#include <fstream>
#include <string>

#include "FITEX_FitListener.h"
#include "FITEX_TelemetryFitListener.h"
#include "FIT_Decode.h"
#include "FIT_MesgBroadcaster.h"
#include "FIT_RuntimeException.h"
#include "FND_RegularFile.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GLO_WString.h"
#include "TELEMETRY_Laps.h"
#include "TELEMETRY_Telemetry.h"
#include "WIN_DebugServer.h"

namespace fitex {

namespace fitex_read_fit_files {

constexpr const char* kActivityException = "Exception decoding Activity FIT file: ";
constexpr const char* kLocationException = "Exception decoding Location FIT file: ";

// A new database with the waypoint preferences of the geodata settings: the default
// waypoint name and the longest waypoint name.
std::unique_ptr<gdb::Database_t> NewScratchDatabase() {
  gdb::Registry_t const& settings = gdb::Registry();
  return std::make_unique<gdb::Database_t>(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
}

// The prefix, the error's text and a line feed.
void LogDecodingError(const char* prefix, fit::RuntimeException const& error) {
  win::DebugServer_t& log = win::DebugServer();
  log.PrintStr(prefix);
  log.PrintStr(error.what());
  log.PrintStr("\n");
}

// Attaching replaces whatever the track held under the laps key.
void AttachLaps(gdb::Track_t& track, std::shared_ptr<telemetry::LapsData_t> const& laps) {
  track.Extensions().AddOrReplaceExtension(laps, 0);
}

// The integrity check leaves the stream at its end (or failed): back to the first byte.
void Rewind(std::fstream& stream) {
  stream.clear();
  stream.seekg(0);
}

// Opens the stream on the file only when it is a regular file: a named pipe or a device is
// refused without blocking.
void OpenFitStream(const std::string& utf8Path, std::fstream& stream) {
  if (utf8Path.empty()) return;
  const fnd::RegularFileName_t file(utf8Path);
  if (file.IsRegular()) stream.open(file.Name(), std::ios::in | std::ios::binary);
}

// Decodes an activity's records and laps through the listener: its track with the laps
// attached, null when the file held no track. A decoding error throws fit::RuntimeException.
std::unique_ptr<gdb::Track_t> DecodeRecordTrack(std::fstream& stream, FitListener_t& listener) {
  fit::MesgBroadcaster broadcaster;
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::LapMesgListener&>(listener));
  listener.TrackName(std::wstring());
  broadcaster.Run(stream);
  std::unique_ptr<gdb::Track_t> track = listener.ReleaseTrack();
  if (track) {
    if (const std::shared_ptr<telemetry::LapsData_t> laps = listener.ReleaseLaps()) AttachLaps(*track, laps);
  }
  return track;
}

}  // namespace fitex_read_fit_files

ReadFitFiles_t::ReadFitFiles_t() = default;
ReadFitFiles_t::~ReadFitFiles_t() = default;

bool ReadFitFiles_t::CheckFitFile(const std::wstring& path, std::fstream& stream) {
  // Empty when the path holds a value that is no character: such a path opens nothing.
  const std::string utf8Path = glo::string(path.c_str(), win::Utf8Encoding());
  fitex_read_fit_files::OpenFitStream(utf8Path, stream);
  if (!stream.is_open()) {
    win::DebugServer().PrintStr("Error opening FIT file: \n");
    win::DebugServer().PrintStr(utf8Path.c_str());
    return false;
  }
  fit::Decode decode;
  if (!decode.CheckIntegrity(stream)) {
    win::DebugServer().PrintStr("FIT file integrity failed: \n");
    win::DebugServer().PrintStr(utf8Path.c_str());
    return false;
  }
  return true;
}

void ReadFitFiles_t::ReadLocationFitFile(const std::wstring& path, gdb::Database_t& database) {
  namespace here = fitex_read_fit_files;
  std::fstream stream;
  if (!CheckFitFile(path, stream)) return;
  here::Rewind(stream);
  fit::MesgBroadcaster broadcaster;
  FitListener_t listener(database);
  broadcaster.AddListener(static_cast<fit::LocationMesgListener&>(listener));
  try {
    broadcaster.Run(stream);
  } catch (fit::RuntimeException const& error) {
    here::LogDecodingError(here::kLocationException, error);
  }
}

void ReadFitFiles_t::ReadRecordFitFile(const std::wstring& path, gdb::Database_t& database) {
  namespace here = fitex_read_fit_files;
  std::fstream stream;
  if (!CheckFitFile(path, stream)) return;
  here::Rewind(stream);
  FitListener_t listener(database);
  try {
    const std::unique_ptr<gdb::Track_t> track = here::DecodeRecordTrack(stream, listener);
    if (!track) return;
    if (!track->empty()) {
      const gdb::TrackId_t key = database.trk_unique_key(listener.TrackName());
      database.trk_insert(key, *track);
    }
  } catch (fit::RuntimeException const& error) {
    here::LogDecodingError(here::kActivityException, error);
  }
}

std::unique_ptr<gdb::Track_t> ReadFitFiles_t::ReadTrackFromRecordFitFile(const std::wstring& path) {
  namespace here = fitex_read_fit_files;
  std::unique_ptr<gdb::Track_t> result;
  std::fstream stream;
  if (!CheckFitFile(path, stream)) return result;
  here::Rewind(stream);
  // The listener is built on a database; nothing is inserted into this one.
  const std::unique_ptr<gdb::Database_t> scratch = here::NewScratchDatabase();
  FitListener_t listener(*scratch);
  try {
    result = here::DecodeRecordTrack(stream, listener);
    if (result && result->empty()) result.reset();
  } catch (fit::RuntimeException const& error) {
    here::LogDecodingError(here::kActivityException, error);
    result.reset();
  }
  return result;
}

std::unique_ptr<telemetry::Telemetry_t> ReadFitFiles_t::ReadTelemetryFromRecordFitFile(const std::wstring& path) {
  namespace here = fitex_read_fit_files;
  std::unique_ptr<telemetry::Telemetry_t> result;
  std::fstream stream;
  if (!CheckFitFile(path, stream)) return result;
  here::Rewind(stream);
  fit::MesgBroadcaster broadcaster;
  TelemetryFitListener_t listener;
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::LapMesgListener&>(listener));
  try {
    broadcaster.Run(stream);
    result = listener.ReleaseTelemetry();
  } catch (fit::RuntimeException const& error) {
    here::LogDecodingError(here::kActivityException, error);
    result.reset();
  }
  return result;
}

void ReadFitFiles_t::ReadCourseFitFile(const std::wstring& path, gdb::Database_t& database) {
  namespace here = fitex_read_fit_files;
  std::fstream stream;
  if (!CheckFitFile(path, stream)) return;
  here::Rewind(stream);
  fit::MesgBroadcaster broadcaster;
  FitListener_t listener(database);
  broadcaster.AddListener(static_cast<fit::CourseMesgListener&>(listener));
  broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(listener));
  try {
    listener.TrackName(std::wstring());
    broadcaster.Run(stream);
    gdb::Track_t const& track = listener.Track();
    if (!track.empty()) {
      const std::wstring name = listener.CourseName().IsKnown() ? listener.CourseName().Value() : listener.TrackName();
      database.trk_insert(database.trk_unique_key(name), track);
    }
  } catch (fit::RuntimeException const& error) {
    here::LogDecodingError(here::kActivityException, error);
  }
}

}  // namespace fitex
