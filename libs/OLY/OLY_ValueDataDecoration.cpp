/*
 * Gives bare value entries what a gauge needs to show them. Decorate visits the known kinds, skips
 * those absent from the map and stores a text function that calls ValueStringForType later, when a
 * text is wanted. Icons come through IconForType, whose cache is shared by the whole process
 * behind one mutex. Positions are formatted here from semicircles, while other kinds go on to
 * hud::ValueData_t.
 */
#include "OLY_ValueDataDecoration.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>

#include "BASE_Path.h"
#include "BASE_System.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_GraphicsFactory.h"

namespace oly::decoration {

namespace oly_valuedatadecoration {

using hud::ValueDataType_t;

// Guards sTypeToIcon; hold it for lookups too, because a lookup may insert.
std::mutex sMutex;
std::map<ValueDataType_t, std::shared_ptr<graphics::BitmapIntf_t>> sTypeToIcon;

// Null means that the kind has no icon, and IconForType then attempts no load.
const wchar_t* IconFile(ValueDataType_t type) {
  switch (type) {
    case ValueDataType_t::speed:
      return L"DataOverlay_icn_speed.png";
    case ValueDataType_t::cadence:
      return L"DataOverlay_icn_cadence.png";
    case ValueDataType_t::power:
      return L"DataOverlay_icn_power.png";
    case ValueDataType_t::heartRate:
      return L"DataOverlay_icn_heartrate.png";
    case ValueDataType_t::gForceLatLonVert:
    case ValueDataType_t::gForceLatLon:
    case ValueDataType_t::gForceLatVert:
    case ValueDataType_t::gForceLonVert:
    case ValueDataType_t::gForceLat:
    case ValueDataType_t::gForceLon:
    case ValueDataType_t::gForceVert:
      return L"DataOverlay_icn_gforce.png";
    case ValueDataType_t::elevation:
      return L"DataOverlay_icn_elevation.png";
    case ValueDataType_t::temperature:
      return L"DataOverlay_icn_temp.png";
    default:
      return nullptr;
  }
}

// Degrees, minutes and seconds (one decimal) of a semicircle angle, after the hemisphere
// letter: "N 47°23'12.3\"". The sign goes into the letter.
std::wstring DmsText(int32_t semicircles, wchar_t positive, wchar_t negative) {
  // Converted to double before the sign is dropped, because the magnitude of -2147483648 does not
  // fit 32 bits. 1073741824 semicircles give 90 degrees.
  const double degrees = static_cast<double>(semicircles) * 180.0 / 2147483648.0;
  // Rounded to tenths of a second first, so that 59.95 seconds carries into the minute.
  long long tenths = std::llround(std::fabs(degrees) * 36000.0);
  // Example: 1705923 tenths hold 47 whole degrees (1692000), then 23 minutes (13800), and the
  // remaining 123 print as 12.3 seconds.
  const long long whole = tenths / 36000;
  tenths -= whole * 36000;
  const long long minutes = tenths / 600;
  tenths -= minutes * 600;
  std::wostringstream text;
  // The letter follows the unrounded angle, so -1 semicircle prints as zero with the negative
  // letter, while exact zero gets the positive one. Minutes and seconds are not padded with zeros.
  text << (degrees < 0 ? negative : positive) << L' ' << whole << L'\u00B0' << minutes << L'\'' << tenths / 10
       << L'.' << tenths % 10 << L'"';
  return text.str();
}

// A value map's number as a semicircle count, truncated; the ends of the range beyond it.
int32_t TruncatedSemicircles(double value) {
  // Converting NaN or an out-of-range double to int32_t is undefined behaviour, so those cases are
  // answered before the cast.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  // Written as a subtraction because the literal 2147483648 does not fit an int.
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

}  // namespace oly_valuedatadecoration

// The angle is measured from the b axis towards a: (0, 1) gives 0 degrees and (1, 0) gives 90.
// Example: 3 and 4 give magnitude 5 at about 36.9 degrees. The entry's range is left alone.
void SetAngleAndMagnitude(hud::ValueData_t& entry, double const& a, double const& b) {
  const double magnitude = std::sqrt(a * a + b * b);
  const double radiansToDegrees = 180.0 / M_PI;
  entry.Value(magnitude, std::atan2(a, b) * radiansToDegrees);
}

std::shared_ptr<graphics::BitmapIntf_t> IconForType(hud::ValueDataType_t type) {
  using namespace oly_valuedatadecoration;
  // Held across the load, so that two threads asking at once load one file once.
  std::lock_guard<std::mutex> lock(sMutex);
  // The first request for a kind inserts an empty pointer; assigning through this reference is
  // what fills the cache.
  std::shared_ptr<graphics::BitmapIntf_t>& cached = sTypeToIcon[type];
  if (!cached) {
    if (const wchar_t* file = IconFile(type)) {
      try {
        const std::wstring path = base::file::NormalizePath(base::system::AppNeutralResourcesPath() + L"/Icons/" + file);
        // The assignment happens only once the bitmap exists, so an exception leaves the cached
        // pointer empty.
        cached = std::shared_ptr<graphics::BitmapIntf_t>(hud::GraphicsFactory().CreateBitmap(path));
      } catch (const std::exception&) {
        base::system::Log(1, std::wstring(L"Failed to load image named: ") + file);
      }
    }
  }
  return cached;
}

std::wstring ValueStringForType(base::containers::optional<double> const& value, double minimum, double maximum,
                                hud::ValueDataType_t type, std::wstring const& fallback) {
  using namespace oly_valuedatadecoration;
  // The position kinds use neither the range nor the fallback text.
  if (type == ValueDataType_t::positionLat || type == ValueDataType_t::positionLon) {
    if (!value) return std::wstring();
    const int32_t semicircles = TruncatedSemicircles(value.value());
    // A latitude beyond a pole is held at the pole.
    if (type == ValueDataType_t::positionLat) {
      return DmsText(std::clamp(semicircles, -1073741824, 1073741824), L'N', L'S');
    }
    // No clamp is needed here, as the 32-bit range spans -180 to just under 180 degrees.
    return DmsText(semicircles, L'E', L'W');
  }
  return hud::ValueData_t::ValueStringForType(value, minimum, maximum, type, fallback);
}

void Decorate(hud::ValueDataMap_t& map, measurement::UnitsIntf_t const& units, bool replaceUnits) {
  for (hud::ValueDataType_t type : hud::ValueData_t::Types()) {
    const auto found = map.find(type);
    if (found == map.end()) continue;
    hud::ValueData_t& entry = found->second;
    entry.Icon(IconForType(type));
    // With replaceUnits false, a unit chosen earlier survives, such as the minor distance unit of
    // the frame map.
    if (replaceUnits || entry.unit.empty()) entry.unit = hud::ValueData_t::UnitStringForType(type, units);
    entry.label = hud::ValueData_t::LabelStringForType(type);
    entry.separator = hud::ValueData_t::ValueUnitSeparatorForType(type);
    // The kind is captured by value because the text function outlives this loop iteration.
    entry.formatter = [type](base::containers::optional<double> const& v, double minimum, double maximum,
                             std::wstring const& fallback) {
      return ValueStringForType(v, minimum, maximum, type, fallback);
    };
  }
}

}  // namespace oly::decoration
