// Importing files and databases as lists, the special lists, merging collections by the
// paths of their lists, extracting lists into geodata databases with their via-only and
// placeholder waypoints, recent trips and modification times.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ADV_Adventure.h"
#include "BIN_StringStream.h"
#include "DOC_Info.h"
#include "GDB_DocInfo.h"
#include "GDB_RecordFile.h"
#include "GFI_Error.h"
#include "GFI_ListCriteria.h"
#include "GFI_Question.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"
#include "TLX_TestFolder.h"
#include "WIN_ResourceString.h"

namespace gfi::importmergetest {

using namespace gfitest;

// Counts by walking the whole database, so waypoints of every type are included, placeholders and
// those in no list too.
std::size_t WptCount(gdb::Database_t const& db) {
  std::size_t n = 0;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) ++n;
  return n;
}

// The set yields its keys sorted and without repeats, so a test can spell out one fixed order.
std::vector<std::wstring> Names(std::set<gdb::WaypointId_t> const& keys) {
  std::vector<std::wstring> names;
  for (auto const& key : keys) names.push_back(key.Name().Str());
  return names;
}

// Stands in for the user: each text is kept in `told` for the test to compare, and the default
// answer for the flags is returned, so an import never waits for input.
class ScriptedQuestions_t : public QuestionIntf_t {
 public:
  std::vector<std::wstring> told;
  int Ask(std::wstring const& text, unsigned int flags) override {
    told.push_back(text);
    return DefaultAnswer(flags);
  }
};

class GfiImportMerge : public ::testing::Test {
 protected:
  void SetUp() override { InstallQuestions(&mQuestions); }
  // The installed pointer refers to a member of the fixture, so it has to be taken out before the
  // fixture is destroyed. A derived `SetUp` must call this class's one, or its questions go
  // elsewhere.
  void TearDown() override { InstallQuestions(nullptr); }

  // A record file holding one waypoint of that name.
  std::wstring RecordFile(std::string const& name, std::wstring const& waypoint) {
    gdb::Database_t source(gdb::Name_t(L"W"), 10);
    InsertWpt(source, waypoint);
    std::wstring const path = mFolder.PathOf(name);
    // The name may include a subfolder, as "data/Trip.gdb" does, which has to exist before the
    // file can be saved.
    std::filesystem::create_directories(std::filesystem::path(Narrow(path)).parent_path());
    gdb::SaveRecordFile(source, path, gdb::DatabaseInfo());
    return path;
  }

  std::vector<std::wstring> ListNames(Database_t const& db) {
    std::vector<std::wstring> names;
    for (auto it = db.ListBegin(); it != db.ListEnd(); ++it) names.push_back(it->second->Name().Str());
    return names;
  }

  ScriptedQuestions_t mQuestions;
  tlx::test::TempFolder_t mFolder{"gfi_import_"};
};

TEST_F(GfiImportMerge, ImportedFilesAreNamedAfterTheFile) {
  Database_t db;
  // Occupies the name beforehand, so the import has to choose "Trip.gdb 2"; the extension stays
  // part of the name and the folder does not.
  PlaceList(db, 0, L"Trip.gdb");
  std::wstring const path = RecordFile("data/Trip.gdb", L"A");
  db.ImportFile(path, false);
  EXPECT_EQ(ListNames(db), (std::vector<std::wstring>{L"Trip.gdb", L"Trip.gdb 2"}));
  EXPECT_EQ(db.GetList(1).Type(), List_t::ImportedFileList);
  EXPECT_EQ(db.ListWaypoints(1).size(), 1u);
  // A path without "/" names the list the same way.
  char const* previous = std::getenv("PWD");
  // A bare file name is resolved against the working directory, which belongs to the whole
  // process, so it is put back right after the import. `chdir` leaves the PWD variable alone, so
  // `previous` still names the starting folder.
  ASSERT_EQ(::chdir((mFolder.Path() / "data").c_str()), 0);
  Database_t bare;
  bare.ImportFile(L"Trip.gdb", false);
  if (previous != nullptr) { EXPECT_EQ(::chdir(previous), 0); }
  EXPECT_EQ(ListNames(bare), (std::vector<std::wstring>{L"Trip.gdb"}));
  EXPECT_TRUE(mQuestions.told.empty());
}

