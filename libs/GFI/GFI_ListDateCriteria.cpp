// The date rules: a span before now, or a calendar day (exactly, before, after), or
// yesterday, tested against an item's time.
#include <cmath>
#include <limits>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GFI_Database.h"
#include "GFI_ListCriteria.h"
#include "MPL_TitleCase.h"
#include "WIN_Encoding.h"
#include "WIN_ResourceString.h"

namespace gfi {

namespace gfi_listdatecriteria {

std::wstring Text(wchar_t const* key) { return win::ResourceString(L"gfi", key, __FILE__, __LINE__); }

// Takes the text by value because TitleCase works in place; the caller's string stays as it was.
std::wstring Titled(std::wstring text) {
  mpl::TitleCase(text, win::SystemEncoding());
  return text;
}

}  // namespace gfi_listdatecriteria

ListRelDateCriteria_t::ListRelDateCriteria_t(glo::TimeSpan_t const& span, DateUnitsType_t const& units,
                                             Database_t const& database)
    : mSpan(span), mUnits(units), mDatabase(database) {}

ListRelDateCriteria_t::ListRelDateCriteria_t(Database_t const& database) : mDatabase(database) {}

// Wants times from now - span up to and including now. With a span of 7 days, an item 7 days old
// to the second is still wanted, one a second older isn't, and one dated in the future is refused
// before the span is looked at.
bool ListRelDateCriteria_t::TimeIsWanted(glo::Optional_t<glo::Time_t> const& time) const {
  if (!time.IsKnown()) return false;
  const glo::Time_t now = CriteriaNow();
  glo::Time_t const& t = time.Value();
  if (now < t) return false;
  try {
    // The span is added to the item's time, not taken from now. If the sum leaves the range of
    // Time_t, it lies beyond any possible now, which is why the handler below answers true.
    return !(t + mSpan < now);
  } catch (base::except::OutOfRange_t const&) {
    return true;
  }
}

bool ListRelDateCriteria_t::WaypointTimeWanted(gdb::Waypoint_t const& waypoint) const {
  // TimeIsWanted is virtual, so a derived rule's date logic applies here too.
  return TimeIsWanted(waypoint.CreationTime());
}

bool ListRelDateCriteria_t::Wants(gdb::WaypointId_t const&, gdb::Waypoint_t const& waypoint) const {
  return WaypointTimeWanted(waypoint);
}

bool ListRelDateCriteria_t::Wants(gdb::RouteId_t const&, gdb::Route_t const& route) const {
  // A route without via points has no time to test.
  if (route.via_begin() == route.via_end()) return false;
  // Three times are tried in turn: departure from the first via point, arrival at the last, and
  // then the time of the first via point's waypoint. One hit is enough, so a route is wanted if it
  // either starts or ends in the period.
  if (TimeIsWanted(route.via_begin()->via.DepartureTime())) return true;
  if (TimeIsWanted(std::prev(route.via_end())->via.ArrivalTime())) return true;
  // The via point holds only the waypoint's id, so the waypoint has to be looked up. If it is no
  // longer in the database, the route has no time left to test.
  gdb::Database_t const& geo = mDatabase.GeoDatabase();
  auto found = geo.wpt_find(route.via_begin()->via.WaypointId());
  if (found == geo.wpt_end()) return false;
  // Goes through the waypoint overload and so through WaypointTimeWanted: a rule on modification
  // dates tests this waypoint's modification time.
  return Wants(found->first, found->second);
}

bool ListRelDateCriteria_t::Wants(gdb::TrackId_t const&, gdb::Track_t const& track) const {
  if (track.empty()) return false;
  // Only the first point counts: a track begun before the period and ended within it isn't wanted.
  return TimeIsWanted(track.begin()->Time);
}

bool ListRelDateCriteria_t::Wants(gdb::KmlOverlayDataId_t const&, gdb::KmlOverlayData_t const& overlay) const {
  return TimeIsWanted(overlay.AddedTime());
}

bool ListRelDateCriteria_t::Wants(gdb::JnxOverlayDataId_t const&, gdb::JnxOverlayData_t const& overlay) const {
  return TimeIsWanted(overlay.Date());
}

int ListRelDateCriteria_t::DateValueForCurrentUnits() const {
  // A span read from a damaged file may hold more days than an int, or no number at all:
  // the count is held at the ends of the range (0 for no number) instead of overflowing.
  const double exact = mSpan.Seconds() / 60.0 / 60.0 / 24.0;
  int days = 0;
  // Converting a double outside the range of int is undefined, so both ends are tested before the
  // cast. NaN fails both comparisons and then the isnan test, which leaves 0.
  if (exact >= static_cast<double>(std::numeric_limits<int>::max())) {
    days = std::numeric_limits<int>::max();
  } else if (exact <= static_cast<double>(std::numeric_limits<int>::min())) {
    days = std::numeric_limits<int>::min();
  } else if (!std::isnan(exact)) {
    days = static_cast<int>(exact);
  }
  // Whole division drops the remainder. 1,209,600 seconds are 14 days or 2 weeks; 20 days are
  // still 2 weeks. A month counts as 31 days, so 60 days give 1 month and 62 give 2.
  switch (mUnits) {
    case UnitDays:
      return days;
    case UnitWeeks:
      return days / 7;
    case UnitMonths:
      return days / 31;
    case UnitYears:
      return days / 365;
  }
  BASE_ASSERT(false);
  return 0;
}

std::wstring ListRelDateCriteria_t::RelativeName() const {
  // Both tables are indexed by mUnits and must keep the order days, weeks, months, years.
  static wchar_t const* const single[] = {L"IDS_GFI_DAY", L"IDS_GFI_WEEK", L"IDS_GFI_MONTH", L"IDS_GFI_YEAR"};
  static wchar_t const* const plural[] = {L"IDS_GFI_DAYS", L"IDS_GFI_WEEKS", L"IDS_GFI_MONTHS", L"IDS_GFI_YEARS"};
  if (mUnits < 0 || mUnits > 3) BASE_ASSERT(false);
  const int n = DateValueForCurrentUnits();
  std::wstring name;
  // The singular format takes only the unit, the other one the number and the unit. Zero uses the
  // plural form.
  if (n == 1) {
    name = win::ResourceString(L"gfi", L"IDS_GFI_RELDATE_SIMPLE_FORMAT", __FILE__, __LINE__,
                               gfi_listdatecriteria::Text(single[mUnits]));
  } else {
    name = win::ResourceString(L"gfi", L"IDS_GFI_RELDATE_FORMAT", __FILE__, __LINE__, std::to_wstring(n),
                               gfi_listdatecriteria::Text(plural[mUnits]));
  }
  return gfi_listdatecriteria::Titled(name);
}

std::wstring ListRelDateCriteria_t::ListName() const { return RelativeName(); }

// ---- Calendar days ----------------------------------------------------------------------

ListDateCriteria_t::ListDateCriteria_t(glo::TimeSpan_t const& span, DateUnitsType_t const& units,
                                       Database_t const& database, DateType_t const& date,
                                       ListCriteriaType_t criteriaType, ListDateCriteriaType_t dateType)
    : ListRelDateCriteria_t(span, units, database), mDay(date.day), mMonth(date.month), mYear(date.year),
      mCriteriaType(criteriaType), mDateType(dateType) {}

// One class serves both date types, so the stored criteria type picks the waypoint's time; any
// other type matches no waypoint.
bool ListDateCriteria_t::WaypointTimeWanted(gdb::Waypoint_t const& waypoint) const {
  if (mCriteriaType == CriteriaModifiedDate) return TimeIsWanted(waypoint.ModificationTime());
  if (mCriteriaType == CriteriaDate) return TimeIsWanted(waypoint.CreationTime());
  return false;
}

bool ListDateCriteria_t::TimeIsWanted(glo::Optional_t<glo::Time_t> const& time) const {
  if (mDateType < 0 || mDateType > 8) BASE_ASSERT(false);
  if (!time.IsKnown()) return false;
  const glo::Time_t now = CriteriaNow();
  glo::Time_t const& t = time.Value();
  // Only times before now pass, whatever the kind, so "after" a day never includes items dated in
  // the future.
  if (!(t < now)) return false;
  try {
    switch (mDateType) {
      case DateExactly:
      case DateBefore:
      case DateAfter: {
        // The stored day is turned into its first and last second. The borders themselves count:
        // 00:00:00 satisfies both exactly and before, 23:59:59 both exactly and after.
        const glo::Time_t dayStart(mYear, mMonth, mDay, 0, 0, 0);
        const glo::Time_t dayEnd(mYear, mMonth, mDay, 23, 59, 59);
        if (mDateType == DateExactly) return !(t < dayStart) && !(dayEnd < t);
        if (mDateType == DateBefore) return !(dayStart < t);
        return !(t < dayEnd);
      }
      case DateYesterday: {
        // Today's midnight is built from the local date of now, so yesterday follows the user's
        // calendar and moves on at local midnight.
        const glo::Time_t todayStart(now.YearLocal(), now.MonthLocal(), now.DayLocal(), 0, 0, 0);
        // The hour of midnight is 0, so this asks for hour -24 of today. The start of yesterday is
        // included in the test below and the start of today is not.
        const glo::Time_t yesterdayStart = todayStart.HourLocal(static_cast<int>(todayStart.HourLocal()) - 24);
        if (!(t < yesterdayStart) && t < todayStart) return true;
        // Outside yesterday the span still gets a say. With the zero span from the factory this
        // adds nothing: t + 0 is earlier than now, so the answer is false.
        return ListRelDateCriteria_t::TimeIsWanted(time);
      }
      default:
        // Relative, today, this week, this month and this year are measured by the span back from
        // now, so whoever builds the rule must give it a fitting span.
        return ListRelDateCriteria_t::TimeIsWanted(time);
    }
  } catch (base::except::OutOfRange_t const&) {
    // A stored day that Time_t rejects as out of range makes the rule want nothing. An overflow of
    // the span doesn't arrive here, as the base method handles it itself.
    return false;
  }
}

std::wstring ListDateCriteria_t::ListName() const {
  switch (mDateType) {
    case DateRelative:
      return RelativeName();
    case DateToday:
      return gfi_listdatecriteria::Titled(gfi_listdatecriteria::Text(L"IDS_GFI_TODAY"));
    case DateYesterday:
      return gfi_listdatecriteria::Titled(gfi_listdatecriteria::Text(L"IDS_GFI_YESTERDAY"));
    case DateThisWeek:
      return gfi_listdatecriteria::Titled(gfi_listdatecriteria::Text(L"IDS_GFI_THIS_WEEK"));
    case DateThisMonth:
      return gfi_listdatecriteria::Titled(gfi_listdatecriteria::Text(L"IDS_GFI_THIS_MONTH"));
    case DateThisYear:
      return gfi_listdatecriteria::Titled(gfi_listdatecriteria::Text(L"IDS_GFI_THIS_YEAR"));
    case DateExactly:
    case DateBefore:
    case DateAfter: {
      static wchar_t const* const keys[] = {L"IDS_GFI_EXACTLY", L"IDS_GFI_BEFORE", L"IDS_GFI_AFTER"};
      // Noon only fills in the time of day; eNoTime keeps it out of the text.
      const std::wstring day =
          glo::Time_t(mYear, mMonth, mDay, 12, 0, 0).ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eNoTime);
      // Subtracting DateExactly maps the kinds 1, 2 and 3 to the table entries 0, 1 and 2.
      return gfi_listdatecriteria::Titled(
          win::ResourceString(L"gfi", keys[mDateType - DateExactly], __FILE__, __LINE__, day));
    }
  }
  // Reached only by a kind outside the enumeration, since each of its nine values returns above.
  BASE_ASSERT(false);
  return {};
}

}  // namespace gfi
