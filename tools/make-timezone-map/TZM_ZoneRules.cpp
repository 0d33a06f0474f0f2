#include "TZM_ZoneRules.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tzm {

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  int64_t const era = (y >= 0 ? y : y - 399) / 400;
  auto const yoe = static_cast<unsigned>(y - era * 400);
  unsigned const doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned const doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
  z += 719468;
  int64_t const era = (z >= 0 ? z : z - 146096) / 146097;
  auto const doe = static_cast<unsigned>(z - era * 146097);
  unsigned const yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned const doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned const mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
}

namespace tzm_zone_rules {

using namespace tlx::mapbuild;
constexpr int64_t kDay = 86400;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int64_t kAlways = std::numeric_limits<int64_t>::min();

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t Day(int64_t utc, int32_t offset) { return FloorDiv(utc + offset, kDay); }
int64_t YearOf(int64_t days) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  return y;
}
unsigned Weekday(int64_t days) { return static_cast<unsigned>(((days + 4) % 7 + 7) % 7); }  // 0 Sunday
unsigned MonthLength(int64_t y, unsigned m) {
  return static_cast<unsigned>(DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - DaysFromCivil(y, m, 1));
}

// A date rule: the last (week 63) or first (week 0) weekday of the month, the weekday on or
// after a day, or the day itself.
struct DateRule_t {
  enum Form_t { kLast, kFirst, kOnOrAfter, kFixed } form;
  unsigned month, weekday, day;
  bool operator==(DateRule_t const&) const = default;
  uint8_t Kind() const { return form == kLast || form == kFirst ? 1 : 2; }
  uint32_t Bits() const {
    switch (form) {
      case kLast: return WeekdayOfWeek(static_cast<uint8_t>(month), static_cast<uint8_t>(weekday), kLastWeek);
      case kFirst: return WeekdayOfWeek(static_cast<uint8_t>(month), static_cast<uint8_t>(weekday), 0);
      case kOnOrAfter:
        return WeekdayRelative(static_cast<uint8_t>(month), static_cast<uint8_t>(weekday), 1, static_cast<uint8_t>(day));
      case kFixed: return WeekdayRelative(static_cast<uint8_t>(month), 0, 4, static_cast<uint8_t>(day));
    }
    return 0;
  }
  // The day this rule gives in a year.
  int64_t In(int64_t year) const {
    switch (form) {
      case kLast: {
        int64_t const last = DaysFromCivil(year, month, MonthLength(year, month));
        return last - (Weekday(last) + 7 - weekday) % 7;
      }
      case kFirst:
      case kOnOrAfter: {
        int64_t const from = DaysFromCivil(year, month, form == kFirst ? 1 : day);
        return from + (weekday + 7 - Weekday(from)) % 7;
      }
      case kFixed: return DaysFromCivil(year, month, day);
    }
    return 0;
  }
};

DateRule_t Encode(int64_t days, bool fixed) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  unsigned const w = Weekday(days);
  if (fixed) return {DateRule_t::kFixed, m, 0, d};
  if (d + 7 > MonthLength(y, m)) return {DateRule_t::kLast, m, w, 0};
  if (d <= 7) return {DateRule_t::kFirst, m, w, 0};
  return {DateRule_t::kOnOrAfter, m, w, (d - 1) / 7 * 7 + 1};
}

ZoneDate_t ZoneDate(int64_t days) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  return {static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
}

struct Window_t {
  int64_t start, end;  // UTC
  int32_t amount;      // seconds
  std::optional<DateRule_t> endRule;  // a window whose end lies beyond the file: the rule of the one before
};

struct Era_t {
  int64_t begin;  // UTC; kAlways for the first
  int32_t standard;
  std::vector<Window_t> windows;
};

// One rule before it is written: the window's local start (standard time) and end
// (daylight time), with the dates on which it is the rule in force.
struct Rule_t {
  int64_t from, until;  // local standard dates; kAlways / kNever for none
  DateRule_t start, end;
  int32_t startSeconds, endSeconds, amount;  // seconds into the day; seconds
  bool SameAs(Rule_t const& o) const {
    return start == o.start && end == o.end && startSeconds == o.startSeconds && endSeconds == o.endSeconds &&
           amount == o.amount;
  }
};

void Note(std::vector<std::string>& notes, std::string const& note) {
  if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
}

DstRule_t Written(Rule_t const& r) {
  DstRule_t w;
  if (r.from != kAlways && YearOf(r.from) >= 2000) w.validFrom = ZoneDate(r.from);
  if (r.until != kNever) w.validUntil = ZoneDate(r.until);
  int32_t const minutes = r.amount / 60;
  w.amountCode = minutes == 60 ? 0 : minutes == 30 ? 1 : 3;
  if (w.amountCode == 3) w.amount = static_cast<uint16_t>(minutes);
  w.startKind = r.start.Kind(), w.startRule = r.start.Bits();
  w.endKind = r.end.Kind(), w.endRule = r.end.Bits();
  w.startHour = static_cast<uint8_t>(r.startSeconds / 3600);
  w.endHour = static_cast<uint8_t>(r.endSeconds / 3600);
  if (uint8_t const m = static_cast<uint8_t>(r.startSeconds % 3600 / 60)) w.startMinutes = m;
  if (uint8_t const m = static_cast<uint8_t>(r.endSeconds % 3600 / 60)) w.endMinutes = m;
  return w;
}

}  // namespace tzm_zone_rules