TEST_F(GfiImportMerge, ImportProblemsAreToldWithThePath) {
  std::wstring const missing = mFolder.PathOf("missing.gdb");
  std::wstring const folder = mFolder.PathOf("a folder.gdb");
  std::filesystem::create_directories(Narrow(folder));
  std::wstring const damaged = mFolder.MakeFile("damaged.gdb", {'P', 'v', 'R', 'c', 102, 0, 1, 2});
  // A record file of a newer data version.
  doc::Info_t const& current = gdb::DatabaseInfo();
  bin::stringstream newer;
  // Copies every field of the current document information except the data version, so the version
  // alone is the reason this file is turned down.
  newer << doc::Info_t(current.DocumentType(), doc::ApplicationDataVersion_t(189), current.BuildInfo(),
                       current.AppName(), current.HeaderVersion());
  std::wstring const tooNew = mFolder.MakeFile("new.gdb", newer.Buffer());
  struct Case_t {
    std::wstring path;
    wchar_t const* key;
  };
  // A missing file and a folder with a matching name give the same message; a file that cannot be
  // opened as a record file and one of a newer version each have their own.
  for (Case_t const& c : {Case_t{missing, L"IDS_GFI_IMPORT_NOT_FOUND_ERROR"}, Case_t{folder, L"IDS_GFI_IMPORT_NOT_FOUND_ERROR"},
                          Case_t{damaged, L"IDS_GFI_IMPORT_OPEN_ERROR"}, Case_t{tooNew, L"IDS_GFI_IMPORT_READ_ERROR"}}) {
    mQuestions.told.clear();
    Database_t db;
    db.ImportFile(c.path, false);
    // Exactly one message per failed import, and the ASSERT guards the access to `told[0]`.
    ASSERT_EQ(mQuestions.told.size(), 1u) << Narrow(c.path);
    EXPECT_EQ(mQuestions.told[0], win::ResourceString(L"gfi", c.key, "", 0, c.path));
    // A failed import must not leave an empty list behind.
    EXPECT_EQ(db.ListCount(), 0u);
  }
}

TEST_F(GfiImportMerge, ImportDatabaseKinds) {
  Database_t db;
  gdb::Database_t one(gdb::Name_t(L"W"), 10);
  InsertWpt(one, L"A");
  gdb::Database_t two(gdb::Name_t(L"W"), 10);
  InsertWpt(two, L"B", 2);
  int const first = db.ImportDatabase(one, List_t::ImportedFileList, L"one", false);
  // The last argument decides about earlier lists of the same type: with true the list "one" is
  // replaced and only `second` remains.
  int const second = db.ImportDatabase(two, List_t::ImportedFileList, L"two", true);
  EXPECT_EQ(db.FindListsOfType(List_t::ImportedFileList), std::set<int>{second});
  EXPECT_EQ(db.GetList(second).Name().Str(), L"two");
  (void)first;
  // Replacing the list did not take its data along: A is still in the geodata, now next to B.
  EXPECT_EQ(WptCount(db.GeoDatabase()), 2u);
  EXPECT_EQ(db.ListWaypoints(second).size(), 1u);
  // Shared imports fill one list.
  int const shared = db.ImportDatabase(one, List_t::SharedImportList, L"Shared", false);
  // The second shared import returns the id of the first and its name "Other" is ignored, so A and
  // B end up together in "Shared".
  EXPECT_EQ(db.ImportDatabase(two, List_t::SharedImportList, L"Other", false), shared);
  EXPECT_EQ(db.ListWaypoints(shared).size(), 2u);
  EXPECT_EQ(db.GetList(shared).Name().Str(), L"Shared");
  int const device = db.ImportDatabase(one, List_t::ReadFromDeviceList, L"Edge", false);
  // For a device list the given name is only the argument of a resource text, not the whole name.
  EXPECT_EQ(db.GetList(device).Name().Str(), win::ResourceString(L"gfi", L"IDS_GFI_READ_FROM", "", 0, L"Edge"));
  // An empty source still adds its list.
  gdb::Database_t empty(gdb::Name_t(L"W"), 10);
  int const none = db.ImportDatabase(empty, List_t::ImportedFileList, L"empty", false);
  EXPECT_TRUE(db.IsEmpty(none));
}

