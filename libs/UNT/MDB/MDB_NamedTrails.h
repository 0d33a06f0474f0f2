// Named trails across the registered class-13 databases of the calling thread: trails near a
// position in a box, by name, by road-network link, a trail's information, icon, box, links
// and segments. A trail key holds the database's slot in bits 24 to 31 and the trail's id in
// bits 0 to 23. The work area borrows the registry files' connections and never closes them.
#pragma once

#include <cstdint>
#include <string>

#include "MDB_Coordinates.h"
#include "MDB_Frame.h"
#include "MDB_Sql.h"

constexpr uint32_t kMdbNamedTrailSlots = 64;
constexpr uint32_t kMdbNamedTrailClass = 13;

struct MDB_named_trail_wa_type {
  struct Slot_t {
    SQL_dbhndl_struct* db = nullptr;
    uint32_t index = 0;
  } slots[kMdbNamedTrailSlots];
  uint8_t count = 0;
};

struct MDB_trail_type {
  uint32_t id = 0;
  uint32_t difficulty = 0;
  uint32_t colour = 0;
  uint32_t name_length = 0;
  uint32_t description_length = 0;
  char name[151] = {};
  char description[302] = {};
};

struct MDB_trail_seg_type {
  uint32_t map_id = 0, link_id = 0, trail_id = 0, org_node_id = 0, dst_node_id = 0;
  int32_t org_lat = 0, org_lon = 0, dst_lat = 0, dst_lon = 0;
};

struct MDB_trail_link_type {
  uint32_t map_id = 0, link_id = 0, org_node_id = 0, dst_node_id = 0;
};

unsigned MDB_init_named_trail(MDB_named_trail_wa_type* wa);
unsigned MDB_close_named_trail(MDB_named_trail_wa_type* wa);
bool MDB_named_trail_is_open(MDB_named_trail_wa_type const* wa);
unsigned MDB_find_named_trail_ids(MDB_named_trail_wa_type* wa, MDB_bbox_type const* box, scposn_type const* position,
                                  uint32_t* keys, uint32_t max, uint32_t* count);
// Trails whose name matches a LIKE pattern whose escape character is '\' (see
// mdb_trail_name_pattern for the pattern of a user's text).
unsigned MDB_find_trails_by_name(MDB_named_trail_wa_type* wa, char const* pattern, uint32_t* keys, uint32_t max,
                                 uint32_t* count);
unsigned MDB_find_trails_by_link(MDB_named_trail_wa_type* wa, uint32_t map_id, uint32_t link_id, uint32_t org_node_id,
                                 uint32_t dst_node_id, uint32_t* keys, uint32_t max, uint32_t* count);
unsigned MDB_find_trail_adjs(MDB_named_trail_wa_type* wa, MDB_bbox_type const* box, uint32_t key,
                             MDB_trail_link_type* links, uint32_t max, uint32_t* count);
unsigned MDB_get_trail_info(MDB_named_trail_wa_type* wa, uint32_t key, MDB_trail_type* info);
unsigned MDB_get_trail_icon(MDB_named_trail_wa_type* wa, uint32_t key, void* buffer, uint32_t size,
                            uint32_t* icon_length);
unsigned MDB_get_trail_bbox(MDB_named_trail_wa_type* wa, uint32_t key, MDB_bbox_type* box);
unsigned MDB_iterate_trail_segs(MDB_named_trail_wa_type* wa, uint32_t key,
                                bool (*callback)(void* user, MDB_trail_seg_type const* seg), void* user,
                                MDB_bbox_type const* box);
// UTF-8 aware copy of at most size - 1 bytes on a character boundary: the source's length.
// A size of 0 is a broken precondition; a continuation byte where a character starts counts
// as a character of its own.
uint32_t copy_sql_string(char* destination, uint32_t size, char const* source);
// The pattern that finds a user's text as a substring of trail names, literally: '%', '_' and
// '\' in the text are escaped, so that they match only themselves.
std::string mdb_trail_name_pattern(std::string const& text);
