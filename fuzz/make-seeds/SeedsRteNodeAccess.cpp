// Seeds of the node access target: the hand-packed first-format graph in its variants
// (nibble and byte headings, every extra-field width, a list without its last mark) and the
// routing graphs of a 2 x 1 road product with their edge-node tables, whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RoadGraphF1.h"
#include "TLX_RoadProduct.h"

namespace tlx::fuzz {

Seeds_t RteNodeAccessSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  auto add = [&seeds](std::string const& name, std::vector<uint8_t> const& bytes) {
    seeds.emplace_back(name, SeedBytes_t(bytes.begin(), bytes.end()));
    seeds.emplace_back(name + "-cut",
                       SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 2 / 3)));
  };
  for (uint8_t extra = 0; extra < 4; ++extra) {
    for (int mode = 0; mode < 3; ++mode) {
      road::F1Graph_t g;
      g.extraField = extra;
      g.byteHeadings = mode == 1;
      g.neverLast = mode == 2;
      add("f1-x" + std::to_string(extra) + "-m" + std::to_string(mode), road::BuildF1Nod(g));
    }
  }
  road::F1Graph_t rush;
  rush.rushHour = {0x21, 0x2A, 0x33};
  add("f1-rush", road::BuildF1Nod(rush));
  road::RoadProduct_t const product = road::GridRoadProduct(2, 1, 3, 7, 0x0102, 1, 0x30);
  for (auto const& t : product.tiles) add("tile" + std::to_string(t.mapId), t.built.SubFile(".NOD"));
  return seeds;
}

}  // namespace tlx::fuzz