TEST_F(GfiImportMerge, UnlistedDataIsFoundRenamedAndMovedLast) {
  Database_t db;
  InsertWpt(db.GeoDatabase(), L"A");
  // Carries a name in another language, so it can be recognized only by its type.
  auto* older = new UserSmartList_t(gdb::Name_t(L"Nicht gelistet"), List_t::UnlistedDataList,
                                    {ListCriteriaPtr_t(new ListUnlistedCriteria_t(db))}, true);
  PlaceList(db, 2, older);
  PlaceList(db, 3, L"After");
  // Does three things: finds the list by type, gives it the current name and moves it behind
  // "After". The move goes into the journal and the rename does not, which the undo below depends
  // on.
  EXPECT_EQ(db.GetUnlistedDataList(), 2);
  EXPECT_EQ(db.GetList(2).Name().Str(), L"Unlisted Data");
  // The rename is not undoable: undoing the move leaves the new name.
  db.TransactionComplete();
  db.Undo();
  EXPECT_EQ(db.GetList(2).Name().Str(), L"Unlisted Data");
  db.Redo();
  EXPECT_EQ(db.GetFolder(-1).Children().back().Id(), 2);
  // A is in no list, which is what the criterion of this list collects.
  EXPECT_EQ(db.ListWaypoints(2).size(), 1u);
  // List 3 is moved within the root folder, and the next call must again leave list 2 as the last
  // child.
  db.MoveListToIndexInFolder(3, -1, -1);
  EXPECT_EQ(db.GetUnlistedDataList(), 2);
  EXPECT_EQ(db.GetFolder(-1).Children().back().Id(), 2);

  Database_t two;
  for (int id : {4, 7}) {
    PlaceList(two, id, new UserSmartList_t(gdb::Name_t(L"U" + std::to_wstring(id)), List_t::UnlistedDataList,
                                           {ListCriteriaPtr_t(new ListUnlistedCriteria_t(two))}, true));
  }
  // With two such lists the one with id 7 is returned, yet both get the current name.
  EXPECT_EQ(two.GetUnlistedDataList(), 7);
  EXPECT_EQ(two.GetList(4).Name().Str(), L"Unlisted Data");
  EXPECT_EQ(two.GetList(7).Name().Str(), L"Unlisted Data");
}

TEST_F(GfiImportMerge, SpecialListsMadeOnce) {
  Database_t db;
  int const downloads = db.GetRecentDownloadsList();
  EXPECT_EQ(db.GetRecentDownloadsList(), downloads);
  EXPECT_EQ(db.FindListsOfType(List_t::RecentDownloadsList), std::set<int>{downloads});
  db.CreateRecentPhotosList();
  // Asking for the downloads list again returns the existing one, while creating the photos list
  // again leaves just the new one of its type. One of each makes the two lists counted below.
  int const again = db.CreateRecentPhotosList();
  EXPECT_EQ(db.FindListsOfType(List_t::ImportedPhotosList), std::set<int>{again});
  EXPECT_EQ(db.ListCount(), 2u);
}

TEST_F(GfiImportMerge, MergingIntoNoListOrFromNothing) {
  Database_t db;
  PlaceList(db, 0, L"A");
  gdb::Database_t source(gdb::Name_t(L"W"), 10);
  InsertWpt(source, L"X");
  // The id -1 means no list here: X enters the geodata, and list 0 stays empty.
  db.MergeDatabaseToList(source, -1, true);
  EXPECT_EQ(WptCount(db.GeoDatabase()), 1u);
  EXPECT_TRUE(db.IsEmpty(0));
  // Something to redo, which a merge of nothing leaves.
  db.AddWaypointToList(WptKey(L"X"), 0);
  db.TransactionComplete();
  db.Undo();
  // The redo left by the undo is the probe: it would be no use if it were missing before the merge
  // of the empty source.
  ASSERT_FALSE(db.IsRedoEmpty());
  gdb::Database_t empty(gdb::Name_t(L"W"), 10);
  db.MergeDatabaseToList(empty, 0, true);
  EXPECT_FALSE(db.IsRedoEmpty());
}

