// The geodata settings: defaults written on first start, range checks with write-back,
// the moving-speed threshold read once, and the waypoint name length handed to new
// databases. Each test keeps its settings under a key of its own; a second object over
// the same key stands for the next start of the program.
#include <gtest/gtest.h>

#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "GDB_WaypointId.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace gdbregistrytest {

// The name is joined onto a shared prefix, so L"Defaults" gives the key GdbRegistryDefaults. Tests
// that loop over cases add a running index as well, which keeps the values stored by one case out
// of reach of the next.
win::RegKey_t TestKey(std::wstring const& name) { return win::RegKey_t(win::SettingsKey(), L"GdbRegistry" + name); }

// Reads the value straight from the key instead of asking a Registry_t, so a check through it
// shows what was really written and not what a registry object holds in memory.
template <class T>
T Stored(win::RegKey_t const& key, std::wstring const& name) {
  win::ConstRegValue_t<T> const value(key, name);
  EXPECT_TRUE(value.IsSet()) << "nothing stored under " << std::string(name.begin(), name.end());
  // EXPECT_TRUE does not leave the function, so a missing value needs a result of its own: T()
  // lets the caller go on to its other checks.
  return value.IsSet() ? value.Get() : T();
}

TEST(GdbRegistry, FirstStartWritesTheEightDefaults) {
  win::RegKey_t key = TestKey(L"Defaults");
  // Constructing the registry is what writes the defaults, so it has to come before the reads
  // below.
  gdb::Registry_t registry(key);
  win::RegKey_t const waypoint(key, L"Waypoint");
  EXPECT_EQ(Stored<std::wstring>(key, L"MovingSpeedThreshold"), L"0.25");
  EXPECT_EQ(Stored<gdb::SegmentHandling_t>(key, L"SegmentHandling"), gdb::SegmentHandling_t(0));
  EXPECT_EQ(Stored<std::wstring>(waypoint, L"Name"), L"");
  EXPECT_EQ(Stored<gdb::Symbol_t>(waypoint, L"Symbol"), gdb::Symbol_t(141));
  EXPECT_EQ(Stored<gdb::Symbol_t>(waypoint, L"ViaSymbol"), gdb::Symbol_t(18));
  EXPECT_EQ(Stored<gdb::DisplayMode_t>(waypoint, L"Display"), gdb::DisplayMode_t(1));
  EXPECT_EQ(Stored<gdb::WaypointPreferences_t::Choices_t>(waypoint, L"User's Options"),
            gdb::WaypointPreferences_t::Choices_t(1));
  EXPECT_EQ(Stored<unsigned int>(waypoint, L"Waypoint Name Length"), 32u);
  // The threshold is stored as text but returned as a number. 0.25 has an exact binary form, so
  // the comparison needs no tolerance.
  EXPECT_EQ(registry.MovingSpeedThreshold(), 0.25);
  EXPECT_EQ(registry.DatabaseWaypointNameLength(), 32u);
  EXPECT_EQ(registry.DatabaseName().Str(), L"");
}

