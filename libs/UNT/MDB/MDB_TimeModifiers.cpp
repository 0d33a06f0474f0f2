#include "MDB_TimeModifiers.h"

#include "MDB_BitCursor.h"

namespace mdb_time_modifiers {

// Bits each range value of a kind takes in the file (kind 0 has none).
constexpr uint8_t kRangeBits[11] = {0, 24, 16, 8, 8, 16, 8, 8, 8, 16, 8};

// The modifier reader's cursor.
struct Reader_t {
  mdb_bitcursor_type c;
  uint64_t Tell() const { return mdb_bitcursor_tell(&c); }
  void Seek(uint64_t bit_position) { mdb_bitcursor_seek(&c, bit_position); }
  unsigned Fetch(uint32_t* value, uint32_t n) { return mdb_bitcursor_fetch(&c, value, n); }
};

// A time byte and, when its bit 7 is set, the byte after it: minutes after midnight. raw
// receives the first byte.
unsigned ReadTime(Reader_t* in, uint16_t* minutes, uint32_t* raw) {
  if (unsigned const s = in->Fetch(raw, 8)) return s;
  uint32_t m = 0;
  if (*raw & 0x80) {
    if (unsigned const s = in->Fetch(&m, 8)) return s;
    m &= 0x3F;
  }
  *minutes = static_cast<uint16_t>((*raw & 0x1F) * 60 + m);
  return MDB_OK;
}

// One modifier at the reader's position; *last tells whether it ends the list.
unsigned ReadOne(Reader_t* in, MDB_dtm_type* d, bool* last) {
  *d = MDB_dtm_type{};
  uint32_t f = 0;
  if (unsigned const s = in->Fetch(&f, 16)) return s;
  uint32_t const ext_len = f & 0x1F;
  uint32_t const kind = (f >> 5) & 0xF;
  bool const has_to = (f >> 9) & 1;
  bool const has_start = (f >> 10) & 1;
  bool const has_end = (f >> 11) & 1;
  *last = (f >> 15) & 1;
  if (kind > 10 || (kind == 0 && has_to)) return MDB_FAIL;
  d->dtm_kind = static_cast<uint8_t>(kind);
  d->dtm_exception = static_cast<uint8_t>((f >> 12) & 1);
  d->dtm_from_end = static_cast<uint8_t>((f >> 13) & 1);
  if (uint32_t const bits = kRangeBits[kind]) {
    if (unsigned const s = in->Fetch(&d->dtm_from, bits)) return s;
    if (has_to) {
      if (unsigned const s = in->Fetch(&d->dtm_to, bits)) return s;
    }
  }
  if (has_start) {
    uint32_t raw = 0;
    uint16_t start = 0;
    if (unsigned const s = ReadTime(in, &start, &raw)) return s;
    uint32_t const marker = (raw >> 5) & 3;
    if (has_end) {
      d->dtm_start_min = start;
      uint32_t raw_end = 0;
      if (unsigned const s = ReadTime(in, &d->dtm_end_min, &raw_end)) return s;
    } else if ((raw & 0x80) == 0 && marker != 0) {
      // A lone start byte with marker bits: night, daytime, or the whole day.
      if (marker == 2) d->dtm_start_min = kMdbDtmSunset, d->dtm_end_min = kMdbDtmSunrise;
      if (marker == 1) d->dtm_start_min = kMdbDtmSunrise, d->dtm_end_min = kMdbDtmSunset;
    } else {
      d->dtm_start_min = start;
    }
  }
  if (ext_len != 0) {
    // The extension counts from the byte that holds the next unread bit; the reader moves to
    // its end whatever was read of it.
    uint64_t const end = in->Tell() + uint64_t{ext_len} * 8;
    uint32_t e = 0;
    if (unsigned const s = in->Fetch(&e, 8)) return s;
    uint32_t const n = e & 3;
    uint32_t const m = (e >> 2) & 3;
    if (n > 0) {
      if (unsigned const s = in->Fetch(&d->dtm_ext1, 8 * n + 8)) return s;
      d->dtm_has_ext = 1;
    }
    if (m > 0) {
      if (unsigned const s = in->Fetch(&d->dtm_ext2, 8 * m)) return s;
    }
    in->Seek(end);
  }
  return MDB_OK;
}

// Whether lo <= v <= hi.
bool Within(uint32_t v, uint32_t lo, uint32_t hi) { return lo <= v && v <= hi; }

// Whether v lies in a range of a repeating period read forwards from lo to hi: a range whose
// start lies after its end runs over the end of the period (November to February, Friday to
// Monday, day 350 to day 10).
bool WithinCycle(uint32_t v, uint32_t lo, uint32_t hi) { return lo <= hi ? Within(v, lo, hi) : (v >= lo || v <= hi); }

// A range bound n counted from the end of a period of size total (1 = the last).
uint32_t FromEnd(uint32_t n, uint32_t total) { return total + 1 - n; }

// Whether v lies in the range [lo, hi] read forwards (over the period's end when cycle and
// lo > hi), or, counted back from the end of a period of total units, in
// [total + 1 - lo, total + 1 - hi].
bool InRange(uint32_t v, uint32_t lo, uint32_t hi, bool from_end, uint32_t total, bool cycle = true) {
  if (!from_end) return cycle ? WithinCycle(v, lo, hi) : Within(v, lo, hi);
  return Within(v, FromEnd(lo, total), FromEnd(hi, total));
}

// One part of dtm_to: bits [shift, shift + width) of to, or of from when those are 0.
uint32_t Part(uint32_t value, uint32_t shift, uint32_t width) { return (value >> shift) & ((1u << width) - 1u); }
uint32_t ToPart(MDB_dtm_type const& d, uint32_t shift, uint32_t width) {
  uint32_t const to = Part(d.dtm_to, shift, width);
  return to != 0 ? to : Part(d.dtm_from, shift, width);
}

bool DateMatches(MDB_dtm_type const& d, date_type const& date, bool has_time) {
  bool const back = d.dtm_from_end != 0;
  uint32_t const from = d.dtm_from;
  switch (d.dtm_kind) {
    case 0:
      return true;
    case 1: {
      date_type const lo{static_cast<uint8_t>(Part(from, 8, 4)), static_cast<uint8_t>(Part(from, 0, 8)),
                         static_cast<uint16_t>(Part(from, 12, 12))};
      date_type const hi{static_cast<uint8_t>(ToPart(d, 8, 4)), static_cast<uint8_t>(ToPart(d, 0, 8)),
                         static_cast<uint16_t>(ToPart(d, 12, 12))};
      return Within(mdb_date_to_ad_days(&date), mdb_date_to_ad_days(&lo), mdb_date_to_ad_days(&hi));
    }
    case 2:
      return InRange(mdb_get_day_of_year(&date), Part(from, 0, 12), ToPart(d, 0, 12), back,
                     mdb_get_days_in_year(&date));
    case 3:
      return InRange(date.day, Part(from, 0, 8), ToPart(d, 0, 8), back, mdb_get_days_in_month(&date));
    case 4:
      return WithinCycle(mdb_get_day_of_week(&date), Part(from, 4, 4), ToPart(d, 4, 4)) &&
             InRange(mdb_get_week_of_month(&date), Part(from, 0, 4), ToPart(d, 0, 4), back,
                     mdb_get_weeks_in_month(&date));
    case 5:
      return WithinCycle(mdb_get_day_of_week(&date), Part(from, 8, 4), ToPart(d, 8, 4)) &&
             InRange(mdb_get_week_of_year(&date), Part(from, 0, 8), ToPart(d, 0, 8), back,
                     mdb_get_weeks_in_year(&date));
    case 6:
      return InRange(mdb_get_week_of_month(&date), Part(from, 0, 4), ToPart(d, 0, 4), back,
                     mdb_get_weeks_in_month(&date));
    case 7:
      return InRange(mdb_get_week_of_year(&date), Part(from, 0, 8), ToPart(d, 0, 8), back,
                     mdb_get_weeks_in_year(&date));
    case 8:
      // Months counted back: the n-th last month is 13 - n.
      return InRange(date.month, Part(from, 0, 4), ToPart(d, 0, 4), back, 12);
    case 9:
      return InRange(date.month, Part(from, 0, 4), ToPart(d, 0, 4), back, 12) &&
             // The day range goes with the month range: it does not run over a month's end.
             InRange(date.day, Part(from, 4, 8), ToPart(d, 4, 8), back, mdb_get_days_in_month(&date), false);
    case 10: {
      uint8_t const day = mdb_get_day_of_week(&date);
      if ((from >> mdb_dow_t8_to_day_bitmask_bit_num(day)) & 1) return true;
      // Without a time of day the travel may run into the next day.
      return !has_time && ((from >> mdb_dow_t8_to_day_bitmask_bit_num(mdb_get_next_day(day))) & 1);
    }
    default:
      return false;
  }
}

uint32_t Minutes(time_type const* t) { return t == nullptr ? 0 : static_cast<uint32_t>(t->hour * 60 + t->minute); }

// Whether the travel from t1 to t2 meets the daily window [s, e]: with inside, lies wholly in
// it, else overlaps it. A window whose start lies after its end (22:00 to 06:00) runs over
// midnight; so does a travel whose end lies before its start.
bool InWindow(uint32_t s, uint32_t e, uint32_t t1, uint32_t t2, bool inside) {
  constexpr uint32_t kLastMinute = 1439;
  if (s <= e || s > kLastMinute) return inside ? (s <= t1 && t2 <= e) : (t1 <= e && t2 >= s);
  if (inside) return t1 <= t2 ? (t1 >= s || t2 <= e) : (t1 >= s && t2 <= e);
  return t1 > t2 || t1 <= e || t2 >= s;
}

}  // namespace mdb_time_modifiers

