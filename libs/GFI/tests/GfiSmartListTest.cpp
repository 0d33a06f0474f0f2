// Smart lists: the rules case by case, their names, the enumeration tables, refilling,
// upkeep at the end of a transaction, and a property test against a plain evaluation.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "BASE_Exception.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_Waypoint.h"
#include "GFI_Error.h"
#include "GFI_ListCriteria.h"
#include "GFI_Types.h"
#include "GfiCollectionFileSupport.h"
#include "GfiTestSupport.h"
#include "WIN_ResourceString.h"

namespace gfi::smartlisttest {

using namespace gfitest;

// Expected names are built from the same string resources as the names under test, so the tests do
// not depend on the wording of the resources.
std::wstring Str(wchar_t const* key) { return win::ResourceString(L"gfi", key); }

// The moment the date rules take as the present. The expected results in DateRules are worked out
// from it, so changing it changes which times are wanted.
const glo::Time_t kNow(2024, 5, 20, 10, 0, 0);

class GfiSmartList : public ::testing::Test {
 protected:
  // The member db is constructed before this body runs, so the time is pinned for the test bodies
  // but not yet while the database is being built.
  GfiSmartList() { PinCriteriaNow(kNow); }
  // The empty value ends the pinning, so that tests run later in the same process do not inherit
  // this time.
  ~GfiSmartList() override { PinCriteriaNow({}); }

  // Supplies only the geocache data. Whether a waypoint counts as a geocache also depends on the
  // type in its key, which is 17 in these tests; the same data under a plain key is wanted by no
  // rating rule here.
  static gdb::Waypoint_t Geocache(float terrain, float difficulty = 1.5f) {
    gdb::Waypoint_t waypoint(At(1));
    gdb::GeocacheData_t data;
    data.Terrain(terrain);
    data.Difficulty(difficulty);
    waypoint.GeocacheData(data);
    return waypoint;
  }
  // Sets the creation time and leaves the modification time alone, so that a CriteriaDate rule has
  // exactly one date to look at.
  static gdb::Waypoint_t Created(glo::Time_t const& time) {
    gdb::Waypoint_t waypoint(At(1));
    waypoint.CreationTime(time);
    return waypoint;
  }

