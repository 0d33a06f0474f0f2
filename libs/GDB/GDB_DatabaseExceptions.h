// The errors that the geodata database's operations raise: a key that is already taken, a
// key that is missing, a route that fails validation and a record stream that cannot be
// read. Each carries the source position of its throw and a wide text; none adds data.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "GLO_Exception.h"

namespace gdb {

class Key_t;
class RouteId_t;

class KeyExists_t : public glo::Exception_t {
 public:
  // The key's String() followed by " already exists.".
  KeyExists_t(Key_t const& key, char const* file, uint16_t line);
  // "key already exists."; the number is left out of the text.
  KeyExists_t(std::int64_t const& key, char const* file, uint16_t line);
};

class KeyNotFound_t : public glo::Exception_t {
 public:
  // The text (as a rule the key's String()) followed by " does not exist.".
  KeyNotFound_t(std::wstring const& text, char const* file, uint16_t line);
};

class InvalidRoute_t : public glo::Exception_t {
 public:
  // The route key's String() followed by " is invalid" (no full stop). Taking only a
  // RouteId_t, this header need not know the route key's definition.
  template <class RouteKey, class = std::enable_if_t<std::is_same_v<RouteKey, RouteId_t>>>
  InvalidRoute_t(RouteKey const& key, char const* file, uint16_t line)
      : InvalidRoute_t(KeyText_t{key.String()}, file, line) {}

 private:
  struct KeyText_t {
    std::wstring Text;
  };
  InvalidRoute_t(KeyText_t const& keyText, char const* file, uint16_t line);
};

class BadStream_t : public glo::Exception_t {
 public:
  // The text is empty.
  BadStream_t(char const* file, uint16_t line);
};

}  // namespace gdb
