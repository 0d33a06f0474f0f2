// Track points of a written GPX 1.1 file without the binding: which extension elements a
// trackpoint gets in each write mode, and the text of its "trkpt" element exactly as the
// binding's serialisation writes it (indentation, number and time formats, the prefix and
// namespace declaration on every extension element). A long track goes out point by point
// instead of as one document in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "GDB_Trackpoint.h"
#include "GLO_Optional.h"
#include "impl/GPXEX_Document.h"

namespace gpxex {

// The sensor values of a trackpoint's extension elements, as the write mode selects them.
struct TrackPointExtensionValues_t {
  // TrackPointExtension v1: written when `v1` is set, even without a child.
  bool v1 = false;
  glo::Optional_t<double> atemp;
  glo::Optional_t<double> wtemp;
  glo::Optional_t<double> depth;
  glo::Optional_t<unsigned char> hr;
  glo::Optional_t<unsigned char> cad;
  // The GpxExtensions v3 TrackPointExtension: written when `v3` is set.
  bool v3 = false;
  glo::Optional_t<double> temperature;
  glo::Optional_t<double> v3Depth;
  // PressureExtension v1: written when either value is known.
  glo::Optional_t<double> apres;
  glo::Optional_t<double> bpres;
  // AccelerationExtension v1 (the point's own samples, written when there is one) and
  // PowerExtension v1.
  const gdb::Trackpoint_t::Accelerations_t* accelerations = nullptr;
  glo::Optional_t<unsigned short> power;

  bool Any() const {
    return v1 || v3 || apres.IsKnown() || bpres.IsKnown() || !accelerations->empty() || power.IsKnown();
  }
};

// The extension values of the point in the mode (0, 1 or 2; the caller checks it). The
// result refers to the point's accelerations.
TrackPointExtensionValues_t TrackPointExtensionValues(const gdb::Trackpoint_t& point, WriteExtensionMode_t mode);

// Appends the "trkpt" element of the point (position, elevation, time and the extension
// elements of the mode), starting `indent` spaces in and ending with a line feed; its
// children are indented two more spaces per level.
void AppendTrackPointText(const gdb::Trackpoint_t& point, WriteExtensionMode_t mode, std::size_t indent,
                          std::string& out);

}  // namespace gpxex
