// The profile record and the route preferences in the settings store: what construction
// writes, repairs and carries over, as tables of stored value and value afterwards.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GEO_Box.h"
#include "PRO_Profile.h"
#include "PRO_RegistryRoutePreferences.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "PRO_TestStore.h"

namespace pro_profile_record_test {

using Intf_t = gdb::RoutePreferencesIntf_t;
using protest::PutByte;
using protest::PutInt32;
using protest::StoredByte;
using protest::StoredInt32;

// SetUp clears the tree as well as TearDown, so leftovers of a run that was killed halfway cannot
// disturb the value and sub key counts that the tests compare.
class ProRecord : public ::testing::Test {
 protected:
  void SetUp() override { Parent().DeleteSubKey(L""); }
  void TearDown() override { Parent().DeleteSubKey(L""); }
  // Each helper builds a new key on every call, the routing key below the parent and the areas key
  // below that. Tests can therefore delete the tree between cases and simply call the helper
  // again.
  static win::RegKey_t Parent() { return win::RegKey_t(win::SettingsKey(), L"ProRecordTest"); }
  static win::RegKey_t Routing() { return win::RegKey_t(Parent(), L"Routing"); }
  static win::RegKey_t Areas() { return win::RegKey_t(Routing(), L"AreaAvoidances"); }
};

// Takes the edges in the order north, east, south, west and pairs them into a north-east and a
// south-west corner. The edge lists of the area tests use the same order.
geo::Box_t Box(int north, int east, int south, int west) {
  return geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
}

// The stored values are read back raw rather than through the record. The readers return -1000 or
// a similar impossible number for a missing value or a wrong width, so a match with 0 proves that
// the value was written in the right size.
TEST_F(ProRecord, ANewIdGetsItsKeyWithEveryValue) {
  pro::Profile_t const record(Parent(), 1003);
  win::RegKey_t const key(Parent(), L"1003");
  EXPECT_EQ(record.Key.Path(), key.Path());
  EXPECT_EQ(record.Id, 1003);
  for (wchar_t const* flag : {L"IsHidden", L"IsCustom", L"ShowAreaAvoidances"}) EXPECT_EQ(StoredByte(key, flag), 0) << flag;
  EXPECT_EQ(protest::StoredText(key, L"ImageName"), L"");
  EXPECT_EQ(protest::StoredText(key, L"ProfileName"), L"");
  EXPECT_EQ(StoredInt32(key, L"TransportationMethod"), 0);
  // Three flags, two texts and the activity make six. The total also catches a value written under
  // a name that is not checked above, such as one for the id, which lives in the key's name.
  EXPECT_EQ(key.ValueCount(), 6);
  // The interface's accessors answer from the same values.
  pro::ProfileIntf_t const& intf = record;
  EXPECT_EQ(intf.Id(), 1003);
  EXPECT_EQ(intf.TransportationMethod(), pro::Unknown);
}

// Construction does the repair, in memory and in the store. A flag may be 0 or 1 and 14 is still a
// valid activity; a flag of 2 or 255 and an activity of 15 or -1 become 0.
TEST_F(ProRecord, StoredFlagsAndActivitiesOutOfRangeAreRepaired) {
  struct Case_t {
    wchar_t const* value;
    // Selects both the raw writer before construction and the raw reader after it.
    int width;  // 1 byte or 4
    int stored;
    std::function<int(pro::Profile_t const&)> read;
    int expected;  // read and stored afterwards
  };
  // The readers convert to int so that flags and activities fit the one signature in Case_t.
  auto hidden = [](pro::Profile_t const& r) { return int(r.IsHidden.Get()); };
  auto custom = [](pro::Profile_t const& r) { return int(r.IsCustom.Get()); };
  auto shown = [](pro::Profile_t const& r) { return int(r.ShowAreaAvoidances.Get()); };
  auto activity = [](pro::Profile_t const& r) { return int(r.TransportationMethod.Get()); };
  Case_t const cases[] = {
      {L"IsHidden", 1, 2, hidden, 0},          {L"IsHidden", 1, 1, hidden, 1},
      {L"IsCustom", 1, 255, custom, 0},        {L"ShowAreaAvoidances", 1, 2, shown, 0},
      {L"ShowAreaAvoidances", 1, 1, shown, 1}, {L"TransportationMethod", 4, 15, activity, 0},
      {L"TransportationMethod", 4, -1, activity, 0}, {L"TransportationMethod", 4, 14, activity, 14},
  };
  for (Case_t const& c : cases) {
    // Copying the wide name character by character into a narrow string is enough because the
    // value names are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)) << " stored " << c.stored);
    // Every case reuses id 7, so the key has to go first; otherwise the values completed by the
    // previous case would still be there.
    Parent().DeleteSubKey(L"7");
    win::RegKey_t const key(Parent(), L"7");
    // The raw value must be in place before the record is constructed, since that is when it is
    // checked.
    if (c.width == 1) PutByte(key, c.value, static_cast<uint8_t>(c.stored));
    else PutInt32(key, c.value, c.stored);
    pro::Profile_t const record(Parent(), 7);
    EXPECT_EQ(c.read(record), c.expected);
    // Reading the store separately shows that the repair was written back and not just applied to
    // the cached value.
    EXPECT_EQ(c.width == 1 ? StoredByte(key, c.value) : StoredInt32(key, c.value), c.expected);
  }
}

// A copy takes over the values cached at that moment. A later Set on the first record changes its
// own cache and the store, while the copy goes on answering with what it had.
TEST_F(ProRecord, CopiesKeepTheirOwnCachedValuesAndSubKeysHangBelowTheId) {
  pro::Profile_t first(Parent(), 7);
  pro::Profile_t const second(first);
  first.ProfileName.Set(L"Walks");
  EXPECT_EQ(protest::StoredText(win::RegKey_t(Parent(), L"7"), L"ProfileName"), L"Walks");
  EXPECT_EQ(second.ProfileName.Get(), L"");
  // A newly constructed record reads the store, so it sees the text that the older copy does not.
  EXPECT_EQ(pro::Profile_t(Parent(), 7).ProfileName.Get(), L"Walks");

  EXPECT_EQ(first.SubKey(L"Routing").Path(), Parent().Path() + L"\\7\\Routing");
  // The extra level with a value in it makes the deletion below prove that a whole tree is
  // removed, not just an empty key.
  PutByte(win::RegKey_t(first.SubKey(L"Display"), L"Deep"), L"Flag", 1);
  EXPECT_TRUE(first.Key.SubKeyExists(L"Display"));
  first.DeleteSubKey(L"Display");
  EXPECT_FALSE(first.Key.SubKeyExists(L"Display"));
  // Deleting a sub key must leave the record's own six values in place.
  EXPECT_EQ(first.Key.ValueCount(), 6);
}

// Every stored value with its width and the property it holds.
struct Stored_t {
  wchar_t const* name;
  // Size in bytes: 1 for flags and small numbers, 4 for integers, 8 for doubles.
  int width;
  // Returning double lets one signature serve flags, enumerations and measures; 32-bit integers
  // convert to it exactly.
  std::function<double(Intf_t const&)> read;
};
// Stored names and property names differ in places: WeightTons holds Weight, HazardType holds
// HazmatType, and CustomSpeed1 to CustomSpeed5 hold categories 0 to 4. A new stored value needs a
// row here, and the expected count of 31 has to follow.
std::vector<Stored_t> AllValues() {
  // The speed readers capture this helper by value, because they are called after the function has
  // returned.
  auto cat = [](int i) { return Intf_t::CustomSpeedCat_t(i); };
  return {
      {L"AvoidTollRoads", 1, [](Intf_t const& p) { return p.AvoidTollRoads(); }},
      {L"AvoidUnpavedRoads", 1, [](Intf_t const& p) { return p.AvoidUnpavedRoads(); }},
      {L"AvoidUTurns", 1, [](Intf_t const& p) { return p.AvoidUTurns(); }},
      {L"AvoidCarpoolLanes", 1, [](Intf_t const& p) { return p.AvoidCarpoolLanes(); }},
      {L"AvoidFerries", 1, [](Intf_t const& p) { return p.AvoidFerries(); }},
      {L"AvoidSeasonalClosures", 1, [](Intf_t const& p) { return p.AvoidSeasonalClosures(); }},
      {L"AvoidInterstates", 1, [](Intf_t const& p) { return p.AvoidInterstates(); }},
      {L"AvoidMajorHighways", 1, [](Intf_t const& p) { return p.AvoidMajorHighways(); }},
      {L"AvoidStateHighways", 1, [](Intf_t const& p) { return p.AvoidStateHighways(); }},
      {L"AvoidResidentialRoads", 1, [](Intf_t const& p) { return p.AvoidResidentialRoads(); }},
      {L"AvoidClimbingPaths", 1, [](Intf_t const& p) { return p.AvoidClimbingPaths(); }},
      {L"AvoidCableCars", 1, [](Intf_t const& p) { return p.AvoidCableCars(); }},
      {L"AvoidRoundabouts", 1, [](Intf_t const& p) { return p.AvoidRoundabouts(); }},
      {L"AvoidNarrowRoads", 1, [](Intf_t const& p) { return p.AvoidNarrowRoads(); }},
      {L"UseAutoroute", 1, [](Intf_t const& p) { return p.UseAutoroute(); }},
      {L"CalcType", 4, [](Intf_t const& p) { return p.CalcType(); }},
      {L"VehicleType", 1, [](Intf_t const& p) { return p.VehicleType(); }},
      {L"CustomSpeed1", 8, [cat](Intf_t const& p) { return p.CustomSpeed(cat(0)); }},
      {L"CustomSpeed2", 8, [cat](Intf_t const& p) { return p.CustomSpeed(cat(1)); }},
      {L"CustomSpeed3", 8, [cat](Intf_t const& p) { return p.CustomSpeed(cat(2)); }},
      {L"CustomSpeed4", 8, [cat](Intf_t const& p) { return p.CustomSpeed(cat(3)); }},
      {L"CustomSpeed5", 8, [cat](Intf_t const& p) { return p.CustomSpeed(cat(4)); }},
      {L"ElevationType", 4, [](Intf_t const& p) { return p.ElevationType(); }},
      {L"Height", 8, [](Intf_t const& p) { return p.Height(); }},
      {L"Length", 8, [](Intf_t const& p) { return p.Length(); }},
      {L"Width", 8, [](Intf_t const& p) { return p.Width(); }},
      {L"WeightTons", 8, [](Intf_t const& p) { return p.Weight(); }},
      {L"WeightPerAxle", 8, [](Intf_t const& p) { return p.WeightPerAxle(); }},
      {L"NumberOfTrailers", 1, [](Intf_t const& p) { return p.NumberOfTrailers(); }},
      {L"HazardType", 4, [](Intf_t const& p) { return p.HazmatType(); }},
      {L"TruckType", 4, [](Intf_t const& p) { return p.TruckType(); }},
  };
}

// Picks the raw reader by width. A value stored in another width yields that reader's impossible
// number, so comparisons check the size along with the content.
double StoredNumber(win::RegKey_t const& key, Stored_t const& value) {
  if (value.width == 8) return protest::StoredDouble(key, value.name);
  return value.width == 1 ? StoredByte(key, value.name) : StoredInt32(key, value.name);
}

TEST_F(ProRecord, AnEmptyRoutingKeyGetsAllThirtyOneValuesOfItsVehicle) {
  // Routing values as the routing key of a profile holds them, for an activity whose
  // defaults set both flags and a calculation other than 0.
  pro::RegistryRoutePreferences_t const p(Routing(), pro::Hiking);
  Intf_t const& hiking = pro::DefaultRoutePreferences(pro::Hiking);
  std::vector<Stored_t> const values = AllValues();
  // The names in the table are distinct, so 31 rows that are all found and a store count of 31
  // together leave no room for an unlisted value.
  ASSERT_EQ(values.size(), 31u);
  EXPECT_EQ(Routing().ValueCount(), 31);
  for (Stored_t const& value : values) {
    // First the store is compared with the defaults, then the object, so a value that is written
    // correctly but cached wrongly still fails.
    EXPECT_EQ(StoredNumber(Routing(), value), value.read(hiking)) << std::string(value.name, value.name + wcslen(value.name));
    EXPECT_EQ(value.read(p), value.read(hiking));
  }
  EXPECT_EQ(Areas().SubKeyCount(), 0);
  EXPECT_TRUE(p.AvoidAreaBoundingBoxes().empty());
}

// The rule differs by value. A bad flag, calculation or vehicle type takes the default of the
// activity, so 2 becomes 1 for ferries but 0 for toll roads. Elevation goes to the nearer end
// instead, -1 to 0 and 5 to 1, and a hazard type of 77 is kept as it is.
TEST_F(ProRecord, StoredPreferencesOutOfRangeAreRepaired) {
  // Hiking's defaults: ferries avoided, calculation 1, vehicle 11.
  struct Case_t {
    wchar_t const* value;
    int width;
    int stored;
    int expected;  // read and stored afterwards
  };
  Case_t const cases[] = {
      {L"AvoidFerries", 1, 2, 1},   {L"AvoidTollRoads", 1, 2, 0}, {L"AvoidTollRoads", 1, 1, 1},
      {L"CalcType", 4, 3, 1},       {L"CalcType", 4, -1, 1},      {L"CalcType", 4, 2, 2},
      {L"VehicleType", 1, 19, 11},  {L"VehicleType", 1, 18, 18},  {L"ElevationType", 4, -1, 0},
      {L"ElevationType", 4, 5, 1},  {L"ElevationType", 4, 1, 1},  {L"HazardType", 4, 77, 77},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)) << " stored " << c.stored);
    Routing().DeleteSubKey(L"");
    if (c.width == 1) PutByte(Routing(), c.value, static_cast<uint8_t>(c.stored));
    else PutInt32(Routing(), c.value, c.stored);
    // Stored as on beforehand, so that a 0 afterwards can come only from the constructor.
    PutByte(Routing(), L"UseAutoroute", 1);
    pro::RegistryRoutePreferences_t const p(Routing(), pro::Hiking);
    for (Stored_t const& value : AllValues()) {
      // Finds the table row of the value under test; building a wstring makes this a comparison of
      // text and not of pointers.
      if (std::wstring(value.name) != c.value) continue;
      EXPECT_EQ(value.read(p), c.expected);
      EXPECT_EQ(StoredNumber(Routing(), value), c.expected);
    }
    // A calculation out of range also switches automatic routing off.
    bool const badCalc = std::wstring(c.value) == L"CalcType" && (c.stored < 0 || c.stored > 2);
    // A stored calculation of 3 or -1 therefore ends with the flag at 0, while a vehicle type of
    // 19 is repaired and leaves it at 1.
    EXPECT_EQ(p.UseAutoroute(), !badCalc);
    EXPECT_EQ(StoredByte(Routing(), L"UseAutoroute"), badCalc ? 0 : 1);
  }
}

