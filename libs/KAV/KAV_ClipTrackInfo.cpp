/*
 * Defines the special members where gdb::Track_t's header is included, since destroying the
 * unique_ptr member needs the complete type.
 */
#include "KAV_ClipTrackInfo.h"

#include "GDB_Track.h"

namespace kav {

ClipTrackInfo_t::ClipTrackInfo_t() = default;
ClipTrackInfo_t::~ClipTrackInfo_t() = default;

}  // namespace kav
