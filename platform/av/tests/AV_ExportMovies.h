// The source clips of the export tests, made once per test program by ffmpeg from its test
// sources, and the readers of what an export wrote: ffprobe's fields and the file's
// top-level boxes.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace av_export_movies {

using av_movie_fixtures::MovieSpec_t;

inline const std::map<std::string, MovieSpec_t>& Specs() {
  static const std::map<std::string, MovieSpec_t> specs = [] {
    std::map<std::string, MovieSpec_t> s;
    MovieSpec_t m;
    m.rate = "30000/1001", m.seconds = "20", m.audio = true, m.keyInterval = 30;
    s["ride20.mp4"] = m;
    m = {};
    m.rate = "30", m.seconds = "1", m.audio = true;
    s["ride1.mp4"] = m;
    m = {};
    m.rate = "30", m.seconds = "1";
    s["silent1.mp4"] = m;
    m = {};
    m.rate = "30", m.seconds = "4", m.audio = true, m.fastStart = true, m.crf = 18;
    s["indexfirst4.mp4"] = m;
    return s;
  }();
  return specs;
}

inline std::string Movie(const std::string& name) {
  return av_movie_fixtures::MovieMadeOnce("av_export_movies", Specs(), name);
}

// A composition of the movie's whole length.
inline av::MutableComposition_t CompositionOf(const std::string& path) {
  const av::Asset_t asset(path);
  av::MutableComposition_t composition;
  composition.insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, asset.duration()), asset, av::gcTimeZero);
  return composition;
}

// ffprobe's fields of the file ("streams.stream.0.codec_name", "format.tags.title", ...),
// with every frame counted.
inline std::map<std::string, std::string> Probe(const std::string& path) {
  const std::string text = tlx::test::SpawnOutput(
      {"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "flat", path});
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

// The types of the file's top-level boxes in order, read by python3 with struct.
inline std::vector<std::string> TopLevelBoxes(const std::string& path) {
  static const char kScript[] =
      "import struct, sys\n"
      "f = open(sys.argv[1], 'rb')\n"
      "out = []\n"
      "while True:\n"
      "    head = f.read(8)\n"
      "    if len(head) < 8: break\n"
      "    size, kind = struct.unpack('>I4s', head)\n"
      "    skip = size - 8\n"
      "    if size == 1:\n"
      "        size = struct.unpack('>Q', f.read(8))[0]\n"
      "        skip = size - 16\n"
      "    out.append(kind.decode('latin-1'))\n"
      "    if size == 0: break\n"
      "    f.seek(skip, 1)\n"
      "print(' '.join(out))\n";
  std::istringstream words(tlx::test::SpawnOutput({"python3", "-c", kScript, path}));
  std::vector<std::string> boxes;
  for (std::string box; words >> box;) boxes.push_back(box);
  return boxes;
}

// The names in the folder.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace av_export_movies
