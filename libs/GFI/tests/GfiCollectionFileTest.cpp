// The collection file: a collection written and read back, the bytes of a small file
// worked out by hand, a second reader in python, and hand-built files of every older
// data version and of damaged forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "ADV_Adventure.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DocInfo.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"
#include "GFI_CollectionFile.h"
#include "GFI_Error.h"
#include "GFI_ListCriteria.h"
#include "GfiCollectionFileSupport.h"
#include "GdbTestStreams.h"
#include "GfiTestSupport.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TLX_Spawn.h"

namespace gfi::collectionfiletest {

using namespace gfitest;
using Bytes = std::vector<unsigned char>;

// ---- A collection with every kind of item -------------------------------------------

void Build(Database_t& db) {
  // The values here are repeated as literals in the round-trip test and in the text expected of
  // the python reader, so a change to a name, id, time or insertion order has to be carried over
  // to both. AFileStreamReadsTheSame uses the collection as well, but compares it with itself.
  auto& geodata = db.GeoDatabase();
  InsertWpt(geodata, L"W1", 1);
  InsertWpt(geodata, L"W2", 2);
  InsertRte(geodata, L"R1", {L"W1", L"W2"});
  InsertTrk(geodata, L"T1");
  Folder_t& trip = PlaceFolder(db, 0, L"Trip", -1, Folder_t::TripFolder);
  trip.Modified(glo::Time_t(1700000000L));
  TripData_t data;
  data.dayCount = 3;
  // The half second makes a span that was cut to whole seconds on its way through the file show
  // up, as 3600 instead of 3600.5.
  data.dailyTravelTime = glo::TimeSpan_t(3600.5);
  data.roundTrip = true;
  data.startDate = glo::Time_t(1700086400L);
  trip.TripData(data);
  Folder_t& hub = PlaceFolder(db, 1, L"Hub", 0, Folder_t::HubFolder);
  hub.IsOpen(false);
  hub.Modified(glo::Time_t(1600000000L));
  PlaceList(db, 0, L"Plain Ä");
  PlaceList(db, 1, new List_t(gdb::Name_t(L"file.gdb"), List_t::ImportedFileList), 0);
  TripDayList_t& day = PlaceDay(db, 2, L"Day 1", 1);
  day.ItineraryRoute(RteKey(L"R1"));
  day.Date(glo::Time_t(1700100000L));
  day.DayNumber(4);
  day.Profile(3);
  day.TripName(gdb::Name_t(L"Trip"));
  // The rules cover each criteria kind from 0 to 12, with kinds 0 and 11, the two date kinds, used
  // twice. Their order matters: the round-trip test picks rules out by index (0, 1, 9 and 14) and
  // compares the whole sequence of kinds.
  UserSmartList_t::Criteria_t rules{
      CreateListCriteriaForRelativeDate(CriteriaDate, DateRelative, db, ListCriteria_t::UnitWeeks,
                                        glo::TimeSpan_t(1209600.0)),
      CreateListCriteriaForAbsoluteDate(CriteriaModifiedDate, DateBefore, db, {12, 5, 2021}),
      CreateListCriteriaForYesterday(CriteriaDate, DateYesterday, db),
      CreateListCriteriaForRelativeDate(CriteriaModifiedDate, DateThisMonth, db, ListCriteria_t::UnitDays,
                                        glo::TimeSpan_t(0.0)),
      CreateListCriteriaForUserDataType(UserRoutes),
      ListCriteriaPtr_t(new ListGeoSizeCriteria_t(gdb::GeocacheSize_t(2), CompareNotEqual)),
      ListCriteriaPtr_t(new ListGeoTerrainCriteria_t(2.5f, CompareLess)),
      ListCriteriaPtr_t(new ListGeoDifficultyCriteria_t(3.5f, CompareGreaterEqual)),
      ListCriteriaPtr_t(new ListWptSymbolCriteria_t(gdb::Symbol_t(18), CompareEqual)),
      ListCriteriaPtr_t(new ListNameCriteria_t(gdb::Name_t(L"Plain Ä"), db)),
      ListCriteriaPtr_t(new ListGeoStatusCriteria_t(StatusNotFound, CompareEqual, db)),
      ListCriteriaPtr_t(new ListGeoTypeCriteria_t(gdb::GeocacheType_t(3), CompareEqual)),
      ListCriteriaPtr_t(new ListUnlistedCriteria_t(db)),
      ListCriteriaPtr_t(new ListGeoAwesomenessCriteria_t(4.0f, CompareLessEqual)),
      ListCriteriaPtr_t(new ListWptCategoryCriteria_t(L"Café", L"Category is Café", CategoryIs)),
  };
  PlaceList(db, 3, new UserSmartList_t(gdb::Name_t(L"Smart"), List_t::UserSmartList, rules, false));
  PlaceList(db, 4, new DeviceAdventureList_t(gdb::Name_t(L"Adventure"), adv::Adventure_t("guid-1", L"")));
  auto& tables = DatabaseAccess_t::Tables(db);
  tables.rte.Insert(RteKey(L"R1"), 2);
  // W2 goes into list 0 before W1, so the order expected later, "W 0 W2" and then "W 0 W1", shows
  // that pairs keep their insertion order within a list and are not sorted by name. W1 is also put
  // into list 1, which gives the lookup by waypoint two lists to find.
  tables.wpt.Insert(WptKey(L"W2"), 0);
  tables.wpt.Insert(WptKey(L"W1"), 0);
  tables.wpt.Insert(WptKey(L"W1"), 1);
  tables.trk.Insert(TrkKey(L"T1"), 1);
  tables.kovl.Insert(gdb::KmlOverlayDataId_t(gdb::Name_t(L"K")), 0);
  tables.jovl.Insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"J")), 1);
}

