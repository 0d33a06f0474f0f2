// One frame's value of one kind of gauge data, and what is known of every kind: its key
// string in gauge files, its localised title and label, its unit and how its values
// become text.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BASE_Optional.h"
#include "HUD_ValueDataType.h"

namespace graphics {
class BitmapIntf_t;
}
namespace measurement {
class UnitsIntf_t;
}

namespace hud {

class ValueData_t {
 public:
  // Turns a value into text: (value, minimum, maximum, placeholder) -> text.
  using Formatter_t = std::function<std::wstring(const base::containers::optional<double>&, double, double,
                                                 const std::wstring&)>;
  using StringToTypeMap_t = std::map<std::wstring, ValueDataType_t>;
  using TypeToStringMap_t = std::map<ValueDataType_t, std::wstring>;
  using Types_t = std::set<ValueDataType_t>;

  // ---- What is known of every kind (process-wide tables, built once on first use) ----

  // Key string -> kind, for the 38 kinds that have a key string.
  static const StringToTypeMap_t& StringToTypeMap();
  // Kind -> localised short label (table "crl").
  static const TypeToStringMap_t& TypeToLocalizedLabelMap();
  // Kind -> localised title (table "crl").
  static const TypeToStringMap_t& TypeToLocalizedTitleMap();

  // The kind of a key string from a file. An unknown key, and "generic" (which a file may
  // not name), give ValueDataType_t::none and one line in `errors`.
  static ValueDataType_t TypeFromString(const std::wstring& key, std::wostream& errors);
  // The lowest-numbered kind whose localised title is exactly `title`; none when no kind has it.
  static ValueDataType_t TypeFromLocalizedTitle(const std::wstring& title);
  // The key string of a kind; empty for a kind without one.
  static std::wstring StringFromType(ValueDataType_t type);
  // The unit text of a kind in the user's units; empty for kinds without a unit.
  static std::wstring UnitStringForType(ValueDataType_t type, const measurement::UnitsIntf_t& units);
  static std::wstring LabelStringForType(ValueDataType_t type);
  static std::wstring TitleStringForType(ValueDataType_t type);
  // What goes between a number and its unit: nothing for angles and the grade, else a space.
  static std::wstring ValueUnitSeparatorForType(ValueDataType_t type);
  // The text shown for a missing value, made of the placeholder (one per digit).
  static std::wstring UnknownValueStringForType(ValueDataType_t type, const std::wstring& placeholder);
  // The text of a value of the kinds this class formats itself (pace, dates and times,
  // durations, lap times and numbers); empty for the kinds whose caller formats the
  // number. A missing value gives the kind's placeholder text.
  static std::wstring ValueStringForType(const base::containers::optional<double>& value, double minimum,
                                         double maximum, ValueDataType_t type, const std::wstring& placeholder);
  // The 38 kinds that have a key string (with generic, without the two unnamed kinds).
  static const Types_t& Types();
  // The lap kinds: a template showing one of them needs lap data.
  static const Types_t& LapTypes();

  // ---- One value ----

  // Sets the value; the angle goes back to 0.
  void Value(double v);
  // Sets the value and the angle (two-axis g-forces: magnitude and direction in degrees).
  void Value(double v, double a);
  void Icon(std::shared_ptr<graphics::BitmapIntf_t> bitmap);

  // The formatter's text of this value; empty without a formatter.
  std::wstring StringValue(const std::wstring& placeholder) const;
  std::wstring StringForValue(const base::containers::optional<double>& v, const std::wstring& placeholder) const;
  // The value limited to [minimum, maximum]; unset when the value is.
  base::containers::optional<double> BoundedValue() const;
  // The place of the value in the range: 0 at the minimum, 1 at the maximum. Without
  // `wrap` the value is limited to the range; with it, it is wrapped into the range.
  float PercentageValue(bool wrap) const;

  base::containers::optional<double> value;  // in the user's units; unset without data
  std::wstring text;
  double angle = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  std::wstring unit;
  std::wstring label;
  std::shared_ptr<graphics::BitmapIntf_t> icon;
  std::wstring separator;
  Formatter_t formatter;
};

}  // namespace hud
