// The entries of the overlay panel: a group row of the gauges or graphs outline, one
// catalogue gauge set to one widget type, one template that applies itself to the project
// when selected, and one colour swatch with its label. They are plain objects used on the
// main thread; the panel's views show them (their styled texts are drawn by the views).
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BASE_Geometry.h"
#include "HUD_ColorSwatch.h"
#include "HUD_WidgetType.h"

namespace hud {
class Widget_t;
class WidgetDock_t;
class WidgetTypeGroup_t;
}  // namespace hud

namespace cw {

// A text with the styles the panel's labels use: centred paragraphs, an optional shadow
// under the whole text, and runs of characters with their own colour and font.
struct StyledText_t {
  struct Run_t {
    size_t start = 0;
    size_t length = 0;
    std::optional<base::graphics::Color_t> color;
    bool bold = false;
    double fontSize = 0;  // 0: the view's font size
  };
  struct Shadow_t {
    base::graphics::Color_t color;
    double blurRadius = 0;
  };

  std::wstring text;
  bool centered = false;
  std::optional<base::graphics::Color_t> color;  // of the whole text; none: the view's
  std::optional<Shadow_t> shadow;
  std::vector<Run_t> runs;
};

}  // namespace cw

// One row of the gauges or graphs outline: a group of widget types with its sub-groups.
class OverlayGaugeGroupItem {
 public:
  using WidgetTypes_t = std::list<hud::WidgetType_t>;

  static std::shared_ptr<OverlayGaugeGroupItem> itemWithWidgetTypeGroup(const hud::WidgetTypeGroup_t& group);
  explicit OverlayGaugeGroupItem(const hud::WidgetTypeGroup_t& group);

  const std::wstring& name() const { return mName; }
  const std::vector<std::shared_ptr<OverlayGaugeGroupItem>>& children() const { return mChildren; }
  bool hasChildren() const { return !mChildren.empty(); }
  const WidgetTypes_t& widgetTypes() const { return mWidgetTypes; }

 private:
  WidgetTypes_t mWidgetTypes;
  std::wstring mName;
  std::vector<std::shared_ptr<OverlayGaugeGroupItem>> mChildren;
};

// One entry of the gauge catalogue: the item's own gauge, set to the item's widget type,
// with the thumbnail the catalogue drew and the display name.
class OverlayGaugeItem {
 public:
  using WidgetTypes_t = std::set<hud::WidgetType_t>;

  // Takes the gauge over (the caller's pointer is left empty).
  static std::shared_ptr<OverlayGaugeItem> itemWithWidget(std::unique_ptr<hud::Widget_t>& widget,
                                                          const std::wstring& relativePath,
                                                          const std::wstring& basePath,
                                                          const std::wstring& thumbnailPath,
                                                          const hud::WidgetType_t& type);
  OverlayGaugeItem(std::unique_ptr<hud::Widget_t>& widget, const std::wstring& relativePath,
                   const std::wstring& basePath, const std::wstring& thumbnailPath, const hud::WidgetType_t& type);
  ~OverlayGaugeItem();
  OverlayGaugeItem(const OverlayGaugeItem&) = delete;
  OverlayGaugeItem& operator=(const OverlayGaugeItem&) = delete;

  // The item's type, then every name of the types the gauge always shows: "<file>\n "
  // first for a custom or downloaded gauge.
  const std::wstring& name() const { return mName; }
  // The name centred; a custom or downloaded gauge's file name in bold orange 9 points.
  const cw::StyledText_t& attributedName() const { return mAttributedName; }
  const std::wstring& relativePath() const { return mRelativePath; }
  const std::wstring& basePath() const { return mBasePath; }
  const std::wstring& filePath() const { return mFilePath; }
  const std::wstring& thumbnailPath() const { return mThumbnailPath; }
  hud::Widget_t* widget() const { return mWidget.get(); }
  const WidgetTypes_t& widgetTypes() const { return mTypes; }
  // The gauge's value data type as a number; 1 (generic) without a gauge.
  int DataType() const;
  // Whether the gauge lies in the user's custom, respectively the downloaded, gauge folder.
  bool isCustomGauge() const;
  bool isDownloadedGauge() const;

 private:
  std::unique_ptr<hud::Widget_t> mWidget;
  WidgetTypes_t mTypes;
  std::wstring mName;
  cw::StyledText_t mAttributedName;
  std::wstring mRelativePath;
  std::wstring mBasePath;
  std::wstring mFilePath;
  std::wstring mThumbnailPath;
};

// One template of the template catalogue; selecting it in the grid applies a copy of its
// gauges dock to the project being edited. Held by shared pointers (the catalogue's).
class OverlayTemplateItem : public std::enable_shared_from_this<OverlayTemplateItem> {
 public:
  // Takes the dock over (may be null: an item without a dock).
  OverlayTemplateItem(std::unique_ptr<hud::WidgetDock_t> dock, const std::wstring& filePath);
  ~OverlayTemplateItem();
  OverlayTemplateItem(const OverlayTemplateItem&) = delete;
  OverlayTemplateItem& operator=(const OverlayTemplateItem&) = delete;

  // The dock's localised name; empty without a dock.
  std::wstring name() const;
  // The last component of the file path.
  std::wstring filename() const;
  const std::wstring& filePath() const { return mFilePath; }
  // The dock's thumbnail, else the program's blank template thumbnail.
  std::wstring thumbnailPath() const;
  // The names of the dock's widget types, one a line; none without a dock.
  const std::optional<std::wstring>& toolTip() const { return mToolTip; }
  hud::WidgetDock_t* widgetDock() const { return mWidgetDock.get(); }
  // Never set: templates show no colour swatch.
  std::optional<std::wstring> colorSwatchImage() const { return std::nullopt; }
  // Whether the file lies in the downloaded templates folder.
  bool isDownloaded() const;

  // Told by the grid when the item is selected or deselected.
  void setSelected(bool selected);
  // Applies a copy of the template to the project being edited, as one undoable step.
  void setTemplateAsWidgetDock();

 private:
  std::unique_ptr<hud::WidgetDock_t> mWidgetDock;
  std::wstring mFilePath;
  std::optional<std::wstring> mToolTip;
};

// One colour swatch of the appearance tab with its thumbnail.
class OverlayColorItem {
 public:
  static std::shared_ptr<OverlayColorItem> itemWithColorSwatch(const hud::ColorSwatch_t& swatch,
                                                               const std::wstring& thumbnailPath);
  OverlayColorItem(const hud::ColorSwatch_t& swatch, const std::wstring& thumbnailPath);

  const hud::ColorSwatch_t& color() const { return mColorSwatch; }
  const std::wstring& thumbnailPath() const { return mThumbnailPath; }
  // The swatch's label, centred with a shadow of blur 3: black on a white shadow over a
  // light colour, white on a black shadow over a dark one.
  cw::StyledText_t label() const;

 private:
  hud::ColorSwatch_t mColorSwatch;
  std::wstring mThumbnailPath;
};
