// The track-to-route conversion's own pieces: the heading bytes of track legs and their
// differences, the query position of a leg, the off-road legs kept as simplified raw
// positions, and the judging and cleaning of a matched stretch once it is written into the
// output route. The matcher's loop over the alternatives and the corridor searches builds on
// these and on the path store.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_TrackPaths.h"

// The conversion's option byte; 0 is the ordinary conversion.
struct MDB_rte_trk_2_arte_opts_type {
  uint8_t flags = 0;
};
void MDB_trk_2_arte_init_opts(MDB_rte_trk_2_arte_opts_type* opts);

// Point marks in a track point's latitude.
constexpr int32_t kTrkMarkMask = 12;    // two bits: 4 skip ahead, 8 via point, 12 break
constexpr int32_t kTrkMarkBreak = 12;
constexpr int32_t kTrkMarkVia = 8;
constexpr int32_t kTrkMarkSkip = 4;
constexpr int32_t kTrkMarkBits = 28;  // the two-bit mark and the end of a skip
constexpr int32_t kTrkMarkSkipEnd = 16;

// Bit 31 of the point count: progress on a scale of 25 instead of 100.
constexpr uint32_t kTrkCountScale25 = 0x80000000u;

// The heading byte (256 steps per circle, 0 north, clockwise) of the offset with east
// component mul31(c, a) and north component b: a longitude difference, b latitude difference,
// c the Q31 cosine of the latitude.
uint8_t mdb_cmpt_angle(int32_t a, int32_t b, int32_t c);
// The heading byte of the leg from point i - n to point i + 1; *cosine gets the Q31 cosine of
// point i + 1's latitude (1 when 0).
uint8_t calc_back_angle(scposn_type const* points, uint32_t i, uint32_t n, int32_t* cosine);
// The difference of two heading bytes folded into 0-128.
uint8_t mdb_trk_heading_diff(uint8_t a, uint8_t b);
// The same against an undirected road line: 0 parallel, 64 perpendicular.
uint8_t mdb_trk_line_heading_diff(uint8_t line, uint8_t track);
// The query position of the leg from p to q: each coordinate's low eight bits cleared, then
// p plus half the signed, wrapping difference, so that a leg across 0 or 180 degrees
// longitude keeps its midpoint between its ends.
scposn_type mdb_trk_leg_midpoint(scposn_type p, scposn_type q);

// The deviation of point x from the chord s to e: on coordinates shifted right by 7, the
// plain latitude-longitude plane; 0 for a zero chord or a quotient below one.
uint32_t mdb_trk_deviation(scposn_type const& s, scposn_type const& e, scposn_type const& x);
// Marks in keep[] (cnt entries, set by the caller for the two ends) the points the
// simplification keeps: the sub-leg that deviates most is split at its most deviating point
// until no sub-leg deviates by more than 5.
void find_max_dev_pnts(scposn_type const* points, uint32_t cnt, uint8_t* keep);
// Appends one simplified piece as raw route nodes (kind 23, map index 0, no link, no node),
// its first point only when with_first is set: 0, or 2 when a node does not fit (the piece
// ends there).
unsigned build_off_road_segment(trk_wa_t* wa, scposn_type const* points, uint32_t cnt, bool with_first);
// Saves an off-road stretch: split after every point marked as a break (the break point ends
// one piece and starts the next), each piece simplified. 0, or 2 when some piece was cut
// short for lack of room.
unsigned save_off_road_segments(trk_wa_t* wa, scposn_type const* points, uint32_t cnt);

// The summed straight distance, whole metres, between the raw nodes that directly precede
// node `first` of the route.
uint32_t mdb_trk_off_road_length(MDB_rte_type const* rte, uint32_t first);
// True when the stretch of nodes [first, link_cnt) is to be dropped and kept as off-road
// positions instead: a run of more than two U-turns; or, with no via point used and only
// road, U-turn, start and raw nodes, a length below half the preceding off-road length; or a
// run of at least two U-turns and eight times the length below that off-road length.
bool mdb_trk_discard_stretch(MDB_rte_type const* rte, uint32_t first, bool via_used);
// Removes nodes [first, link_cnt) from the output route.
void mdb_trk_drop_stretch(trk_wa_t* wa, uint32_t first);
// Cleans the stretch [first, link_cnt): short U-turn triples lose their kinds and lengths,
// then nodes without a kind of their own on the link of the node kept before them are merged
// into it. The route and the work area's cursor shrink by the merged nodes.
void mdb_trk_clean_stretch(trk_wa_t* wa, uint32_t first);

struct MDB_rte_srch_wa_type;
struct MDB_rte_map_info_type;

// The parts of the conversion that stand on the nearest-road and route searches. search_map
// looks for alternatives in one map at the query position (heading: the track's, index: the
// track point the position belongs to); *found is the number of alternatives in the table so
// far (0 at the start of a query), which it updates: 0 (finding nothing is 0 too), or a
// reader's code. follow runs a matched stretch from the matched point `index` on, writes it
// into the output route and gives its last matched point in *last, and sets *discarded when
// the stretch was dropped again (its points are then kept as off-road ones): 0 or an error
// code.
struct MDB_trk_2_arte_steps_type {
  unsigned (*search_map)(MDB_rte_map_info_type const* map, scposn_type const* posn, uint8_t heading, uint32_t index,
                         uint32_t* found, void* ud) = nullptr;
  unsigned (*follow)(trk_wa_t* wa, scposn_type const* points, uint32_t cnt, uint32_t index, uint32_t* last,
                     uint8_t* discarded, void* ud) = nullptr;
  // Optional: the first track point of a stretch whose alternatives were found at index (an
  // alternative may belong to an earlier point); index when not set.
  uint32_t (*stretch_start)(uint32_t index, void* ud) = nullptr;
  void* ud = nullptr;
};

// The alternatives at a query position: the maps the search's map callback offers that may be
// searched, are new and overlap the search box around posn, laid out in the free room
// [free, free + left) and searched with steps->search_map in the order of cmp_maps, base maps
// only while nothing was found. 0; 2 when a map record does not fit; 3 without a map; a
// step's code.
unsigned find_nrst_road_alternatives(MDB_rte_srch_wa_type* search, MDB_trk_2_arte_steps_type const* steps,
                                     uint8_t* free, uint32_t left, scposn_type const& posn, uint8_t heading,
                                     uint32_t index, uint32_t* found);

// The conversion with its steps: 0 with the route at the start of the search's buffer and the
// search's route pointer set to it; 1 fewer than two points or a stop asked by the progress
// callback; 2 the buffer cannot hold the work areas or the map records; 3 no map at a position
// while the first road is looked for; otherwise a step's code.
unsigned mdb_trk_2_arte_run(MDB_rte_srch_wa_type* search, scposn_type* points, uint32_t count,
                            MDB_rte_trk_2_arte_opts_type const* opts, MDB_trk_2_arte_steps_type const* steps);
// The conversion over the maps the search's map callback offers: the nearest roads of each
// map (find_nrst_node_segs) and the corridor searches between them (MDB_TrackMatcher.h).
unsigned MDB_trk_2_arte_opt(MDB_rte_srch_wa_type* search, scposn_type* points, uint32_t count,
                            MDB_rte_trk_2_arte_opts_type* opts);