TEST(GfiCollectionFile, WrittenAndReadBackGivesTheSameCollection) {
  Database_t db;
  Build(db);
  Bytes const first = WriteCollection(db);
  Database_t back;
  // The track T1 and the overlays K and J are left out of this geodata, yet their pairs are
  // expected after the read. At the current data version a membership does not depend on the item
  // being in the geodata.
  InsertWpt(back.GeoDatabase(), L"W1", 1);
  InsertWpt(back.GeoDatabase(), L"W2", 2);
  InsertRte(back.GeoDatabase(), L"R1", {L"W1", L"W2"});
  ReadCollection(back, first);
  // Equal bytes cannot show a field that the writer leaves out and the reader leaves at its
  // default, since both files would lack it alike. That is why the fields are also checked one by
  // one below.
  EXPECT_EQ(WriteCollection(back), first);
  EXPECT_EQ(back.FileVersionRead().Value(), 188);

  Folder_t const& trip = back.GetFolder(0);
  EXPECT_EQ(trip.Name().Str(), L"Trip");
  EXPECT_EQ(trip.Type(), Folder_t::TripFolder);
  EXPECT_EQ(trip.Modified().Seconds(), 1700000000L);
  ASSERT_TRUE(trip.TripData().IsKnown());
  EXPECT_EQ(trip.TripData().Value().dayCount, 3u);
  EXPECT_DOUBLE_EQ(trip.TripData().Value().dailyTravelTime.Seconds(), 3600.5);
  EXPECT_TRUE(trip.TripData().Value().roundTrip);
  EXPECT_EQ(trip.TripData().Value().startDate.Value().Seconds(), 1700086400L);
  Folder_t const& hub = back.GetFolder(1);
  EXPECT_FALSE(hub.IsOpen());
  EXPECT_EQ(hub.Parent(), 0);
  EXPECT_EQ(hub.Type(), Folder_t::HubFolder);
  EXPECT_FALSE(hub.TripData().IsKnown());
  std::vector<int> rootLists;
  for (auto const& child : back.GetFolder(-1).Children()) rootLists.push_back(child.Id());
  // Folders and lists are numbered apart, so id 0 stands here twice: first the folder Trip, then
  // the list "Plain Ä". Folder 1 and lists 1 and 2 are missing because they lie deeper in the
  // tree.
  EXPECT_EQ(rootLists, (std::vector<int>{0, 0, 3, 4}));
  EXPECT_EQ(back.GetList(0).Name().Str(), L"Plain Ä");
  EXPECT_EQ(back.GetList(1).Type(), List_t::ImportedFileList);
  EXPECT_EQ(back.GetList(1).Parent(), 0);

  auto const& day = dynamic_cast<TripDayList_t const&>(back.GetList(2));
  EXPECT_EQ(day.ItineraryRoute().Value().Name().Str(), L"R1");
  EXPECT_EQ(day.Date().Value().Seconds(), 1700100000L);
  EXPECT_EQ(day.DayNumber(), 4u);
  EXPECT_EQ(day.Profile(), 3);
  EXPECT_EQ(day.TripName().Str(), L"Trip");

  auto const& smart = dynamic_cast<UserSmartList_t const&>(back.GetList(3));
  EXPECT_FALSE(smart.MatchAll());
  ASSERT_EQ(smart.Criteria().size(), 15u);
  std::vector<int> kinds;
  for (auto const& rule : smart.Criteria()) kinds.push_back(rule->CriteriaType());
  // The numbers follow the order of the rules in Build. A date rule has kind 0 or 11 depending on
  // which date it looks at, while its form (relative, before, yesterday, this month) is held apart
  // from the kind, so four date rules give 0, 11, 0, 11.
  EXPECT_EQ(kinds, (std::vector<int>{0, 11, 0, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
  auto const& before = dynamic_cast<ListDateCriteria_t const&>(*smart.Criteria()[1]);
  EXPECT_EQ(before.DateCriteriaType(), DateBefore);
  EXPECT_EQ(before.Date().day, 12);
  EXPECT_EQ(before.Date().month, 5);
  EXPECT_EQ(before.Date().year, 2021);
  auto const& weeks = dynamic_cast<ListDateCriteria_t const&>(*smart.Criteria()[0]);
  EXPECT_EQ(weeks.Units(), ListCriteria_t::UnitWeeks);
  // 1209600 seconds are 14 days of 86400. The span comes back in seconds and the unit comes back
  // beside it, so weeks are not turned into a count of 2.
  EXPECT_DOUBLE_EQ(weeks.Span().Seconds(), 1209600.0);
  EXPECT_EQ(dynamic_cast<ListNameCriteria_t const&>(*smart.Criteria()[9]).ListName(), L"Plain Ä");
  EXPECT_EQ(smart.Criteria()[14]->ListName(), L"Category is Café");

  // The adventure is not stored: a plain list of kind 7 comes back.
  EXPECT_EQ(back.GetList(4).Type(), List_t::DeviceAdventureList);
  EXPECT_EQ(dynamic_cast<DeviceAdventureList_t const*>(&back.GetList(4)), nullptr);

  EXPECT_EQ(Pairs(back), Pairs(db));
  // The literal list is needed beside the comparison with db: if Pairs gave nothing for both
  // collections, the line above would still pass. The order is by table (R, T, W, K, J), then by
  // list, then by insertion.
  EXPECT_EQ(Pairs(back), (std::vector<std::string>{"R 2 R1", "T 1 T1", "W 0 W2", "W 0 W1", "W 1 W1", "K 0 K",
                                                    "J 1 J"}));
  // The key-list tables are rebuilt from what was read.
  std::set<int> lists;
  back.GetListsWithWptId(WptKey(L"W1"), lists);
  EXPECT_EQ(lists, (std::set<int>{0, 1}));
}

// A read over a collection that held other keys (a reset keeps their key objects, with
// their texts, for the refill to decode into) gives keys alike in every field to those of a
// read into a new collection: no field of an earlier key stays behind.
TEST(GfiCollectionFile, ReadOverAnEarlierCollectionGivesTheKeysOfAFreshRead) {
  constexpr unsigned short kVersion = 188;
  auto route = [](int list, std::wstring const& name, int autoNamed) {
    // A route pair ends in one byte for the auto-named mark, whereas waypoint and track pairs end
    // in a four-byte type. The read-only mark of a route has no place in this record.
    return Frame('R', Record().I32(list).Name(name, kVersion).U8(static_cast<std::uint8_t>(autoNamed)).Done());
  };
  auto track = [](int list, std::wstring const& name, int type) {
    return Frame('T', Record().I32(list).Name(name, kVersion).I32(type).Done());
  };
  // The file holds its My Collection record, so what is written after reading it does not
  // depend on the clock: a file without one gets a new My Collection, modified at the time of
  // the read, and two reads a second apart write it differently.
  Bytes const later = Cat({Header(kVersion), FolderRecord(kVersion, -1, L"My Collection", -1, {{0, 0}, {0, 1}}, 0),
                           ListRecord(kVersion, 0, L"A", 0), ListRecord(kVersion, 1, L"B", 0),
                           WptRecord(kVersion, 0, L"  padded name \t", 0), WptRecord(kVersion, 0, L"w"),
                           WptRecord(kVersion, 1, L"A much longer waypoint name than before", 1),
                           WptRecord(kVersion, 1, L"Stra\u00dfe \u00e4", 0), route(0, L"r", 0),
                           route(1, L"Route of the second list", 1), track(0, L"t", 0), track(1, L"Track two", 1)});
  // Every field of each key, in the tables' order.
  auto keys = [](Database_t& db) {
    // The walk below goes by list, so the tables it uses have to be up to date with the inserts
    // and reads made before it. Pairs does the same before its own walk.
    db.RebuildListKeyTablesIfNeeded();
    auto const& t = gfi::DatabaseAccess_t::Tables(db);
    std::vector<std::string> all;
    // Both the text of a name and its Key are listed. A Key left over from the earlier name would
    // otherwise go unseen as long as the text itself was right.
    auto name = [](gdb::Name_t const& n) { return base::string::ToUtf8(n.Str()) + "|" + base::string::ToUtf8(n.Key()); };
    t.wpt.ForEachListKey([&](int list, auto id) {
      auto const& key = t.wpt.KeyOf(id);
      all.push_back("W " + std::to_string(list) + " " + name(key.NameRef()) + " " +
                    std::to_string(key.Type().Type()) + " " + std::to_string(key.Flag()));
    });
    t.rte.ForEachListKey([&](int list, auto id) {
      auto const& key = t.rte.KeyOf(id);
      all.push_back("R " + std::to_string(list) + " " + name(key.NameRef()) + " " + std::to_string(key.AutoNamed()) +
                    " " + std::to_string(key.ReadOnly()));
    });
    t.trk.ForEachListKey([&](int list, auto id) {
      auto const& key = t.trk.KeyOf(id);
      all.push_back("T " + std::to_string(list) + " " + name(key.NameRef()) + " " +
                    std::to_string(key.Type().Type()) + " " + std::to_string(key.Flag()));
    });
    return all;
  };
  Database_t fresh;
  ReadCollection(fresh, later);
  std::vector<std::string> const expected = keys(fresh);
  // Four waypoint, two route and two track pairs make 8. Without this count, two reads that both
  // lost their pairs would compare equal and the test would pass on nothing.
  ASSERT_EQ(expected.size(), 8u);

  // Earlier keys with other values in every field: a file read first, then keys marked
  // read-only and flagged put straight into the tables.
  Database_t reused;
  // The earlier names and types are chosen against the later ones: long texts where short ones
  // such as "w", "r" and "t" follow, types 3 and 2 where 0 follows, and a route marked auto-named
  // where the next one is not. A part of an old key that was not overwritten then shows up in the
  // comparison.
  ReadCollection(reused, Cat({Header(kVersion), ListRecord(kVersion, 0, L"A", 0),
                              WptRecord(kVersion, 0, L"An earlier waypoint with a long name", 3),
                              WptRecord(kVersion, 0, L"x", 2), route(0, L"An earlier route", 1),
                              track(0, L"An earlier track", 1)}));
  auto& t = gfi::DatabaseAccess_t::Tables(reused);
  // The read-only mark and the flags are not part of the records built above, so reading a file
  // could not set them. Inserting such keys directly is what gives the next read something to
  // clear.
  t.rte.Insert(gdb::RouteId_t(gdb::Name_t(L"Read-only route"), true, true), 0);
  gdb::TrackId_t flagged(gdb::Name_t(L"Flagged track"), gdb::TrackType_t::Type_t(4));
  flagged.Flag(true);
  t.trk.Insert(flagged, 0);
  t.wpt.Insert(gdb::WaypointId_t(gdb::Name_t(L"Flagged waypoint"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(5)), true), 0);
  ReadCollection(reused, later);
  EXPECT_EQ(keys(reused), expected);
  EXPECT_EQ(WriteCollection(reused), WriteCollection(fresh));
  // And once more over itself.
  ReadCollection(reused, later);
  EXPECT_EQ(keys(reused), expected);
}

// A stream that does not hold its bytes in memory (a file read as it goes) gives the same
// collection as one that does.
TEST(GfiCollectionFile, AFileStreamReadsTheSame) {
  Database_t db;
  Build(db);
  Bytes const bytes = WriteCollection(db);
  tlx::test::TempFolder_t dir;
  bin::ifstream file(dir.MakeFile("FolderData.gfi", bytes));
  // These values are there to be replaced when the header is read. The header has to come first,
  // because the data version it states decides how the records after it are decoded, and the input
  // is built from it.
  doc::Info_t info(0, doc::ApplicationDataVersion_t(), doc::AppBuildInfo_t(), glo::Optional_t<doc::AppName_t>(),
                   doc::Version_t(102));
  file >> info;
  doc::Input_t in(file, info, false, L"");
  Database_t back;
  InsertWpt(back.GeoDatabase(), L"W1", 1);
  InsertWpt(back.GeoDatabase(), L"W2", 2);
  InsertRte(back.GeoDatabase(), L"R1", {L"W1", L"W2"});
  // From here on the path is that of ReadCollection; what differs is the stream underneath. The
  // result is compared with the bytes first written, so a difference between the two kinds of
  // stream shows as a difference in the saved file.
  back.ReadListTablesFromStream(in);
  EXPECT_EQ(WriteCollection(back), bytes);
  EXPECT_EQ(Pairs(back), Pairs(db));
}

TEST(GfiCollectionFile, NameRuleFindsItsListAgainByName) {
  Database_t db;
  PlaceList(db, 5, L"Target");
  UserSmartList_t::Criteria_t rules{ListCriteriaPtr_t(new ListNameCriteria_t(gdb::Name_t(L"Target"), db))};
  PlaceList(db, 6, new UserSmartList_t(gdb::Name_t(L"Smart"), List_t::UserSmartList, rules, true));
  rules[0]->UpdateSmartListContents();
  Bytes const bytes = WriteCollection(db);
  Database_t back;
  ReadCollection(back, bytes);
  auto const& rule = dynamic_cast<ListNameCriteria_t const&>(
      *dynamic_cast<UserSmartList_t const&>(back.GetList(6)).Criteria()[0]);
  // The file holds the list "Target" with id 5, but straight after the read the rule is not yet
  // tied to it: its list id is -1. The rule keeps the name, as the round-trip test shows for
  // "Plain Ä".
  EXPECT_EQ(rule.ListId(), -1);
}

// The bytes of a collection with one list holding one waypoint, worked out from the
// layout of the file by hand.
TEST(GfiCollectionFile, GoldenBytesOfASmallCollection) {
  Database_t db;
  Folder_t& root = db.GetFolder(-1);
  // Four different bytes make the byte order visible: the time must appear in the folder record as
  // 4, 3, 2, 1. A fixed time is also needed because the root folder's own one would change from
  // run to run.
  root.Modified(glo::Time_t(0x01020304L));
  PlaceList(db, 0, L"A");
  DatabaseAccess_t::Tables(db).wpt.Insert(WptKey(L"w", 3), 0);
  Bytes const bytes = WriteCollection(db);
  Bytes header;
  {
    // The header holds build information and an application name that are not worked out by hand
    // here. It is therefore written separately, its first 13 bytes are checked, and its size is
    // used to find where the records begin.
    bin::stringstream s;
    s << ListInfo();
    header = s.Buffer();
  }
  ASSERT_GE(header.size(), 6u);
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 6), (Bytes{'D', 'i', 'f', 'G', 102, 0}));
  // The data-version record: length 2, type 'D', 188.
  EXPECT_EQ(Bytes(header.begin() + 6, header.begin() + 13), (Bytes{2, 0, 0, 0, 'D', 188, 0}));
  Bytes body(bytes.begin() + static_cast<long>(header.size()), bytes.end());
  // Each record starts with a four-byte length, low byte first, that counts the payload but not
  // the length itself or the type byte. The waypoint pair shows it: 4 bytes of list id, 2 for "w"
  // and its NUL and 4 for the type make 10, and the record takes 15 bytes in the file.
  Bytes expected = {
      // Folder record: length 37, 'F', id -1, "My Collection", parent -1, one child
      // (list 0), open, type 0, modified, no trip data.
      44, 0, 0, 0, 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'M', 'y', ' ', 'C', 'o', 'l', 'l', 'e', 'c', 't', 'i', 'o', 'n', 0,
      0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 3, 2, 1, 0,
      // List record: length 14, 'I', id 0, "A", type 0, parent -1.
      14, 0, 0, 0, 'I', 0, 0, 0, 0, 'A', 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
      // Waypoint pair: length 10, 'W', list 0, "w", type 3.
      10, 0, 0, 0, 'W', 0, 0, 0, 0, 'w', 0, 3, 0, 0, 0};
  EXPECT_EQ(body, expected);
}

// A collection of many pairs (more bytes of them than the writer hands to the output at
// once), keys shorter and longer than its copy blocks, names with NUL and non-ASCII
// letters, and folder and list records each shorter than the one before: every record is
// the plain form of what it holds, in the file's order, the pairs' keys as their Write
// writes them.
TEST(GfiCollectionFile, EveryRecordOfAManyPairCollectionIsItsPlainForm) {
  Database_t db;
  // FolderRecord puts 1000000000 into the records it builds, so the root and the three folders
  // must carry just that time or the expected bytes would not match.
  db.GetFolder(-1).Modified(glo::Time_t(1000000000L));
  std::vector<std::wstring> const folderNames = {L"A folder with a rather long name", L"Mid", L"F"};
  for (int id = 0; id < 3; ++id) {
    PlaceFolder(db, id, folderNames[static_cast<std::size_t>(id)], id == 2 ? 0 : -1).Modified(glo::Time_t(1000000000L));
  }
  std::vector<std::wstring> const listNames = {L"A list with a longer name than the others", L"Lists \u00E4", L"L2",
                                               L"L"};
  // The parents work out as -1, 0, 1 and -1 for lists 0 to 3, so the root, folder 0 and folder 1
  // each hold at least one list. The same expression is used again where the expected records are
  // built and must stay equal to this one.
  for (int id = 0; id < 4; ++id) PlaceList(db, id, listNames[static_cast<std::size_t>(id)], id % 3 - 1);
  // The number right after the letter keeps the names distinct, and the tail of 0 to 40 letters
  // varies their length. For example 3 gives "W3xxx" and an é, 5 gives "W5xxxxx" and two Japanese
  // characters, and 6 gives "W6xxxxxx" followed by a NUL and "tail". The explicit length 5 is
  // needed there, since a plain literal would end at its leading NUL.
  auto name = [](wchar_t first, int k) {
    std::wstring text = first + std::to_wstring(k) + std::wstring(static_cast<std::size_t>(k % 41), L'x');
    if (k % 7 == 3) text += L"\u00E9";
    if (k % 11 == 5) text += L"\u65E5\u672C";
    if (k % 13 == 6) text += std::wstring(L"\0tail", 5);
    return text;
  };
  auto& tables = DatabaseAccess_t::Tables(db);
  // This puts 600 names into each of the lists 0 to 3, for 2400 pairs. The type is taken from the
  // name's number, so a name has the same type in all four lists, and the remainder by 21 keeps it
  // in the range 0 to 20 that the reader accepts.
  for (int p = 0; p < 2400; ++p) tables.wpt.Insert(WptKey(name(L'W', p % 600), p % 600 % 21), (p / 600) % 4);
  for (int p = 0; p < 600; ++p) tables.rte.Insert(RteKey(name(L'R', p % 200)), p / 200);
  // The first hundred pairs go into list 3 and the second hundred into list 2, so tracks are
  // inserted with the lists in falling order. The expected bytes take their order from the table's
  // walk by list, not from these inserts.
  for (int p = 0; p < 200; ++p) tables.trk.Insert(TrkKey(name(L'T', p % 100)), 3 - p / 100);
  tables.kovl.Insert(gdb::KmlOverlayDataId_t(gdb::Name_t(name(L'K', 40))), 1);
  tables.jovl.Insert(gdb::JnxOverlayDataId_t(gdb::Name_t(name(L'J', 3))), 2);

  Bytes expected;
  {
    bin::stringstream s;
    s << ListInfo();
    expected = s.Buffer();
  }
  auto add = [&expected](Bytes const& record) { expected.insert(expected.end(), record.begin(), record.end()); };
  // The file has folder records first, by id and starting with the root at -1, then the list
  // records by id, then the pairs by table. The expected bytes are put together in that order.
  for (int id : {-1, 0, 1, 2}) {
    Folder_t const& folder = db.GetFolder(id);
    std::vector<std::pair<int, int>> children;
    for (auto const& child : folder.Children()) children.emplace_back(static_cast<int>(child.Kind()), child.Id());
    add(FolderRecord(188, id, folder.Name().Str(), folder.Parent(), children, 0));
  }
  for (int id = 0; id < 4; ++id) add(ListRecord(188, id, listNames[static_cast<std::size_t>(id)], 0, id % 3 - 1));
  db.RebuildListKeyTablesIfNeeded();
  std::size_t pairBytes = 0;
  auto pairs = [&](unsigned char type, auto const& table) {
    table.ForEachListKey([&](int list, auto id) {
      Bytes payload = Record().I32(list).Done();
      // The key is written on its own through its Write and framed here, apart from the way the
      // collection writer gathers its pairs. A fault in that gathering therefore cannot get into
      // the expected bytes too.
      Bytes const key = gdbtest::Written(table.KeyOf(id), 188);
      payload.insert(payload.end(), key.begin(), key.end());
      add(Frame(type, payload));
      pairBytes += 5 + payload.size();
    });
  };
  pairs('R', tables.rte);
  pairs('T', tables.trk);
  pairs('W', tables.wpt);
  pairs('K', tables.kovl);
  pairs('J', tables.jovl);
  // This guards the test's purpose: the pairs must come to more than 65536 bytes. If the counts
  // above are lowered, it fails here instead of leaving the writing in several portions untested.
  ASSERT_GT(pairBytes, std::size_t(1) << 16);

  // The first byte that differs, or the size when none does.
  auto firstDifference = [](Bytes const& a, Bytes const& b) {
    // Both ends are passed to mismatch, so it stops at the end of the shorter input and files of
    // different size can be compared. A result equal to the size of the first input means that all
    // of it matched. On failure the offset is far easier to use than two dumps of the whole file.
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  };
  Bytes const written = WriteCollection(db);
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_EQ(firstDifference(written, expected), written.size());
  // Read back (the names with a NUL end there), the collection is written the same again.
  Database_t back;
  ReadCollection(back, written);
  // Counts are compared and not the pairs themselves, because a name such as number 6 comes back
  // without the part after its NUL. The bytes written again must still match, since that part is
  // not in the file either.
  EXPECT_EQ(Pairs(back).size(), Pairs(db).size());
  Bytes const again = WriteCollection(back);
  EXPECT_EQ(again.size(), written.size());
  EXPECT_EQ(firstDifference(again, written), again.size());
}

// A second reader, written in python from the byte layout, lists the records of our
// files as ours does.
TEST(GfiCollectionFile, PythonReaderListsOurFilesTheSameWay) {
  Database_t db;
  Build(db);
  tlx::test::TempFolder_t dir;
  std::string const path = Narrow(dir.MakeFile("FolderData.gfi", WriteCollection(db)));
  // The start value is not 0, so a reader that could not be started, and so set no status, does
  // not pass for one that succeeded.
  int status = -1;
  std::string const output =
      tlx::test::SpawnOutput({"python3", tlx::test::SourceDir() + "/libs/GFI/tests/gfi_reader.py", path}, &status);
  ASSERT_EQ(status, 0);
  // The text is spelled out rather than made from db, so that the script is checked against known
  // values and not against our own reader. Children are marked F or L, which tells folder 0 from
  // list 0 in the root's "F0,L0,L3,L4".
  std::string expected = "header DifG 102 188\n";
  expected += "F -1 My Collection parent -1 children F0,L0,L3,L4 open 1 type 0\n";
  expected += "F 0 Trip parent -1 children F1,L1 open 1 type 1 trip 3 3600.5 1 1700086400\n";
  expected += "F 1 Hub parent 0 children L2 open 0 type 2\n";
  expected += "I 0 Plain Ä type 0 parent -1\n";
  expected += "I 1 file.gdb type 1 parent 0\n";
  expected += "I 2 Day 1 type 9 parent 1 day R1 4 3 Trip\n";
  expected += "I 3 Smart type 3 parent -1 all 0 rules 0,11,0,11,1,2,3,4,5,6,7,8,9,10,12\n";
  expected += "I 4 Adventure type 7 parent -1\n";
  expected += "R 2 R1\nT 1 T1\nW 0 W2\nW 0 W1\nW 1 W1\nK 0 K\nJ 1 J\n";
  EXPECT_EQ(output, expected);
}

// ---- Hand-built files -----------------------------------------------------------------

TEST(GfiCollectionFile, HeaderAloneGivesTheRootFolder) {
  Database_t db;
  // The list is put in beforehand to show that a read replaces the contents: a file without
  // records must leave no lists and just the root folder, which FolderCount includes.
  PlaceList(db, 3, L"Old");
  ReadCollection(db, Header(188));
  EXPECT_EQ(db.ListCount(), 0u);
  EXPECT_EQ(db.FolderCount(), 1u);
  EXPECT_EQ(db.GetFolder(-1).Name().Str(), L"My Collection");
}

TEST(GfiCollectionFile, RecordFraming) {
  Bytes const list = ListRecord(188, 0, L"A", 0);
  Bytes const pair = WptRecord(188, 0, L"w");
  // The pair count has a meaning for files that are read to their end. For a file that must fail
  // it is not looked at.
  struct Case_t {
    const char* what;
    Bytes body;
    bool fails;
    std::size_t pairs;
  };
  // The length promises 10 bytes, but the stream ends before the type. This differs from a stream
  // that ends right after a record, which is the normal end of a file and must not fail.
  Bytes cutAfterLength = Cat({list, Bytes{10, 0, 0, 0}});
  Bytes cutPayload = Cat({list, Bytes(pair.begin(), pair.end() - 2)});
  // One unknown record carries three bytes and the other none, so skipping is tried with an empty
  // payload too. The list and the pair behind them must still be found.
  Bytes skipped = Cat({Frame(0x47, {1, 2, 3}), list, Frame(0x58, {}), pair});
  // Three bytes follow the parent, the last field of a plain list. The pair after them is still
  // read, so the next record is found from the stated length and not from where decoding of this
  // one stopped.
  Bytes leftover = Cat({Frame('I', Cat({Record().I32(0).Text("A").I32(0).I32(-1).Done(), Bytes{9, 9, 9}})), pair});
  // Pair payloads whose key does not read: too short for the list id, a name without its
  // end, a waypoint type outside 0 to 20 (also when a good pair with the same name came
  // before it).
  Bytes noListId = Cat({list, Frame('W', {0, 0})});
  Bytes unendedName = Cat({list, Frame('W', Record().I32(0).U8('w').Done())});
  Bytes badType = Cat({list, pair, Frame('W', Record().I32(0).Text("w").I32(21).Done())});
  // The last case fixes a rule of order: a pair that comes before the record of its list is
  // dropped without an error, even though the list follows. A file must therefore hold its lists
  // before its pairs.
  Case_t cases[] = {
      {"cut after length", cutAfterLength, true, 0},
      {"cut in the payload", cutPayload, true, 0},
      {"no room for the list id", noListId, true, 0},
      {"name without its end", unendedName, true, 0},
      {"waypoint type 21", badType, true, 0},
      {"ends after a record", Cat({list, pair}), false, 1},
      {"unknown types skipped", skipped, false, 1},
      {"bytes left over in a payload", leftover, false, 1},
      {"pair before its list", Cat({pair, list}), false, 0},
  };
  for (auto const& c : cases) {
    Database_t db;
    Bytes file = Cat({Header(188), c.body});
    if (c.fails) {
      EXPECT_THROW(ReadCollection(db, file), gdb::BadStream_t) << c.what;
      continue;
    }
    ReadCollection(db, file);
    EXPECT_EQ(db.ListWaypoints(0).size(), c.pairs) << c.what;
    EXPECT_EQ(db.GetList(0).Name().Str(), L"A") << c.what;
  }
}

TEST(GfiCollectionFile, RefusedRules) {
  auto smart = [](Bytes rule) {
    // The rule is appended to a smart list that is otherwise in order: id 0, name "S", type 3,
    // parent -1, match-all set and a count of one rule. What gets refused is thus the rule itself.
    return Frame('I', Cat({Record().I32(0).Text("S").I32(3).I32(-1).U8(1).U32(1).Done(), rule}));
  };
  struct Case_t {
    const char* what;
    Bytes rule;
  };
  Case_t cases[] = {
      {"criteria type 13", Record().U32(13).Done()},
      {"date-criterion type 9", Record().I32(0).U32(9).U16(1).U16(1).U16(2000).F64(0).U32(0).Done()},
      {"relative date in units 4", Record().I32(0).U32(0).U16(0).U16(0).U16(0).F64(60).U32(4).Done()},
      {"size compared by 9", Record().I32(2).I32(1).I32(9).Done()},
      {"symbol compared by less", Record().I32(5).I32(18).I32(2).Done()},
      {"geocache type compared by 9", Record().I32(8).I32(1).I32(9).Done()},
      {"difficulty compared by 6", Record().I32(4).F32(1).I32(6).Done()},
      {"awesomeness compared by 9", Record().I32(10).F32(1).I32(9).Done()},
      {"status 3", Record().I32(7).I32(3).I32(0).Done()},
  };
  for (auto const& c : cases) {
    Database_t db;
    // The exception is caught by hand because its message is checked as well, which EXPECT_THROW
    // does not do. Without the explicit failure after the read, a rule that was accepted would go
    // unnoticed.
    try {
      ReadCollection(db, Cat({Header(188), smart(c.rule)}));
      ADD_FAILURE() << c.what;
    } catch (UnknownListCriteria_t const& e) {
      EXPECT_EQ(e.Message(), L"Read in unknown list type from file.") << c.what;
    }
    // A failed read leaves a collection that a reset makes whole.
    db.ResetListData();
    EXPECT_EQ(db.FolderCount(), 1u);
  }
  Database_t db;
  // Type 9, the trip day, is the highest list type used in these files. Type 10 is refused as a
  // bad stream, not as an unknown list criteria.
  EXPECT_THROW(ReadCollection(db, Cat({Header(188), ListRecord(188, 0, L"A", 10)})), gdb::BadStream_t);
}

TEST(GfiCollectionFile, FolderTypeOutsideTheFourReadsAsPlain) {
  Database_t db;
  // Folder type 7 does not fail the read, unlike an unknown list type: the folder is kept and
  // becomes a plain one.
  ReadCollection(db, Cat({Header(188), FolderRecord(188, 2, L"F", -1, {}, 7)}));
  EXPECT_EQ(db.GetFolder(2).Type(), Folder_t::PlainFolder);
}

TEST(GfiCollectionFile, DateRulesOfVersions180To186FallBackToTheOlderForm) {
  auto smart = [](Bytes rule) {
    // After its criteria type the current date form takes 22 bytes (type 4, date 6, span 8, units
    // 4) and the older one 12 (span 8, units 4). The 20 zero bytes give the reader enough to try
    // the current form on an older rule. What is left over in the payload does no harm, as
    // RecordFraming shows.
    return Frame('I', Cat({Record().I32(0).Text("S").I32(3).I32(-1).U8(1).U32(1).Done(), rule, Bytes(20, 0)}));
  };
  // Day 40: the bytes are the older form (span 40 days as f64 would not give day 40, so
  // build a span whose bytes read as day 40 in the current form).
  Bytes older = Record().I32(0).F64(0).U32(2).Done();
  // In the current form these bytes are: type (low half of the span), day, month, year,
  // ... choose a span whose bytes give day 40.
  Bytes span(8, 0);
  // Read in the current form, bytes 0 to 3 of the span are the date type 0 and bytes 4 and 5 are
  // the day, 40. No month has that day, so the reader goes back and takes the same bytes as an f64
  // span followed by units 2, which are months.
  span[4] = 40;
  Bytes const forty = Cat({Record().I32(0).Done(), span, Record().U32(2).Done()});
  Database_t db;
  ReadCollection(db, Cat({Header(183), smart(forty)}));
  auto const& rule = dynamic_cast<ListDateCriteria_t const&>(
      *dynamic_cast<UserSmartList_t const&>(db.GetList(0)).Criteria()[0]);
  EXPECT_EQ(rule.DateCriteriaType(), DateRelative);
  EXPECT_EQ(rule.Units(), ListCriteria_t::UnitMonths);
  double expectedSpan = 0;
  std::memcpy(&expectedSpan, span.data(), 8);
  // Taken as an f64, these bytes are a number extremely close to zero but not zero. An exact
  // comparison is right here, because the span must be the very same eight bytes and no arithmetic
  // is done on them.
  EXPECT_EQ(rule.Span().Seconds(), expectedSpan);

  // The counterpart of the rule above: day 12 and month 5 make a possible date, so the current
  // form stands. The date type 2 then reads as DateBefore.
  Bytes const current = Record().I32(0).U32(2).U16(12).U16(5).U16(2020).F64(0).U32(0).Done();
  Database_t db2;
  ReadCollection(db2, Cat({Header(183), smart(current)}));
  auto const& rule2 = dynamic_cast<ListDateCriteria_t const&>(
      *dynamic_cast<UserSmartList_t const&>(db2.GetList(0)).Criteria()[0]);
  EXPECT_EQ(rule2.DateCriteriaType(), DateBefore);
  EXPECT_EQ(rule2.Date().day, 12);
  EXPECT_EQ(rule2.Date().month, 5);
  (void)older;
}

TEST(GfiCollectionFile, ListsOfVersion120GoIntoMyCollectionByPosition) {
  auto positioned = [](int id, glo::Optional_t<std::uint32_t> position) {
    Record r;
    r.I32(id).Text("L" + std::to_string(id)).I32(0);
    if (position.IsKnown()) {
      r.U8(1).U32(position.Value());
    } else {
      r.U8(0);
    }
    return Frame('I', r.Done());
  };
  Database_t db;
  ReadCollection(db, Cat({Header(120), positioned(0, 2u), positioned(1, 0u), positioned(2, {}), positioned(3, 0u)}));
  std::vector<int> order;
  for (auto const& child : db.GetFolder(-1).Children()) order.push_back(child.Id());
  // The wished positions are 2, 0, none and 0. List 1 comes before list 0 by its lower position,
  // and the unused position 1 leaves no gap. List 2 has no position and list 3 asks for the one
  // list 1 already has; both follow at the end in file order.
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3}));
  // Header version 101 carries a skipped u32 after a missing position.
  Database_t db101;
  Bytes const old = Frame('I', Record().I32(5).Text("X").I32(0).U8(0).U32(77).Done());
  ReadCollection(db101, Cat({Header(120, 101), old}));
  EXPECT_EQ(db101.GetList(5).Name().Str(), L"X");
}