TEST_F(GfiImportMerge, MergeByNamesMatchesPathsAndPlacesDays) {
  Database_t here;
  PlaceList(here, 0, L"A");
  Database_t other;
  InsertWpt(other.GeoDatabase(), L"W");
  InsertWpt(other.GeoDatabase(), L"V", 2);
  // Has the same name and place as list 0 of `here`, so the two match by path and W goes to the
  // existing list.
  PlaceList(other, 0, L"A");
  PlaceFolder(other, 0, L"T", -1, Folder_t::TripFolder);
  // The day sits two levels down, in hub H inside trip T. The merge recreates the trip but no hub,
  // so D becomes a direct child of T.
  PlaceFolder(other, 1, L"H", 0, Folder_t::HubFolder);
  PlaceDay(other, 1, L"D", 1);
  auto& tables = DatabaseAccess_t::Tables(other);
  // Written straight into the tables: W belongs to list A and V to day D.
  tables.wpt.Insert(WptKey(L"W"), 0);
  tables.wpt.Insert(WptKey(L"V"), 1);
  here.MergeDatabaseAndListsByName(other, true);
  EXPECT_EQ(here.ListWaypoints(0).size(), 1u);
  std::set<int> trips = here.FolderNameId(L"T");
  ASSERT_EQ(trips.size(), 1u);
  int const trip = *trips.begin();
  EXPECT_EQ(here.GetFolder(trip).Type(), Folder_t::TripFolder);
  EXPECT_TRUE(here.FolderNameId(L"H").empty());
  int const day = here.GetFolder(trip).Children().back().Id();
  auto const& list = dynamic_cast<TripDayList_t const&>(here.GetList(day));
  EXPECT_EQ(list.Name().Str(), L"D");
  // The day takes its trip name from the folder it was placed in.
  EXPECT_EQ(list.TripName().Str(), L"T");
  EXPECT_EQ(here.ListWaypoints(day).size(), 1u);

  Database_t empty;
  // A source with a list but no geodata: nothing is merged, so B is not added either.
  PlaceList(empty, 0, L"B");
  std::size_t const lists = here.ListCount();
  here.MergeDatabaseAndListsByName(empty, true);
  EXPECT_EQ(here.ListCount(), lists);
}

class GfiExtract : public GfiImportMerge {
 protected:
  // A list holding route R (through W1 and W2) and waypoint W1.
  void SetUp() override {
    // Needed for the base class to install the questions.
    GfiImportMerge::SetUp();
    auto& geodata = mDb.GeoDatabase();
    InsertWpt(geodata, L"W1", 1);
    InsertWpt(geodata, L"W2", 2);
    InsertRte(geodata, L"R", {L"W1", L"W2"});
    PlaceList(mDb, 0, L"A");
    mDb.AddRouteToList(RteKey(L"R"), 0);
    // W1 is held by itself as well as through R, while W2 is reached only through R. The via-only
    // checks below rest on this difference.
    mDb.AddWaypointToList(WptKey(L"W1"), 0);
    mDb.TransactionComplete();
  }

  Database_t mDb;
  // Separate from the geodata of `mDb`, so a test can tell what an extraction added to the target
  // from what it left unchanged at the source.
  gdb::Database_t mTarget{gdb::Name_t(L"W"), 10};
};

