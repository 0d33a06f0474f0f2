/*
 * Turns a track's timed values into a line in frame coordinates and draws it with its markers.
 * CacheGraphDataRenderings and GraphData build a cache per factory: CreateGraphCache computes the
 * points, ReuseEqualGraphCache swaps in the previous cache if it is equal, and RefreshGraphRender
 * passes points, frame, width and colours to the drawer. GraphData also picks the factory whose
 * line is shown and clears the marker position. Update then has to run before markers appear,
 * since it finds their position from the UTC time in the value map. Render only reads this state.
 */
#include "HUD_GraphComponent.h"

#include <json/value.h>

#include <algorithm>

#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_BitmapLineDraw.h"
#include "HUD_ComponentFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_JsonValue.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"

namespace hud {

namespace hud_graphcomponent {

// Whether two graph lines have the very same points.
bool SameLines(const LinePaths_t& a, const LinePaths_t& b) {
  // The four-iterator form of std::equal compares lengths too, so a line that is merely the
  // beginning of another one does not count as the same.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const graphics::PointList_t& p, const graphics::PointList_t& q) {
                      return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                                        [](const base::graphics::Point_t& u, const base::graphics::Point_t& v) {
                                          // Coordinates are compared exactly, without a tolerance:
                                          // equal input put through the same arithmetic gives
                                          // identical numbers.
                                          return u.x == v.x && u.y == v.y;
                                        });
                    });
}


using base::graphics::Color_t;

const std::string cLineWidthKey = "lineWidth";
const std::string cLineColorKey = "lineColor";
const std::string cBottomFillColorKey = "bottomFillColor";
const std::string cXAxisMarkerKey = "xAxisMarkerComponent";
const std::string cYAxisMarkerKey = "yAxisMarkerComponent";
const std::string cLineMarkerKey = "lineMarkerComponent";

const Color_t cDefaultLineColor(0, 0, 0, 255);
const Color_t cDefaultFillColor(0, 0, 0, 0);

// Single precision, as the drawing layer holds its coordinates.
double Float(double value) { return static_cast<double>(static_cast<float>(value)); }

std::unique_ptr<Component_t> ReadMarker(const Json::Value& json, const std::string& key, const std::wstring& folder,
                                        std::wostream& errors) {
  // The lookup below is valid only on an object or a null value, so other JSON is turned away
  // first. Unlike operator[], find does not add a missing key.
  if (!json.isObject()) return nullptr;
  const Json::Value* member = json.find(key.data(), key.data() + key.size());
  if (member == nullptr) return nullptr;
  return MakeComponent(*member, folder, errors);
}

void WriteMarker(Json::Value& object, const std::string& key, const std::unique_ptr<Component_t>& marker) {
  if (!marker) return;
  // A marker that is absent or writes nothing leaves its key out altogether, and ReadMarker turns
  // a missing key back into no marker.
  std::unique_ptr<Json::Value> written = marker->JsonRepresentation();
  if (written && !written->empty()) object[key] = std::move(*written);
}

// The converter into the units the user reads a kind in; pace is graphed as speed.
const measurement::UnitConverter_t* Converter(ValueDataType_t type, const measurement::UnitsIntf_t& units) {
  switch (type) {
    case ValueDataType_t::temperature:
      return units.TemperatureConverter();
    case ValueDataType_t::elevation:
      return units.ElevationConverter();
    case ValueDataType_t::speed:
    case ValueDataType_t::pace:
      return units.SpeedConverter();
    // The null result tells CreateGraphCache to use the lowest and highest value of the data as
    // the vertical range.
    default:
      return nullptr;
  }
}

// The colour's red, green and blue with its alpha scaled by an alpha as read.
Color_t Styled(const Color_t& color, uint8_t alphaAsRead) {
  // The fraction is dropped, not rounded: a palette alpha of 128 with a read alpha of 128 gives
  // 64.25, stored as 64. A read alpha of 0, the default for the fill, stays 0 under every palette
  // colour.
  const float alpha = static_cast<float>(color.a) * (static_cast<float>(alphaAsRead) / 255.0f);
  return Color_t(color.r, color.g, color.b, static_cast<uint8_t>(alpha));
}

}  // namespace hud_graphcomponent

