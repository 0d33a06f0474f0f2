/*
 * Loads the records of a family's index file into one sorted vector, answers lookups in it by
 * binary search, and writes the vector back in the same layout. Requests for the process-wide
 * index enter through MapIndex, which swaps the loaded family when needed and hands out a
 * reference that keeps the index locked for reading. FindMapInFamily builds on that and copies its
 * answer out before the lock goes. Whatever adds entries ends in Sort, since find depends on the
 * order.
 */
#include "MPL_MapIndex.h"

#include <algorithm>
#include <mutex>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "FND_AtomicFile.h"
#include "MPL_Exception.h"
#include "TDB_Exception.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "WIN_FileOps.h"

namespace mpl_map_index {

constexpr uint32_t kMagic = 0x7864694D;  // "Midx"
// Goes into new files; Open reads a file's version but accepts any value.
constexpr uint16_t kVersion = 100;
constexpr uint32_t kRecordSize = 12;
// Magic 4, version 2, record size 4 and entry count 4 bytes.
constexpr uint32_t kHeaderSize = 14;
// The product id that stands for 0x002C0001 in older index files.
constexpr uint32_t kOldProductId = 0x002C0000;

// The product id takes no part: entries that agree in both ids but name different products count
// as equal, and std::sort may leave them in either order.
bool EntryLess(mpl::MapIndex_t::Entry_t const& a, mpl::MapIndex_t::Entry_t const& b) {
  return a.first != b.first ? a.first < b.first : a.second.mapId < b.second.mapId;
}

// Low byte first on any machine: kMagic goes out as 4D 69 64 78, the letters "Midx".
void PutU32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The process-wide index and its locks. `shared` guards the index: references hold it
// shared, a change of family holds it whole. `change` lets one change at a time pass from
// loading to the shared lock, so that no other change slips in between.
struct Global_t {
  std::shared_mutex shared;
  std::mutex change;
  mpl::MapIndex_t index;
};

// The local static is built once, on first use, even when several threads arrive together.
Global_t& Global() {
  static Global_t global;
  return global;
}

}  // namespace mpl_map_index

namespace mpl {

// The checks that throw come before the first entry is added, so a rejected file leaves the held
// entries as they were. To hold one family alone, call Close first, as MapIndex does.
void MapIndex_t::Open(tdb::Family_t const& family) {
  using namespace mpl_map_index;
  if (!family.MapIndexFile().IsKnown()) {
    throw tdb::BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), family.Name(),
                                        L"TDB Family with unknown index file", std::wstring());
  }
  std::wstring const& path = family.MapIndexFile().Value();
  bin::ifstream in(path, fil::FileIntf_t::eShareNone);
  if (!in.good()) {
    throw tdb::BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), family.Name(),
                                        L"Failed to open index file: " + path + L"\n", std::wstring());
  }
  uint32_t magic = 0;
  in >> magic;
  if (magic != kMagic) {
    throw tdb::BadProductInstallation_t(
        __FILE__, static_cast<uint16_t>(__LINE__), family.Name(),
        L"Invalid cookie (" + std::to_wstring(magic) + L") in index file: " + path + L"\n", std::wstring());
  }
  uint16_t version = 0;
  uint32_t recordSize = 0, recordCount = 0;
  in >> version >> recordSize >> recordCount;
  if (recordSize < kRecordSize) {
    throw tdb::BadProductInstallation_t(__FILE__, static_cast<uint16_t>(__LINE__), family.Name(),
                                        L"Invalid record size in map index file: " + path + L"\n", std::wstring());
  }
  // The count is only a hint, and one from outside: no more room than the file can fill.
  unsigned long const size = in.size();
  // The record size is at least 12 here, so this never divides by zero. A 50-byte file with
  // 12-byte records fits (50 - 14) / 12 = 3 entries, whatever larger count its header claims.
  unsigned long const fits = size > kHeaderSize ? (size - kHeaderSize) / recordSize : 0;
  mEntries.reserve(mEntries.size() + std::min<unsigned long>(recordCount, fits));
  // Records are 12 bytes whatever the header says. A read stops the loop at the end of
  // the file; a record cut short there is dropped.
  while (in.good() && !in.eof()) {
    uint32_t familyMapId = 0, productId = 0, mapId = 0;
    in >> familyMapId >> productId >> mapId;
    if (!in.good()) break;
    if (productId == kOldProductId) productId = kOldProductId + 1;
    // Records with product id 0 are left out, so fewer entries may be added than the header
    // counts.
    if (productId != 0) mEntries.push_back({familyMapId, ProductMap_t{productId, mapId}});
  }
  Sort();
}

void MapIndex_t::Close() {
  mFamilyId = 0;
  // clear() keeps the vector's storage, so the next family's entries can reuse it.
  mEntries.clear();
}

MapIndex_t::iterator MapIndex_t::find(unsigned const& familyMapId) const {
  // Lands on the first entry whose id is not below the wanted one. With ids 5, 7, 7, a search for
  // 7 gives the first 7, while 6 also lands there, fails the equality test and gives end().
  auto const found = std::lower_bound(mEntries.begin(), mEntries.end(), familyMapId,
                                      [](Entry_t const& e, unsigned id) { return e.first < id; });
  return found != mEntries.end() && found->first == familyMapId ? found : mEntries.end();
}

