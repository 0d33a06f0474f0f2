// The main of the fuzz targets in the ordinary build: `fuzz_replay TARGET INPUTS...` feeds
// every file named on the command line, or found in a folder named there, to the named target
// once, so that the seeds and the saved findings keep passing. Missing folders are skipped (a
// target may have no saved findings); no input at all is an error, since then nothing was
// checked. All targets live in this one program; each run calls only the one it names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "TLX_FuzzReplayTable.h"

namespace tlx_fuzz_replay {

std::vector<std::filesystem::path> Inputs(char const* argument) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  const std::filesystem::path path(argument);
  if (std::filesystem::is_directory(path, error)) {
    for (auto const& entry : std::filesystem::recursive_directory_iterator(path, error)) {
      if (entry.is_regular_file(error) && entry.path().filename() != "README") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
  } else if (std::filesystem::is_regular_file(path, error)) {
    found.push_back(path);
  }
  return found;
}

}  // namespace tlx_fuzz_replay

int main(int argc, char** argv) {
  tlx_fuzz_replay::ReplayTarget_t const* target = nullptr;
  for (auto const& candidate : tlx_fuzz_replay::Targets()) {
    if (argc > 1 && std::string_view(argv[1]) == candidate.name) target = &candidate;
  }
  if (target == nullptr) {
    std::fprintf(stderr, "usage: %s TARGET FILE-OR-FOLDER...; targets:", argv[0]);
    for (auto const& candidate : tlx_fuzz_replay::Targets()) std::fprintf(stderr, " %s", candidate.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The target sees the program name and the inputs, as a fuzzer's own main would pass them.
  argv[1] = argv[0];
  --argc;
  ++argv;
  if (target->initialize) target->initialize(&argc, &argv);
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    for (auto const& path : tlx_fuzz_replay::Inputs(argv[i])) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replay %s (%zu bytes)\n", path.c_str(), bytes.size());
      target->testOneInput(bytes.data(), bytes.size());
      ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return count == 0 ? 1 : 0;
}