TEST_F(GfiExtract, RouteWaypointsComeAlongAndAreViaOnly) {
  // Besides filling the target, the extraction brings the list's via-only entry up to date, which
  // is then read directly.
  mDb.GetListDatabase(0, mTarget);
  EXPECT_EQ(WptCount(mTarget), 2u);
  EXPECT_TRUE(mTarget.rte_find(RteKey(L"R")) != mTarget.rte_end());
  ASSERT_NE(mDb.ViaOnlyEntry(0), nullptr);
  EXPECT_FALSE(mDb.ViaOnlyEntry(0)->stale);
  EXPECT_EQ(Names(mDb.ViaOnlyEntry(0)->waypoints), std::vector<std::wstring>{L"W2"});
  EXPECT_TRUE(mDb.WptIsViaOnlyForList(WptKey(L"W2"), 0));
  EXPECT_FALSE(mDb.WptIsViaOnlyForList(WptKey(L"W1"), 0));
}

TEST_F(GfiExtract, RoutePointsTheGeodataLacksGetPlaceholders) {
  // A route keeps its points at map points (waypoint types 1 to 13) when they are erased.
  auto& geodata = mDb.GeoDatabase();
  // Types 1 and 2 are within the map point range, so the route keeps both points after their
  // waypoints are erased.
  gdb::WaypointId_t const onLeg = InsertWpt(geodata, L"M1", 3, 1);
  gdb::WaypointId_t const noLeg = InsertWpt(geodata, L"M2", 4, 2);
  geo::Position_t const first(300000, 400000);
  geo::Position_t const second(310000, 410000);
  gdb::Route_t route = RouteThrough(geodata, {L"W1"});
  // Each point's path is the leg that leaves it: M1's runs from `first` to `second`, and
  // M2, the last point, has none.
  route.push_back(gdb::RouteWaypoint_t(onLeg, gdb::Path_t()), gdb::Path_t(), true);
  // The path handed over with a point is the leg leading to it. Given with M2, it becomes the leg
  // that leaves M1, which is why M1 has a position to fall back on and M2 has none.
  route.push_back(gdb::RouteWaypoint_t(noLeg, gdb::Path_t()), gdb::Path_t(first, second), true);
  // Inserted without automatic naming so that the key stays "Map" for the lookups that follow.
  geodata.rte_insert_noAutoname(RteKey(L"Map"), route);
  mDb.AddRouteToList(RteKey(L"Map"), 0);
  mDb.TransactionComplete();
  geodata.wpt_erase(onLeg);
  geodata.wpt_erase(noLeg);
  mDb.TransactionComplete();
  ASSERT_TRUE(geodata.wpt_find(onLeg) == geodata.wpt_end());
  gdb::Route_t const& kept = (*geodata.rte_find(RteKey(L"Map"))).second;
  // W1, M1 and M2: the erasures must not have shortened the route, or there would be nothing to
  // make placeholders for.
  ASSERT_EQ(std::distance(kept.via_begin(), kept.via_end()), 3);

  mDb.GetListDatabase(0, mTarget);
  struct Case_t {
    gdb::WaypointId_t key;
    geo::Position_t at;
  };
  // M1 gets the start of its leg; M2 has no leg, so its placeholder lands at 0, 0.
  for (Case_t const& c : {Case_t{onLeg, first}, Case_t{noLeg, geo::Position_t(0, 0)}}) {
    SCOPED_TRACE(Narrow(c.key.Name().Str()));
    auto const found = mTarget.wpt_find(c.key);
    ASSERT_TRUE(found != mTarget.wpt_end());
    gdb::Waypoint_t const& placeholder = (*found).second;
    EXPECT_EQ(placeholder.Symbol(), gdb::Symbol_t(18));
    EXPECT_EQ(placeholder.Position().Lat(), c.at.Lat());
    EXPECT_EQ(placeholder.Position().Lon(), c.at.Lon());
    EXPECT_EQ(placeholder.Description(), L"");
    EXPECT_FALSE(placeholder.Proximity().IsKnown());
    EXPECT_EQ(placeholder.DisplayMode(), gdb::DisplayMode_t(0));
  }
  EXPECT_TRUE(mTarget.rte_find(RteKey(L"Map")) != mTarget.rte_end());
  // M1 and M2 come from "Map" and W2 from R. W1 is on both routes but is missing because the list
  // holds it directly.
  EXPECT_EQ(Names(mDb.ViaOnlyEntry(0)->waypoints), (std::vector<std::wstring>{L"M1", L"M2", L"W2"}));
  // The placeholders are the target's alone, and the route keeps its membership.
  EXPECT_TRUE(geodata.wpt_find(onLeg) == geodata.wpt_end());
  EXPECT_TRUE(mDb.KeyIsInList(RteKey(L"Map"), 0));
}

