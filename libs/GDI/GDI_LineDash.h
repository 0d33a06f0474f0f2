// Line dashes: a phase and the lengths of dash and gap in turn, in units of the line
// width (none: a solid line), with the named dashes the drawing layer offers.
#pragma once

#include <cstdint>
#include <vector>

namespace gdi {

// A line style code: 1 dash, 2 dot, 3 dash-dot; any other value is solid.
using LineStyle_t = int32_t;
constexpr LineStyle_t gcLineStyleSolid = 0;
constexpr LineStyle_t gcLineStyleDash = 1;
constexpr LineStyle_t gcLineStyleDot = 2;
constexpr LineStyle_t gcLineStyleDashDot = 3;

class CoreGraphicsLineDash_t {
 public:
  CoreGraphicsLineDash_t() = default;
  CoreGraphicsLineDash_t(double phase, std::vector<double> lengths) : mPhase(phase), mLengths(std::move(lengths)) {}

  double Phase() const { return mPhase; }
  const std::vector<double>& Lengths() const { return mLengths; }
  bool IsSolid() const { return mLengths.empty(); }
  bool operator==(const CoreGraphicsLineDash_t&) const = default;

  // Process-wide instances, made on first use.
  static const CoreGraphicsLineDash_t& Solid();
  static const CoreGraphicsLineDash_t& Null();
  static const CoreGraphicsLineDash_t& Dash();
  static const CoreGraphicsLineDash_t& Dot();
  static const CoreGraphicsLineDash_t& DashDot();
  // Dash(), Dot(), DashDot() or Solid() for the style code.
  static const CoreGraphicsLineDash_t& ForStyle(LineStyle_t style);

 private:
  double mPhase = 0;
  std::vector<double> mLengths;
};

}  // namespace gdi
