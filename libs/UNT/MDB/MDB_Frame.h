// The map engine's frame: status codes, the byte-order hook, the host handle, the work
// area of one open tile with the smaller work areas it embeds, the engine assertion, the
// fixed-block heap of route calculation and the operations of features this build leaves
// out. The engine is plain functions over these caller-owned records; it opens no file
// itself but goes through the host port (MDB_HostPort.h).
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_RoadGraphTypes.h"
#include "MPL_Filter.h"

namespace fil {
class FileIntf_t;
}

// Engine status codes.
enum : unsigned {
  MDB_OK = 0,       // success
  MDB_FAIL = 1,     // bad argument, missing or unreadable file, wrong tag or format, unsupported
  MDB_NO_ROOM = 2,  // a buffer or list is full, an allocation failed
  MDB_NONE = 3,     // nothing (more) found, or an optional part is absent
  MDB_STOPPED = 4   // stopped by the search-progress callback
};

// The host's record for one opened tile or index; opaque to the engine (MPL_HostPort.h).
struct MDB_user_hndl_type_struct;
struct mdb_subdiv_recs_type;
struct mdb_line_boxes_type;

// A file as the engine holds it: the host's file object, empty when closed.
using mdb_file_type = fil::FileIntf_t*;

// Called on the bytes of every successful read, with the context pointer.
struct mdb_ltoh_type {
  void (*cb)(void* data, void* ctx) = nullptr;
  void* ctx = nullptr;
};

struct MDB_flist_info_type {
  uint32_t ofs = 0;
  uint16_t cnt = 0;
  uint16_t rec_sz = 0;
};

// One entry of a map's region filter list: the content-mask bit that stands for the given
// subtypes of a unified feature type.
struct MDB_rgn_fltr_type {
  int16_t type = 0;
  uint8_t bit = 0;
  uint32_t subtypes = 0;
};

// The types present at one level, with their subtype masks and region filter entries, kept
// per query kind. The arrays come from the system allocator and grow as needed; level 0xFF
// means never built.
struct MDB_flist_cache_type {
  int16_t capacity = 0;
  int16_t count = 0;
  int16_t nfilters = 0;
  int16_t fltr_capacity = 0;
  uint8_t level = 0xFF;
  uint16_t* types = nullptr;
  uint32_t* masks = nullptr;
  MDB_rgn_fltr_type* fltrs = nullptr;
};

// A cursor over one section of one subdivision (or over one kind's refinement data): the
// section is exhausted when cur reaches start + len; ndx numbers the record at cur from 1.
struct MDB_finfo_type {
  uint32_t start = 0;
  uint32_t cur = 0;
  uint16_t len = 0;
  uint16_t ndx = 0;
};

// The extended-type location record of the current subdivision: offsets and lengths of its
// part of each extended section and of each kind's refinement data, its content mask and
// its range in the point index.
struct mdb_xloc_type {
  uint32_t xarea_ofs, xarea_len, xline_ofs, xline_len, xpnt_ofs, xpnt_len;
  uint32_t rgn_cntnt;
  uint32_t xarea_refn_ofs, xarea_refn_len, xline_refn_ofs, xline_refn_len, xpnt_refn_ofs, xpnt_refn_len;
  uint32_t area_refn_ofs, area_refn_len, line_refn_ofs, line_refn_len, pnt_refn_ofs, pnt_refn_len;
  uint32_t pti_ofs, pti_len;
};

// A table of the TRE header: offset, record size, flags, count.
struct mdb_tre_tbl_type {
  uint32_t ofs = 0;
  uint16_t rec_sz = 0;
  uint32_t flags = 0;
  uint32_t cnt = 0;
};

// One record of the LBL header as read. Table records fill ofs, sz, rec_sz, flags and cnt
// (size / record size, 0 for a record size of 0); the other kinds keep their bytes in raw
// and the values they name in the fields listed with each record in MDB_Tile.cpp.
struct mdb_lbl_rec_type {
  uint32_t ofs = 0;
  uint32_t sz = 0;
  uint32_t rec_sz = 0;
  uint32_t flags = 0;
  uint32_t cnt = 0;
  uint32_t extra[2] = {0, 0};
  uint8_t raw[22] = {};
};

constexpr unsigned kMdbLblRecCount = 45;

// The values of the RGN extended header, in its order.
struct mdb_rgn_ext_hdr_type {
  uint16_t len = 0;
  uint8_t b2[16] = {};
  uint32_t v18 = 0, v22 = 0, v26 = 0;
  uint16_t v30 = 0;
  uint32_t v32 = 0, v36 = 0, v40 = 0;
  uint8_t cnt44 = 0;
  uint32_t v48 = 0, v52 = 0, v56 = 0, v60 = 0, v64 = 0;
  uint16_t v68 = 0;
  uint32_t v70 = 0;
  uint8_t b74[16] = {}, b90[16] = {}, b106[16] = {};
  uint32_t v122 = 0, v126 = 0;
};

