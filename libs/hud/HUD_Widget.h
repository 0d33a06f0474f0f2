// One gauge: a root group of components read from a gauge file (".cwg"), the widget types
// it is offered for, its place in a template and its kind of data. Each frame the gauge
// receives its value and the frame's value map and draws itself into a rectangle.
#pragma once

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BASE_Geometry.h"
#include "BASE_Location.h"
#include "BASE_Optional.h"
#include "HUD_GraphData.h"
#include "HUD_Manipulation.h"
#include "HUD_RelativePosition.h"
#include "HUD_TrackDataComponent.h"
#include "HUD_ValueData.h"
#include "HUD_View.h"
#include "HUD_WidgetType.h"

namespace Json {
class Value;
}

namespace hud {

class Component_t;
class GroupComponent_t;

class Widget_t : public View_t, public GraphDataIntf_t {
 public:
  using WidgetTypes_t = std::set<WidgetType_t>;
  using ComponentList_t = std::vector<const Component_t*>;
  using Keys_t = std::set<std::string>;

  // Builds the gauge from a parsed gauge file; `folder` is the file's folder ending in "/".
  // A document that is not an object counts as an empty one. Problems become lines.
  Widget_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors);
  // A gauge around a deep copy of the group.
  explicit Widget_t(const GroupComponent_t& group);
  Widget_t(const Widget_t& other);
  Widget_t& operator=(const Widget_t&) = delete;
  ~Widget_t() override;

  // ---- View_t ----
  std::unique_ptr<View_t> Clone() const override;
  // The root group's frame.
  base::graphics::Rect_t Frame() const override;
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  void UnloadDrawCaches() const override;
  // True sets the gauge's own flag; false clears the whole tree.
  void NeedsDisplay(bool needsDisplay) const override;
  bool NeedsDisplay() const override;

  // ---- Kinds ----
  // A copy of the same concrete kind.
  virtual std::unique_ptr<Widget_t> CloneWidget() const;
  // Whether the gauge paints the pixel at the point (in the gauge's coordinates).
  virtual bool OverlapsWithPoint(const base::graphics::Point_t& point) const;
  // Draws the gauge with every painted pixel tinted with the colour.
  virtual void DrawHighlighted(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                               const base::graphics::Color_t& color) const;
  // The root group without its text components, for thumbnails.
  virtual void DrawWithoutText(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;
  virtual Keys_t SupportedKeys() const;
  virtual std::unique_ptr<Json::Value> JsonRepresentation() const;
  void CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                const measurement::UnitsIntf_t& units) override;
  void GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) override;

  // ---- Drawing ----
  // Draws only the listed children of the root group, in the list's order, into `rect`
  // (scaled from the gauge's frame).
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
            const ComponentList_t& components) const;
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect, const ComponentList_t& components,
            bool forHitTesting) const;
  void DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;

  // ---- Data ----
  ValueDataType_t ValueDataType() const { return mValueDataType; }
  // Also the default kind of the gauge's graphs.
  void ValueDataType(ValueDataType_t type);
  // The gauge's own value goes to the components of the generic kind, the map to the rest.
  void ValueData(const ValueData_t& value, const ValueDataMap_t& values);
  // Handed to the track-line components of the gauge.
  void Track(const Polylines_t& track);
  void TrackDistancePercentage(double percentage);

  // ---- Facts ----
  // The gauge's own widget type (kinds above generic) and those of its auxiliary parts.
  WidgetTypes_t UsedTypes() const;
  const WidgetTypes_t& SupportedTypes() const { return mSupportedTypes; }
  const WidgetTypes_t& AuxiliaryTypes() const { return mAuxiliaryTypes; }
  // 0 small, 1 medium, 2 large, from the frame.
  int WidgetSize() const;
  const std::wstring& ThumbnailPath() const { return mThumbnailPath; }
  bool Unlisted() const { return mUnlisted; }
  const RelativePosition_t& RelativePosition() const { return mOrigin; }
  void RelativePosition(const RelativePosition_t& position) { mOrigin = position; }
  GroupComponent_t& Group() const { return *mGroup; }
  // The root group's shared owner, for callers that keep a weak reference to it.
  std::shared_ptr<GroupComponent_t> GroupPtr() const { return mGroup; }

 private:
  std::shared_ptr<GroupComponent_t> mGroup;
  ValueDataType_t mValueDataType = ValueDataType_t::generic;
  WidgetTypes_t mSupportedTypes;
  std::shared_ptr<const Json::Value> mStoredSupported;
  std::shared_ptr<const Json::Value> mStoredUnsupported;
  WidgetTypes_t mAuxiliaryTypes;
  std::wstring mThumbnailPath;
  RelativePosition_t mOrigin{0, 0, RelativePosition_t::eLeft | RelativePosition_t::eTop};
  bool mUnlisted = false;
};

// The gauge in the file; never empty: a missing or broken file gives an empty gauge and
// lines in `errors`.
std::unique_ptr<Widget_t> MakeWidget(const std::wstring& path, std::wostream& errors);
std::unique_ptr<Widget_t> MakeWidget(const std::wstring& path);

}  // namespace hud
