// A template: gauges placed over the video frame and drawn together. It owns the gauges in
// drawing order, carries the template's three colours, name, category and thumbnail, and
// hands every gauge the data of the current frame. Positions are kept relative to an edge
// or the middle of a reference space 1080 units high, so one template fits any aspect
// ratio. The same class is a template of the overlay catalogue, a project's gauge layout,
// a project's titles, the designer's preview and the overlay of playback and export.
#pragma once

#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BASE_Geometry.h"
#include "BASE_Optional.h"
#include "HUD_GraphData.h"
#include "HUD_Manipulation.h"
#include "HUD_RelativePosition.h"
#include "HUD_Selection.h"
#include "HUD_View.h"
#include "HUD_Widget.h"
#include "HUD_WidgetFolders.h"
#include "HUD_WidgetType.h"

namespace Json {
class Value;
}

namespace hud {

class WidgetDock_t : public View_t, public GraphDataIntf_t, public GraphicalSelectionIntf_t<Widget_t> {
 public:
  // One placed gauge.
  class WidgetInfo_t {
   public:
    WidgetInfo_t(std::shared_ptr<Widget_t> widget, std::wstring fileName)
        : mWidget(std::move(widget)), mFileName(std::move(fileName)) {}

    const std::shared_ptr<Widget_t>& Widget() const { return mWidget; }
    // The gauge file name as the template stores it.
    const std::wstring& FileName() const { return mFileName; }
    // The gauge file found for the name when the template was read; empty for a gauge
    // added at run time.
    const std::wstring& FilePath() const { return mFilePath; }
    void FilePath(const std::wstring& path) { mFilePath = path; }
    // The trimmed frame remembered when the gauge was selected or dropped.
    const base::containers::optional<base::graphics::Rect_t>& SelectionFrame() const { return mSelectionFrame; }
    void SelectionFrame(const base::containers::optional<base::graphics::Rect_t>& frame) { mSelectionFrame = frame; }

   private:
    std::shared_ptr<Widget_t> mWidget;
    std::wstring mFileName;
    std::wstring mFilePath;
    base::containers::optional<base::graphics::Rect_t> mSelectionFrame;
  };
  using WidgetInfos_t = std::list<WidgetInfo_t>;
  using Widgets_t = std::list<std::shared_ptr<Widget_t>>;
  using ValueDataTypes_t = std::set<ValueDataType_t>;
  using WidgetTypes_t = std::set<WidgetType_t>;
  using Keys_t = std::set<std::string>;

  // The reference height of the template space.
  static constexpr double cReferenceHeight = 1080.0;

  // Empty, with the default template colours.
  WidgetDock_t();
  // The template of a parsed template file: gauges found by file name in the search
  // folders, placed, typed and coloured. Never throws; problems become lines in `errors`.
  WidgetDock_t(const Json::Value& json, const std::wstring& folder, const SearchPaths_t& widgetSearchPaths,
               std::wostream& errors);
  // Deep: every gauge is cloned by its own kind; the selection is carried over by position.
  WidgetDock_t(const WidgetDock_t& other);
  WidgetDock_t& operator=(const WidgetDock_t&) = delete;
  ~WidgetDock_t() override;

  // ---- View_t ----
  std::unique_ptr<View_t> Clone() const override;
  // Draws every gauge at its place in the target, then the selection outlines.
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& target) const override;
  void UnloadDrawCaches() const override;
  // False also clears every gauge's flag.
  void NeedsDisplay(bool needsDisplay) const override;
  bool NeedsDisplay() const override;