  Database_t db;
};

// With no rules, "all" is true for whatever is tested and "any" is false, as for an empty
// conjunction and disjunction. Other tests rely on this: a new smart list without rules takes
// everything until it is switched to "any".
TEST_F(GfiSmartList, CombiningRules) {
  const gdb::Route_t route;
  const gdb::Track_t track;
  const gdb::Waypoint_t waypoint(At(0));
  UserSmartList_t all(gdb::Name_t(L"all"), List_t::UserSmartList, {}, true);
  UserSmartList_t any(gdb::Name_t(L"any"), List_t::UserSmartList, {}, false);
  EXPECT_TRUE(all.Wants(WptKey(L"w"), waypoint));
  EXPECT_TRUE(all.Wants(RteKey(L"r"), route));
  EXPECT_FALSE(any.Wants(WptKey(L"w"), waypoint));
  const UserSmartList_t::Criteria_t routesOrTracks = {CreateListCriteriaForUserDataType(UserRoutes),
                                                      CreateListCriteriaForUserDataType(UserTracks)};
  UserSmartList_t anyOf(gdb::Name_t(L"x"), List_t::UserSmartList, routesOrTracks, false);
  // An item has one kind only, so it can never be a route and a track at once; requiring both
  // rules rejects the route and the track that "any" accepts.
  UserSmartList_t allOf(gdb::Name_t(L"y"), List_t::UserSmartList, routesOrTracks, true);
  EXPECT_TRUE(anyOf.Wants(RteKey(L"r"), route));
  EXPECT_TRUE(anyOf.Wants(TrkKey(L"t"), track));
  EXPECT_FALSE(anyOf.Wants(WptKey(L"w"), waypoint));
  EXPECT_FALSE(allOf.Wants(RteKey(L"r"), route));
  EXPECT_FALSE(allOf.Wants(TrkKey(L"t"), track));
}

TEST_F(GfiSmartList, GeocacheRatings) {
  const auto cache = WptKey(L"GC1", 17);
  struct Case {
    float value;
    Comparison_t comparison;
    float rating;
    bool wanted;
  };
  // A rating of 0 stands for "not rated" and is never wanted: 2.5 with CompareNotEqual rejects it
  // although the numbers differ, and 2.5 with CompareLess rejects it although 0 is smaller. The
  // item's rating is the left operand, so 2.0 passes CompareLess against 2.5. A comparison outside
  // the table gives false for terrain.
  for (Case const& c : {Case{2.5f, CompareEqual, 2.5f, true}, Case{2.5f, CompareEqual, 2.0f, false},
                        Case{2.5f, CompareEqual, 3.0f, false}, Case{2.5f, CompareNotEqual, 0.0f, false},
                        Case{2.5f, CompareLess, 0.0f, false}, Case{2.5f, CompareLess, 2.0f, true},
                        Case{2.5f, CompareGreaterEqual, 2.5f, true}, Case{2.5f, Comparison_t(7), 2.5f, false}}) {
    ListGeoTerrainCriteria_t rule(c.value, c.comparison);
    EXPECT_EQ(rule.Wants(cache, Geocache(c.rating)), c.wanted) << c.value << " " << c.comparison << " " << c.rating;
  }
  ListGeoDifficultyCriteria_t difficulty(2.0f, Comparison_t(7));
  // Unlike the terrain rule, the difficulty rule throws on a comparison outside the table, but
  // only when it gets as far as comparing: an unrated geocache and a plain waypoint are turned
  // down first, without an exception.
  EXPECT_THROW(difficulty.Wants(cache, Geocache(1.0f, 2.0f)), base::except::OutOfRange_t);
  EXPECT_FALSE(difficulty.Wants(cache, Geocache(1.0f, 0.0f)));
  EXPECT_FALSE(difficulty.Wants(WptKey(L"plain"), Geocache(1.0f, 2.0f)));
  // A geocache waypoint without geocache data is wanted by no geocache rule.
  EXPECT_FALSE(ListGeoTerrainCriteria_t(1.0f, CompareNotEqual).Wants(cache, gdb::Waypoint_t(At(0))));
  // CompareNotEqual is the telling case: if absent data were read as some default value, "not
  // equal" would be true and the waypoint would be wanted.
  EXPECT_FALSE(ListGeoSizeCriteria_t(gdb::GeocacheSize_t(2), CompareNotEqual).Wants(cache, gdb::Waypoint_t(At(0))));
}

TEST_F(GfiSmartList, CategoriesAndStatus) {
  gdb::Waypoint_t peak(At(0));
  peak.UserCategories({L"Summits"});
  const gdb::Waypoint_t bare(At(0));
  // "Sum" is a part of "Summits", so CategoryContains accepts it, while CategoryIs needs the whole
  // name.
  EXPECT_TRUE(ListWptCategoryCriteria_t(L"Sum", CategoryContains).Wants(WptKey(L"a"), peak));
  EXPECT_FALSE(ListWptCategoryCriteria_t(L"Sum", CategoryIs).Wants(WptKey(L"a"), peak));
  // A waypoint without categories passes CategoryIsNot, as none of its categories is the one
  // named, and fails CategoryContains.
  EXPECT_TRUE(ListWptCategoryCriteria_t(L"Sum", CategoryIsNot).Wants(WptKey(L"a"), bare));
  EXPECT_FALSE(ListWptCategoryCriteria_t(L"Sum", CategoryContains).Wants(WptKey(L"a"), bare));
  // The category rule checks its comparison in the constructor, so a bad value fails when the rule
  // is made, not when it is first evaluated as with the difficulty rule.
  EXPECT_THROW(ListWptCategoryCriteria_t(L"x", WptCategoryComparison_t(4)), base::except::OutOfRange_t);

  const auto cache = WptKey(L"GC1", 17);
  // No visit is recorded in this database, and a geocache without one counts as unattempted. It
  // therefore passes "equal to unattempted" and "not equal to found".
  EXPECT_TRUE(ListGeoStatusCriteria_t(StatusUnattempted, CompareEqual, db).Wants(cache, Geocache(1)));
  EXPECT_TRUE(ListGeoStatusCriteria_t(StatusFound, CompareNotEqual, db).Wants(cache, Geocache(1)));
  EXPECT_FALSE(ListGeoStatusCriteria_t(StatusFound, CompareEqual, db).Wants(cache, Geocache(1)));
}

TEST_F(GfiSmartList, DateRules) {
  ListDateCriteria_t week(glo::TimeSpan_t(7 * 86400.0), ListCriteria_t::UnitDays, db, {}, CriteriaDate, DateRelative);
  // The old end of the window is included: a waypoint created 604800 seconds (7 days) ago is
  // wanted, and one second older is not.
  EXPECT_TRUE(week.Wants(WptKey(L"w"), Created(kNow - glo::TimeSpan_t(7 * 86400.0))));
  EXPECT_FALSE(week.Wants(WptKey(L"w"), Created(kNow - glo::TimeSpan_t(7 * 86400.0 + 1))));
  EXPECT_FALSE(week.Wants(WptKey(L"w"), Created(kNow)));  // a date rule never wants now
  // The underlying relative rule does accept the present moment, so refusing it is the work of
  // ListDateCriteria_t.
  EXPECT_TRUE(ListRelDateCriteria_t(glo::TimeSpan_t(60.0), ListCriteria_t::UnitDays, db).TimeIsWanted(kNow));
  EXPECT_FALSE(week.Wants(WptKey(L"w"), Created(kNow + glo::TimeSpan_t(1.0))));
  // A waypoint without a creation time has no date to test and is not wanted.
  EXPECT_FALSE(week.Wants(WptKey(L"w"), gdb::Waypoint_t(At(0))));

  // The order is day, month, year: this is 10 May 2024, as the times in the cases below show.
  const ListCriteria_t::DateType_t day{10, 5, 2024};
  struct Case {
    ListDateCriteriaType_t type;
    glo::Time_t time;
    bool wanted;
  };
  // DateExactly spans the whole day, from 00:00:00 to 23:59:59. The other two each include one
  // second of the day itself: DateBefore still accepts 00:00:00 but not 00:00:01, and DateAfter
  // starts at 23:59:59, so 23:59:58 is refused. The last case is ten days later than the day and
  // would pass, but it is the pinned present.
  for (Case const& c : {Case{DateExactly, glo::Time_t(2024, 5, 10, 0, 0, 0), true},
                        Case{DateExactly, glo::Time_t(2024, 5, 10, 23, 59, 59), true},
                        Case{DateExactly, glo::Time_t(2024, 5, 11, 0, 0, 0), false},
                        Case{DateBefore, glo::Time_t(2024, 5, 10, 0, 0, 0), true},
                        Case{DateBefore, glo::Time_t(2024, 5, 10, 0, 0, 1), false},
                        Case{DateAfter, glo::Time_t(2024, 5, 10, 23, 59, 59), true},
                        Case{DateAfter, glo::Time_t(2024, 5, 10, 23, 59, 58), false},
                        Case{DateAfter, kNow, false}}) {
    ListDateCriteria_t rule(glo::TimeSpan_t(0.0), ListCriteria_t::UnitDays, db, day, CriteriaDate, c.type);
    EXPECT_EQ(rule.Wants(WptKey(L"w"), Created(c.time)), c.wanted) << c.type << " " << c.time.Seconds();
  }
  // Criterion type 11 tests the modification time.
  gdb::Waypoint_t modified(At(0));
  // Only the modification time is set. The CriteriaModifiedDate rule finds it, while the
  // CriteriaDate rule with the same day has no creation time to look at and refuses.
  modified.ModificationTime(glo::Time_t(2024, 5, 10, 8, 0, 0));
  EXPECT_TRUE(ListDateCriteria_t(glo::TimeSpan_t(0.0), ListCriteria_t::UnitDays, db, day, CriteriaModifiedDate,
                                 DateExactly)
                  .Wants(WptKey(L"w"), modified));
  EXPECT_FALSE(ListDateCriteria_t(glo::TimeSpan_t(0.0), ListCriteria_t::UnitDays, db, day, CriteriaDate, DateExactly)
                   .Wants(WptKey(L"w"), modified));
}

TEST_F(GfiSmartList, RelativeDateNames) {
  struct Case {
    double days;
    ListCriteria_t::DateUnitsType_t units;
    std::wstring name;
  };
  // Raises the first letter of each word, as the rule's name does. Testing the character before i
  // stays right while the text is being changed, because a space is never altered.
  auto titled = [](std::wstring text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i == 0 || text[i - 1] == L' ') text[i] = static_cast<wchar_t>(std::towupper(text[i]));
    }
    return text;
  };
  // The span is counted in the rule's unit: 14 days in weeks give 2. A count of one drops the
  // number and uses the singular, so 31 days in months read "last month", while zero keeps both
  // the number and the plural.
  for (Case const& c : {Case{14, ListCriteria_t::UnitWeeks, titled(L"last 2 " + Str(L"IDS_GFI_WEEKS"))},
                        Case{31, ListCriteria_t::UnitMonths, titled(L"last " + Str(L"IDS_GFI_MONTH"))},
                        Case{0, ListCriteria_t::UnitDays, titled(L"last 0 " + Str(L"IDS_GFI_DAYS"))}}) {
    ListDateCriteria_t rule(glo::TimeSpan_t(c.days * 86400), c.units, db, {}, CriteriaDate, DateRelative);
    EXPECT_EQ(rule.ListName(), c.name);
  }
  // A data type rule is named by the plural string of its type.
  EXPECT_EQ(ListDataTypeCriteria_t(UserJnxOverlays).ListName(), Str(L"IDS_GFI_TYPE_JNXS"));
}

