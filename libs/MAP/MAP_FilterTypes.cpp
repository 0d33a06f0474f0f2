/*
 * Defines the map layer's feature filters, most of them as tables of type runs and subtype masks,
 * each held in a static inside its own function. The first call makes the filter and later calls
 * return the same object. The area and line filters are inclusive, while the point filters come in
 * both kinds, so the clusivity argument decides how a table is read. InitializeFilterTypes only
 * calls the functions to have the objects made early; they work without it.
 */
#include "MAP_FilterTypes.h"

#include "MAP_FilterBuild.h"
#include "MPL_Filter.h"

namespace map {

namespace map_filter_types {

// Tide and current stations share one point type; the subtype tells them apart.
mpl::FilterElement_t const& TideStationsFilterElement() {
  // This list and the one for current stations share no subtype and together cover 0x00 to 0x08,
  // so moving a subtype means editing both.
  static mpl::FilterElement_t const element(0x001D, {0x00, 0x01, 0x02, 0x03, 0x06});
  return element;
}
mpl::FilterElement_t const& CurrentStationsFilterElement() {
  static mpl::FilterElement_t const element(0x001D, {0x04, 0x05, 0x07, 0x08});
  return element;
}

}  // namespace map_filter_types

// The table helpers (one set of names, whichever file of the unit brings them in).
using namespace filterbuild;
using map_filter_types::CurrentStationsFilterElement;
using map_filter_types::TideStationsFilterElement;

// Areas.
mpl::Filter_t const& CityAreaFilter() {
  // A row without a mask takes kAllSubtypes, so these four types match whatever their subtype.
  static mpl::Filter_t const filter = Build({Types(0x0001, 0x0003), Type(0x0088)}, kIn);
  return filter;
}
mpl::Filter_t const& IsoAreaFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0083, Subs(0x00, 0x07))}, kIn);
  return filter;
}
mpl::Filter_t const& LandAreaFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0081, Subs(0x00, 0x03))}, kIn);
  return filter;
}
mpl::Filter_t const& PublicLandSurveyFilter() {
  // Subs includes both ends: 0x07 to 0x0A sets bits 7 to 10, the mask 0x780.
  static mpl::Filter_t const filter = Build({Type(0x0093, Subs(0x07, 0x0A))}, kIn);
  return filter;
}
mpl::Filter_t const& ManMadeAreaFilter() {
  // Type 0x0089 is divided by subtype among four filters: 0x01, 0x04 and 0x06 to 0x0A here, 0x00,
  // 0x02, 0x03 and 0x05 in ManMadeBuildingFilter, 0x0B in RunwayAreaFilter and 0x0C to 0x0E in
  // ParkAreaFilter. No subtype is in two of them, so check a changed mask against the other three.
  static mpl::Filter_t const filter =
      Build({Type(0x0004), Type(0x0007), Types(0x0009, 0x000D),
             Type(0x0089, Sub(0x01) | Sub(0x04) | Subs(0x06, 0x0A))},
            kIn);
  return filter;
}
mpl::Filter_t const& ManMadeBuildingFilter() {
  static mpl::Filter_t const filter =
      Build({Types(0x0005, 0x0006), Type(0x0008), Type(0x0013), Type(0x0089, Sub(0x00) | Subs(0x02, 0x03) | Sub(0x05))},
            kIn);
  return filter;
}
mpl::Filter_t const& MiscAreaFilter() {
  // Shares type 0x0086 with ImageryAreaFilter, whose mask has subtypes 0x13 and 0x15; the two
  // masks have no bit in common.
  static mpl::Filter_t const filter = Build({Type(0x0086, Sub(0x01) | Sub(0x0A) | Sub(0x12))}, kIn);
  return filter;
}
mpl::Filter_t const& ImageryAreaFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0086, Sub(0x13) | Sub(0x15))}, kIn);
  return filter;
}
mpl::Filter_t const& ParkAreaFilter() {
  static mpl::Filter_t const filter = Build(
      {Types(0x0014, 0x001A), Types(0x001E, 0x0020), Type(0x0089, Subs(0x0C, 0x0E)), Type(0x008A)}, kIn);
  return filter;
}
mpl::Filter_t const& RunwayAreaFilter() {
  static mpl::Filter_t const filter =
      Build({Type(0x000E), Type(0x0089, Sub(0x0B)), Type(0x008E, Subs(0x00, 0x07) | Subs(0x09, 0x0B) | Subs(0x0E, 0x10))},
            kIn);
  return filter;
}
mpl::Filter_t const& WaterAreaFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0028), Type(0x0032), Types(0x003C, 0x0044), Types(0x0046, 0x0049),
                                             Type(0x004C), Type(0x008B)},
                                            kIn);
  return filter;
}
mpl::Filter_t const& WoodsAreaFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0050), Type(0x008C, Sub(0x03))}, kIn);
  return filter;
}

