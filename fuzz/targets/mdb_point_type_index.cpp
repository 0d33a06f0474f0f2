// A tile's point-type index read by the engine: the first two bytes are the field-width
// word, the third the record size, the rest the index, placed after the RGN sub-file of the
// builder's point-type sample; both regions walked for runs through empty, exclusive and
// inclusive filters (scan and type search), and their type lists built per region and over
// the whole tile with a small and a large capacity. Only status codes may come out, every
// walk ends, a type list stays sorted and within its capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Geometry.h"
#include "MDB_PointTypeIndex.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_Filter.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "TLX_PointTypeIndex.h"

namespace mdb_point_type_index_fuzz {

void Ranges(MDB_work_area_tag_type& area, mpl::Filter_t const& filter) {
  MDB_pti_sws_type state;
  mdb_pti_reset_sws(&state);
  uint32_t first = 0x10000, last = 0, offset = 0;
  unsigned s = MDB_OK;
  for (int n = 0; n < 5000 && s == MDB_OK; ++n) s = mdb_pti_get_next_point_range(&area, &filter, &state, &first, &last, &offset);
  tlx::fuzz::Check(s != MDB_OK, "a region's runs end");
  tlx::fuzz::Check(s <= 3, "range status code");
}

void Types(MDB_work_area_tag_type& area, uint32_t capacity, bool box) {
  uint16_t types[64];
  uint32_t masks[64], count = 0;
  MDB_bbox_type const world{0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001u), static_cast<int32_t>(0x80000001u)};
  MDB_bbox_type out{};
  unsigned const s = box ? MDB_pti_get_types_in_bbox(&area, types, masks, capacity, &count, &world, &out)
                         : mdb_pti_get_types_in_rgn(&area, types, masks, capacity, &count);
  tlx::fuzz::Check(s <= 3, "type list status code");
  tlx::fuzz::Check(count <= capacity, "type list within its capacity");
  for (uint32_t i = 1; i < count; ++i) tlx::fuzz::Check(types[i - 1] < types[i], "type list sorted without repeats");
}

}  // namespace mdb_point_type_index_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_point_type_index_fuzz;
  if (size < 3 || size > 4096) return 0;
  static tlx::mapbuild::PointTypeSample_t const sample = tlx::mapbuild::SamplePointTypeIndex();
  static tlx::mapbuild::Built_t const base = tlx::mapbuild::Build(sample.tile);
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Built_t built = base;
  std::vector<uint8_t> const index(data + 3, data + size);
  uint32_t const start = tlx::mapbuild::AppendPointTypeIndex(built, index);
  built.Write(scratch.Path().string());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, built.Name().c_str(), nullptr, host.Get()) == MDB_OK) {
      area.pti_start = start;
      area.pti_size = static_cast<uint32_t>(index.size());
      area.pti_widths = static_cast<uint16_t>(data[0] | data[1] << 8);
      area.pti_rec_sz = data[2];
      using mpl::Filter_t;
      using mpl::FilterElement_t;
      Filter_t const filters[] = {
          Filter_t(Filter_t::Inclusive), Filter_t(Filter_t::Exclusive),
          Filter_t({FilterElement_t(0x02, 0), FilterElement_t(0x07, 0)}, Filter_t::Exclusive),
          Filter_t({FilterElement_t(0x05, {0, 1, 3}), FilterElement_t(0x0B, 0), FilterElement_t(0x105, {1, 3}),
                    FilterElement_t(0x1FF, 0)},
                   Filter_t::Inclusive)};
      for (uint16_t region : {uint16_t{1}, uint16_t{2}}) {
        if (mdb_get_aux_lctn_rec(&area, region) != MDB_OK) continue;
        for (Filter_t const& f : filters) Ranges(area, f);
        Types(area, 2, false);
        Types(area, 64, false);
      }
      Types(area, 3, true);
      Types(area, 64, true);
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
