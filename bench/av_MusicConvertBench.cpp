// Converting a sound file to AAC in an M4A file as the music import does (the export
// session with a 0.1 s fade-in and the iTunes tags with the cover picture), as a command
// timed from outside against ffmpeg's plain conversion of the same file (see
// bench/README.md):
//   bench_av_MusicConvertBench make-song SECONDS SONG  a tagged MP3 with a cover picture
//   bench_av_MusicConvertBench convert SONG OUT        converts; prints the wall seconds and
//                                                      the longest pause of the calling thread,
//                                                      which ticks every 10 ms meanwhile
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AV_Asset.h"
#include "AV_AssetExportSession.h"
#include "AV_AssetWriter.h"
#include "AV_AudioMix.h"
#include "TLX_MusicFixtures.h"

namespace av_music_convert_bench {

int Usage() {
  std::fprintf(stderr, "usage: bench_av_MusicConvertBench make-song SECONDS SONG | convert SONG OUT\n");
  return 2;
}

int MakeSong(const std::string& seconds, const std::string& path) {
  tlx::test::SongSpec_t spec;
  spec.seconds = seconds;
  spec.title = "Benchmark Song", spec.artist = "Talvex", spec.album = "Sine Waves", spec.cover = true;
  return tlx::test::MakeSong(path, spec) ? 0 : 1;
}

int Convert(const std::string& source, const std::string& out) {
  const auto start = std::chrono::steady_clock::now();
  auto asset = std::make_shared<const av::Asset_t>(source);
  const auto sound = asset->tracksWithMediaType(av::MediaType_t::audio);
  if (sound.empty()) return 1;
  auto session = av::AssetExportSession_t::Make(asset, av::gcAssetExportPresetAppleM4A);
  auto ramp = std::make_shared<av::AudioMixInputParameters_t>(sound.front()->trackID);
  ramp->setVolumeRampFromStartVolume(0, 1, av::TimeRange_t::Make(sound.front()->timeRange.start, av::Time_t::Make(1, 10)));
  av::AudioMix_t mix;
  mix.inputParameters.push_back(ramp);
  session->setAudioMix(mix);
  std::vector<av::MetadataItem_t> items;
  for (const av::MetadataItem_t& item : asset->commonMetadata()) {
    av::MetadataItem_t copy = item;
    copy.keySpace = av::gcMetadataKeySpaceiTunes;
    if (item.key == av::gcMetadataCommonKeyTitle) copy.key = av::gcMetadataiTunesKeySongName;
    else if (item.key == av::gcMetadataCommonKeyArtist) copy.key = av::gcMetadataiTunesKeyArtist;
    else if (item.key == av::gcMetadataCommonKeyAlbumName) copy.key = av::gcMetadataiTunesKeyAlbum;
    else if (item.key == av::gcMetadataCommonKeyArtwork) copy.key = av::gcMetadataiTunesKeyCoverArt;
    else continue;
    items.push_back(copy);
  }
  session->setMetadata(items);
  session->setOutputURL(out);
  session->setOutputFileType(av::gcFileTypeAppleM4A);
  std::atomic<bool> done{false};
  session->exportAsynchronously([&] { done.store(true); });
  // The calling thread stands for the main thread: it ticks while the conversion runs.
  double longest = 0;
  auto last = std::chrono::steady_clock::now();
  while (!done.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto now = std::chrono::steady_clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (session->status() != av::AssetExportSessionStatus_t::completed) {
    std::fprintf(stderr, "conversion failed: %s\n", session->error() ? session->error()->Text().c_str() : "");
    return 1;
  }
  std::printf("wall %.3f s, longest pause of the calling thread %.1f ms\n", seconds, longest * 1000);
  return 0;
}

}  // namespace av_music_convert_bench

int main(int argc, char** argv) {
  namespace b = av_music_convert_bench;
  if (argc == 4 && std::string(argv[1]) == "make-song") return b::MakeSong(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "convert") return b::Convert(argv[2], argv[3]);
  return b::Usage();
}
