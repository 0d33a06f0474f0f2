// Bytes as the group record of a link point list (first byte: the record's subtype, the
// announced count - 1; the rest its class fields) between two extended points of a built
// tile with the delta table: the points walked by the point query, read by item (forwards,
// backwards and past the group), and the block attributes and brand of every group point.
// Only status codes may come out; every walk ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_Geometry.h"
#include "MDB_LinkPois.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"

namespace mdb_link_pois_fuzz {

void Status(unsigned s, char const* what) { tlx::fuzz::Check(s <= MDB_STOPPED, what); }

tlx::mapbuild::ExtPoint_t X(uint8_t type, uint8_t subtype, int16_t lon, int16_t lat) {
  tlx::mapbuild::ExtPoint_t p;
  p.type = type, p.subtype = subtype, p.lon = lon, p.lat = lat;
  return p;
}

void Attributes(MDB_work_area_tag_type& area, MDB_upnt_type const& p) {
  if (p.type < 267) return;
  lpl_name_attr_t attr;
  Status(get_name_attr(&area, &p, &attr), "attributes");
  uint32_t brand = 0;
  Status(mdb_get_lpl_brand_id(&area, &p, &brand), "brand");
  // The point's information record with its address (this tile has no road network).
  MDB_upinfo_tag_type info;
  Status(mdb_get_lpl_epnt_info(&area, &p, &info, 0), "point information");
  tlx::fuzz::Check(std::memchr(info.street, 0, sizeof info.street) != nullptr, "a terminated address line");
}

void Read(MDB_work_area_tag_type& area) {
  area.rgn_flags = (area.rgn_flags & ~0x1Eu) | 1u << 1;
  area.srch_bbox = {0x2000 * 256, 0x2000 * 256, -0x2000 * 256, -0x2000 * 256};
  MDB_upnt_type p;
  unsigned s = MDB_get_1st_pnt(&area, &p, nullptr);
  for (int n = 0; s == MDB_OK; ++n) {
    tlx::fuzz::Check(n < 400, "the walk ends");
    Attributes(area, p);
    s = MDB_get_nxt_pnt(&area, &p, nullptr);
  }
  Status(s, "walk");
  for (uint32_t item : {1u, 2u, 3u, 5u, 4u, 33u, 34u, 2u, 300u, 257u}) {
    MDB_init_pnt(&p, 0x10000 | kMdbLctnExt | item);
    unsigned const r = MDB_get_pnt(&area, &p, nullptr);
    Status(r, "direct read");
    if (r == MDB_OK) Attributes(area, p);
  }
}

}  // namespace mdb_link_pois_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_link_pois_fuzz;
  if (size < 2 || size > 8192) return 0;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::mapbuild::Tile_t t = tlx::mapbuild::FullTile("LPOIS", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x1357;
  t.huffmanTables = tlx::mapbuild::linkgeo::DeltaTable().Record();
  tlx::mapbuild::Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x1000;
  a.points = {{0x2C, 3, 30, 40, 0}};
  tlx::mapbuild::ExtPoint_t group = X(10, static_cast<uint8_t>(data[0] & 0x1F), 10, 20);
  group.classFields.assign(data + 1, data + size);
  a.extPoints = {X(0x05, 1, 0, 0), group, X(0x06, 2, 3, 3)};
  t.subdivisions = {a};
  t.unchecked = true;
  std::optional<tlx::mapbuild::Built_t> built;
  try {
    built.emplace(tlx::mapbuild::Build(t));
  } catch (...) {
    return 0;  // class fields longer than a subdivision holds
  }
  built->Write(scratch.Path().string());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, "LPOIS", nullptr, host.Get()) == MDB_OK) Read(area);
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
