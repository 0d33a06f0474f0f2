// The point-type index of built tiles: runs of a region by scan and by type search, the
// filter kinds, the extended flag, the run references, and the type lists of a region and
// of a box with a small capacity.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "MDB_Geometry.h"
#include "MDB_PointTypeIndex.h"
#include "MPL_Filter.h"
#include "TLX_MapTileFolder.h"
#include "TLX_PointTypeIndex.h"

namespace unt_point_type_index_test {

using namespace tlx::mapbuild;

PointTypeSample_t const kSample = SamplePointTypeIndex();
std::size_t const kRegion1 = 9, kRegion2 = 10;

class UntPointTypeIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    Built_t built = Build(kSample.tile);
    std::vector<uint8_t> const bytes = PointTypeIndex(kSample.records, kSample.widths, kSample.recordSize);
    uint32_t const start = AppendPointTypeIndex(built, bytes);
    ASSERT_EQ(folder.Open(built), 0u);
    MDB_work_area_tag_type& a = folder.Area();
    // Where the index lies is the writer's to say; the opener does not locate it.
    a.pti_start = start;
    a.pti_size = static_cast<uint32_t>(bytes.size());
    a.pti_rec_sz = kSample.recordSize;
    a.pti_widths = kSample.widths;
  }
  void Region(uint16_t n) { ASSERT_EQ(mdb_get_aux_lctn_rec(&folder.Area(), n), 0u); }
  // Every range of the region through the filter: (first index, last index, offset, ext).
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool>> Ranges(mpl::Filter_t const& filter) {
    MDB_pti_sws_type state;
    mdb_pti_reset_sws(&state);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool>> out;
    uint32_t first = 0x00017000, last = 0x00005000, offset = 0;
    unsigned s;
    while ((s = mdb_pti_get_next_point_range(&folder.Area(), &filter, &state, &first, &last, &offset)) == 0) {
      EXPECT_EQ(first & 0xFFFF0000u, 0x00010000u);
      EXPECT_EQ(first & 0x7000u, 0x7000u);  // bits 12-14 kept
      EXPECT_EQ(last & 0xFFFF0000u, 0x00010000u);
      EXPECT_EQ(last & 0x7000u, 0x5000u);
      EXPECT_EQ(first & 0x8000u, last & 0x8000u);
      out.emplace_back(first & 0xFFF, last & 0xFFF, offset, (first & 0x8000u) != 0);
      if (out.size() > 50) break;
    }
    EXPECT_EQ(s, 3u);
    return out;
  }
  TileFolder_t folder;
};

TEST_F(UntPointTypeIndex, RangesByScanAndByTypeSearch) {
  using mpl::Filter_t;
  using mpl::FilterElement_t;
  using R = std::tuple<uint32_t, uint32_t, uint32_t, bool>;
  Region(1);
  // Elements in ascending type, each naming subtypes; 0x105 is the extended type 5.
  Filter_t const inclusive({FilterElement_t(0x05, {1, 3}), FilterElement_t(0x07, 0), FilterElement_t(0x0B, 0),
                            FilterElement_t(0x105, {1, 3})},
                           Filter_t::Inclusive);
  // Nine records: scanned, in record order.
  EXPECT_EQ(Ranges(inclusive), (std::vector<R>{{3, 4, 200, false}, {5, 5, 300, true}, {6, 9, 400, false}, {11, 11, 600, false}}));
  EXPECT_TRUE(Ranges(Filter_t(Filter_t::Inclusive)).empty());
  EXPECT_EQ(Ranges(Filter_t(Filter_t::Exclusive)).size(), kRegion1);
  Filter_t const exclusive({FilterElement_t(0x02, 0), FilterElement_t(0x07, 0)}, Filter_t::Exclusive);
  EXPECT_EQ(Ranges(exclusive).size(), kRegion1 - 2);

  Region(2);
  // Ten records: by filter element, so type 5 subtype 3 and the extended 0x105 come in
  // element order; type byte 5 with the flag clear never stands for 0x105. The run at 4090
  // of 10 points ends at index 3 of the next block of 4096.
  Filter_t const typed({FilterElement_t(0x05, 3), FilterElement_t(0x0B, 0), FilterElement_t(0x105, 3)},
                       Filter_t::Inclusive);
  EXPECT_EQ(Ranges(typed), (std::vector<R>{{3, 3, 40, false}, {4090, 3, 4090, false}, {4, 5, 50, true}}));
  Filter_t const only_ext(FilterElement_t(0x105, 0), Filter_t::Inclusive);
  EXPECT_TRUE(Ranges(only_ext).empty());  // subtype 0 of 0x105 is not in region 2
  Filter_t const absent({FilterElement_t(0x04, 0), FilterElement_t(0x1FF, 0), FilterElement_t(0x3000, 0)},
                        Filter_t::Inclusive);
  EXPECT_TRUE(Ranges(absent).empty());
  EXPECT_EQ(Ranges(Filter_t(Filter_t::Exclusive)).size(), kRegion2);
}