ZoneRules_t ConvertZone(Tzif_t const& tzif) {
  using namespace tzm_zone_rules;
  ZoneRules_t result;
  int64_t const from = DaysFromCivil(1990, 1, 1) * kDay, to = DaysFromCivil(2038, 1, 1) * kDay;
  int64_t const lastYear = DaysFromCivil(2037, 1, 1) * kDay;

  // The offset changes between 1990 and 2038.
  std::vector<std::pair<int64_t, int32_t>> changes;
  std::vector<bool> daylightFlag;  // the zone file's daylight flag of each change's new type
  int32_t previous = tzif.OffsetAt(from);
  for (std::size_t i = 0; i < tzif.transitions.size(); ++i) {
    int64_t const t = tzif.transitions[i];
    if (t <= from || t >= to) continue;
    TzifType_t const& type = tzif.types[tzif.typeOf[i]];
    if (type.utoff != previous) changes.emplace_back(t, type.utoff), daylightFlag.push_back(type.isdst);
    previous = type.utoff;
  }

  // A rise above the standard offset that returns to it within a year is a daylight window;
  // every other change is a new standard offset.
  std::vector<Era_t> eras{{kAlways, tzif.OffsetAt(from), {}}};
  for (std::size_t i = 0; i < changes.size();) {
    Era_t& era = eras.back();
    auto const [t, o] = changes[i];
    if (o > era.standard && i + 1 < changes.size() && changes[i + 1].second == era.standard &&
        changes[i + 1].first - t < 366 * kDay) {
      era.windows.push_back({t, changes[i + 1].first, o - era.standard, std::nullopt});
      // A zone file that calls the lower offset daylight time (negative daylight saving)
      // is written the other way round: the lower offset as standard, a positive window.
      if (!daylightFlag[i] && daylightFlag[i + 1]) Note(result.notes, "negative daylight saving");
      i += 2;
      continue;
    }
    if (o > era.standard && i + 1 == changes.size() && t >= lastYear && !era.windows.empty()) {
      // The window that starts late in 2037 ends after the file's last transition: it ends
      // as the one before did.
      Window_t const& before = era.windows.back();
      if (o - era.standard == before.amount) {
        DateRule_t const endRule = Encode(Day(before.end, era.standard + before.amount), false);
        int64_t const endDay = endRule.In(YearOf(Day(before.end, era.standard + before.amount)) + 1);
        int64_t const endTime = (before.end + era.standard + before.amount) - Day(before.end, era.standard + before.amount) * kDay;
        era.windows.push_back({t, endDay * kDay + endTime - era.standard - before.amount, before.amount, endRule});
        ++i;
        continue;
      }
    }
    eras.push_back({t, o, {}});
    ++i;
  }
  // Eras over before 2000 are dropped (their dates cannot be written).
  int64_t const y2000 = DaysFromCivil(2000, 1, 1);
  while (eras.size() > 1 && Day(eras[1].begin, std::min(eras[0].standard, eras[1].standard)) < y2000 + 3)
    eras.erase(eras.begin());
  if (eras.size() > 1) Note(result.notes, "standard offset changes");

  std::vector<int64_t> eraFrom(eras.size(), kAlways), eraUntil(eras.size(), kNever);
  std::vector<std::vector<Rule_t>> heads(eras.size()), tails(eras.size());
  for (std::size_t k = 1; k < eras.size(); ++k) {
    Era_t const& a = eras[k - 1];
    Era_t const& b = eras[k];
    int64_t const t = b.begin;
    if (b.standard > a.standard) {
      // The record before holds until the day after; a window from the change to two days
      // later gives its new offset meanwhile.
      int64_t const bFrom = Day(t, b.standard) + 1;
      eraFrom[k] = bFrom, eraUntil[k - 1] = bFrom - 1;
      int64_t const day = Day(t, a.standard);
      tails[k - 1].push_back({day, bFrom - 1, Encode(day, true), Encode(bFrom + 2, true),
                              static_cast<int32_t>(t + a.standard - day * kDay), 0, b.standard - a.standard});
    } else {
      // The record after starts the day before; a window from two days before the change
      // up to it gives the old offset meanwhile.
      int64_t const day = Day(t, a.standard);
      eraFrom[k] = day - 1, eraUntil[k - 1] = day - 1;
      heads[k].push_back({day - 1, day, Encode(day - 2, true), Encode(day, true), 0,
                          static_cast<int32_t>(t + a.standard - day * kDay), a.standard - b.standard});
    }
  }

  bool const footerDst = tzif.footer.find(',') != std::string::npos;
  for (std::size_t k = 0; k < eras.size(); ++k) {
    Era_t const& era = eras[k];
    int32_t const s = era.standard;
    int64_t const lo = heads[k].empty() ? eraFrom[k] : heads[k].back().until + 1;
    int64_t const hi = tails[k].empty() ? eraUntil[k] : tails[k].front().from - 1;
    std::vector<Rule_t> rules = heads[k];
    std::vector<Window_t> windows;
    for (Window_t const& w : era.windows) {
      if (Day(w.end, s) >= y2000 - 370) windows.push_back(w);
    }
    std::vector<int64_t> yearsWithStart;
    for (std::size_t j = 0; j < windows.size(); ++j) {
      Window_t const& w = windows[j];
      int64_t const sd = Day(w.start, s), ed = Day(w.end, s + w.amount), endStd = Day(w.end, s);
      yearsWithStart.push_back(YearOf(sd));
      if (w.end - w.start > 250 * kDay) Note(result.notes, "offset below standard");
      Rule_t r{0, 0, Encode(sd, false), w.endRule ? *w.endRule : Encode(ed, false),
               static_cast<int32_t>(w.start + s - sd * kDay), static_cast<int32_t>(w.end + s + w.amount - ed * kDay),
               w.amount};
      bool const wrap = YearOf(ed) > YearOf(sd);
      // The lookup works a weekday rule out in the year of the local standard date it is
      // asked for and then moves the year only: an end just past midnight of the new year
      // in daylight time, but still in the old year in standard time, is written as its day.
      if (wrap && YearOf(endStd) != YearOf(ed) && !w.endRule) r.end = Encode(ed, true);
      int64_t const y = YearOf(sd);
      int64_t a, b;
      int64_t const previousUntil = rules.empty() ? kAlways : rules.back().until;
      if (wrap) {
        a = sd;
        b = std::min({hi, DaysFromCivil(y + 1, 12, 31), r.start.In(y + 1) - 1});
      } else {
        a = std::max({lo, DaysFromCivil(y, 1, 1), previousUntil == kAlways ? kAlways : previousUntil + 1});
        b = std::min(hi, DaysFromCivil(y, 12, 31));
      }
      if (j + 1 < windows.size()) b = std::min(b, Day(windows[j + 1].start, s) - 1);
      // The zone's first rule holds from the start when its window is the one of 2000 (or
      // of the winter before); a later first window keeps its valid-from.
      if (j == 0 && heads[k].empty() && eraFrom[k] == kAlways && sd < y2000 + 366) a = kAlways;
      if (a > sd || b < endStd || a < lo || (previousUntil != kAlways && a <= previousUntil))
        Note(result.notes, "window not expressible");
      r.from = a, r.until = b;
      if (r.until != kNever && YearOf(r.until) < 2000) continue;
      if (!rules.empty() && rules.size() > heads[k].size() && rules.back().SameAs(r) && rules.back().until + 1 == a) {
        rules.back().until = b;
      } else {
        rules.push_back(r);
      }
    }
    std::sort(yearsWithStart.begin(), yearsWithStart.end());
    if (std::adjacent_find(yearsWithStart.begin(), yearsWithStart.end()) != yearsWithStart.end())
      Note(result.notes, "two windows in a year");
    // The last era's rule goes on past 2037 when the zone keeps daylight saving.
    if (k + 1 == eras.size() && footerDst && !rules.empty() && rules.size() > heads[k].size() &&
        rules.back().start.form != DateRule_t::kFixed && rules.back().end.form != DateRule_t::kFixed)
      rules.back().until = kNever;
    for (Rule_t const& r : tails[k]) rules.push_back(r);

    // At most 63 rules a record: more are split into records of the same offset.
    std::size_t const chunks = rules.empty() ? 1 : (rules.size() + 62) / 63;
    if (chunks > 1) Note(result.notes, "rules split");
    for (std::size_t c = 0; c < chunks; ++c) {
      ZoneRecord_t record;
      int32_t const minutes = (s < 0 ? -s : s) / 60;
      record.west = s < 0;
      record.hours = static_cast<uint8_t>(minutes / 60);
      if (minutes % 60) record.extraMinutes = static_cast<uint8_t>(minutes % 60);
      std::size_t const first = c * 63, last = std::min(rules.size(), first + 63);
      int64_t const recordFrom = c == 0 ? eraFrom[k] : rules[first].from;
      int64_t const recordUntil = c + 1 == chunks ? eraUntil[k] : rules[last].from - 1;
      if (recordFrom != kAlways) record.validFrom = ZoneDate(recordFrom);
      if (recordUntil != kNever) record.validUntil = ZoneDate(recordUntil);
      for (std::size_t i = first; i < last; ++i) record.rules.push_back(Written(rules[i]));
      result.records.push_back(record);
    }
  }
  return result;
}

}  // namespace tzm
