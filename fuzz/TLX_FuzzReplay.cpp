// The main of a fuzz target in the ordinary build: feeds every file named on the command
// line, or found in a folder named there, to the target once, so that the seeds and the
// saved findings keep passing. Missing folders are skipped (a target may have no saved
// findings); no input at all is an error, since then nothing was checked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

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
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    for (auto const& path : tlx_fuzz_replay::Inputs(argv[i])) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "replay %s (%zu bytes)\n", path.c_str(), bytes.size());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++count;
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return count == 0 ? 1 : 0;
}