// Construction turns RoadsPref into five flags. Negative values avoid the larger roads and
// positive ones the smaller: -2 sets interstates, major and state highways, 2 sets residential and
// unpaved roads. An unknown value such as 7 clears all five.
TEST_F(ProRecord, AnOldRoadPreferenceBecomesAvoidanceFlagsAndGoes) {
  struct Case_t {
    int roadsPref;
    char const* flags;  // interstates, major, state, residential, unpaved
  };
  Case_t const cases[] = {{-2, "11100"}, {-1, "10000"}, {0, "00000"}, {1, "00001"}, {2, "00011"}, {7, "00000"}};
  wchar_t const* const names[] = {L"AvoidInterstates", L"AvoidMajorHighways", L"AvoidStateHighways",
                                  L"AvoidResidentialRoads", L"AvoidUnpavedRoads"};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.roadsPref);
    Routing().DeleteSubKey(L"");
    // All five flags start at 1, so the expected zeros show that the conversion overwrites old
    // flags instead of only adding to them.
    for (wchar_t const* name : names) PutByte(Routing(), name, 1);
    // Not one of the five, and clear by default for this activity, so it shows that other stored
    // flags survive the conversion.
    PutByte(Routing(), L"AvoidTollRoads", 1);
    PutInt32(Routing(), L"RoadsPref", c.roadsPref);
    pro::RegistryRoutePreferences_t const p(Routing(), pro::Automotive);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StoredByte(Routing(), names[i]), int(c.flags[i] == '1')) << i;
    EXPECT_EQ(p.AvoidResidentialRoads(), c.flags[3] == '1');
    EXPECT_TRUE(p.AvoidTollRoads());
    // If the old value stayed, the next construction would convert it again and undo flags changed
    // since.
    EXPECT_FALSE(Routing().ValueExists(L"RoadsPref"));
  }
}

