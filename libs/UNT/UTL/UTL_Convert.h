// The engine's conversion table: one converter per value type (0 position, 1 time of day,
// 2 date, 3 single-precision semicircle angle, 4 double-precision semicircle angle), each
// taking (destination, source, type index, direction).
#pragma once

#include <cstdint>

using utl_cnvt_fn_type = bool (*)(void* dst, void const* src, uint8_t kind, uint8_t direction);

struct utl_cnvt_tbl_entry_type {
  utl_cnvt_fn_type cnvt;
  void const* unused1;
  void const* unused2;
};

extern utl_cnvt_tbl_entry_type const UTL_cnvt_tbl[5];

// Direction 1: two semicircle integers to two radian doubles; otherwise the reverse.
bool utl_cnvt_posn(void* dst, void const* src, uint8_t kind, uint8_t direction);
// Direction 1: a single-precision radian value to semicircles; otherwise the reverse.
bool utl_cnvt_sc(void* dst, void const* src, uint8_t kind, uint8_t direction);
// The double-precision counterpart of utl_cnvt_sc, with the same direction switch.
bool utl_cnvt_sc_drad(void* dst, void const* src, uint8_t kind, uint8_t direction);
// Direction 0: a time of day to seconds; direction 1: seconds (unsigned) to a time of day with
// kind 1, else signed seconds to hours, minutes and seconds, clamped (false when clamped).
bool utl_cnvt_time_type(void* dst, void const* src, uint8_t kind, uint8_t direction);
// Direction 1: engine time to a date; direction 0: a date to the engine time of its 00:00.
bool utl_cnvt_date_type(void* dst, void const* src, uint8_t kind, uint8_t direction);
