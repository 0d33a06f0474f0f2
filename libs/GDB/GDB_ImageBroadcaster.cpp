/*
 * Keeps image lists per thread and creates them on demand. Waypoint lists can be dropped for all
 * threads at once, so their holders are reached under a lock and handed out as counted references;
 * the direction and folder lists are returned by plain reference without that lock.
 */
#include "GDB_ImageBroadcaster.h"

#include "GDB_WaypointImages.h"
#include "GLO_Singleton.h"

namespace gdb {

ImageBroadcaster_t::ImageBroadcaster_t() = default;

ImageBroadcaster_t::~ImageBroadcaster_t() {
  mFolderImages.Clear();
  mDirectionImages.Clear();
  win::SmartCriticalSection_t guard(&mWaypointLock);
  mWaypointImages.Clear();
}

glo::SmartPtr_t<WaypointImages_t> ImageBroadcaster_t::GetWaypointImageList() const {
  {
    win::SmartCriticalSection_t guard(&mWaypointLock);
    WaypointHolder_t& holder = mWaypointImages.GetInstance();
    if (holder) return holder;
  }
  // Built outside the lock: it reads every image, and other threads must not wait for it.
  WaypointHolder_t fresh(new WaypointImages_t());
  win::SmartCriticalSection_t guard(&mWaypointLock);
  // Looked up again because a reset during the build may have deleted the holder seen earlier.
  WaypointHolder_t& holder = mWaypointImages.GetInstance();
  if (!holder) holder = fresh;
  return holder;
}

void ImageBroadcaster_t::ChangeWaypointImageListSymbol(Symbol_t a, Symbol_t b) {
  GetWaypointImageList()->ChangeCustomSymbolId(a, b);
  // Other threads' lists were built before the swap, so they must be rebuilt too.
  ResetWaypointImageList();
}

void ImageBroadcaster_t::ResetWaypointImageList() {
  win::SmartCriticalSection_t guard(&mWaypointLock);
  mWaypointImages.Clear();
}

const DirectionImages_t& ImageBroadcaster_t::GetDirectionImageList() const { return mDirectionImages.GetInstance(); }

const FolderImageList_t& ImageBroadcaster_t::GetFolderImageList() const { return mFolderImages.GetInstance(); }

ImageBroadcaster_t* ImageBroadcaster() {
  win::SmartCriticalSection_t guard(&glo::SingletonCriticalSection());
  static ImageBroadcaster_t theImageBroadcaster;
  return &theImageBroadcaster;
}

}  // namespace gdb