  // ---- GraphDataIntf_t ----
  void CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                const measurement::UnitsIntf_t& units) override;
  void GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) override;

  // ---- Selection by gauge ----
  bool SelectExclusive(const std::shared_ptr<const Widget_t>& widget) override;
  // True when the gauge was newly selected.
  bool SelectAppend(const std::shared_ptr<const Widget_t>& widget) override;
  bool Deselect(const std::shared_ptr<const Widget_t>& widget) override;
  void DeselectAll() override;
  // In selection order.
  Widgets_t GetSelected() const override;

  // ---- Selecting, moving and dropping with the pointer ----
  // Points are in the units of `view`, the rectangle the template is shown in, measured
  // from its top-left corner; only the view's size counts.
  // The entries whose frame holds the point (and, when precise, whose gauge paints it),
  // in drawing order: the last is on top.
  std::list<WidgetInfo_t*> WidgetsAtPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& view,
                                          bool precise);
  // Selects the topmost gauge painting the point; true when it was newly selected.
  bool SelectWidget(const base::graphics::Point_t& point, const base::graphics::Rect_t& view, bool append);
  bool SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& view) override;
  bool SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& view) override;
  // Deselects the topmost selected gauge painting the point.
  bool Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& view) override;
  bool HasWidgetSelected() const { return !mSelection.empty(); }
  // A drag from `from` to `to`: when it starts within the frame of a selected gauge, every
  // selected gauge moves with it and is anchored to the third of the frame it lands in.
  void MoveSelectedWidgets(const base::graphics::Point_t& from, const base::graphics::Point_t& to,
                           const base::graphics::Rect_t& view);
  // Moves the selection by reference units (the arrow keys), re-anchoring likewise.
  void MoveSelectedWidgetsBy(double dx, double dy, const base::graphics::Rect_t& view);
  void DeleteSelectedWidgets();
  // Drops the gauge file of that name (found in the gauge folders) centred on the point and
  // makes it the only selected gauge; nothing happens when no gauge is found.
  void AddWidget(const std::wstring& fileName, ValueDataType_t type, const base::graphics::Point_t& point,
                 const base::graphics::Rect_t& view);
  // Places the gauge centred on the point and adds it; the selection stays.
  void AddWidget(const std::shared_ptr<Widget_t>& widget, ValueDataType_t type, const base::graphics::Point_t& point,
                 const base::graphics::Rect_t& view);
  // Where a gauge sits when the visible part of it is centred on the point.
  static RelativePosition_t RelativePointForWidget(const Widget_t& widget, const base::graphics::Point_t& point,
                                                   const base::graphics::Rect_t& view);

  // ---- Colours: each pushed into every gauge when it differs from the current one ----
  void WidgetBackgroundColor(const base::graphics::Color_t& color);
  void WidgetAccentColor(const base::graphics::Color_t& color);
  void WidgetAccent2Color(const base::graphics::Color_t& color);
  const base::graphics::Color_t& WidgetBackgroundColor() const { return mBackgroundColor; }
  const base::graphics::Color_t& WidgetAccentColor() const { return mAccentColor; }
  const base::graphics::Color_t& WidgetAccent2Color() const { return mAccent2Color; }

  // ---- Frame data ----
  // Every gauge gets the entry of its kind (an empty one is added when missing) and the map.
  void ValueDataMap(const ValueDataMap_t& values);
  const ValueDataMap_t& ValueDataMap() const { return mValueDataMap; }
  void Track(const Polylines_t& track);
  void TrackDistancePercentage(double percentage);

  // ---- Gauges ----
  // Appends a gauge on top of the others, handing it the template's colours and data. A
  // null gauge is ignored.
  void AddWidget(const std::shared_ptr<Widget_t>& widget, const std::wstring& fileName, ValueDataType_t type);
  void AddWidget(const std::shared_ptr<Widget_t>& widget, ValueDataType_t type);
  void RemoveWidget(const std::shared_ptr<Widget_t>& widget);
  const WidgetInfos_t& Widgets() const { return mWidgets; }
  WidgetInfos_t& Widgets() { return mWidgets; }

  // Draws the template as a catalogue thumbnail: white gauges without texts on grey.
  void DrawThumbnail(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& target);

  // ---- Queries ----
  ValueDataTypes_t SupportedValueDataTypes() const;
  WidgetTypes_t SupportedWidgetTypes() const;
  bool HasLapWidgets() const;
  // The files of the gauges that are not built in, in drawing order.
  std::list<std::wstring> CustomWidgetFilePaths() const;
  std::wstring LocalizedName() const;
  std::wstring LocalizedCategory() const;

  // ---- Template facts ----
  const std::wstring& Name() const { return mName; }
  void Name(const std::wstring& name) { mName = name; }
  const std::wstring& Category() const { return mCategory; }
  void Category(const std::wstring& category) { mCategory = category; }
  const std::wstring& ThumbnailPath() const { return mThumbnailPath; }
  void ThumbnailPath(const std::wstring& path) { mThumbnailPath = path; }
  bool Unlisted() const { return mUnlisted; }
  // The file names of gauge entries whose gauge could not be loaded when the template was
  // read; they are written back unchanged by Serialize so that a save loses none of them.
  std::list<std::wstring> UnresolvedWidgetFileNames() const;

  // ---- Files ----
  // Writes the template as JSON (replacing the file in one step). With copyThumbnail the
  // thumbnail is copied beside it as well, and the result says whether that worked too.
  bool Serialize(const std::wstring& path, bool copyThumbnail) const;
  // The keys a template file may hold.
  static const Keys_t& SupportedKeys();

  // ---- Placement in the reference space of width `width` ----
  static base::graphics::Point_t PointRelativeToTopLeft(const RelativePosition_t& position, double width);
  static RelativePosition_t PointRelativeToNearestEdgeForWidget(const base::graphics::Point_t& topLeft,
                                                                const base::graphics::Rect_t& widgetFrame,
                                                                double width);

 private:
  // A gauge entry of the file that gave no gauge, kept as read with its place in the list.
  struct UnresolvedWidget_t {
    size_t index = 0;
    std::shared_ptr<const Json::Value> object;
  };

  // Colour setter: `color` into `stored` and into each gauge through `apply`.
  template <class Apply_t>
  void PushColor(base::graphics::Color_t& stored, const base::graphics::Color_t& color, Apply_t apply);
  bool IsSelected(const WidgetInfo_t& entry) const;

  WidgetInfos_t mWidgets;
  base::graphics::Color_t mAccentColor;
  base::graphics::Color_t mAccent2Color;
  base::graphics::Color_t mBackgroundColor;
  ValueDataMap_t mValueDataMap;
  Polylines_t mTrack;
  double mTrackDistancePercentage = 0.0;
  GraphPointsFactories_t mGraphPointsFactories;
  std::shared_ptr<GraphPointsFactoryIntf_t> mGraphDataFactory;
  std::wstring mThumbnailPath;
  std::wstring mName;
  std::wstring mCategory;
  bool mUnlisted = false;
  std::list<WidgetInfo_t*> mSelection;
  const measurement::UnitsIntf_t* mUnits = nullptr;
  std::vector<UnresolvedWidget_t> mUnresolved;
};

// The display text of a category key ("All", "Automotive", "Aviation", "Custom",
// "Cycling", "General", compared ignoring case); any other text as it is.
std::wstring LocalizedCategory(const std::wstring& category);

}  // namespace hud