unsigned mdb_get_date_time_mods_bitoff(mdb_file_type file, uint32_t* byte_pos, uint8_t* bit_pos, MDB_dtm_type* dtm,
                                       uint32_t max, uint32_t* count) {
  using namespace mdb_time_modifiers;
  if (byte_pos == nullptr || bit_pos == nullptr || dtm == nullptr || count == nullptr || max == 0 || *bit_pos > 7)
    return MDB_FAIL;
  *count = 0;
  Reader_t in;
  in.c.file = file;
  in.Seek(uint64_t{*byte_pos} * 8 + *bit_pos);
  bool last = false;
  while (*count < max && !last) {
    if (unsigned const s = ReadOne(&in, &dtm[*count], &last)) return s;
    ++*count;
  }
  uint64_t const at = in.Tell();
  if (at / 8 > 0xFFFFFFFFu) return MDB_FAIL;
  *byte_pos = static_cast<uint32_t>(at / 8);
  *bit_pos = static_cast<uint8_t>(at % 8);
  return last ? MDB_OK : MDB_NO_ROOM;
}

unsigned MDB_get_date_time_mods(MDB_nod_wa_type const* nod_wa, uint32_t* pos, MDB_dtm_type* dtm, uint32_t max,
                                uint32_t* count) {
  if (nod_wa == nullptr || pos == nullptr) return MDB_FAIL;
  uint8_t bit = 0;
  return mdb_get_date_time_mods_bitoff(nod_wa->file, pos, &bit, dtm, max, count);
}