// A span read from a damaged collection file, beyond what a day count can hold or not a
// number at all, still gives the rule a name: the count is held at the ends of its range.
TEST_F(GfiSmartList, RelativeDateNameOfADamagedSpan) {
  auto titled = [](std::wstring text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i == 0 || text[i - 1] == L' ') text[i] = static_cast<wchar_t>(std::towupper(text[i]));
    }
    return text;
  };
  const double huge = 1e300;
  struct Case {
    double seconds;
    std::wstring name;
  };
  // 1e300 seconds is about 1.2e295 days, far outside a 32-bit int, and converting such a double
  // directly is undefined behaviour in C++. The count must be limited before the conversion: to
  // 2147483647 or -2147483648 by sign, infinity like the huge value, and NaN to 0.
  for (Case const& c : {Case{huge, titled(L"last 2147483647 " + Str(L"IDS_GFI_DAYS"))},
                        Case{-huge, titled(L"last -2147483648 " + Str(L"IDS_GFI_DAYS"))},
                        Case{std::numeric_limits<double>::infinity(), titled(L"last 2147483647 " + Str(L"IDS_GFI_DAYS"))},
                        Case{std::numeric_limits<double>::quiet_NaN(), titled(L"last 0 " + Str(L"IDS_GFI_DAYS"))}}) {
    Database_t saved;
    const int smart = saved.AddList(List_t(gdb::Name_t(L"Recent"), List_t::UserSmartList));
    saved.UpdateListCriterias(smart, {CreateListCriteriaForRelativeDate(CriteriaDate, DateRelative, saved,
                                                                        ListCriteria_t::UnitDays,
                                                                        glo::TimeSpan_t(c.seconds))});
    saved.TransactionComplete();
    Database_t read;
    // The span goes through a written and reread collection, so the test also covers that such
    // values survive storage. The list keeps its id on the way, which is why smart is valid for
    // both databases.
    ReadCollection(read, WriteCollection(saved));
    auto const& rules = read.GetListCriterias(smart);
    // Stops the test here if the rule was not read, since the next line indexes the container.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]->ListName(), c.name);
  }
}

