// The base of every gauge component (text, image, graph line, track line, group): its
// frame, colour and colour style, the kind of value it shows and the frame's values,
// interval markings, manipulations, hit testing and selection outline, and its JSON.
//
// A kind derives from Component_t, runs the JSON constructor first when read from a file,
// and implements CloneComponent, Update, Render and UnloadDrawCaches; its Draw usually
// ends in ManipulateAndRender. Kinds that override one overload of Color or Frame bring
// the others back into scope with a using-declaration.
#pragma once

#include <functional>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BASE_Geometry.h"
#include "HUD_IntervalData.h"
#include "HUD_Manipulation.h"
#include "HUD_ValueData.h"
#include "HUD_View.h"

namespace Json {
class Value;
}

namespace hud {

class DrawingModifiersIntf_t;
class DrawingModifiers_t;
class GroupComponent_t;

// The JSON key naming a component's kind, and the kinds' names.
inline const std::string gcComponentTypeKey = "type";
inline const std::wstring gcComponentTypeText = L"text";
inline const std::wstring gcComponentTypeIntervals = L"intervals";
inline const std::wstring gcComponentTypeImage = L"image";
inline const std::wstring gcComponentTypeTrackLine = L"trackLine";
inline const std::wstring gcComponentTypeGraphLine = L"graphLine";
inline const std::wstring gcComponentTypeGroup = L"group";

// Opaque black.
inline const base::graphics::Color_t gcDefaultColor{0, 0, 0, 255};

// What selection code asks of a component.
class GraphicalSelectableIntf_t {
 public:
  virtual ~GraphicalSelectableIntf_t() = default;
  virtual base::graphics::Rect_t SelectionFrame() const = 0;
  virtual bool HitTest(const base::graphics::Point_t& point) const = 0;
};

class Component_t : public View_t, public GraphicalSelectableIntf_t {
 public:
  // How the component's colour is chosen: its own, or one of the template's palette.
  enum class ColorStyle_t { none = 0, background = 1, accent = 2, accent2 = 3, autoForeground = 4, custom = 5 };
  using ColorStyleMap_t = std::map<ColorStyle_t, std::wstring>;
  using Manipulations_t = std::list<std::shared_ptr<Manipulation_t>>;
  using Keys_t = std::set<std::string>;

  // Reads "frame", "color", "auxiliaryType", "colorStyle", "manipulation",
  // "manipulations", "hideWhenUnknown" and "transparency"; every problem becomes a line in `errors` and
  // reading goes on. The colour is applied through Color(...), which during this
  // constructor reaches the base's setter: a kind that recolours cached content does so
  // in its own constructor.
  Component_t(const Json::Value& json, std::wostream& errors);
  // The frame as given, everything else at its construction value (value kind none).
  explicit Component_t(const base::graphics::Rect_t& frame);
  // Copies every field, each manipulation by its own Clone (positions inside a
  // manipulation move with the frame, so a copy moved leaves its source as it was); the
  // parent is not copied.
  Component_t(const Component_t& other);
  Component_t& operator=(const Component_t&) = delete;
  ~Component_t() override;

  // ---- View_t ----
  std::unique_ptr<View_t> Clone() const override;
  using View_t::Frame;

  // ---- Kinds ----
  virtual std::unique_ptr<Component_t> CloneComponent() const = 0;
  // Setting none also sets the default colour.
  virtual void ColorStyle(ColorStyle_t style);
  // The template's palette: each colour is applied only by the components of the matching
  // style; every component is marked as needing display.
  virtual void BackgroundColor(const base::graphics::Color_t& color);
  virtual void AccentColor(const base::graphics::Color_t& color);
  virtual void Accent2Color(const base::graphics::Color_t& color);
  virtual void AutoForegroundColor(const base::graphics::Color_t& color);
  virtual void CustomColor(const base::graphics::Color_t& color);
  virtual base::graphics::Color_t Color() const;
  virtual Keys_t SupportedKeys() const;
  virtual std::unique_ptr<Json::Value> JsonRepresentation() const;
  // Calls the function on this component (groups on every component they hold).
  virtual bool ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function);
  // Applies the manipulations, then outlines SelectionFrame() within `bounds`; the
  // renderer is not restored (the caller wraps this in a smart state).
  virtual void DrawSelectionRect(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& bounds,
                                 double scale) const;
  base::graphics::Rect_t SelectionFrame() const override;
  // Whether the component's drawing covers the point.
  bool HitTest(const base::graphics::Point_t& point) const override;
  // Recomputes what the component shows from its value, value map and interval data.
  virtual void Update() = 0;
  // Whether Update shows only what the value map and the interval data give, so that it
  // can be skipped when both are the same as last time. A kind whose Update also reads
  // state set elsewhere (a graph's lines, a track, a group's components) answers false.
  virtual bool UpdatesOnlyFromValues() const { return true; }
  // Draws the content into the rectangle, without manipulations.
  virtual void Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const = 0;
  // The modifiers handed to every manipulation; none here.
  virtual std::shared_ptr<DrawingModifiersIntf_t> DrawingModifiers() const;
  // What HitTest draws: Draw here.
  virtual void DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;
  virtual void Color(const base::graphics::Color_t& color);