TEST_F(GfiExtract, DanglingKeysArePurgedOnceWithoutRecordOrNotice) {
  // A waypoint key read from a collection file whose item is gone.
  DatabaseAccess_t::Tables(mDb).wpt.Insert(WptKey(L"Gone"), 0);
  PlaceList(mDb, 1, L"B");
  DatabaseAccess_t::Tables(mDb).wpt.Insert(WptKey(L"Gone"), 1);
  // Attached after the pairs and list B were placed, so the log can contain only what the
  // extraction sends.
  LogObserver_t observer;
  mDb.Attach(observer);
  std::size_t const journal = mDb.UndoJournal().size();
  mDb.GetListDatabase(0, mTarget);
  EXPECT_TRUE(mTarget.wpt_find(WptKey(L"Gone")) == mTarget.wpt_end());
  std::set<int> holders;
  mDb.GetListsWithWptId(WptKey(L"Gone"), holders);
  // Only list 0 was extracted, yet the pair in list 1 is gone too: the purge removes a dangling
  // key from every list that holds it.
  EXPECT_TRUE(holders.empty());
  EXPECT_EQ(mDb.UndoJournal().size(), journal);
  // The streamed message is evaluated only when the check fails, so `front()` is never called on
  // an empty log.
  EXPECT_TRUE(observer.log.empty()) << observer.log.front();
  // A second extraction of the list leaves the tables alone.
  DatabaseAccess_t::Tables(mDb).wpt.Insert(WptKey(L"Gone"), 0);
  mDb.GetListDatabase(0, mTarget);
  holders.clear();
  mDb.GetListsWithWptId(WptKey(L"Gone"), holders);
  // The key put back by hand survives, so the purge belongs to the first extraction and is not
  // repeated.
  EXPECT_EQ(holders, std::set<int>{0});
  mDb.Detach(observer);
}

TEST_F(GfiExtract, FolderExtractionAndDanglingRoutes) {
  Database_t db;
  auto& geodata = db.GeoDatabase();
  InsertWpt(geodata, L"W", 1);
  InsertWpt(geodata, L"X", 2);
  InsertRte(geodata, L"R", {L"W", L"X"});
  PlaceFolder(db, 0, L"F");
  PlaceList(db, 1, L"A", 0);
  PlaceList(db, 2, L"B", 0);
  db.AddWaypointToList(WptKey(L"W"), 1);
  db.AddRouteToList(RteKey(L"R"), 2);
  db.AddWaypointToList(WptKey(L"X"), 2);
  db.TransactionComplete();
  // W is a point of R in list 2, but list 1 in the same folder holds it directly, and that is
  // enough for the folder as a whole.
  EXPECT_FALSE(db.WptIsViaOnlyForFolder(WptKey(L"W"), 0));
  PlaceFolder(db, 3, L"Empty");
  EXPECT_FALSE(db.WptIsViaOnlyForFolder(WptKey(L"W"), 3));
  db.GetFolderDatabase(0, mTarget);
  // W and X are each reached by two ways, as list members and as points of R, and still arrive
  // once.
  EXPECT_EQ(WptCount(mTarget), 2u);
  // W is on R and not in list 2, yet the entry is empty: extracting by folder counts the direct
  // holding in list 1 for list 2 as well.
  EXPECT_TRUE(db.ViaOnlyEntry(2)->waypoints.empty());
  EXPECT_FALSE(db.WptIsViaOnlyForList(WptKey(L"W"), 2));

  // A route key the geodata database lacks, with a stale entry.
  PlaceList(db, 4, L"Dangling");
  DatabaseAccess_t::Tables(db).rte.Insert(RteKey(L"Nowhere"), 4);
  try {
    // The entry is stale, so answering means going through the list's routes, and the missing one
    // raises the error. `ADD_FAILURE` catches the case where nothing is thrown.
    db.WptIsViaOnlyForList(WptKey(L"W"), 4);
    ADD_FAILURE();
  } catch (KeyDoesNotExistError_t const& e) {
    EXPECT_EQ(e.Message(), L"Nonexistent route key");
  }
  // The failed attempt must not mark the entry as up to date, or the next question would be
  // answered from incomplete data.
  EXPECT_TRUE(db.ViaOnlyEntry(4)->stale);
  // A list id that does not exist gives false and no exception.
  EXPECT_FALSE(db.WptIsViaOnlyForList(WptKey(L"W"), 99));
}

