// mpl::MapWorkArea_t: the holder of the engine work area of one opened map tile, shared by
// every copy of the mpl::Map_t that opened it through an intrusive, non-atomic reference
// count. The last holder's release closes the tile.
#pragma once

#include <cstdint>
#include <memory>

#include "MDB_Frame.h"

namespace mpl {

class MapWorkArea_t {
 public:
  // Prepares the work area as MDB_create_work_area does (filters exclusive and empty) and
  // initialises it: no tile is open.
  MapWorkArea_t();
  // Closes the tile when one is open (map id set and the TRE file present); never throws.
  virtual ~MapWorkArea_t();
  MapWorkArea_t(MapWorkArea_t const&) = delete;
  MapWorkArea_t& operator=(MapWorkArea_t const&) = delete;

  bool IsOpen() const;
  MDB_work_area_tag_type& WorkArea() { return workArea; }
  // Keeps alive the memory that the embedded sort work area reads its tables from (a copy
  // of the sort file owned by whoever read it), for as long as this work area lives.
  void KeepSortImage(std::shared_ptr<void const> image) { sortImage = std::move(image); }

  // The reference count that glo::SmartPtr_t keeps; one thread at a time.
  void AddRef() const { ++refCount; }
  bool ReleaseRef() const { return --refCount == 0; }
  int32_t RefCount() const { return refCount; }

 private:
  mutable int32_t refCount = 0;
  MDB_work_area_tag_type workArea;
  std::shared_ptr<void const> sortImage;
};

}  // namespace mpl