TEST(GfiTypes, Tables) {
  std::vector<int> rows;
  for (auto const& row : UserDataTypeNames()) rows.push_back(row.first);
  // The table has no row for 5, so code that walks the data types must not assume that the values
  // are consecutive.
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
  try {
    // Written out as try and catch because the exception's message is checked as well; reaching
    // ADD_FAILURE means that nothing was thrown.
    LookupStringsForDataType(UserDataType_t(5));
    ADD_FAILURE();
  } catch (base::except::OutOfRange_t const& e) {
    EXPECT_TRUE(e.Message().empty());
  }
  // The pair holds the singular first and the plural second.
  EXPECT_EQ(LookupStringsForDataType(UserJnxOverlays),
            std::make_pair(Str(L"IDS_GFI_TYPE_JNX"), Str(L"IDS_GFI_TYPE_JNXS")));
  EXPECT_EQ(StringForComparisonType(CompareLessEqual), Str(L"IDS_GFI_NCOMP_LESS_EQ"));
  EXPECT_EQ(SimpleComparisonNames().size(), 2u);
  // Both tables must show the same wording for "is not", so a change to one string has to reach
  // the other.
  EXPECT_EQ(WptCategoryComparisonNames().at(CategoryIsNot), ComparisonNames().at(CompareNotEqual));
  EXPECT_THROW(StringsForGeocacheStatus(StatusType_t(3)), base::except::OutOfRange_t);
}

TEST_F(GfiSmartList, ListNameRuleFollowsItsList) {
  InsertWpt(db.GeoDatabase(), L"p1", 1);
  const int hikes = db.AddList(List_t(gdb::Name_t(L"Hikes"), List_t::PlainList));
  db.AddWaypointToList(WptKey(L"p1"), hikes);
  // The list is given by name when the rule is made, but the rule then follows that list's id,
  // which is how it can keep up with a rename.
  auto rule = CreateListCriteriaForWptSymbolsUnlistedAndListedNames(CriteriaListName, db, CompareEqual,
                                                                    gdb::Symbol_t(0), gdb::Name_t(L"Hikes"));
  const int smart = db.AddList(List_t(gdb::Name_t(L"Follow"), List_t::UserSmartList));
  db.UpdateListCriterias(smart, {rule});
  db.TransactionComplete();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), smart));
  db.RenameList(hikes, L"Walks");
  db.TransactionComplete();
  // The pointer kept by the test shows the new name, so the database works on this same rule
  // object and not on a copy of it.
  EXPECT_EQ(rule->ListName(), L"Walks");
  EXPECT_TRUE(db.ListWants(smart, WptKey(L"p1"), db.GeoDatabase().wpt_find(WptKey(L"p1"))->second));
  db.RemoveList(hikes, false);
  db.TransactionComplete();
  // Lets the rule look its list up again. The list is gone, so the id becomes -1 and the rule
  // wants nothing, even though p1 itself still exists.
  rule->UpdateSmartListContents();
  EXPECT_EQ(static_cast<ListNameCriteria_t&>(*rule).ListId(), -1);
  EXPECT_FALSE(db.ListWants(smart, WptKey(L"p1"), db.GeoDatabase().wpt_find(WptKey(L"p1"))->second));
  // An id that belongs to no smart list sets no condition, so the answer is true; callers cannot
  // take it as proof that the list exists.
  EXPECT_TRUE(db.ListWants(-1, WptKey(L"p1"), db.GeoDatabase().wpt_find(WptKey(L"p1"))->second));
  EXPECT_TRUE(db.ListWants(hikes + 5 == smart ? smart : -1, WptKey(L"p1"), gdb::Waypoint_t(At(0))));
}

// A rule whose list is gone keeps its name: another list's rename is not its list's.
TEST_F(GfiSmartList, ListNameRuleOfARemovedListIgnoresOtherRenames) {
  InsertWpt(db.GeoDatabase(), L"p1", 1);
  InsertWpt(db.GeoDatabase(), L"p2", 2);
  const int hikes = db.AddList(List_t(gdb::Name_t(L"Hikes"), List_t::PlainList));
  const int shop = db.AddList(List_t(gdb::Name_t(L"Groceries"), List_t::PlainList));
  db.AddWaypointToList(WptKey(L"p1"), hikes);
  db.AddWaypointToList(WptKey(L"p2"), shop);
  auto rule = CreateListCriteriaForWptSymbolsUnlistedAndListedNames(CriteriaListName, db, CompareEqual,
                                                                    gdb::Symbol_t(0), gdb::Name_t(L"Hikes"));
  const int smart = db.AddList(List_t(gdb::Name_t(L"Follow"), List_t::UserSmartList));
  db.UpdateListCriterias(smart, {rule});
  db.TransactionComplete();
  db.RemoveList(hikes, false);
  db.TransactionComplete();
  // The rule is left without a valid list id at this point. If it took this rename for its own
  // list's, it would be called "Shops" and would start to want p2, the member of that list.
  db.RenameList(shop, L"Shops");
  db.TransactionComplete();
  EXPECT_EQ(rule->ListName(), L"Hikes");
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p2"), smart));
  EXPECT_FALSE(db.ListWants(smart, WptKey(L"p2"), db.GeoDatabase().wpt_find(WptKey(L"p2"))->second));
}

