/*
 * Computes the scale notice of a map view, sorts the nearest results of a display into areas and
 * points, and builds the drawing layer's process-wide tables. The notice depends on the display
 * settings and on the resolution calculated from the projector. The results arrive in one mixed
 * queue, and ownership of those kept passes to the caller's lists. The table set-up runs under the
 * singleton lock, after the place-name search has been installed.
 */
#include "MAP_SearchArea.h"

#include "GLO_Singleton.h"
#include "MAP_ApplicationOptions.h"
#include "MAP_BaseMapCityName.h"
#include "MAP_BrushCache.h"
#include "MAP_Color.h"
#include "MAP_DisplaySettings.h"
#include "MAP_FilterTypes.h"
#include "MAP_FindNear.h"
#include "MAP_FontCache.h"
#include "MAP_ImageBroadcaster.h"
#include "MAP_MapAreas.h"
#include "MAP_MapLines.h"
#include "MAP_MapPointNearestResult.h"
#include "MAP_MapPoints.h"
#include "MAP_PenCache.h"
#include "MAP_Symbol.h"
#include "MAP_Utilities.h"
#include "MAP_ZOrderFilters.h"
#include "MEASUREMENT_UnitConverterTable.h"
#include "MEASUREMENT_Units.h"
#include "MPL_CustomDrawTypes.h"
#include "MPL_Filter.h"
#include "MPL_TitleCase.h"
#include "WIN_Language.h"
#include "WIN_Lock.h"
#include "WIN_ResourceString.h"

namespace map_search_area {

// Loaded once and kept for the whole process, while the other two notices are loaded anew at each
// call.
std::wstring const& TooDetailedText() {
  static std::wstring const text = win::ResourceString(L"map", L"IDS_MAP_36", __FILE__, __LINE__);
  return text;
}

// The largest area type the search-area results list.
constexpr uint16_t kLastListedAreaType = 0x008E;

}  // namespace map_search_area

namespace map {

// The reasons are tried in order of precedence and the first that applies gives the text; the
// resolution is calculated only when neither an override nor switched-off detailed maps has
// decided.
std::wstring ScaleNotationText(GeoProjectorIntf_t const& projector, ScaleInfoIntf_t const& scaleInfo, bool& isNotice) {
  isNotice = false;
  std::wstring text;
  if (!scaleInfo.HasScaleNotation()) return text;
  if (scaleInfo.NotationOverride()) {
    text = win::ResourceString(L"map", L"IDS_MAP_288", __FILE__, __LINE__);
    isNotice = true;
  } else if (!DisplaySettings().DetailedMaps()) {
    text = win::ResourceString(L"map", L"IDS_MAP_670", __FILE__, __LINE__);
    isNotice = true;
  } else {
    unsigned const supported = scaleInfo.SupportedResolution();
    unsigned const resolution =
        DisplaySettings().DetailLevel() > 0 ? CalculateRawResolution(projector) : CalculateResolution(projector);
    // One level beyond the data is tolerated: with 20 supported, 21 gives no notice and 22 does.
    // The sum is made in unsigned, so a supported value of 255 does not wrap to 0.
    if (resolution > supported + 1) {
      text = map_search_area::TooDetailedText();
      isNotice = true;
    }
  }
  return text;
}

void NearestResultsForSearchArea(geo::Circle_t const& circle, DisplayIntf_t const& display,
                                 std::vector<glo::SmartPtr_t<MapAreaNearestResult_t>>& areaResults,
                                 std::vector<glo::SmartPtr_t<MapPointNearestResult_t>>& pointResults) {
  glo::PointerQueue_t<NearestResultIntf_t> queue;
  display.NearestResults(circle, circle.Center, queue);
  while (!queue.empty()) {
    // The result is owned here until release() gives it up to a list's smart pointer; without the
    // release two owners would hold the same object. Each list keeps the order of the queue.
    glo::AutoPtr<NearestResultIntf_t> result = queue.pop();
    if (auto* area = dynamic_cast<MapAreaNearestResult_t*>(result.get())) {
      if (area->Type() <= map_search_area::kLastListedAreaType) {
        result.release();
        areaResults.emplace_back(area);
      }
    } else if (auto* point = dynamic_cast<MapPointNearestResult_t*>(result.get())) {
      // A point whose nearest position is unknown is not released, so it goes with its owner at
      // the end of the pass.
      if (point->NearestPosition().IsKnown()) {
        result.release();
        pointResults.emplace_back(point);
      }
    }
  }
}

RenderingSingletonInitializer_t::RenderingSingletonInitializer_t() {
  // The trip planner asks for place names from the start: the base-map search comes before
  // the drawing tables (a search installed before, a test's, stays).
  if (!HasCitySearch()) SetCitySearch(MakeBaseMapCitySearch());
  // Held until the constructor returns, so it covers all the table building below but not the
  // search installed above.
  win::SmartCriticalSection_t const guard(&glo::SingletonCriticalSection());
  InitializeBrushTables();
  InitializePenTables();
  InitializeColorTables();
  InitializeColorReplacementTable();
  InitializeFontTable();
  InitializeSymbolTables();
  (void)ApplicationOptions();
  (void)measurement::Units();
  (void)measurement::UnitConverterTable();
  (void)MapDetailTable();
  (void)DisplaySettings();
  (void)ImageBroadcaster();
  (void)ImageBroadcaster().GetMapImageList();
  (void)MapAreas();
  (void)MapLines();
  (void)MapPoints();
  (void)DefaultAreaZOrderFilters();
  (void)DefaultLineZOrderFilters();
  (void)MarineAreaZOrderFilters();
  (void)MarineLineZOrderFilters();
  (void)FishingAreaZOrderFilters();
  (void)FishingLineZOrderFilters();
  InitializeFilterTypes();
  (void)mpl::BoundingPolyFilter();
  (void)mpl::CardExtentsFilter();
  (void)mpl::ClipRegionFilter();
  (void)mpl::AllContourLineFilter();
  (void)mpl::CityPointFilter();
  (void)mpl::ExcludePointFilter();
  (void)mpl::ExcludeDepthFilter();
  mpl::InitializeCustomDrawTypes();
  mpl::InitializeStringTables();
  (void)win::AppLanguageId();
}

}  // namespace map
