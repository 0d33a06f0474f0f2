// Marine fields, navaids, text entities and chart metadata read by the engine from a built
// tile. The first byte picks the reading: even, the rest is RGN data after the tile's own
// RGN sub-file, read at each of its first offsets as the class fields of every marine
// class (with the flash and sector walks of lights and buoys) and as a navaid record with
// its lights and their sectors; odd, the rest is both the LBL text table and the chart
// metadata table (record size from the second byte), walked as text-entity lists with
// several buffer sizes, as text lists and as chart records, and through the map layer as
// its text-entity ranges. Only status codes (or the map layer's engine exceptions) may come
// out, walks end, and texts stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MDB_ChartMeta.h"
#include "MDB_Fields.h"
#include "MDB_Marine.h"
#include "MDB_TextEntities.h"
#include "GLO_LookupTables.h"
#include "GLO_SmartPtr.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "MPL_Map.h"
#include "MPL_TextEntitySearch.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "TLX_MapMarine.h"

namespace mdb_marine_fuzz {

using tlx::fuzz::Check;

struct Class_t {
  uint8_t kind;
  uint16_t type;
  uint8_t subtype;
};
// One type of each marine class: depth, height, line style, recommended route, light, buoy,
// danger, chart identifier, marine route; and the photo and region-rule classes.
constexpr Class_t kClasses[] = {{2, 0x83, 2},  {18, 0x103, 0}, {12, 0x44, 0},  {12, 0x41, 8},
                                {18, 0x101, 0}, {18, 0x102, 0}, {18, 0x104, 0}, {2, 0x81, 4},
                                {2, 0x8D, 3},  {18, 0x107, 13}, {2, 0x86, 19}, {2, 0x93, 7}};

void Marine(MDB_work_area_tag_type& area, uint32_t base, uint32_t size) {
  uint32_t const offsets = size < 48 ? size : 48;
  for (uint32_t o = 0; o < offsets; ++o) {
    for (Class_t const& k : kClasses) {
      uint32_t pos = base + o;
      MDB_aux_info_tag_type aux;
      unsigned const s = mdb_get_class_flds(&area, k.kind, k.type, k.subtype, &pos, &aux);
      Check(s <= 3, "class field status");
      if (s != MDB_OK) continue;
      MDB_light_flash_sws_type fw;
      MDB_light_flash_type fl;
      unsigned t = MDB_get_1st_light_flash(&area, &aux, &fw, &fl);
      for (int n = 0; t == MDB_OK && n < 200; ++n) t = MDB_get_nxt_light_flash(&area, &fw, &fl);
      Check(t == MDB_NONE || t == MDB_FAIL, "a flash walk ends within its count");
      MDB_light_sctr_sws_type sw;
      MDB_light_sctr_type sc;
      t = MDB_get_1st_light_sctr(&area, &aux, &sw, &sc);
      for (uint32_t n = 0; t == MDB_OK && n <= size + 4; ++n) t = MDB_get_nxt_light_sctr(&area, &sw, &sc);
      Check(t == MDB_NONE || t == MDB_FAIL, "a sector walk ends with its list");
    }
    MDB_lcl_navaid_type nv;
    if (MDB_get_lcl_navaid(&area, base + o, &nv) != MDB_OK) continue;
    Check(std::memchr(nv.nv_text, 0, sizeof nv.nv_text) != nullptr, "navaid text terminated");
    MDB_lcl_navaid_light_sws_type lw{nv.nv_light_cnt, nv.nv_light_pos, 0};
    MDB_lcl_navaid_light_type nl;
    for (int n = 0; n < 9 && MDB_get_nxt_lcl_navaid_light(&area, &lw, &nl) == MDB_OK; ++n) {
      Check(n < 7, "at most seven lights");
      MDB_lcl_navaid_light_sector_sws_type ssw{nl.nl_sector_cnt, nl.nl_sector_flag, nl.nl_sector_pos, 0, 0};
      MDB_lcl_navaid_light_sector_type ns;
      int sectors = 0;
      while (sectors < 40 && MDB_get_nxt_lcl_navaid_light_sector(&area, &ssw, &ns) == MDB_OK) ++sectors;
      Check(sectors <= 31, "at most 31 sectors");
    }
  }
}

void Texts(MDB_work_area_tag_type& area, uint32_t size) {
  // A Huffman-coded entity is decoded again for every chunk: small buffers over long coded
  // texts cost the square of their length, so the walks take few offsets and large chunks.
  uint32_t const offsets = size < 8 ? size : 8;
  for (uint32_t o = 0; o < offsets; ++o) {
    for (uint16_t buffer : {0, 1, 64}) {
      char text[80];
      std::memset(text, 0x55, sizeof text);
      MDB_txt_unpck_ws_type ws;
      ws.tx_offset = o, ws.tx_buf = buffer ? text : nullptr, ws.tx_buf_size = buffer;
      unsigned s = MDB_get_1st_txt_entity(&area, &ws);
      for (int n = 0; s == MDB_OK && n < 100000; ++n) {
        if (buffer > 0) Check(std::memchr(text, 0, buffer) != nullptr, "chunk ends inside its buffer");
        s = MDB_get_nxt_txt_entity(&area, &ws);
      }
      Check(s != MDB_OK, "a text walk ends");
      Check(s <= 3, "text status");
      Check(static_cast<uint8_t>(text[buffer]) == 0x55, "nothing written past the buffer");
    }
    uint32_t a = 0, b = 0, c = 0;
    Check(MDB_get_txtlist_sz(&area, mdb_get_txt_table(&area).txt_base + o, static_cast<uint8_t>(o), &a, &c, &b) <= 3,
          "text list status");
    char plain[20];
    std::memset(plain, 0x55, sizeof plain);
    Check(MDB_get_txtlist_text(&area, o, plain, 16, o & 7) <= 3, "text status");
    Check(std::memchr(plain, 0, 16) != nullptr && static_cast<uint8_t>(plain[16]) == 0x55, "text inside its buffer");
  }
  for (uint32_t n = 0; n < 8; ++n) {
    MDB_chart_meta_tag_type m;
    m.cm_index = n;
    Check(MDB_get_chart_metadata(&area, &m) <= 3, "chart status");
  }
}

// The map layer's walks over the same lists: each entity's chunks joined, every range ends.
void MapTexts(std::string const& folder, std::string const& name, uint32_t size) {
  mpl::MapsDatabase_t const database(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(
      new mpl::MapsDatabaseBundle_t(std::wstring(folder.begin(), folder.end()))));
  mpl::Map_t map;
  try {
    map.Open(0x00120001, database, std::wstring(name.begin(), name.end()), L"");
  } catch (mpl::Exception_t const&) {
    return;
  }
  uint32_t const offsets = size < 8 ? size : 8;
  for (uint32_t o = 0; o < offsets; ++o) {
    try {
      int entities = 0;
      for (mpl::TextEntity_t const& entity : map.FindTextEntities(o)) {
        Check(entity.Type() <= 4, "entity kind");
        Check(++entities <= 255, "a list ends after its 255th entity");
      }
    } catch (mpl::MdbException_t const&) {
    }
  }
}

}  // namespace mdb_marine_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_marine_fuzz;
  if (size < 2 || size > 1024) return 0;
  static tlx::mapbuild::MarineSample_t const sample = tlx::mapbuild::SampleMarineTile();
  tlx::mapbuild::Bytes const rest(data + 2, data + size);
  bool const rgn = (data[0] & 1) == 0;
  tlx::mapbuild::MarineTile_t tile = sample.tile;
  tile.tile.mapNumber = 0x4719;  // the map layer closes only tiles with a map id
  if (rgn) {
    tile.rgnTail = rest;
  } else {
    tile.tile.lblTables[15] = {static_cast<uint32_t>(rest.size()), 0, (data[0] >> 1) & 0x0Fu, rest};
    tile.tile.lblTables[14] = {static_cast<uint32_t>(rest.size()), data[1], 0, rest};
  }
  uint32_t base = 0;
  tlx::mapbuild::Built_t const built = tile.Build(&base);
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  built.Write(scratch.Path().string());
  glo::SmartPtr_t<MDB_user_hndl_type_struct> host = tlx::mapbuild::BundleHost(scratch.Path());
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  try {
    if (MDB_open(&area, built.Name().c_str(), nullptr, host.Get()) == MDB_OK) {
      if (rgn) {
        Marine(area, base, static_cast<uint32_t>(rest.size()));
      } else {
        Texts(area, static_cast<uint32_t>(rest.size()));
      }
    }
  } catch (mpl::Exception_t const&) {
  }
  MDB_close(&area);
  MDB_destroy_work_area(&area);
  if (!rgn) MapTexts(scratch.Path().string(), built.Name(), static_cast<uint32_t>(rest.size()));
  return 0;
}