// Rules whose display name cannot be made (data type 5 of older files, a comparison beyond
// the table) do not stand in the way of renaming a list: the rename is made, recorded and
// followed by the list-name rule of the same smart list.
TEST_F(GfiSmartList, RenameIsNotStoppedByRulesWithoutAName) {
  InsertWpt(db.GeoDatabase(), L"p1", 1);
  const int hikes = db.AddList(List_t(gdb::Name_t(L"Hikes"), List_t::PlainList));
  db.AddWaypointToList(WptKey(L"p1"), hikes);
  auto follow = CreateListCriteriaForWptSymbolsUnlistedAndListedNames(CriteriaListName, db, CompareEqual,
                                                                      gdb::Symbol_t(0), gdb::Name_t(L"Hikes"));
  const UserSmartList_t::Criteria_t rules = {
      CreateListCriteriaForUserDataType(UserKmlOverlaysUnnamed),
      CreateListCriteriaForGeocache(CriteriaGeoTerrain, db, StatusFound, Comparison_t(7), gdb::GeocacheType_t(0),
                                    2.0f, gdb::GeocacheSize_t(0), 1.0f, 1.0f),
      follow};
  // Makes sure that both rules really have no name; otherwise the rename below would succeed
  // without proving anything.
  ASSERT_THROW(rules[0]->ListName(), base::except::OutOfRange_t);
  ASSERT_THROW(rules[1]->ListName(), base::except::OutOfRange_t);
  const int smart = db.AddList(List_t(gdb::Name_t(L"Mixed"), List_t::UserSmartList));
  // The last argument chooses "any": p1 is in the smart list through the list-name rule alone, as
  // it is neither an overlay nor a geocache.
  db.UpdateListCriterias(smart, rules, false);
  db.TransactionComplete();
  // Empties the journal, so that whatever is found in it later must come from the rename.
  db.ClearUndoJournal();
  EXPECT_NO_THROW(db.RenameList(hikes, L"Walks"));
  db.TransactionComplete();
  EXPECT_EQ(db.GetList(hikes).Name().Str(), L"Walks");
  EXPECT_GT(db.UndoJournal().size(), 0u);
  EXPECT_EQ(follow->ListName(), L"Walks");
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), smart));
}

TEST_F(GfiSmartList, UnlistedDataFollowsTransactions) {
  const int unlisted = db.GetUnlistedDataList();
  db.TransactionComplete();
  db.ClearUndoJournal();
  InsertWpt(db.GeoDatabase(), L"fresh", 1);
  db.TransactionComplete();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"fresh"), unlisted));
  const std::size_t recorded = db.UndoJournal().size();
  // The membership is no undo record of its own: the insertion, framed by its markers.
  EXPECT_EQ(recorded, 3u);
  const int list = db.AddUniqueNewList();
  // Unlisted Data is brought up to date when the transaction completes, not by this call, so
  // membership is checked only after TransactionComplete.
  db.AddWaypointToList(WptKey(L"fresh"), list);
  db.TransactionComplete();
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"fresh"), unlisted));
  // The list goes but its waypoint stays in the geodata; being in no other list, it returns to
  // Unlisted Data at the end of the transaction.
  db.RemoveList(list, false);
  db.TransactionComplete();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"fresh"), unlisted));
  // A waypoint updated right after its insertion is tested as it is stored at the end.
  const int peaks = db.AddList(List_t(gdb::Name_t(L"Peaks"), List_t::UserSmartList));
  db.UpdateListCriterias(peaks, {CreateListCriteriaForWptCategoryAndComparison(L"peak", CategoryIs)});
  db.TransactionComplete();
  InsertWpt(db.GeoDatabase(), L"late", 2);
  // Changes a copy and hands it back through wpt_update, so that the geodata database learns of
  // the change and the waypoint is tested again.
  gdb::Waypoint_t late = db.GeoDatabase().wpt_find(WptKey(L"late"))->second;
  late.UserCategories({L"peak"});
  db.GeoDatabase().wpt_update(WptKey(L"late"), late, true);
  db.TransactionComplete();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"late"), peaks));
}

// A waypoint that a smart list held alone and that its new rules no longer want is not
// lost from view: Unlisted Data takes it when the change completes, and gives it back to
// the smart list when the change is undone.
TEST_F(GfiSmartList, MembersThatNewRulesDropGoToUnlistedData) {
  gdb::Database_t& geo = db.GeoDatabase();
  InsertWpt(geo, L"p1", 1);
  gdb::Waypoint_t peak = geo.wpt_find(WptKey(L"p1"))->second;
  peak.UserCategories({L"peak"});
  geo.wpt_update(WptKey(L"p1"), peak, true);
  const int unlisted = db.GetUnlistedDataList();
  const int smart = db.AddList(List_t(gdb::Name_t(L"S"), List_t::UserSmartList));
  db.UpdateListCriterias(smart, {CreateListCriteriaForWptCategoryAndComparison(L"peak", CategoryIs)});
  db.TransactionComplete();
  // The starting point is asserted, since the later checks mean something only if the smart list
  // was the one holder of p1.
  ASSERT_TRUE(db.KeyIsInList(WptKey(L"p1"), smart));
  ASSERT_FALSE(db.KeyIsInList(WptKey(L"p1"), unlisted));
  // No waypoint has this category, so the smart list loses its only member.
  db.UpdateListCriterias(smart, {CreateListCriteriaForWptCategoryAndComparison(L"hut", CategoryIs)});
  db.TransactionComplete();
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p1"), smart));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), unlisted));
  // One undo step covers the new rules and both changes of membership that followed from them;
  // Redo must likewise bring back all three together.
  db.Undo();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), smart));
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p1"), unlisted));
  db.Redo();
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p1"), smart));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), unlisted));
}

