// The drawing orders of the three kinds of tile: their lengths, and the layers that chosen
// types fall in (overlaps kept, types in no layer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MAP_ZOrderFilters.h"

namespace map_zorder_filters_test {

using List_t = std::vector<mpl::Filter_t> const& (*)();

// The layers (entry numbers) of the list whose filter passes the type and subtype.
std::vector<int> Layers(List_t list, uint16_t type, uint8_t subtype) {
  // The result is ascending because filters are visited in list order, and the expected lists in
  // the cases rely on that.
  std::vector<int> layers;
  std::vector<mpl::Filter_t> const& filters = list();
  for (std::size_t i = 0; i < filters.size(); ++i) {
    // This must hold for every filter visited; a failure is reported but does not stop the loop,
    // so the layers are still gathered.
    EXPECT_FALSE(filters[i].exclusive());
    if (filters[i].has(type, subtype)) layers.push_back(static_cast<int>(i));
  }
  return layers;
}

// One lookup and its expected result. An empty layers list means that no filter passes the type,
// and two entries mean that two filters do.
struct Case_t {
  char const* name;
  List_t list;
  uint16_t type;
  uint8_t subtype;
  std::vector<int> layers;
};

TEST(MapZOrderFilters, LayersOfTypes) {
  using namespace map;
  // Several rows sit on the edges between layers: 81/03 is in layer 2, 81/04 in layer 0 and 81/05
  // in layer 15, so the subtype alone moves the type. The same 8C/03 gives 5, {16, 27} or 9
  // depending on the list asked.
  Case_t const cases[] = {
      {"land 81/00", DefaultAreaZOrderFilters, 0x0081, 0x00, {2}},
      {"land 81/03", DefaultAreaZOrderFilters, 0x0081, 0x03, {2}},
      {"land 81/04", DefaultAreaZOrderFilters, 0x0081, 0x04, {0}},
      {"land 81/05", DefaultAreaZOrderFilters, 0x0081, 0x05, {15}},
      {"transparent 8C/0D", DefaultAreaZOrderFilters, 0x008C, 0x0D, {14}},
      {"woods 8C/03 ordinary", DefaultAreaZOrderFilters, 0x008C, 0x03, {5}},
      {"woods 8C/03 marine", MarineAreaZOrderFilters, 0x008C, 0x03, {16, 27}},
      {"woods 8C/03 fishing", FishingAreaZOrderFilters, 0x008C, 0x03, {9}},
      {"transparent 8C/0D marine", MarineAreaZOrderFilters, 0x008C, 0x0D, {}},
      {"area 50 not transparent", DefaultAreaZOrderFilters, 0x0050, 0x00, {5}},
      {"iso 83/10 marine", MarineAreaZOrderFilters, 0x0083, 0x10, {2}},
      {"iso 83/08 marine", MarineAreaZOrderFilters, 0x0083, 0x08, {10}},
      {"iso 83/07 marine", MarineAreaZOrderFilters, 0x0083, 0x07, {11}},
      {"hydro 8B/05 marine", MarineAreaZOrderFilters, 0x008B, 0x05, {19, 20}},
      {"89/0F ordinary", DefaultAreaZOrderFilters, 0x0089, 0x0F, {12}},
      {"89/0F marine", MarineAreaZOrderFilters, 0x0089, 0x0F, {22}},
      {"89/0F fishing", FishingAreaZOrderFilters, 0x0089, 0x0F, {}},
      {"runway 8E/08", DefaultAreaZOrderFilters, 0x008E, 0x08, {9}},
      {"fishing 83/01", FishingAreaZOrderFilters, 0x0083, 0x01, {2}},
      {"interstate 48/00", DefaultLineZOrderFilters, 0x0048, 0x00, {5}},
      {"line 48/0E", DefaultLineZOrderFilters, 0x0048, 0x0E, {}},
      {"line 48/12", DefaultLineZOrderFilters, 0x0048, 0x12, {}},
      {"line 48/11", DefaultLineZOrderFilters, 0x0048, 0x11, {1}},
      {"political 4B/03", DefaultLineZOrderFilters, 0x004B, 0x03, {0}},
      {"line 4B/00", DefaultLineZOrderFilters, 0x004B, 0x00, {}},
      {"line 4B/01", DefaultLineZOrderFilters, 0x004B, 0x01, {1}},
      {"line 47", DefaultLineZOrderFilters, 0x0047, 0x09, {2}},
      {"state 03", DefaultLineZOrderFilters, 0x0003, 0x00, {3}},
      {"line 17 ordinary", DefaultLineZOrderFilters, 0x0017, 0x00, {}},
      {"line 17 marine", MarineLineZOrderFilters, 0x0017, 0x00, {0}},
      {"line 17 fishing", FishingLineZOrderFilters, 0x0017, 0x00, {0}},
      {"line 2C ordinary", DefaultLineZOrderFilters, 0x002C, 0x00, {}},
      {"line 42 ordinary", DefaultLineZOrderFilters, 0x0042, 0x00, {}},
      {"line 6E ordinary", DefaultLineZOrderFilters, 0x006E, 0x00, {}},
  };
  // The rows share this one check, so the name in the failure text tells which row broke.
  for (Case_t const& c : cases) EXPECT_EQ(Layers(c.list, c.type, c.subtype), c.layers) << c.name;
  // Type 35 has to stay out of all three line lists, not just the ordinary one.
  for (List_t list : {DefaultLineZOrderFilters, MarineLineZOrderFilters, FishingLineZOrderFilters}) {
    EXPECT_TRUE(Layers(list, 0x0035, 0x00).empty());
  }
  // Expected layers are positions in these lists, so a filter put in or taken out shifts the
  // numbers after it; the lengths also catch a change at the end that no row would notice.
  EXPECT_EQ(DefaultAreaZOrderFilters().size(), 16u);
  EXPECT_EQ(DefaultLineZOrderFilters().size(), 6u);
  EXPECT_EQ(MarineAreaZOrderFilters().size(), 29u);
  EXPECT_EQ(FishingAreaZOrderFilters().size(), 11u);
  // Layer 1 is where 48/11 and 4B/01 land; its own size is fixed as well.
  EXPECT_EQ(DefaultLineZOrderFilters()[1].size(), 84u);
  // Equal addresses show that repeated calls return one lasting list.
  EXPECT_EQ(&MarineAreaZOrderFilters(), &MarineAreaZOrderFilters());
}

}  // namespace map_zorder_filters_test
