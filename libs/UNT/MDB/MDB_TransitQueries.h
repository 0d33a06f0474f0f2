// Questions about the transit data beside routing: the stop that stands for a map POI, the
// rides that leave a stop (with their departures when a date and time are given), the lines
// that serve a POI, the strands of the file one by one, the accesses of a road node and the
// summary of a stop or access.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_Dates.h"
#include "MDB_TransitFile.h"

struct MDB_work_area_tag_type;
struct MDB_rte_nod_wa_type;
struct MDB_adj_node_info_type;

struct MDB_multi_place_info_type {
  uint32_t placeId = 0;
  scposn_type position{};
  uint32_t placeKind = 0;  // an access's flags bits 0-8; 0 for a stop
  uint32_t placeLabelIdx = 0;
  uint32_t placePoiRef = 0;
};

struct MDB_multi_stop_adj_type {
  uint32_t rideStopId = 0;
  uint32_t rideMapId = 0;
  scposn_type position{};
  uint32_t rideStrand = 0xFFFFFFFFu;
  date_type rideDate;  // the departure, when a date and time were given
  time_type rideTime;
};

struct MDB_multi_strand_stop_type {
  uint32_t stopId = 0;
  uint32_t mapId = 0;
};

struct MDB_multi_strand_info_type {
  static constexpr uint32_t kMaxStops = 256;
  uint32_t strandId = 0;
  uint32_t strandLine = 0;
  uint16_t strandStopCount = 0;
  uint8_t lineType = 0;
  uint8_t lineFlags = 0;
  uint8_t colour[3] = {};
  MDB_multi_strand_stop_type stops[kMaxStops];
  MDB_multi_name_type names[4];
  MDB_multi_name_type shortName;
  uint32_t systemRef = 0xFFFFFFFFu;
  uint32_t companyRef = 0xFFFFFFFFu;
};

struct MDB_multi_poi_line_type {
  uint32_t lineId = 0;
  uint8_t lineType = 0;
  uint8_t lineFlags = 0;
  uint8_t colour[3] = {};
  MDB_multi_name_type names[4];
  MDB_multi_name_type shortName;
};

// A map POI reference to the stop record's POI key and back.
uint32_t MDB_multi_poi_ref_to_key(uint32_t poi_ref);
uint32_t MDB_multi_key_to_poi_ref(uint32_t key);

unsigned MDB_get_multi_stop_for_poi(MDB_work_area_tag_type* map, uint32_t poi_ref, _MDB_multi_nod_wa_type const* wa,
                                    MDB_multi_place_info_type* place);
// The rides that leave the stop: 0, 3 none, 2 more than the room. The routing node work area
// it opens over the map is closed on every return.
unsigned MDB_get_multi_stop_adj(_MDB_multi_nod_wa_type const* wa, MDB_work_area_tag_type* map, uint32_t stop_id,
                                MDB_multi_stop_adj_type* out, uint32_t room, uint32_t* count, date_type const* date,
                                time_type const* time);
unsigned MDB_get_multi_stop_poi_adj(_MDB_multi_nod_wa_type const* wa, MDB_work_area_tag_type* map, uint32_t poi_ref,
                                    MDB_multi_stop_adj_type* out, uint32_t room, uint32_t* count, date_type const* date,
                                    time_type const* time);
unsigned MDB_get_multi_stop_poi_lines(_MDB_multi_nod_wa_type const* wa, MDB_work_area_tag_type* map, uint32_t poi_ref,
                                      MDB_multi_poi_line_type* out, uint32_t room, uint32_t* count,
                                      date_type const* date, time_type const* time);
unsigned MDB_get_first_strand(_MDB_multi_nod_wa_type const* wa, uint32_t* strand_id, MDB_multi_strand_info_type* strand);
unsigned MDB_get_next_strand(_MDB_multi_nod_wa_type const* wa, uint32_t* strand_id, MDB_multi_strand_info_type* strand);
unsigned MDB_get_multi_link_info(uint32_t strand_id, _MDB_multi_nod_wa_type const* wa, MDB_multi_strand_info_type* strand);
// The accesses of a road node as adjacency records; the caller gives room for 128.
unsigned MDB_get_multi_node_entrances(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_adj_node_info_type* out,
                                      void* unused, uint8_t* count);
unsigned MDB_get_multi_node_info(MDB_work_area_tag_type* map, uint32_t place_id, uint32_t map_id,
                                 _MDB_multi_nod_wa_type const* wa, MDB_multi_place_info_type* place, bool is_access);

// Sorts rides by stop, then strand, then departure latest first, and keeps of each run with
// equal stop and strand the last (the earliest departure); the new count.
uint32_t rte_multi_reduce_poi_adjs(MDB_multi_stop_adj_type* rides, uint32_t count);
int compare_poi_adjs(void const* a, void const* b);
// The distinct lines of the rides' strands, sorted by line id: 0, 2 beyond the room, 1 without
// memory, or a reader's code.
unsigned rte_multi_lines_of_rides(_MDB_multi_nod_wa_type const* wa, MDB_multi_stop_adj_type const* rides,
                                  uint32_t ride_count, MDB_multi_poi_line_type* out, uint32_t room, uint32_t* count);