// A canonical Huffman table of the RGN table list, described over its loaded record
// (MDB_Huffman.h). The geometry readers keep two in the work area.
struct MDB_huffman_tbl_type {
  uint8_t direct_bits = 0;      // k: width of the direct-lookup index, 0 for none
  uint8_t direct_entry_sz = 0;  // ceil(W/8) + 1
  uint8_t max_len = 0;          // L
  uint8_t code_bytes = 0;       // ceil(L/8)
  void* data = nullptr;         // the record, its length number included
  uint32_t entries_pos = 0;     // of the code-run entries within data
  uint8_t cached = 0;           // 1: data is a work-area slot and must not be freed
  uint8_t const* direct = nullptr;
  uint8_t const* entries = nullptr;
  uint8_t const* symbols = nullptr;
  uint8_t entry_sz = 0;     // ceil(L/8) + 1 + m
  uint8_t entry_cnt = 0;    // E
  uint8_t sym_packing = 0;  // 8 whole-byte symbols, 1 bit-packed
  uint8_t sym_bits = 0;     // W
  uint8_t sym_bytes = 0;    // ceil(W/8)
  uint16_t base_bytes = 0;  // m
  uint32_t size = 0;        // bytes of data
  uint32_t sym_cnt = 0;     // N
};

// The NET header as the network readers need it.
struct mdb_net_hdr_type {
  uint16_t hdr_len = 0;
  uint32_t lnk_ofs = 0, lnk_sz = 0;
  uint8_t lnk_mult = 0;
  uint32_t nwk_ofs = 0, nwk_sz = 0;
  uint8_t nwk_mult = 0;
  uint32_t lctn_ofs = 0, lctn_sz = 0;
  uint16_t lctn_rec_sz = 0;
  uint32_t lctn_cnt = 0;
  uint8_t rd_ref_width = 0;
  uint32_t v55 = 0;
  uint32_t features = 0;
  uint32_t flags = 0;
  uint32_t blk_ofs = 0, blk_sz = 0;
  uint8_t blk_mult = 0;
  uint32_t bit_lctn_ofs = 0, bit_lctn_sz = 0;
  uint16_t bit_lctn_rec_bits = 0;
  uint32_t bit_lctn_cnt = 0;
  mdb_tre_tbl_type tbl86;
  uint32_t tbl86_sz = 0;
  uint8_t lvl_map[9] = {};
};

// Routing graph (NOD) work area. The header's fields that only the road network and route
// calculation read are kept as read (hdr, ext); the rest is named.
struct MDB_nod_wa_type {
  mdb_file_type file = nullptr;
  mdb_file_type file2 = nullptr;
  int32_t hdr_ofs = 0;
  uint16_t hdr_len = 0;
  uint8_t hdr[128] = {};
  uint16_t ext_len = 0;
  uint8_t ext[38] = {};
  uint32_t rte_flags = 0;
  uint8_t restr_flags = 0;
  uint16_t ext_26 = 0;
  uint32_t ext_28 = 0;
  uint32_t ext_30 = 0;
  uint32_t ext_34 = 0;
  uint32_t class_tbl[8] = {};
  // The routing readers' lookup caches.
  uint32_t cache_cnt = 0;
  uint8_t cached_ids[32] = {};
  uint8_t cached_entries[304] = {};
  uint32_t cache_flags = 0;
  void* cache = nullptr;
  // The routing graph's header fields (MDB_RoadGraph.h), named, and its three small caches:
  // block locations, block headers and link types (each four entries, most recent first,
  // with a busy flag that empties the cache when found set on entry).
  uint32_t f1_node_ofst = 0, f1_node_len = 0;
  uint32_t nod_flags = 0;
  uint8_t blk_shift = 0, node_shift = 0;
  uint16_t f1_link_rec_size = 0;
  uint32_t f1_lnk_ofst = 0, f1_lnk_len = 0;
  uint32_t f2_node_ofst = 0, f2_node_len = 0;
  uint16_t f2_link_type_size = 0;
  uint32_t blk_tbl_ofst = 0, blk_tbl_len = 0;
  uint16_t blk_tbl_rec_size = 0;
  uint32_t blk_tbl_flags = 0;
  uint32_t acc_ofst = 0, ext_val_sum = 0;
  uint16_t ext_val_cnt = 0;
  uint32_t acc_layout = 0;
  uint32_t nod_restr_ofst = 0, nod_restr_len = 0;
  uint16_t access_mask = 0x3FF;
  uint32_t restr_field_bits = 0, xhdr_flags = 0;
  // The two edge-node tables of the tile's border nodes (offset 0: none; the second is used
  // from level edge_lvl on).
  uint32_t edge_tbl_ofst = 0, edge_tbl_len = 0;
  uint16_t edge_rec_size = 0;
  uint8_t edge_lvl = 0;
  uint32_t edge_tbl2_ofst = 0, edge_tbl2_len = 0;
  MDB_rte_blk_lctn_type blk_lctn_mru[4] = {};
  uint8_t blk_lctn_busy = 0;
  MDB_rte_node_block_type blk_hdr_mru[4] = {};
  uint8_t blk_hdr_busy = 0;
  MDB_rte_link_type_mru_type lnk_type_mru[4] = {};
  uint8_t lnk_type_busy = 0;
};

// One elevation layer as its header describes it (MDB_Dem.h); rec_size 0 marks an absent
// layer. Edges and steps in engine units; east and south are derived.
struct MDB_dem_layer_info_t {
  uint16_t rec_flags = 0;  // tile record layout
  uint16_t rec_size = 0;   // tile record size
  uint16_t near = 0;       // error bound of the tile coding
  int16_t max_hgt = 0, min_hgt = 0;
  uint16_t tile_w = 0, tile_h = 0, last_h = 0, last_w = 0;
  uint32_t cols = 0, rows = 0;
  uint32_t tbl_off = 0, data_off = 0;
  int32_t lat_step = 0, lon_step = 0;
  int32_t north = 0, east = 0, south = 0, west = 0;
};

