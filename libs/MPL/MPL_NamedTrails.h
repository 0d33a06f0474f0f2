// Named-trail databases of map product families and the searches over them. Each thread has
// its own manager, which owns the thread's SQL file registry (with a collection for the
// named-trail class) and at most one open named-trail file; the engine's lookups by database
// class in that thread answer from this registry. The searches open the family's file in the
// calling thread's manager and run one engine query inside a short-lived work area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MDB_NamedTrails.h"

namespace geo {
class Box_t;
}
namespace thr {
class Stack_t;
}
namespace mdb {
class SqlFile_t;
class SqlFileCollection_t;
class SqlFileSystem_t;
}  // namespace mdb

namespace mpl {

class NamedTrailDbManager_t {
 public:
  NamedTrailDbManager_t();
  ~NamedTrailDbManager_t();
  NamedTrailDbManager_t(NamedTrailDbManager_t const&) = delete;
  NamedTrailDbManager_t& operator=(NamedTrailDbManager_t const&) = delete;

  // Opens and registers the file at the path, closing the one open before; the same path
  // again does nothing, a missing file leaves no file open. A file that cannot be opened
  // throws mpl::MdbException_t.
  void Open(std::wstring const& path);
  void Close();
  // The open file's part number, empty without a file.
  std::wstring DbPartNumber() const;

  // The open file (empty when none) and the thread's registry it is registered in.
  std::shared_ptr<mdb::SqlFile_t> const& File() const { return mFile; }
  mdb::SqlFileSystem_t& Registry() const { return *mRegistry; }

 private:
  std::shared_ptr<mdb::SqlFile_t> mFile;
  std::shared_ptr<mdb::SqlFileCollection_t> mCollection;
  std::unique_ptr<mdb::SqlFileSystem_t> mRegistry;
};

// The calling thread's manager, made on first use and destroyed (its file closed) when the
// thread ends. Installs the manager's registry as the thread's engine registry.
NamedTrailDbManager_t& NamedTrailDbManager();

// All named-trail databases of the thread's registry, open for the work area's lifetime.
class NamedTrailWorkArea_t {
 public:
  NamedTrailWorkArea_t();
  virtual ~NamedTrailWorkArea_t();
  NamedTrailWorkArea_t(NamedTrailWorkArea_t const&) = delete;
  NamedTrailWorkArea_t& operator=(NamedTrailWorkArea_t const&) = delete;
  bool IsOpen() const;
  MDB_named_trail_wa_type* Get() { return &mWa; }

 private:
  uint32_t mReserved = 0;
  MDB_named_trail_wa_type mWa;
};

class TrailSegments_t : public std::vector<MDB_trail_seg_type> {
 public:
  // Pushes the segments from the last to the first, then their count (8 bytes).
  void Push(thr::Stack_t& stack) const;
  // Replaces the list with the segments pushed by Push, in their order.
  void Pop(thr::Stack_t& stack);
};

thr::Stack_t& operator<<(thr::Stack_t& stack, MDB_trail_seg_type const& seg);
thr::Stack_t& operator>>(thr::Stack_t& stack, MDB_trail_seg_type& seg);

// Searches by product id: bits 16 to 31 name the family whose named-trail file is searched.
// Keys hold the database's slot in bits 24 to 31 and the trail's id in bits 0 to 23.
class NamedTrailSearch_t {
 public:
  // Opens the family's named-trail file in the thread's manager: false for an unknown family
  // or one without a named-trail file.
  bool OpenTrailDb(uint32_t productId) const;
  // Trails overlapping the box with a segment start inside it, nearest to its centre first.
  std::vector<uint32_t> FindTrails(uint32_t productId, geo::Box_t const& box, uint32_t maxCount) const;
  // Trails whose name contains the text (LIKE, so '%' and '_' in it act as wildcards); the
  // box is not used.
  std::vector<uint32_t> FindTrailsByName(uint32_t productId, geo::Box_t const& box, std::wstring const& name,
                                         uint32_t maxCount) const;
  TrailSegments_t FindTrailSegments(uint32_t productId, uint32_t trailKey) const;
  // False when the database cannot be opened or the query fails; an unknown id gives true
  // with a zeroed record.
  bool GetTrailInfo(uint32_t productId, uint32_t trailKey, MDB_trail_type& info) const;
  // The trail's icon (PNG bytes): false, the list unchanged, without database or icon.
  bool GetTrailIcon(uint32_t productId, uint32_t trailKey, std::vector<uint8_t>& icon) const;
};

NamedTrailSearch_t& NamedTrailSearch();

}  // namespace mpl