// A RoadsPref of the wrong kind or without bytes must not be converted: the flags keep their
// stored 1, construction does not throw and the value is still removed.
TEST_F(ProRecord, AnOldRoadPreferenceThatIsNotDataGoesAndLeavesTheFlags) {
  wchar_t const* const names[] = {L"AvoidInterstates", L"AvoidMajorHighways", L"AvoidStateHighways",
                                  L"AvoidResidentialRoads", L"AvoidUnpavedRoads"};
  std::function<void()> const damaged[] = {
      [] { protest::PutText(Routing(), L"RoadsPref", L"2"); },
      [] {
        // The byte only supplies a valid pointer; the length of 0 stores a value that exists but
        // has no content.
        uint8_t const none = 0;
        Routing().SetBinaryValue(L"RoadsPref", &none, 0);
      },
  };
  for (std::size_t i = 0; i < std::size(damaged); ++i) {
    SCOPED_TRACE(i);
    Routing().DeleteSubKey(L"");
    for (wchar_t const* name : names) PutByte(Routing(), name, 1);
    damaged[i]();
    // The optional lets construction happen inside the no-throw check while the object stays
    // usable after it.
    std::optional<pro::RegistryRoutePreferences_t> p;
    ASSERT_NO_THROW(p.emplace(Routing(), pro::Automotive));
    for (wchar_t const* name : names) EXPECT_EQ(StoredByte(Routing(), name), 1) << name;
    EXPECT_TRUE(p->AvoidInterstates() && p->AvoidResidentialRoads());
    EXPECT_FALSE(Routing().ValueExists(L"RoadsPref"));
  }
}

