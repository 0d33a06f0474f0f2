// Small test movies made with ffmpeg's own test sources (a moving test pattern and a sine
// tone), run with an argument vector. Shared by the media tests and the fuzz seed maker.
#pragma once

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace av_movie_fixtures {

struct MovieSpec_t {
  int width = 320;
  int height = 240;
  std::string rate = "30";  // frames per second, as ffmpeg reads it ("30000/1001")
  std::string seconds = "1";
  bool video = true;
  bool audio = false;
  std::string creationTime{};  // "2021-06-05T10:20:30Z"
  std::string title{};
  int rotate = 0;          // the "rotate" value ffmpeg is given when it writes the display matrix
  bool bFrames = false;    // pictures stored out of display order
  bool fastStart = false;  // the movie's index before its data
  int keyInterval = 12;
  std::string videoFilter{};  // applied to the test pattern ("hflip", "vflip")
  int frequency = 440;      // of the tone
  int crf = 30;             // the picture quality (lower is better)
  // Encoded like camera footage instead: "libx264" or "libx265" at this preset with up to
  // `maxBFrames` pictures stored out of order (CABAC on). Empty: the quick settings above.
  std::string cameraCodec{};
  std::string cameraPreset = "medium";
  int maxBFrames = 3;
  std::string colorMatrix{};  // the matrix the stream is tagged with ("bt709"); empty: none
  std::string colorRange{};   // the sample range it is tagged with ("pc": full range); empty: none
};

// Writes the movie (an MP4 file, or M4A for sound only); false when ffmpeg failed.
inline bool MakeMovie(const MovieSpec_t& spec, const std::string& path) {
  std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin", "-y"};
  if (spec.video) {
    command.insert(command.end(), {"-f", "lavfi", "-i",
                                   "testsrc2=size=" + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
                                       ":rate=" + spec.rate + ":duration=" + spec.seconds +
                                       (spec.videoFilter.empty() ? "" : "," + spec.videoFilter)});
  }
  if (spec.audio) {
    command.insert(command.end(),
                   {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(spec.frequency) +
                                                            ":sample_rate=48000:duration=" + spec.seconds});
  }
  if (spec.video && spec.cameraCodec.empty()) {
    command.insert(command.end(), {"-c:v", "libx264", "-preset", spec.bFrames ? "superfast" : "ultrafast", "-crf",
                                   std::to_string(spec.crf), "-g", std::to_string(spec.keyInterval), "-pix_fmt", "yuv420p"});
  } else if (spec.video) {
    command.insert(command.end(), {"-c:v", spec.cameraCodec, "-preset", spec.cameraPreset, "-crf", std::to_string(spec.crf),
                                   "-g", std::to_string(spec.keyInterval), "-bf", std::to_string(spec.maxBFrames),
                                   "-pix_fmt", "yuv420p"});
    // x265 prints its settings unless told otherwise; players expect the hvc1 tag in MP4.
    if (spec.cameraCodec == "libx265") command.insert(command.end(), {"-x265-params", "log-level=error", "-tag:v", "hvc1"});
  }
  if (spec.video && !spec.colorMatrix.empty()) command.insert(command.end(), {"-colorspace", spec.colorMatrix});
  if (spec.video && !spec.colorRange.empty()) command.insert(command.end(), {"-color_range", spec.colorRange});
  if (spec.audio) command.insert(command.end(), {"-c:a", "aac", "-b:a", "48k"});
  std::vector<std::string> metadata;
  if (!spec.creationTime.empty()) metadata.insert(metadata.end(), {"-metadata", "creation_time=" + spec.creationTime});
  if (!spec.title.empty()) metadata.insert(metadata.end(), {"-metadata", "title=" + spec.title});
  if (spec.fastStart) command.insert(command.end(), {"-movflags", "+faststart"});
  // ffmpeg writes a display matrix only when it copies the streams, so a turned movie is
  // made in two steps.
  const std::string first = spec.rotate != 0 ? path + ".plain.mp4" : path;
  if (spec.rotate == 0) command.insert(command.end(), metadata.begin(), metadata.end());
  command.push_back(first);
  if (tlx::test::Spawn(command) != 0) return false;
  if (spec.rotate == 0) return true;
  std::vector<std::string> turn = {"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", first, "-c", "copy",
                                   "-metadata:s:v:0", "rotate=" + std::to_string(spec.rotate)};
  turn.insert(turn.end(), metadata.begin(), metadata.end());
  turn.push_back(path);
  const bool turned = tlx::test::Spawn(turn) == 0;
  std::remove(first.c_str());
  return turned;
}

// The path of the movie `name` of a set of specs, made by ffmpeg on first use (once per set
// and name, also when threads ask at once) in a folder of the process named after the set.
// Throws when ffmpeg cannot make it.
inline std::string MovieMadeOnce(const char* set, const std::map<std::string, MovieSpec_t>& specs,
                                 const std::string& name) {
  static std::map<std::string, tlx::test::TempFolder_t> folders;
  static std::map<std::pair<std::string, std::string>, std::string> made;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (auto found = made.find({set, name}); found != made.end()) return found->second;
  auto folder = folders.find(set);
  if (folder == folders.end()) folder = folders.try_emplace(set, std::string(set) + "_").first;
  const std::string path = (folder->second.Path() / name).string();
  if (!MakeMovie(specs.at(name), path)) throw std::runtime_error("ffmpeg could not make " + name);
  made[{set, name}] = path;
  return path;
}

}  // namespace av_movie_fixtures
