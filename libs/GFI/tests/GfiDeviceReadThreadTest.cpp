// A device read as the editor's log picker makes it: on a worker thread, a scratch
// geodata database with a collection over it takes the items the device sends, while the
// main thread edits a collection of its own. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <thread>

#include "GDB_Broadcaster.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"

namespace gfi::devicereadtest {

using namespace gfitest;

struct ReadResult_t {
  Log log;
  std::vector<std::wstring> listRoutes;
  std::vector<std::wstring> listWaypoints;
  std::size_t listTracks = 0;
  std::wstring renamedRoute;
};

// What the device code does: insert what it reads, add it to the read list, complete.
ReadResult_t ReadDevice(gdb::Database_t& scratch) {
  ReadResult_t result;
  Database_t collection(scratch);
  LogObserver_t observer;
  collection.Attach(observer);
  PlaceList(collection, 1, L"Read from device");
  for (int i = 0; i < 20; ++i) {
    const gdb::WaypointId_t key = InsertWpt(scratch, L"WPT" + std::to_wstring(i), i);
    collection.AddWaypointToList(key, 1);
  }
  // The device's route comes auto-named: the database names it on insertion.
  gdb::RouteId_t key(gdb::Name_t(L"Track back"), true, false);
  scratch.rte_insert(key, RouteThrough(scratch, {L"WPT2", L"WPT3"}));
  result.renamedRoute = key.Name().Str();
  collection.AddRouteToList(key, 1);
  for (int i = 0; i < 5; ++i) {
    const gdb::TrackId_t track = InsertTrk(scratch, L"Log " + std::to_wstring(i), 10);
    collection.AddTrackToList(track, 1);
  }
  collection.TransactionComplete();
  for (auto const& route : collection.ListRoutes(1)) result.listRoutes.push_back(route.Name().Str());
  for (auto const& waypoint : collection.ListWaypoints(1)) result.listWaypoints.push_back(waypoint.Name().Str());
  result.listTracks = collection.ListTracks(1).size();
  collection.Detach(observer);
  result.log = observer.log;
  return result;
}

TEST(GfiDeviceRead, ScratchCollectionOnAWorkerThread) {
  gdb::Database_t scratch(gdb::Name_t(L"Device"), 10);
  journal::Journal_t before;
  scratch.record_to(&before);

  ReadResult_t result;
  std::thread reader([&] { result = ReadDevice(scratch); });

  // Meanwhile the main thread edits a collection of its own.
  gdb::Database_t mainGeodata(gdb::Name_t(L"Main"), 10);
  Database_t main(mainGeodata);
  PlaceList(main, 3, L"Main list");
  for (int i = 0; i < 50; ++i) {
    const gdb::WaypointId_t key = InsertWpt(mainGeodata, L"M" + std::to_wstring(i), i);
    main.AddWaypointToList(key, 3);
    if (i % 10 == 9) main.TransactionComplete();
  }
  EXPECT_EQ(main.GetList(-1).Name().Str(), L"My Collection");
  reader.join();

  // Every notification arrived, in order: the first insert, its addition, and so on.
  ASSERT_GE(result.log.size(), 4u);
  EXPECT_EQ(result.log[0], "start_transaction");
  Log changes;
  for (auto const& entry : result.log) {
    if (entry != "start_transaction") changes.push_back(entry);
  }
  ASSERT_EQ(changes.size(), 20u * 2 + 2 + 5 * 2 + 1);
  EXPECT_EQ(changes[0], "wpt_insert WPT0");
  EXPECT_EQ(changes[1], "WaypointAdded WPT0 1");
  EXPECT_EQ(changes[38], "wpt_insert WPT19");
  EXPECT_EQ(changes[40], "rte_insert " + Narrow(result.renamedRoute));
  EXPECT_EQ(changes[42], "trk_insert Log 0");
  EXPECT_EQ(result.log.back().rfind("transaction_complete", 0), 0u);
  EXPECT_EQ(std::count_if(result.log.begin(), result.log.end(),
                          [](std::string const& e) { return e.rfind("transaction_complete", 0) == 0; }),
            1);
  EXPECT_NE(result.renamedRoute, L"Track back");
  EXPECT_EQ(result.listRoutes, std::vector<std::wstring>{result.renamedRoute});
  EXPECT_EQ(result.listWaypoints.size(), 20u);
  EXPECT_EQ(result.listTracks, 5u);

  // The scratch database keeps everything, has no observer and records where it did.
  EXPECT_TRUE(scratch.Broadcaster().Observers().empty());
  EXPECT_EQ(scratch.RecordJournal(), &before);
  EXPECT_TRUE(scratch.rte_find(RteKey(result.renamedRoute)) != scratch.rte_end());
  EXPECT_TRUE(scratch.wpt_find(WptKey(L"WPT19")) != scratch.wpt_end());
  EXPECT_TRUE(scratch.trk_find(TrkKey(L"Log 4")) != scratch.trk_end());
  EXPECT_FALSE(before.empty());  // the read, handed on as one transaction
  EXPECT_EQ(main.ListWaypoints(3).size(), 50u);
}

}  // namespace gfi::devicereadtest
