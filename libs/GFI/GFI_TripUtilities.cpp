// The trip planner's trips and days: creating trips, adding, inserting, removing and
// re-dating days with their numbers, dates, names and day-route keys kept in step, and
// the small queries over hub and travel-day folders.
#include "GFI_TripUtilities.h"

#include <set>
#include <sstream>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_TrackId.h"
#include "GFI_AppDatabase.h"
#include "GFI_Database.h"
#include "GFI_Identifiers.h"
#include "GFI_Items.h"
#include "GFI_TripPlanner.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_ResourceString.h"

namespace gfi {

// Works as a marker as well as a name: RemoveTripDayListHelper gives it to the list being removed
// and does nothing while any list carries it. A list that kept this name would therefore stop
// later removals from renumbering the days, so it must stay a name that no real day can get.
std::wstring const gcTemporaryDayName = L"##TEMPORARY_NAME##";

// ---- Shared helpers ---------------------------------------------------------------------

namespace trip {

// The product is formed in double, so a large day count cannot overflow an integer on the way: 2
// days give 2 * 24 * 60 * 60 = 172800 seconds.
glo::TimeSpan_t Days(long days) {
  return glo::TimeSpan_t(static_cast<double>(days) * base::chrono::TimeSpan_t::mcHoursPerDay *
                         base::chrono::TimeSpan_t::mcMinutesPerHour * base::chrono::TimeSpan_t::mcSecondsPerMinute);
}

glo::Time_t ShiftDays(glo::Time_t const& time, long days) {
  // Adding the span refuses a result before 1970; the calendar then gives the day.
  static_cast<void>(time + Days(days));
  // The day of the month may run past the month's end or below 1 here (31 + 1 = 32), and DayLocal
  // has to carry it into the neighbouring month. Adding the span itself would not do: midnight
  // plus 24 hours is 01:00 on the day after summer time begins.
  return time.DayLocal(time.DayLocal() + static_cast<int>(days));
}

// A known date wins and the number is then ignored. Both forms depend on locale or resources, so
// callers make the name afresh and compare it with the list's name; they never parse a name back.
std::wstring CreateDayStr(std::uint32_t number, glo::Optional_t<glo::Time_t> const& date) {
  if (date.IsKnown()) return date.Value().ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eNoTime);
  return win::ResourceString(L"crl", L"IDS_CRL_DAY_LIST_NAME", __FILE__, __LINE__, std::to_wstring(number));
}

// rte_unique_key adjusts the key in place but nothing is stored yet, so use the key before asking
// for another one with the same names.
gdb::RouteId_t DayRouteKey(std::wstring const& tripName, std::wstring const& dayName) {
  gdb::RouteId_t key(gdb::Name_t(win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", __FILE__, __LINE__, tripName, dayName)));
  AppDatabase().GeoDatabase().rte_unique_key(key);
  return key;
}

// Ids of the whole collection, of lists that do not exist and of other kinds of list all end as
// null, so callers can pass any child list id and skip what is no trip day. The pointer refers to
// the store's own list, which lets callers read back a name or date they have just updated.
TripDayList_t* FindDay(int list) {
  Database_t& db = AppDatabase();
  if (list == gcAllData || !db.ListExists(list)) return nullptr;
  List_t& found = db.GetList(list);
  if (found.Type() != List_t::TripDayList) return nullptr;
  return dynamic_cast<TripDayList_t*>(&found);
}

TripDayList_t& Day(int list) {
  TripDayList_t* day = FindDay(list);
  BASE_ASSERT(day != nullptr);
  return *day;
}

bool IsHubOrTravel(Folder_t const& folder) {
  return folder.Type() == Folder_t::HubFolder || folder.Type() == Folder_t::TravelDayFolder;
}

}  // namespace trip

namespace gfi_trip_utilities {

using namespace trip;

// The folder's children that are folders, in order.
std::vector<int> ChildFolders(int folder) { return AppDatabase().GetFolder(folder).ChildFolderIds(); }

// The folders among the trip's children after `folder`, last first.
std::vector<int> FoldersAfterBackwards(int trip, int folder) {
  std::vector<int> result;
  const std::vector<int> children = ChildFolders(trip);
  // With children 4, 7, 9, 12 and folder 7 the result is 12, 9. A folder that is not among the
  // children never stops the loop, and all of them are returned.
  for (auto it = children.rbegin(); it != children.rend() && *it != folder; ++it) result.push_back(*it);
  return result;
}

// Moves the day on (count > 0) or back one day (count < 0): number, date, name and route
// key. A date that would fall before 1970 ends the move quietly.
void MoveDay(int list, int count) {
  Database_t& db = AppDatabase();
  TripDayList_t* day = FindDay(list);
  if (day == nullptr) return;
  try {
    // A count of -1 becomes the largest 32-bit value and the unsigned sum wraps round to the right
    // number: day 5 gives 4.
    const std::uint32_t number = day->DayNumber() + static_cast<std::uint32_t>(count);
    db.UpdateTripDayListDayNum(list, number);
    glo::Optional_t<glo::Time_t> date;
    if (day->Date().IsKnown()) {
      date = ShiftDays(day->Date().Value(), count);
      db.UpdateTripDayListDate(list, date);
    }
    std::wstring name = CreateDayStr(number, date);
    if (name != day->Name().Str()) {
      // Moving on, a name in use is made unique. Moving back, the day keeps its old name if the
      // folder already has the new one, so callers free the earlier day's name first.
      const bool take = count > 0 || !db.ListNameExistsInFolder(name, day->Parent());
      if (take) {
        db.UniqueListName(name);
        db.RenameList(list, name, day->Type());
      }
    }
    if (day->ItineraryRoute().IsKnown()) {
      gdb::Database_t& geo = db.GeoDatabase();
      const gdb::RouteId_t oldKey = day->ItineraryRoute().Value();
      // The list may name a route the database does not hold; its key is then left alone.
      if (geo.rte_find(oldKey) != geo.rte_end()) {
        // Has to follow the renaming, since the key is built from the list's present name. The
        // route's key changes first and the list's reference to it right after, so that the list
        // goes on finding its route.
        const gdb::RouteId_t newKey = DayRouteKey(day->TripName().Str(), day->Name().Str());
        geo.rte_change_key_noAutoname(oldKey, newKey);
        db.UpdateTripDayListRouteId(list, oldKey, newKey);
      }
    }
  } catch (base::except::OutOfRange_t const&) {
  }
}

void IncrementDay(int list, int count) { MoveDay(list, count); }
void DecrementDay(int list) { MoveDay(list, -1); }

void IncrementDaysInHub(int folder, int count) {
  const std::vector<int> lists = AppDatabase().GetFolder(folder).ChildListIds();
  // Last day first, so each day moves to a number and name already vacated: with days 1, 2, 3 and
  // a count of 1, day 3 becomes 4 before day 2 becomes 3. Going forwards, day 1 would meet the
  // name of day 2 and get an altered one.
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) IncrementDay(*it, count);
}

void MoveFoldersAfter(int trip, int folder, int count) {
  Database_t& db = AppDatabase();
  for (int child : FoldersAfterBackwards(trip, folder)) {
    if (IsHubOrTravel(db.GetFolder(child))) IncrementDaysInHub(child, count);
  }
}

int AddDayRelativeToDay(int trip, int hub, int day, bool after) {
  Database_t& db = AppDatabase();
  db.StartTransaction();
  // Folders behind the hub move before the hub's own days, again so that the names are free when
  // they are needed.
  MoveFoldersAfter(trip, hub, 1);
  const std::vector<int> lists = db.GetFolder(hub).ChildListIds();
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    if (*it == day) {
      // The given day itself moves only when the new day goes in front of it; the days before it
      // stay as they are.
      if (!after) IncrementDay(*it, 1);
      break;
    }
    IncrementDay(*it, 1);
  }
  TripDayList_t* given = FindDay(day);
  if (given == nullptr) return -1;
  // For the "before" form the given day has already moved on by one, so one less is its former
  // number. With days 1, 2, 3 and day 2 given: after, 3 becomes 4 and the new day is 3; before, 3
  // becomes 4, 2 becomes 3 and the new day is 2. The date follows the same reasoning.
  const std::uint32_t number = after ? given->DayNumber() + 1 : given->DayNumber() - 1;
  glo::Optional_t<glo::Time_t> date;
  if (given->Date().IsKnown()) date = ShiftDays(given->Date().Value(), after ? 1 : -1);
  std::wstring name = CreateDayStr(number, date);
  db.UniqueListName(name, hub);
  const TripDayList_t made(gdb::Name_t(name), db.GetFolder(trip).Name(), number, date, given->Profile());
  const int id = db.AddList(made);
  const int index = db.GetFolder(hub).ChildItemIndex(ItemId_t(ItemId_t::ListItem, day));
  // Taking the given day's own index puts the new day in front of it; one more puts it behind.
  db.MoveListToIndexInFolder(id, hub, after ? index + 1 : index);
  return id;
}

}  // namespace gfi_trip_utilities