struct UTL_jls_expand_type;

// Elevation work area: the DEM sub-file, its layers (two sets of nine levels) and the state
// of the layer prepared for reading, which lives in a caller-supplied buffer.
struct MDB_dem_wa_type {
  mdb_file_type file = nullptr;
  uint8_t in_metres = 0;
  uint32_t dem_size = 0;   // file size
  uint32_t dem_flags = 0;  // layer flags: bit 0 a second layer set exists
  MDB_dem_layer_info_t layers[2][9] = {};
  MDB_dem_layer_info_t* cur_set = nullptr;  // the set in use (nine entries)
  uint8_t set_no = 0;
  uint8_t flat = 0;        // the current tile is all base height
  uint8_t tile_flags = 0;
  uint8_t dem_lvl = 0;     // the prepared layer, 9 for none
  uint16_t cur_row = 0;    // line held in line_cur, 0xFFFF none
  int16_t base = 0;        // base height of the current tile
  uint32_t cur_tile = 0;   // 0x80000000 none
  uint32_t tile_row0 = 0, tile_col0 = 0;  // where the current tile starts in the raster
  // Worked out when the tile or the held lines change, so that a position between the two
  // held lines costs its interpolation and little else: the coded value from which the
  // current tile's samples have no elevation, and the raster row r whose lines r and r + 1
  // are held (UINT64_MAX none), with the columns c of the tile for which c and c + 1 both lie
  // in it (width - 1).
  int32_t no_data_from = 0;
  uint64_t held_row = UINT64_MAX;
  uint32_t held_cols = 0;
  // Whether every sample of the held lines is a height in metres within the layer's limits,
  // so that it converts as (base + value) x 256: 0 no, 1 yes, 2 not yet worked out.
  uint8_t held_plain = 2;
  UTL_jls_expand_type* decoder = nullptr;
  uint16_t* line_prev = nullptr;
  uint16_t* line_cur = nullptr;
  uint8_t const* tiles = nullptr;  // the tile table held in the buffer, or none
};

// Collation work area: an open sort file and the geometry of the one table chosen from it
// (MDB_SortFile.h). Positions are absolute file positions.
struct MDB_srt_wa_tag_type {
  mdb_file_type file = nullptr;  // without a file there is no sort table: byte behaviour
  uint32_t tbl_pos = 0;
  uint16_t code_page = 0;
  uint32_t tbl_flags = 0;
  uint32_t ndx_pos = 0, ndx_len = 0, ndx_rec_sz = 0;
  uint32_t unfilled = 0;
  uint32_t exp_pos = 0;
  int32_t exp_len = 0;
  uint32_t exp_rec_sz = 0, exp_kept = 0;
  uint32_t cnt_pos = 0;
  int32_t cnt_len = 0;
  uint32_t dir_words[2] = {0, 0};
  uint32_t first_page = 0, last_page = 0;
  uint32_t page_pos = 0, page_len = 0, page_rec_sz = 0, page_kept = 0;
  uint32_t ext_pos = 0, ext_len = 0, ext_rec_sz = 0, ext_kept = 0;
  // Optional copy of the whole file, owned by whoever set it; table reads then copy from it.
  // Its size bounds those reads.
  uint8_t const* mem_image = nullptr;
  uint32_t mem_image_sz = 0;
};

// One descriptor of the search index header as read (MDB_MdrFile.h): offset, size (bits for
// the bit-record tables), record size (bits where the table's records are bit fields),
// flags and the derived record count; extra keeps the values only some kinds carry (the
// feature group's third value, the two further values of the token tables, the Bloom
// filter's parameter, the label area's coding).
struct mdb_mdr_tbl_type {
  uint32_t ofs = 0;
  uint32_t sz = 0;
  uint32_t rec_sz = 0;
  uint32_t flags = 0;
  uint32_t cnt = 0;
  uint32_t extra[2] = {0, 0};
};

// A spell-find's memory of its last narrowing search over a big table: the key, its
// compare length and the 0-based range of records found. It lives in the index work area,
// so that two threads searching two indexes never see each other's positions.
struct mdb_mdr_name_cache_type {
  uint8_t valid = 0;
  char key[151] = {};
  uint32_t key_len = 0;
  int32_t first = 0;
  int32_t count = 0;
};

// What the feature spell-find (MDB_MdrFeatureFind.h) keeps between calls: the range of the
// last narrowing name search (key and its length in collation elements) and, per search
// mode, where the name range lies inside a group run or a feature-type run. Kept per index
// work area, so that searches on two work areas never share them.
struct MDB_mdr_feat_cache_type {
  mdb_mdr_name_cache_type name;
  struct Run_t {
    uint8_t valid = 0;
    int32_t key = 0;  // the group, or the type code
    int32_t range_first = 0, range_last = 0;
    int32_t position = 0;
    uint32_t count = 0;
  } group, subclass;
};