// The constructor loads the areas, so all of them are stored before it runs. Missing edges are
// filled in with 0 and written back, and the list comes out by name rather than in the order of
// writing.
TEST_F(ProRecord, AvoidedAreasAreLoadedCompletedAndListedByName) {
  // Written first and with one edge only, this area tests both the sorting and the completion.
  PutInt32(win::RegKey_t(Areas(), L"b"), L"North", 300);
  for (auto const& [name, edges] : std::vector<std::pair<std::wstring, std::vector<int>>>{
           {L"a", {200, 20, 100, 10}}, {L"C", {-100, -10, -200, -20}}}) {
    win::RegKey_t const area(Areas(), name);
    PutInt32(area, L"North", edges[0]);
    PutInt32(area, L"East", edges[1]);
    PutInt32(area, L"South", edges[2]);
    PutInt32(area, L"West", edges[3]);
  }
  // Beyond the north pole: no area, and the other areas still load.
  PutInt32(win::RegKey_t(Areas(), L"pole"), L"North", 0x50000000);
  pro::RegistryRoutePreferences_t const p(Routing(), pro::Bicycling);
  win::RegKey_t const b(Areas(), L"b");
  for (wchar_t const* edge : {L"South", L"East", L"West"}) EXPECT_EQ(StoredInt32(b, edge), 0) << edge;
  EXPECT_EQ(StoredInt32(b, L"North"), 300);
  std::vector<geo::Box_t> const boxes = p.AvoidAreaBoundingBoxes();
  // The order is C, a, b: names compare by character code, which puts the capital letter before
  // the small ones.
  std::vector<geo::Box_t> const expected{Box(-100, -10, -200, -20), Box(200, 20, 100, 10), Box(300, 0, 0, 0)};
  EXPECT_EQ(boxes, expected);
  EXPECT_EQ(p.AreaAvoidances().count(L"pole"), 0u);
}

