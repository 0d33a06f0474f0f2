// The error type of the FIT layer; every decoding error's text begins "FIT decode error: ".
#pragma once

#include <stdexcept>
#include <string>

namespace fit {

class RuntimeException : public std::runtime_error {
 public:
  explicit RuntimeException(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace fit