// Lines.
mpl::Filter_t const& MinorContourLineFilter() {
  // The three contour filters each take one type from 0x0020 to 0x0022 and one subtype of 0x0049
  // from 0x00 to 0x02, so a line matches at most one of them.
  static mpl::Filter_t const filter = Build({Type(0x0020), Type(0x0049, Sub(0x00))}, kIn);
  return filter;
}
mpl::Filter_t const& IntContourLineFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0021), Type(0x0049, Sub(0x01))}, kIn);
  return filter;
}
mpl::Filter_t const& MajorContourLineFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0022), Type(0x0049, Sub(0x02))}, kIn);
  return filter;
}
mpl::Filter_t const& AllLineFilter() {
  // The list has gaps: types 0x002C to 0x003F and 0x0042 are not in it, 0x0041 lacks subtype 0x01,
  // and 0x0047 is limited to 0x01, 0x02, 0x06 and 0x07.
  static mpl::Filter_t const filter =
      Build({Types(0x0000, 0x002B), Type(0x0040), Type(0x0041, Sub(0x00) | Subs(0x02, 0x09)), Types(0x0043, 0x0046),
             Type(0x0047, Subs(0x01, 0x02) | Subs(0x06, 0x07)), Types(0x0048, 0x006D)},
            kIn);
  return filter;
}
mpl::Filter_t const& RoadFilter() {
  static mpl::Filter_t const filter = Build({Types(0x0001, 0x0013), Type(0x0048, Subs(0x00, 0x0B))}, kIn);
  return filter;
}
mpl::Filter_t const& MarineLineFilter() {
  static mpl::Filter_t const filter =
      Build({Types(0x0000, 0x0028), Types(0x002A, 0x002B), Type(0x0040), Type(0x0041, Subs(0x00, 0x0A)),
             Type(0x0043, Subs(0x00, 0x07)), Type(0x0044, Subs(0x00, 0x0C)), Type(0x0045, Subs(0x00, 0x08)),
             Type(0x0046, Subs(0x00, 0x12)), Type(0x0047, Subs(0x00, 0x07)), Type(0x0048, Subs(0x00, 0x0D)),
             Type(0x0049, Subs(0x00, 0x05)), Type(0x004A, Subs(0x00, 0x05)), Type(0x004C, Subs(0x00, 0x03) | Sub(0x05)),
             Types(0x004D, 0x004F)},
            kIn);
  return filter;
}
mpl::Filter_t const& FishingLineFilter() {
  // Overlaps MarineLineFilter in places: 0x0043 subtype 0x07 is in both, while subtype 0x08 is
  // only here. A line can therefore match both filters.
  static mpl::Filter_t const filter =
      Build({Type(0x0017), Type(0x0019), Type(0x001C), Type(0x001E), Types(0x0027, 0x0028), Types(0x002A, 0x002B),
             Type(0x0041, Sub(0x01)), Type(0x0043, Subs(0x07, 0x08)), Type(0x0044, Sub(0x04) | Sub(0x09)),
             Type(0x0045, Subs(0x01, 0x08)), Type(0x0046, Subs(0x07, 0x08) | Sub(0x0A) | Subs(0x13, 0x14)),
             Type(0x0047, Subs(0x00, 0x07)), Types(0x004D, 0x004F)},
            kIn);
  return filter;
}