TEST(GfiCollectionFile, MissingChildrenAreRemovedAtEveryDepth) {
  Database_t db;
  // In a child pair kind 0 is a list and kind 1 a folder. The root names a missing list 9, a
  // missing folder 8 and a child of the unknown kind 5; folder 1 names a missing list 7 and a
  // missing folder 6. List 0 is named by both folders and stays in both. The records of folder 1
  // and list 0 come after the root that names them, so children can be judged only once the whole
  // file is read.
  Bytes const file = Cat({Header(188),
                          FolderRecord(188, -1, L"My Collection", -1, {{0, 0}, {0, 9}, {1, 1}, {1, 8}, {5, 0}}, 0),
                          FolderRecord(188, 1, L"F", -1, {{0, 7}, {1, 6}, {0, 0}}, 0), ListRecord(188, 0, L"A", 0)});
  ReadCollection(db, file);
  std::vector<std::pair<int, int>> root, inner;
  for (auto const& c : db.GetFolder(-1).Children()) root.emplace_back(c.Kind(), c.Id());
  for (auto const& c : db.GetFolder(1).Children()) inner.emplace_back(c.Kind(), c.Id());
  EXPECT_EQ(root, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_EQ(inner, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(GfiCollectionFile, AFolderTreeThatLoopsIsRepaired) {
  // Folder 1 holds folder 2, which holds folder 1 again, and each names the other as
  // parent; folder 3 names itself.
  Database_t db;
  Bytes const file =
      Cat({Header(188), FolderRecord(188, -1, L"My Collection", -1, {{1, 1}}, 0),
           FolderRecord(188, 1, L"One", 2, {{1, 2}}, 0), FolderRecord(188, 2, L"Two", 1, {{1, 1}, {0, 0}}, 0),
           FolderRecord(188, 3, L"Three", 3, {{1, 3}}, 0), ListRecord(188, 0, L"A", 0, 2),
           ListRecord(188, 4, L"Lost", 0, 42)});
  ReadCollection(db, file);
  // The way down from the root decides: the root holds folder 1 and folder 1 holds folder 2, so
  // these links stay and the one from 2 back to 1 goes. Folder 2 is left with list 0 alone. Folder
  // 3, which the root does not reach, and list 4, whose parent 42 does not exist, are given the
  // root as parent.
  EXPECT_EQ(db.GetFolder(1).Parent(), -1);
  EXPECT_EQ(db.GetFolder(2).Parent(), 1);
  EXPECT_TRUE(db.GetFolder(2).Children().size() == 1);
  EXPECT_EQ(db.GetFolder(3).Parent(), -1);
  EXPECT_EQ(db.GetList(4).Parent(), -1);
  for (int folder : {1, 2, 3}) {
    std::vector<int> ancestors;
    db.GetAncestors(ItemId_t(ItemId_t::FolderItem, folder), ancestors);
    EXPECT_LE(ancestors.size(), 2u);
  }
  std::vector<int> ancestors;
  db.GetAncestors(ItemId_t(ItemId_t::ListItem, 0), ancestors);
  // Ancestors are listed from the nearest outward and the root is not among them: list 0 lies in
  // folder 2, which lies in folder 1.
  EXPECT_EQ(ancestors, (std::vector<int>{2, 1}));
  // The repaired collection is written and read again unchanged.
  Bytes const again = WriteCollection(db);
  Database_t back;
  ReadCollection(back, again);
  EXPECT_EQ(WriteCollection(back), again);
}

TEST(GfiCollectionFile, TripDayRouteWithoutProfileTakesItsVehicleProfile) {
  Database_t db;
  auto& geodata = db.GeoDatabase();
  InsertWpt(geodata, L"A", 1);
  InsertWpt(geodata, L"B", 2);
  gdb::Route_t route = RouteThrough(geodata, {L"A", L"B"});
  gdb::RoutePreferences_t preferences;
  // Vehicle type 4 belongs to profile 3, as the table in ProfilesOfRouteVehicleTypes shows. The
  // two routes get the same preferences and differ in their profile id, 0 for none and 9 for one
  // already set.
  preferences.VehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t(4));
  route.Preferences(preferences);
  route.ProfileId(0);
  geodata.rte_insert_noAutoname(RteKey(L"Zero"), route);
  route.ProfileId(9);
  geodata.rte_insert_noAutoname(RteKey(L"Nine"), route);
  auto day = [](int id, std::string const& routeName) {
    // After the parent come a mark that a route follows, the route's name with its auto-named
    // byte, a byte for no date, day number 1, profile 1 and the trip name. The day's own profile 1
    // differs from the expected 3 on purpose of telling them apart: the route takes its profile
    // from its vehicle type.
    return Frame('I', Record()
                          .I32(id)
                          .Text("D")
                          .I32(9)
                          .I32(-1)
                          .U8(1)
                          .Text(routeName)
                          .U8(0)
                          .U8(0)
                          .U32(1)
                          .I32(1)
                          .Text("T")
                          .Done());
  };
  ReadCollection(db, Cat({Header(188), day(0, "Zero"), day(1, "Nine")}));
  gdb::Route_t const& zero = (*geodata.rte_find(RteKey(L"Zero"))).second;
  EXPECT_EQ(zero.ProfileId(), 3);
  // The preferences are dropped once the profile has been taken from them. The route that already
  // had profile 9 keeps its own.
  EXPECT_FALSE(zero.Preferences().IsKnown());
  gdb::Route_t const& nine = (*geodata.rte_find(RteKey(L"Nine"))).second;
  EXPECT_EQ(nine.ProfileId(), 9);
  EXPECT_TRUE(nine.Preferences().IsKnown());
}

TEST(GfiCollectionFile, ProfilesOfRouteVehicleTypes) {
  std::vector<int> profiles;
  for (int type = -1; type <= 19; ++type) {
    // No vehicle type gives -7, so an entry left at this value would mean that the call did not
    // set a profile.
    int profile = -7;
    pro::GetProfileIdFromVehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t(type), profile);
    profiles.push_back(profile);
  }
  // The first entry is for type -1, so type n stands at index n + 1: type 4 at index 5 gives 3.
  // Types -1 and 19 lie just outside the known range and both give 0.
  EXPECT_EQ(profiles, (std::vector<int>{0, 1, 1, 1, 1, 3, 4, 5, 1, 1, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 0}));
}

TEST(GfiCollectionFile, OlderOverlayKeyFollowsTheOverlayThatExists) {
  Database_t db;
  db.GeoDatabase().jovl_insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Map")), gdb::JnxOverlayData_t());
  Bytes const kml = Frame('K', Record().I32(0).Text("Map").Done());
  Bytes const none = Frame('K', Record().I32(0).Text("Nothing").Done());
  ReadCollection(db, Cat({Header(125), ListRecord(125, 0, L"A", 0), kml, none}));
  // Below data version 130 a 'K' pair holds just an overlay name. "Map" exists as a JNX overlay in
  // the geodata, so its pair moves to that table, while "Nothing" matches no overlay and is
  // dropped.
  EXPECT_EQ(db.ListJnxOverlays(0).size(), 1u);
  EXPECT_TRUE(db.ListKmlOverlays(0).empty());
}

// ---- One file per data-version gate ---------------------------------------------------

// What each gate's file must give.
std::map<std::string, std::function<void(Database_t&)>> GateChecks() {
  // The helper throws because it returns a reference, and the fatal gtest assertions can be used
  // only in functions that return void. An exception still fails the test. The list returned
  // belongs to the collection and must not outlive it.
  auto smart = [](Database_t& db, int id) -> UserSmartList_t const& {
    auto const* list = dynamic_cast<UserSmartList_t const*>(&db.GetList(id));
    if (list == nullptr) throw std::runtime_error("not a smart list");
    return *list;
  };
  auto day = [](Database_t& db, int id) -> TripDayList_t const& {
    auto const* list = dynamic_cast<TripDayList_t const*>(&db.GetList(id));
    if (list == nullptr) throw std::runtime_error("not a day list");
    return *list;
  };
  return {
      {"108",
       [](Database_t& db) {
         EXPECT_EQ(db.GetFolder(1).Name().Str(), L"Fé");
         EXPECT_EQ(db.GetList(3).Name().Str(), L"Zwei ö");
         // RootChildren gives kind times 100 plus id, so 101 is folder 1. The root record names
         // that folder alone; lists 1 and 3 are added behind it by id, although the file holds 3
         // before 1.
         EXPECT_EQ(RootChildren(db), (std::vector<int>{101, 1, 3}));
         ASSERT_EQ(db.ListWaypoints(3).size(), 1u);
         EXPECT_EQ(db.ListWaypoints(3)[0].Name().Str(), L"Wé");
         EXPECT_EQ(static_cast<int>(db.ListWaypoints(3)[0].Type().Type()), 0);
       }},
      {"115", [](Database_t& db) { EXPECT_EQ(RootChildren(db), (std::vector<int>{0, 2})); }},
      {"130", [](Database_t& db) { EXPECT_EQ(RootChildren(db), (std::vector<int>{4, 2})); }},
      {"123",
       [smart](Database_t& db) {
         auto const& list = smart(db, 0);
         EXPECT_EQ(list.Type(), List_t::RecentDownloadsList);
         // The file holds no rules for this list, so both come from the reader, which gives a
         // recent-downloads list its standard rules below version 124.
         EXPECT_EQ(list.Criteria().size(), 2u);
       }},
      {"129", [](Database_t& db) { EXPECT_EQ(db.ListKmlOverlays(0).size(), 1u); }},
      {"143",
       [](Database_t& db) {
         ASSERT_EQ(db.ListWaypoints(0).size(), 1u);
         EXPECT_EQ(db.ListWaypoints(0)[0].Name().Str(), L"Wé");
       }},
      {"148",
       [smart](Database_t& db) {
         // A file of version 148 has no match-all byte, and such a list matches all of its rules.
         // The file for 179 does store the byte, as 0, and must therefore give the opposite.
         EXPECT_TRUE(smart(db, 0).MatchAll());
         auto const& rule = dynamic_cast<ListDateCriteria_t const&>(*smart(db, 0).Criteria().at(0));
         EXPECT_EQ(rule.DateCriteriaType(), DateRelative);
         EXPECT_DOUBLE_EQ(rule.Span().Seconds(), 86400.0 * 3);
       }},
      {"157",
       [smart](Database_t& db) {
         auto const& list = smart(db, 0);
         ASSERT_EQ(list.Criteria().size(), 1u);
         EXPECT_EQ(list.Criteria()[0]->CriteriaType(), CriteriaUnlisted);
         // The list is refilled as every Unlisted Data list is.
         EXPECT_EQ(db.GetUnlistedDataList(), 0);
       }},
      {"161",
       [day](Database_t& db) {
         // GateFiles passes type 2 to each of its named folders, but FolderRecord leaves the type
         // out below version 162. The folder thus reads as plain here and as a hub in the file for
         // 171.
         EXPECT_EQ(db.GetFolder(1).Type(), Folder_t::PlainFolder);
         auto const& list = day(db, 0);
         EXPECT_EQ(list.Profile(), 1);
         EXPECT_EQ(list.DayNumber(), 0u);
         EXPECT_EQ(list.Parent(), 1);
       }},
      {"164", [](Database_t& db) { EXPECT_EQ(db.ListTracks(0).at(0).Name().Str(), L"Track"); }},
      {"171",
       [day](Database_t& db) {
         EXPECT_EQ(db.GetFolder(1).Type(), Folder_t::HubFolder);
         EXPECT_FALSE(db.GetFolder(1).TripData().IsKnown());
         // Below version 172 no time is stored for a folder, so there is no exact value to expect.
         // The check asks for one later than 1600000000, which a time left at zero would fail.
         EXPECT_GT(db.GetFolder(1).Modified().Seconds(), 1600000000L);
         auto const& list = day(db, 0);
         EXPECT_EQ(list.Profile(), 1);
         EXPECT_FALSE(list.Date().IsKnown());
         EXPECT_EQ(list.Parent(), 1);
       }},
      {"179",
       [smart](Database_t& db) {
         auto const& rule = dynamic_cast<ListDateCriteria_t const&>(*smart(db, 0).Criteria().at(0));
         EXPECT_FALSE(smart(db, 0).MatchAll());
         EXPECT_EQ(rule.DateCriteriaType(), DateRelative);
       }},
      {"183",
       [smart](Database_t& db) {
         auto const& rule = dynamic_cast<ListDateCriteria_t const&>(*smart(db, 0).Criteria().at(0));
         EXPECT_EQ(rule.CriteriaType(), CriteriaModifiedDate);
         EXPECT_EQ(rule.DateCriteriaType(), DateExactly);
         EXPECT_EQ(rule.Date().year, 2003);
       }},
      {"184",
       [day](Database_t& db) {
         auto const& list = day(db, 0);
         EXPECT_EQ(list.Profile(), 6);
         EXPECT_EQ(list.DayNumber(), 2u);
         EXPECT_EQ(list.Date().Value().Seconds(), 1000000000L);
         // The name is empty because version 184 does not store it. The day number and profile in
         // front of it are checked above, which shows that the payload was read up to its end.
         EXPECT_EQ(list.TripName().Str(), L"");
       }},
  };
}

TEST(GfiCollectionFile, VersionGates) {
  auto checks = GateChecks();
  for (auto const& [name, bytes] : GateFiles()) {
    SCOPED_TRACE(name);
    // This must stop the test before the check is looked up: the index operator would add an empty
    // function for an unknown name, and calling that throws. It would also make the final
    // comparison of sizes misleading.
    ASSERT_EQ(checks.count(name), 1u);
    Database_t db;
    InsertWpt(db.GeoDatabase(), L"Wé", 1);
    // The file for 129 depends on this overlay: an older overlay key is kept for an overlay that
    // exists, as OlderOverlayKeyFollowsTheOverlayThatExists shows.
    db.GeoDatabase().kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(L"Kml")), gdb::KmlOverlayData_t(), {});
    ReadCollection(db, bytes);
    checks[name](db);
    // Whatever the version read, the collection saves and reads back as it is.
    Bytes const saved = WriteCollection(db);
    Database_t back;
    // This collection has an empty geodata, unlike the one read first. Once saved in the current
    // form, the older keys no longer need their waypoints or overlays to be looked up.
    ReadCollection(back, saved);
    EXPECT_EQ(WriteCollection(back), saved);
  }
  // The loop finds a file that has no check. This finds the reverse, a check whose file is missing
  // and which would otherwise never run.
  EXPECT_EQ(checks.size(), GateFiles().size());
}

}  // namespace gfi::collectionfiletest