// Adding writes the four edges to a sub key named after the area and keeps the box in memory;
// deleting removes both. A refused box or name must leave no trace in the store.
TEST_F(ProRecord, AddingAndDeletingAvoidedAreas) {
  pro::RegistryRoutePreferences_t p(Routing(), pro::Bicycling);
  p.AddAreaAvoidance(L"Town", Box(50, 40, 30, 20));
  win::RegKey_t const town(Areas(), L"Town");
  EXPECT_EQ(StoredInt32(town, L"North"), 50);
  EXPECT_EQ(StoredInt32(town, L"East"), 40);
  EXPECT_EQ(StoredInt32(town, L"South"), 30);
  EXPECT_EQ(StoredInt32(town, L"West"), 20);
  // A taken name keeps its first box, in memory and in the store.
  p.AddAreaAvoidance(L"Town", Box(9, 9, 1, 1));
  EXPECT_EQ(p.AreaAvoidances().at(L"Town"), Box(50, 40, 30, 20));
  EXPECT_EQ(StoredInt32(town, L"North"), 50);
  // An empty box and names the store would take for paths write nothing.
  EXPECT_THROW(p.AddAreaAvoidance(L"Empty", geo::Box_t()), base::except::OutOfRange_t);
  EXPECT_THROW(p.AddAreaAvoidance(L"a\\b", Box(1, 1, 0, 0)), base::except::IllegalArgument_t);
  EXPECT_THROW(p.AddAreaAvoidance(L"", Box(1, 1, 0, 0)), base::except::IllegalArgument_t);
  // Town is still the only sub key, and the areas key itself holds no values, so none of the
  // refused calls wrote its edges anywhere.
  EXPECT_EQ(Areas().SubKeyCount(), 1);
  EXPECT_EQ(Areas().ValueCount(), 0);

  // Deleting a name that has no area does nothing and does not throw; Town has to survive both
  // calls.
  p.DeleteAreaAvoidance(L"Village");
  p.DeleteAreaAvoidance(L"");
  EXPECT_EQ(Areas().SubKeyCount(), 1);
  p.DeleteAreaAvoidance(L"Town");
  EXPECT_EQ(Areas().SubKeyCount(), 0);
  EXPECT_TRUE(p.AreaAvoidances().empty());
}

