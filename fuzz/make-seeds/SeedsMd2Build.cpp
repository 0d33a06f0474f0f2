// Seeds of the companion city index target: the index writer's sample files and the indexes
// of the companion index tests (small, reduced), whole and cut inside their tables.
#include <string>

#include "FUZZ_Seeds.h"
#include "MdrMd2Test.h"
#include "TLX_SearchIndex.h"

namespace tlx::fuzz {

Seeds_t Md2BuildSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::mdr::Bytes> files = mapbuild::mdr::SampleFiles();
  mdr_md2_test::IndexSpec_t s;
  s.cities = {{"AACHEN", 0}, {"BERLIN", 1}, {"BONN", 0}, {"KOELN", 3}};
  s.cityStreets = {"ALEXANDERPLATZ", "FRIEDRICHSTRASSE", "DOMPLATZ", "DOMPLATZ"};
  s.states = {{"BAYERN", 1}, {"BERLIN", 2}, {"BREMEN", 0}};
  s.stateStreets = {"AMALIENSTRASSE", "BLUMENSTRASSE", "CHAUSSEESTRASSE"};
  s.features = {"ZOO", "ZOO", "DOM"};
  files.push_back(mdr_md2_test::MakeIndex(s));
  s.reduced = true, s.runMarks = true;
  s.states.clear(), s.stateStreets.clear();
  files.push_back(mdr_md2_test::MakeIndex(s));
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "md2-" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back(name + "-cut", SeedBytes_t(files[i].begin(), files[i].end() - 24));
  }
  return seeds;
}

}  // namespace tlx::fuzz
