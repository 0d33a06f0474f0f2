// The transit data file of a map product: its header, the work area filled from it, the map
// table that ties the file to the tiles it serves, and the packed records of stops, accesses
// (station entrances), strands (the stop sequences of a line's trips), lines, transit
// systems, companies and labels. The host opens the file and sets the work area's handle;
// every read goes through the host port. Records are read with the bit buffer over a refill
// routine that never reads past the file's end.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"

// The header as stored: at most 182 bytes are read, the rest reads as 0.
struct mdb_pckd_mmr_hdr_tag_type {
  static constexpr uint32_t kMaxBytes = 182;
  uint16_t length = 0;
  uint8_t bytes[kMaxBytes] = {};
};

// One map table record (at most its first 20 bytes are read).
struct _MDB_multi_map_table_type {
  uint32_t mapId = 0;
  uint32_t mapStopOffset = 0, mapStopSize = 0;      // inside the stop section
  uint32_t mapAccessOffset = 0, mapAccessSize = 0;  // inside the access section
};

// The open transit file: every header field but the tag, version, dates and part number,
// the map table's count and its first four records. Zeroed when closed.
struct _MDB_multi_nod_wa_type {
  mdb_file_type file = nullptr;  // set by the host before the open
  uint32_t fileSize = 0;
  uint16_t headerLength = 0;
  uint8_t productBytes[2] = {};
  uint8_t labelMask = 0;
  uint32_t headerWord36 = 0;
  MDB_bbox_type bounds{};
  uint32_t section56Offset = 0, section56Size = 0;
  uint16_t section56Word = 0;
  uint32_t lineOffset = 0, lineSize = 0;
  uint16_t stopLayout = 0;
  uint32_t stopOffset = 0, stopSize = 0;
  uint16_t stopRecordSize = 0;
  uint16_t accessLayout = 0;
  uint32_t accessOffset = 0, accessSize = 0;
  uint16_t accessRecordSize = 0;
  uint16_t strandLayout = 0;
  uint32_t strandOffset = 0, strandSize = 0;
  uint32_t scheduleOffset = 0, scheduleSize = 0;
  uint16_t segmentLayout = 0;
  uint32_t fwdSegmentOffset = 0, fwdSegmentSize = 0;
  uint16_t fwdSegmentUnit = 0;
  uint32_t mapTableOffset = 0, mapTableSize = 0;
  uint16_t mapTableRecordSize = 0;
  uint16_t nameLayout = 0;
  uint16_t headerWord140 = 0;
  uint32_t labelOffset = 0, labelSize = 0;
  uint16_t layoutWord150 = 0;
  uint32_t revSegmentOffset = 0, revSegmentSize = 0;  // size 0: the file has no reverse lists
  uint16_t revSegmentUnit = 0;
  uint16_t systemRefLayout = 0;
  uint32_t companyOffset = 0, companySize = 0;
  uint16_t companyRefLayout = 0;
  uint32_t systemOffset = 0, systemSize = 0;
  uint32_t mapTableCount = 0;
  _MDB_multi_map_table_type mapTableCache[4] = {};
  // Decoded records of this file kept by a search in memory it lends (MDB_TransitRecordCache.h);
  // null: every record is read from the file. Cleared by the close.
  struct MDB_multi_record_cache_type* recordCache = nullptr;
};


// What the part-number query reports of a header.
struct MDB_multi_part_num_type {
  uint8_t tag[10] = {};
  uint16_t version = 0;
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char partNumber[13] = {};  // 12 bytes and a terminating 0
  uint8_t productBytes[2] = {};
};

struct _MDB_multi_stop_node_type {
  uint32_t stopId = 0;
  uint32_t mapId = 0;
  int32_t lat = 0, lon = 0;
  uint32_t poiKey = 0;
  uint32_t fwdSegmentOffset = 0xFFFFFFFFu;  // inside the forward lists; all ones: none
  uint32_t revSegmentOffset = 0xFFFFFFFFu;  // inside the reverse lists; all ones: none
};

struct RTE_multi_access_node_type {
  uint32_t accessId = 0;  // 1-based within its map's access range
  uint32_t mapId = 0;
  uint16_t accessFlags = 0;
  int32_t lat = 0, lon = 0;
  uint32_t accessCost = 0;
  uint32_t stopOffset = 0xFFFFFFFFu;  // inside the stop section; all ones: no stop
  uint32_t accessExtra = 0;
};

struct RTE_multi_strand_type {
  static constexpr uint32_t kMaxStops = 256;
  uint32_t strandId = 0;
  uint32_t lineId = 0;
  uint16_t stopCount = 0;
  uint32_t stops[kMaxStops] = {};  // stop offsets inside the stop section
};

// A name: a label reference and its language. Unused: reference all ones, language 0.
struct MDB_multi_name_type {
  uint32_t label = 0xFFFFFFFFu;
  uint8_t language = 0;
};

struct MDB_multi_line_info_type {
  uint32_t lineId = 0;
  uint8_t lineType = 0;
  uint8_t lineFlags = 0;
  uint8_t colour[3] = {};
  MDB_multi_name_type names[4];
  MDB_multi_name_type shortName;
  uint32_t systemRef = 0xFFFFFFFFu;
  uint32_t companyRef = 0xFFFFFFFFu;
};

struct MDB_multi_system_info_type {
  uint8_t systemFlags = 0;
  MDB_multi_name_type names[4];
  uint32_t extraRef = 0xFFFFFFFFu;
};

struct MDB_multi_company_info_type {
  uint8_t companyFlags = 0;
  MDB_multi_name_type names[4];
  MDB_multi_name_type moreNames[4];
};

