// Collection items: the child order of folders, item ids, the day's stops of a trip-day
// list, and the error classes.
#include <gtest/gtest.h>

#include "ADV_Adventure.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_Items.h"
#include "GfiTestSupport.h"

namespace gfi::itemstest {

using namespace gfitest;

// L and F with the same number differ only in kind. The tests use such pairs to show that the kind
// takes part whenever two ids are compared.
ItemId_t L(int id) { return ItemId_t(ItemId_t::ListItem, id); }
ItemId_t F(int id) { return ItemId_t(ItemId_t::FolderItem, id); }

std::vector<int> Ids(Folder_t const& folder) {
  std::vector<int> ids;
  for (ItemId_t const& child : folder.Children()) ids.push_back(child.Id());
  return ids;
}

// Lists 1 to 5 sit at indexes 0 to 4, so a child's index is its id less one until a test edits the
// folder.
Folder_t FiveChildren() {
  Folder_t folder(gdb::Name_t(L"F"), Folder_t::PlainFolder);
  for (int id = 1; id <= 5; ++id) folder.AddChild(L(id));
  return folder;
}

TEST(GfiItems, AddChildAtIndexMovesAndInserts) {
  struct Case {
    int child;
    int index;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {2, 3, {1, 3, 2, 4, 5}},   // moved down: lands before the child that held index 3
      {4, 1, {1, 4, 2, 3, 5}},   // moved up
      {2, -1, {1, 3, 4, 5, 2}},  // a negative index moves a present child to the end
      {9, 0, {9, 1, 2, 3, 4, 5}},
      {9, -1, {1, 2, 3, 4, 5, 9}},
      {1, 0, {1, 2, 3, 4, 5}},
  };
  for (Case const& c : cases) {
    Folder_t folder = FiveChildren();
    // The index counts the places before the moved child is taken out. List 2 sent to index 3 goes
    // before list 4 and ends at index 2, because its own removal shifts the rest down by one.
    folder.AddChildAtIndex(L(c.child), c.index);
    EXPECT_EQ(Ids(folder), c.expected) << c.child << " at " << c.index;
  }
}

TEST(GfiItems, AddAndRemoveChild) {
  Folder_t folder = FiveChildren();
  // AddChild leaves a present child where it is, while AddChildAtIndex with -1 would move it to
  // the end.
  folder.AddChild(L(3));
  EXPECT_EQ(Ids(folder), (std::vector<int>{1, 2, 3, 4, 5}));
  // RemoveChild returns the index the child had, or 0xFFFFFFFF when the folder does not hold it.
  // List 3 therefore gives 2 further down.
  EXPECT_EQ(folder.RemoveChild(L(7)), 0xFFFFFFFFu);
  EXPECT_EQ(folder.RemoveChild(F(3)), 0xFFFFFFFFu);  // a folder 3 is not the list 3
  EXPECT_EQ(Ids(folder), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(folder.RemoveChild(L(3)), 2u);
  EXPECT_EQ(Ids(folder), (std::vector<int>{1, 2, 4, 5}));
  folder.AddChild(F(2));
  // Folder 2 is appended behind the four lists left and gets index 4, while list 2 keeps index 1.
  // ChildItemIndex counts both kinds in one sequence, and the two id queries below split them by
  // kind.
  EXPECT_EQ(folder.ChildItemIndex(F(2)), 4);
  EXPECT_EQ(folder.ChildItemIndex(L(2)), 1);
  EXPECT_EQ(folder.ChildListIds(), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(folder.ChildFolderIds(), (std::vector<int>{2}));
}

TEST(GfiItems, ItemIdsAndNewItems) {
  EXPECT_FALSE(L(3) == F(3));
  EXPECT_TRUE(ItemId_t() == F(-1));
  EXPECT_EQ(gcAllData, -1);
  EXPECT_EQ(gcAllDataName, L"AllData.gdb");
  EXPECT_EQ(gcFolderDataName, L"FolderData.gfi");
  Folder_t folder(gdb::Name_t(L"  Trips  "), 4, Folder_t::TripFolder);
  EXPECT_EQ(folder.Name().Str(), L"Trips");
  EXPECT_TRUE(folder.IsOpen());
  EXPECT_FALSE(folder.TripData().IsKnown());
  TripData_t data;
  data.dayCount = 3;
  folder.TripData(data);
  // The copy is taken between the two writes of the trip data, so it must still read 3 after the
  // original has gone to 5.
  Folder_t copy(folder);
  data.dayCount = 5;
  folder.TripData(data);
  EXPECT_EQ(copy.TripData().Value().dayCount, 3u);  // the copy's record is its own
  EXPECT_EQ(copy.Parent(), 4);
  EXPECT_EQ(List_t(gdb::Name_t(L"x"), List_t::PlainList).Parent(), -1);
}

TEST(GfiItems, DeviceAdventureListOwnsItsCopy) {
  adv::Adventure_t adventure("guid-1", std::wstring(L"/tmp/adventures/guid-1.adb"));
  adventure.Title(L"Alpine loop");
  DeviceAdventureList_t list(adventure);
  EXPECT_EQ(list.Name().Str(), L"Alpine loop");
  EXPECT_EQ(list.Type(), List_t::DeviceAdventureList);
  adventure.Title(L"Changed");
  EXPECT_EQ(list.Adventure().Title(), L"Alpine loop");
  DeviceAdventureList_t copy(list);
  EXPECT_NE(&copy.Adventure(), &list.Adventure());
  EXPECT_EQ(copy.Adventure().Id(), "guid-1");
}

TEST(GfiItems, ItineraryCountsEachAdventureOnceAndSkipsShapingPoints) {
  gdb::Database_t db(gdb::Name_t(L"Trip"), 10);
  InsertWpt(db, L"A", 0);
  InsertWpt(db, L"Start", 1, 20);
  InsertWpt(db, L"End", 2, 20);
  InsertWpt(db, L"Bend", 3);
  InsertWpt(db, L"B", 4);
  const gdb::RouteId_t key = InsertRte(db, L"Day route", {L"A", L"Start", L"End", L"Bend", L"B"});
  {
    auto found = db.rte_find(key);
    gdb::Route_t route = found->second;
    // Position 3 is Bend, which is why 3 is absent from the expected stops. The edit is made on a
    // copy of the route and reaches the database through the update below.
    std::next(route.via_begin(), 3)->via.Type(gdb::RouteWaypoint_t::Shaping);
    gdb::RouteId_t stored = key;
    db.rte_update_noAutoname(stored, route);
  }
  TripDayList_t day(gdb::Name_t(L"Day 1"), gdb::Name_t(L"Trip"), 1, {}, 1);
  EXPECT_TRUE(day.Itinerary(db).second.empty());  // no route yet
  day.ItineraryRoute(key);
  const TripDayList_t::Itinerary_t stops = day.Itinerary(db);
  EXPECT_EQ(stops.first.Name().Str(), L"Day route");
  // The numbers are positions in the route. Start and End at 1 and 2 belong to one adventure and
  // give the single stop 1, Bend at 3 is skipped, and A and B give 0 and 4.
  EXPECT_EQ(stops.second, (std::vector<unsigned long long>{0, 1, 4}));

  // The day is not told of the erasure. Itinerary looks the route up at the time of the call and
  // answers a key that finds nothing with an unnamed route and no stops, without throwing.
  db.rte_erase(key);
  const TripDayList_t::Itinerary_t gone = day.Itinerary(db);
  EXPECT_EQ(gone.first.Name().Str(), L"");
  EXPECT_TRUE(gone.second.empty());
}

TEST(GfiItems, ErrorsCarryTheirPositionAndMessage) {
  try {
    BASE_THROW(NameExistsError_t, L"List name already exists.");
  } catch (Error_t const& e) {
    EXPECT_EQ(e.Message(), L"List name already exists.");
    EXPECT_NE(e.File().find("GfiItemsTest"), std::string::npos);
    EXPECT_GT(e.Line(), 0);
    // The error is also a glo::Exception_t, so a handler for that base catches it too.
    EXPECT_NE(dynamic_cast<glo::Exception_t const*>(&e), nullptr);
  }
}

}  // namespace gfi::itemstest
