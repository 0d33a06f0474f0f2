// The names of the 16 waypoint categories: defaults, length rule at load, renames and
// listeners. Each test keeps its names under a key of its own; a second instance over
// the same key stands for the next start of the program.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "GDB_WaypointCategoryNames.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "WIN_ResourceString.h"

using gdb::WaypointCategoryNames_t;

namespace gdbcategorynamestest {

win::RegKey_t TestKey(std::wstring const& name) { return win::RegKey_t(win::SettingsKey(), L"GdbTest" + name); }

std::wstring Stored(win::RegKey_t const& parent, int category) {
  return win::ConstRegValue_t<std::wstring>(win::RegKey_t(parent, L"WaypointCategoryNames"),
                                            L"Category" + std::to_wstring(category))
      .TryGet(L"<none>");
}

void Store(win::RegKey_t const& parent, int category, std::wstring const& text) {
  win::RegValue_t<std::wstring>(win::RegKey_t(parent, L"WaypointCategoryNames"),
                                L"Category" + std::to_wstring(category))
      .Set(text);
}

struct Counter_t : gdb::WptCatNamesListener_t {
  int calls = 0;
  void CategoryNamesChanged() override { ++calls; }
};

TEST(GdbCategoryNames, DefaultsAreLocalisedAndStored) {
  const win::RegKey_t key = TestKey(L"Defaults");
  WaypointCategoryNames_t names(key);
  const auto current = names.CategoryNames();
  ASSERT_EQ(current.size(), 16u);
  EXPECT_EQ(current, names.DefaultValues());
  EXPECT_EQ(names.GetCategoryStrings(), names.GetDefaultStrings());
  for (int i = 0; i < 16; ++i) {
    const std::wstring expected = win::ResourceString(L"gdb", L"IDS_GDB_" + std::to_wstring(478 + i));
    EXPECT_NE(expected, L"IDS_GDB_" + std::to_wstring(478 + i)) << "no text for category " << i + 1;
    EXPECT_EQ(names.DefaultValue(static_cast<std::size_t>(i)), expected);
    EXPECT_EQ(Stored(key, i + 1), expected);
  }
  EXPECT_THROW(names.DefaultValue(16), std::out_of_range);
}

TEST(GdbCategoryNames, LongNamesAreResetAtLoadOnly) {
  const win::RegKey_t key = TestKey(L"Lengths");
  const std::wstring sixteen(16, L'x');
  const std::wstring seventeen(17, L'y');
  Store(key, 2, sixteen);
  Store(key, 3, seventeen);
  {
    WaypointCategoryNames_t names(key);
    EXPECT_EQ(names.CategoryNames()[1], sixteen);
    EXPECT_EQ(names.CategoryNames()[2], names.DefaultValue(2));
    EXPECT_EQ(Stored(key, 3), names.DefaultValue(2));  // written back

    // A rename is not checked: it holds for this run and is stored as given.
    const std::wstring twenty(20, L'z');
    names.SetCategoryName(4, twenty);
    EXPECT_EQ(names.CategoryNames()[4], twenty);
    EXPECT_EQ(Stored(key, 5), twenty);
    names.SetCategoryName(0, L"Caches");
  }
  // The next start: the long name is back to its default, the short one stays.
  WaypointCategoryNames_t next(key);
  EXPECT_EQ(next.CategoryNames()[4], next.DefaultValue(4));
  EXPECT_EQ(next.CategoryNames()[0], L"Caches");
  EXPECT_EQ(next.CategoryNames()[1], sixteen);
}

TEST(GdbCategoryNames, ListenersAreHeldOnce) {
  WaypointCategoryNames_t names(TestKey(L"Listeners"));
  Counter_t a;
  Counter_t b;
  names.AddListener(&a);
  names.AddListener(&a);
  names.AddListener(&b);
  names.SetCategoryName(3, L"Hiking");
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  names.RemoveListener(&a);
  names.RemoveListener(&b);
  names.SetCategoryName(3, L"Biking");
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  names.RemoveListener(&a);  // not held: nothing happens
}

TEST(GdbCategoryNames, ProcessWideInstanceUsesTheProgramSettings) {
  gdb::WaypointCategoryNames_t& names = gdb::WaypointCategoryNames();
  EXPECT_EQ(&names, &gdb::WaypointCategoryNames());
  ASSERT_EQ(names.CategoryNames().size(), 16u);
  names.SetCategoryName(15, L"Last");
  EXPECT_EQ(Stored(win::SettingsKey(), 16), L"Last");
}

}  // namespace gdbcategorynamestest
