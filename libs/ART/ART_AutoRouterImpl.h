// What the routing worker's router receives while a route is calculated: the status text
// of the leg being worked on and the percentage done. The builders report through it; the
// worker implements it.
#pragma once

#include <string>

namespace art {

class AutoRouterImplIntf_t {
 public:
  virtual ~AutoRouterImplIntf_t() = default;
  virtual void SegmentChanged(std::wstring const& text) = 0;
  virtual void ProgressChanged(unsigned percent) = 0;
};

}  // namespace art