// The refill context of a bit buffer over the transit file.
struct mdb_mmr_bitbuf_user_type {
  static constexpr uint32_t kWindow = 256;
  mdb_file_type file = nullptr;
  uint32_t fileSize = 0;
  MDB_multi_record_cache_type* cache = nullptr;  // the work area's: refills from its windows
  uint8_t buf[kWindow];  // filled before it is read: not cleared for every record
};

// A record read field by field, each a little-endian integer of whole bytes, over a bit
// buffer that refills from the transit file; `bytes` counts what the record took. When the
// work area has a record cache, the fields come straight from its window of the file's bytes
// while they last; the bit buffer takes over from the record's start when they do not.
struct mdb_mmr_record_reader {
  mdb_mmr_bitbuf_user_type user;
  mdb_fbitbuf_tag_type fb;
  uint32_t bytes = 0;

  // 1 for a position at or past the file's end.
  unsigned Start(_MDB_multi_nod_wa_type const* wa, uint64_t at);
  unsigned Get(uint32_t width, uint32_t* value);
  unsigned GetVarSize(uint32_t* value);
  // The bit buffer at the reader's position, for the decoders that read from one; every read
  // of the record after this goes through it.
  unsigned Bits(mdb_fbitbuf_tag_type** out);

 private:
  unsigned Take(uint32_t width, uint32_t* value);
  unsigned OpenBits();
  _MDB_multi_nod_wa_type const* wa_ = nullptr;
  uint32_t start_ = 0;
  uint32_t consumed_ = 0;  // bytes taken from the record's start
  uint8_t const* direct_ = nullptr;
  uint32_t directLeft_ = 0;
  bool bits_ = false;  // fb is in use, at start_ + consumed_
};

unsigned MDB_open_multimodal_wa(_MDB_multi_nod_wa_type* wa);
// Closes an open handle and zeroes the work area; always 0.
unsigned MDB_close_multimodal_wa(_MDB_multi_nod_wa_type* wa);
unsigned mdb_mmr_read_pckd_hdr(mdb_file_type file, mdb_pckd_mmr_hdr_tag_type* header);
unsigned mdb_mmr_read_pckd_map_table(mdb_file_type file, uint32_t offset, _MDB_multi_map_table_type* record);
unsigned mdb_mmr_read_map_tables(mdb_file_type file, mdb_pckd_mmr_hdr_tag_type const* header, _MDB_multi_nod_wa_type* wa);
// 3 for an index at or above the count; 0-3 from the cache, others from the file.
unsigned MDB_get_multimodal_map_info(_MDB_multi_nod_wa_type const* wa, _MDB_multi_map_table_type* record, uint32_t index);
unsigned MDB_is_multi_rte_map(_MDB_multi_nod_wa_type const* wa, uint32_t map_id, uint8_t* found);
unsigned MDB_get_multimodal_part_num(mdb_file_type file, MDB_multi_part_num_type* record);

void mdb_mmr_init_bitbuf_user_hndl(_MDB_multi_nod_wa_type const* wa, mdb_mmr_bitbuf_user_type* user);
unsigned mdb_mmr_rebuffer(mdb_fbitbuf_tag_type* fb);

unsigned read_mmr_stop_record(mdb_fbitbuf_tag_type* fb, uint16_t layout, _MDB_multi_stop_node_type* stop,
                              uint32_t* fwd_index, uint32_t* rev_index);
unsigned read_mmr_access_record(mdb_fbitbuf_tag_type* fb, uint16_t layout, RTE_multi_access_node_type* access,
                                uint32_t* stop_index);

// The map id argument is not used: the owning map comes from the map table.
unsigned RTE_get_stop_info(_MDB_multi_nod_wa_type const* wa, uint32_t stop_id, uint32_t map_id,
                           _MDB_multi_stop_node_type* stop);
unsigned RTE_get_stop_info_by_offset(_MDB_multi_nod_wa_type const* wa, uint32_t offset, _MDB_multi_stop_node_type* stop);
unsigned RTE_get_stop_info_by_poi(_MDB_multi_nod_wa_type const* wa, uint32_t poi_key, uint32_t map_id,
                                  _MDB_multi_stop_node_type* stop);
unsigned RTE_get_access_info(_MDB_multi_nod_wa_type const* wa, uint32_t access_id, uint32_t map_id,
                             RTE_multi_access_node_type* access);
unsigned rte_get_access_info_by_offset(_MDB_multi_nod_wa_type const* wa, uint32_t offset, RTE_multi_access_node_type* access);
// next (optional) receives the id of the strand record that follows.
unsigned RTE_get_strand_info(uint32_t strand_id, _MDB_multi_nod_wa_type const* wa, RTE_multi_strand_type* strand,
                             uint32_t* next);
// The line of a strand, without its stop list.
unsigned rte_get_strand_line(uint32_t strand_id, _MDB_multi_nod_wa_type const* wa, uint32_t* line_id);
unsigned MDB_get_multi_line_info(uint32_t line_id, _MDB_multi_nod_wa_type const* wa, MDB_multi_line_info_type* line);
unsigned MDB_get_multi_system_info(uint32_t ref, _MDB_multi_nod_wa_type const* wa, MDB_multi_system_info_type* system);
unsigned MDB_get_multi_company_info(uint32_t ref, _MDB_multi_nod_wa_type const* wa, MDB_multi_company_info_type* company);
// Zero-fills the buffer and reads the label into it (no terminator beyond the zero fill);
// 2 when the label is longer than the room.
unsigned MDB_get_multi_lbl(uint32_t ref, _MDB_multi_nod_wa_type const* wa, uint8_t* buffer, uint32_t room);

// The straight distance in metres between two positions, the longitude difference scaled by
// the cosine (fixed point, 2^31 = 1): the octagonal estimate used throughout transit routing.
uint32_t rte_multi_straight_distance(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2, uint32_t cosine);