TEST(GfiTrips, RecentTripsAndModificationTimes) {
  Database_t db;
  long const hour = 3600;
  PlaceFolder(db, 0, L"Ten", -1, Folder_t::TripFolder).Modified(glo::Time_t(10 * hour));
  PlaceFolder(db, 1, L"Twelve", -1, Folder_t::TripFolder).Modified(glo::Time_t(12 * hour));
  PlaceFolder(db, 2, L"Eleven", -1, Folder_t::TripFolder).Modified(glo::Time_t(11 * hour));
  PlaceFolder(db, 3, L"Plain").Modified(glo::Time_t(13 * hour));
  // Newest first: 12, 11 and 10 hours give ids 1, 2 and 0. Folder 3 has the latest time of all but
  // is not a trip folder, so it is left out.
  EXPECT_EQ(db.GetRecentTrips(), (std::vector<int>{1, 2, 0}));

  PlaceFolder(db, 4, L"Hub", 0, Folder_t::HubFolder).Modified(glo::Time_t(hour));
  // Day 5 is in hub 4, which is in trip 0, so the update below has two folders to climb through.
  PlaceDay(db, 5, L"Day", 4);
  db.GetFolder(-1).Modified(glo::Time_t(hour));
  glo::Time_t const before;
  db.UpdateModifiedTime(ItemId_t(ItemId_t::ListItem, 5));
  // The times are compared in whole seconds, so an update within the same second gives equality,
  // hence GE and not GT.
  EXPECT_GE(db.GetFolder(4).Modified().Seconds(), before.Seconds());
  EXPECT_GE(db.GetFolder(0).Modified().Seconds(), before.Seconds());
  // The climb stops short of the root folder, which keeps its one hour, and the unrelated trip 1
  // keeps its twelve.
  EXPECT_EQ(db.GetFolder(-1).Modified().Seconds(), hour);
  EXPECT_EQ(db.GetFolder(1).Modified().Seconds(), 12 * hour);
  // An id that names nothing changes nothing.
  db.UpdateModifiedTime(ItemId_t(ItemId_t::FolderItem, 77));
}

TEST(GfiTrips, AdventureOnDevice) {
  Database_t db;
  int list = 42;
  EXPECT_FALSE(db.AdventureWithGuidExistsOnDevice("guid", list));
  // When nothing is found the output argument keeps the caller's value.
  EXPECT_EQ(list, 42);
  // Has the type of a device adventure list but is a plain `List_t` without an adventure, so the
  // search has to pass over it and go on to list 5.
  PlaceList(db, 3, new List_t(gdb::Name_t(L"Bare"), List_t::DeviceAdventureList));
  PlaceList(db, 5, new DeviceAdventureList_t(gdb::Name_t(L"Adv"), adv::Adventure_t("guid", L"")));
  EXPECT_TRUE(db.AdventureWithGuidExistsOnDevice("guid", list));
  EXPECT_EQ(list, 5);
  // The whole guid has to match; a leading part of it is not enough.
  EXPECT_FALSE(db.AdventureWithGuidExistsOnDevice("gui", list));
}

}  // namespace gfi::importmergetest
