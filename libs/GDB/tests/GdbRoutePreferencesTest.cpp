// Route preferences: values, comparison, the old road preference and the stream form by
// data version; and the process-wide activity-profile manager the routes ask.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "DOC_Exception.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"
#include "GDB_String.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_PolylineWithAlt.h"
#include "GdbFakeProfileManager.h"
#include "GdbRouteSamples.h"
#include "GdbTestStreams.h"

using gdb::RoutePreferences_t;
using gdb::RoutePreferencesIntf_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::I32;
using gdbtest::F64;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;
using Prefs_t = RoutePreferences_t;

namespace gdbroutepreferencestest {

using gdbtest::literal::B;

// Offsets in a record of data version 188.
constexpr std::size_t kCalcAt = 7;
// The calculation code takes 4 bytes from offset 7, so the one-byte vehicle code sits at 11 and
// the speeds start at 12.
constexpr std::size_t kVehicleAt = 11;
// Past the 12 head bytes come five speeds of 8 bytes each, which puts the count of the first
// legacy list at 52 and the count of the second at 56.
constexpr std::size_t kLegacyListsAt = 12 + 40;
// Adds the two list counts (8), the legacy values 4 + 8 + 4 + 4 (20) and the eight flag bytes,
// which gives 88. This holds only while both lists are empty, since entries would push the
// elevation byte further back.
constexpr std::size_t kElevationAt = kLegacyListsAt + 8 + 20 + 8;

// The cast does no range check, so loops can count through the categories and the death test can
// pass 5 and -1.
RoutePreferencesIntf_t::CustomSpeedCat_t Cat_(int i) { return RoutePreferencesIntf_t::CustomSpeedCat_t(i); }

// Every value of the interface, so that two objects can be compared field by field.
void ExpectSameValues(RoutePreferencesIntf_t const& a, RoutePreferencesIntf_t const& b) {
  // Compares field by field instead of calling Equals, because Equals lets a lower speed pass and
  // would hide such a difference. The checks are non-fatal, so one run reports each field that
  // differs. A value added to the interface needs a line here, or the copy and stream tests will
  // not notice it.
  EXPECT_EQ(a.AvoidTollRoads(), b.AvoidTollRoads());
  EXPECT_EQ(a.AvoidUnpavedRoads(), b.AvoidUnpavedRoads());
  EXPECT_EQ(a.AvoidUTurns(), b.AvoidUTurns());
  EXPECT_EQ(a.AvoidCarpoolLanes(), b.AvoidCarpoolLanes());
  EXPECT_EQ(a.AvoidFerries(), b.AvoidFerries());
  EXPECT_EQ(a.AvoidSeasonalClosures(), b.AvoidSeasonalClosures());
  EXPECT_EQ(a.AvoidInterstates(), b.AvoidInterstates());
  EXPECT_EQ(a.AvoidMajorHighways(), b.AvoidMajorHighways());
  EXPECT_EQ(a.AvoidStateHighways(), b.AvoidStateHighways());
  EXPECT_EQ(a.AvoidResidentialRoads(), b.AvoidResidentialRoads());
  EXPECT_EQ(a.AvoidClimbingPaths(), b.AvoidClimbingPaths());
  EXPECT_EQ(a.AvoidCableCars(), b.AvoidCableCars());
  EXPECT_EQ(a.AvoidRoundabouts(), b.AvoidRoundabouts());
  EXPECT_EQ(a.AvoidNarrowRoads(), b.AvoidNarrowRoads());
  EXPECT_EQ(a.UseAutoroute(), b.UseAutoroute());
  EXPECT_EQ(a.CalcType(), b.CalcType());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.CustomSpeed(Cat_(i)), b.CustomSpeed(Cat_(i))) << "speed " << i;
  EXPECT_EQ(a.VehicleType(), b.VehicleType());
  EXPECT_EQ(a.ElevationType(), b.ElevationType());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.Length(), b.Length());
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Weight(), b.Weight());
  EXPECT_EQ(a.WeightPerAxle(), b.WeightPerAxle());
  EXPECT_EQ(a.NumberOfTrailers(), b.NumberOfTrailers());
  EXPECT_EQ(a.HazmatType(), b.HazmatType());
  EXPECT_EQ(a.TruckType(), b.TruckType());
}

