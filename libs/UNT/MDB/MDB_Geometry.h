// The reading layer under the point, line and area queries: a feature location (subdivision,
// section, item) names a record; the subdivision's record, its section table and its
// extended-type location record are loaded into the work area, the packed classic or
// extended record is read and its coordinate bitstream unpacked into vertices, refined with
// the extra-resolution data of the most detailed level. Also the variable-size length
// fields that many readers share.
#pragma once

#include <cstdint>
#include <vector>

#include "MDB_Fields.h"
#include "MDB_Frame.h"

// A feature location: bits 0-11 the item number from 1, bit 13 a road reference (lines),
// bit 15 the extended section, bits 16-31 the subdivision number from 1.
constexpr uint32_t kMdbLctnItem = 0x0FFF;
constexpr uint32_t kMdbLctnExt = 0x8000;

// An unpacked line or area.
struct mdb_ual_type_tag {
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint32_t lctn = 0;
  uint32_t lbl = 0xFFFFFFFF;
  MDB_bbox_type bbox{};
  MDB_lcl_field_type lcl_flds;
  // The zone reference of an extended area: the RGN position of its local field 5, where
  // the 1- or 2-byte offset into the LBL time-zone table stands (its width is RGN flags
  // bits 8-9 plus one); 0xFFFFFFFF when the area has no such field. Classic areas and lines
  // have none. The engine itself does not interpret the field; the time-zone lookup reads
  // the offset there, and the test map builder and the time-zone map generator write it.
  uint32_t tz_ref = 0xFFFFFFFF;
  uint8_t pnt_data = 0;
  std::vector<scposn_type> pnts;

  // The record's box as a geodesy box.
  geo::Box_t BoundingBox() const;
};

// Copies src's fixed fields into dst and, when they are different records, replaces dst's
// points by a copy of src's.
void MDB_ual_copy(mdb_ual_type_tag* dst, mdb_ual_type_tag const* src);

// The unpacking state of a coordinate bitstream; the caller fills shift, flags,
// bytes_left, start and wa, and sets file_pos to the stream's first byte.
struct MDB_unpck_dlts_ws_type {
  uint8_t shift = 0;
  uint8_t flags = 0;  // bit 0 one extra bit per point, bit 1 keep extra bits, bit 2 extended header
  uint32_t bytes_left = 0;
  scposn_type start{};
  MDB_work_area_tag_type* wa = nullptr;
  uint8_t bits_left = 0;
  uint8_t xtra = 0;
  uint32_t file_pos = 0;
  uint32_t word = 0;
  int32_t words_left = 0;
  uint8_t const* cur = nullptr;
  uint32_t lon_fmt = 0, lat_fmt = 0;
  scposn_type posn{};
  int32_t north = 0, east = 0, south = 0, west = 0;
  uint8_t pnt_data = 0;
};

// The state of the n-bit refinement; the caller fills nbits, bytes_left, wa, file_pos.
struct MDB_unpck_er_dlts_ws_type {
  uint8_t nbits = 0;
  uint32_t bytes_left = 0;
  MDB_work_area_tag_type* wa = nullptr;
  uint8_t bits_left = 0;
  uint32_t file_pos = 0;
  uint32_t word = 0;
  int32_t words_left = 0;
  uint8_t const* cur = nullptr;
  int32_t north = 0, east = 0, south = 0, west = 0;
};

// The vertex request: bits 0-14 a count (0 none, 1 the first vertex, more all of them),
// bit 15 keep the per-point extra bits.
constexpr uint16_t kMdbKeepExtraBits = 0x8000;

unsigned mdb_get_rlrec(MDB_work_area_tag_type* area, uint16_t subdivision, uint8_t with_location);
unsigned mdb_get_rrec(MDB_work_area_tag_type* area);
unsigned mdb_get_aux_lctn_rec(MDB_work_area_tag_type* area, uint16_t subdivision);

// Clears the record (local-field mode 0 areas, 2 lines; another is an engine assertion).
void mdb_init_ual(mdb_ual_type_tag* record, uint32_t location, uint8_t mode);
// The classic record named by record->lctn.
unsigned mdb_get_common(MDB_work_area_tag_type* area, MDB_finfo_type* section, mdb_ual_type_tag* record,
                        uint16_t request, MDB_finfo_type* refinement);
// The extended record named by record->lctn.
unsigned mdb_aux_get_common(MDB_work_area_tag_type* area, MDB_finfo_type* section, mdb_ual_type_tag* record,
                            uint16_t request, MDB_aux_info_tag_type* aux, MDB_finfo_type* refinement,
                            uint8_t is_area);
unsigned mdb_filter_building_by_height(MDB_work_area_tag_type* area, mdb_ual_type_tag const* record, uint8_t* keep);

// Storing mode (refine 0): the vertices into pnts; refine mode: the stream's deltas added to
// the first vertices of pnts (at most count). The number stored or refined, 0 when no byte
// of the stream could be had.
uint32_t mdb_unpck_dlts(MDB_unpck_dlts_ws_type* ws, std::vector<scposn_type>* pnts, uint32_t count, uint8_t refine);
uint32_t mdb_unpck_nbit_er_dlts(MDB_unpck_er_dlts_ws_type* ws, std::vector<scposn_type>* pnts);
// Where the RGN file's extra-resolution area starts: the refinement cursors are relative to it.
uint32_t mdb_extra_resolution_ofs(MDB_work_area_tag_type const* area);

// Variable-size length fields.
unsigned mdb_get_var_fld_size(mdb_file_type file, uint32_t* offset, uint32_t* value);
unsigned mdb_get_sm_var_sz_fld(mdb_file_type file, uint32_t* offset, uint16_t* first, uint16_t* second,
                               uint8_t* width);
// The same formats decoded from bytes in memory: the bytes used, 0 when too few are given.
uint32_t mdb_decode_var_fld_size(uint8_t const* bytes, uint32_t available, uint32_t* value);
