// Seeds of the geodesy stream forms: each form written by the library's own writer, at
// both header versions, behind the target's form-and-version byte.
#include <string>

#include "FUZZ_Seeds.h"
#include "targets/geo_stream_forms.h"

namespace tlx::fuzz {

Seeds_t GeoStreamSeeds() {
  Seeds_t seeds;
  for (geo_stream_fuzz::Bytes_t const& input : geo_stream_fuzz::SampleInputs()) {
    seeds.emplace_back("form" + std::to_string(input[0] & 7) + "-v" + ((input[0] & 8) ? "101" : "102") + "-" +
                           std::to_string(seeds.size()),
                       SeedBytes_t(input.begin(), input.end()));
  }
  return seeds;
}

}  // namespace tlx::fuzz
