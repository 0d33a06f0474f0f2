// The map matcher of the track-to-route conversion: the candidate road positions
// (alternatives) near each query position of the track, taken from the nearest lines of each
// offered map and tied to the routing network; the candidate paths grown by a corridor-bound
// route search from every surviving path to every new alternative, of which each alternative
// keeps the one with the lowest score (length plus twice the match distance); and the best
// path written into the output route when a matched stretch ends.
#pragma once

#include <cstdint>

#include "MDB_NearestLines.h"
#include "MDB_TrackToRoute.h"

// One candidate road position near a query position.
struct trk_alt_t {
  MDB_rte_goal_type goal;    // the nearest-node result, its map id set
  MDB_nrst_linfo_type line;  // the nearest line it was found on
  uint32_t dist = 0;         // semicircles from the query position
  uint32_t index = 0;        // the track point the query belongs to
  uint16_t product_id = 0;
  uint16_t family_id = 0;
  uint8_t covered = 0;  // the map covered the query position
  uint8_t is_base = 0;
  uint8_t diff_a = 0;  // folded heading differences of the track to the road towards node A and B
  uint8_t diff_b = 0;
};

constexpr uint32_t kTrkMaxAlternatives = 6;

// Whether alternative `add` goes before `at` in the table: at's distance is at least the new
// one's and a base map does not go before a detailed one; a map that did not cover its
// position gives way to one that did; within one map only a strictly nearer one goes first;
// and across two maps that both covered their positions the new one must be at most three
// quarters as far.
bool mdb_trk_alt_goes_before(trk_alt_t const& add, trk_alt_t const& at);
// Inserts into the table of *cnt entries (at most six kept): 1 when it was placed.
uint8_t mdb_trk_insert_alt(trk_alt_t* table, uint32_t* cnt, trk_alt_t const& add);

// The conversion's state for one call beside the work area in the route buffer.
struct mdb_trk_matcher_t;

// The alternatives of one map at a query position, added to the matcher's table (*found its
// count): 0 (nothing found is 0 too), or a reader's code. A map that cannot be opened is
// passed over.
unsigned find_nrst_node_segs(mdb_trk_matcher_t* m, MDB_rte_map_info_type const* map, scposn_type const* posn,
                             uint8_t heading, uint32_t index, uint32_t* found);

// The coverage polygons the conversions on this thread read from their maps since the last
// conversion began (a position inside the polygon read last reads none).
uint32_t mdb_trk_clip_poly_reads();
// Whether the nearest-road queries of a conversion start from the lines found around the
// track points before them (mdb_get_nrst_lines_hinted; on by default, the same answers either
// way): sets it and returns the previous setting. The count is of the queries of the last
// conversion on this thread that did.
bool mdb_trk_set_lines_hint(bool on);
uint64_t mdb_trk_lines_hint_replays();
// Whether a step whose ends lie on one link takes the route finder's direct route without the
// calculation's set-up (rte_find_link_route; on by default, the same routes either way): sets
// it and returns the previous setting. The count is of the steps of the last conversion on
// this thread that did.
bool mdb_trk_set_link_routes(bool on);
uint64_t mdb_trk_link_routes();
// Whether the coverage queries of a conversion start from what a walk around the track points
// before them found (mdb_get_nrst_clip_poly_hinted; on by default, the same answers either
// way): sets it and returns the previous setting. The count is of the queries of the last
// conversion on this thread answered without reading.
bool mdb_trk_set_clip_hint(bool on);
uint64_t mdb_trk_clip_hint_skips();
// Whether the nearest-road queries of a conversion take no line record (on by default, the
// same answers either way: a query answered from the held lines then does not read the first
// result's line again): sets it and returns the previous setting.
bool mdb_trk_set_no_line_record(bool on);
