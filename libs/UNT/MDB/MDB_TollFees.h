// Toll fees from the fee databases beside the map (SQLite files registered under database
// class 12): for a toll met at a position, the fee and its currency that apply at a date
// and time of day for a vehicle kind. Each database covers a box and a validity window and
// lists fees per toll, day of the week, time of day and vehicle kind; where several apply,
// the one created last decides. Only fixed statements are run, their values bound.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

// The database class of fee databases.
constexpr uint32_t kMdbDtfDbClass = 12;

struct MDB_rte_cfg_type;

// The fee of toll toll_id at posn at the configuration's date and time (both needed) for
// its vehicle kind: 0 with the fee and currency, or 0 with the outputs untouched when no
// database applies; 3 when the deciding database has no fee row for the toll, its fee
// query fails, or its metadata is incomplete or of another schema version; 1 without a
// configuration, date or time, or for an SQL failure while reading a database's metadata.
// Before each fee query the fee is set to all ones and the currency to 0.
unsigned MDB_dtf_get_fee(MDB_rte_cfg_type const* cfg, uint32_t toll_id, scposn_type const* posn, uint32_t* fee,
                         uint16_t* currency);
