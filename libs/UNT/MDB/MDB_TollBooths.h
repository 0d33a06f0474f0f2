// Tolls: whether a toll booth on a restricted path costs nothing because the toll lanes
// along the path are closed to the configured vehicle at the time of travel, and the table
// of fees met along a route by currency and kind.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_restriction_type;

// *free_out = 1 when the path is exempt (an avoid-list record on it) or has toll lanes of
// which none holds for the vehicle at the travel time, else 0. 0; 1 when a step of the path
// has no adjacency; or a read error.
unsigned rte_is_non_costed_toll_booth(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                      MDB_rte_restriction_type const* restr, uint8_t* free_out);

// One line of the fee table: the fees of one currency and kind added up. A line with
// currency 0 and kind 0 is free.
struct MDB_detailed_fee_info_t {
  uint32_t fee_total = 0;
  uint16_t fee_currency = 0;
  uint8_t fee_kind = 0;  // 1 from the fee database, 2 fixed fee of a toll point, 3 ticket exit
  uint8_t spare = 0;
};
static_assert(sizeof(MDB_detailed_fee_info_t) == 8, "fee lines are 8 bytes");

// Adds the fee to the line of its currency and kind, or to the first free line; nothing
// when the table is full.
void set_detailed_fee_info(MDB_detailed_fee_info_t* fee_infos, uint32_t fee_info_cnt, uint16_t currency, uint8_t kind,
                           uint32_t fee);
