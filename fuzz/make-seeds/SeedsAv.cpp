// Seeds of the movie probe: tiny movies made by ffmpeg from its test sources, the same way
// the media tests make theirs (pictures with and without sound, the index first or last,
// a turned picture, sound alone).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "AV_MovieFixtures.h"
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t AvProbeSeeds() {
  using av_movie_fixtures::MovieSpec_t;
  char const* tmp = std::getenv("TMPDIR");
  std::string pattern = (std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "av-seeds-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  const std::filesystem::path folder = pattern;

  auto small = [] {
    MovieSpec_t spec;
    spec.width = 64, spec.height = 48, spec.rate = "10", spec.seconds = "0.3", spec.keyInterval = 2;
    return spec;
  };
  Seeds_t seeds;
  auto add = [&](const std::string& name, const MovieSpec_t& spec) {
    const std::string path = (folder / name).string();
    if (!av_movie_fixtures::MakeMovie(spec, path)) {
      std::filesystem::remove_all(folder);
      throw std::runtime_error("ffmpeg could not make " + name);
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(name, SeedBytes_t(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  };
  MovieSpec_t spec = small();
  add("plain.mp4", spec);
  spec.audio = true, spec.creationTime = "2021-06-05T10:20:30Z", spec.title = "Ride";
  add("sound-and-metadata.mp4", spec);
  spec = small();
  spec.fastStart = true, spec.bFrames = true, spec.rate = "30000/1001";
  add("faststart.mp4", spec);
  spec = small();
  spec.rotate = 180;
  add("turned.mp4", spec);
  spec = small();
  spec.video = false, spec.audio = true;
  add("sound.m4a", spec);
  // Encoded like camera footage: B-frames stored ahead of the pictures shown before them
  // (x264), and open groups whose key frame is shown after pictures stored behind it (x265).
  spec = small();
  spec.seconds = "0.6", spec.keyInterval = 3, spec.cameraCodec = "libx264", spec.cameraPreset = "medium";
  add("camera.mp4", spec);
  spec.cameraCodec = "libx265", spec.height = 64;
  add("camera-hevc.mp4", spec);
  std::filesystem::remove_all(folder);
  return seeds;
}

// The renderer reads the same movies: pictures with and without sound, sound alone.
Seeds_t AvRenderSeeds() { return AvProbeSeeds(); }

// The export reads the same movies through its reader outputs and writes them.
Seeds_t AvExportSeeds() { return AvProbeSeeds(); }

}  // namespace tlx::fuzz

#include "TLX_MusicFixtures.h"

namespace tlx::fuzz {

// Short music files made by ffmpeg from its test sources, each behind its option byte:
// tagged MP3 with a cover picture, AAC and Apple lossless in M4A files, AAC in an MP4 file,
// an MP3 name on a file without sound.
Seeds_t MusicImportSeeds() {
  char const* tmp = std::getenv("TMPDIR");
  std::string pattern = (std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "music-seeds-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  const std::filesystem::path folder = pattern;
  Seeds_t seeds;
  auto add = [&](const std::string& name, uint8_t option, tlx::test::SongSpec_t spec) {
    spec.seconds = "0.3";
    const std::string path = (folder / name).string();
    if (!tlx::test::MakeSong(path, spec)) {
      std::filesystem::remove_all(folder);
      throw std::runtime_error("ffmpeg could not make " + name);
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(name, WithOptions(option, SeedBytes_t(std::istreambuf_iterator<char>(in), {})));
  };
  tlx::test::SongSpec_t spec;
  spec.title = "Song", spec.artist = "Artist", spec.album = "Album", spec.cover = true;
  add("tagged.mp3", 0, spec);
  spec = {};
  spec.codec = "aac";
  add("aac.m4a", 1, spec);
  spec.codec = "alac";
  add("alac.m4a", 1, spec);
  spec.codec = "aac", spec.format = "mp4";
  add("aac.mp4", 2, spec);
  spec = {};
  spec.codec = "video", spec.format = "mp4";
  add("picture.mp3", 0, spec);
  std::filesystem::remove_all(folder);
  return seeds;
}

}  // namespace tlx::fuzz
