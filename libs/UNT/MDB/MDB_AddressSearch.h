// The address search within one map tile: the road positions of a house number (as typed)
// on a street, optionally inside a city, state or country and a postal code. The street's
// links come from the tile's street-sorted link list (or from a list the caller gives); each
// candidate number of their address data is rated by a 32-bit key (lower is better), the
// best are kept in the caller's list ordered by key, and each kept result is placed on the
// road by interpolating its number along the address segment.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_HouseNumbers.h"
#include "MDB_Intersections.h"

struct MDB_work_area_tag_type;
struct MDB_uline_type;
namespace Mdb {
class AddressLinkCache;
}

// The link-cache hook of a search: state 0 files and filters links through the cache; a
// second byte of 0 with an explicit link list asks for both passes.
struct MDB_adr_lnk_cache_hook_type {
  uint8_t state = 0;
  uint8_t second = 0;
  Mdb::AddressLinkCache* cache = nullptr;
};

// The address asked for.
struct MDB_dsrd_adr_type {
  char const* nmbr = nullptr;      // the house number as typed
  uint32_t street = 0xFFFFFFFF;    // the street's label, all ones for an explicit link list
  MDB_csc_type const* cscs = nullptr;
  uint32_t csc_cnt = 0;
  uint32_t pcode = 0xFFFFFFFF;     // the postal-code index, all ones none
  uint32_t const* lnks = nullptr;  // bits 0-23 link, bits 29-31 the link's name slot
  uint32_t lnk_cnt = 0;
  uint8_t exact = 0;               // prefer links with exactly the street's name
  MDB_adr_lnk_cache_hook_type* cache = nullptr;
};

// The search's decoded copy: the number's interpretations and whether the current link has
// exactly the street's name.
struct dsrd_adr_type {
  MDB_dsrd_adr_type const* dsrd = nullptr;
  mdb_adr_fmt_nmbr_type nmbrs[4];
  uint8_t nmbr_cnt = 0;
  uint8_t exact_lnk = 0;
};

// One found address. number -1 marks an empty slot.
struct MDB_ainfo_type {
  int32_t nmbr = -1;
  uint32_t street = 0;
  uint32_t city = 0;
  uint16_t state = 0, country = 0;
  uint32_t xcity[7] = {0, 0, 0, 0, 0, 0, 0};  // bits 0-29 city, 30-31 the list's kind; all ones none
  uint32_t pcode = 0;
  scposn_type posn;  // while searching, the low 16 bits of the longitude hold the segment
  int32_t first = 0, last = 0;
  uint32_t lnk = 0;
  int32_t ofs = 0;  // along the segment; a point address's index
  uint16_t seg = 0;
  uint8_t slot = 0;
  uint8_t sub_rng = 0;
  uint8_t side = 0;
  uint8_t parity = 0;
  uint8_t fmt = 0;  // low 5 bits 17: a point address
  uint32_t key = 0x7FFFFFFF;
  int32_t pnt_lbl = 0;
  uint8_t pnt_detail[8] = {};
};

// Key bits: set when the result falls short in that respect.
enum : uint32_t {
  MDB_ADR_KEY_NOT_POINT = 1u << 30,
  MDB_ADR_KEY_PCODE = 1u << 29,
  MDB_ADR_KEY_CSC = 1u << 28,
  MDB_ADR_KEY_INEXACT = 1u << 27,
  MDB_ADR_KEY_FORMAT = 1u << 26,
  MDB_ADR_KEY_NAME = 1u << 25,
  MDB_ADR_KEY_CLASS = 1u << 24,
  MDB_ADR_KEY_NONE = 0x7FFFFFFF,  // an empty slot
};

// Clears count results: zeros, number -1, key 0x7FFFFFFF.
void mdb_clear_ainfo(MDB_ainfo_type* results, uint32_t count);

// The key of the candidate, whose number becomes the best interpretation's.
uint32_t dtrmn_adr_skey(dsrd_adr_type const* desired, MDB_ainfo_type* candidate);
// Which of the desired localities holds the candidate: 0 none, 1 its city, state or
// country, 2 + i its additional city i.
uint32_t is_csc_in_address(MDB_ainfo_type const* candidate, MDB_csc_type const* csc);
// Inserts the candidate by key into the results (capacity entries); false when dropped.
bool insert_ainfo(MDB_ainfo_type* results, uint32_t capacity, MDB_ainfo_type const* candidate, uint16_t segment,
                  uint8_t pass);

// The search. results (capacity entries) come back ordered by key, valid ones first. With a
// found list (found_size bytes), a pair (map id, bit 31 for an inexact number; city) of each
// result kept that matches in locality or postal code, sorted. 0 (also when nothing
// matched); 1 an inconsistent street-sorted list; 3 a tile without a street-sorted list; 4
// stopped by the progress callback; read failures.
unsigned MDB_adr_srch(MDB_work_area_tag_type* area, MDB_dsrd_adr_type const* desired, MDB_uline_type* line,
                      uint16_t line_opts, MDB_ainfo_type* results, uint16_t capacity, uint8_t full_name,
                      uint8_t* found, uint32_t found_size);

// The entries of a found list (leading entries with a non-zero first word).
uint32_t mdb_adr_found_cnt(uint8_t const* found, uint32_t found_size);