GraphComponent_t::GraphComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors)
    : Component_t(json, errors) {
  using namespace hud_graphcomponent;
  mLineWidth = DoubleValue(cLineWidthKey, json, 1.0, errors);
  mLineColor = GfxColorValue(cLineColorKey, json, cDefaultLineColor, errors);
  mBottomFillColor = GfxColorValue(cBottomFillColorKey, json, cDefaultFillColor, errors);
  // The alphas are kept apart from the colours because ApplyStyleColor overwrites those. Scaling
  // from the current colour instead would fade the line with each call: with both alphas at 128 it
  // would go to 64, then 32, rather than staying at 64.
  mLineAlphaAsRead = mLineColor.a;
  mFillAlphaAsRead = mBottomFillColor.a;
  mXAxisMarker = ReadMarker(json, cXAxisMarkerKey, folder, errors);
  mYAxisMarker = ReadMarker(json, cYAxisMarkerKey, folder, errors);
  mLineMarker = ReadMarker(json, cLineMarkerKey, folder, errors);
}

GraphComponent_t::GraphComponent_t(const base::graphics::Rect_t& frame) : Component_t(frame) {}

// The markers are owned singly, so each is cloned and can be recoloured without touching the
// original. Caches, last cache and current factory start empty, which means GraphData must be
// called on the copy before it draws a line.
GraphComponent_t::GraphComponent_t(const GraphComponent_t& other)
    : Component_t(other),
      GraphDataComponentIntf_t(),
      mXAxisMarker(other.mXAxisMarker ? other.mXAxisMarker->CloneComponent() : nullptr),
      mYAxisMarker(other.mYAxisMarker ? other.mYAxisMarker->CloneComponent() : nullptr),
      mLineMarker(other.mLineMarker ? other.mLineMarker->CloneComponent() : nullptr),
      mMarkerPosition(other.mMarkerPosition),
      mLineWidth(other.mLineWidth),
      mLineColor(other.mLineColor),
      mBottomFillColor(other.mBottomFillColor),
      mLineAlphaAsRead(other.mLineAlphaAsRead),
      mFillAlphaAsRead(other.mFillAlphaAsRead),
      mDefaultGraphValueDataType(other.mDefaultGraphValueDataType) {}

GraphComponent_t::~GraphComponent_t() = default;

void GraphComponent_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  renderer.TranslateContext(static_cast<float>(rect.x), static_cast<float>(rect.y));
  const base::graphics::Rect_t frame = Frame();
  // A frame without width or height would divide by zero, so it is left unscaled. Otherwise a 200
  // by 100 frame drawn into 400 by 100 is stretched by 2 across and 1 down.
  if (frame.width > 0 && frame.height > 0) {
    renderer.ScaleContext(static_cast<float>(rect.width / frame.width), static_cast<float>(rect.height / frame.height));
  }
  ManipulateAndRender(renderer, rect);
}

void GraphComponent_t::UnloadDrawCaches() const {
  for (const auto& entry : mGraphCaches) {
    // Entries are null for factories with fewer than two points. Several entries may share one
    // cache, whose drawer is then told more than once.
    if (entry.second) entry.second->lineDrawer->UnloadDrawCache();
  }
}

std::unique_ptr<Component_t> GraphComponent_t::CloneComponent() const {
  return std::make_unique<GraphComponent_t>(*this);
}

void GraphComponent_t::BackgroundColor(const base::graphics::Color_t& color) {
  // The style decides only about this graph's own line and fill. A marker is a component in its
  // own right, so it gets the colour regardless. The four palette methods below follow the same
  // pattern.
  if (ColorStyle() == ColorStyle_t::background) ApplyStyleColor(color);
  ForEachMarker([&color](Component_t& marker) { marker.BackgroundColor(color); });
  NeedsDisplay(true);
}

void GraphComponent_t::AccentColor(const base::graphics::Color_t& color) {
  if (ColorStyle() == ColorStyle_t::accent) ApplyStyleColor(color);
  ForEachMarker([&color](Component_t& marker) { marker.AccentColor(color); });
  NeedsDisplay(true);
}

void GraphComponent_t::Accent2Color(const base::graphics::Color_t& color) {
  if (ColorStyle() == ColorStyle_t::accent2) ApplyStyleColor(color);
  ForEachMarker([&color](Component_t& marker) { marker.Accent2Color(color); });
  NeedsDisplay(true);
}

void GraphComponent_t::AutoForegroundColor(const base::graphics::Color_t& color) {
  if (ColorStyle() == ColorStyle_t::autoForeground) ApplyStyleColor(color);
  ForEachMarker([&color](Component_t& marker) { marker.AutoForegroundColor(color); });
  NeedsDisplay(true);
}

