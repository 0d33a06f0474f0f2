// A stand-in for the usage collector that page tests install with usg::SetAnalyticsCollector:
// every record reaches one of four hooks that a test overrides to see what its page records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "USG_AnalyticsCollector.h"

namespace tlx::test {

class UsageCollectorFake_t : public usg::AnalyticsCollectorIntf_t {
 public:
  void RecordCounter(const std::wstring& name, const int64_t& value) override { Counter(name, value); }
  void RecordDeviceCounter(const std::wstring&, const std::wstring&, const int64_t&) override {}
  void RecordDeviceCounter(const std::wstring&, const std::wstring&, const int64_t&, const std::wstring&) override {}
  void RecordSettingsData(const std::wstring& name, const std::wstring& value,
                          const glo::Optional_t<std::wstring>& info = glo::Optional_t<std::wstring>()) override {
    Setting(name, value, info.IsKnown() ? std::optional<std::wstring>(info.Value()) : std::nullopt);
  }
  void RecordUsageData(const std::wstring& name) override { Record(name, std::nullopt); }
  void RecordUsageData(const std::wstring& name, const std::wstring& info) override { Record(name, info); }
  void RecordHeavyUsageData(const std::wstring& name) override { RecordHeavy(name); }
  void RecordHeavyUsageData(const std::wstring& name, const std::wstring&) override { RecordHeavy(name); }

 protected:
  // A usage event, with its info when it has one.
  virtual void Record(const std::wstring&, const std::optional<std::wstring>&) {}
  virtual void Counter(const std::wstring&, int64_t) {}
  virtual void Setting(const std::wstring&, const std::wstring&, const std::optional<std::wstring>&) {}
  virtual void RecordHeavy(const std::wstring&) {}
};

}  // namespace tlx::test