// Small blocks of the search index file kept by its work area, so that records and labels
// read one after another, or again, are copied from here instead of going through the
// host's file functions for every field. The blocks are filled through the host (and so
// through its page cache); they hold what the file holds and are emptied when the index
// opens and closes. Only used once the index is open (file set).
struct mdb_mdr_read_buf_type {
  static constexpr uint32_t kBlockSize = 512;
  static constexpr uint32_t kBlocks = 8;
  mdb_file_type file = nullptr;  // the file the blocks hold, nullptr: not in use
  uint32_t size = 0;             // that file's size
  uint32_t clock = 0;
  uint32_t last = 0, previous = 0;  // the blocks read last and before it
  // Block i: valid bytes from start (0 an empty block), the reader's clock when last read.
  uint32_t start[kBlocks] = {};
  uint32_t count[kBlocks] = {};
  uint32_t used[kBlocks] = {};
  uint8_t data[kBlocks][kBlockSize];
  // Regions of the file held whole in memory by a search that reads them often (which owns
  // the bytes and removes them, mdb_mdr_pin): reads within one are served from it without
  // the blocks. pin_count[i] 0: region i unused. Cleared when the index opens and closes.
  static constexpr uint32_t kPins = 2;
  uint8_t const* pin_data[kPins] = {};
  uint32_t pin_start[kPins] = {};
  uint32_t pin_count[kPins] = {};
  // A larger window of the file for names read in the order they lie in the label area (a
  // list reading each record's name after the one before): taken when a name starts where
  // the last name read ended (stream_next), filled from that name on through the host, so
  // that such a list costs one host read and one window's end per 4 KiB of names instead of
  // one per block. Its bytes are the file's (read by the index label reader alone,
  // MDB_MdrLabels.cpp); stream_count 0: empty. Emptied when the index opens and closes.
  static constexpr uint32_t kStreamSize = 4096;
  uint32_t stream_start = 0, stream_count = 0;
  uint32_t stream_next = 0xFFFFFFFFu;
  uint8_t stream[kStreamSize];
  // The same for the city and street records read in order with their names (a list reading
  // record after record): taken when a record starts where the last one read ended (rec_next)
  // or at the window's end, filled from that record on through the host, so that such a list
  // costs one host read and one window's end per 4 KiB of records instead of one per block.
  // 8 bytes after the window for the loads after a record's last field. rec_count 0: empty.
  // Emptied when the index opens and closes.
  static constexpr uint32_t kRecordWindowSize = 4096;
  uint32_t rec_start = 0, rec_count = 0;
  uint32_t rec_next = 0xFFFFFFFFu;
  uint8_t rec[kRecordWindowSize + 8];
};

// The byte layout of one table's records (cities or streets, MDB_MdrRecords.cpp), worked
// out from the table's flags and the widths and counts it depends on (key), so that a record
// is decoded by fixed loads from the bytes read. Rebuilt when any key value changes.
struct mdb_mdr_rec_layout_type {
  static constexpr uint32_t kFields = 10;
  uint32_t key[9] = {};
  uint64_t mask[kFields] = {};  // 0 for an absent field
  uint8_t start[kFields] = {};
  uint8_t size = 0;   // the bytes the fields cover
  uint8_t ready = 0;  // key and fields are set
  uint8_t bad = 0;    // a field wider than 8 bytes: the read fails
  uint32_t block = 0;  // the read block the last record came from
};

// What the index label reader (MDB_MdrLabels.cpp) decided about names under one set of
// values that do not depend on the name (the label options of the call, the label area's
// coding and the index's code page, key), so that a name read tests one kept flag: fast,
// a printable name may be widened straight from the read block. block: the read block the
// last name came from (the names of consecutive records mostly lie in order).
struct mdb_mdr_name_path_type {
  uint32_t options = 0, coding = 0;
  uint16_t code_page = 0;
  uint8_t ready = 0;  // the key and fast are set
  uint8_t fast = 0;
  uint32_t block = 0;
};

