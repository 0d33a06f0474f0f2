// The typed entries of a clip record's property-list dictionary: each reader gives the
// entry at the key when it has the asked type, and nothing when it is missing or of
// another type.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "FND_PropertyList.h"

namespace project_plist_fields {

inline const std::string* StringAt(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : it->second.GetString();
}

inline const bool* BoolAt(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  return it == d.end() ? nullptr : it->second.GetBoolean();
}

// An integer or a real; `isInteger` tells which one was stored.
inline std::optional<double> NumberAt(const fnd::PlistDictionary_t& d, const char* key, bool* isInteger = nullptr) {
  auto it = d.find(key);
  if (it == d.end()) return std::nullopt;
  if (const int64_t* i = it->second.GetInteger()) {
    if (isInteger) *isInteger = true;
    return static_cast<double>(*i);
  }
  if (const double* r = it->second.GetReal()) {
    if (isInteger) *isInteger = false;
    return *r;
  }
  return std::nullopt;
}

// An integer, or a finite real inside the 64-bit range cut to its whole part.
inline std::optional<int64_t> IntegerAt(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return std::nullopt;
  if (const int64_t* i = it->second.GetInteger()) return *i;
  if (const double* r = it->second.GetReal()) {
    if (std::isfinite(*r) && std::fabs(*r) < 9.2e18) return static_cast<int64_t>(*r);
  }
  return std::nullopt;
}

}  // namespace project_plist_fields
