// Seeds of the side-file target: the builder's side files, valid (keys 1 and 2), with a bad
// tag, with headers of 12 and 40 bytes, with empty strings, and one cut in half.
#include "FUZZ_Seeds.h"
#include "TLX_SideFiles.h"

namespace tlx::fuzz {

Seeds_t MplSidFileSeeds() {
  using tlx::mapbuild::BuildSideFile;
  using tlx::mapbuild::SideFile_t;
  Seeds_t seeds;
  SideFile_t file;
  seeds.emplace_back("key-1", BuildSideFile(file));
  file.key = 2;
  seeds.emplace_back("key-2", BuildSideFile(file));
  file.badTag = true;
  seeds.emplace_back("bad-tag", BuildSideFile(file));
  file = SideFile_t{};
  file.headerLength = 12;
  seeds.emplace_back("header-12", BuildSideFile(file));
  file.headerLength = 40;
  seeds.emplace_back("header-40", BuildSideFile(file));
  file = SideFile_t{};
  file.copyright = file.partNumber = file.description = "";
  seeds.emplace_back("empty-strings", BuildSideFile(file));
  SeedBytes_t cut = BuildSideFile(SideFile_t{});
  cut.resize(cut.size() / 2);
  seeds.emplace_back("cut", cut);
  return seeds;
}

}  // namespace tlx::fuzz