// The work area of an open search index; zeroed by MDB_init_mdr_work_area, filled by
// MDB_mdr_open (MDB_MdrFile.h). Record numbers of its tables are 1-based, 0 none.
struct MDB_mdr_work_area_type {
  char name[11] = {};
  char name2[11] = {};
  MDB_user_hndl_type_struct* host = nullptr;
  mdb_file_type file = nullptr;
  uint16_t code_page = 0, srt_id1 = 0, srt_id2 = 0;
  MDB_flist_info_type flist[5];  // feature list tables 1 to 5
  // The tables of the header, in its order.
  mdb_mdr_tbl_type map, city, pcode, street, lloc_ndx, feat_hdr, feat_grp, feat, feat_ndx, state, cntry;
  mdb_mdr_tbl_type lbl;  // extra[0]: the coding (0 plain, 1 Huffman)
  mdb_mdr_tbl_type huff, acc, ftype_ndx, ftype_list, city_lloc, state_lloc, cntry_lloc;
  mdb_mdr_tbl_type state_alpha, cntry_alpha, cntry_city, cntry_state, state_city, state_spl, cntry_spl;
  mdb_mdr_tbl_type prefix_tok, suffix_tok, feat_lbl;
  mdb_mdr_tbl_type pcode_fndr, pcode_fndr_blk, state_pcode_fndr, cntry_pcode_fndr;  // bit records
  mdb_mdr_tbl_type phone1, phone2, japan;
  uint32_t hdr_616 = 0;
  uint32_t delim_ofs = 0;  // the word delimiter string, 0 none
  mdb_mdr_tbl_type adr_fmt;
  uint32_t lloc2_end = 0;  // the count that ends the ranges of second country locality numbers
  mdb_mdr_tbl_type cntry_zone, lsurvey_dir;
  mdb_mdr_tbl_type lsurvey[5];  // survey states, townships, ranges, sections, objects
  void* bloom_img[3] = {nullptr, nullptr, nullptr};  // owned, loaded on demand
  char* bloom_delims = nullptr;                      // owned copy, NUL-terminated
  uint32_t bloom_delims_sz = 0;
  mdb_mdr_tbl_type bloom[3];  // extra[0]: the parameter
  mdb_mdr_tbl_type phone_ndx1, phone_ndx2, phone_area, japan_poi;
  uint8_t map_rnum_sz = 0;  // bytes of a map record number
  uint8_t lbl_sz = 0;       // bytes of an index label
  MDB_srt_wa_tag_type srt;
  // Set and owned by the caller: a copy of the whole sort file, the Huffman table buffer.
  uint8_t const* srt_image = nullptr;
  uint8_t* huff_buf = nullptr;
  // The work area of the map tile whose own labels are being read.
  void* cur_map = nullptr;
  uint8_t (*srch_prg_cb)(uint8_t, uint8_t, void*) = nullptr;
  void* srch_prg_ctx = nullptr;
  mdb_mdr_rec_layout_type city_layout, street_layout;  // MDB_MdrRecords.cpp
  mdb_mdr_name_path_type name_path;                    // MDB_MdrLabels.cpp
  mdb_mdr_name_cache_type city_cache;  // the city spell-find's, invalidated by open and close
  MDB_mdr_feat_cache_type feat_cache;
  // The feature spell-find's names and records of features it has read, kept while the index
  // is open (MDB_MdrFeatureFind.cpp; owned, allocated on first use, freed by close). Set
  // feat_names_off to read every name and record from the file instead.
  void* feat_names = nullptr;
  uint8_t feat_names_off = 0;
  // The feature spell-find's copy of the feature table in memory: every feature's record
  // fields and name, the group and feature-type lists and the small tables over them, in
  // file order (owned, built on the first feature search when it fits its bound, freed by
  // close, built again when the tables it copies change). Set feat_mirror_off to search
  // through the file (and the kept names and records above) instead.
  void* feat_mirror = nullptr;
  uint8_t feat_mirror_off = 0;
  // The street spell-find's bodies of the streets, kept while the index is open
  // (MDB_MdrStreetSpellFind.cpp; owned, built on first use, freed by close). Set
  // street_keys_off to 1 to search the street table in the file alone, to 2 to keep the
  // bodies of every k-th street only.
  void* street_keys = nullptr;
  uint8_t street_keys_off = 0;
  // Filled by the reads of a const work area as well.
  mutable mdb_mdr_read_buf_type read_buf;
};

// The work area of an open traffic file (MDB_TrfFile.h); it owns the map table (malloc'd).
struct TRF_wa_type {
  mdb_file_type file = nullptr;
  uint16_t version = 0;
  uint32_t location_data_offset = 0, location_data_size = 0;
  uint32_t label_data_offset = 0, label_data_size = 0;
  uint32_t info_data_offset = 0, info_data_size = 0;
  uint32_t country_table_offset = 0;
  uint16_t country_record_size = 0;
  uint16_t country_count = 0;
  uint32_t map_table_offset = 0;
  uint16_t map_record_size = 0;
  uint16_t map_count = 0;
  uint16_t header_word_39 = 0;
  uint8_t coordinate_bits = 0;
  uint8_t record_bits = 0;
  uint32_t flags = 0;
  uint8_t* map_table = nullptr;
  // The lock slot: a user that searches the map table puts map_table here for the time of
  // its search and empties it again (the traffic trimmer's map-info reader).
  uint8_t* map_table_lock = nullptr;
};

// The routing view of one open tile: its graph file state and the tile values the graph
// readers stamp or apply (MDB_RoadGraph.h).
struct MDB_rte_nod_wa_type {
  char map_name[11] = {};
  MDB_user_hndl_type_struct* user_hndl = nullptr;
  MDB_nod_wa_type nod;
  uint32_t map_id = 0;
  MDB_bbox_type map_bbox{};
  uint16_t series_id = 0, family_id = 0;
  uint8_t rsltn_bits = 0;   // node positions are rounded to it when 1 to 23
  uint8_t wa_flags = 0;     // bit 1: the work area opened the graph file and closes it
  uint8_t min_truck_lvl = 0;
};

// One candidate map of a route request, filled by the client's map enumeration.
struct MDB_rte_map_info_type {
  uint8_t is_base = 0;    // a base map (coarse coverage)
  uint8_t priority = 0;   // higher first
  uint16_t product_id = 0;
  uint32_t map_id = 0;
  MDB_user_hndl_type_struct* user_hndl = nullptr;  // host handle for opening the map
  uint32_t map_flags = 0;  // bit 14: routable
  uint16_t release = 0;
  uint16_t family_id = 0;
  MDB_bbox_type bbox{};
  scposn_type const* sort_posn = nullptr;   // position the ordering tests (start or goal)
  uint16_t const* sort_product = nullptr;  // product to prefer (the start map's, for the goal)
  uint8_t preferred = 0;  // the client's predicate marked it
  char file_name[55] = {};
};
static_assert(sizeof(MDB_rte_map_info_type) == 112, "a candidate map record is 112 bytes");

