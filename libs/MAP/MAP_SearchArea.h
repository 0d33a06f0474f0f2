// Entry points over the map drawing layer: the notice a map view shows beside its scale, the
// area and point results near a circle of a map display, and the set-up of every
// process-wide table of the drawing layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GEO_Circle.h"
#include "GLO_PointerContainers.h"
#include "GLO_SmartPtr.h"

namespace map {

class GeoProjectorIntf_t;
class NearestResultIntf_t;
class MapAreaNearestResult_t;
class MapPointNearestResult_t;

// What a map view tells of its scale notice.
class ScaleInfoIntf_t {
 public:
  virtual ~ScaleInfoIntf_t() = default;
  // True when the view's own notice replaces the computed one.
  virtual bool NotationOverride() const = 0;
  // The highest map resolution the view's map data supports.
  virtual uint8_t SupportedResolution() const = 0;
  // Whether the view wants a scale notice at all.
  virtual bool HasScaleNotation() const = 0;
};

// A map display, as far as the search-area results ask it.
class DisplayIntf_t {
 public:
  virtual ~DisplayIntf_t() = default;
  // Fills the queue with the nearest results of the display's maps for the circle and position.
  virtual void NearestResults(geo::Circle_t const& circle, geo::Position_t const& position,
                              glo::PointerQueue_t<NearestResultIntf_t>& queue) const = 0;
};

// The notice beside the view's scale, empty when there is none; isNotice tells whether a text
// is returned: the view's override, the detailed maps switched off, or the view zoomed in
// beyond what its map data supports.
std::wstring ScaleNotationText(GeoProjectorIntf_t const& projector, ScaleInfoIntf_t const& scaleInfo, bool& isNotice);

// The display's results near the circle: areas of the types up to 0x8E and points with a
// position are appended (neither list is cleared first); other results are dropped.
void NearestResultsForSearchArea(geo::Circle_t const& circle, DisplayIntf_t const& display,
                                 std::vector<glo::SmartPtr_t<MapAreaNearestResult_t>>& areaResults,
                                 std::vector<glo::SmartPtr_t<MapPointNearestResult_t>>& pointResults);

// Installs the base map's place-name search (unless a search is installed) and creates
// every process-wide table and setting object of the map drawing layer, in the order they
// depend on each other. Made once, at program start.
class RenderingSingletonInitializer_t {
 public:
  RenderingSingletonInitializer_t();
};

}  // namespace map