// The sample's record at data version 188, from the field table.
Bytes SampleRecord188() {
  // Spelled out by hand instead of produced by Write, so a mistake made alike in Write and Read
  // still shows. The parts are 12 bytes of head, 40 of speeds, 28 of legacy data with empty lists,
  // 9 of flags and elevation and 43 of truck values, 132 in all.
  return Cat({B({1, 0, 1, 0, 1, 1}), B({1}), I32(1), B({6}),                                 // rows 1-4
              F64(111.76), F64(156.464), F64(201.168), F64(259.2832), F64(1.5),           // speeds
              U32(0), U32(0), I32(0), F64(0.0), I32(0), U32(0),                           // legacy
              B({1, 1, 1, 0, 1, 0, 1, 1}), B({1}),                                         // flags, elevation
              F64(4.1), F64(18.75), F64(2.55), F64(40000.0), F64(11500.0), B({2, 3, 7})});  // truck
}

// Reads into a default object and returns it even when the stream has failed, because the check is
// non-fatal. After a failed read the caller therefore sees default values and further failures.
Prefs_t ReadOk(Bytes const& bytes, unsigned short data, unsigned short header = 102) {
  Prefs_t read;
  Reader_t r(bytes, data, header);
  read.Read(r.In());
  EXPECT_TRUE(r.Good());
  return read;
}

// ---- Values ---------------------------------------------------------------------------

TEST(GdbRoutePreferences, DefaultsConstructorsAndCopies) {
  const Prefs_t defaults;
  // The arguments are positional: fifteen flags, calculation, vehicle, five speeds, elevation,
  // five truck measures, trailers, hazmat and truck. Zeros of several types convert to one
  // another, so the compiler would not catch many kinds of misplaced argument.
  const Prefs_t zero(false, false, false, false, false, false, false, false, false, false, false, false, false,
                     false, false, Prefs_t::FasterTime, Prefs_t::VehicleType_t(0), 0, 0, 0, 0, 0, Prefs_t::Standard,
                     0, 0, 0, 0, 0, 0, Prefs_t::HazmatType_t(0), Prefs_t::TruckType_t(0));
  ExpectSameValues(defaults, zero);
  EXPECT_TRUE(defaults.AvoidAreaBoundingBoxes().empty());

  // The full constructor puts each argument where its getter finds it.
  const Prefs_t s = gdb_route_samples::Preferences();
  EXPECT_TRUE(s.AvoidTollRoads() && !s.AvoidUnpavedRoads() && s.AvoidUTurns() && !s.AvoidCarpoolLanes());
  EXPECT_TRUE(s.AvoidFerries() && s.AvoidSeasonalClosures());
  EXPECT_TRUE(s.AvoidInterstates() && s.AvoidMajorHighways() && s.AvoidStateHighways() && !s.AvoidResidentialRoads());
  EXPECT_TRUE(s.AvoidClimbingPaths() && !s.AvoidCableCars() && s.AvoidRoundabouts() && s.AvoidNarrowRoads());
  EXPECT_TRUE(s.UseAutoroute());
  EXPECT_EQ(s.CalcType(), Prefs_t::ShorterDistance);
  EXPECT_EQ(s.VehicleType(), 6);
  const double speeds[] = {111.76, 156.464, 201.168, 259.2832, 1.5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.CustomSpeed(Cat_(i)), speeds[i]);
  EXPECT_EQ(s.ElevationType(), Prefs_t::MinimizeAscent);
  EXPECT_EQ(s.Height(), 4.1);
  EXPECT_EQ(s.Length(), 18.75);
  EXPECT_EQ(s.Width(), 2.55);
  EXPECT_EQ(s.Weight(), 40000.0);
  EXPECT_EQ(s.WeightPerAxle(), 11500.0);
  EXPECT_EQ(s.NumberOfTrailers(), 2);
  EXPECT_EQ(s.HazmatType(), 3);
  EXPECT_EQ(s.TruckType(), 7);

  // Copies: plain, and through the interface's getters.
  ExpectSameValues(Prefs_t(s), s);
  // The cast selects the constructor that takes the interface. Without it overload resolution
  // would pick the plain copy constructor and the path through the getters would go untested.
  ExpectSameValues(Prefs_t(static_cast<RoutePreferencesIntf_t const&>(s)), s);
  Prefs_t assigned;
  assigned = s;
  ExpectSameValues(assigned, s);

  // The setters reach the same fields.
  Prefs_t set;
  // With a second argument the same name is the setter. Category 4 is the last one, and the check
  // below that category 3 is still 0 shows that just the one slot was written.
  set.CustomSpeed(Cat_(4), 1.5);
  set.Height(4.1);
  set.TruckType(Prefs_t::TruckType_t(7));
  set.ElevationType(Prefs_t::MinimizeAscent);
  EXPECT_EQ(set.CustomSpeed(Cat_(4)), 1.5);
  EXPECT_EQ(set.CustomSpeed(Cat_(3)), 0.0);
  EXPECT_EQ(set.Height(), 4.1);
  EXPECT_EQ(set.TruckType(), 7);
}

