// A property list from outside, in either format. One that reads is written in both
// formats and read back: the same value comes back, except that the XML format keeps
// dates to whole seconds and dates beyond what is written (the years 1000 to 9999) come
// back at the nearest end of that range (values holding a NaN are only read back, since
// NaN equals nothing).
#include <algorithm>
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
    constexpr double kEarliest = -30610224000.0;  // 1000-01-01T00:00:00Z
    constexpr double kLatest = 253402300799.0;    // 9999-12-31T23:59:59Z
    const double written = std::clamp(date->secondsSince1970, kEarliest, kLatest);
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
