// The one place that hands out the geodata layer's small images: each thread gets its own
// waypoint symbol list, direction list and folder list, made on its first request.
#pragma once

#include "GDB_DirectionImages.h"
#include "GDB_FolderImageList.h"
#include "GDB_Symbol.h"
#include "GLO_SmartPtr.h"
#include "THR_ThreadLocalCache.h"
#include "WIN_Lock.h"

namespace gdb {

class WaypointImages_t;

class ImageBroadcaster_t {
 public:
  ImageBroadcaster_t();
  ~ImageBroadcaster_t();
  ImageBroadcaster_t(const ImageBroadcaster_t&) = delete;
  ImageBroadcaster_t& operator=(const ImageBroadcaster_t&) = delete;

  // The calling thread's waypoint symbol list, built on first use (errors of building it
  // pass on and leave the thread without a list, so the next call tries again). The
  // caller gets its own reference, which keeps the list valid across a clear.
  glo::SmartPtr_t<WaypointImages_t> GetWaypointImageList() const;
  // Swaps two custom symbols in the calling thread's list, renaming their files, then
  // drops every thread's list.
  void ChangeWaypointImageListSymbol(Symbol_t a, Symbol_t b);
  // Drops every thread's list; each thread rescans the custom-symbol folder next time.
  void ResetWaypointImageList();

  const DirectionImages_t& GetDirectionImageList() const;
  const FolderImageList_t& GetFolderImageList() const;

 private:
  using WaypointHolder_t = glo::SmartPtr_t<WaypointImages_t>;

  // Guards every thread's holder: another thread's clear deletes holders, so a holder is
  // read or filled only under this lock.
  mutable win::CriticalSection_t mWaypointLock;
  thr::ThreadLocalCache_t<WaypointHolder_t> mWaypointImages;
  thr::ThreadLocalCache_t<DirectionImages_t> mDirectionImages;
  thr::ThreadLocalCache_t<FolderImageList_t> mFolderImages;
};

// The process-wide broadcaster, made on first use.
ImageBroadcaster_t* ImageBroadcaster();

}  // namespace gdb
