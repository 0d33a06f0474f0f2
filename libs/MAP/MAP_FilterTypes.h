// The named feature filters of the map layer: classes of areas, lines and points (city
// areas, water, roads, services, tide stations, ...), each a shared, read-only filter made
// on first use (thread-safe) and kept for the life of the process. Every call of a function
// returns the same object. Each filter applies to one kind of feature only.
#pragma once

namespace mpl {
class Filter_t;
}

namespace map {

// Areas (inclusive).
mpl::Filter_t const& CityAreaFilter();
mpl::Filter_t const& IsoAreaFilter();
mpl::Filter_t const& LandAreaFilter();
mpl::Filter_t const& PublicLandSurveyFilter();
mpl::Filter_t const& ManMadeAreaFilter();
mpl::Filter_t const& ManMadeBuildingFilter();
mpl::Filter_t const& MiscAreaFilter();
mpl::Filter_t const& ImageryAreaFilter();
mpl::Filter_t const& ParkAreaFilter();
mpl::Filter_t const& RunwayAreaFilter();
mpl::Filter_t const& WaterAreaFilter();
mpl::Filter_t const& WoodsAreaFilter();

// Lines (inclusive).
mpl::Filter_t const& MinorContourLineFilter();
mpl::Filter_t const& IntContourLineFilter();
mpl::Filter_t const& MajorContourLineFilter();
mpl::Filter_t const& AllLineFilter();
mpl::Filter_t const& RoadFilter();
mpl::Filter_t const& MarineLineFilter();
mpl::Filter_t const& FishingLineFilter();

// Points.
mpl::Filter_t const& ExcludePointPopupFilter();
mpl::Filter_t const& ServiceFilter();
mpl::Filter_t const& GpnFilter();
mpl::Filter_t const& SmallCityFilter();
mpl::Filter_t const& SoundingFilter();
mpl::Filter_t const& ExcludeTideStationsFilter();
mpl::Filter_t const& IncludeTideStationsFilter();
mpl::Filter_t const& IncludeCurrentStationsFilter();
mpl::Filter_t const& ExcludeAllPointsFilter();
mpl::Filter_t const& ExcludeContourPointsFilter();
mpl::Filter_t const& IncludeContourPointsFilter();
mpl::Filter_t const& ExcludeFishingPointsFilter();
mpl::Filter_t const& IncludeFishingPointsFilter();
mpl::Filter_t const& IncludeNavaidPointsFilter();

// Makes the named filters ahead of their first use (all but the fishing and navaid point
// filters, which are made by their first call).
void InitializeFilterTypes();

}  // namespace map
