// The trip planner's trips and days on the data store: trips created with their data and
// usage record, days inserted, removed and re-dated with numbers, dates, names and route
// keys in step across hub and travel-day folders, and the queries over those folders.
#include <gtest/gtest.h>

#include "GFI_Identifiers.h"
#include "GfiTripSupport.h"

namespace gfi::tripdaystest {

using namespace gfitrip;

// The tests compare a dated day's name with this text. The time of day is left out, since a day is
// kept as a local midnight and its name shows the date alone.
std::wstring ShortDate(glo::Time_t const& t) { return t.ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eNoTime); }
// The name of a day that has no date, built from the same string resource with the day's number
// filled in, so the expectations hold in whatever language the resources are loaded.
std::wstring DayN(unsigned n) { return win::ResourceString(L"crl", L"IDS_CRL_DAY_LIST_NAME", "", 0, std::to_wstring(n)); }

using GfiTripDays = TripTest;

TEST_F(GfiTripDays, CreateTripNamesRecordsAndNumbersTheName) {
  // The empty braces leave the start date unknown; the trip is still created and its days are then
  // named by number instead of by date.
  const int trip = CreateTrip(L"Alps", 5, glo::TimeSpan_t(8 * 3600.0), false, {}, &mUsage);
  Folder_t const& folder = Store().GetFolder(trip);
  // The given name is set into a resource text, so the folder's name is compared with the
  // formatted string and not with the bare "Alps".
  const std::wstring base = win::ResourceString(L"crl", L"IDS_CRL_TP_TRIP_NAME", "", 0, L"Alps");
  EXPECT_EQ(folder.Name().Str(), base);
  EXPECT_EQ(folder.Parent(), gcAllData);
  EXPECT_EQ(folder.Type(), Folder_t::TripFolder);
  ASSERT_TRUE(folder.TripData().IsKnown());
  EXPECT_EQ(folder.TripData().Value().dayCount, 5u);
  EXPECT_EQ(folder.TripData().Value().dailyTravelTime.Seconds(), 28800.0);
  EXPECT_FALSE(folder.TripData().Value().roundTrip);
  EXPECT_FALSE(folder.TripData().Value().startDate.IsKnown());
  ASSERT_EQ(mUsage.events.size(), 1u);
  EXPECT_EQ(mUsage.events[0].first, L"trip_created");
  // The fields are the day count, the daily travel time in hours, the round-trip flag and whether
  // a start date was given, each closed by a bar: 5 days, 28800 s / 3600 = 8, false, none.
  EXPECT_EQ(mUsage.events[0].second, L"5|8|0|0|");

  // The same name again, now with values that differ in each field of the usage record: 5400 s
  // gives 1.5 hours, and both flags become 1. The start carries a time of day, 15:30, to show that
  // it is dropped.
  const int second = CreateTrip(L"Alps", 3, glo::TimeSpan_t(5400.0), true, glo::Time_t(2015, 6, 10, 15, 30, 0), &mUsage);
  // Folder names must stay distinct, so the second "Alps" gets a number appended to the whole
  // formatted name.
  EXPECT_EQ(Store().GetFolder(second).Name().Str(), base + L" 1");
  EXPECT_EQ(mUsage.events[1].second, L"3|1.5|1|1|");
  // The start date is kept as its local midnight (the process runs in UTC).
  EXPECT_EQ(Store().GetFolder(second).TripData().Value().startDate.Value(), glo::Time_t(2015, 6, 10, 0, 0, 0));
  // The day count is a plan kept in the trip data; creating the trip makes neither hubs nor days.
  // Those come from later calls such as AddHub or AddDays.
  EXPECT_TRUE(Store().GetFolder(second).Children().empty());
}

