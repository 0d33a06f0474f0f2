// Record files of the tests and of the fuzz seeds: a full record with every key, a minimal
// one, one of an old version with only the old log key, one whose names are no ASCII text, and
// hostile ones whose names try to leave their folders. Header-only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FND_PropertyList.h"

namespace project_samples {

// The stored form of a movie time, value / scale seconds. Its keys differ from the TimeValue and
// TimeScale that SampleClip writes, so the two forms can't be interchanged. Nothing is checked
// here: a scale of 0 is stored as given.
inline fnd::PlistValue_t MovieTime(int64_t value, int64_t scale) {
  return fnd::PlistValue_t::Dictionary({{"MovieTimeValue", fnd::PlistValue_t::Integer(value)},
                                        {"MovieTimeScale", fnd::PlistValue_t::Integer(scale)}});
}

// (name, record dictionary)
inline std::vector<std::pair<std::string, fnd::PlistDictionary_t>> SampleRecords() {
  using V = fnd::PlistValue_t;
  std::vector<std::pair<std::string, fnd::PlistDictionary_t>> samples;
  // The durations use different scales: 61500000000 / 1000000000 is 61.5 s and 1 / 2 is 0.5 s. The
  // two rotation flags differ, as do the two frame rates, so mixing up such a pair changes the
  // result.
  fnd::PlistDictionary_t full{
      {"RawMovieAppVersion", V::Integer(2400)},     {"Name", V::String("Morning ride")},
      {"Type", V::String("RawMovie")},              {"MovieBasePath", V::String("/media/cam/DCIM")},
      {"MovieFilename", V::String("GOPR0001.MP4")}, {"OriginalMovieFilename", V::String("GOPR0001.MP4")},
      {"GpsFilePath", V::String("track.gpx")},      {"GpxFilePath", V::String("track.gpx")},
      {"KavoGpxFilePath", V::String("kavo_track.gpx")}, {"KavoFitFilePath", V::String("2021/ride.fit")},
      {"TrackTimeOffset", V::Real(12.5)},           {"IsNew", V::Boolean(true)},
      {"CreationDate", V::Date({1622888430})},      {"Hash", V::String("0123456789abcdef0123456789abcdef")},
      {"MovieDuration", MovieTime(61500000000, 1000000000)}, {"BadFramesDuration", MovieTime(1, 2)},
      {"CheckForBadFrames", V::Boolean(false)},     {"RecordedFrameRate", V::Real(120)},
      {"PlaybackFrameRate", V::Real(30)},           {"MovieIsRotated", V::Boolean(true)},
      {"TrackIsRotated", V::Boolean(false)}};
  samples.emplace_back("full", full);
  samples.emplace_back("minimal", fnd::PlistDictionary_t{{"Name", V::String("Clip")}});
  // The offset is an integer here but a real in the full record, so a reader meets both number
  // types under one key.
  samples.emplace_back("old", fnd::PlistDictionary_t{{"Name", V::String("Old")},
                                                     {"GpxFilePath", V::String("old.gpx")},
                                                     {"TrackTimeOffset", V::Integer(0)}});
  // The names hold characters of two, three and four bytes in UTF-8, such as ü, 轨 and 🚴.
  samples.emplace_back("beyond-ascii", fnd::PlistDictionary_t{{"Name", V::String("Fahrt über den Paß 🚴")},
                                                              {"MovieBasePath", V::String("/media/Kamera Ü/DCIM")},
                                                              {"MovieFilename", V::String("浥")},
                                                              {"GpsFilePath", V::String("Spur 轨迹.gpx")}});
  // A copy, so the full sample stays as it is; keys not overwritten below keep their ordinary
  // values, GpxFilePath among them.
  fnd::PlistDictionary_t hostile = full;
  hostile["GpsFilePath"] = V::String("../../../etc/passwd");
  // An absolute path, where the entries around it climb with "..".
  hostile["KavoGpxFilePath"] = V::String("/etc/passwd");
  hostile["KavoFitFilePath"] = V::String("../../outside.fit");
  hostile["MovieBasePath"] = V::String("relative/folder");
  // With a scale of 0 the duration has no finite value in seconds.
  hostile["MovieDuration"] = MovieTime(5, 0);
  samples.emplace_back("hostile", hostile);
  return samples;
}

}  // namespace project_samples
