// A property list from outside, in either format. One that reads is written in both
// formats and read back: the same value comes back, except that the XML format keeps
// dates to whole seconds and dates beyond what the file formats hold (32-bit seconds from
// 2001) come back at the nearest end of that range (values holding a NaN are only read back, since NaN equals
// nothing).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "FND_PropertyList.h"
#include "TLX_FuzzSupport.h"

namespace plist_fuzz {

bool HoldsNaN(fnd::PlistValue_t const& value) {
  if (double const* real = value.GetReal()) return std::isnan(*real);
  if (fnd::PlistDate_t const* date = value.GetDate()) return std::isnan(date->secondsSince1970);
  if (fnd::PlistArray_t const* array = value.GetArray()) {
    for (fnd::PlistValue_t const& item : *array) {
      if (HoldsNaN(item)) return true;
    }
  }
  if (fnd::PlistDictionary_t const* dictionary = value.GetDictionary()) {
    for (auto const& [key, item] : *dictionary) {
      if (HoldsNaN(item)) return true;
    }
  }
  return false;
}

// Equal, with dates allowed to differ by less than the tolerance in seconds.
bool Same(fnd::PlistValue_t const& a, fnd::PlistValue_t const& b, double dateTolerance) {
  if (a.Type() != b.Type()) return false;
  if (fnd::PlistDate_t const* date = a.GetDate()) {
    constexpr double kEpoch2001 = 978307200.0;
    const double written = std::clamp(date->secondsSince1970, kEpoch2001 + INT32_MIN, kEpoch2001 + INT32_MAX);
    return std::fabs(written - b.GetDate()->secondsSince1970) < dateTolerance ||
           written == b.GetDate()->secondsSince1970;
  }
  if (fnd::PlistArray_t const* array = a.GetArray()) {
    fnd::PlistArray_t const& other = *b.GetArray();
    if (array->size() != other.size()) return false;
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (!Same((*array)[i], other[i], dateTolerance)) return false;
    }
    return true;
  }
  if (fnd::PlistDictionary_t const* dictionary = a.GetDictionary()) {
    fnd::PlistDictionary_t const& other = *b.GetDictionary();
    if (dictionary->size() != other.size()) return false;
    for (auto const& [key, item] : *dictionary) {
      auto found = other.find(key);
      if (found == other.end() || !Same(item, found->second, dateTolerance)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace plist_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::optional<fnd::PlistValue_t> value =
      fnd::ParsePropertyList(std::string_view(reinterpret_cast<char const*>(data), size));
  if (!value) return 0;
  const bool comparable = !plist_fuzz::HoldsNaN(*value);
  for (fnd::PlistFormat_t format : {fnd::PlistFormat_t::kBinary, fnd::PlistFormat_t::kXml}) {
    const std::optional<fnd::PlistValue_t> back = fnd::ParsePropertyList(fnd::SerializePropertyList(*value, format));
    tlx::fuzz::Check(back.has_value(), "a written property list reads back");
    const double tolerance = format == fnd::PlistFormat_t::kXml ? 1.0 : 0.0;
    if (comparable) {
      tlx::fuzz::Check(plist_fuzz::Same(*value, *back, tolerance), "a written property list reads back the same");
    }
  }
  return 0;
}
