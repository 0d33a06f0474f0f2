// The database's errors with their texts, the accept-all item filter and the volume
// equality that lets an unchanged volume skip its transaction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GDB_DatabaseExceptions.h"
#include "GDB_Filter.h"
#include "GDB_Map.h"
#include "GDB_Name.h"
#include "GDB_TrackId.h"
#include "GDB_Volume.h"

namespace gdbdatabaseexceptionstest {

using gdb::Name_t;

// One error to raise: the function has to throw, and the text and line are what the caught object
// must hand back.
struct TextCase_t {
  std::string label;
  std::function<void()> raise;
  std::wstring text;
  uint16_t line;
};

TEST(GdbDatabaseExceptions, CarryTheirTextsAndSourcePositions) {
  const char* const file = "libs/GDB/impl/GDB_Database";
  const gdb::TrackId_t track(Name_t(L"A"), gdb::TrackType_t::Type_t());
  const gdb::Map_t map(7, Name_t(L"Alps"), 3, L"Topo", L"Europe");
  // KeyExists_t is built from a track, a map and a plain number. The first two put the kind and
  // name of the item into the text; the number gives the general wording, in which the 42 does not
  // appear.
  const std::vector<TextCase_t> cases = {
      {"key exists by key", [&] { throw gdb::KeyExists_t(track, file, 2410); }, L"Track: A already exists.", 2410},
      {"key exists by map", [&] { throw gdb::KeyExists_t(map, file, 4347); }, L"Map: Alps already exists.", 4347},
      {"key exists by number", [&] { throw gdb::KeyExists_t(42, file, 3922); }, L"key already exists.", 3922},
      {"key not found", [&] { throw gdb::KeyNotFound_t(L"VehicleId 42", file, 3955); }, L"VehicleId 42 does not exist.",
       3955},
      {"key not found by key text", [&] { throw gdb::KeyNotFound_t(track.String(), file, 2479); },
       L"Track: A does not exist.", 2479},
      {"bad stream", [&] { throw gdb::BadStream_t(file, 509); }, L"", 509},
  };
  for (TextCase_t const& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      // Comes back only when nothing was thrown, which is then recorded without leaving the loop,
      // so the remaining cases still run. An exception not derived from glo::Exception_t would
      // pass the handler and end the test.
      c.raise();
      ADD_FAILURE() << "nothing thrown";
    } catch (glo::Exception_t const& e) {
      EXPECT_EQ(e.Message(), c.text);
      EXPECT_EQ(e.File(), file);
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_TRUE(e.SubId().empty());
      EXPECT_TRUE(e.StackTrace().empty());
    }
  }
}

TEST(GdbFilter, TheDefaultFilterAcceptsEveryItem) {
  const gdb::Filter_t all;
  // The calls go through the interface, as they do for a caller that knows only FilterIntf_t.
  gdb::FilterIntf_t const& filter = all;
  EXPECT_TRUE(filter.HasMap(gdb::Map_t()));
  EXPECT_TRUE(filter.HasTrack(gdb::TrackId_t(Name_t(L"A"), gdb::TrackType_t::Type_t())));
}

TEST(GdbVolume, EqualOnlyWithTheSameLabelAndAutoLabelFlag) {
  gdb::Volume_t a(L"Alps");
  gdb::Volume_t b(L"Alps");
  EXPECT_TRUE(a == b);
  b.SetAutoLabel(true);
  EXPECT_FALSE(a == b);  // same label, different flag
  a.SetAutoLabel(true);
  EXPECT_TRUE(a == b);
  // Labels are compared exactly: another case or a trailing blank makes them unequal even with
  // equal flags.
  EXPECT_FALSE(gdb::Volume_t(L"Alps") == gdb::Volume_t(L"alps"));
  EXPECT_FALSE(gdb::Volume_t(L"Alps") == gdb::Volume_t(L"Alps "));
  // The explicit length of 3 keeps the part behind the embedded null. Without it both strings
  // would end after the A and compare equal.
  EXPECT_FALSE(gdb::Volume_t(std::wstring(L"A\0B", 3)) == gdb::Volume_t(std::wstring(L"A\0C", 3)));
}

}  // namespace gdbdatabaseexceptionstest