TEST_F(GfiSmartList, RefillTakesWhatTheRulesWantOnceEach) {
  gdb::Database_t& geo = db.GeoDatabase();
  // Goes straight to the geodata database with a chosen key type, so that "d" can match the
  // category and still be of a type that lists refuse.
  auto insert = [&geo](std::wstring const& name, int type, std::wstring const& category) {
    gdb::Waypoint_t waypoint(At(1));
    waypoint.UserCategories({category});
    geo.wpt_insert(WptKey(name, type), waypoint);
  };
  insert(L"a", 0, L"xy");
  insert(L"b", 0, L"z");
  insert(L"c", 0, L"xy");
  insert(L"d", 1, L"xy");  // a waypoint type that lists do not take
  InsertTrk(geo, L"t");
  const auto byCategory = CreateListCriteriaForWptCategoryAndComparison(L"x", CategoryContains);
  const int smart = db.AddList(List_t(gdb::Name_t(L"S"), List_t::UserSmartList));
  // With "any", a waypoint comes in by its category and a track by its kind; with "all" no item
  // could satisfy both rules.
  db.UpdateListCriterias(smart, {byCategory, CreateListCriteriaForUserDataType(UserTracks)}, false);
  db.TransactionComplete();
  db.AddWaypointToListNoRecord(WptKey(L"b"), smart);  // a member the rules do not want
  db.TransactionComplete();
  db.ClearUndoJournal();
  // A reference to the live tables, so later reads of touched show the state at that moment.
  auto const& tables = DatabaseAccess_t::Tables(db);
  // The counts of touched items further down are exact only if nothing is left over from the
  // setup.
  ASSERT_TRUE(tables.wpt.touched.empty());

  LogObserver_t observer;
  db.Attach(observer);
  db.RefreshUserSmartList(smart);
  db.Detach(observer);
  const std::string id = " " + std::to_string(smart);
  std::vector<std::string> added;
  // Keeps only the entries about items going in or out; whatever else the refill reports is not
  // part of this check.
  for (auto const& entry : observer.log) {
    if (entry.find("Added") != std::string::npos || entry.find("Removed") != std::string::npos) added.push_back(entry);
  }
  // Waypoints come first, in key order, then tracks. There is no "Removed" entry although b leaves
  // the list: the refill does not report the members it drops one by one.
  EXPECT_EQ(added, (std::vector<std::string>{"WaypointAdded a" + id, "WaypointAdded c" + id, "TrackAdded t" + id}));
  EXPECT_EQ(db.ListWaypoints(smart).size(), 2u);
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"a"), smart));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"c"), smart));
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"b"), smart));
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"d", 1), smart));
  EXPECT_EQ(db.ListTracks(smart).size(), 1u);
  // A refill derives its content from the rules, so it leaves no undo record.
  EXPECT_TRUE(db.UndoJournal().empty());
  // The added items are re-tested by the other smart lists when the transaction completes.
  EXPECT_EQ(tables.wpt.touched.size(), 2u);
  // Each count is 0 or 1, so a sum of 2 together with a size of 2 means that exactly a and c are
  // touched.
  EXPECT_EQ(tables.wpt.touched.count(WptKey(L"a")) + tables.wpt.touched.count(WptKey(L"c")), 2u);
  EXPECT_EQ(tables.trk.touched.size(), 1u);
  db.TransactionComplete();

  // A rule that throws ends the refill: what was added before stays, and is touched.
  const glo::SmartPtr_t<ListCriteria_t> throwing(new ListGeoDifficultyCriteria_t(2.0f, Comparison_t(7)));
  // The difficulty rule throws only for a rated geocache, and there is none yet, so the rules can
  // be set and the transaction completed without an exception.
  db.UpdateListCriterias(smart, {byCategory, throwing}, false);
  db.MarkUserSmartListClean(smart);
  db.TransactionComplete();
  const auto cache = WptKey(L"g", 17);
  // Sorted after a, b, c and d, and without a category, so under "any" the category rule turns it
  // down and the throwing rule is asked. By then a and c have been added again.
  geo.wpt_insert(cache, Geocache(1.0f, 2.0f));
  EXPECT_THROW(db.RefreshUserSmartList(smart), base::except::OutOfRange_t);
  EXPECT_EQ(db.ListWaypoints(smart).size(), 2u);
  // The track was a member before. The refill starts from an empty list and the new rules do not
  // ask for tracks, so it does not come back.
  EXPECT_TRUE(db.ListTracks(smart).empty());
  // The third one is g, touched by its own insertion and not by the refill.
  EXPECT_EQ(tables.wpt.touched.size(), 3u);
  EXPECT_EQ(tables.wpt.touched.count(WptKey(L"a")) + tables.wpt.touched.count(WptKey(L"c")), 2u);
  // The geocache has to go before the transaction completes, as the upkeep would otherwise test it
  // against the throwing rule again.
  geo.wpt_erase(cache);
  db.TransactionComplete();
}