MapIndex_t::iterator MapIndex_t::find_by_mapped(iterator first, iterator last, ProductMap_t const& map) {
  // A linear scan, because the entries are ordered by family map id and not by product map.
  return std::find_if(first, last, [&map](Entry_t const& e) { return e.second == map; });
}

void MapIndex_t::insert(Entry_t const& entry) {
  mEntries.push_back(entry);
  // Growth and sorting both move entries, so iterators taken before an insert must not be used
  // after it.
  Sort();
}

void MapIndex_t::Sort() { std::sort(mEntries.begin(), mEntries.end(), mpl_map_index::EntryLess); }

void MapIndex_t::WriteMdxFile(std::wstring const& path) const {
  using namespace mpl_map_index;
  // The header's count field has 32 bits, so a larger count could not be written.
  if (mEntries.size() > 0xFFFFFFFFu) {
    throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"Too many map index entries");
  }
  // The whole file is built in memory, so it can be handed over for writing in one piece; three
  // entries make 14 + 3 * 12 = 50 bytes.
  std::string bytes;
  bytes.reserve(kHeaderSize + mEntries.size() * kRecordSize);
  PutU32(bytes, kMagic);
  bytes.push_back(static_cast<char>(kVersion & 0xFF));
  bytes.push_back(static_cast<char>(kVersion >> 8));
  PutU32(bytes, kRecordSize);
  PutU32(bytes, static_cast<uint32_t>(mEntries.size()));
  for (Entry_t const& e : mEntries) {
    PutU32(bytes, e.first);
    PutU32(bytes, e.second.productId);
    PutU32(bytes, e.second.mapId);
  }
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(path), bytes, &error)) {
    throw MapException_t(__FILE__, static_cast<uint16_t>(__LINE__),
                         L"Failed to write index file: " + path + L"\n" + base::string::FromUtf8(error));
  }
}

MapIndexRef_t MapIndex(unsigned short familyId) {
  mpl_map_index::Global_t& global = mpl_map_index::Global();
  {
    // The loaded family needs only the shared lock. It moves into the returned reference, so the
    // family just checked cannot change while the caller holds that.
    std::shared_lock<std::shared_mutex> lock(global.shared);
    if (global.index.mFamilyId == familyId) return MapIndexRef_t(std::move(lock), &global.index);
  }
  std::lock_guard<std::mutex> change(global.change);
  {
    // Waits until no reference is left. The lock has to end with this block: std::shared_mutex
    // cannot turn it into a shared one, and the shared lock below must not be requested while this
    // thread still owns it.
    std::unique_lock<std::shared_mutex> whole(global.shared);
    MapIndex_t& index = global.index;
    // Tested again because another thread may have loaded this very family while this one waited
    // for the locks.
    if (index.mFamilyId != familyId) {
      index.Close();
      if (familyId != 0) {
        tdb::ProductDir_t const& directory = tdb::ProductDir();
        auto const found = directory.Families().find(familyId);
        if (found == directory.Families().end()) {
          throw tdb::Exception_t(__FILE__, static_cast<uint16_t>(__LINE__),
                                 L"Looking for Family ID: " + std::to_wstring(familyId));
        }
        // Set after the lookup, so an unknown family leaves 0 here, but before Open, so a file
        // that fails still leaves the family recorded.
        index.mFamilyId = familyId;
        tdb::Family_t const& family = found->second;
        if (family.MapIndexFile().IsKnown() && win::FileExists(family.MapIndexFile().Value())) index.Open(family);
      }
    }
  }
  // Still under the change lock: no other family can be loaded before this reference holds
  // the index shared.
  std::shared_lock<std::shared_mutex> lock(global.shared);
  return MapIndexRef_t(std::move(lock), &global.index);
}

ProductMap_t FindMapInFamily(unsigned short familyId, unsigned int mapId) {
  try {
    MapIndexRef_t const index = MapIndex(familyId);
    // IsOpen is false for an index without entries, so this also covers a family whose index file
    // is absent or was rejected earlier.
    if (!index->IsOpen()) throw MapException_t(__FILE__, static_cast<uint16_t>(__LINE__), std::wstring());
    MapIndex_t::iterator const found = index->find(mapId);
    if (found == index->end()) {
      throw MapException_t(__FILE__, static_cast<uint16_t>(__LINE__), L"Error finding map in index file.\n");
    }
    // The entry is copied into the result before the reference, and with it the lock, is released.
    return found->second;
  } catch (glo::Exception_t& error) {
    // The context is added to the caught object itself, and the bare throw passes it on with its
    // own type.
    error.AppendToWhat(L"FindMapInFamily\n");
    error.AppendToWhat(L"Family id: " + std::to_wstring(familyId) + L"\n");
    error.AppendToWhat(L"Map id: " + std::to_wstring(mapId) + L"\n");
    throw;
  }
}

}  // namespace mpl
