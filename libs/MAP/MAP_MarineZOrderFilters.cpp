// The drawing orders of marine and fishing chart tiles.
#include "MAP_FilterBuild.h"
#include "MAP_FilterTypes.h"
#include "MAP_ZOrderFilters.h"

namespace map {

// The table helpers (one set of names, whichever file of the unit brings them in).
using namespace filterbuild;

namespace map_marine_zorder_filters {

// The subtype lists that the marine and fishing orders share.
constexpr uint32_t kHydroareaSubTypes = Subs(0x00, 0x10);
constexpr uint32_t kObstrAreaSubTypes = Subs(0x08, 0x09);
constexpr uint32_t kRestrAreaSubTypes = Sub(0x03) | Sub(0x08);
constexpr uint32_t kMiscArea2SubTypes = Sub(0x02) | Sub(0x0A) | Sub(0x11);

// On chart tiles the transparent areas of type 0x008C are its subtypes 0x00 to 0x07.
mpl::Filter_t const& ChartTransparentAreaTypes() {
  static mpl::Filter_t const filter = Build({Types(0x004D, 0x004F), Types(0x0051, 0x0053),
                                             Type(0x0087, Subs(0x01, 0x03)), Type(0x008C, Subs(0x00, 0x07))},
                                            kIn);
  return filter;
}

}  // namespace map_marine_zorder_filters

using map_marine_zorder_filters::ChartTransparentAreaTypes;
using map_marine_zorder_filters::kHydroareaSubTypes;
using map_marine_zorder_filters::kMiscArea2SubTypes;
using map_marine_zorder_filters::kObstrAreaSubTypes;
using map_marine_zorder_filters::kRestrAreaSubTypes;

// Gives 29 layers: two of type 0x0087, nine of type 0x0083, then the eighteen listed in the second
// loop. The position in the list is the order, so a new layer must go in at its proper place.
std::vector<mpl::Filter_t> const& MarineAreaZOrderFilters() {
  static std::vector<mpl::Filter_t> const list = [] {
    std::vector<mpl::Filter_t> l{One(0x0087, Sub(0x00)), One(0x0087, Sub(0x04))};
    // Each subtype gets a layer of its own, 0x10 first and 0x08 ninth; one filter holding all nine
    // would lose the order among them.
    for (unsigned subtype = 0x10; subtype >= 0x08; --subtype) l.push_back(One(0x0083, Sub(subtype)));
    // Types 0x0086 and 0x008A come twice with separate subtypes: 0x008A has 0x01 to 0x07 early and
    // 0x00 near the end. Merging the entries of one type would move some of its subtypes to
    // another layer.
    for (mpl::Filter_t const& f :
         {IsoAreaFilter(), LandAreaFilter(), CityAreaFilter(), One(0x0086, Sub(0x01) | Sub(0x12)),
          One(0x008A, Subs(0x01, 0x07)), WoodsAreaFilter(), ManMadeAreaFilter(), ManMadeBuildingFilter(),
          WaterAreaFilter(), One(0x008B, kHydroareaSubTypes), RunwayAreaFilter(), One(0x0089, Sub(0x0F)),
          One(0x0084, kObstrAreaSubTypes), One(0x0085, kRestrAreaSubTypes), One(0x008A, Sub(0x00)),
          One(0x0086, kMiscArea2SubTypes), ChartTransparentAreaTypes(), One(0x0081, Sub(0x05))}) {
      l.push_back(f);
    }
    return l;
  }();
  return list;
}

// One filter holds the marine lines, so this list sets no order among them.
std::vector<mpl::Filter_t> const& MarineLineZOrderFilters() {
  static std::vector<mpl::Filter_t> const list{MarineLineFilter()};
  return list;
}

// A shorter order of eleven layers: of type 0x0083 only subtype 0x01 takes part, and the city,
// woods, man-made and runway layers of the marine order are left out. The shared subtype lists
// keep both orders alike for types 0x0084, 0x0085 and 0x008B.
std::vector<mpl::Filter_t> const& FishingAreaZOrderFilters() {
  static std::vector<mpl::Filter_t> const list{
      One(0x0087, Sub(0x00)),           One(0x0087, Sub(0x04)),           One(0x0083, Sub(0x01)),
      LandAreaFilter(),                 WaterAreaFilter(),                One(0x008B, kHydroareaSubTypes),
      One(0x0084, kObstrAreaSubTypes),  One(0x0085, kRestrAreaSubTypes),  One(0x0086, kMiscArea2SubTypes),
      ChartTransparentAreaTypes(),      One(0x0081, Sub(0x05)),
  };
  return list;
}

std::vector<mpl::Filter_t> const& FishingLineZOrderFilters() {
  static std::vector<mpl::Filter_t> const list{FishingLineFilter()};
  return list;
}

}  // namespace map
