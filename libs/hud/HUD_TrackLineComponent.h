// The gauge component that draws the activity's track as a line map inside its frame and
// marks the current position on it with a knob. The knob is drawn by the component's knob
// components (an image or a small group, read from the gauge file like any component),
// placed with their frames relative to the knob point.
//
// The gauge hands over the whole track once (Track); every frame's value map moves the
// knob to the current latitude and longitude (Update). Previews place the knob by a
// fraction of the track's length instead. The line is stroked once into a cached bitmap.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "BASE_Location.h"
#include "HUD_Component.h"
#include "HUD_LineDrawStrategy.h"
#include "HUD_TrackDataComponent.h"

namespace hud {

// Gauges and groups hand it the track and the knob fraction through the track-data interface.
class TrackLineComponent_t : public Component_t, public TrackDataComponentIntf_t {
 public:
  using Polylines_t = hud::Polylines_t;
  using KnobComponents_t = std::vector<std::shared_ptr<Component_t>>;

  // Reads the base's keys, "padding", "thickness", "trackColor" and
  // "trackKnobComponents" (each made by the component factory with `folder`; objects it
  // refuses are skipped with its message in `errors`).
  TrackLineComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors);
  explicit TrackLineComponent_t(const base::graphics::Rect_t& frame);
  // A deep copy: own draw cache, cloned knobs, copied projection.
  TrackLineComponent_t(const TrackLineComponent_t& other);
  ~TrackLineComponent_t() override;

  // ---- View_t and Component_t ----
  // Translates to the rectangle and scales frame units onto it, then manipulates and
  // renders; the renderer is not restored (the caller draws inside a saved state).
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  void UnloadDrawCaches() const override;
  std::unique_ptr<Component_t> CloneComponent() const override;
  // The palette setter of the component's own style recolours the line (not Color());
  // every setter is passed on to the knobs.
  void BackgroundColor(const base::graphics::Color_t& color) override;
  void AccentColor(const base::graphics::Color_t& color) override;
  void Accent2Color(const base::graphics::Color_t& color) override;
  void AutoForegroundColor(const base::graphics::Color_t& color) override;
  void CustomColor(const base::graphics::Color_t& color) override;
  Keys_t SupportedKeys() const override;
  // "trackColor" is not written.
  std::unique_ptr<Json::Value> JsonRepresentation() const override;
  // Knobs first; false from any knob stops before this component.
  bool ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) override;
  // Hands the value map to the knobs and moves the knob to the map's position.
  void Update() override;
  bool UpdatesOnlyFromValues() const override { return false; }
  // The cached line at the origin, then the knobs at the knob point.
  void Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;

  // ---- Track ----
  // Projects the polylines into the frame, north up, one scale for both axes (in
  // semicircles), centred in the frame less padding and half the line's thickness on
  // every side. A track without extent in latitude or longitude projects to nothing.
  void Track(const Polylines_t& polylines) override;
  // Puts the knob at the fraction of the projected length (gaps between polylines
  // included); 0 is the first point, 1 and above the last.
  void TrackKnobDistancePercentage(double fraction) override;
  // Puts the knob on the position with the projection of the last Track; nothing
  // without a projected track.
  void TrackKnobPosition(const base::location::Position_t& position);
  // Hands the projected line, frame, colour and thickness to the draw cache again.
  void UpdateTrackLineDrawStrategy() const;

  std::shared_ptr<const LinePaths_t> ProjectedPolylines() const { return mPolylines; }
  const base::graphics::Color_t& TrackColor() const { return mTrackColor; }
  double Padding() const { return mPadding; }
  double Thickness() const { return mThickness; }
  const KnobComponents_t& KnobComponents() const { return mKnobComponents; }
  double TrackLength() const { return mTrackLength; }
  base::graphics::Point_t KnobPosition() const { return {mKnobX, mKnobY}; }
  double KnobDistanceFraction() const { return mKnobFraction; }
  base::graphics::Point_t Offset() const { return {mOffsetX, mOffsetY}; }
  double Scale() const { return mScale; }
  int32_t OriginLat() const { return mOriginLat; }
  int32_t OriginLon() const { return mOriginLon; }

 private:
  // Recolours the line when the setter's style is the component's own.
  void PaletteColor(ColorStyle_t style, const base::graphics::Color_t& color);

  std::unique_ptr<LineDrawStrategyIntf_t> mDrawStrategy;
  std::shared_ptr<LinePaths_t> mPolylines;
  base::graphics::Color_t mTrackColor{0, 0, 0, 255};
  double mPadding = 1.0;
  double mThickness = 1.0;
  KnobComponents_t mKnobComponents;
  double mTrackLength = 0.0;
  double mKnobX = 0.0;
  double mKnobY = 0.0;
  double mKnobFraction = 0.0;
  double mOffsetX = 0.0;
  double mOffsetY = 0.0;
  double mScale = 1.0;
  int32_t mOriginLat = 0;
  int32_t mOriginLon = 0;
};

}  // namespace hud
