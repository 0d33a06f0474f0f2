// Seeds of the named-trail search target: the test map builder's named-trail files (written
// by sqlite3), with trails, segments and an icon, with no trails, and cut in half.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_FuzzSupport.h"
#include "TLX_NamedTrails.h"

namespace tlx::fuzz {

Seeds_t MplNamedTrailsSeeds() {
  using tlx::mapbuild::NamedTrail_t;
  std::string const path = (tlx::fuzz::Scratch_t::Get() / "seed-trails.db").string();
  auto file = [&](std::vector<NamedTrail_t> const& trails) {
    tlx::mapbuild::WriteNamedTrailsFile(path, trails);
    std::ifstream in(path, std::ios::binary);
    return SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  NamedTrail_t ridge{3, "Upper Ridge Loop", "Along the ridge", 2, 0xFF0000, {0x89, 'P', 'N', 'G'}, {}};
  ridge.segs = {{7, 30, 30, 31, 10, 10, 20, 20}, {7, 31, 31, 32, 20, 20, 30, 30}};
  NamedTrail_t lake{5, "Lake a_path", "", 1, 0, {}, {{7, 50, 50, 51, -40, -40, -30, -30}}};
  Seeds_t seeds;
  SeedBytes_t const whole = file({ridge, lake});
  seeds.emplace_back("trails", whole);
  seeds.emplace_back("trails-none", file({}));
  seeds.emplace_back("trails-cut", SeedBytes_t(whole.begin(), whole.begin() + whole.size() / 2));
  return seeds;
}

}  // namespace tlx::fuzz