// Where the point-type index search of the current region stands (MDB_PointTypeIndex.h):
// the current record (0 before the first) and the last of its run, the position in the
// filter's elements, the type sought, the current record's subtype and the element's mask.
struct MDB_pti_sws_type {
  uint32_t current = 0;
  uint32_t run_end = 0;
  uint32_t filter_pos = 0;
  uint16_t type = 0;
  uint8_t subtype = 0;
  uint32_t subtype_mask = 0;
};

// The work area of one open tile.
// Where the label sub-file's table of natural-guidance prepositions lies (MDB_Landmarks.h):
// offset and length in bytes, record width in bits, format word of its field widths and the
// base of its entry lists. Length 0: the map has none.
struct MDB_rte_ng_prep_tbl_type {
  mdb_file_type file = nullptr;
  uint32_t ofs = 0, len = 0;
  uint32_t rec_bits = 0;
  uint32_t fmt = 0;
  uint32_t list_base = 0;
};

struct MDB_work_area_tag_type {
  // Identity.
  char map_name[11];
  char srt_name[11];
  MDB_user_hndl_type_struct* host;
  uint32_t map_id;
  MDB_bbox_type bounds;

  // Tile index (TRE).
  mdb_file_type tre_file;
  uint16_t tre_hdr_len;
  uint32_t subdiv_ofs;
  uint16_t subdiv_cnt;
  uint16_t inherited_lvls;
  uint16_t lvl_first_subdiv[9];
  uint8_t lvl_bits[9];
  uint8_t lvl_use_bits[9];
  uint8_t min_lvl, max_lvl;
  uint16_t map_family;
  uint16_t ext_ofs_rec_sz;
  uint16_t ext_ofs_last;
  uint16_t ext_ofs_first_subdiv;
  uint32_t ext_ofs_ofs;
  uint32_t ext_ofs_flags;
  uint16_t disp_prio;
  uint8_t disp_class;
  uint32_t disp_flags;
  uint64_t tre_hdr_285;
  MDB_flist_info_type line_types, area_types, point_types;
  MDB_flist_info_type ext_line_types, ext_area_types, ext_point_types;
  uint8_t line_types_flags, area_types_flags, point_types_flags;
  uint8_t tre_hdr_206;
  uint32_t map_rev;
  uint16_t tre_hdr_211;
  uint32_t tre_hdr_273, tre_hdr_281, tre_hdr_277;
  int32_t tre_hdr_ofs;
  mdb_tre_tbl_type tre_tbl_a, tre_tbl_b;

  // Geometry (RGN).
  mdb_file_type rgn_file;
  uint32_t rgn_data_ofs, rgn_data_sz;
  uint32_t ext_area_blk[7], ext_line_blk[7], ext_point_blk[7];
  uint32_t rgn_flags;
  uint32_t huff_tbl_ofs, huff_tbl_sz;
  void* dcd_buf[4];
  uint8_t dcd_buf_used[4];
  mdb_rgn_ext_hdr_type rgn_ext;
  MDB_huffman_tbl_type huff_tbl[2];
  uint32_t rgn_cache_cnt[4];
  int32_t rgn_hdr_ofs;

  // Labels (LBL).
  mdb_file_type lbl_file;
  uint8_t poi_ofs_mult, lbl_ofs_mult, lbl_coding, lbl_flags;
  uint16_t code_page;
  uint32_t lbl_data_ofs, lbl_data_sz;
  mdb_lbl_rec_type lbl_recs[kMdbLblRecCount];
  // The label decoder's blocks (std::malloc, freed when the tile closes): [0] the word
  // dictionary, [1] the group table of lbl_huff_tbl (mdb_huffman_make_groups), [2] the label
  // reads' copies of the file pages they used last (MDB_Labels.cpp).
  void* lbl_buf[3];
  // Table 0 of the RGN table list as the label decoder described it over decoding slot 0;
  // data null for none. Cleared with the slot.
  MDB_huffman_tbl_type lbl_huff_tbl;
  int32_t lbl_hdr_ofs;

  // Road network (NET).
  mdb_file_type net_file, net_file2;
  mdb_net_hdr_type net;
  void* net_buf;
  int32_t net_hdr_ofs;

  MDB_nod_wa_type nod;
  MDB_srt_wa_tag_type srt;
  MDB_dem_wa_type dem;
  int32_t dem_hdr_ofs;

  // Query state.
  uint8_t cur_lvl;
  MDB_bbox_type srch_bbox;
  MDB_bbox_type excl_bbox;
  // The fields that the area walk's common step tests on every call that the walk still stands
  // where it stopped (MDB_KeptAreas.cpp), beside the boxes so that a few wide comparisons
  // cover them: the key of what the calling threads keep of this tile's decoded extended
  // areas (MDB_KeptAreas.h: given on first use, never the same for two openings; 0 none yet; a
  // copy of the work area starts without), the loaded subdivision and the subdivision of its
  // loaded section table (below, with the current subdivision), whether its extended-type
  // location record is loaded, the building-height filter; the last two bytes always zero.
  uint64_t kept_areas_id = 0;
  uint16_t rgn_num;
  uint16_t sect_rgn;
  uint8_t xloc_loaded;
  uint8_t bldg_fltr_on;
  uint8_t walk_pad[2] = {};
  mpl::Filter_t const* active_filter;
  mpl::Filter_t point_filter{mpl::Filter_t::Exclusive};
  mpl::Filter_t line_filter{mpl::Filter_t::Exclusive};
  mpl::Filter_t area_filter{mpl::Filter_t::Exclusive};
  uint32_t lvl_rgn[9];
  // The walks' locations; the area walk's (area_lctn) stands below, after its section's
  // cursor.
  uint32_t pnt_lctn, line_lctn;
  uint32_t rgn_fltr_mask;
  uint32_t bldg_min_hgt;
  uint16_t cur_subdiv;
  uint32_t sect_cursor[4];
  uint16_t rdr_state;
  // The map's function flags: bits that switch special point types on; nothing sets them.
  uint32_t func_flags;

