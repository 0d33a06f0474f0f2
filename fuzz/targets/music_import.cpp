// A chosen music file from outside through the music import: found by its extension, its
// audio track and format read, converted to AAC in an M4A file (with its tags and cover
// picture) or copied, into a scratch project folder. The run ends with one M4A (or copied)
// file in the project folder or a refusal that leaves the folder empty, never a crash, and
// nothing is written outside the folder. First byte: the file's extension (mp3, m4a, mp4).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AV_Asset.h"
#include "AV_MediaError.h"
#include "BASE_Utf.h"
#include "CW_MusicImport.h"
#include "TLX_FuzzSupport.h"

namespace fuzz_music_import {

std::size_t CountFiles(const std::filesystem::path& folder) {
  std::size_t count = 0;
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    ++count;
  }
  return count;
}

}  // namespace fuzz_music_import

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  const auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  static const char* const kExtensions[] = {"mp3", "m4a", "mp4"};
  const std::string ext = kExtensions[data[0] % 3];
  const std::filesystem::path in = scratch / "in";
  const std::filesystem::path project = scratch / "project";
  std::filesystem::create_directories(in);
  std::filesystem::create_directories(project);
  const std::filesystem::path source = in / ("song." + ext);
  tlx::fuzz::WriteFile(source, data + 1, size - 1);

  const auto found = cw::MusicUrlsAtUrls({base::string::FromUtf8(in.string())});
  tlx::fuzz::Check(found.size() == 1, "the chosen file is found by its extension");
  cw::MusicImport_t import;
  const auto outcome = import.run(found, base::string::FromUtf8(project.string()), {});
  tlx::fuzz::Check(!outcome.cancelled, "nothing cancels the run");
  tlx::fuzz::Check(fuzz_music_import::CountFiles(in) == 1, "nothing is written beside the source");
  tlx::fuzz::Check(fuzz_music_import::CountFiles(scratch.Path()) == 3 + outcome.added.size(),
                   "nothing is written outside the project folder");
  const std::size_t stored = fuzz_music_import::CountFiles(project);
  if (outcome.failed) {
    tlx::fuzz::Check(stored == 0 && outcome.added.empty(), "a refused file leaves nothing in the project folder");
    return 0;
  }
  tlx::fuzz::Check(stored == 1 && outcome.added.size() == 1, "an imported file is one file in the project folder");
  const std::filesystem::path result = project / base::string::ToUtf8(outcome.added.front());
  tlx::fuzz::Check(std::filesystem::exists(result), "the added name is the stored file");
  if (ext == "mp3") {
    // A converted file reads back as AAC sound.
    try {
      const av::Asset_t asset(result.string());
      const auto sound = asset.tracksWithMediaType(av::MediaType_t::audio);
      tlx::fuzz::Check(!sound.empty() && sound.front()->mediaSubType == av::gcAudioSubTypeMPEG4AAC,
                       "a converted file holds AAC sound");
    } catch (const av::MediaError_t&) {
      tlx::fuzz::Check(false, "a converted file can be read");
    }
  }
  return 0;
}
