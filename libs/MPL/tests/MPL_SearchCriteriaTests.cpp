// Scoped search settings of a map, the search state that an iterator copies in the middle
// of a walk, the criteria name, and the name comparers with and without a sort table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FIL_CachedReadFile.h"
#include "GEO_Circle.h"
#include "GEO_Semidiff.h"
#include "GLO_LookupTables.h"
#include "MDB_HostPort.h"
#include "MDB_SortFile.h"
#include "MPL_ProductFixture.h"
#include "MPL_SearchCriteria.h"
#include "TLX_SortFile.h"

namespace mpl_search_criteria_tests {

using namespace tlx::mapbuild;

// A snapshot of six search settings, held by value, so that later changes to the map leave it
// alone. Two snapshots compare equal when all six settings agree.
struct Settings_t {
  uint8_t resolution;
  geo::Box_t box;
  glo::Optional_t<geo::Box_t> exclusion;
  mpl::Filter_t areas, lines, points;
  explicit Settings_t(mpl::Map_t const& map)
      : resolution(map.Resolution()),
        box(map.BoundingBox()),
        exclusion(map.ExclusionaryBoundingBox()),
        areas(map.AreaTypes()),
        lines(map.LineTypes()),
        points(map.PointTypes()) {}
  bool operator==(Settings_t const& o) const {
    // Value() is read only after both sides are found to agree on IsKnown() and this side is
    // known; two absent exclusions count as equal.
    return resolution == o.resolution && box == o.box && exclusion.IsKnown() == o.exclusion.IsKnown() &&
           (!exclusion.IsKnown() || exclusion.Value() == o.exclusion.Value()) && areas.Equals(o.areas) &&
           lines.Equals(o.lines) && points.Equals(o.points);
  }
};

// Takes the edges in the order north, east, south, west and pairs them into the north-east and
// south-west corners.
geo::Box_t BoxOf(int32_t north, int32_t east, int32_t south, int32_t west) {
  return geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
}

TEST(MplSearchCriteria, TheMapIsAsBeforeWhenTheScopeEnds) {
  // Declared before the map, so it is destroyed after it.
  mpl_product_fixture::Fixture_t f;
  mpl::Map_t map = f.factory.OpenMap(1, {}, L"");
  ASSERT_TRUE(map.IsOpen());
  map.Resolution(24);
  map.BoundingBox(BoxOf(1 << 19, 1 << 19, -(1 << 19), -(1 << 19)));
  // Set after the bounding box, because setting a new search area can clear the exclusion; the
  // assertion below checks that it is still there.
  map.ExclusionaryBoundingBox(BoxOf(1 << 10, 1 << 10, -(1 << 10), -(1 << 10)));
  map.ValidLineTypes(mpl::Filter_t(0x10, 0x12, mpl::Filter_t::Exclusive));
  Settings_t const before(map);
  ASSERT_TRUE(before.exclusion.IsKnown());
  {
    mpl::SearchCriteria_t criteria(map);
    // A circle of radius 4096 around the origin becomes the square box from -4096 to 4096 on both
    // axes.
    criteria.BoundingCircle(geo::Circle_t(geo::Position_t(0, 0), geo::Semidiff_t(1u << 12)));
    EXPECT_FALSE(criteria.ExclusionaryBoundingBox().IsKnown()) << "the circle clears it";
    EXPECT_EQ(map.BoundingBox(), BoxOf(1 << 12, 1 << 12, -(1 << 12), -(1 << 12)));
    criteria.Resolution(26);
    EXPECT_EQ(map.Resolution(), 26);
    criteria.PointTypes(mpl::Filter_t(mpl::FilterElement_t(0x63, {0, 1, 2}), mpl::Filter_t::Inclusive));
    EXPECT_TRUE(map.PointTypes().has(0x63));
    EXPECT_FALSE(map.PointTypes().has(0x64));
    criteria.ExclusionaryBoundingCircle(geo::Circle_t(geo::Position_t(0, 0), geo::Semidiff_t(1u << 8)));
    EXPECT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
    // This change does not go through criteria, yet the end of the scope must undo it too: the
    // whole set of settings is put back, not just those changed through the object.
    map.ValidAreaTypes(mpl::Filter_t(0x4B, 0x4B, mpl::Filter_t::Inclusive));  // directly on the map
    // Without a real difference here, the equality after the scope would prove nothing.
    EXPECT_FALSE(Settings_t(map) == before);
  }
  EXPECT_TRUE(Settings_t(map) == before);
  {
    mpl::SearchCriteria_t criteria(map);
    criteria.BoundingBox(BoxOf(5, 5, -5, -5));
    criteria.ExclusionaryBoundingBox({});
  }
  EXPECT_TRUE(Settings_t(map) == before) << "the exclusionary box comes back after the box cleared it";
}

// A toy engine state: the searched name and a cursor over the source's names.
struct ToyState_t {
  char* name = nullptr;
  // Both pointers are null in a bare ToyState_t. SearchState_t is given the two members as
  // template arguments and points them at text buffers of its own, which the source then writes
  // to.
  char* found = nullptr;
  // The index of the next name to examine, so after a match it is one past the name found.
  unsigned cursor = 0;
};
using ToySearch_t = mpl::SearchState_t<ToyState_t, &ToyState_t::name, &ToyState_t::found>;

// A source whose walk yields the positions of the names that begin with the criteria's.
struct ToySource_t {
  std::vector<std::string> names;
  using Items_t = glo::FoundItems_t<unsigned, ToySearch_t, std::string, ToySource_t>;
  // The result keeps a pointer to this source, so the source must outlive the items and their
  // iterators.
  Items_t Find(std::string const& criteria) { return Items_t(criteria, this, &ToySource_t::First, &ToySource_t::Next); }
  // Searches on from the cursor and stops past the first match, so the next call resumes behind
  // it. For "MA", the match at 0 leaves the cursor at 1 and the next call finds "MAPLE" at 2. When
  // nothing is left the cursor stays at the end and further calls return false too.
  bool Step(ToySearch_t& search) {
    ToyState_t& s = search.Engine();
    for (; s.cursor < names.size(); ++s.cursor) {
      // rfind with start 0 can match only at the front, which makes it a prefix test; an empty
      // criteria would match every name.
      if (names[s.cursor].rfind(s.name, 0) == 0) {
        std::snprintf(s.found, mpl::SearchState_t<ToyState_t>::kTextSize, "%s", names[s.cursor].c_str());
        ++s.cursor;
        return true;
      }
    }
    return false;
  }
  // Starts a walk: stores the criteria in the state's own buffer, then steps to the first match.
  // The item is allocated here and handed to the caller; null means that nothing matched.
  unsigned* First(ToySearch_t& search, std::string const& criteria) {
    std::snprintf(search.Engine().name, ToySearch_t::kTextSize, "%s", criteria.c_str());
    return Step(search) ? new unsigned(search.Engine().cursor - 1) : nullptr;
  }
  // Reuses the item for the next match. At the end it frees the item and sets it to null, the same
  // sign of an ended walk that First gives, so it must not be called again after that.
  void Next(unsigned*& item, ToySearch_t& search) {
    if (Step(search)) {
      *item = search.Engine().cursor - 1;
    } else {
      delete item;
      item = nullptr;
    }
  }
};

TEST(MplSearchCriteria, WalksAndTheirCopies) {
  ToySource_t source{{"MAIN", "ELM", "MAPLE", "OAK", "MARKET", "MAINE"}};
  ToySource_t::Items_t const none = source.Find("PINE");
  EXPECT_TRUE(none.begin() == none.end());
  ToySource_t::Items_t const found = source.Find("MA");
  std::vector<unsigned> copied, original;
  auto it = found.begin();
  ASSERT_EQ(*it, 0u);
  ++it;
  {
    auto copy = it;  // in the middle: its own state and its own texts
    // The original runs to its end before the copy moves. With a shared cursor the copy would then
    // find nothing.
    for (; it != found.end(); ++it) original.push_back(*it);
    // Drops the original's state while the copy is still in use, so texts shared between them
    // would dangle in the next loop.
    it = found.end();
    for (; copy != found.end(); ++copy) copied.push_back(*copy);
  }
  // MAPLE, MARKET and MAINE; MAIN at 0 was passed before the copy was made.
  EXPECT_EQ(original, (std::vector<unsigned>{2, 4, 5}));
  EXPECT_EQ(copied, original);
  ToySearch_t a;
  std::snprintf(a.Engine().found, ToySearch_t::kTextSize, "%s", "ELM");
  ToySearch_t b(a);
  // Self-assignment has to leave the buffers usable, since the next line writes into one of them.
  a = a;
  std::snprintf(a.Engine().found, ToySearch_t::kTextSize, "%s", "OAK");
  EXPECT_STREQ(b.Engine().found, "ELM");
  // Compares the pointers, not the texts: each state has its own buffer.
  EXPECT_NE(b.Engine().name, a.Engine().name);
  EXPECT_EQ(b.Engine().name[0], '\0') << "zero-filled";
}

TEST(MplSearchCriteria, CriteriaNameAndCounts) {
  mpl::CriteriaName_t name(L"Stra\u00dfe Caf\u00e9", win::gcEncodingWindowsLatin1, win::gcEncodingWindowsLatin1);
  // Upper-casing turns the sharp s into two letters, so the name grows by one, and the accented e
  // becomes 0xC9 in Latin-1.
  EXPECT_EQ(name.Name(), "STRASSE CAF\xC9");
  name.Name(L"Caf\u00e9");
  EXPECT_EQ(name.Name(), "Caf\xE9") << "replaced without upper-casing";
  EXPECT_EQ(mpl::EngineCount(7), 7u);
  // 2^32 is one more than a 32-bit count can hold; a plain cast would turn it into 0.
  EXPECT_THROW(mpl::EngineCount(std::size_t(1) << 32), base::except::OutOfRange_t);
}

// A sort work area over the Latin table (the primary level ignores case and accents), or
// without a table.
struct Sort_t {
  tlx::test::TempFolder_t folder{"mpl_sort_"};
  MDB_srt_wa_tag_type area{};
  explicit Sort_t(bool table) {
    // Runs before the early return, so the area is initialised with or without a table.
    MDB_init_srt_work_area(&area);
    if (!table) return;
    srt::File_t file;
    file.primary = {srt::LatinTable()};
    Bytes const bytes = srt::Build(file);
    std::wstring const path = folder.MakeFile("TEST.SRT", tlx::test::Bytes(bytes.begin(), bytes.end()));
    area.file = new fil::CachedReadFile_t(path, fil::CachedReadFile_t::kDefaultPageCount);
    EXPECT_EQ(MDB_open_srt_work_area(&area, 1, 1), 0u);
  }
  ~Sort_t() {
    // Closes the file in the destructor's body, before the members go and the temporary folder
    // with them. Without a table there is no file to close.
    if (area.file != nullptr) mdb_fclose(&area.file);
  }
};

TEST(MplSearchCriteria, NameComparers) {
  Sort_t const latin(true), bytes(false);
  struct Case_t {
    char const* a;
    char const* b;
    // A partial match holds whichever name is the shorter: "MAINE" and "MAIN" match in both
    // orders, and the empty name matches "ELM".
    bool equal, partial, less;            // under the Latin table
    // Here the character codes decide: "b" (0x62) is not less than "C" (0x43), and 0xC9 is not
    // less than "E" (0x45), which holds only if bytes compare as unsigned.
    bool bytesEqual, bytesPartial, bytesLess;  // without a table
  } const cases[] = {
      {"MAIN", "MAIN", true, true, false, true, true, false},
      {"MAIN", "MAINE", false, true, true, false, true, true},
      {"MAINE", "MAIN", false, true, false, false, true, false},
      {"Main", "MAIN", true, true, false, false, false, false},
      {"b", "C", false, false, true, false, false, false},
      {"CAF\xC9", "CAFE", true, true, false, false, false, false},
      {"", "ELM", false, true, true, false, true, true},
  };
  for (Case_t const& c : cases) {
    EXPECT_EQ(mpl::NameEqual_t(latin.area)(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(mpl::NamePartialEqual_t(latin.area)(c.a, c.b), c.partial) << c.a << " " << c.b;
    EXPECT_EQ(mpl::NameLessThan_t(latin.area)(c.a, c.b), c.less) << c.a << " " << c.b;
    EXPECT_EQ(mpl::NameEqual_t(bytes.area)(c.a, c.b), c.bytesEqual) << c.a << " " << c.b;
    EXPECT_EQ(mpl::NamePartialEqual_t(bytes.area)(c.a, c.b), c.bytesPartial) << c.a << " " << c.b;
    EXPECT_EQ(mpl::NameLessThan_t(bytes.area)(c.a, c.b), c.bytesLess) << c.a << " " << c.b;
  }
  win::StringEncoding_t const latin1 = win::gcEncodingWindowsLatin1;
  // The wide names are compared through the given encoding, so the accent and the case disappear
  // at the table's primary level just as for the narrow names.
  EXPECT_TRUE(mpl::WNameEqual_t(latin.area, latin1)(L"Caf\u00e9 Street", L"CAFE STREET"));
  EXPECT_FALSE(mpl::WNameEqual_t(bytes.area, latin1)(L"Caf\u00e9 Street", L"CAFE STREET"));
  EXPECT_FALSE(mpl::WNameEqual_t(latin.area, latin1)(L"Elm", L"Elms"));
  EXPECT_TRUE(mpl::WNamePartialEqual_t(latin.area, latin1)(L"elm", L"ELMS"));
  EXPECT_TRUE(mpl::WNameLessThan_t(latin.area, latin1)(L"b", L"C"));
  EXPECT_FALSE(mpl::WNameLessThan_t(bytes.area, latin1)(L"b", L"C"));
  EXPECT_EQ(mpl::CollationElementCount(latin.area, "MAIN"), 4);
}

}  // namespace mpl_search_criteria_tests
