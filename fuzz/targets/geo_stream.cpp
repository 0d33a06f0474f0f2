// The stream forms of the geodesy values, read from outside bytes: position, position with
// altitude, box, box with altitudes, polyline and polyline with altitudes. The first byte
// chooses the form (low three bits) and the header version (bit 3: 101, else 102); the
// rest is the payload. Reading never throws or asserts; a failed read leaves the target
// as it was; a value read whole writes back to bytes that read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GEO_Box.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_Polyline.h"
#include "GEO_PolylineWithAlt.h"
#include "GEO_Position.h"
#include "GEO_PositionWithAlt.h"
#include "geo_stream_forms.h"

namespace geo_stream_fuzz {

void Check(bool condition) {
  if (!condition) std::abort();
}

template <class T>
void Exercise(Bytes_t const& payload, unsigned short headerVersion, T const& sentinel) {
  T value = sentinel;
  if (!Read(payload, headerVersion, value)) {
    Check(Write(value, headerVersion) == Write(sentinel, headerVersion));
    return;
  }
  const Bytes_t written = Write(value, headerVersion);
  T again = sentinel;
  Check(Read(written, headerVersion, again));
  Check(Write(again, headerVersion) == written);
}

}  // namespace geo_stream_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace geo_stream_fuzz;
  if (size == 0) return 0;
  const unsigned short version = (data[0] & 8) ? 101 : 102;
  const Bytes_t payload(data + 1, data + size);
  const geo::Position_t p(12345, -678);
  const geo::PositionWithAlt_t pa(p, glo::Optional_t<double>(3.5));
  switch (data[0] % 6) {
    case 0:
      Exercise(payload, version, p);
      break;
    case 1:
      Exercise(payload, version, pa);
      break;
    case 2:
      Exercise(payload, version, geo::Box_t(p, geo::Position_t(-5, 7)));
      break;
    case 3:
      Exercise(payload, version, geo::BoxWithAlt_t(pa, pa));
      break;
    case 4:
      Exercise(payload, version, geo::Polyline_t{p, p});
      break;
    default:
      Exercise(payload, version, geo::PolylineWithAlt_t{pa});
      break;
  }
  return 0;
}
