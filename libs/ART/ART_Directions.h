// The texts of turn-by-turn directions: the start instruction with its compass heading and
// the travelling verb, and the sentence of each manoeuvre with its street name; and how
// far the start instruction looks past the route's very short first points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

class Maneuver_t;

// The compass key of a heading in degrees clockwise from north (0 up to 360), each bound
// inclusive: up to 22.5 north, up to 67.5 northeast, ..., above 337.5 north again.
wchar_t const* CompassKey(double degrees);
// The verb of the start instruction by the route's vehicle kind.
wchar_t const* TravelVerbKey(uint8_t vehicleKind);
// The start instruction: the compass key with the road's label and the verb's text.
std::wstring JoinRoadText(double degrees, std::wstring const& roadLabel, uint8_t vehicleKind);

// The sentence of a manoeuvre whose street is `name`; `rampLink` tells whether the
// manoeuvre's own link is a ramp. Empty for the turn codes without text (and for code 22,
// whose text is the start instruction). A roundabout exit index beyond 3 is a broken
// precondition.
std::wstring ManeuverText(Maneuver_t const& maneuver, std::wstring const& name, bool rampLink);
// The same, asking whether the link is a ramp only for the texts that depend on it.
std::wstring ManeuverText(Maneuver_t const& maneuver, std::wstring const& name,
                          std::function<bool()> const& rampLink);

// The text of three keys: on a ramp link whose name is not to be skipped, the first key
// without placeholder when the name is empty, else the second with the name; otherwise
// the third with the name.
std::wstring ManeuverString(Maneuver_t const& maneuver, std::wstring const& name, bool rampLink,
                            wchar_t const* const (&keys)[3]);

// The index of the first point whose sublink length is above what is left of a budget of
// 214 units (about 2 metres), the lengths of the points before it taken off the budget.
std::size_t FirstPointBeyondStartBudget(std::vector<uint32_t> const& sublinkLengths);

}  // namespace art
