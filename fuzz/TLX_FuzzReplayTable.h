// The fuzz targets that the test build's replay program holds, by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tlx_fuzz_replay {

struct ReplayTarget_t {
  char const* name;
  int (*testOneInput)(uint8_t const* data, std::size_t size);
  int (*initialize)(int* argc, char*** argv);  // null when the target has none
};

std::span<ReplayTarget_t const> Targets();

}  // namespace tlx_fuzz_replay