void GraphComponent_t::CustomColor(const base::graphics::Color_t& color) {
  if (ColorStyle() == ColorStyle_t::custom) ApplyStyleColor(color);
  ForEachMarker([&color](Component_t& marker) { marker.CustomColor(color); });
  NeedsDisplay(true);
}

Component_t::Keys_t GraphComponent_t::SupportedKeys() const {
  using namespace hud_graphcomponent;
  Keys_t keys = Component_t::SupportedKeys();
  // These are the six keys the constructor reads and JsonRepresentation writes; a new setting has
  // to be added in all three places.
  keys.insert({cLineWidthKey, cLineColorKey, cBottomFillColorKey, cXAxisMarkerKey, cYAxisMarkerKey, cLineMarkerKey});
  return keys;
}

std::unique_ptr<Json::Value> GraphComponent_t::JsonRepresentation() const {
  using namespace hud_graphcomponent;
  std::unique_ptr<Json::Value> json = Component_t::JsonRepresentation();
  Json::Value& object = *json;
  // Set after the base has written its part, so this type name stands whatever the base stored
  // under the key.
  object[gcComponentTypeKey] = base::string::ToUtf8(gcComponentTypeGraphLine);
  object[cLineWidthKey] = mLineWidth;
  object[cLineColorKey] = ValueFromGfxColor(mLineColor);
  object[cBottomFillColorKey] = ValueFromGfxColor(mBottomFillColor);
  WriteMarker(object, cXAxisMarkerKey, mXAxisMarker);
  WriteMarker(object, cYAxisMarkerKey, mYAxisMarker);
  WriteMarker(object, cLineMarkerKey, mLineMarker);
  return json;
}

bool GraphComponent_t::ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) {
  bool all = true;
  for (Component_t* marker : {mXAxisMarker.get(), mYAxisMarker.get(), mLineMarker.get()}) {
    // The call stands before the flag is changed and does not depend on it, so a false answer from
    // one marker does not keep the next from being visited.
    if (marker != nullptr && !marker->ExecuteOnAllComponents(function)) all = false;
  }
  return all && function(*this);
}

void GraphComponent_t::Update() {
  ForEachMarker([this](Component_t& marker) { marker.SharedValueDataMap(SharedValueDataMap()); });
  RefreshMarkerPosition();
}

void GraphComponent_t::Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t&) const {
  // The line goes first so that the markers lie on top of it.
  if (const GraphCache_t* cache = CurrentCache()) cache->lineDrawer->Draw(renderer);
  if (!mMarkerPosition) return;
  const float x = static_cast<float>(mMarkerPosition.value().x);
  const float y = static_cast<float>(mMarkerPosition.value().y);
  const auto drawAt = [&renderer](const Component_t* marker, float dx, float dy) {
    if (marker == nullptr) return;
    renderer.TranslateContext(dx, dy);
    // The marker is drawn at its own frame from the shifted origin, so the frame's x and y act as
    // an offset from the graph position. The shift is undone afterwards because the next marker
    // counts from the graph's origin again.
    marker->Draw(renderer, marker->Frame());
    renderer.TranslateContext(-dx, -dy);
  };
  drawAt(mXAxisMarker.get(), x, 0);
  drawAt(mYAxisMarker.get(), 0, y);
  drawAt(mLineMarker.get(), x, y);
}

void GraphComponent_t::CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                                const measurement::UnitsIntf_t& units) {
  // The current factory is left as it is: if the new list lacks it, no line is shown until
  // GraphData is called. The last cache also survives the clearing, so an equal line can be taken
  // over with its drawer.
  mGraphCaches.clear();
  for (const auto& factory : factories) {
    // A null cache is stored too, which marks the factory as handled and spares GraphData from
    // computing it again.
    if (factory) mGraphCaches[factory] = ReuseEqualGraphCache(CreateGraphCache(*factory, units));
  }
  RefreshAllGraphRenders();
  NeedsDisplay(true);
}

void GraphComponent_t::GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory,
                                 const measurement::UnitsIntf_t& units) {
  mCurrentFactory = std::move(factory);
  // A factory already in the map keeps its line as first computed, whatever units are passed now;
  // other units or another graphed kind take effect through CacheGraphDataRenderings. The map
  // holds its factories alive, so a new factory cannot turn up at the address of an old key.
  if (mCurrentFactory && mGraphCaches.count(mCurrentFactory) == 0) {
    std::shared_ptr<GraphCache_t> cache = ReuseEqualGraphCache(CreateGraphCache(*mCurrentFactory, units));
    mGraphCaches[mCurrentFactory] = cache;
    RefreshGraphRender(cache);
  }
  // The old position belongs to the previous line, so no marker is drawn until Update finds a new
  // one.
  mMarkerPosition = base::containers::optional<base::graphics::Point_t>();
  NeedsDisplay(true);
}

