// Support for the trip planner's tests: the data store emptied for each test, the process
// in UTC, a fixed-offset time zone at the waypoints, the fourteen built-in profiles, a city
// search that names every place, scripted questions, a recording usage collector, and for
// the tests that time their legs a generated product whose base map is open with a routing
// double behind the auto-route manager that drives at one kilometre per hour (so 20 km of
// leg is 20 h of driving).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ART_AutoRouteManager.h"
#include "ART_Router.h"
#include "GDB_Database.h"
#include "GDB_Path.h"
#include "GDB_Waypoint.h"
#include "GEO_Circle.h"
#include "GFI_AppDatabase.h"
#include "GFI_Question.h"
#include "GFI_TripUtilities.h"
#include "GdbFakeProfileManager.h"
#include "GfiRoadLegs.h"
#include "GfiTestSupport.h"
#include "JNL_Superjournal.h"
#include "MAP_BaseMapCityName.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_UsageCollectorFake.h"
#include "WIN_ResourceString.h"

namespace gfitrip {

// Semicircles per kilometre north or east near the equator.
inline constexpr double kSemicirclesPerKm = 2147483648.0 / 180.0 / 111.195;

inline geo::Position_t Km(double north, double east) {
  return geo::Position_t(static_cast<geo::Semicircle_t>(north * kSemicirclesPerKm),
                         static_cast<geo::Semicircle_t>(east * kSemicirclesPerKm));
}

class Questions_t : public gfi::QuestionIntf_t {
 public:
  std::vector<std::wstring> asked;
  std::deque<int> answers;
  int Ask(std::wstring const& text, unsigned int flags) override {
    asked.push_back(text);
    if (answers.empty()) return gfi::DefaultAnswer(flags);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class Usage_t : public tlx::test::UsageCollectorFake_t {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> events;

 protected:
  void Record(std::wstring const& name, std::optional<std::wstring> const& info) override {
    events.emplace_back(name, info.value_or(L""));
  }
};

class Cities_t : public map::CitySearch_t {
 public:
  explicit Cities_t(std::wstring name, std::vector<std::uint32_t>* radii) : mName(std::move(name)), mRadii(radii) {}
  std::wstring NearestCity(geo::Circle_t const& circle) const override {
    mRadii->push_back(circle.Radius.Value());
    return mName;
  }

 private:
  std::wstring mName;
  std::vector<std::uint32_t>* mRadii;
};

inline std::wstring Crl(wchar_t const* key) { return win::ResourceString(L"crl", key); }
inline std::wstring Gfi(wchar_t const* key) { return win::ResourceString(L"gfi", key); }

// Puts the computer in another zone while it lives; the trip tests run in UTC otherwise.
class ComputerZone_t {
 public:
  explicit ComputerZone_t(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ComputerZone_t() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ComputerZone_t(ComputerZone_t const&) = delete;
  ComputerZone_t& operator=(ComputerZone_t const&) = delete;
};

class TripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    mStore = &gfi::AppDatabase();
    Reset();
    gfi::InstallQuestions(&mQuestions);
  }
  void TearDown() override {
    map::SetCitySearch(nullptr);
    gfi::InstallQuestions(nullptr);
    Reset();
  }

  void Reset() {
    // Calculations still under way would write into the emptied store: the results on
    // their way are taken first, then the rest is given up.
    RoadLegs_t::Settle();
    art::AutoRouteManager().AbortRouting();
    art::ForgetStoredRoutes(mStore->GeoDatabase());
    mStore->Clear();
    mStore->AttachToGeoDatabase();
    mStore->GetUnlistedDataList();
    mStore->TransactionComplete();
    // The application history forgets the store's steps too, for the tests after these.
    journal::Superjournal().ClearUndoJournal();
    journal::Superjournal().ClearRedoJournal();
    mStore->IsDirty(false);
  }

  gfi::AppDatabase_t& Store() { return *mStore; }
  gdb::Database_t& Geo() { return mStore->GeoDatabase(); }

  gdb::WaypointId_t Wpt(std::wstring const& name, double north, double east, int type = 0,
                        std::uint16_t featureClass = 0) {
    const gdb::WaypointId_t key = gfitest::WptKey(name, type);
    gdb::Waypoint_t waypoint(Km(north, east));
    if (featureClass != 0) {
      // The feature class counts once the waypoint names a map feature.
      waypoint.MapId(1);
      waypoint.FeatureId(1);
      waypoint.FeatureClass(featureClass);
    }
    Geo().wpt_insert(key, waypoint);
    return key;
  }

  gfi::TripDayList_t const& Day(int id) { return static_cast<gfi::TripDayList_t const&>(Store().GetList(id)); }

  // The trip's days in travel order.
  std::vector<int> Days(int trip) {
    std::vector<int> days;
    for (int folder : Store().GetFolder(trip).ChildFolderIds()) {
      for (int list : Store().GetFolder(folder).ChildListIds()) days.push_back(list);
    }
    return days;
  }

  // A hub folder at the end of the trip with `count` days numbered from `first`.
  int MakeHub(int trip, std::wstring const& name, unsigned count, std::uint32_t first,
              glo::Optional_t<glo::Time_t> date = {}, gfi::Folder_t::FolderType_t type = gfi::Folder_t::HubFolder) {
    const int hub = Store().AddFolder(gfi::Folder_t(gdb::Name_t(name), type));
    Store().MoveFolderToIndexInFolder(hub, trip, -1);
    for (unsigned i = 0; i < count; ++i) {
      glo::Optional_t<glo::Time_t> dayDate;
      if (date.IsKnown()) dayDate = date.Value() + glo::TimeSpan_t(86400.0 * i);
      const std::wstring dayName =
          dayDate.IsKnown() ? dayDate.Value().ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eNoTime)
                            : win::ResourceString(L"crl", L"IDS_CRL_DAY_LIST_NAME", "", 0, std::to_wstring(first + i));
      std::wstring unique = dayName;
      Store().UniqueListName(unique, hub);
      const int day = Store().AddList(
          gfi::TripDayList_t(gdb::Name_t(unique), Store().GetFolder(trip).Name(), first + i, dayDate, 1));
      Store().MoveListToIndexInFolder(day, hub, -1);
    }
    return hub;
  }

  // The names of the waypoints of the day's route, in order.
  std::vector<std::wstring> RouteNames(int day) {
    std::vector<std::wstring> names;
    auto const& key = Day(day).ItineraryRoute();
    if (!key.IsKnown()) return names;
    auto found = Geo().rte_find(key.Value());
    if (found == Geo().rte_end()) return names;
    for (auto const& segment : (*found).second.Segments()) names.push_back(segment.via.WaypointId().Name().Str());
    return names;
  }

  gdb::Route_t const& RouteOf(int day) {
    auto found = Geo().rte_find(Day(day).ItineraryRoute().Value());
    EXPECT_TRUE(found != Geo().rte_end());
    return (*found).second;
  }

  gfi::AppDatabase_t* mStore = nullptr;
  Questions_t mQuestions;
  Usage_t mUsage;
  gdbtest::FakeProfileManager_t mProfiles;
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

}  // namespace gfitrip
