// Small music files made with ffmpeg's own test sources (a sine tone, a test pattern for the
// cover picture), run with an argument vector; and ffprobe/astats read-backs of converted
// files. Shared by the media tests, the music import tests, the fuzz seed maker and the
// benchmark. Header-only.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TLX_Spawn.h"

namespace tlx::test {

struct SongSpec_t {
  // "mp3": MPEG layer 3 with ID3 tags; "aac": AAC in an M4A/MP4 file; "alac": Apple lossless
  // in an M4A file; "video": a picture track only (no sound).
  std::string codec = "mp3";
  std::string seconds = "2";
  int frequency = 440;
  std::string title, artist, album;
  bool cover = false;  // a JPEG cover picture
  std::string format;  // the container ffmpeg writes ("ipod", "mp4"); empty: by extension
};

// Makes the file; true when ffmpeg succeeded.
inline bool MakeSong(const std::string& path, const SongSpec_t& spec) {
  std::vector<std::string> c = {"ffmpeg", "-v", "error", "-y", "-nostdin"};
  const bool video = spec.codec == "video";
  if (video) {
    c.insert(c.end(), {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=" + spec.seconds});
  } else {
    c.insert(c.end(), {"-f", "lavfi", "-i",
                       "sine=frequency=" + std::to_string(spec.frequency) + ":sample_rate=44100:duration=" + spec.seconds});
  }
  if (spec.cover) c.insert(c.end(), {"-f", "lavfi", "-i", "testsrc2=size=64x64:duration=0.1:rate=10"});
  c.insert(c.end(), {"-map", "0"});
  if (spec.cover) c.insert(c.end(), {"-map", "1", "-frames:v:0", "1", "-c:v", "mjpeg", "-disposition:v", "attached_pic"});
  if (video) {
    c.insert(c.end(), {"-c:v", "mpeg4"});
  } else if (spec.codec == "mp3") {
    c.insert(c.end(), {"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3"});
  } else if (spec.codec == "aac") {
    c.insert(c.end(), {"-c:a", "aac", "-b:a", "128k"});
  } else if (spec.codec == "alac") {
    c.insert(c.end(), {"-c:a", "alac"});
  }
  if (!spec.title.empty()) c.insert(c.end(), {"-metadata", "title=" + spec.title});
  if (!spec.artist.empty()) c.insert(c.end(), {"-metadata", "artist=" + spec.artist});
  if (!spec.album.empty()) c.insert(c.end(), {"-metadata", "album=" + spec.album});
  if (!spec.format.empty()) c.insert(c.end(), {"-f", spec.format});
  c.push_back(path);
  return Spawn(c) == 0;
}

// ffprobe's fields of the file ("streams.stream.0.codec_name", "format.tags.title", ...).
inline std::map<std::string, std::string> ProbeSong(const std::string& path) {
  const std::string text =
      SpawnOutput({"ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "flat", path});
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    fields[line.substr(0, equals)] = value;
  }
  return fields;
}

// The RMS level in dB of the sound between the two times (seconds), by ffmpeg's astats;
// NaN when it cannot be read.
inline double RmsLevel(const std::string& path, double from, double to) {
  std::ostringstream filter;
  filter << "atrim=start=" << from << ":end=" << to << ",astats=metadata=1:reset=0,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=-";
  const std::string text = SpawnOutput({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-af", filter.str(), "-f", "null", "-"});
  // The last value printed covers the whole span.
  const std::string key = "lavfi.astats.Overall.RMS_level=";
  const auto at = text.rfind(key);
  if (at == std::string::npos) return NAN;
  const std::string value = text.substr(at + key.size(), text.find('\n', at) - at - key.size());
  if (value == "-inf") return -HUGE_VAL;
  try {
    return std::stod(value);
  } catch (...) {
    return NAN;
  }
}

}  // namespace tlx::test