// Range checks happen at construction and not in the setters, so an invalid value lasts until the
// preferences are loaded again. Copies write to the same stored values but cache their own.
TEST_F(ProRecord, SettersWriteThroughWithoutChecksAndCopiesShareTheEntries) {
  pro::RegistryRoutePreferences_t p(Routing(), pro::Automotive);
  p.VehicleType(Intf_t::VehicleType_t(19));
  EXPECT_EQ(StoredByte(Routing(), L"VehicleType"), 19);
  EXPECT_EQ(p.VehicleType(), 19);
  p.VehicleType(Intf_t::VehicleType_t(0x105));  // the low eight bits
  // 0x105 is 261; its low byte is 5, which is what the one-byte value can hold.
  EXPECT_EQ(StoredByte(Routing(), L"VehicleType"), 5);
  p.VehicleType(Intf_t::VehicleType_t(19));
  // Loading finds 19, above the highest valid 18, and falls back to the default vehicle type 0 of
  // this activity.
  EXPECT_EQ(pro::RegistryRoutePreferences_t(Routing(), pro::Automotive).VehicleType(), 0);

  pro::RegistryRoutePreferences_t copy(p);
  copy.Weight(12.5);
  copy.CustomSpeed(Intf_t::CustomSpeedCat_t(3), 99.0);
  EXPECT_EQ(protest::StoredDouble(Routing(), L"WeightTons"), 12.5);
  // Categories count from 0 and stored names from 1, so category 3 lands in CustomSpeed4.
  EXPECT_EQ(protest::StoredDouble(Routing(), L"CustomSpeed4"), 99.0);
  // The copy changed the store, yet the original still answers from its own cache.
  EXPECT_EQ(p.Weight(), 0.0);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Deriving from the fixture
// keeps the clean store.
class ProRecordDeathTest : public ProRecord {};

TEST_F(ProRecordDeathTest, CustomSpeedCategoriesOutsideZeroToFourAreBrokenPreconditions) {
  pro::RegistryRoutePreferences_t p(Routing(), pro::Automotive);
  // The getter is tried just past the last category and the setter just before the first. Each
  // statement runs in a child process, so the test itself goes on after the death.
  EXPECT_DEATH(p.CustomSpeed(Intf_t::CustomSpeedCat_t(5)), "");
  EXPECT_DEATH(p.CustomSpeed(Intf_t::CustomSpeedCat_t(-1), 1.0), "");
}

}  // namespace pro_profile_record_test
