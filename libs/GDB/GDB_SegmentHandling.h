// The geodata setting "SegmentHandling": how the segments of a GPX track become tracks
// (0 joined into one track, 1 one track each, 2 one track whose segment starts carry
// NewSegment). With 2 the tracks also keep their storage segments as read: they are
// never defragmented.
//
// The setting belongs to the geodata settings, which install a source for it; the value
// is read through that source on every call (its presence is tested first), so a change
// takes effect at once. Without a source the setting counts as absent.
#pragma once

#include <cstdint>

#include "GLO_Optional.h"

namespace gdb {

// Gives the setting's value, unset when the setting is absent.
using SegmentHandlingSource_t = glo::Optional_t<uint32_t> (*)();
void SetSegmentHandlingSource(SegmentHandlingSource_t source);

// The setting's value, unset when absent.
glo::Optional_t<uint32_t> SegmentHandlingSetting();

}  // namespace gdb
