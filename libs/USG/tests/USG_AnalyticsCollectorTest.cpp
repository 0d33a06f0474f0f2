// The usage collector in use, and its replacement.
#include <gtest/gtest.h>

#include <vector>

#include "USG_AnalyticsCollector.h"
#include "USG_DevicesInfoData.h"

namespace usg_analyticscollectortest {

struct Recorder_t : usg::AnalyticsCollector_t {
  void Record(const std::wstring& key, const std::optional<std::wstring>& value) override {
    rows.push_back(key + L"=" + value.value_or(L"(event)"));
  }
  void Counter(const std::wstring& name, int64_t value) override {
    rows.push_back(name + L"#" + std::to_wstring(value));
  }
  std::vector<std::wstring> rows;
};

TEST(UsgAnalyticsCollector, AnInstalledCollectorGetsTheRows) {
  Recorder_t recorder;
  usg::AnalyticsCollector().RecordUsageData(L"clips_imported");  // collection off: nowhere
  usg::SetAnalyticsCollector(&recorder);
  usg::AnalyticsCollector().RecordUsageData(L"clips_imported");
  usg::AnalyticsCollector().RecordUsageData(L"track_realign_done", L"3");
  usg::AnalyticsCollector().RecordCounter(L"gauge_custom_templates", 5000000000);
  usg::SetAnalyticsCollector(nullptr);
  usg::AnalyticsCollector().RecordCounter(L"gauge_custom_templates", 1);
  usg::AnalyticsCollector().RecordUsageData(L"clips_imported");
  EXPECT_EQ(recorder.rows, (std::vector<std::wstring>{L"clips_imported=(event)", L"track_realign_done=3",
                                                         L"gauge_custom_templates#5000000000"}));
  const usg::DevicesInfoData_t row(L"id", std::wstring(L"Cam"), {}, std::wstring(L"010"));
  EXPECT_EQ(row.device_id, L"id");
  EXPECT_FALSE(row.software_version.IsKnown());
}

}  // namespace usg_analyticscollectortest