TEST_F(GfiTripDays, InsertingBeforeTheFirstDayMovesEveryDayOn) {
  const glo::Time_t start(2015, 6, 10, 0, 0, 0);
  const int trip = CreateTrip(L"T", 4, glo::TimeSpan_t(8 * 3600.0), false, start, nullptr);
  // Two hubs of two days each, numbered 1 to 2 and 3 to 4, with dates running on across the folder
  // border. The insertion has to carry numbers and dates over that border.
  const int first = MakeHub(trip, L"A", 2, 1, start);
  const int second = MakeHub(trip, L"B", 2, 3, start + glo::TimeSpan_t(2 * 86400.0));
  const std::vector<int> before = Days(trip);
  // The new day takes over number 1 and the start date of the day it is put before. The trip does
  // not start a day earlier; the four old days each go one number and one date up.
  const int made = AddDayBeforeDay(trip, first, before[0]);
  ASSERT_NE(made, -1);
  EXPECT_EQ(Day(made).DayNumber(), 1u);
  EXPECT_EQ(Day(made).Date().Value(), start);
  EXPECT_EQ(Day(made).Name().Str(), ShortDate(start));
  const std::vector<int> after = Days(trip);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], made);
  // Number, date and name must agree at each position. For i = 2 this is the former day 2, now
  // number 3 on 12 June and named after that date.
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    const glo::Time_t date = start + glo::TimeSpan_t(86400.0 * static_cast<double>(i));
    EXPECT_EQ(Day(after[i]).DayNumber(), i + 1);
    EXPECT_EQ(Day(after[i]).Date().Value(), date);
    EXPECT_EQ(Day(after[i]).Name().Str(), ShortDate(date));
  }
  // The new day went into the first hub. The second hub's two days changed their numbers and dates
  // but not their folder.
  EXPECT_EQ(Store().GetFolder(second).ChildListIds().size(), 2u);
  // A list that is no trip day gives no new day (after the renumbering).
  const int plain = Store().AddUniqueNewList(L"Plain");
  // The list is put into the hub first, so that its being no trip day, and not its place, is what
  // makes the insertion return -1.
  Store().MoveListToIndexInFolder(plain, second, -1);
  EXPECT_EQ(AddDayAfterDay(trip, second, plain), -1);
}