TEST(GdbRoutePreferencesDeathTest, SpeedCategoryOutsideRange) {
  Prefs_t p;
  // 5 is the first index past the five categories and goes through the getter; -1 goes through the
  // setter, so both overloads and both ends of the range are covered. EXPECT_DEATH runs its
  // statement in a child process, so p is untouched here.
  EXPECT_DEATH(p.CustomSpeed(Cat_(5)), "");
  EXPECT_DEATH(p.CustomSpeed(Cat_(-1), 3.0), "");
}

TEST(GdbRoutePreferences, EqualsComparesSpeedsOneSidedAndEverythingElseExactly) {
  const Prefs_t base = gdb_route_samples::Preferences();
  EXPECT_TRUE(base.Equals(base));

  // A lower speed on this side always passes; a higher one only by less than 1.3.
  Prefs_t a;
  Prefs_t b;
  // For a.Equals(b) the difference is 10 - 50 = -40, which is below the limit; for b.Equals(a) it
  // is 40, which is not. Equals is therefore not symmetric, and swapping the two sides at a call
  // can change the answer.
  a.CustomSpeed(Cat_(0), 10);
  b.CustomSpeed(Cat_(0), 50);
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(b.Equals(a));
  Prefs_t c;
  // The other side is 0, so the difference is the speed itself: 1.29 passes and 1.3 does not,
  // which makes the limit exclusive.
  c.CustomSpeed(Cat_(3), 1.29);
  EXPECT_TRUE(c.Equals(Prefs_t()));
  c.CustomSpeed(Cat_(3), 1.3);
  EXPECT_FALSE(c.Equals(Prefs_t()));

  // Any other difference, however small, and in either direction.
  using Change_t = void (*)(Prefs_t&);
  // Lambdas without captures convert to plain function pointers, so they fit in one array. Each
  // row must move its field away from the sample's value, such as vehicle 6 to 5 or trailers 2 to
  // 3; a row that set the value already there would leave the objects equal and fail the test.
  const Change_t changes[] = {
      [](Prefs_t& p) { p.AvoidTollRoads(!p.AvoidTollRoads()); },
      [](Prefs_t& p) { p.AvoidUnpavedRoads(!p.AvoidUnpavedRoads()); },
      [](Prefs_t& p) { p.AvoidUTurns(!p.AvoidUTurns()); },
      [](Prefs_t& p) { p.AvoidCarpoolLanes(!p.AvoidCarpoolLanes()); },
      [](Prefs_t& p) { p.AvoidFerries(!p.AvoidFerries()); },
      [](Prefs_t& p) { p.AvoidSeasonalClosures(!p.AvoidSeasonalClosures()); },
      [](Prefs_t& p) { p.AvoidInterstates(!p.AvoidInterstates()); },
      [](Prefs_t& p) { p.AvoidMajorHighways(!p.AvoidMajorHighways()); },
      [](Prefs_t& p) { p.AvoidStateHighways(!p.AvoidStateHighways()); },
      [](Prefs_t& p) { p.AvoidResidentialRoads(!p.AvoidResidentialRoads()); },
      [](Prefs_t& p) { p.AvoidClimbingPaths(!p.AvoidClimbingPaths()); },
      [](Prefs_t& p) { p.AvoidCableCars(!p.AvoidCableCars()); },
      [](Prefs_t& p) { p.AvoidRoundabouts(!p.AvoidRoundabouts()); },
      [](Prefs_t& p) { p.AvoidNarrowRoads(!p.AvoidNarrowRoads()); },
      [](Prefs_t& p) { p.UseAutoroute(!p.UseAutoroute()); },
      [](Prefs_t& p) { p.CalcType(Prefs_t::CurvyRoads); },
      [](Prefs_t& p) { p.VehicleType(Prefs_t::VehicleType_t(5)); },
      [](Prefs_t& p) { p.ElevationType(Prefs_t::Standard); },
      [](Prefs_t& p) { p.Height(p.Height() + 1e-9); },
      [](Prefs_t& p) { p.Length(p.Length() - 1e-9); },
      [](Prefs_t& p) { p.Width(p.Width() + 1e-9); },
      [](Prefs_t& p) { p.Weight(p.Weight() + 0.001); },
      [](Prefs_t& p) { p.WeightPerAxle(p.WeightPerAxle() - 0.001); },
      [](Prefs_t& p) { p.NumberOfTrailers(3); },
      [](Prefs_t& p) { p.HazmatType(Prefs_t::HazmatType_t(4)); },
      [](Prefs_t& p) { p.TruckType(Prefs_t::TruckType_t(0)); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // A fresh copy for each row keeps the changes from adding up, so a failure points at the
    // single field with that index.
    Prefs_t changed = base;
    changes[i](changed);
    EXPECT_FALSE(base.Equals(changed)) << "change " << i;
    EXPECT_FALSE(changed.Equals(base)) << "change " << i;
  }

  // Against another implementation of the interface, read through its getters.
  gdbtest::FakeProfileManager_t profiles;
  // Preferences(3) hands out a reference, so the speed set here is still there when the comparison
  // asks for it again. 21 against 20 differs by 1, which is within the limit; profile 4 was not
  // given that speed.
  profiles.Preferences(3).CustomSpeed(Cat_(2), 20.0);
  Prefs_t same;
  same.CustomSpeed(Cat_(2), 21.0);
  EXPECT_TRUE(same.Equals(profiles.Preferences(3)));
  EXPECT_FALSE(same.Equals(profiles.Preferences(4)));
}

// The five road-kind flags in the order interstates, major, state, residential, unpaved.
struct Kinds_t {
  bool i, m, s, r, u;
};

Kinds_t KindsOf(Prefs_t const& p) {
  // The initialisers must follow the member order of Kinds_t. All five are bool, so a swapped pair
  // would compile and silently mix up two road kinds.
  return {p.AvoidInterstates(), p.AvoidMajorHighways(), p.AvoidStateHighways(), p.AvoidResidentialRoads(),
          p.AvoidUnpavedRoads()};
}

void SetKinds(Prefs_t& p, Kinds_t k) {
  // Clears as well as sets, so nothing remains of the earlier road kinds; the other avoid flags
  // are not touched.
  p.AvoidInterstates(k.i);
  p.AvoidMajorHighways(k.m);
  p.AvoidStateHighways(k.s);
  p.AvoidResidentialRoads(k.r);
  p.AvoidUnpavedRoads(k.u);
}

TEST(GdbRoutePreferences, RoadPreferenceAndAvoidFlags) {
  struct Row_t {
    int value;
    Kinds_t kinds;
  };
  // Rows run from -2 to 2, and the migration list below picks them by index, so table[2] has to
  // stay the row for 0 with all flags clear.
  const Row_t table[] = {{-2, {true, true, true, false, false}},
                         {-1, {true, false, false, false, false}},
                         {0, {false, false, false, false, false}},
                         {1, {false, false, false, false, true}},
                         {2, {false, false, false, true, true}}};

  // Every combination of the five flags: the four named ones give their value, all
  // others 0; the flags that are not road kinds play no part.
  for (int bits = 0; bits < 32; ++bits) {
    // Bits 0 to 4 stand for the flags in member order. 7 sets interstates, major and state and
    // expects -2; 24 sets residential and unpaved and expects 2; 3 sets interstates and major,
    // matches no row and expects 0.
    const Kinds_t k{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
    int expected = 0;
    for (Row_t const& row : table) {
      if (row.kinds.i == k.i && row.kinds.m == k.m && row.kinds.s == k.s && row.kinds.r == k.r && row.kinds.u == k.u) {
        expected = row.value;
      }
    }
    Prefs_t p = gdb_route_samples::Preferences();
    // Varies a flag that is not a road kind along with the combinations; if it entered the
    // calculation, some of the results would change.
    p.AvoidClimbingPaths(bits % 2 == 0);
    SetKinds(p, k);
    EXPECT_EQ(p.RoadPrefsFromAvoids(), expected) << "flags " << bits;
  }

  // Migration sets the five flags and leaves every other value alone; values outside
  // -2..2 clear them. Converting back gives the value again.
  const std::pair<int, Kinds_t> migrations[] = {
      {-2, table[0].kinds}, {-1, table[1].kinds}, {0, table[2].kinds},         {1, table[3].kinds},
      {2, table[4].kinds},  {3, table[2].kinds},  {-3, table[2].kinds},        {INT_MIN, table[2].kinds},
      {INT_MAX, table[2].kinds}};
  for (auto const& [value, kinds] : migrations) {
    Prefs_t p = gdb_route_samples::Preferences();
    // Starts with all five flags set, so that clearing them is visible. From clear flags, a
    // migration that did nothing would pass for the value 0.
    SetKinds(p, {true, true, true, true, true});
    p.MigrateAvoidsFromRoadPrefs(Prefs_t::RoadPref_t(value));
    const Kinds_t got = KindsOf(p);
    EXPECT_TRUE(got.i == kinds.i && got.m == kinds.m && got.s == kinds.s && got.r == kinds.r && got.u == kinds.u)
        << "value " << value;
    // Puts the sample's road kinds back into a copy, so any difference left must come from
    // migration touching a value that is not its own.
    Prefs_t others = p;
    SetKinds(others, KindsOf(gdb_route_samples::Preferences()));
    ExpectSameValues(others, gdb_route_samples::Preferences());
    // Values outside the range do not survive the way back: 3 clears the flags, and clear flags
    // give 0.
    if (value >= -2 && value <= 2) {
      EXPECT_EQ(p.RoadPrefsFromAvoids(), value);
    }
  }
}

// ---- Stream form ----------------------------------------------------------------------

TEST(GdbRoutePreferences, GoldenBytesByDataVersion) {
  const Prefs_t s = gdb_route_samples::Preferences();
  const Bytes v188 = SampleRecord188();
  const Bytes head = Cat({B({1, 0, 1, 0, 1, 1}), B({1}), I32(1), B({6})});
  const Bytes speeds = Cat({F64(111.76), F64(156.464), F64(201.168), F64(259.2832), F64(1.5)});
  const Bytes legacyValues = Cat({I32(0), F64(0.0), I32(0), U32(0)});
  const Bytes flags = Cat({B({1, 1, 1, 0, 1, 0, 1, 1}), B({1})});
  // Up to 149 the road preference (-2 for the sample's flags) follows the vehicle.
  const Bytes v176 = Cat({head, speeds, U32(0), U32(0), legacyValues, flags});
  // Four bytes of road preference come in after the vehicle, while the eight flags and the
  // elevation byte are absent. The record is 84 bytes long, against 89 at version 176.
  const Bytes v149 = Cat({head, I32(-2), speeds, U32(0), U32(0), legacyValues});
  // Ends right after the two list counts, 20 bytes shorter than the 149 form because the legacy
  // values are not there yet.
  const Bytes v111 = Cat({head, I32(-2), speeds, U32(0), U32(0)});
  struct Case_t {
    unsigned short data;
    // A reference is enough because the byte strings are locals of the test and outlive the loop.
    Bytes const& bytes;
  };
  // The header version plays no part.
  for (unsigned short header : {100, 102}) {
    // The versions are taken in pairs around each change of format: 177 and 176, 150 and 149, 112
    // and 111. 109 is the oldest version that can be written.
    for (Case_t const& c : {Case_t{188, v188}, Case_t{177, v188}, Case_t{176, v176}, Case_t{150, v176},
                            Case_t{149, v149}, Case_t{112, v149}, Case_t{111, v111}, Case_t{109, v111}}) {
      SCOPED_TRACE(testing::Message() << "data " << c.data << " header " << header);
      EXPECT_EQ(Written(s, c.data, header), c.bytes);
    }
  }
}

TEST(GdbRoutePreferences, RoundTripAcrossGates) {
  const Prefs_t s = gdb_route_samples::Preferences();
  for (unsigned short header : {100, 101, 102}) {
    for (unsigned short data : {109, 111, 112, 149, 150, 176, 177, 188}) {
      SCOPED_TRACE(testing::Message() << "data " << data << " header " << header);
      // What the version stores: before 150 the four newer road flags and the elevation
      // mode are lost (the five road kinds come back from the road preference), before
      // 177 the truck values.
      Prefs_t expected = s;
      // The road kinds need no reset here because the sample's interstates, major and state flags
      // are exactly the combination for -2. A sample with an unnamed combination would come back
      // with those flags cleared.
      if (data < 150) {
        expected.AvoidClimbingPaths(false);
        expected.AvoidCableCars(false);
        expected.AvoidRoundabouts(false);
        expected.AvoidNarrowRoads(false);
        expected.ElevationType(Prefs_t::Standard);
      }
      if (data < 177) {
        expected.Height(0);
        expected.Length(0);
        expected.Width(0);
        expected.Weight(0);
        expected.WeightPerAxle(0);
        expected.NumberOfTrailers(0);
        expected.HazmatType(Prefs_t::HazmatType_t(0));
        expected.TruckType(Prefs_t::TruckType_t(0));
      }
      // The versions are handed to the reader separately and must match those used for writing,
      // since they decide which fields are expected.
      Reader_t r(Written(s, data, header), data, header);
      Prefs_t read;
      read.Read(r.In());
      ASSERT_TRUE(r.Good());
      // Checks that reading consumed exactly what was written. A byte too few or too many would
      // shift whatever follows the record in a document.
      EXPECT_EQ(r.Stream().RemainingSize(), 0u);
      ExpectSameValues(read, expected);
    }
  }
}

TEST(GdbRoutePreferences, OldRoadPreferences) {
  // Road preference 5 in a 149 record reads as 2; rows of later versions are not there.
  const Bytes road5 = Cat({B({0, 0, 0, 0, 0, 0, 1}), I32(0), B({0}), I32(5), Bytes(40, 0), U32(0), U32(0),
                           I32(0), F64(0), I32(0), U32(0)});
  const Prefs_t read = ReadOk(road5, 149);
  // A stored 5 gives the residential and unpaved flags of 2, whereas MigrateAvoidsFromRoadPrefs
  // clears all five flags for a value above 2. Reading must therefore bring the stored number into
  // range before it is migrated.
  const Kinds_t k = KindsOf(read);
  EXPECT_TRUE(!k.i && !k.m && !k.s && k.r && k.u);
  EXPECT_EQ(read.ElevationType(), Prefs_t::Standard);
  EXPECT_TRUE(read.UseAutoroute());
  // And -9 as -2.
  Bytes roadMinus9 = road5;
  // At version 149 the road preference lies directly behind the vehicle byte at 11, hence offset
  // 12.
  std::memcpy(roadMinus9.data() + 12, I32(-9).data(), 4);
  const Kinds_t km = KindsOf(ReadOk(roadMinus9, 149));
  EXPECT_TRUE(km.i && km.m && km.s && !km.r && !km.u);

  // Interstates and unpaved together have no road preference: written as 0, they come
  // back with all five flags clear.
  Prefs_t mixed;
  mixed.AvoidInterstates(true);
  mixed.AvoidUnpavedRoads(true);
  const Bytes written = Written(mixed, 149);
  // Checks the stored number itself, so that the loss is seen to happen in writing: the record
  // keeps one number for five flags and has nowhere to store a combination without a value of its
  // own.
  EXPECT_EQ(Bytes(written.begin() + 12, written.begin() + 16), I32(0));
  const Kinds_t cleared = KindsOf(ReadOk(written, 149));
  EXPECT_TRUE(!cleared.i && !cleared.m && !cleared.s && !cleared.r && !cleared.u);
}

TEST(GdbRoutePreferences, LegacyListsAndTrailingDataAreSkipped) {
  // One entry in each legacy list, as the older programs wrote them.
  gdbtest::Writer_t w(188);
  auto& s = w.Out().Stream();
  const Bytes sample = SampleRecord188();
  // Copies the sample up to the first list count, 52 bytes, and leaves the stream where that count
  // belongs.
  s.BinOutput(sample.data(), kLegacyListsAt);
  s << uint32_t{1};
  gdb::String_t(L"Old town").Write(w.Out());
  // One corner has an altitude and the other has none, so skipping has to cope with both forms of
  // a position.
  const geo::PositionWithAlt_t ne(geo::Position_t(1000, 2000), glo::Optional_t<double>(12.0));
  const geo::PositionWithAlt_t sw(geo::Position_t(-1000, -2000), glo::Optional_t<double>());
  w.Out() << geo::BoxWithAlt_t(ne, sw);
  s << uint32_t{1};
  gdb::String_t(L"Pass road").Write(w.Out());
  s << uint32_t{77};
  w.Out() << ne << sw << geo::PolylineWithAlt_t{ne, sw, ne};
  // These words still belong to the road entry. If reading stopped short of them, they would be
  // taken for the legacy values and flags that follow, and the comparison at the end would fail.
  s << uint32_t{2};
  for (uint32_t v = 1; v <= 8; ++v) s << v;
  // Resumes 8 bytes further on in the sample, because the lists written above take the place of
  // its two zero counts.
  s.BinOutput(sample.data() + kLegacyListsAt + 8, sample.size() - kLegacyListsAt - 8);
  ExpectSameValues(ReadOk(w.Data(), 188), gdb_route_samples::Preferences());

  // A 176 record reads no truck values, whatever follows it.
  Bytes v176 = Written(gdb_route_samples::Preferences(), 176);
  // Taken before the padding is added, as the position where reading has to stop.
  const std::size_t length = v176.size();
  // 43 bytes is the size of the truck block, five doubles and three single bytes. A reader that
  // ignored the version would find enough data and fill the truck values with something other than
  // zero.
  for (int i = 0; i < 43; ++i) v176.push_back(0x41);
  Reader_t r(v176, 176);
  Prefs_t read;
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(r.Stream().tellg(), length);
  EXPECT_EQ(read.Height(), 0.0);
  EXPECT_EQ(read.NumberOfTrailers(), 0);
  EXPECT_EQ(read.TruckType(), 0);
}

TEST(GdbRoutePreferences, DamagedRecordsLeaveTheValueUnchanged) {
  struct Case_t {
    std::string what;
    Bytes bytes;
    unsigned short data;
  };
  const Bytes good = Written(Prefs_t(), 188);
  std::vector<Case_t> damaged;
  for (unsigned short data : {149, 188}) {
    const Bytes whole = Written(Prefs_t(), data);
    // Cuts the record at each length from 0, the empty stream, to one byte short of complete: 84
    // cases at version 149 and 132 at version 188. The loop stops before the full size because a
    // whole record is valid.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      damaged.push_back({"cut at " + std::to_string(n), Bytes(whole.begin(), whole.begin() + static_cast<long>(n)), data});
    }
  }
  // Codes outside their ranges: calculation 3 and -1, elevation 2.
  for (int calc : {3, -1}) {
    Bytes b = good;
    // Goes through memcpy because offset 7 is not aligned for a 4-byte integer.
    std::memcpy(b.data() + kCalcAt, I32(calc).data(), 4);
    damaged.push_back({"calculation " + std::to_string(calc), b, 188});
  }
  Bytes elevation = good;
  elevation[kElevationAt] = 2;
  damaged.push_back({"elevation 2", elevation, 188});
  // Legacy lists that claim more entries than the record holds.
  Bytes areas = good;
  // Only the count is changed, so the record holds no entries to go with it. Reading has to end in
  // a failed stream and not trust the number.
  std::memcpy(areas.data() + kLegacyListsAt, U32(0xFFFFFFFF).data(), 4);
  damaged.push_back({"area count", areas, 188});
  Bytes roads = good;
  // The first list stays empty, so its count is passed normally and the second one, 4 bytes on, is
  // reached.
  std::memcpy(roads.data() + kLegacyListsAt + 4, U32(0x7FFFFFFF).data(), 4);
  damaged.push_back({"road count", roads, 188});

  for (Case_t const& c : damaged) {
    SCOPED_TRACE(testing::Message() << c.what << " data " << c.data);
    // Starts from the sample while the damaged records hold default values, so even one field
    // taken over early would show. Read must collect and check the whole record before it changes
    // the object: a record cut at 131 lacks nothing but the last truck byte.
    Prefs_t kept = gdb_route_samples::Preferences();
    Reader_t r(c.bytes, c.data);
    kept.Read(r.In());
    EXPECT_FALSE(r.Good());
    ExpectSameValues(kept, gdb_route_samples::Preferences());
  }

  // Other vehicle, hazmat and truck codes are the profiles' business: kept as they are.
  Bytes codes = good;
  codes[kVehicleAt] = 200;
  // The truck code is the last byte of a 188 record. 200 and 255 also show that the codes are read
  // as unsigned; as signed bytes they would come back as -56 and -1.
  codes[codes.size() - 1] = 255;
  const Prefs_t read = ReadOk(codes, 188);
  EXPECT_EQ(read.VehicleType(), 200);
  EXPECT_EQ(read.TruckType(), 255);
}

TEST(GdbRoutePreferences, DocumentsBefore109HoldNoPreferences) {
  Prefs_t kept = gdb_route_samples::Preferences();
  // The bytes are a complete 188 record and only the version given to the reader is too old, so
  // the exception comes from the version and not from missing data. Damaged records are reported
  // differently, by a failed stream without an exception.
  Reader_t r(Written(Prefs_t(), 188), 108);
  EXPECT_THROW(kept.Read(r.In()), doc::InvalidVersionException_t);
  ExpectSameValues(kept, gdb_route_samples::Preferences());
}

// Reading such a version throws, but writing it ends the process, so a caller has to check the
// data version before it writes.
TEST(GdbRoutePreferencesDeathTest, WritingBefore109) { EXPECT_DEATH(Written(Prefs_t(), 108), ""); }

// ---- The profile manager --------------------------------------------------------------

TEST(GdbProfileManagerDeathTest, AskingBeforeOneIsInstalled) { EXPECT_DEATH(pro::ProfileManager(), ""); }

TEST(GdbProfileManager, TheInstalledManagerAnswers) {
  // Declared outside the block so that it outlives the guard that installs it; the process-wide
  // manager refers to this very object, as the address check shows.
  gdbtest::FakeProfileManager_t fake;
  {
    gdbtest::FakeProfileManager_t::Installed_t installed(fake);
    pro::ProfileManagerIntf_t& manager = pro::ProfileManager();
    EXPECT_EQ(&manager, &fake);
    EXPECT_TRUE(manager.ProfileExists(pro::gcDirectProfile));
    EXPECT_FALSE(manager.ProfileExists(0));
    EXPECT_EQ(manager.Profile(pro::gcDirectProfile).TransportationMethod(), pro::Direct);
    // An id without a profile throws here, whereas ProfileExists just answers false, so it can be
    // asked first.
    EXPECT_THROW(manager.Profile(999), base::except::OutOfRange_t);
    const int created = manager.CreateProfile(L"Van", L"Automotive", pro::Automotive);
    EXPECT_EQ(created, 1000);
    manager.CurrentProfile(created);
    // Asks through the global function again, which shows that the state lives in the installed
    // object and not in the reference obtained earlier.
    EXPECT_EQ(pro::ProfileManager().CurrentProfile(), 1000);
    // The change is made through the reference that Preferences returns and must be visible
    // through Profile as well, so both have to reach the same stored object.
    manager.Preferences(created).CalcType(RoutePreferencesIntf_t::CurvyRoads);
    EXPECT_EQ(manager.Profile(created).Preferences().CalcType(), RoutePreferencesIntf_t::CurvyRoads);
    EXPECT_EQ(manager.ProfileIds().back(), 1000);
  }
  // The guard went out of scope with the block and took the manager away, so asking ends the
  // process again. Tests that need a manager must keep the guard alive for as long as they use it.
  EXPECT_DEATH(pro::ProfileManager(), "");
}

}  // namespace gdbroutepreferencestest