// Points.
mpl::Filter_t const& ExcludePointPopupFilter() {
  static mpl::Filter_t const filter = Build({Types(0x0014, 0x0015), Types(0x001E, 0x001F), Type(0x0103, Sub(0x02)),
                                             Types(0x0105, 0x0106), Type(0x0108, Sub(0x01))},
                                            kEx);
  return filter;
}
mpl::Filter_t const& ServiceFilter() {
  // Exclusive, though the name does not say so. Joining 0x00 to 0x03 with 0x05 to 0x1F sets every
  // bit but bit 4, the mask 0xFFFFFFEF, so subtype 0x04 of 0x002F and 0x0110 is not among the
  // listed points.
  static mpl::Filter_t const filter =
      Build({Types(0x0029, 0x002E), Type(0x002F, Subs(0x00, 0x03) | Subs(0x05, 0x1F)), Types(0x0030, 0x0031),
             Type(0x0040), Types(0x0045, 0x0046), Type(0x004D), Types(0x010B, 0x010F),
             Type(0x0110, Subs(0x00, 0x03) | Subs(0x05, 0x1F)), Type(0x0111), Types(0x0135, 0x0137)},
            kEx);
  return filter;
}
mpl::Filter_t const& GpnFilter() {
  static mpl::Filter_t const filter = Build({Types(0x0064, 0x0065), Type(0x0066, Subs(0x00, 0x18))}, kEx);
  return filter;
}
mpl::Filter_t const& SmallCityFilter() {
  static mpl::Filter_t const filter = Build({Types(0x0009, 0x000D), Type(0x0114, Sub(0x00) | Subs(0x0A, 0x0C))}, kEx);
  return filter;
}
mpl::Filter_t const& SoundingFilter() {
  static mpl::Filter_t const filter = Build({Type(0x0062), Type(0x0103, Subs(0x01, 0x02))}, kEx);
  return filter;
}
mpl::Filter_t const& ExcludeTideStationsFilter() {
  // Built from the same element as IncludeTideStationsFilter, so the pair cannot differ in
  // subtypes. The element's static is finished while this filter is being made, so at exit it is
  // destroyed after the filter.
  static mpl::Filter_t const filter(TideStationsFilterElement(), mpl::Filter_t::Exclusive);
  return filter;
}
mpl::Filter_t const& IncludeTideStationsFilter() {
  static mpl::Filter_t const filter(TideStationsFilterElement(), mpl::Filter_t::Inclusive);
  return filter;
}
mpl::Filter_t const& IncludeCurrentStationsFilter() {
  static mpl::Filter_t const filter(CurrentStationsFilterElement(), mpl::Filter_t::Inclusive);
  return filter;
}
mpl::Filter_t const& ExcludeAllPointsFilter() {
  static mpl::Filter_t const filter(uint16_t{0x0000}, uint16_t{0x0145}, mpl::Filter_t::Exclusive);
  return filter;
}
mpl::Filter_t const& ExcludeContourPointsFilter() {
  // The same row appears in IncludeContourPointsFilter with the opposite clusivity; the two stay a
  // pair only while both rows are edited together.
  static mpl::Filter_t const filter = Build({Type(0x013B, Subs(0x00, 0x01))}, kEx);
  return filter;
}
mpl::Filter_t const& IncludeContourPointsFilter() {
  static mpl::Filter_t const filter = Build({Type(0x013B, Subs(0x00, 0x01))}, kIn);
  return filter;
}
mpl::Filter_t const& ExcludeFishingPointsFilter() {
  // Not the opposite of IncludeFishingPointsFilter: this one lists a single subtype of 0x0107,
  // while that one lists six subtypes of it and other types as well.
  static mpl::Filter_t const filter = Build({Type(0x0107, Sub(0x10))}, kEx);
  return filter;
}
mpl::Filter_t const& IncludeFishingPointsFilter() {
  static mpl::Filter_t const filter =
      Build({Types(0x0014, 0x0015), Types(0x001E, 0x001F), Type(0x002F, Sub(0x04)), Type(0x0106),
             Type(0x0107, Sub(0x04) | Sub(0x06) | Sub(0x0B) | Subs(0x0E, 0x10)), Types(0x0115, 0x0116)},
            kIn);
  return filter;
}
mpl::Filter_t const& IncludeNavaidPointsFilter() {
  static mpl::Filter_t const filter =
      Build({Types(0x0016, 0x001B), Type(0x005B), Types(0x005D, 0x005E), Types(0x006E, 0x006F), Types(0x0101, 0x0102)},
            kIn);
  return filter;
}

void InitializeFilterTypes() {
  // The returned references are dropped, since the call itself makes the static; running this
  // again makes nothing new. The braced list needs one common function type, so every entry must
  // have the same signature.
  for (auto make : {CityAreaFilter, IsoAreaFilter, LandAreaFilter, PublicLandSurveyFilter, ManMadeAreaFilter,
                    ManMadeBuildingFilter, MiscAreaFilter, ImageryAreaFilter, ParkAreaFilter, RunwayAreaFilter,
                    WaterAreaFilter, WoodsAreaFilter, MinorContourLineFilter, IntContourLineFilter,
                    MajorContourLineFilter, AllLineFilter, RoadFilter, MarineLineFilter, FishingLineFilter,
                    ExcludePointPopupFilter, ServiceFilter, GpnFilter, SmallCityFilter, SoundingFilter,
                    ExcludeTideStationsFilter, IncludeTideStationsFilter, IncludeCurrentStationsFilter,
                    ExcludeAllPointsFilter, ExcludeContourPointsFilter, IncludeContourPointsFilter}) {
    make();
  }
}

}  // namespace map
