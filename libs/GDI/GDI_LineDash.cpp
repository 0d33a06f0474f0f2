/*
 * Hands out the named dash patterns as process-wide constants, directly or through a style code,
 * so callers share one read-only instance of each. Solid() and Null() are separate objects that
 * compare equal.
 */
#include "GDI_LineDash.h"

namespace gdi {

const CoreGraphicsLineDash_t& CoreGraphicsLineDash_t::Solid() {
  static const CoreGraphicsLineDash_t dash;
  return dash;
}

const CoreGraphicsLineDash_t& CoreGraphicsLineDash_t::Null() {
  static const CoreGraphicsLineDash_t dash;
  return dash;
}

const CoreGraphicsLineDash_t& CoreGraphicsLineDash_t::Dash() {
  static const CoreGraphicsLineDash_t dash(0, {6.0, 3.5});
  return dash;
}

const CoreGraphicsLineDash_t& CoreGraphicsLineDash_t::Dot() {
  static const CoreGraphicsLineDash_t dash(0, {2.0, 2.0});
  return dash;
}

const CoreGraphicsLineDash_t& CoreGraphicsLineDash_t::DashDot() {
  // One period is 6 on, 3 off, 2 on, 3 off: 14 line widths, so 28 units for a pen of width 2.
  static const CoreGraphicsLineDash_t dash(0, {6.0, 3.0, 2.0, 3.0});
  return dash;
}

const CoreGraphicsLineDash_t& CoreGraphicsLineDash_t::ForStyle(LineStyle_t style) {
  switch (style) {
    case gcLineStyleDash:
      return Dash();
    case gcLineStyleDot:
      return Dot();
    case gcLineStyleDashDot:
      return DashDot();
    default:
      return Solid();
  }
}

}  // namespace gdi