// ---- Trips and days ---------------------------------------------------------------------

int CreateTrip(std::wstring const& name, unsigned dayCount, glo::TimeSpan_t const& dailyTravelTime, bool returnTrip,
               glo::Optional_t<glo::Time_t> const& startDate, usg::AnalyticsCollectorIntf_t* recorder) {
  Database_t& db = AppDatabase();
  TripData_t data;
  // The day count is only kept as trip data: no hub, travel-day folder or day is made here.
  data.dayCount = dayCount;
  data.dailyTravelTime = dailyTravelTime;
  data.roundTrip = returnTrip;
  if (startDate.IsKnown()) data.startDate = startDate.Value().GetMidnightLocal();
  const std::wstring base = win::ResourceString(L"crl", L"IDS_CRL_TP_TRIP_NAME", __FILE__, __LINE__, name);
  Folder_t folder(gdb::Name_t(db.UniqueNewFolderName(base, gcAllData)), Folder_t::TripFolder);
  folder.TripData(data);
  const int id = db.AddFolder(folder);
  if (recorder != nullptr) {
    std::wostringstream details;
    // Ten days with 28800 seconds of travel a day, a return trip and no start date are recorded as
    // "10|8|1|0|".
    details << dayCount << L"|" << dailyTravelTime.Seconds() / 60 / 60 << L"|" << (returnTrip ? 1 : 0) << L"|"
            << (startDate.IsKnown() ? 1 : 0) << L"|";
    recorder->RecordUsageData(L"trip_created", details.str());
  }
  return id;
}

