// The program-wide usage collector: usage events and values by key.
//
// Rows reach the usage database only when the user allows usage collection. The usage
// database and the opt-in belong to the usage subsystem, which is not part of this tree yet;
// until it is, collection counts as not allowed and nothing is recorded. The collector in use
// can be replaced (tests, and the usage subsystem once it lands).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace usg {

class AnalyticsCollector_t {
 public:
  virtual ~AnalyticsCollector_t();
  // Queues a usage row with the key, the current time and the value (none for an event)
  // when the user allows usage collection; nothing otherwise.
  void RecordUsageData(const std::wstring& key) { Record(key, std::nullopt); }
  void RecordUsageData(const std::wstring& key, const std::wstring& value) { Record(key, value); }
  // Records the current value of a named counter when the user allows usage collection.
  void RecordCounter(const std::wstring& name, int64_t value) { Counter(name, value); }
  // Records the value of a named setting (with an optional extra value) when the user
  // allows usage collection.
  void RecordSettingsData(const std::wstring& key, const std::wstring& value,
                          const std::optional<std::wstring>& extra = std::nullopt) {
    Setting(key, value, extra);
  }
  // Counts one occurrence of a frequent usage event (a count per event name rather than a
  // row per occurrence) when the user allows usage collection; nothing otherwise.
  void RecordHeavyUsageData(const std::wstring& key) { RecordHeavy(key); }

 protected:
  // Collection not allowed: nothing is recorded.
  virtual void Record(const std::wstring& key, const std::optional<std::wstring>& value);
  virtual void Counter(const std::wstring& name, int64_t value);
  virtual void Setting(const std::wstring& key, const std::wstring& value, const std::optional<std::wstring>& extra);
  virtual void RecordHeavy(const std::wstring& key);
};

// The collector in use.
AnalyticsCollector_t& AnalyticsCollector();
// Installs a collector (nullptr puts the built-in one back); it must outlive its installation.
void SetAnalyticsCollector(AnalyticsCollector_t* collector);

}  // namespace usg
