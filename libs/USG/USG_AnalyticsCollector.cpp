#include "USG_AnalyticsCollector.h"

#include <atomic>

namespace usg_analytics_collector {

usg::AnalyticsCollector_t gBuiltIn;
std::atomic<usg::AnalyticsCollector_t*> gCollector{nullptr};

}  // namespace usg_analytics_collector

namespace usg {

AnalyticsCollector_t::~AnalyticsCollector_t() = default;

void AnalyticsCollector_t::Record(const std::wstring&, const std::optional<std::wstring>&) {}

void AnalyticsCollector_t::Counter(const std::wstring&, int64_t) {}

void AnalyticsCollector_t::Setting(const std::wstring&, const std::wstring&, const std::optional<std::wstring>&) {}

void AnalyticsCollector_t::RecordHeavy(const std::wstring&) {}

AnalyticsCollector_t& AnalyticsCollector() {
  AnalyticsCollector_t* collector = usg_analytics_collector::gCollector.load();
  return collector != nullptr ? *collector : usg_analytics_collector::gBuiltIn;
}

void SetAnalyticsCollector(AnalyticsCollector_t* collector) { usg_analytics_collector::gCollector = collector; }

}  // namespace usg