void AddDays(int trip, int folder, unsigned count) {
  using namespace gfi_trip_utilities;
  Database_t& db = AppDatabase();
  const std::vector<int> lists = db.GetFolder(folder).ChildListIds();
  TripDayList_t const* base = nullptr;
  for (auto it = lists.rbegin(); it != lists.rend() && base == nullptr; ++it) base = FindDay(*it);
  if (base == nullptr) return;
  // Makes room before the new days exist: if the folder ends with day 3 and count is 2, the next
  // folder's day 4 becomes 6, and the loop below then makes days 4 and 5.
  MoveFoldersAfter(trip, folder, static_cast<int>(count));
  // Number, date and profile are taken before the loop, so it need not go through base while lists
  // are being added.
  const std::uint32_t baseNumber = base->DayNumber();
  const glo::Optional_t<glo::Time_t> baseDate = base->Date();
  const int profile = base->Profile();
  const gdb::Name_t tripName = db.GetFolder(trip).Name();
  for (unsigned j = 1; j <= count; ++j) {
    glo::Optional_t<glo::Time_t> date;
    if (baseDate.IsKnown()) date = ShiftDays(baseDate.Value(), static_cast<long>(j));
    std::wstring name = CreateDayStr(baseNumber + j, date);
    db.UniqueListName(name, folder);
    const int id = db.AddList(TripDayList_t(gdb::Name_t(name), tripName, baseNumber + j, date, profile));
    // Index -1 stands for the end of the folder; as the days are made in rising order, they end up
    // in travel order.
    db.MoveListToIndexInFolder(id, folder, -1);
  }
}