void GraphComponent_t::DefaultGraphValueDataType(ValueDataType_t type) {
  // Lines already cached keep the kind they were computed for, so this has to be set before the
  // graph data is handed over.
  mDefaultGraphValueDataType = type;
  NeedsDisplay(true);
}

ValueDataType_t GraphComponent_t::GraphedType() const {
  const ValueDataType_t own = ValueDataType();
  // The comparison relies on the order of the enumeration: kinds that can be graphed must be
  // declared after generic.
  return static_cast<int>(own) > static_cast<int>(ValueDataType_t::generic) ? own : mDefaultGraphValueDataType;
}

void GraphComponent_t::RefreshGraphRender(const std::shared_ptr<GraphCache_t>& cache) {
  if (!cache) return;
  // Only the drawer is renewed here. The points already contain the frame size and line width of
  // the time they were computed, so a change of either needs a new cache.
  cache->lineDrawer->UpdateLine(cache->points, Frame(), mLineColor, mLineWidth);
  cache->lineDrawer->UpdateBottomFill(cache->points, Frame(), mBottomFillColor);
}

void GraphComponent_t::RefreshAllGraphRenders() {
  for (const auto& entry : mGraphCaches) RefreshGraphRender(entry.second);
}

std::shared_ptr<GraphComponent_t::GraphCache_t> GraphComponent_t::CreateGraphCache(
    const GraphPointsFactoryIntf_t& factory, const measurement::UnitsIntf_t& units) const {
  using hud_graphcomponent::Float;
  const ValueDataType_t type = GraphedType();
  const TimeGraphPoints_t points = factory.TimeGraphPointsForValueType(type);
  // This also guarantees that the lowest, highest, first and last point read below exist.
  if (points.size() < 2) return nullptr;

  const auto [lowest, highest] = std::minmax_element(
      points.begin(), points.end(), [](const TimeGraphPoint_t& a, const TimeGraphPoint_t& b) { return a.Value < b.Value; });
  double low = lowest->Value;
  double high = highest->Value;
  const double t0 = points.front().Time;
  const double t1 = points.back().Time;

  // Kinds the user reads in a unit of their choice span whole markings of that unit, as
  // the gauge's scale does; the others span exactly the data.
  if (const measurement::UnitConverter_t* converter = hud_graphcomponent::Converter(type, units)) {
    // Works on a local copy, so the component's own intervals stay unchanged by the graph's range.
    IntervalData_t intervals = IntervalData();
    // The smallest interval is the parent group's "minInterval".
    const base::containers::optional<double> minInterval =
        Parent() != nullptr ? Parent()->MinInterval() : base::containers::optional<double>();
    intervals.SetInterval(converter->ValueToMajor(low), converter->ValueToMajor(high), minInterval);
    // The range is converted back because the points stay in their stored unit; only the two
    // limits pass through the user's unit.
    low = converter->MajorToValue(intervals.firstMarking);
    high = converter->MajorToValue(intervals.lastMarking);
  }

  const base::graphics::Rect_t frame = Frame();
  const double w = frame.width;
  const double h = frame.height;
  const double l = mLineWidth;
  const double half = Float(l / 2);
  const double dy = high - low != 0 ? high - low : 1.0;
  const double dx = t1 - t0 != 0 ? t1 - t0 : 1.0;
  graphics::PointList_t line;
  line.reserve(points.size());
  for (const TimeGraphPoint_t& point : points) {
    // The insets keep the stroke inside the frame's top and bottom. With a frame of 200 by 100 and
    // a line width of 4, x runs from 2 to 200, the highest value lies at y 2 and the lowest at 98.
    // If all values equal the lower limit, the divisor of 1 puts the line flat at 98.
    line.emplace_back((point.Time - t0) / dx * (w - half) + half, (h - l) - (point.Value - low) / dy * (h - l) + half);
  }

  auto cache = std::make_shared<GraphCache_t>();
  cache->points = std::make_shared<LinePaths_t>();
  cache->points->push_back(std::move(line));
  // The drawer starts without a line; the callers have to pass the cache to RefreshGraphRender
  // before it is drawn.
  cache->lineDrawer = std::make_unique<BitmapLineDraw_t>();
  cache->startTime = t0;
  cache->endTime = t1;
  return cache;
}

