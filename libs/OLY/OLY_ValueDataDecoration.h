// What the frame value map and the sample value map share: the icon of a kind (loaded once
// and cached for the process), the text of a value, the two-axis g-force entries and the
// pass that gives every entry its icon, units, label, separator and text function.
#pragma once

#include <memory>
#include <string>

#include "BASE_Optional.h"
#include "HUD_Manipulation.h"

namespace graphics {
class BitmapIntf_t;
}
namespace measurement {
class UnitsIntf_t;
}

namespace oly::decoration {

// Magnitude sqrt(a^2 + b^2) and direction atan2(a, b) in degrees, as one value.
void SetAngleAndMagnitude(hud::ValueData_t& entry, double const& a, double const& b);
// The kind's icon from the resources' "Icons" folder; empty for kinds without one or when
// the file cannot be loaded (logged, tried again on the next call). Thread-safe.
std::shared_ptr<graphics::BitmapIntf_t> IconForType(hud::ValueDataType_t type);
// Latitude and longitude as degrees, minutes and seconds (empty without a value); every
// other kind as the value tables format it.
std::wstring ValueStringForType(base::containers::optional<double> const& value, double minimum, double maximum,
                                hud::ValueDataType_t type, std::wstring const& fallback);
// Icon, units (only where empty, unless `replaceUnits`), label, separator and text function
// of every entry of a kind with a key string.
void Decorate(hud::ValueDataMap_t& map, measurement::UnitsIntf_t const& units, bool replaceUnits);

}  // namespace oly::decoration