TEST_F(GfiSmartList, RemovingUnwanted) {
  gdb::Database_t& geo = db.GeoDatabase();
  const gdb::JnxOverlayDataId_t jnx(gdb::Name_t(L"map"));
  geo.jovl_insert(jnx, gdb::JnxOverlayData_t());
  const int smart = db.AddList(List_t(gdb::Name_t(L"S"), List_t::UserSmartList));
  db.TransactionComplete();
  // The list has no rules and combines them with "all", so it takes the overlay like anything
  // else.
  ASSERT_TRUE(db.KeyIsInList(jnx, smart));
  const int unlisted = db.GetUnlistedDataList();
  db.TransactionComplete();
  // The cast is valid because the list was added as a UserSmartList. Changing it through this
  // reference does not move any members; that is left to the calls that follow.
  auto& list = static_cast<UserSmartList_t&>(db.GetList(smart));
  list.MatchAll(false);
  // Under "any" an empty set of rules wants nothing, so the overlay is removed. The result tells
  // whether something was removed: true now, and false on the second call, which finds nothing
  // left to do.
  EXPECT_TRUE(db.RemoveUnwantedFromSmartList(smart, list));
  EXPECT_FALSE(db.KeyIsInList(jnx, smart));
  EXPECT_FALSE(db.RemoveUnwantedFromSmartList(smart, list));
  // Unlisted Data is not visited, even when it holds what its rule would no longer want.
  const int plain = db.AddUniqueNewList();
  db.AddJnxOverlayDataToListNoRecord(jnx, plain);
  // Puts the overlay into a plain list and Unlisted Data at once, a state the normal upkeep would
  // not leave, to show that the clearing passes over Unlisted Data.
  db.AddJnxOverlayDataToListNoRecord(jnx, unlisted);
  db.RemoveUnwantedFromAllSmartLists();
  EXPECT_TRUE(db.KeyIsInList(jnx, unlisted));
  EXPECT_THROW(db.UpdateListCriterias(plain, {}), WrongListType_t);
  // An unknown id is reported differently by the two calls: setting rules throws, while asking for
  // the way they are combined just answers false.
  EXPECT_THROW(db.UpdateListCriterias(99, {}), KeyDoesNotExistError_t);
  EXPECT_FALSE(db.GetUserSmartListMatchAllCriteria(99));
  const int recent = db.AddList(List_t(gdb::Name_t(L"Recent"), List_t::RecentDownloadsList));
  EXPECT_THROW(db.GetListCriterias(recent), WrongListType_t);
  // A recent-downloads list has no rules to read, so GetListCriterias throws, yet setting an empty
  // set of rules on it is accepted.
  EXPECT_NO_THROW(db.UpdateListCriterias(recent, {}));
}

TEST_F(GfiSmartList, CountsOfRuleKinds) {
  const gfi::ListCriteria_t::DateType_t day{1, 2, 2024};
  const UserSmartList_t::Criteria_t rules = {
      CreateListCriteriaForUserDataType(UserRoutes),
      CreateListCriteriaForWptSymbolsUnlistedAndListedNames(CriteriaListName, db, CompareEqual, gdb::Symbol_t(0),
                                                            gdb::Name_t(L"x")),
      CreateListCriteriaForAbsoluteDate(CriteriaDate, DateExactly, db, day),
      CreateListCriteriaForAbsoluteDate(CriteriaModifiedDate, DateBefore, db, day),
      CreateListCriteriaForWptSymbolsUnlistedAndListedNames(CriteriaWptSymbol, db, CompareEqual, gdb::Symbol_t(3),
                                                            gdb::Name_t()),
      CreateListCriteriaForWptCategoryAndComparison(L"c", CategoryIs),
      CreateListCriteriaForWptSymbolsUnlistedAndListedNames(CriteriaUnlisted, db, CompareEqual, gdb::Symbol_t(0),
                                                            gdb::Name_t()),
  };
  UserSmartList_t::Criteria_t geocache;
  for (auto type : {CriteriaGeoDifficulty, CriteriaGeoSize, CriteriaGeoStatus, CriteriaGeoTerrain, CriteriaGeoType,
                    CriteriaGeoAwesomeness}) {
    // The factory takes the arguments for every kind of geocache rule, whichever kind is asked
    // for, so one call can serve the whole loop.
    geocache.push_back(CreateListCriteriaForGeocache(type, db, StatusFound, CompareEqual, gdb::GeocacheType_t(0), 1.0f,
                                                     gdb::GeocacheSize_t(0), 1.0f, 1.0f));
  }
  db.UpdateListCriterias(db.AddList(List_t(gdb::Name_t(L"A"), List_t::UserSmartList)), rules);
  db.UpdateListCriterias(db.AddList(List_t(gdb::Name_t(L"B"), List_t::UserSmartList)), geocache);
  db.AddList(List_t(gdb::Name_t(L"R"), List_t::RecentDownloadsList));  // not a user smart list
  ListCriteriaCounts_t counts;
  // Counts the lists A and B. The counters add up over both of them, so the order in which the
  // lists are visited does not matter.
  EXPECT_EQ(db.UserSmartListCounts(counts), 2u);
  const std::vector<std::uint32_t> expected = {1, 1, 1, 1, 2, 6, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::vector<std::uint32_t>(std::begin(counts.counter), std::end(counts.counter)), expected);
  // The geocache factory refuses a criterion type that is not about geocaches instead of returning
  // a rule of another kind.
  EXPECT_THROW(CreateListCriteriaForGeocache(CriteriaDate, db, StatusFound, CompareEqual, gdb::GeocacheType_t(0), 1,
                                             gdb::GeocacheSize_t(0), 1, 1),
               base::except::OutOfRange_t);
}

