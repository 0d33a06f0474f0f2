// The graph line component: the course of one kind of data (speed, pace, cadence, power,
// heart rate, elevation or temperature) over a whole track as a line in the frame,
// optionally filled down to the frame's bottom, with up to three markers showing where the
// video is on it: one sliding horizontally with the time, one sliding vertically to the
// line's height at that time, one sitting on the line there.
//
// Each track's line is computed once from its graph points factory into a graph cache and
// drawn through a bitmap that keeps it; per frame only the marker position is recomputed.
#pragma once

#include <map>
#include <memory>

#include "BASE_Optional.h"
#include "HUD_Component.h"
#include "HUD_GraphDataComponent.h"
#include "HUD_LineDrawStrategy.h"

namespace hud {

class GraphComponent_t : public Component_t, public GraphDataComponentIntf_t {
 public:
  // One computed line.
  struct GraphCache_t {
    // The polylines in frame coordinates; always one.
    std::shared_ptr<LinePaths_t> points;
    std::unique_ptr<LineDrawStrategyIntf_t> lineDrawer;
    double startTime = 0.0;  // time of the first graph point
    double endTime = 0.0;    // time of the last graph point
  };
  // Factories are told apart by identity; an entry may hold no cache (too few points).
  using GraphCaches_t = std::map<std::shared_ptr<GraphPointsFactoryIntf_t>, std::shared_ptr<GraphCache_t>>;

  // Reads the base's keys, then "lineWidth", "lineColor", "bottomFillColor" and the marker
  // components "xAxisMarkerComponent", "yAxisMarkerComponent" and "lineMarkerComponent",
  // whose file references resolve against `folder`.
  GraphComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors);
  explicit GraphComponent_t(const base::graphics::Rect_t& frame);
  // Copies the settings and clones the markers; the renderings are not copied, so the copy
  // shows nothing until it is given graph data.
  GraphComponent_t(const GraphComponent_t& other);
  ~GraphComponent_t() override;

  // ---- View_t and Component_t ----
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  // Drops the bitmaps of the lines; they are stroked again when next drawn.
  void UnloadDrawCaches() const override;
  std::unique_ptr<Component_t> CloneComponent() const override;
  // The palette colours recolour the line and the fill (keeping their alphas as read) when
  // the style matches, and always reach the markers.
  void BackgroundColor(const base::graphics::Color_t& color) override;
  void AccentColor(const base::graphics::Color_t& color) override;
  void Accent2Color(const base::graphics::Color_t& color) override;
  void AutoForegroundColor(const base::graphics::Color_t& color) override;
  void CustomColor(const base::graphics::Color_t& color) override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;
  // The markers first, each whatever the others answer; the graph itself only when all
  // of them answered true.
  bool ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) override;
  // Hands the value map to the markers and places them at the time of the frame.
  void Update() override;
  bool UpdatesOnlyFromValues() const override { return false; }
  // The current factory's line, then the markers at the marker position.
  void Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;

  // ---- GraphDataComponentIntf_t ----
  void CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                const measurement::UnitsIntf_t& units) override;
  void GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) override;
  void DefaultGraphValueDataType(ValueDataType_t type) override;

  // ---- The graph ----
  // The component's own kind when above generic, else the default graph kind.
  ValueDataType_t GraphedType() const;
  // Hands a cache's line to its drawer again with the current frame and colours.
  void RefreshGraphRender(const std::shared_ptr<GraphCache_t>& cache);
  void RefreshAllGraphRenders();
  const GraphCaches_t& GraphCaches() const { return mGraphCaches; }
  const std::shared_ptr<GraphPointsFactoryIntf_t>& CurrentFactory() const { return mCurrentFactory; }
  const base::containers::optional<base::graphics::Point_t>& MarkerPosition() const { return mMarkerPosition; }
  double LineWidth() const { return mLineWidth; }
  const base::graphics::Color_t& LineColor() const { return mLineColor; }
  const base::graphics::Color_t& BottomFillColor() const { return mBottomFillColor; }
  const Component_t* XAxisMarker() const { return mXAxisMarker.get(); }
  const Component_t* YAxisMarker() const { return mYAxisMarker.get(); }
  const Component_t* LineMarker() const { return mLineMarker.get(); }

 private:
  // The line of one factory for the graphed kind; empty with fewer than two points.
  std::shared_ptr<GraphCache_t> CreateGraphCache(const GraphPointsFactoryIntf_t& factory,
                                                 const measurement::UnitsIntf_t& units) const;
  // The cache last made, in place of `cache` when both hold the same line over the same
  // times: a new factory of the same points (the designer makes one per value step) then
  // keeps the line already drawn rather than drawing it again.
  std::shared_ptr<GraphCache_t> ReuseEqualGraphCache(std::shared_ptr<GraphCache_t> cache);
  void RefreshMarkerPosition();
  // The cache of the current factory, or none.
  const GraphCache_t* CurrentCache() const;
  // Recolours line and fill with the palette colour, keeping their alphas as read.
  void ApplyStyleColor(const base::graphics::Color_t& color);
  // Runs a palette call on each marker present.
  void ForEachMarker(const std::function<void(Component_t&)>& call);

  std::unique_ptr<Component_t> mXAxisMarker;
  std::unique_ptr<Component_t> mYAxisMarker;
  std::unique_ptr<Component_t> mLineMarker;
  GraphCaches_t mGraphCaches;
  std::shared_ptr<GraphCache_t> mLastGraphCache;
  std::shared_ptr<GraphPointsFactoryIntf_t> mCurrentFactory;
  base::containers::optional<base::graphics::Point_t> mMarkerPosition;
  double mLineWidth = 1.0;
  base::graphics::Color_t mLineColor{0, 0, 0, 255};
  base::graphics::Color_t mBottomFillColor{0, 0, 0, 0};
  uint8_t mLineAlphaAsRead = 255;
  uint8_t mFillAlphaAsRead = 0;
  ValueDataType_t mDefaultGraphValueDataType = ValueDataType_t::generic;
};

}  // namespace hud
