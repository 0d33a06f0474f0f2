/*
 * Builds the default area and line drawing orders. Each function fills a function-local static
 * through a lambda on its first call and returns the same list from then on. An entry's place in
 * the returned braces is its drawing position, so moving one changes which features cover which.
 */
#include "MAP_ZOrderFilters.h"

#include "MAP_FilterBuild.h"
#include "MAP_FilterTypes.h"

namespace map {

// The table helpers (one set of names, whichever file of the unit brings them in).
using namespace filterbuild;

std::vector<mpl::Filter_t> const& DefaultAreaZOrderFilters() {
  static std::vector<mpl::Filter_t> const list = [] {
    // 0x0087 with the list of its subtypes, 0x008C with that of the transparent ones.
    mpl::Filter_t const transparent = Build({Types(0x004D, 0x004F), Types(0x0051, 0x0053), Type(0x0087, Subs(0x01, 0x03)),
                                             Type(0x008C, Subs(0x00, 0x02) | Subs(0x04, 0x06) | Subs(0x08, 0x0D))},
                                            kIn);
    // Type 0x0081 is split between the two ends: subtype 0x04 lies under everything, 0x05 over
    // everything, the transparent areas included.
    return std::vector<mpl::Filter_t>{
        One(0x0081, Sub(0x04)), IsoAreaFilter(),         LandAreaFilter(),        CityAreaFilter(),
        ParkAreaFilter(),       WoodsAreaFilter(),       ManMadeAreaFilter(),     ManMadeBuildingFilter(),
        WaterAreaFilter(),      One(0x008E, Sub(0x08)),  RunwayAreaFilter(),      One(0x008E, Sub(0x11)),
        One(0x0089, Sub(0x0F)), MiscAreaFilter(),        transparent,             One(0x0081, Sub(0x05)),
    };
  }();
  return list;
}

std::vector<mpl::Filter_t> const& DefaultLineZOrderFilters() {
  static std::vector<mpl::Filter_t> const list = [] {
    mpl::Filter_t const political = Build({Types(0x001C, 0x001E), Type(0x004B, Subs(0x02, 0x04))}, kIn);
    // The ranges skip what the other entries claim, such as 0x0001 to 0x0003 and 0x0047, because a
    // line passing two entries would belong to two layers. Type 0x0048 is divided by subtype: 0x00
    // interstate, 0x01 major, 0x02 state, higher ones here.
    mpl::Filter_t const other =
        Build({Type(0x0000), Types(0x0004, 0x0016), Types(0x0018, 0x001B), Types(0x001F, 0x002B),
               Types(0x002D, 0x002F), Types(0x0040, 0x0041), Types(0x0043, 0x0046),
               Type(0x0048, Subs(0x03, 0x0D) | Subs(0x0F, 0x11)), Types(0x0049, 0x004A), Type(0x004B, Sub(0x01)),
               Types(0x004C, 0x006D)},
              kIn);
    mpl::Filter_t const state = Build({Type(0x0003), Type(0x0048, Sub(0x02))}, kIn);
    mpl::Filter_t const major = Build({Type(0x0002), Type(0x0048, Sub(0x01))}, kIn);
    mpl::Filter_t const interstate = Build({Type(0x0001), Type(0x0048, Sub(0x00))}, kIn);
    return std::vector<mpl::Filter_t>{political, other, One(0x0047), state, major, interstate};
  }();
  return list;
}

}  // namespace map
