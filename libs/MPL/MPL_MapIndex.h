// The map index of a product family: the table, read from the family's index file "Midx",
// that turns a family-wide map id (as the family's search index names its maps) into the
// product that holds the map and the id under which that product opens it.
//
// The process holds one index, loaded for one family at a time. It is shared by every
// thread, so it is reached only through mpl::MapIndex, which returns a reference that
// holds the index's reader lock: lookups of the loaded family share the lock, a change of
// family waits until no reference is held and takes the lock whole. A thread must not ask
// for another family while it holds a reference (it would wait for itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace tdb {
class Family_t;
}

namespace mpl {

class MapIndexRef_t;

// A map of a product: the product id (family id in the upper 16 bits) and the id to open
// in that product. Equal when both fields are; ordered by the map id alone.
struct ProductMap_t {
  uint32_t productId = 0;
  uint32_t mapId = 0;
  friend bool operator==(ProductMap_t const& a, ProductMap_t const& b) {
    return a.productId == b.productId && a.mapId == b.mapId;
  }
  friend bool operator<(ProductMap_t const& a, ProductMap_t const& b) { return a.mapId < b.mapId; }
};

class MapIndex_t {
 public:
  // (family map id, product map), sorted by the family map id, then by the map id.
  using Entry_t = std::pair<uint32_t, ProductMap_t>;
  using Entries_t = std::vector<Entry_t>;
  using iterator = Entries_t::const_iterator;
  using const_iterator = Entries_t::const_iterator;

  MapIndex_t() = default;

  // Reads the family's index file, merging its records into the entries already held.
  // tdb::BadProductInstallation_t when the family names no index file, the file cannot be
  // opened, its magic is not "Midx" or its record size is below 12.
  void Open(tdb::Family_t const& family);
  // No family, no entries.
  void Close();
  // Whether there is at least one entry.
  bool IsOpen() const { return !mEntries.empty(); }
  unsigned short FamilyId() const { return mFamilyId; }

  // The first entry of the family map id (the one with the lowest map id); end() when none.
  iterator find(unsigned const& familyMapId) const;
  iterator begin() const { return mEntries.begin(); }
  iterator end() const { return mEntries.end(); }
  std::size_t size() const { return mEntries.size(); }
  // The room the entries hold, for inspection.
  std::size_t capacity() const { return mEntries.capacity(); }
  // The first entry in [first, last) whose product map equals the given one; last when
  // none. Calls that start after each hit list every family map id of one product map.
  static iterator find_by_mapped(iterator first, iterator last, ProductMap_t const& map);
  // Appends the entry and sorts again; duplicates stay.
  void insert(Entry_t const& entry);

  // Writes the index file: the magic, version 100, record size 12, the entry count, then
  // each entry as three 32-bit values, all little-endian. The file is replaced whole or
  // not at all (mpl::MapException_t when it cannot be written); more than 0xFFFFFFFF
  // entries throw base::except::OutOfRange_t.
  void WriteMdxFile(std::wstring const& path) const;

 private:
  friend MapIndexRef_t MapIndex(unsigned short familyId);
  void Sort();

  unsigned short mFamilyId = 0;
  Entries_t mEntries;
};

// A reference on the process-wide index that holds its reader lock for its whole life.
class MapIndexRef_t {
 public:
  MapIndexRef_t(MapIndexRef_t&&) noexcept = default;
  MapIndexRef_t& operator=(MapIndexRef_t&&) noexcept = default;

  MapIndex_t const& operator*() const { return *mIndex; }
  MapIndex_t const* operator->() const { return mIndex; }
  MapIndex_t const* get() const { return mIndex; }

 private:
  friend MapIndexRef_t MapIndex(unsigned short familyId);
  MapIndexRef_t(std::shared_lock<std::shared_mutex> lock, MapIndex_t const* index)
      : mLock(std::move(lock)), mIndex(index) {}

  std::shared_lock<std::shared_mutex> mLock;
  MapIndex_t const* mIndex;
};

// The process-wide index loaded for the family. The loaded family costs nothing; another
// one empties the index first and reads that family's index file when the family names
// one that exists (an empty index otherwise); family 0 leaves it empty. A family that the
// installed product directory does not know throws tdb::Exception_t "Looking for Family
// ID: <id>" and leaves the index empty with no family; the errors of Open pass through
// with the family kept, so that the next request for it does not read the file again.
MapIndexRef_t MapIndex(unsigned short familyId);

// The product map of a family's map id from the family's map index: mpl::MapException_t
// when the index is not open (empty text) or does not hold the id ("Error finding map in
// index file.\n"); that error and any other of the older libraries on the way get
// "FindMapInFamily\n", "Family id: <id>\n" and "Map id: <id>\n" appended.
ProductMap_t FindMapInFamily(unsigned short familyId, unsigned int mapId);

}  // namespace mpl
