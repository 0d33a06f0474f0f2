// Seeds of the designer's file opening: the gauges and templates the program ships, each
// under the extension it has (first byte 0 for a gauge, 1 for a template) and once under
// the other.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t DialwrightOpenSeeds() {
  Seeds_t seeds;
  const char* bundle = std::getenv("TLX_BUNDLE_PATH");
  const std::filesystem::path resources = bundle ? bundle : "resources";
  for (const auto& [folder, extension, kind] :
       {std::tuple{"Widgets", ".cwg", uint8_t{0}}, std::tuple{"Templates", ".cwt", uint8_t{1}}}) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(resources / folder, ignored)) {
      if (entry.path().extension() != extension) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const SeedBytes_t bytes{std::istreambuf_iterator<char>(in), {}};
      const std::string name = entry.path().filename().string();
      seeds.emplace_back(name, WithOptions(kind, bytes));
      seeds.emplace_back("other-" + name, WithOptions(static_cast<uint8_t>(kind ^ 1), bytes));
    }
  }
  return seeds;
}

}  // namespace tlx::fuzz
