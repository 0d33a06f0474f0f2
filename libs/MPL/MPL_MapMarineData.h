// Marine data of map features beside mpl::Map_t: the isolated dangers whose auxiliary
// record carries a height or a depth.
#pragma once

namespace mpl {

struct Point_t;

// A point of type 0x104 whose danger record holds a height (class 5, sub-kind 2), or of
// subtype 0, 1, 2, 3, 8 or 12.
bool IsIsoDangerHeight(Point_t const& point);
// A point of type 0x104 whose danger record holds a depth (class 5, sub-kind 1).
bool IsIsoDangerDepth(Point_t const& point);

}  // namespace mpl