TEST_F(UntPointTypeIndex, MissingArgumentsAndNoIndex) {
  MDB_work_area_tag_type& a = folder.Area();
  Region(1);
  mpl::Filter_t const f(mpl::Filter_t::Exclusive);
  MDB_pti_sws_type state;
  uint32_t first = 0, last = 0, offset = 0;
  EXPECT_EQ(mdb_pti_get_next_point_range(&a, nullptr, &state, &first, &last, &offset), 1u);
  EXPECT_EQ(mdb_pti_get_next_point_range(&a, &f, &state, &first, nullptr, &offset), 1u);
  EXPECT_TRUE(mdb_pti_exists(&a));
  EXPECT_FALSE(mdb_pti_exists(nullptr));
  uint16_t types[4];
  uint32_t masks[4], count = 0;
  EXPECT_EQ(mdb_pti_get_types_in_rgn(&a, types, masks, 0, &count), 3u);
  // A record size that cannot hold the fields is refused as a read.
  a.pti_rec_sz = 4;
  EXPECT_EQ(mdb_pti_get_next_point_range(&a, &f, &state, &first, &last, &offset), 1u);
  a.pti_size = 0;
  EXPECT_FALSE(mdb_pti_exists(&a));
  EXPECT_EQ(mdb_pti_get_types_in_rgn(&a, types, masks, 4, &count), 3u);
}

TEST_F(UntPointTypeIndex, TypeListsOfRegionsAndBoxes) {
  MDB_work_area_tag_type& a = folder.Area();
  Region(1);
  // Capacity 2 over types 2, 5, 0x105, 7 ...: 2 and 5 stay, later types are dropped, known
  // ones still collect subtypes.
  uint16_t types[16] = {};
  uint32_t masks[16] = {}, count = 0;
  ASSERT_EQ(mdb_pti_get_types_in_rgn(&a, types, masks, 2, &count), 0u);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(types[0], 0x02);
  EXPECT_EQ(types[1], 0x05);
  EXPECT_EQ(masks[1], 1u << 1);

  // Over both regions with room for all: the list is sorted without repeats, subtypes merge.
  MDB_bbox_type const box{0x1000000 - 1, 0x1000000 - 1, -0x1000000, -0x1000000};
  MDB_bbox_type out{};
  count = 0;
  a.rgn_fltr_mask = 0x55;
  ASSERT_EQ(MDB_pti_get_types_in_bbox(&a, types, masks, 16, &count, &box, &out), 0u);
  EXPECT_EQ(a.rgn_fltr_mask, 0x55u);
  std::vector<uint16_t> got(types, types + count);
  EXPECT_EQ(got, (std::vector<uint16_t>{0x02, 0x03, 0x05, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x105}));
  EXPECT_EQ(masks[2], (1u << 0) | (1u << 1) | (1u << 3));  // type 5
  EXPECT_EQ(masks[11], (1u << 1) | (1u << 3));             // 0x105
  EXPECT_EQ(masks[6], 1u << 2 | 1u);                       // 0x0A: subtype 2, then 0
  // The box out covers both regions; a second call keeps list and box.
  MDB_bbox_type const first_out = out;
  EXPECT_LT(out.west, 0);
  EXPECT_GT(out.east, 0x4000 * 256);
  ASSERT_EQ(MDB_pti_get_types_in_bbox(&a, types, masks, 16, &count, &box, &out), 0u);
  EXPECT_EQ(count, 12u);
  EXPECT_EQ(out.north, first_out.north);
  EXPECT_EQ(out.west, first_out.west);

  // A box over the second region alone adds nothing that region lacks.
  MDB_bbox_type const east{0x100 * 256, 0x4080 * 256, -0x100 * 256, 0x3F80 * 256};
  count = 0;
  ASSERT_EQ(MDB_pti_get_types_in_bbox(&a, types, masks, 16, &count, &east, &out), 0u);
  EXPECT_EQ(count, 9u);
  EXPECT_EQ(types[0], 0x02);
  EXPECT_EQ(types[1], 0x03);
  EXPECT_GT(out.west, 0);
  uint32_t n = 0;
  EXPECT_EQ(MDB_pti_get_types_in_bbox(&a, types, masks, 16, &n, nullptr, &out), 1u);
}

}  // namespace unt_point_type_index_test