// After random edits, every smart list holds what a plain evaluation of its rules gives.
TEST_F(GfiSmartList, PropertyAgainstPlainEvaluation) {
  // The fixed seed makes a failure repeatable. The values are reduced with % and not by a standard
  // distribution, whose results may differ between library implementations.
  std::mt19937 random(7);
  gdb::Database_t& geo = db.GeoDatabase();
  const int unlisted = db.GetUnlistedDataList();
  const int a = db.AddUniqueNewList();
  const int b = db.AddUniqueNewList();
  const int cats = db.AddList(List_t(gdb::Name_t(L"Cats"), List_t::UserSmartList));
  db.UpdateListCriterias(cats, {CreateListCriteriaForWptCategoryAndComparison(L"x", CategoryContains),
                                CreateListCriteriaForUserDataType(UserTracks)},
                         false);
  const int inA = db.AddList(List_t(gdb::Name_t(L"InA"), List_t::UserSmartList));
  // Depends on the membership of another list, so adding to or removing from a must also reach
  // this smart list at the end of the transaction.
  db.UpdateListCriterias(inA, {CreateListCriteriaForWptSymbolsUnlistedAndListedNames(
                                  CriteriaListName, db, CompareEqual, gdb::Symbol_t(0), db.GetList(a).Name())});
  db.TransactionComplete();
  for (int step = 0; step < 200; ++step) {
    // Only 30 names for 200 steps, so the same waypoints are inserted, changed, listed and erased
    // over and over.
    const std::wstring name = L"w" + std::to_wstring(random() % 30);
    const auto key = WptKey(name);
    const bool exists = geo.wpt_find(key) != geo.wpt_end();
    switch (random() % 5) {
      case 0:
        if (!exists) InsertWpt(geo, name, step);
        break;
      case 1:
        if (exists) {
          gdb::Waypoint_t w = geo.wpt_find(key)->second;
          // Switches between a category that the Cats rule wants ("xy" contains x) and one that it
          // does not, so members move in both directions.
          w.UserCategories({random() % 2 ? L"xy" : L"z"});
          geo.wpt_update(key, w, true);
        }
        break;
      case 2:
        if (exists) geo.wpt_erase(key);
        break;
      case 3:
        // The waypoint may already be in the chosen list, and in the removal below it may not be;
        // both calls have to cope with that.
        if (exists) db.AddWaypointToList(key, random() % 2 ? a : b);
        break;
      case 4:
        if (exists) db.RemoveWaypointFromList(key, random() % 2 ? a : b);
        // The step number makes the name unique, so a track is never inserted twice.
        if (random() % 4 == 0) InsertTrk(geo, L"t" + std::to_wstring(step));
        break;
    }
    // Completes about one step in three, so that several edits of the same waypoint, even an
    // insertion and its erasure, can fall into one transaction.
    if (random() % 3 == 0) db.TransactionComplete();
  }
  // Memberships are up to date only after a completed transaction, and the last step may have left
  // one open.
  db.TransactionComplete();
  for (int id : {cats, inA, unlisted}) {
    auto const& list = static_cast<UserSmartList_t const&>(db.GetList(id));
    // Wants is called directly on the list below, so the rules' own data is refreshed first
    // instead of relying on what the last transaction left there.
    list.UpdateSmartListData();
    for (auto it = geo.wpt_begin(); it != geo.wpt_end(); ++it) {
      // Unlisted Data is not judged by its own rule but from the outside: it must hold just those
      // waypoints that are in none of the other four lists.
      const bool expected = id == unlisted ? !db.KeyIsInList(it->first, a) && !db.KeyIsInList(it->first, b) &&
                                                 !db.KeyIsInList(it->first, cats) && !db.KeyIsInList(it->first, inA)
                                           : list.Wants(it->first, it->second);
      EXPECT_EQ(db.KeyIsInList(it->first, id), expected) << id << " " << Narrow(it->first.Name().Str());
    }
    for (auto it = geo.trk_begin(); it != geo.trk_end(); ++it) {
      // Cats wants tracks of any name, and no track is added to a or b, so its membership alone
      // decides what Unlisted Data should hold.
      const bool expected = id == unlisted ? !db.KeyIsInList(it->first, cats) : list.Wants(it->first, it->second);
      EXPECT_EQ(db.KeyIsInList(it->first, id), expected) << id << " " << Narrow(it->first.Name().Str());
    }
  }
}

}  // namespace gfi::smartlisttest