  // The current subdivision of the feature readers (its number, rgn_num, stands above).
  uint8_t rgn_lvl, rgn_bits;
  uint32_t rgn_off;
  uint16_t rgn_len;
  uint8_t rgn_kinds, rgn_last;
  uint16_t rgn_child;
  int32_t rgn_lat, rgn_lon;
  MDB_bbox_type rgn_bbox;
  uint8_t refn_bits;
  // Its section table (of subdivision sect_rgn, above) and the cursors of the sections and of
  // the refinement data.
  MDB_finfo_type pnt_sect, ipnt_sect, line_sect, area_sect;
  uint16_t rref_start, rref_len;
  MDB_finfo_type xarea_sect;
  // The area walk's location, right after the cursor of the extended-area section, so that
  // the kept walk's common step (MDB_KeptAreas.cpp) tests and writes both as one 16-byte
  // image.
  uint32_t area_lctn;
  MDB_finfo_type xline_sect, xpnt_sect;
  MDB_finfo_type xarea_refn, xline_refn, xpnt_refn, area_refn, line_refn, pnt_refn;
  // The extended-point reader: ordinary records read since its cursor was rewound (they
  // number the refinement entries) and the state of a link point list being walked.
  uint32_t xpnt_count;
  uint8_t lpl_active;
  uint32_t lpl_len, lpl_cnt;
  // Its extended-type location record (loaded: xloc_loaded, above).
  mdb_xloc_type xloc;
  // The size of the RGN file, taken when a section table is first loaded (0: not yet).
  uint32_t rgn_file_sz;
  // The road-reference reading state of the line reader (MDB_Lines.h): its subdivision
  // (0: none), the current group and reference, positions relative to the subdivision data.
  uint16_t rref_rgn;
  uint32_t rref_base, rref_count, rref_next, rref_start_pos, rref_pos;
  uint16_t rref_n1, rref_n10, rref_n2;
  // The index within the group and the group number are 16-bit: a group holds up to 3,072
  // references and a 64 KB section many more than 256 groups.
  uint8_t rref_lo, rref_hi;
  uint16_t rref_ndx, rref_grp;
  uint8_t (*srch_prg_cb)(uint8_t, uint8_t, void*);
  void* srch_prg_ctx;
  uint8_t cb_block[32];
  MDB_flist_cache_type area_flist, line_flist, pnt_flist;
  // The tile's subdivision records as mdb_get_rlrec decoded them, one slot per subdivision,
  // allocated on first use and freed when the tile closes (null: none yet). A copy of the
  // work area starts without it.
  mdb_subdiv_recs_type* subdiv_recs = nullptr;
  // The boxes of the road-reference lines the line walk has decoded, by location and read
  // request (MDB_Lines.cpp), so that a later walk passes over a line whose box misses the
  // search box without decoding its geometry again; freed with the subdivision records. A
  // copy of the work area starts without it.
  mdb_line_boxes_type* line_boxes = nullptr;
  // The tile's point-type index in the point records' sub-file: start, size in bytes (0:
  // none), record size and field-width word; and its search state. A region's range of
  // index records comes with its auxiliary location record (xloc.pti_ofs, xloc.pti_len).
  uint32_t pti_start = 0, pti_size = 0;
  uint16_t pti_rec_sz = 0, pti_widths = 0;
  MDB_pti_sws_type pti_sws;
  // The graph drawing cursor of the second network format: the node block (by table
  // index), the link index within it and the line index within the link of the road line
  // being read (MDB_LinkGeometry.h).
  uint32_t draw_blk = 0xFFFFFFFF;
  uint8_t draw_lnk = 0xFF;
  uint8_t draw_line = 0;
  // The adjacency-count scratch table of the link geometry reader: 255 entries, allocated
  // on first use and freed with the work area (a copy starts without).
  uint16_t* adj_cnt_buf = nullptr;
  // The link point-of-interest group being walked (MDB_LinkPois.h): the item number of its
  // first point, the group word, the current point, the next and the first type byte (0
  // when the group is finished), the next point block, the record's end, the fixed delta
  // signs (+1, -1, 0 none) and the current point's segment number; and the position stream
  // after the type bytes (mdb_fetch_aux_pnt_huff_frmt2): its first byte, the bits taken
  // from it and the extra shift of its deltas.
  uint16_t lpl_ndx = 0;
  uint32_t lpl_word = 0;
  scposn_type lpl_posn{};
  uint32_t lpl_type_pos = 0, lpl_types_at = 0, lpl_bits = 0, lpl_blk_pos = 0;
  uint8_t lpl_count = 0;
  uint32_t lpl_end = 0;
  int16_t lpl_sign1 = 0, lpl_sign2 = 0;
  uint16_t lpl_seg = 0;
  uint32_t lpl_base = 0;
  uint8_t lpl_shift = 0;
  // The natural-guidance preposition table of the label sub-file (none: length 0).
  MDB_rte_ng_prep_tbl_type ng_prep;
};

