// The update settings: the schedule, per-device checks, service paths, part numbers, the
// download-time text and the removal of old files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "BASE_Utf.h"
#include "UPD_Settings.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace upd_settingstest {

// Each row gives the age of the last check, the interval in days and the expected answer. The
// limit is inclusive: at one day, 86399 s is too early and 86400 s is due. A negative age puts the
// last check in the future, which is not due even at an interval of 0, where an age of 0 already
// is.
TEST(UpdSettings, ScheduleRule) {
  const glo::Time_t now(2000000000L);
  const glo::Optional_t<glo::Time_t> never;
  EXPECT_TRUE(upd::detail::IsDue(never, 1, now));
  const struct {
    long agoSeconds;
    unsigned days;
    bool due;
  } cases[] = {
      {86399, 1, false}, {86400, 1, true}, {86401, 1, true},    {-10, 1, false},
      {0, 0, true},      {5, 0, true},     {-1, 0, false},      {-86400 * 30L, 0, false},
      {7 * 86400 - 1, 7, false}, {7 * 86400, 7, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upd::detail::IsDue(glo::Time_t(now.Seconds() - c.agoSeconds), c.days, now), c.due)
        << c.agoSeconds << " s ago, " << c.days << " days";
  }
}

TEST(UpdSettings, RecordDefaultsAndLastChecks) {
  const win::RegKey_t key(win::SettingsKey(), L"UpdSettingsTest");
  // Values left by an earlier run would hide the defaults, so they go before the record is built.
  key.Delete(L"Devices");
  for (const wchar_t* name : {L"DaysBetweenUpdateChecks", L"DaysBetweenDeviceUpdateChecks", L"HavePromptedForUpdate",
                              L"LastCheckForUpdate"})
    key.Delete(name);
  {
    upd::Registry_t record(key);
    EXPECT_EQ(record.mDaysBetweenUpdateChecks.Get(), 1u);
    EXPECT_EQ(record.mDaysBetweenDeviceUpdateChecks.Get(), 1u);
    EXPECT_FALSE(record.mHavePromptedForUpdate.Get());
    // Building the record and reading its default leaves the value in the key.
    EXPECT_TRUE(key.ValueExists(L"DaysBetweenUpdateChecks"));
    EXPECT_FALSE(record.GetLastCheckForUpdate().IsKnown());
    // A unit never checked adds no subkey until its check is stored.
    EXPECT_FALSE(record.GetLastCheckForDeviceUpdate(77).IsKnown());
    EXPECT_FALSE(key.SubKeyExists(L"Devices"));
    // Five different bytes, one more than 32 bits hold, show both the width and the byte order of
    // the stored time.
    record.SetLastCheckForDeviceUpdate(77, glo::Time_t(0x0102030405L));
    EXPECT_TRUE(win::RegKey_t(key, L"Devices").SubKeyExists(L"77"));
    unsigned char bytes[8] = {};
    win::RegKey_t(win::RegKey_t(key, L"Devices"), L"77").GetBinaryValue(L"LastCheckForUpdate", bytes, 8);
    // The time is stored as eight bytes, lowest first.
    const unsigned char expected[8] = {0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0};
    EXPECT_EQ(0, memcmp(bytes, expected, 8));
    ASSERT_TRUE(record.GetLastCheckForDeviceUpdate(77).IsKnown());
    EXPECT_EQ(record.GetLastCheckForDeviceUpdate(77).Value().Seconds(), 0x0102030405L);
    record.SetLastCheckForUpdate(glo::Time_t(1234567L));
  }
  // A second record on the same key shows that the time was read back from the key and not from
  // the first object.
  upd::Registry_t again(key);
  ASSERT_TRUE(again.GetLastCheckForUpdate().IsKnown());
  EXPECT_EQ(again.GetLastCheckForUpdate().Value().Seconds(), 1234567L);
  key.Delete(L"Devices");
}

TEST(UpdSettings, ServicePathsWithoutTheLocalMachineKey) {
  if (win::TalvexLocalMachineKeyExists()) GTEST_SKIP() << "the maker's key exists in this test home";
  EXPECT_EQ(upd::FilePath(), L"support/");
  EXPECT_EQ(upd::PCUpdateServletName(), L"PCSoftwareUpdate.jsp");
  EXPECT_EQ(upd::WebFetcherServletName(), L"WFSoftwareUpdate.jsp");
}

TEST(UpdSettings, PartNumbers) {
  // The ending replaces the last two characters; a text shorter than two characters keeps what it
  // has, so "7" becomes "706".
  EXPECT_EQ(upd::AdjustPartNumber(L"ABC-DEFGH-00", L"06"), L"ABC-DEFGH-06");
  EXPECT_EQ(upd::AdjustPartNumber(L"7", L"06"), L"706");
  EXPECT_EQ(upd::AdjustPartNumber(L"", L"06"), L"06");
  // The numbers count down from the major release, four at most, and stop at 01, so "3" yields
  // three. An empty or non-numeric id yields none.
  const struct {
    const char* versionId;
    std::vector<std::wstring> numbers;
  } cases[] = {
      {"12", {L"ABC-DEFGH-12", L"ABC-DEFGH-11", L"ABC-DEFGH-10", L"ABC-DEFGH-09"}},
      {"22.04", {L"ABC-DEFGH-22", L"ABC-DEFGH-21", L"ABC-DEFGH-20", L"ABC-DEFGH-19"}},
      {"3", {L"ABC-DEFGH-03", L"ABC-DEFGH-02", L"ABC-DEFGH-01"}},
      {"", {}},
      {"rolling", {}},
  };
  for (const auto& c : cases) {
    win::SetOsReleaseVersionIdForTesting(c.versionId);
    EXPECT_EQ(upd::OSPartNumbers(L"ABC-DEFGH-00"), c.numbers) << c.versionId;
  }
}

TEST(UpdSettings, EstimatedDownloadTime) {
  // 10240 KB at 32 KB a second take 320 s, which read the same as six full minutes.
  const std::wstring fast = upd::GetEstimatedDownloadTimeString(10240, true);  // 320 s
  EXPECT_NE(fast.find(L"6"), std::wstring::npos) << fast;
  EXPECT_EQ(fast, glo::TimeSpan_t(360.0).Duration(true));
  // The slower line carries 4.5 KB a second: 4608 / 4.5 = 1024 s.
  EXPECT_EQ(upd::GetEstimatedDownloadTimeString(4608, false), glo::TimeSpan_t(1024.0).Duration(true));
}

TEST(UpdSettings, UpdateFolderAndRemovals) {
  const std::wstring path = upd::LocalSoftwareUpdatePath(L"Über.deb");
  EXPECT_NE(path.find(L"/Talvex Software Updates/Über.deb"), std::wstring::npos);
  // A match at position 0 means that the path begins with the temporary folder.
  EXPECT_EQ(path.rfind(win::TempPath(), 0), 0u);
  EXPECT_NO_THROW(upd::RemoveOldSoftwareUpdate(path));  // missing: nothing happens
  { std::ofstream(base::string::ToUtf8(path)) << "x"; }
  upd::RemoveOldSoftwareUpdate(path);
  EXPECT_FALSE(std::ifstream(base::string::ToUtf8(path)).good());
  EXPECT_NO_THROW(upd::RemoveOldFirmwareUpdate());
  EXPECT_EQ(upd::LocalSoftwareUpdatePath(), upd::LocalSoftwareUpdatePath());
  // The file was removed above, so there is nothing to start and the answer is false.
  EXPECT_FALSE(upd::StartInstaller(path));
}

}  // namespace upd_settingstest
