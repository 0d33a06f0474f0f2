// A place in the template area given as offsets from one of three references per axis
// (the left or top edge, the middle, the right or bottom edge), and its JSON form. A
// position anchored to the right edge keeps its distance from that edge when the frame
// width changes, so one template fits videos of different aspect ratios.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>

namespace Json {
class Value;
}

namespace hud {

struct RelativePosition_t {
  // The reference flags: one horizontal and one vertical.
  enum : uint32_t {
    eLeft = 1,     // "min" on x
    eTop = 2,      // "min" on y
    eCenterX = 4,  // "mid" on x
    eCenterY = 8,  // "mid" on y
    eRight = 16,   // "max" on x
    eBottom = 32,  // "max" on y
  };

  double xOffset = 0.0;
  double yOffset = 0.0;
  uint32_t edges = 0;

  bool operator==(const RelativePosition_t&) const = default;
};

// The position under the key: {"x": {"offset": n, "fromEdge": "min"|"mid"|"max"}, "y": ...}.
// A missing offset keeps the default's; an unknown or missing edge word means "min"
// silently; the default's flags are never used. Problems are lines in the error stream.
RelativePosition_t RelativePositionValue(const std::string& key, const Json::Value& holder,
                                         const RelativePosition_t& defaultValue, std::wostream& errors);
// The JSON form above; an axis without a flag gets an empty "fromEdge" text.
Json::Value ValueFromRelativePosition(const RelativePosition_t& position);
// {"fromEdge", "offset", "x", "y"}: the keys a document may use for positions.
const std::set<std::string>& SupportedRelativePositionKeys();

}  // namespace hud
