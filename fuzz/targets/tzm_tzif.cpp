// Bytes as a compiled zone file (TZif) through the time-zone map generator's reader: refused
// with its own error or read whole; a file read has ascending transitions to known types,
// answers an offset at any instant, writes back into a file that reads to the same data, and
// converts into zone records without failing (seeds: files written by the reader's writer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "TZM_Tzif.h"
#include "TZM_ZoneRules.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tzm::Tzif_t tzif;
  try {
    tzif = tzm::ReadTzif(data, size);
  } catch (tzm::BadTzif_t const&) {
    return 0;
  }
  for (std::size_t i = 0; i < tzif.transitions.size(); ++i) {
    if (tzif.typeOf[i] >= tzif.types.size()) std::abort();
    if (i > 0 && tzif.transitions[i] <= tzif.transitions[i - 1]) std::abort();
  }
  for (int64_t t : {INT64_MIN, int64_t{0}, int64_t{946684800}, int64_t{2145916800}, INT64_MAX}) (void)tzif.OffsetAt(t);
  std::vector<uint8_t> const written = tzm::WriteTzif(tzif);
  tzm::Tzif_t const back = tzm::ReadTzif(written.data(), written.size());
  if (back.transitions != tzif.transitions || back.typeOf != tzif.typeOf || back.footer != tzif.footer) std::abort();
  (void)tzm::ConvertZone(tzif);
  return 0;
}