TEST(GdbRegistry, OutOfRangeWaypointValuesAreResetAndWrittenBack) {
  struct Case_t {
    int32_t symbol;
    int32_t display;
    int32_t options;
    int32_t symbolAfter;
    int32_t displayAfter;
    int32_t optionsAfter;
  };
  // The pairs sit on the edges of the accepted ranges: display 5 and 0 stay while 6 and -1 become
  // 1, and symbol 563 stays while 564 becomes 141. Symbol 265 stays but 300 does not, so the
  // accepted symbols are not one unbroken range. No row starts with symbol 141, so 141 in
  // symbolAfter marks a reset, which the via symbol check relies on.
  Case_t const cases[] = {
      {300, 6, 2, 141, 1, 1}, {500, -1, 0, 500, 1, 0}, {563, 5, 1, 563, 5, 1}, {564, 0, -1, 141, 0, 1},
      {265, 3, 7, 265, 3, 1}, {-1, 2, 0, 141, 2, 0},
  };
  int i = 0;
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.symbol);
    win::RegKey_t key = TestKey(L"Ranges" + std::to_wstring(i++));
    win::RegKey_t const waypoint(key, L"Waypoint");
    // The values go in before the registry is constructed, as if an earlier run had left them
    // behind.
    win::RegValue_t<gdb::Symbol_t>(waypoint, L"Symbol").Set(gdb::Symbol_t(c.symbol));
    win::RegValue_t<gdb::Symbol_t>(waypoint, L"ViaSymbol").Set(gdb::Symbol_t(c.symbol));
    win::RegValue_t<gdb::DisplayMode_t>(waypoint, L"Display").Set(gdb::DisplayMode_t(c.display));
    win::RegValue_t<gdb::WaypointPreferences_t::Choices_t>(waypoint, L"User's Options")
        .Set(gdb::WaypointPreferences_t::Choices_t(c.options));
    win::RegValue_t<gdb::SegmentHandling_t>(key, L"SegmentHandling").Set(gdb::SegmentHandling_t(7));
    gdb::Registry_t registry(key);
    EXPECT_EQ(registry.WaypointPreferences().Symbol().Get(), gdb::Symbol_t(c.symbolAfter));
    EXPECT_EQ(Stored<gdb::Symbol_t>(waypoint, L"Symbol"), gdb::Symbol_t(c.symbolAfter));
    // The via symbol's default is 18.
    EXPECT_EQ(Stored<gdb::Symbol_t>(waypoint, L"ViaSymbol"),
              gdb::Symbol_t(c.symbolAfter == 141 ? 18 : c.symbolAfter));
    EXPECT_EQ(Stored<gdb::DisplayMode_t>(waypoint, L"Display"), gdb::DisplayMode_t(c.displayAfter));
    EXPECT_EQ(Stored<gdb::WaypointPreferences_t::Choices_t>(waypoint, L"User's Options"),
              gdb::WaypointPreferences_t::Choices_t(c.optionsAfter));
    // The segment handling has no range check.
    EXPECT_EQ(registry.SegmentHandling().Get(), gdb::SegmentHandling_t(7));
  }
}

TEST(GdbRegistry, TheThresholdIsReadOnceAndFallsBackTo025) {
  struct Case_t {
    std::wstring text;
    double threshold;
  };
  // The text must be a number as a whole: "1x" falls back to 0.25 and is not read as 1. An empty
  // text falls back too.
  Case_t const cases[] = {{L"0.5", 0.5}, {L"abc", 0.25}, {L"1x", 0.25}, {L"", 0.25}, {L"2", 2.0}};
  int i = 0;
  for (Case_t const& c : cases) {
    win::RegKey_t key = TestKey(L"Threshold" + std::to_wstring(i++));
    win::RegValue_t<std::wstring>(key, L"MovingSpeedThreshold").Set(c.text);
    gdb::Registry_t registry(key);
    EXPECT_EQ(registry.MovingSpeedThreshold(), c.threshold) << std::string(c.text.begin(), c.text.end());
    // The stored text stays as it was.
    EXPECT_EQ(Stored<std::wstring>(key, L"MovingSpeedThreshold"), c.text);
  }
  win::RegKey_t key = TestKey(L"ThresholdChange");
  win::RegValue_t<std::wstring>(key, L"MovingSpeedThreshold").Set(L"0.5");
  gdb::Registry_t running(key);
  EXPECT_EQ(running.MovingSpeedThreshold(), 0.5);
  // This changes the stored text while the object is alive. Its number stays 0.5, and the second
  // object over the same key is the one that sees 1.0.
  running.MovingSpeedThresholdText().Set(L"1");
  EXPECT_EQ(running.MovingSpeedThreshold(), 0.5);
  gdb::Registry_t nextStart(key);
  EXPECT_EQ(nextStart.MovingSpeedThreshold(), 1.0);
}

TEST(GdbRegistry, AStoredNameLengthBelowTheMinimumStillMakesADatabase) {
  win::RegKey_t key = TestKey(L"ShortNames");
  win::RegKey_t const waypoint(key, L"Waypoint");
  // The short length must be stored first, because the registry would otherwise find no value and
  // write its default of 32.
  win::RegValue_t<unsigned int>(waypoint, L"Waypoint Name Length").Set(2);
  win::RegValue_t<std::wstring>(waypoint, L"Name").Set(L"Trip");
  gdb::Registry_t registry(key);
  // The stored value stays; the database gets the minimum.
  EXPECT_EQ(registry.WaypointPreferences().WaypointNameLength().Get(), 2u);
  EXPECT_EQ(registry.DatabaseWaypointNameLength(), gdb::gcMinWaypointNameLength);
  gdb::Database_t db(registry.DatabaseName(), registry.DatabaseWaypointNameLength());
  gdb::WaypointId_t fresh;
  db.wpt_new_key(fresh);
  // The first generated name has three characters, one more than the stored length of 2 would
  // hold, so the raised minimum matters here.
  EXPECT_EQ(fresh.Name().Str(), L"001");
}

}  // namespace gdbregistrytest
