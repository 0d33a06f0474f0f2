/*
 * Pins down version parsing and comparison, the text form of new GUIDs, the pasteboard type names
 * and the infinite duration. Versions are turned into one text by a small helper so that a single
 * comparison covers all four numbers. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "WIN_Duration.h"
#include "WIN_Guid.h"
#include "WIN_Pasteboard.h"
#include "WIN_Version.h"

namespace version_guid_pasteboard_test {

// Joining the fields lets a failed check print the whole version, such as "2,9,1,0".
std::wstring Numbers(const base::system::Version_t& v) {
  return std::to_wstring(v.Major()) + L"," + std::to_wstring(v.Minor()) + L"," +
         std::to_wstring(v.Build()) + L"," + std::to_wstring(v.Revision());
}

// A component without leading digits, or above 65535, is skipped and the next one moves into its
// place: "2.x.1" gives 2,1 and "70000.5" gives 5. win::StringToVersion differs here, since it
// keeps an empty component as 0.
TEST(WinVersion, ParsesDottedText) {
  struct Case {
    const wchar_t* text;
    const wchar_t* numbers;
  };
  for (const Case& c : {Case{L"2.9.1", L"2,9,1,0"}, Case{L"1.2.3.4.5", L"1,2,3,4"},
                        Case{L"2.x.1", L"2,1,0,0"}, Case{L"", L"0,0,0,0"},
                        Case{L"3..4", L"3,4,0,0"}, Case{L".7.", L"7,0,0,0"},
                        Case{L"4.12b.6", L"4,12,6,0"}, Case{L"70000.5", L"5,0,0,0"},
                        Case{L"65535.0.1", L"65535,0,1,0"}, Case{L"beta", L"0,0,0,0"}}) {
    EXPECT_EQ(Numbers(win::Version(std::wstring(c.text))), c.numbers) << c.text;
  }
  // Components compare as numbers, so 9 is below 10, which a text comparison would turn round.
  // Missing components equal 0.
  EXPECT_TRUE(win::Version(std::wstring(L"2.9.1")) < win::Version(std::wstring(L"2.10")));
  EXPECT_TRUE(win::Version(std::wstring(L"2.10")) == win::Version(std::wstring(L"2.10.0.0")));
}

TEST(WinVersionDeathTest, VersionBlocksAreNotAvailable) {
  // The cast selects the overload for version blocks. The statement runs in a child process, and
  // the empty pattern accepts whatever it prints before it dies.
  EXPECT_DEATH(win::Version(static_cast<const win::VersionResource_t*>(nullptr)), "");
  uint16_t a, b, c, d;
  EXPECT_DEATH(win::VersionInfo(nullptr, a, b, c, d), "");
}

TEST(WinGuid, UpperCaseTextForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string guid = win::CreateGUID();
    // 32 hex digits and four hyphens. It is an ASSERT because the checks below index fixed
    // positions.
    ASSERT_EQ(guid.size(), 36u);
    for (size_t p = 0; p < guid.size(); ++p) {
      if (p == 8 || p == 13 || p == 18 || p == 23) {
        EXPECT_EQ(guid[p], '-') << guid;
      } else {
        // isxdigit accepts both cases, so lower case is excluded separately. The cast keeps a
        // negative char from being passed, which these functions do not allow.
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(guid[p])) &&
                    !std::islower(static_cast<unsigned char>(guid[p])))
            << guid;
      }
    }
    EXPECT_EQ(guid[14], '4') << guid;  // a random (version 4) UUID
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(WinPasteboard, TypeNames) {
  EXPECT_EQ(win::PasteboardDraggingData(), "Talvex Dragging Data");
  EXPECT_EQ(win::PasteboardFindResultData(), "Talvex Find Results Data");
  EXPECT_EQ(win::PasteboardMultiCacheData(), "Talvex Multi-cache Data");
  EXPECT_EQ(win::PasteboardKmlOverlayDataNamesData(), "Pasteboard Data KmlOverlayData Names");
  EXPECT_EQ(win::PasteboardTripDayData(), "Pasteboard Trip Data");
  EXPECT_EQ(win::PasteboardKavoGaugeItemValueDataTypeKey(),
            "Pasteboard Kavo Gauge Item ValueDataType Key");
  // Every name is distinct, so no two drag types can be confused.
  const std::set<std::string> names{
      win::PasteboardDraggingData(), win::PasteboardFolderData(),
      win::PasteboardViaPointData(), win::PasteboardFindResultData(),
      win::PasteboardMultiCacheData(), win::PasteboardEditingData(),
      win::PasteboardDeviceFolder(), win::PasteboardNamedTrailData(),
      win::PasteboardWaypointNamesData(), win::PasteboardRouteNamesData(),
      win::PasteboardTrackNamesData(), win::PasteboardKmlOverlayDataNamesData(),
      win::PasteboardJnxOverlayDataNamesData(), win::PasteboardTripDayData(),
      win::PasteboardKavoMovieInfo(), win::PasteboardKavoMusicInfo(),
      win::PasteboardKavoGaugeItem(), win::PasteboardKavoGaugeItemValueDataTypeKey(),
      win::PasteboardKavoGaugeItemFilenameKey()};
  // A set drops duplicates, so 19 is reached only when all 19 names differ.
  EXPECT_EQ(names.size(), 19u);
}

// The type is 64 bits wide but the infinite value is the 32-bit maximum, so it is not the largest
// value a duration can hold.
TEST(WinDuration, InfiniteIsThe32BitMaximum) {
  static_assert(sizeof(win::Duration_t) == 8);
  EXPECT_EQ(win::gcDurationInfinite, 0xFFFFFFFFu);
}

}  // namespace version_guid_pasteboard_test