uint8_t mdb_is_time_in_dtm_range(date_type const* date, time_type const* time_from, time_type const* time_to,
                                 time_type const* sunrise, time_type const* sunset, MDB_dtm_type const* dtm,
                                 uint32_t count, uint8_t mode) {
  using namespace mdb_time_modifiers;
  if (count != 0 && (date == nullptr || dtm == nullptr)) return 1;
  uint32_t const t1 = Minutes(time_from);
  uint32_t const t2 = time_to != nullptr ? Minutes(time_to) : t1;
  uint8_t r = mode == 3 ? 0 : mode;
  for (uint32_t i = 0; i < count && r != 2; ++i) {
    MDB_dtm_type const& d = dtm[i];
    uint32_t s = d.dtm_start_min;
    uint32_t e = d.dtm_end_min;
    bool x = d.dtm_exception != 0;
    if (s == kMdbDtmSunrise && e == kMdbDtmSunset) {
      s = sunrise != nullptr ? Minutes(sunrise) : kMdbDtmSunrise;
      e = sunset != nullptr ? Minutes(sunset) : kMdbDtmSunset;
    } else if (s == kMdbDtmSunset && e == kMdbDtmSunrise) {
      // The night: outside the daytime window.
      s = sunrise != nullptr ? Minutes(sunrise) : kMdbDtmSunset;
      e = sunset != nullptr ? Minutes(sunset) : kMdbDtmSunrise;
      x = !x;
    }
    bool const in_window = s == e || time_from == nullptr || InWindow(s, e, t1, t2, x);
    if (DateMatches(d, *date, time_from != nullptr) && in_window) {
      r = x ? 2 : 1;
    } else if (x && i == 0 && mode == 3) {
      r = 1;
    }
  }
  return r;
}

unsigned mdb_read_time_in_dtm_range(date_type const* date, time_type const* time_from, time_type const* time_to,
                                    time_type const* sunrise, time_type const* sunset, uint32_t byte_pos,
                                    uint8_t bit_pos, mdb_file_type file) {
  MDB_dtm_type chunk[kMdbDtmChunk];
  uint8_t mode = 3;
  for (;;) {
    uint32_t n = 0;
    unsigned const s = mdb_get_date_time_mods_bitoff(file, &byte_pos, &bit_pos, chunk, kMdbDtmChunk, &n);
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    uint8_t const answer = mdb_is_time_in_dtm_range(date, time_from, time_to, sunrise, sunset, chunk, n, mode);
    if (answer == 2) {
      mode = 0;
      break;
    }
    mode = answer;
    if (s == MDB_OK) break;
  }
  return mode == 1 ? MDB_OK : MDB_NONE;
}