int AddDayAfterDay(int trip, int hub, int day) { return gfi_trip_utilities::AddDayRelativeToDay(trip, hub, day, true); }

int AddDayBeforeDay(int trip, int hub, int day) { return gfi_trip_utilities::AddDayRelativeToDay(trip, hub, day, false); }

void RemoveDayFromHub(int folder, int day) {
  Database_t& db = AppDatabase();
  db.RemoveList(day, false);
  // Removing the list may already have taken the folder with it, so its existence is checked
  // before it is fetched.
  if (!db.FolderExists(folder)) return;
  Folder_t const& found = db.GetFolder(folder);
  if (trip::IsHubOrTravel(found) && found.Children().empty()) db.RemoveFolder(folder, true);
}

void RemoveHub(int /*trip*/, int hub) {
  Database_t& db = AppDatabase();
  // The ids are collected before anything is removed, because each removal changes the folder's
  // children. Taking the last day first means no day of this hub has to be renumbered for an
  // earlier one's removal.
  std::vector<int> days;
  const std::vector<int> lists = db.GetFolder(hub).ChildListIds();
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    if (trip::FindDay(*it) != nullptr) days.push_back(*it);
  }
  for (int day : days) RemoveDayFromHub(hub, day);
  // Removing the last day usually takes the emptied hub along; this handles a hub that still has
  // other children or never had a day.
  if (db.FolderExists(hub)) db.RemoveFolder(hub, true);
}

void RemoveTripDayListHelper(int list) {
  using namespace gfi_trip_utilities;
  Database_t& db = AppDatabase();
  TripDayList_t* day = FindDay(list);
  // A list with the temporary name means that a removal is already in progress and has closed its
  // gap; going on would move the later days back twice.
  if (day == nullptr || db.ListNameExists(gcTemporaryDayName)) return;
  const int parent = day->Parent();
  if (parent == gcAllData || !db.FolderExists(parent)) return;
  Folder_t const& folder = db.GetFolder(parent);
  if (!IsHubOrTravel(folder)) return;
  const std::vector<int> lists = folder.ChildListIds();
  auto self = std::find(lists.begin(), lists.end(), list);
  if (self == lists.end()) return;
  // Frees the day's own name for its successor. Removing day 3 of 5: it gets the temporary name, 4
  // becomes 3, then 5 becomes 4. The loops run forwards for this reason, the reverse of the order
  // used for moving days on.
  if (day->Name().Str() != gcTemporaryDayName) db.RenameList(list, gcTemporaryDayName, day->Type());
  for (auto it = std::next(self); it != lists.end(); ++it) {
    if (FindDay(*it) != nullptr) DecrementDay(*it);
  }
  const int tripId = folder.Parent();
  if (tripId == gcAllData || db.GetFolder(tripId).Type() != Folder_t::TripFolder) return;
  const std::vector<int> folders = ChildFolders(tripId);
  auto at = std::find(folders.begin(), folders.end(), parent);
  if (at == folders.end()) return;
  for (auto it = std::next(at); it != folders.end(); ++it) {
    if (!IsHubOrTravel(db.GetFolder(*it))) continue;
    for (int later : db.GetFolder(*it).ChildListIds()) {
      if (FindDay(later) != nullptr) DecrementDay(later);
    }
  }
}