TEST_F(GfiTripDays, RemovingADayRenumbersTheRestAndReKeysRoutes) {
  const int trip = CreateTrip(L"T", 6, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  // Days 1 to 4 lie in this hub and 5 to 6 in the next one, so a removal here has to renumber days
  // in another folder too. The trip has no start date, hence names like DayN(3).
  const int hub = MakeHub(trip, L"A", 4, 1);
  const int later = MakeHub(trip, L"B", 2, 5);
  const std::vector<int> days = Days(trip);
  // Day 3 has a route named after the trip and the day.
  const gdb::WaypointId_t a = Wpt(L"a", 0, 0);
  // The day has no route yet; adding its first waypoint gives it one, whose name is then checked
  // against the trip's name and the day's number.
  AddStandardWaypointToDay(a, days[2], glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  const std::wstring tripName = Store().GetFolder(trip).Name().Str();
  EXPECT_EQ(Day(days[2]).ItineraryRoute().Value().Name().Str(),
            win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", "", 0, tripName, DayN(3)));

  RemoveDayFromHub(hub, days[1]);
  // The list is deleted from the store, not just taken out of its hub.
  EXPECT_FALSE(Store().ListExists(days[1]));
  EXPECT_EQ(Store().GetFolder(hub).ChildListIds(), (std::vector<int>{days[0], days[2], days[3]}));
  // Each pair is an index into the ids read before the removal and the number that day must have
  // now. Index 1 is missing because that list is gone; {2, 2} says that the former day 3 is now
  // day 2.
  const std::vector<std::pair<int, unsigned>> expected = {{0, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  for (auto const& [index, number] : expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Day(days[index]).DayNumber(), number);
    EXPECT_EQ(Day(days[index]).Name().Str(), DayN(number));
  }
  // The route's name contains the day's number, so it has to follow from day 3 to day 2 together
  // with the list.
  EXPECT_EQ(Day(days[2]).ItineraryRoute().Value().Name().Str(),
            win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", "", 0, tripName, DayN(2)));
  // The name is also the key under which the geodata database keeps the route. List and database
  // must change together, or the day would refer to a route that cannot be found.
  EXPECT_TRUE(Geo().rte_find(Day(days[2]).ItineraryRoute().Value()) != Geo().rte_end());
  (void)later;

  // While a list carries the temporary name nothing is renumbered.
  const int parked = Store().AddUniqueNewList(gcTemporaryDayName);
  // AddUniqueNewList may change a name that is already taken, and the check below depends on a
  // list with exactly this name, so it is asserted first.
  ASSERT_EQ(Store().GetList(parked).Name().Str(), gcTemporaryDayName);
  RemoveDayFromHub(hub, days[0]);
  // Without the parked list these two would have moved down to 1 and 4 when day 1 was removed.
  EXPECT_EQ(Day(days[2]).DayNumber(), 2u);
  EXPECT_EQ(Day(days[5]).DayNumber(), 5u);
}

TEST_F(GfiTripDays, TheRemovedDayCarriesTheTemporaryNameBeforeItGoes) {
  const int trip = CreateTrip(L"T", 4, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  const int hub = MakeHub(trip, L"A", 4, 1);
  const std::vector<int> days = Days(trip);
  Store().TransactionComplete();
  // This helper does part of the work of a removal: the days behind the removed one get their new
  // numbers, and the list itself is renamed but still exists, so that its name can be read here.
  RemoveTripDayListHelper(days[1]);
  EXPECT_EQ(Store().GetList(days[1]).Name().Str(), gcTemporaryDayName);
  // The former days 3 and 4 have already closed the gap left by day 2.
  EXPECT_EQ(Day(days[2]).DayNumber(), 2u);
  EXPECT_EQ(Day(days[3]).DayNumber(), 3u);
  (void)hub;
}

TEST_F(GfiTripDays, ReDatingADayDatesTheWholeTripAroundIt) {
  const int trip = CreateTrip(L"T", 5, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  MakeHub(trip, L"A", 2, 1);
  // A travel-day folder stands between the two hubs, and the day that gets the date lies in it.
  // Dates therefore have to spread both ways and across both kinds of folder.
  MakeHub(trip, L"On the road", 1, 3, {}, Folder_t::TravelDayFolder);
  MakeHub(trip, L"B", 2, 4);
  const std::vector<int> days = Days(trip);
  const gdb::WaypointId_t a = Wpt(L"a", 0, 0);
  AddStandardWaypointToDay(a, days[4], glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  const glo::Time_t date(2015, 6, 10, 0, 0, 0);
  // None of the days has a date before this call. Day 3 gets 10 June, so days 1 and 2 fall on 8
  // and 9 June and days 4 and 5 on 11 and 12 June.
  SetListDateAndPropagate(days[2], date, trip);
  const std::wstring tripName = Store().GetFolder(trip).Name().Str();
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(i);
    // The index is converted to double before 2 is taken off. As an unsigned value, 0 - 2 would
    // wrap round to a huge number instead of giving two days back.
    const glo::Time_t expected = date + glo::TimeSpan_t(86400.0 * (static_cast<double>(i) - 2));
    EXPECT_EQ(Day(days[i]).Date().Value(), expected);
    EXPECT_EQ(Day(days[i]).Name().Str(), ShortDate(expected));
  }
  const glo::Time_t fifth = date + glo::TimeSpan_t(2 * 86400.0);
  // Once the day has a date, the route's name ends with the date in place of the day number.
  EXPECT_EQ(Day(days[4]).ItineraryRoute().Value().Name().Str(),
            win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", "", 0, tripName, ShortDate(fifth)));
  // The database must hold the route under its new, dated name as well.
  EXPECT_TRUE(Geo().rte_find(Day(days[4]).ItineraryRoute().Value()) != Geo().rte_end());
}

TEST_F(GfiTripDays, ADayMovedBefore1970StopsQuietly) {
  const int trip = CreateTrip(L"T", 3, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  // Time 0 is midnight on 1 January 1970, and the process runs in UTC, so it is a valid local
  // midnight with no earlier day that the store accepts.
  const glo::Time_t epoch(0L);
  const int first = MakeHub(trip, L"A", 1, 1);
  // Day 2 lies on 1 January 1970 and day 3 on 2 January; day 1 has no date.
  MakeHub(trip, L"B", 2, 2, epoch);
  const std::vector<int> days = Days(trip);
  // Removing day 1 moves day 2 back one number and one day, before 1970: its number has
  // changed when its date fails, and it keeps what it had from there; day 3 moves back.
  RemoveDayFromHub(first, days[0]);
  EXPECT_EQ(Day(days[1]).DayNumber(), 1u);
  EXPECT_EQ(Day(days[1]).Date().Value(), epoch);
  EXPECT_EQ(Day(days[2]).DayNumber(), 2u);
  // Day 3 moves from 2 January to 1 January, so it now shares its date with the day in front of
  // it, which could not move. The failure at one day does not stop the later ones.
  EXPECT_EQ(Day(days[2]).Date().Value(), epoch);
}

TEST_F(GfiTripDays, AddDaysContinuesTheFolderAndMovesLaterFoldersOn) {
  const int trip = CreateTrip(L"T", 5, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  const int hub = MakeHub(trip, L"A", 1, 1);
  const int later = MakeHub(trip, L"B", 1, 2);
  // A folder without days has no last day from which numbers could go on, so the call below adds
  // nothing to it.
  const int empty = Store().AddFolder(Folder_t(gdb::Name_t(L"Empty"), Folder_t::HubFolder));
  AddDays(trip, empty, 3);
  EXPECT_TRUE(Store().GetFolder(empty).Children().empty());
  // The hub's day 1 is followed by new days 2 and 3, and the day of the later hub goes from 2 to
  // 4.
  AddDays(trip, hub, 2);
  const std::vector<int> lists = Store().GetFolder(hub).ChildListIds();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(Day(lists[2]).DayNumber(), 3u);
  EXPECT_EQ(Day(lists[2]).Name().Str(), DayN(3));
  // A new day also receives the trip's name, which the list keeps as its own copy beside the
  // folder's name.
  EXPECT_EQ(Day(lists[2]).TripName(), Store().GetFolder(trip).Name());
  EXPECT_EQ(Day(Store().GetFolder(later).ChildListIds()[0]).DayNumber(), 4u);
}

// Days move by calendar days of the computer's zone: where summer time ends (25 October
// 2015 in this zone), a day still starts at local midnight and bears its own date.
TEST_F(GfiTripDays, DatesKeepTheirCalendarDaysWhereSummerTimeEnds) {
  // The zone is one hour ahead of UTC in winter and two in summer, changing on the last Sundays of
  // March and October. 25 October 2015 therefore lasts 25 hours, and adding 86400 seconds to its
  // midnight would give 23:00 on the same date.
  const ComputerZone_t computer("CET-1CEST,M3.5.0,M10.5.0/3");
  // Noon has the same calendar date in UTC and in this zone, so stepping back from it to local
  // midnight lands on the wanted day whichever offset applies.
  auto midnight = [](int day) { return glo::Time_t(2015, 10, static_cast<std::uint16_t>(day), 12, 0, 0).GetMidnightLocal(); };
  // Checks that the days run on one calendar date at a time from the given date of October, in
  // time and in name.
  auto expectDays = [&](std::vector<int> const& days, int firstDate) {
    for (std::size_t i = 0; i < days.size(); ++i) {
      SCOPED_TRACE(i);
      const glo::Time_t expected = midnight(firstDate + static_cast<int>(i));
      EXPECT_EQ(Day(days[i]).Date().Value(), expected);
      EXPECT_EQ(Day(days[i]).Name().Str(), ShortDate(expected));
    }
  };
  const int trip = CreateTrip(L"T", 4, glo::TimeSpan_t(8 * 3600.0), false, midnight(24), nullptr);
  const int hub = MakeHub(trip, L"A", 1, 1, Store().GetFolder(trip).TripData().Value().startDate);
  // The three added days are 25, 26 and 27 October, so the step from 25 to 26 spans the long day.
  AddDays(trip, hub, 3);
  expectDays(Store().GetFolder(hub).ChildListIds(), 24);

  // The inserted day takes 24 October and the others move on to 25 to 28, each passing to its next
  // calendar day.
  const int inserted = AddDayBeforeDay(trip, hub, Store().GetFolder(hub).ChildListIds()[0]);
  EXPECT_EQ(Day(inserted).Date().Value(), midnight(24));
  expectDays(Store().GetFolder(hub).ChildListIds(), 24);

  // The fifth day goes from 28 back to 27 October, which pulls the first day back to 23. This
  // covers the same change of offset counted backwards.
  SetListDateAndPropagate(Store().GetFolder(hub).ChildListIds()[4], midnight(27), trip);
  expectDays(Store().GetFolder(hub).ChildListIds(), 23);
}

TEST_F(GfiTripDays, FolderQueries) {
  const int trip = CreateTrip(L"T", 5, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  EXPECT_FALSE(GetLastHubOrTravelFolder(trip).IsKnown());
  const int plain = Store().AddFolder(Folder_t(gdb::Name_t(L"Plain"), Folder_t::PlainFolder));
  Store().MoveFolderToIndexInFolder(plain, trip, -1);
  // A folder that is neither a hub nor a travel-day folder is also returned while it is the trip's
  // last one; the hub made next takes its place.
  EXPECT_EQ(GetLastHubOrTravelFolder(trip).Value(), plain);
  const int hub = MakeHub(trip, L"A", 1, 1);
  EXPECT_EQ(GetLastHubOrTravelFolder(trip).Value(), hub);

  EXPECT_FALSE(HubOrTravelFolderModified(plain));
  // The hub has one day, but that day has no route yet, so the hub still counts as empty.
  EXPECT_TRUE(IsHubEmpty(hub));
  const int day = Store().GetFolder(hub).ChildListIds()[0];
  AddStandardWaypointToDay(Wpt(L"a", 0, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  // A day's route counts as unmodified when it has two waypoints, a start and an end. The steps
  // below go through one, two and three waypoints and expect true, false and true.
  EXPECT_TRUE(HubOrTravelFolderModified(hub));
  AddStandardWaypointToDay(Wpt(L"b", 1, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  EXPECT_FALSE(HubOrTravelFolderModified(hub));
  EXPECT_FALSE(IsHubEmpty(hub));
  AddStandardWaypointToDay(Wpt(L"c", 2, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  EXPECT_TRUE(HubOrTravelFolderModified(hub));
  // An id for which no folder exists is answered as empty rather than as an error.
  EXPECT_TRUE(IsHubEmpty(4711));
}

// The itinerary of a day comes from the data store's geodata database.
TEST_F(GfiTripDays, ItineraryReadsTheStore) {
  const int trip = CreateTrip(L"T", 1, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  const int day = Store().GetFolder(MakeHub(trip, L"A", 1, 1)).ChildListIds()[0];
  AddStandardWaypointToDay(Wpt(L"a", 0, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  AddStandardWaypointToDay(Wpt(L"b", 1, 0), day, glo::Optional_t<int>(), gdb::RouteWaypoint_t::Via, false);
  // The call takes no database: the list finds its route in the store's own one and returns the
  // route's key together with a list of numbers, 0 and 1 for the two waypoints added.
  const TripDayList_t::Itinerary_t itinerary = Day(day).Itinerary();
  EXPECT_EQ(itinerary.first.Name(), Day(day).ItineraryRoute().Value().Name());
  EXPECT_EQ(itinerary.second, (std::vector<unsigned long long>{0, 1}));
}

}  // namespace gfi::tripdaystest
