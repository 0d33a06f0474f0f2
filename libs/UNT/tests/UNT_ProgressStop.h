// A search progress callback for the engine's tests: counts its calls and answers "stop" (0)
// at the call numbered stopAt (from 0; never for -1).
#pragma once

#include <cstdint>

namespace unt_test {

struct Calls_t {
  int count = 0;
  int stopAt = -1;
};

inline uint8_t Progress(uint8_t, uint8_t, void* context) {
  auto* calls = static_cast<Calls_t*>(context);
  return calls->count++ == calls->stopAt ? 0 : 1;
}

}  // namespace unt_test
