// Colours, symbols, display modes and waypoint types, and their mapping by data version.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BASE_Exception.h"
#include "GDB_Color.h"
#include "GDB_DisplayMode.h"
#include "GDB_Symbol.h"
#include "GDB_WaypointType.h"
#include "GdbTestStreams.h"
#include "TLX_TestPaths.h"

using gdbtest::Bytes;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;

namespace gdbattributetest {

const bool kBundleSet = [] { return setenv("TLX_BUNDLE_PATH", (tlx::test::SourceDir() + "/resources").c_str(), 0) == 0; }();

struct WriteRow {
  int32_t value;
  unsigned short version;
  int32_t stored;
};

// What a value of kind T stores at a data version.
template <class T>
void ExpectStored(WriteRow const& row) {
  EXPECT_EQ(Written(T(row.value), row.version), U32(static_cast<uint32_t>(row.stored)))
      << row.value << " at " << row.version;
}

struct ReadRow {
  int32_t stored;
  unsigned short version;
  bool good;
  int32_t result;  // the value afterwards (the initial one when refused)
};

// Reads a stored number into a value of kind T that starts as `initial`.
template <class T>
void ExpectRead(ReadRow const& row, int32_t initial) {
  Reader_t r(U32(static_cast<uint32_t>(row.stored)), row.version);
  T value = T(initial);
  r.In() >> value;
  EXPECT_EQ(r.Good(), row.good) << row.stored << " at " << row.version;
  EXPECT_EQ(static_cast<int32_t>(value), row.result) << row.stored << " at " << row.version;
}

TEST(GdbColor, WriteByDataVersion) {
  for (WriteRow const& row : {WriteRow{17, 105, 9}, WriteRow{17, 106, 17}, WriteRow{0, 188, 9}, WriteRow{0, 105, 9},
                              WriteRow{16, 105, 16}, WriteRow{1, 188, 1},
                              // Not a colour: written as the default so the file stays readable.
                              WriteRow{18, 188, 9}, WriteRow{-3, 188, 9}}) {
    ExpectStored<gdb::Color_t>(row);
  }
}

TEST(GdbColor, Read) {
  for (ReadRow const& row : {ReadRow{0, 188, true, 9}, ReadRow{17, 105, true, 17}, ReadRow{5, 188, true, 5},
                             ReadRow{18, 188, false, 3}, ReadRow{-1, 188, false, 3}}) {
    ExpectRead<gdb::Color_t>(row, 3);
  }
  // A refused number still turns a colour of 0 into 9.
  ExpectRead<gdb::Color_t>(ReadRow{18, 188, false, 9}, 0);
  // A short stream stops before anything is decided.
  Reader_t r(Bytes{1, 0}, 188);
  gdb::Color_t c = gdb::Color_t(0);
  r.In() >> c;
  EXPECT_FALSE(r.Good());
  EXPECT_EQ(c, 0);
}

TEST(GdbColor, Table) {
  auto const& table = gdb::Colors();
  EXPECT_EQ(table.size(), 17u);
  EXPECT_EQ(gdb::ColorValue(gdb::Color_t(13)), 0x4040FFu);
  EXPECT_EQ(gdb::ColorValue(gdb::Color_t(14)), 0xFE01FEu);
  EXPECT_EQ(gdb::ColorValue(gdb::Color_t(17)), 0x000000u);
  EXPECT_EQ(table.at(gdb::Color_t(9)).Name(), L"Dark Gray");
  EXPECT_THROW(gdb::ColorValue(gdb::Color_t(0)), base::except::OutOfRange_t);
  EXPECT_THROW(gdb::ColorValue(gdb::Color_t(18)), base::except::OutOfRange_t);
}

TEST(GdbSymbol, WriteByDataVersion) {
  for (WriteRow const& row : {WriteRow{141, 105, 18}, WriteRow{139, 105, 139}, WriteRow{141, 106, 141},
                              WriteRow{221, 108, 18}, WriteRow{220, 108, 220}, WriteRow{520, 107, 18},
                              WriteRow{520, 109, 520}, WriteRow{265, 188, 265}, WriteRow{563, 188, 563},
                              // Not a symbol (a setter that did not check): written as the plain
                              // waypoint symbol instead of a number every reader refuses.
                              WriteRow{300, 188, 18}, WriteRow{-1, 188, 18}}) {
    ExpectStored<gdb::Symbol_t>(row);
  }
}

TEST(GdbSymbol, ReadRefusesNumbersThatAreNoSymbol) {
  for (ReadRow const& row : {ReadRow{0, 188, true, 0}, ReadRow{265, 188, true, 265}, ReadRow{500, 188, true, 500},
                             ReadRow{563, 188, true, 563}, ReadRow{266, 188, false, 7}, ReadRow{499, 188, false, 7},
                             ReadRow{564, 188, false, 7}, ReadRow{-1, 188, false, 7}}) {
    ExpectRead<gdb::Symbol_t>(row, 7);
  }
}

TEST(GdbSymbol, RefusedSymbolFailsTheItemNotTheProgram) {
  // A symbol 266 in the middle of a payload: the stream fails, the later fields read
  // nothing, and the reader sees the failure.
  Bytes payload = U32(266);
  const Bytes more = U32(5);
  payload.insert(payload.end(), more.begin(), more.end());
  Reader_t r(payload, 188);
  gdb::Symbol_t s = gdb::gcNewWaypointSymbol;
  gdb::Color_t c = gdb::Color_t(3);
  r.In() >> s >> c;
  EXPECT_FALSE(r.Good());
  EXPECT_EQ(s, gdb::gcNewWaypointSymbol);
  EXPECT_EQ(c, 3);
}

TEST(GdbDisplayMode, WriteAndReadByDataVersion) {
  for (WriteRow const& row : {WriteRow{4, 109, 1}, WriteRow{3, 109, 0}, WriteRow{4, 110, 4}, WriteRow{5, 105, 5},
                              WriteRow{2, 105, 2}, WriteRow{9, 188, 1}}) {
    ExpectStored<gdb::DisplayMode_t>(row);
  }
  for (ReadRow const& row : {ReadRow{4, 109, true, 1}, ReadRow{3, 109, true, 0}, ReadRow{4, 110, true, 4},
                             ReadRow{5, 109, true, 5}, ReadRow{6, 188, false, 2}, ReadRow{6, 105, false, 2},
                             ReadRow{-1, 188, false, 2}}) {
    ExpectRead<gdb::DisplayMode_t>(row, 2);
  }
  auto const& table = gdb::DisplayModeTable();
  EXPECT_EQ(table.size(), 6u);
  EXPECT_EQ(table.at(gdb::gcSymbolAndName), L"Symbol & Name");
}

TEST(GdbWaypointType, WriteAndReadByDataVersion) {
  for (WriteRow const& row : {WriteRow{13, 108, 0}, WriteRow{12, 108, 12}, WriteRow{13, 109, 13},
                              WriteRow{14, 154, 14}, WriteRow{15, 154, 0}, WriteRow{15, 155, 15},
                              WriteRow{20, 188, 20}, WriteRow{21, 188, 0}}) {
    gdb::WaypointType_t t{gdb::WaypointType_t::Type_t(row.value)};
    EXPECT_EQ(Written(t, row.version), U32(static_cast<uint32_t>(row.stored))) << row.value << " at " << row.version;
  }
  for (ReadRow const& row : {ReadRow{20, 188, true, 20}, ReadRow{0, 105, true, 0}, ReadRow{21, 188, false, 4},
                             ReadRow{-1, 188, false, 4}}) {
    Reader_t r(U32(static_cast<uint32_t>(row.stored)), row.version);
    gdb::WaypointType_t t{gdb::WaypointType_t::Type_t(4)};
    t.Read(r.In());
    EXPECT_EQ(r.Good(), row.good) << row.stored;
    EXPECT_EQ(t.Type(), row.result) << row.stored;
  }
}

TEST(GdbWaypointType, NamesAndKinds) {
  using T = gdb::WaypointType_t;
  EXPECT_EQ(T(T::Type_t(0)).String(), L"User Waypoint");
  EXPECT_EQ(T(T::Type_t(13)).String(), L"Proximity Point");
  EXPECT_THROW(T(T::Type_t(14)).String(), base::except::OutOfRange_t);
  for (int t = 0; t <= 20; ++t) {
    const bool user = t == 0 || t == 14 || t == 15 || t == 16 || t == 17 || t == 19 || t == 20;
    EXPECT_EQ(T(T::Type_t(t)).IsUser(), user) << t;
  }
  EXPECT_TRUE(T(T::Type_t(2)).LessThan(T(T::Type_t(3))));
  EXPECT_TRUE(T(T::Type_t(3)).Equals(T(T::Type_t(3))));
}

}  // namespace gdbattributetest
