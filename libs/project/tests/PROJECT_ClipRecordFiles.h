// Clip records of the library as the import leaves them, for the tests and the benchmarks:
// the record file "movie.plist" in a clip folder "<GUID>.localized" of the clip-record folder,
// with the files beside it that a test asks for (a log, a thumbnail), and the movie file.
// Header-only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FND_PropertyList.h"

namespace project_samples {

struct ClipRecordFile_t {
  std::string name;
  double created = 1622888430;  // seconds since 1970
  std::string movie{};          // the movie's file name; the name + ".MP4" when empty
  // The folder of a movie outside the library (written as "MovieBasePath"); empty: the
  // movie lies in the library folder.
  std::string movieBasePath{};
  bool isNew = false;
  bool looseRecord = false;           // the record file lies directly in the records folder
  bool logBeside = false;             // a "track.gpx" beside the record, as a clip's log is
  std::vector<uint8_t> thumbnailPng{};  // written as "thumb.png" beside the record when given
};

// The clip folder name of the n-th record of a test: "00000000-0000-4000-8000-<n in 12
// digits>.localized".
inline std::string ClipFolderName(unsigned long n) {
  const std::string number = std::to_string(n);
  return "00000000-0000-4000-8000-" + std::string(12 - std::min<size_t>(12, number.size()), '0') + number +
         ".localized";
}

// The record's dictionary: type, name, movie file name, creation date, a length of 61 s.
inline fnd::PlistDictionary_t ClipRecordDictionary(const ClipRecordFile_t& clip) {
  using V = fnd::PlistValue_t;
  fnd::PlistDictionary_t d{{"Type", V::String("RawMovie")},
                           {"Name", V::String(clip.name)},
                           {"MovieFilename", V::String(clip.movie.empty() ? clip.name + ".MP4" : clip.movie)},
                           {"CreationDate", V::Date({clip.created})},
                           {"IsNew", V::Boolean(clip.isNew)},
                           {"MovieDuration", V::Dictionary({{"MovieTimeValue", V::Integer(61)},
                                                            {"MovieTimeScale", V::Integer(1)}})}};
  if (!clip.movieBasePath.empty()) d["MovieBasePath"] = V::String(clip.movieBasePath);
  return d;
}

// Writes the n-th record into the clip-record folder `records` (ending in "/"), with the
// files beside it that the clip asks for; answers the record file's path, or "" when it
// could not be written.
inline std::string WriteClipRecord(const std::string& records, unsigned long n, const ClipRecordFile_t& clip) {
  namespace fs = std::filesystem;
  const std::string info = clip.looseRecord ? records + clip.name + ".plist"
                                            : records + ClipFolderName(n) + "/movie.plist";
  std::error_code ignored;
  fs::create_directories(fs::path(info).parent_path(), ignored);
  if (!fnd::WritePropertyListFile(info, fnd::PlistValue_t::Dictionary(ClipRecordDictionary(clip)),
                                  fnd::PlistFormat_t::kXml))
    return {};
  if (!clip.looseRecord) {
    const fs::path folder = fs::path(info).parent_path();
    if (clip.logBeside) std::ofstream(folder / "track.gpx") << "log";
    if (!clip.thumbnailPng.empty()) {
      std::ofstream png(folder / "thumb.png", std::ios::binary);
      png.write(reinterpret_cast<const char*>(clip.thumbnailPng.data()),
                static_cast<std::streamsize>(clip.thumbnailPng.size()));
    }
  }
  return info;
}

}  // namespace project_samples