void SetListDateAndPropagate(int day, glo::Time_t const& date, int tripId) {
  using namespace trip;
  Database_t& db = AppDatabase();
  long before = 0;
  bool met = false;
  for (int folder : db.GetFolder(tripId).ChildFolderIds()) {
    for (ItemId_t const& child : db.GetFolder(folder).Children()) {
      if (child.Kind() == ItemId_t::ListItem && child.Id() == day) {
        met = true;
        break;
      }
      ++before;
    }
    if (met) break;
  }
  // The date of the trip's first day: if the given day is the third and gets 10 June, before is 2
  // and start is 8 June. A start before 1970 throws here, ahead of the transaction and of any
  // change.
  glo::Time_t start = ShiftDays(date, -before);
  db.StartTransaction();
  gdb::Database_t& geo = db.GeoDatabase();
  for (int folder : db.GetFolder(tripId).ChildFolderIds()) {
    for (int list : db.GetFolder(folder).ChildListIds()) {
      TripDayList_t* found = FindDay(list);
      if (found == nullptr) continue;
      db.UpdateTripDayListDate(list, start);
      std::wstring name = CreateDayStr(found->DayNumber(), start);
      // A list that carries its day name already keeps it.
      if (name != found->Name().Str()) {
        db.UniqueListName(name);
        db.RenameList(list, name, found->Type());
      }
      start = ShiftDays(start, 1);
    }
    // A second pass, because the first may have had to alter a name that a later day still held.
    // Moving 1, 2, 3 June on by one, the first list wants 2 June while the second still has it;
    // once the second has moved on, the plain name can be taken.
    for (int list : db.GetFolder(folder).ChildListIds()) {
      TripDayList_t* found = FindDay(list);
      if (found == nullptr) continue;
      std::wstring name = CreateDayStr(found->DayNumber(), found->Date());
      // Kept apart because UniqueListName may alter name, while the route key is built from the
      // plain day name.
      const std::wstring dayName = name;
      if (name != found->Name().Str()) {
        db.UniqueListName(name);
        db.RenameList(list, name, found->Type());
      }
      if (found->ItineraryRoute().IsKnown()) {
        const gdb::RouteId_t oldKey = found->ItineraryRoute().Value();
        if (geo.rte_find(oldKey) != geo.rte_end()) {
          const gdb::RouteId_t newKey = DayRouteKey(db.GetFolder(tripId).Name().Str(), dayName);
          geo.rte_change_key_noAutoname(oldKey, newKey);
        }
      }
    }
  }
}

glo::Optional_t<int> GetLastHubOrTravelFolder(int tripId) {
  Database_t& db = AppDatabase();
  const std::vector<int> folders = db.GetFolder(tripId).ChildFolderIds();
  if (folders.empty()) return {};
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    if (trip::IsHubOrTravel(db.GetFolder(*it))) return *it;
  }
  return folders.front();
}

bool HubOrTravelFolderModified(int folder) {
  Database_t& db = AppDatabase();
  for (int list : db.GetFolder(folder).ChildListIds()) {
    // Declared inside the loop so that each day is judged alone. Being sets, they hold a waypoint
    // once: a day that starts and ends at the same waypoint counts one, not two, and so counts as
    // modified. A folder without lists is unmodified.
    std::set<gdb::RouteId_t> routes;
    std::set<gdb::WaypointId_t> waypoints;
    std::set<gdb::TrackId_t> tracks;
    std::set<gdb::KmlOverlayDataId_t> kml;
    std::set<gdb::JnxOverlayDataId_t> jnx;
    db.GetListContents(list, routes, waypoints, tracks, kml, jnx);
    if (routes.size() != 1 || waypoints.size() != 2 || !tracks.empty() || !kml.empty() || !jnx.empty()) return true;
  }
  return false;
}

bool IsHubEmpty(int folder) {
  Database_t& db = AppDatabase();
  // A folder that no longer exists counts as empty. Only a day's route is looked at, so waypoints
  // in a day's list do not make the hub non-empty.
  if (!db.FolderExists(folder)) return true;
  for (int list : db.GetFolder(folder).ChildListIds()) {
    TripDayList_t const* day = trip::FindDay(list);
    if (day != nullptr && day->ItineraryRoute().IsKnown()) return false;
  }
  return true;
}

}  // namespace gfi