std::shared_ptr<GraphComponent_t::GraphCache_t> GraphComponent_t::ReuseEqualGraphCache(
    std::shared_ptr<GraphCache_t> cache) {
  const std::shared_ptr<GraphCache_t>& last = mLastGraphCache;
  // The times must match as well as the points, because x is relative to the track's start: two
  // tracks of the same shape at different hours have equal points but place their markers
  // differently. Only the cache made last is compared, so equal lines with another between them
  // stay separate.
  if (cache && last && last->startTime == cache->startTime && last->endTime == cache->endTime &&
      hud_graphcomponent::SameLines(*last->points, *cache->points)) {
    return last;
  }
  // A null cache is remembered too, so the line after it is computed anew even if it equals the
  // one before.
  mLastGraphCache = cache;
  return cache;
}

void GraphComponent_t::RefreshMarkerPosition() {
  using hud_graphcomponent::Float;
  // Cleared first, so that each early return below leaves no position and Render draws no markers.
  mMarkerPosition = base::containers::optional<base::graphics::Point_t>();
  const auto found = ValueDataMap().find(ValueDataType_t::utcTime);
  if (found == ValueDataMap().end() || !found->second.value) return;
  const GraphCache_t* cache = CurrentCache();
  if (cache == nullptr) return;

  const base::graphics::Rect_t frame = Frame();
  const double l = mLineWidth;
  // Points all at one time span no time: the marker then stands at the line's start.
  const double span = cache->endTime - cache->startTime != 0 ? cache->endTime - cache->startTime : 1.0;
  // With a width of 200, a line width of 4 and a track from 1000 to 1100, the time 1050 gives 100
  // + 2 = 102.
  const double x = Float((found->second.value.value() - cache->startTime) / span * frame.width + l / 2);
  double y = Float(frame.height - l / 2);
  const base::graphics::Point_t* previous = nullptr;
  bool onLine = false;
  for (const graphics::PointList_t& line : *cache->points) {
    for (const base::graphics::Point_t& point : line) {
      // The first point has no predecessor and only becomes the previous one. At the track's start
      // x equals that point's x, so the second point ends the search with f = 1, which yields the
      // first point's height.
      if (point.x >= x && previous != nullptr) {
        // Points at one time stand one above the other: the marker takes the later one
        // rather than dividing by their zero distance.
        const double f = point.x != previous->x ? (point.x - x) / (point.x - previous->x) : 0.0;
        // f is the previous point's share. Between (100, 40) and (110, 60), x = 104 gives f = 0.6
        // and y = 0.4 * 60 + 0.6 * 40 = 48.
        y = (1 - f) * point.y + f * previous->y;
        onLine = true;
        // Leaves the inner loop only, which is enough because CreateGraphCache stores a single
        // line.
        break;
      }
      previous = &point;
    }
  }
  // The marker's x runs half a line width beyond the line's own: over the track's last
  // moments, up to its last point, it passes the line's end and stays at the last point's
  // height. Only a time after the last point leaves it at the bottom.
  if (!onLine && previous != nullptr && found->second.value.value() <= cache->endTime) y = previous->y;
  mMarkerPosition = base::graphics::Point_t(x, y);
}

const GraphComponent_t::GraphCache_t* GraphComponent_t::CurrentCache() const {
  if (!mCurrentFactory) return nullptr;
  const auto found = mGraphCaches.find(mCurrentFactory);
  // The result is null both for a factory without an entry and for one whose entry holds no line.
  // The pointer is borrowed from the map and must not be kept across a change of the caches.
  return found != mGraphCaches.end() ? found->second.get() : nullptr;
}

void GraphComponent_t::ApplyStyleColor(const base::graphics::Color_t& color) {
  // Both colours have to be set before the refresh, which reads them from the members. Line and
  // fill get the same hue and differ only in alpha, so an opaque line can stand over a faint fill.
  mLineColor = hud_graphcomponent::Styled(color, mLineAlphaAsRead);
  mBottomFillColor = hud_graphcomponent::Styled(color, mFillAlphaAsRead);
  RefreshAllGraphRenders();
}

void GraphComponent_t::ForEachMarker(const std::function<void(Component_t&)>& call) {
  for (Component_t* marker : {mXAxisMarker.get(), mYAxisMarker.get(), mLineMarker.get()}) {
    if (marker != nullptr) call(*marker);
  }
}

}  // namespace hud
