// Point information read by the engine from a built tile. The first four bytes are the
// point-information table's global field mask, the fifth chooses wide city, postal-code,
// highway and exit tables (bits 0 to 3: 300 records each, so their indexes take two bytes);
// the rest is the table itself. Every record at the first 48 offsets is read for points of
// each class (and an extended type of no reader of its own) with three option words, and its
// brand; then the table's first bytes are read as phone-number bit streams at every bit
// offset, with the tile's two phone tables. Only status codes (or the map layer's engine
// exceptions) may come out, and texts end inside their fields and buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GLO_SmartPtr.h"
#include "MDB_FileBuffers.h"
#include "MDB_Labels.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "TLX_MapLabels.h"

namespace mdb_point_info_fuzz {

using tlx::fuzz::Check;

// Point types of classes 0, 1, 2, 3, 4 and 5, and an extended type read here too.
constexpr uint16_t kTypes[] = {0x2A, 0x22, 0x17, 0x1D, 0x12, 0x50, 0x12A};
constexpr uint32_t kOptions[] = {MDB_LBL_MAP_CODE_PAGE | MDB_LBL_SHIELD_TEXT, 0, MDB_LBL_PHONETIC};

void Records(MDB_work_area_tag_type& area) {
  uint32_t const size = area.lbl_recs[4].sz;
  uint32_t const offsets = size < 48 ? size : 48;
  for (uint32_t o = 0; o < offsets; ++o) {
    for (uint16_t type : kTypes) {
      MDB_upnt_type point;
      MDB_init_pnt(&point, 0);
      point.type = type;
      point.pinfo = o;
      for (uint32_t options : kOptions) {
        MDB_upinfo_tag_type info;
        Check(MDB_get_pinfo_with_opts(&area, &info, &point, options) <= 3, "point information status");
        if (options & MDB_LBL_MAP_CODE_PAGE) {
          Check(std::memchr(info.street, 0, sizeof info.street) != nullptr, "street line ends inside");
          Check(std::memchr(info.phone, 0, sizeof info.phone) != nullptr, "phone number ends inside");
        }
        Check(info.street_len < sizeof info.street && info.num_len < sizeof info.phone, "lengths inside the texts");
      }
      uint32_t brand = 0;
      Check(MDB_get_brand_id(&area, &point, &brand) <= 3, "brand status");
    }
  }
}

void Phones(MDB_work_area_tag_type& area) {
  mdb_lbl_rec_type const& table = area.lbl_recs[4];
  uint32_t const offsets = table.sz < 16 ? table.sz : 16;
  for (uint32_t o = 0; o < offsets; ++o) {
    for (uint32_t bit = 0; bit < 8; ++bit) {
      for (uint32_t room : {4u, 32u}) {
        mdb_fbitbuf_tag_type fb;
        if (mdb_fbitbuf_init(area.lbl_file, table.ofs + o, bit, &fb) != MDB_OK) continue;
        char text[40];
        std::memset(text, 0x55, sizeof text);
        uint32_t used = 0;
        Check(mdb_get_phone_num(&area, &fb, text, room, &used) <= 3, "phone number status");
        Check(std::memchr(text, 0, room) != nullptr, "phone number ends inside its buffer");
        Check(static_cast<uint8_t>(text[room]) == 0x55, "nothing written past the buffer");
      }
    }
  }
}

}  // namespace mdb_point_info_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_point_info_fuzz;
  if (size < 5 || size > 2048) return 0;
  namespace mb = tlx::mapbuild;
  uint32_t const mask = data[0] | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
  mb::Tile_t tile = mb::FullTile("PINFO", {{0, false, 24, 1}});
  tile.mapNumber = 0x7779;
  mb::LabelSection_t labels(9);
  labels.Add("MAIN ST");
  labels.Add("CAFE");
  tile.labelData = labels.Data();
  tile.lblTables[5] = {static_cast<uint32_t>(size - 5), 0, mask, mb::Bytes(data + 5, data + size)};
  // Cities, postal codes, highways, exits.
  int const wide[] = {3, 7, 8, 9};
  for (int i = 0; i < 4; ++i) {
    if (data[4] >> i & 1) tile.lblTables[wide[i]] = {300, 1, 0, {}};
  }
  // Prefixes "+49" and "+33" (first middle records 0 and 1), middles "30" and "12".
  tile.lblTables[21] = {8, 4, 3 | 1u << 3, {'+', '4', '9', 0, '+', '3', '3', 1}};
  tile.lblTables[22] = {4, 2, 2, {'3', '0', '1', '2'}};
  mb::Built_t const built = mb::Build(tile);
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  built.Write(scratch.Path().string());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = mb::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, built.Name().c_str(), nullptr, host.Get()) == MDB_OK) {
      Records(area);
      Phones(area);
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  return 0;
}
