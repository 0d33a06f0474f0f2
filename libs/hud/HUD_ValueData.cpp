/*
 * Turns gauge values into texts and into positions on a scale. One constant table ties each listed
 * kind of value to its key, title, label and unit; the lookup maps are built from it on first use
 * and kept, so localised texts stay as they were then. ValueStringForType writes the kinds with a
 * format of their own and leaves the others to its caller, while StringForValue goes through the
 * object's formatter. PercentageValue gives the share of the range that a manipulation turns into
 * movement.
 */
#include "HUD_ValueData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <utility>

#include "BASE_Chrono.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"

namespace hud {

namespace hud_valuedata {

using T = ValueDataType_t;

// Where the unit text of a kind comes from.
enum class UnitSource_t { none, resource, speed, pace, elevation, grade, temperature, distance };

// One kind that has a key string. A null label key means the kind has no entry in the
// label table; an empty one an entry with the empty text.
struct Kind_t {
  // FindKind returns the first row with a type, so a type belongs in the table once.
  T type;
  const wchar_t* key;
  // Needed in every row, since TypeToLocalizedTitleMap looks it up without a null test.
  const wchar_t* titleKey;
  const wchar_t* labelKey;
  UnitSource_t unitSource;
  // Must be set where unitSource is resource: UnitStringForType passes it on untested.
  const wchar_t* unitKey;  // for UnitSource_t::resource
};

using U = UnitSource_t;

// clang-format off
constexpr Kind_t cKinds[] = {
    {T::generic, L"generic", L"use_gauge_settings", nullptr, U::none, nullptr},
    {T::speed, L"speed", L"IDS_CRL_308", L"IDS_CRL_308", U::speed, nullptr},
    {T::pace, L"pace", L"IDS_CRL_PACE", L"IDS_CRL_PACE", U::pace, nullptr},
    {T::cadence, L"cadence", L"IDS_CRL_323", L"IDS_CRL_323", U::resource, L"rpm_short"},
    {T::power, L"power", L"IDS_CRL_POWER", L"IDS_CRL_POWER", U::resource, L"IDS_CRL_WATTS_SHORT"},
    {T::heartRate, L"heartRate", L"IDS_CRL_322", L"IDS_CRL_322", U::resource, L"bpm_short"},
    {T::gForceLatLonVert, L"gForceLatLonVert", L"IDS_CRL_GFORCE", L"g_force_short", U::resource, L"g_short"},
    {T::gForceLatLon, L"gForceLatLon", L"IDS_CRL_LAT_LON_G", L"lat_lon_gs_short", U::resource, L"g_short"},
    {T::gForceLatVert, L"gForceLatVert", L"IDS_CRL_LAT_VERT_G", L"lat_vert_gs_short", U::resource, L"g_short"},
    {T::gForceLonVert, L"gForceLonVert", L"IDS_CRL_LON_VERT_G", L"lon_vert_gs_short", U::resource, L"g_short"},
    {T::gForceLat, L"gForceLat", L"IDS_CRL_LAT_G", L"lat_gs_short", U::resource, L"g_short"},
    {T::gForceLon, L"gForceLon", L"IDS_CRL_LON_G", L"lon_gs_short", U::resource, L"g_short"},
    {T::gForceVert, L"gForceVert", L"IDS_CRL_VERT_G", L"vert_gs_short", U::resource, L"g_short"},
    {T::gForceLeft, L"gForceLeft", L"left_gs_label", L"left_gs_short", U::resource, L"g_short"},
    {T::gForceRight, L"gForceRight", L"right_gs_label", L"right_gs_short", U::resource, L"g_short"},
    {T::acceleration, L"acceleration", L"IDS_CRL_ACCELERATION", L"IDS_CRL_ACCEL", U::resource, L"g_short"},
    {T::braking, L"braking", L"IDS_CRL_BRAKING", L"IDS_CRL_BRAKING", U::resource, L"g_short"},
    {T::pitch, L"pitch", L"IDS_CRL_PITCH", L"IDS_CRL_PITCH", U::resource, L"IDS_CRL_DEGREE_SYMBOL"},
    {T::roll, L"roll", L"IDS_CRL_ROLL", L"IDS_CRL_ROLL", U::resource, L"IDS_CRL_DEGREE_SYMBOL"},
    {T::elevation, L"elevation", L"IDS_CRL_65", L"IDS_CRL_65", U::elevation, nullptr},
    {T::date, L"date", L"IDS_CRL_DATE", L"", U::none, nullptr},
    {T::time, L"time", L"IDS_CRL_57", L"", U::none, nullptr},
    {T::timePrecise, L"timePrecise", L"time_precise_label", L"", U::none, nullptr},
    {T::dateAndTime, L"dateAndTime", L"IDS_CRL_DATE_AND_TIME", L"", U::none, nullptr},
    {T::compass, L"compass", L"IDS_CRL_BEARING", L"bearing_short", U::resource, L"IDS_CRL_DEGREE_SYMBOL"},
    {T::grade, L"grade", L"IDS_CRL_GRADE", L"IDS_CRL_GRADE", U::grade, nullptr},
    {T::positionLat, L"positionLat", L"IDS_CRL_LAT", L"latitude_short", U::none, nullptr},
    {T::positionLon, L"positionLon", L"IDS_CRL_LON", L"longitude_short", U::none, nullptr},
    {T::temperature, L"temperature", L"IDS_CRL_262", L"IDS_CRL_262", U::temperature, nullptr},
    {T::duration, L"duration", L"IDS_CRL_DURATION", L"IDS_CRL_DURATION", U::none, nullptr},
    {T::distance, L"distance", L"IDS_CRL_DISTANCE", L"IDS_CRL_DISTANCE", U::distance, nullptr},
    {T::currentLapTime, L"currentLapTime", L"current_lap_time_label", L"current_lap_time_label", U::none, nullptr},
    {T::bestLapTime, L"bestLapTime", L"best_lap_time_label", L"best_lap_time_label", U::none, nullptr},
    {T::bestLapNumber, L"bestLapNumber", L"best_lap_num_label", L"best_lap_num_label", U::none, nullptr},
    {T::previousLapTime, L"previousLapTime", L"previous_lap_time_label", L"previous_lap_time_label", U::none, nullptr},
    {T::currentLapNumber, L"currentLapNumber", L"current_lap_number_label", L"current_lap_number_label", U::none, nullptr},
    {T::totalLapCount, L"totalLapCount", L"total_lap_count_label", L"total_lap_count_label", U::resource, L"laps_unit"},
    {T::currentLapNumberOverTotalLapCount, L"currentLapNumberOverTotalLapCount", L"current_lap_number_label",
     L"current_lap_number_label", U::resource, L"laps_unit"},
};
// clang-format on

const Kind_t* FindKind(T type) {
  // Gives null for a type without a row, such as none, and otherwise a pointer into the constant
  // table, which the caller does not own.
  for (const Kind_t& kind : cKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

std::wstring Crl(const wchar_t* key) { return base::string::Resource(L"crl", key, __FILE__, __LINE__); }

// The number rounded down, written without decimals ("12"); never undefined for numbers
// that do not fit an integer.
std::wstring WholeNumber(double number) {
  const double whole = std::floor(number);
  // The limits lie just inside the 64-bit range of about 9.22e18, beyond which the cast is
  // undefined. NaN fails both tests and takes the text path as well.
  if (whole > -9.2e18 && whole < 9.2e18) return std::to_wstring(static_cast<int64_t>(whole));
  // The largest double has 309 digits before the point, so 400 characters hold it with sign and
  // terminator.
  wchar_t buffer[400];
  std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%.0f", whole);
  return buffer;
}

std::wstring Repeat(const std::wstring& text, int count) {
  std::wstring result;
  // The count must not be negative, as the cast would turn it into a huge size; the callers here
  // pass 2 or 3.
  result.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// The kinds whose values ValueStringForType writes; the others are left to the caller.
bool FormatsItself(T type) {
  // Has to agree with the switch in ValueStringForType: a kind listed here without a case there
  // would get an empty text, and a case there for a kind missing here would not be reached.
  switch (type) {
    case T::pace:
    case T::date:
    case T::time:
    case T::timePrecise:
    case T::dateAndTime:
    case T::duration:
    case T::currentLapTime:
    case T::bestLapTime:
    case T::previousLapTime:
    case T::bestLapNumber:
    case T::currentLapNumber:
    case T::totalLapCount:
    case T::currentLapNumberOverTotalLapCount:
      return true;
    default:
      return false;
  }
}

bool IsLapTime(T type) { return type == T::currentLapTime || type == T::bestLapTime || type == T::previousLapTime; }

}  // namespace hud_valuedata

const ValueData_t::StringToTypeMap_t& ValueData_t::StringToTypeMap() {
  // A static local is initialised once, even when several threads call, and the returned reference
  // stays valid while the program runs.
  static const StringToTypeMap_t table = [] {
    StringToTypeMap_t made;
    for (const hud_valuedata::Kind_t& kind : hud_valuedata::cKinds) made.emplace(kind.key, kind.type);
    return made;
  }();
  return table;
}

const ValueData_t::TypeToStringMap_t& ValueData_t::TypeToLocalizedLabelMap() {
  static const TypeToStringMap_t table = [] {
    TypeToStringMap_t made;
    for (const hud_valuedata::Kind_t& kind : hud_valuedata::cKinds) {
      // A null key, as generic has, makes no entry, while the empty key of date makes an empty
      // text without a resource lookup. LabelStringForType returns an empty text for both; only
      // users of the map itself see a difference.
      if (!kind.labelKey) continue;
      made.emplace(kind.type, *kind.labelKey ? hud_valuedata::Crl(kind.labelKey) : std::wstring());
    }
    return made;
  }();
  return table;
}

const ValueData_t::TypeToStringMap_t& ValueData_t::TypeToLocalizedTitleMap() {
  static const TypeToStringMap_t table = [] {
    TypeToStringMap_t made;
    for (const hud_valuedata::Kind_t& kind : hud_valuedata::cKinds) {
      made.emplace(kind.type, hud_valuedata::Crl(kind.titleKey));
    }
    return made;
  }();
  return table;
}

ValueDataType_t ValueData_t::TypeFromString(const std::wstring& key, std::wostream& errors) {
  const StringToTypeMap_t& table = StringToTypeMap();
  const auto found = table.find(key);
  // "generic" names the gauge's own kind; a file may not name it for a component.
  if (found != table.end() && found->second != ValueDataType_t::generic) return found->second;
  errors << L"Invalid data type specified: '" << key << L"'\n";
  return ValueDataType_t::none;
}

// Compares displayed texts, so the title has to be in the language the map was built in. Two kinds
// use current_lap_number_label as their title key and so share a title; the one the map yields
// first is returned.
ValueDataType_t ValueData_t::TypeFromLocalizedTitle(const std::wstring& title) {
  for (const auto& [type, text] : TypeToLocalizedTitleMap()) {
    if (text == title) return type;
  }
  return ValueDataType_t::none;
}

// Reverses TypeFromString except for generic, which gets its key here but is refused there. A type
// without a row gives an empty text.
std::wstring ValueData_t::StringFromType(ValueDataType_t type) {
  for (const auto& [key, kind] : StringToTypeMap()) {
    if (kind == type) return key;
  }
  return std::wstring();
}

std::wstring ValueData_t::UnitStringForType(ValueDataType_t type, const measurement::UnitsIntf_t& units) {
  using hud_valuedata::UnitSource_t;
  const hud_valuedata::Kind_t* kind = hud_valuedata::FindKind(type);
  if (!kind) return std::wstring();
  // Stays null when the units object supplies no converter for the quantity; the unit text is then
  // empty.
  const measurement::UnitConverter_t* converter = nullptr;
  switch (kind->unitSource) {
    case UnitSource_t::none:
      return std::wstring();
    case UnitSource_t::resource:
      return hud_valuedata::Crl(kind->unitKey);
    case UnitSource_t::speed:
      converter = units.SpeedConverter();
      break;
    case UnitSource_t::pace:
      converter = units.PaceConverter();
      break;
    case UnitSource_t::elevation:
      converter = units.ElevationConverter();
      break;
    case UnitSource_t::grade:
      converter = units.GradeConverter();
      break;
    case UnitSource_t::temperature:
      converter = units.TemperatureConverter();
      break;
    case UnitSource_t::distance:
      converter = units.DistanceConverter();
      break;
  }
  return converter ? converter->MajorSuffix() : std::wstring();
}

std::wstring ValueData_t::LabelStringForType(ValueDataType_t type) {
  const TypeToStringMap_t& table = TypeToLocalizedLabelMap();
  const auto found = table.find(type);
  return found != table.end() ? found->second : std::wstring();
}

std::wstring ValueData_t::TitleStringForType(ValueDataType_t type) {
  const TypeToStringMap_t& table = TypeToLocalizedTitleMap();
  const auto found = table.find(type);
  return found != table.end() ? found->second : std::wstring();
}

std::wstring ValueData_t::ValueUnitSeparatorForType(ValueDataType_t type) {
  switch (type) {
    // These units follow the number directly, as in 12°, while other kinds get a space, as in 12
    // km/h.
    case ValueDataType_t::pitch:
    case ValueDataType_t::roll:
    case ValueDataType_t::compass:
    case ValueDataType_t::grade:
      return std::wstring();
    default:
      return L" ";
  }
}

std::wstring ValueData_t::UnknownValueStringForType(ValueDataType_t type, const std::wstring& placeholder) {
  using hud_valuedata::Repeat;
  const std::wstring& p = placeholder;
  // With a hyphen as placeholder, a duration reads -:--:--, a lap time --:--.---, the lap number
  // over the total -/- and any other kind --.
  if (type == ValueDataType_t::duration) return p + L":" + Repeat(p, 2) + L":" + Repeat(p, 2);
  if (hud_valuedata::IsLapTime(type)) return Repeat(p, 2) + L":" + Repeat(p, 2) + L"." + Repeat(p, 3);
  if (type == ValueDataType_t::currentLapNumberOverTotalLapCount) return p + L"/" + p;
  return Repeat(p, 2);
}

// Decides in this order: a value of a kind not handled here gives an empty text, which leaves the
// formatting to the caller; a finite value of a handled kind is written out; whatever remains,
// missing values of any kind included, becomes a placeholder text. An empty result therefore does
// not stand for a missing value.
std::wstring ValueData_t::ValueStringForType(const base::containers::optional<double>& value, double minimum,
                                             double maximum, ValueDataType_t type, const std::wstring& placeholder) {
  using namespace base::chrono;
  using hud_valuedata::WholeNumber;
  const double v = value ? value.value() : 0.0;
  if (value && !hud_valuedata::FormatsItself(type)) return std::wstring();  // the caller formats it
  // A number that is no finite figure (a pace of 1/0 when standing still, a damaged
  // sample) has no text of its own: it reads as a missing value.
  if (value && std::isfinite(type == ValueDataType_t::pace ? 1.0 / v : v)) {
    switch (type) {
      case ValueDataType_t::pace:
        // Pace arrives as its reciprocal, a speed: 0.004 becomes a duration of 250. The finite
        // test above looks at 1 / v for this reason, since a v of 0 is itself finite.
        return StringFromDuration(1.0 / v, eDaysInHours, eSeconds, eHoursWhenNeeded);
      case ValueDataType_t::date:
        return StringFromTime(v, 0, eShortDate, eNoTime);
      case ValueDataType_t::time:
        return StringFromTime(v, 0, eNoDate, eShortTime);
      case ValueDataType_t::timePrecise:
        return StringFromTime(v, 0, eNoDate, eMediumTime);
      case ValueDataType_t::dateAndTime:
        return StringFromTime(v, 0, eShortDate, eShortTime);
      case ValueDataType_t::duration:
        return StringFromDuration(v, eDaysInHours, eSeconds, eHoursAlways);
      case ValueDataType_t::currentLapTime:
      case ValueDataType_t::bestLapTime:
      case ValueDataType_t::previousLapTime:
        return StringFromDuration(v, eDaysInHours, eSecondsAlwaysMilliseconds, eHoursWhenNeeded);
      case ValueDataType_t::bestLapNumber:
      case ValueDataType_t::currentLapNumber:
      case ValueDataType_t::totalLapCount:
        return WholeNumber(v);
      case ValueDataType_t::currentLapNumberOverTotalLapCount:
        // The total lap count travels in maximum: lap 3 with a maximum of 12 reads 3/12.
        return WholeNumber(v) + L"/" + WholeNumber(maximum);
      default:
        return std::wstring();
    }
  }
  // The total comes from maximum and does not depend on the value, so it is still shown: -/12 and
  // not -/-.
  if (type == ValueDataType_t::currentLapNumberOverTotalLapCount) return placeholder + L"/" + WholeNumber(maximum);
  return UnknownValueStringForType(type, placeholder);
}

const ValueData_t::Types_t& ValueData_t::Types() {
  static const Types_t types = [] {
    Types_t made;
    for (const hud_valuedata::Kind_t& kind : hud_valuedata::cKinds) made.insert(kind.type);
    return made;
  }();
  return types;
}

const ValueData_t::Types_t& ValueData_t::LapTypes() {
  // Listed by hand, unlike Types, so a new lap kind in the table has to be added here too. The set
  // is wider than IsLapTime, as it also holds lap numbers and counts.
  static const Types_t types = {ValueDataType_t::currentLapTime,   ValueDataType_t::bestLapTime,   ValueDataType_t::bestLapNumber,
                                ValueDataType_t::previousLapTime,  ValueDataType_t::currentLapNumber, ValueDataType_t::totalLapCount,
                                ValueDataType_t::currentLapNumberOverTotalLapCount};
  return types;
}

void ValueData_t::Value(double v) {
  value = v;
  // Cleared so that a direction from an earlier two-argument call does not stay with the new
  // value; TransformManipulation_t reads the angle when it translates.
  angle = 0.0;
}

void ValueData_t::Value(double v, double a) {
  value = v;
  angle = a;
}

void ValueData_t::Icon(std::shared_ptr<graphics::BitmapIntf_t> bitmap) { icon = std::move(bitmap); }

std::wstring ValueData_t::StringValue(const std::wstring& placeholder) const {
  return StringForValue(value, placeholder);
}

std::wstring ValueData_t::StringForValue(const base::containers::optional<double>& v,
                                         const std::wstring& placeholder) const {
  // Without a formatter there is no text, not even the placeholder. The range is passed along
  // because a text such as 3/12 takes its total from maximum.
  if (!formatter) return std::wstring();
  return formatter(v, minimum, maximum, placeholder);
}

base::containers::optional<double> ValueData_t::BoundedValue() const {
  // A missing value stays missing, so that callers can tell it from one at the minimum;
  // PercentageValue picks the rest position itself.
  if (!value) return base::containers::optional<double>();
  const double v = value.value();
  if (v > maximum) return maximum;
  if (v < minimum) return minimum;
  return v;
}

float ValueData_t::PercentageValue(bool wrap) const {
  // A range of no width would divide by zero in the last line.
  if (minimum == maximum) return 0.0f;
  // Without a value the needle rests at 0, or at the minimum when 0 lies outside the range.
  const double low = std::min(minimum, maximum);
  const double high = std::max(minimum, maximum);
  // For a range of -50 to 150 the rest position is 0, a share of 0.25; for 20 to 120 it is 20, a
  // share of 0.
  const double start = (low > 0.0 || high < 0.0) ? minimum : 0.0;
  double position = start;
  if (value && wrap) {
    if (minimum > maximum) {
      // A reversed range is not wrapped: the position stays at the rest position.
      base::system::Log(1, std::wstring(L"Max value is smaller than min value, most likely this is because the min "
                                        L"value or max value was defined without the other in the cwg file."));
    } else {
      // Wrapping runs in single precision. In a range of 0 to 60, a value of 75 leaves a remainder
      // of 15 and gives 0.25, 60 itself leaves 0 and gives 0, and -15 gives -0.25.
      const float m = static_cast<float>(minimum);
      const float r = static_cast<float>(maximum) - m;
      // For a range from 1e9 to 1e9 + 1 both ends round to the same float, so r is 0, and a
      // remainder by 0 would be NaN.
      if (r > 1e-7) {
        // The remainder keeps the sign of (value - m): a value below the range wraps to
        // a position below 0.
        position = m + std::fmod(static_cast<float>(value.value()) - m, r);
      } else {
        // A range too narrow to wrap over in single precision: the value held in it.
        position = BoundedValue().value();
      }
    }
  } else if (value) {
    // Without wrapping, the value stops at the end of the range: 200 on a scale of 0 to 160 gives
    // 1.
    position = BoundedValue().value();
  }
  return static_cast<float>((position - minimum) / (maximum - minimum));
}

}  // namespace hud