// Work areas.
MDB_work_area_tag_type* MDB_create_work_area(MDB_work_area_tag_type* area);
void MDB_init_work_area(MDB_work_area_tag_type* area);
// Frees the decoded subdivision records of a work area (MDB_Geometry.cpp decodes them) and
// the link geometry reader's scratch table.
void mdb_free_subdiv_recs(MDB_work_area_tag_type* area);
// Frees the line walk's remembered line boxes (MDB_Lines.cpp).
void mdb_free_line_boxes(MDB_work_area_tag_type* area);
void MDB_copy_work_area(MDB_work_area_tag_type* dst, MDB_work_area_tag_type const* src);
void MDB_destroy_work_area(MDB_work_area_tag_type* area);

void MDB_init_flist_cache(MDB_flist_cache_type* cache);
void mdb_cleanup_flist_cache(MDB_flist_cache_type* cache);
void MDB_init_node_work_area(MDB_nod_wa_type* nod);
void MDB_copy_node_work_area(MDB_nod_wa_type* dst, MDB_nod_wa_type const* src);
void MDB_init_dem_work_area(MDB_dem_wa_type* dem);
void MDB_init_srt_work_area(MDB_srt_wa_tag_type* srt);
void MDB_init_mdr_work_area(MDB_mdr_work_area_type* mdr);
void TRF_init_work_area(TRF_wa_type* trf);
MDB_rte_nod_wa_type* MDB_create_rte_nod_wa(MDB_rte_nod_wa_type* wa);
void MDB_destroy_rte_nod_wa(MDB_rte_nod_wa_type* wa);
void MDB_init_rte_map_info(MDB_rte_map_info_type* info);
MDB_rte_map_info_type* MDB_create_rte_map_info(MDB_rte_map_info_type* info);
void MDB_copy_rte_map_info(MDB_rte_map_info_type* dst, MDB_rte_map_info_type const* src);
void MDB_destroy_rte_map_info(MDB_rte_map_info_type* info);

// The engine assertion: nothing when the condition holds; otherwise, in a release build,
// mpl::MdbException_t with code 1 and "Assertion failed", else base::except::Assert_t, both
// carrying the given source position. The second form takes the release decision from the
// caller (the first asks the application metadata).
void MDB_utl_assert_impl(bool condition, char const* source_file, unsigned line);
void mdb_utl_assert_for_build(bool condition, char const* source_file, unsigned line, bool release);

// Fixed-block heap over caller memory.
struct mdb_blk_heap_wa_type {
  uint8_t* mem = nullptr;
  uint32_t mem_sz = 0;
  uint32_t blk_sz = 0;
  uint32_t free_cnt = 0;
  uint32_t blk_cnt = 0;
  uint32_t bitmap_blks = 0;
  uint32_t low_water = 0;
  uint32_t first_free = 0;
  // First block never handed out (0: none): blocks from here to the end are free but not yet
  // in the free list, so that a large heap is ready at once; they are taken in ascending
  // order once the free list is empty, as the eager list would give them.
  uint32_t untouched = 0;
};

unsigned mdb_create_blk_heap(mdb_blk_heap_wa_type* heap, void* memory, uint32_t size, uint32_t block_size);
void* mdb_blk_heap_alloc(mdb_blk_heap_wa_type* heap);
void mdb_blk_heap_free(mdb_blk_heap_wa_type* heap, void* block);
// Whether the block of this index is handed out (the bitmap's own blocks count as handed out).
bool mdb_blk_heap_block_in_use(mdb_blk_heap_wa_type const* heap, uint32_t index);
unsigned mdb_resize_heap(mdb_blk_heap_wa_type* heap, uint32_t new_size);

// Features this build leaves out: fixed results, no effect.
struct MDB_chinese_match_type {
  uint32_t cnt = 0;
};
MDB_chinese_match_type MDB_match_chinese(wchar_t const* text, wchar_t const* pattern);
unsigned MDB_htfv3_open_wa(void* wa);
void MDB_htfv3_close_wa(void* wa);
void MDB_htfv3_init_wa(void* wa);
unsigned MDB_sqlitehtf_open_wa(void* wa);
unsigned MDB_sqlitehtf_close_wa(void* wa);
void MDB_sqlitehtf_init_wa(void* wa);
unsigned rte_SQLITEHTF_apply_htf_speeds_to_adjs(void* wa);
unsigned rte_htfv3_apply_htf_speeds_to_adjs(void* wa);
unsigned rte_update_speed_correction_cache(void* wa);
unsigned rte_apply_speed_corrections(void* wa);
unsigned rte_apply_ssid_speed_correction(void* wa);
unsigned rte_apply_lnk_speed_correction(void* wa);
unsigned MDB_count_speed_limit_corrections(void* wa);
unsigned MDB_read_ssid_speed_limit_corrections(void* wa);
unsigned MDB_read_lnk_speed_limit_corrections(void* wa);
unsigned MDB_init_speed_correction_wa(void* wa);
unsigned MDB_close_speed_correction_wa(void* wa);
int mdb_compare_ssid_speed_corrections(void const* a, void const* b);
int mdb_compare_lnk_speed_corrections(void const* a, void const* b);

MDB_bbox_type MDB_get_invalid_bbox();
// The 25 line types that are roads.
uint16_t const* MDB_get_rd_line_typs();
