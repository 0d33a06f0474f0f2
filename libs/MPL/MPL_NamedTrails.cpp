/*
 * Answers searches over a map family's named-trail file: the product id gives the family, the
 * family its file, and the calling thread's manager opens that file and registers it where the
 * engine looks. A query then runs on a work area that lives just as long as the query, so the file
 * must be opened and the thread's registry installed before the work area is made. Results are
 * copied into vectors and records that outlive it. Failed queries come back as empty lists or
 * false, while a file that exists but cannot be opened throws. The stack operators save and
 * restore found segments.
 */
#include "MPL_NamedTrails.h"

#include <algorithm>

#include "BASE_Utf.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_Singleton.h"
#include "MDB_Coordinates.h"
#include "MDB_Frame.h"
#include "MDB_SqlFile.h"
#include "MDB_SqlFileSystem.h"
#include "MPL_Exception.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "THR_Stack.h"
#include "WIN_FileOps.h"

namespace mpl_named_trails {

// Read-only: neither the write nor the create bit.
constexpr uint8_t kOpenFlag = 1;

// The user pointer must be the TrailSegments_t handed over beside this callback, since the cast is
// unchecked. The segment is copied, so the list keeps no pointer to seg.
bool CollectSegment(void* user, MDB_trail_seg_type const* seg) {
  static_cast<mpl::TrailSegments_t*>(user)->push_back(*seg);
  return true;
}

// The LIKE pattern of a name search: the text between two '%'. The engine's query escapes
// with '\', so a backslash the user types is doubled to stay a backslash; '%' and '_' keep
// their wildcard meaning.
std::string NamePattern(std::string const& text) {
  // Typing a\b gives %a\\b%, and an empty text gives %%, which matches any name that is not NULL.
  // Going byte by byte is fine for UTF-8, where the backslash byte cannot occur inside a longer
  // character.
  std::string out = "%";
  for (char c : text) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

// Runs one engine query over the thread's named-trail databases when the product's family
// file could be opened: false otherwise.
template <class Query>
bool WithTrails(uint32_t productId, Query query) {
  if (!mpl::NamedTrailSearch().OpenTrailDb(productId)) return false;
  // Made after the file is opened, because a work area covers the databases registered at that
  // moment. It is destroyed after the query's result has been computed, so queries must copy out
  // whatever they keep.
  mpl::NamedTrailWorkArea_t wa;
  return query(wa.Get());
}

}  // namespace mpl_named_trails

namespace mpl {

namespace mnt = mpl_named_trails;

NamedTrailDbManager_t::NamedTrailDbManager_t()
    : mCollection(std::make_shared<mdb::SqlFileCollection_t>(kMdbNamedTrailClass)),
      mRegistry(std::make_unique<mdb::SqlFileSystem_t>()) {
  mRegistry->RegisterFileCollection(mCollection);
}

NamedTrailDbManager_t::~NamedTrailDbManager_t() {
  // The order matters: Close still needs the registry to remove the file from it. The thread's
  // pointer is cleared before the registry dies, and only if it still points here, so a registry
  // installed by someone else stays in place.
  Close();
  if (mdb::ThreadSqlFileSystem() == mRegistry.get()) mdb::SetThreadSqlFileSystem(nullptr);
  mRegistry.reset();
  mCollection.reset();
}

void NamedTrailDbManager_t::Open(std::wstring const& path) {
  std::string const narrow = base::string::ToUtf8(path);
  if (mFile && mFile->FilePath() == narrow) return;
  // The old file goes before the new path is checked, so a missing or unreadable file leaves the
  // manager empty and not still answering from the previous family.
  Close();
  if (!win::FileExists(path)) return;
  auto file = std::make_shared<mdb::SqlFile_t>(narrow.c_str());
  if (!file->Open(mnt::kOpenFlag)) {
    BASE_THROW(MdbException_t, 1, L"Cannot open the named-trail database " + path);
  }
  // Reached only after a successful open, so whatever mFile holds is also registered; Close relies
  // on that pairing.
  mRegistry->AddFile(file);
  mFile = std::move(file);
}

void NamedTrailDbManager_t::Close() {
  if (!mFile) return;
  // Unregistered before it is closed, so a lookup through the registry cannot meet a closed file.
  mRegistry->RemoveFile(mFile);
  mFile->Close();
  mFile.reset();
}

std::wstring NamedTrailDbManager_t::DbPartNumber() const {
  return mFile ? base::string::FromUtf8(mFile->PartNumber()) : std::wstring();
}

NamedTrailDbManager_t& NamedTrailDbManager() {
  // Destroyed when its thread ends, which closes and unregisters the thread's file.
  thread_local NamedTrailDbManager_t manager;
  // Runs on every call, not just the first, so the manager's registry is current again even if the
  // thread had another one installed in between.
  mdb::SetThreadSqlFileSystem(&manager.Registry());
  return manager;
}

NamedTrailWorkArea_t::NamedTrailWorkArea_t() {
  // Called for its side effect: it installs the thread's registry, which the initialisation on the
  // next line depends on.
  NamedTrailDbManager();
  MDB_init_named_trail(&mWa);
}

NamedTrailWorkArea_t::~NamedTrailWorkArea_t() {
  if (MDB_named_trail_is_open(&mWa)) MDB_close_named_trail(&mWa);
}

bool NamedTrailWorkArea_t::IsOpen() const { return MDB_named_trail_is_open(&mWa); }

thr::Stack_t& operator<<(thr::Stack_t& stack, MDB_trail_seg_type const& seg) {
  for (uint32_t id : {seg.map_id, seg.link_id, seg.trail_id, seg.org_node_id, seg.dst_node_id}) {
    stack.Push(&id, sizeof id);
  }
  scposn_type org, dst;
  org.lat = seg.org_lat, org.lon = seg.org_lon;
  dst.lat = seg.dst_lat, dst.lon = seg.dst_lon;
  return stack << static_cast<geo::Position_t>(org) << static_cast<geo::Position_t>(dst);
}

thr::Stack_t& operator>>(thr::Stack_t& stack, MDB_trail_seg_type& seg) {
  geo::Position_t org, dst;
  // The stack is last in, first out, so this reads in the exact reverse of operator<<:
  // destination, origin, then the ids from dst_node_id back to map_id. A change to one operator
  // needs the mirrored change in the other.
  stack >> dst >> org;
  for (uint32_t* id : {&seg.dst_node_id, &seg.org_node_id, &seg.trail_id, &seg.link_id, &seg.map_id}) {
    stack.Pop(id, sizeof *id, __FILE__, __LINE__);
  }
  scposn_type o, d;
  o.cvt(org), d.cvt(dst);
  seg.org_lat = o.lat, seg.org_lon = o.lon, seg.dst_lat = d.lat, seg.dst_lon = d.lon;
  return stack;
}

void TrailSegments_t::Push(thr::Stack_t& stack) const {
  // Pushing A, B, C backwards leaves C, B, A, 3 on the stack, so Pop reads 3 and then A, B, C and
  // can simply append.
  for (auto it = rbegin(); it != rend(); ++it) stack << *it;
  uint64_t const count = size();
  stack.Push(&count, sizeof count);
}

void TrailSegments_t::Pop(thr::Stack_t& stack) {
  clear();
  uint64_t count = 0;
  stack.Pop(&count, sizeof count, __FILE__, __LINE__);
  for (uint64_t i = 0; i < count; ++i) {
    MDB_trail_seg_type seg;
    stack >> seg;
    push_back(seg);
  }
}

bool NamedTrailSearch_t::OpenTrailDb(uint32_t productId) const {
  glo::Optional_t<std::wstring> file;
  try {
    // The upper 16 bits select the family: product id 0x01230004 looks up family 0x0123, and the
    // lower half plays no part.
    file = tdb::ProductDir().FindFamily(static_cast<uint16_t>(productId >> 16)).NamedTrailsFile();
  } catch (glo::Exception_t const&) {
    return false;  // no products, or no such family
  }
  if (!file.IsKnown()) return false;
  // Stands outside the try block, so an exception from opening the file reaches the caller and is
  // not turned into false.
  NamedTrailDbManager().Open(file.Value());
  return true;
}

std::vector<uint32_t> NamedTrailSearch_t::FindTrails(uint32_t productId, geo::Box_t const& box,
                                                     uint32_t maxCount) const {
  std::vector<uint32_t> keys;
  mnt::WithTrails(productId, [&](MDB_named_trail_wa_type* wa) {
    MDB_bbox_type area;
    area.cvt(box);
    scposn_type centre;
    centre.cvt(box.Center());
    // The vector is first sized as the engine's output buffer and then cut to the count found:
    // with maxCount 50 and 3 trails, 3 keys remain. A failed query sets the count to 0, which
    // discards anything partly written.
    keys.resize(maxCount);
    uint32_t count = 0;
    if (maxCount == 0 || MDB_find_named_trail_ids(wa, &area, &centre, keys.data(), maxCount, &count) != MDB_OK) {
      count = 0;
    }
    keys.resize(count);
    return true;
  });
  return keys;
}

std::vector<uint32_t> NamedTrailSearch_t::FindTrailsByName(uint32_t productId, geo::Box_t const& /*box*/,
                                                           std::wstring const& name, uint32_t maxCount) const {
  std::vector<uint32_t> keys;
  mnt::WithTrails(productId, [&](MDB_named_trail_wa_type* wa) {
    std::string const pattern = mnt::NamePattern(base::string::ToUtf8(name));
    keys.resize(maxCount);
    uint32_t count = 0;
    // A maxCount of 0 skips the engine, as data() of an empty vector may be null.
    if (maxCount == 0 || MDB_find_trails_by_name(wa, pattern.c_str(), keys.data(), maxCount, &count) != MDB_OK) {
      count = 0;
    }
    keys.resize(count);
    return true;
  });
  return keys;
}

TrailSegments_t NamedTrailSearch_t::FindTrailSegments(uint32_t productId, uint32_t trailKey) const {
  TrailSegments_t segments;
  mnt::WithTrails(productId, [&](MDB_named_trail_wa_type* wa) {
    MDB_bbox_type box;
    if (MDB_get_trail_bbox(wa, trailKey, &box) != MDB_OK) return false;
    // A failed walk may already have delivered some segments; they are dropped, so the caller gets
    // no partial trail.
    if (MDB_iterate_trail_segs(wa, trailKey, mnt::CollectSegment, &segments, &box) != MDB_OK) segments.clear();
    return true;
  });
  return segments;
}

bool NamedTrailSearch_t::GetTrailInfo(uint32_t productId, uint32_t trailKey, MDB_trail_type& info) const {
  return mnt::WithTrails(productId, [&](MDB_named_trail_wa_type* wa) {
    info = MDB_trail_type();
    if (MDB_get_trail_info(wa, trailKey, &info) != MDB_OK) return false;
    // A text that fills its whole array would have no terminator, so the last character is given
    // up for one.
    info.name[sizeof info.name - 1] = 0;
    info.description[sizeof info.description - 1] = 0;
    return true;
  });
}

bool NamedTrailSearch_t::GetTrailIcon(uint32_t productId, uint32_t trailKey, std::vector<uint8_t>& icon) const {
  return mnt::WithTrails(productId, [&](MDB_named_trail_wa_type* wa) {
    uint32_t size = 0;
    // The first call passes no buffer and asks just for the size; the second fetches the bytes.
    // The caller's icon is replaced only once both have succeeded.
    if (MDB_get_trail_icon(wa, trailKey, nullptr, 0, &size) != MDB_OK || size == 0) return false;
    std::vector<uint8_t> bytes(size);
    if (MDB_get_trail_icon(wa, trailKey, bytes.data(), size, &size) != MDB_OK) return false;
    icon = std::move(bytes);
    return true;
  });
}

NamedTrailSearch_t& NamedTrailSearch() {
  static NamedTrailSearch_t search;  // stateless; the function-local static is made once, safely
  return search;
}

}  // namespace mpl
