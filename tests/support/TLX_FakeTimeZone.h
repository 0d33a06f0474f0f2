// A time-zone service for tests in place of the map products: answers by a rule the test
// gives (a fixed offset by default), remembers what it was asked, and is installed as the
// process-wide service while the object lives. Header-only; the test links MPL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "GEO_Position.h"
#include "MPL_TimeZone.h"

namespace tlx::test {

class FakeTimeZone_t {
 public:
  using Rule_t = std::function<int32_t(geo::Position_t const&, long)>;
  struct Question_t {
    geo::Position_t position;
    long utcTime;
  };

  explicit FakeTimeZone_t(int32_t offset) : FakeTimeZone_t([offset](geo::Position_t const&, long) { return offset; }) {}
  explicit FakeTimeZone_t(Rule_t rule) {
    auto service = std::make_unique<Service_t>(std::move(rule));
    mService = service.get();
    mpl::SetTimeZone(std::move(service));
  }
  ~FakeTimeZone_t() { mpl::SetTimeZone(nullptr); }
  FakeTimeZone_t(FakeTimeZone_t const&) = delete;
  FakeTimeZone_t& operator=(FakeTimeZone_t const&) = delete;

  std::vector<Question_t> const& Questions() const { return mService->questions; }

 private:
  struct Service_t : mpl::TimeZone_t {
    explicit Service_t(Rule_t r) : rule(std::move(r)) {}
    int32_t OffsetFromUtcInSeconds(geo::Position_t const& position, long utcTime) const override {
      questions.push_back({position, utcTime});
      return rule(position, utcTime);
    }
    Rule_t rule;
    mutable std::vector<Question_t> questions;
  };
  Service_t* mService = nullptr;
};

}  // namespace tlx::test