  // ---- Fields ----
  // Moves the frame; manipulations move their positions with its origin.
  void Frame(const base::graphics::Rect_t& frame);
  ValueDataType_t ValueDataType() const { return mValueDataType; }
  void ValueDataType(ValueDataType_t type);
  // The frame's value of the component's kind; a shared empty value when the map has none.
  const ValueData_t& ValueData() const;
  const ValueDataMap_t& ValueDataMap() const { return *mValueDataMap; }
  void ValueDataMap(const ValueDataMap_t& values);
  // The same, sharing the map rather than copying it: a group hands its one map to every
  // component it holds. A null map stands for an empty one.
  void SharedValueDataMap(std::shared_ptr<const ValueDataMap_t> values);
  const std::shared_ptr<const ValueDataMap_t>& SharedValueDataMap() const { return mValueDataMap; }
  // Sets the value map and the interval data together and runs Update once; nothing is
  // recomputed when the component already has this very map and equal interval data,
  // unless its kind says it must (UpdatesOnlyFromValues).
  void Values(std::shared_ptr<const ValueDataMap_t> values, const IntervalData_t& data);
  const IntervalData_t& IntervalData() const { return mIntervalData; }
  void IntervalData(const IntervalData_t& data);
  const Manipulations_t& Manipulations() const { return mManipulations; }
  // Replaces the list; the manipulations themselves are shared, not copied.
  void Manipulations(const Manipulations_t& manipulations);
  ColorStyle_t ColorStyle() const { return mColorStyle; }
  bool HideWhenUnknown() const { return mHideWhenUnknown; }
  // The transparency the designer edits, a fraction from 0 (opaque) to 1; kept in the
  // gauge file, not applied to the drawing.
  double Transparency() const { return mTransparency; }
  void Transparency(double transparency) { mTransparency = transparency; }
  // The group that holds this component, set by the group; none at a gauge's root.
  GroupComponent_t* Parent() const { return mParent; }
  void Parent(GroupComponent_t* parent) { mParent = parent; }

  // ---- Colour styles ----
  // "background", "accent", "accent2" or "autoForeground"; empty for none and custom.
  std::wstring ColorStyleString() const;
  // The style whose JSON text is exactly `text`; none otherwise, with a line in `errors`
  // unless the text is empty.
  static ColorStyle_t ColorStyleFromString(const std::wstring& text, std::wostream& errors);
  // Every style's localised name (string table "hud"), built once.
  static const ColorStyleMap_t& ColorStyleToLocalizedStringMap();
  // The first style, in style order, whose localised name is exactly `text`; none otherwise.
  static ColorStyle_t ColorStyleFromLocalizedString(const std::wstring& text);

  // ---- Drawing pipeline ----
  // Runs the manipulations in order on the renderer (their effect stays on it).
  void Manipulate(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;
  // Manipulates, then renders directly or through a bitmap the manipulations change.
  void ManipulateAndRender(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;
  bool IsVisiblePostManipulation(const base::graphics::Rect_t& rect) const;
  bool ShouldDrawManipulatedBitmap() const;
  void ManipulateBitmap(graphics::BitmapPixelLockIntf_t& pixels) const;

 protected:
  // Stores interval data without running Update (for a kind whose Update derives it).
  void StoreIntervalData(const IntervalData_t& data) { mIntervalData = data; }
  // What ManipulateAndRender calls to render: `pass` holds the opacity of this drawing
  // pass when the manipulations ran on drawing modifiers of their own (null otherwise).
  // A kind whose modifiers are shared between copies applies `pass` rather than its shared
  // object, which another thread's pass may change meanwhile. Render here.
  virtual void RenderWithModifiers(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                                   const DrawingModifiers_t* pass) const;

 private:
  // Manipulate, giving back the modifiers of the pass when one was run.
  std::shared_ptr<DrawingModifiers_t> ManipulatePass(graphics::RenderIntf_t& renderer,
                                                     const base::graphics::Rect_t& rect) const;

  IntervalData_t mIntervalData;
  base::graphics::Color_t mColor = gcDefaultColor;
  GroupComponent_t* mParent = nullptr;
  ValueDataType_t mValueDataType = ValueDataType_t::none;
  // Never null; immutable once set, so copies of the component and the components of a
  // group share it.
  std::shared_ptr<const ValueDataMap_t> mValueDataMap;
  ColorStyle_t mColorStyle = ColorStyle_t::none;
  Manipulations_t mManipulations;
  bool mHideWhenUnknown = false;
  double mTransparency = 0;
};

}  // namespace hud
