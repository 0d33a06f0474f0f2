// Track keys and track types: stream form by data version, ordering, texts.
#include <gtest/gtest.h>

#include <set>

#include "BASE_Exception.h"
#include "GDB_TrackId.h"
#include "GDB_TrackType.h"
#include "GdbTestStreams.h"
#include "WIN_ResourceString.h"

using gdb::Name_t;
using gdb::TrackId_t;
using gdb::TrackType_t;
using gdbtest::Bytes;
using gdbtest::Reader_t;
using gdbtest::Written;

namespace gdbtrackidtest {

// The type number goes into the enum by a plain cast with no range check; the tests below pass
// only 0 and 1.
TrackId_t Key(wchar_t const* name, int type) { return TrackId_t(Name_t(name), TrackType_t::Type_t(type)); }

// The first argument is taken by value, so a caller's byte string stays as it was and can be
// extended again with another tail.
Bytes Appended(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(GdbTrackType, UserTypeOrderAndTexts) {
  EXPECT_TRUE(TrackType_t(TrackType_t::Type_t(0)).IsUser());
  EXPECT_FALSE(TrackType_t(TrackType_t::Type_t(1)).IsUser());
  // -1 can be built and compared, and it sorts below 0, so the order is signed.
  EXPECT_TRUE(TrackType_t(TrackType_t::Type_t(-1)).LessThan(TrackType_t(TrackType_t::Type_t(0))));
  EXPECT_TRUE(TrackType_t(TrackType_t::Type_t(1)).Equals(TrackType_t(TrackType_t::Type_t(1))));
  EXPECT_EQ(TrackType_t(TrackType_t::Type_t(0)).String(), win::ResourceString(L"gdb", L"IDS_GDB_140"));
  EXPECT_EQ(TrackType_t(TrackType_t::Type_t(1)).String(), win::ResourceString(L"gdb", L"IDS_GDB_128"));
  EXPECT_FALSE(TrackType_t(TrackType_t::Type_t(0)).String().empty());
  // Only asking for the text rejects an unknown type; 2 is the first number past the two that have
  // one.
  EXPECT_THROW(TrackType_t(TrackType_t::Type_t(2)).String(), base::except::OutOfRange_t);
  // The error names its fixed source position.
  try {
    TrackType_t(TrackType_t::Type_t(-1)).String();
    // Reached only when String() returns; without it a missing exception would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (base::except::OutOfRange_t const& e) {
    EXPECT_EQ(e.File(), "GDB_TrackType");
    EXPECT_EQ(e.Line(), 57);
  }
}

TEST(GdbTrackId, StreamFormByDataVersion) {
  const Bytes name = Written(Name_t(L"Morning Ride"), 188);
  // Up to 164 the key is the name alone; it reads back as type 0.
  EXPECT_EQ(Written(Key(L"Morning Ride", 1), 164), Written(Name_t(L"Morning Ride"), 164));
  Reader_t old(Written(Key(L"Morning Ride", 1), 164), 164);
  // The target starts with type 1 and the flag set, both unlike the expected result, so the checks
  // show that Read resets them instead of leaving them alone.
  TrackId_t read = Key(L"x", 1);
  read.Flag(true);
  read.Read(old.In());
  ASSERT_TRUE(old.Good());
  EXPECT_EQ(read.Name().Str(), L"Morning Ride");
  EXPECT_EQ(read.Type().Type(), 0);
  EXPECT_FALSE(read.Flag());
  // From 165 on the type follows as a u32.
  const Bytes current = Written(Key(L"Morning Ride", 1), 188);
  EXPECT_EQ(current, Appended(name, Bytes{0x01, 0x00, 0x00, 0x00}));
  Reader_t in(current, 188);
  TrackId_t back;
  back.Read(in.In());
  ASSERT_TRUE(in.Good());
  EXPECT_EQ(back.Type().Type(), 1);
  EXPECT_EQ(back.String(), L"Track: Morning Ride");
}

TEST(GdbTrackId, BadTypeOrShortRecordLeavesTheKey) {
  const Bytes name = Written(Name_t(L"Run"), 188);
  // Three bad tails after a good name: 2 is past the known types, four 0xFF bytes are -1 as a
  // signed number, and the last has two of the four bytes. Since the name itself is readable, a
  // Read that stored it before checking the type would leave "Run" in the key.
  for (Bytes type : {Bytes{0x02, 0, 0, 0}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x01, 0x00}}) {
    Reader_t in(Appended(name, type), 188);
    TrackId_t key = Key(L"Kept", 0);
    key.Flag(true);
    key.Read(in.In());
    EXPECT_FALSE(in.Good());
    EXPECT_EQ(key.Name().Str(), L"Kept");
    EXPECT_EQ(key.Type().Type(), 0);
    EXPECT_TRUE(key.Flag());
  }
  // A stream that failed before is not read from.
  Reader_t in(Appended(name, Bytes{0, 0, 0, 0}), 188);
  // The record is complete and valid, so only the error state set here can keep the key at "Kept".
  in.Stream().setstate(bin::ios::errorbit);
  TrackId_t key = Key(L"Kept", 0);
  key.Read(in.In());
  EXPECT_EQ(key.Name().Str(), L"Kept");
}

TEST(GdbTrackId, KeysOrderByNameAlone) {
  std::set<TrackId_t> keys;
  EXPECT_TRUE(keys.insert(Key(L"Run", 0)).second);
  // Case, outer blanks and the type do not count in the order: " run " with type 1 equals "Run"
  // with type 0, and the set refuses it.
  EXPECT_FALSE(keys.insert(Key(L" run ", 1)).second);
  EXPECT_TRUE(keys.insert(Key(L"Ride", 1)).second);
  EXPECT_EQ(keys.begin()->Name().Str(), L"Ride");
  gdb::Key_t const& base = *keys.begin();
  EXPECT_EQ(base.String(), L"Track: Ride");
}

}  // namespace gdbtrackidtest
