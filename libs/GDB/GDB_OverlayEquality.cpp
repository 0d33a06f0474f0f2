// Whether an overlay met again (in a merge) is the same overlay.
#include "GDB_JnxOverlayData.h"
#include "GDB_KmlOverlayData.h"

namespace gdb {

bool KmlOverlayData_t::equal(KmlOverlayData_t const& other) const {
  if (!mBox.Equals(other.mBox)) return false;
  if (mGroundOverlays.size() != other.mGroundOverlays.size()) return false;
  auto mine = mGroundOverlays.begin();
  for (auto theirs = other.mGroundOverlays.begin(); theirs != other.mGroundOverlays.end(); ++theirs, ++mine) {
    if (mine->LessThan(*theirs) || theirs->LessThan(*mine)) return false;
  }
  return true;
}

bool JnxOverlayData_t::equal(JnxOverlayData_t const& other) const { return mText2 == other.mText2; }

}  // namespace gdb
