// Seeds of the compiled zone file target: files written by the generator's own writer, a
// zone with yearly daylight saving, one with a change of standard offset, one without
// transitions, and one cut short.
#include "FUZZ_Seeds.h"
#include "TZM_Tzif.h"

namespace tlx::fuzz {

Seeds_t TzmTzifSeeds() {
  Seeds_t seeds;
  tzm::Tzif_t yearly;
  yearly.types = {{3600, false, 0}, {7200, true, 4}};
  yearly.abbreviations = std::string("CET\0CEST\0", 9);
  for (int y = 0; y < 38; ++y) {
    yearly.transitions.push_back(954032400 + int64_t{y} * 31556952);
    yearly.typeOf.push_back(1);
    yearly.transitions.push_back(972781200 + int64_t{y} * 31556952);
    yearly.typeOf.push_back(0);
  }
  yearly.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
  std::vector<uint8_t> const bytes = tzm::WriteTzif(yearly);
  seeds.emplace_back("yearly", SeedBytes_t(bytes.begin(), bytes.end()));
  seeds.emplace_back("cut", SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)));
  tzm::Tzif_t changed;
  changed.types = {{10800, false, 0}, {14400, false, 4}, {10800, false, 0}};
  changed.abbreviations = std::string("MSK\0+04\0", 8);
  changed.transitions = {1301180400, 1414274400};
  changed.typeOf = {1, 2};
  changed.footer = "MSK-3";
  std::vector<uint8_t> const c = tzm::WriteTzif(changed);
  seeds.emplace_back("standard-changes", SeedBytes_t(c.begin(), c.end()));
  tzm::Tzif_t fixed;
  fixed.types = {{19800, false, 0}};
  fixed.abbreviations = std::string("IST\0", 4);
  fixed.footer = "IST-5:30";
  std::vector<uint8_t> const f = tzm::WriteTzif(fixed);
  seeds.emplace_back("fixed", SeedBytes_t(f.begin(), f.end()));
  return seeds;
}

}  // namespace tlx::fuzz
