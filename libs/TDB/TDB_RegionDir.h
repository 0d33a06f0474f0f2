// The region tree of a map product: leaf regions (one map each, with its files) and
// composite regions that group other regions, read from the 'B' and 'L' records of the
// product file; and the record of which products are fully indexed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GEO_Box.h"
#include "GLO_Exception.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace bin {
class istream;
}

namespace tdb {

class RegionDir_t;

// A corner: latitude and longitude in signed 32-bit semicircles.
struct Position_t {
  int32_t lat = 0;
  int32_t lon = 0;
  // Latitude, a tab, longitude.
  void Write(std::wostream& out) const;
  bool operator==(const Position_t& other) const = default;
};

class BoundingBox_t {
 public:
  BoundingBox_t() = default;
  BoundingBox_t(const Position_t& northEast, const Position_t& southWest) : mNE(northEast), mSW(southWest) {}
  // The corners of a non-empty box (base::except::OutOfRange_t for an empty one).
  explicit BoundingBox_t(const geo::Box_t& box);
  virtual ~BoundingBox_t() = default;

  // North-east latitude, north-east longitude, south-west latitude, south-west longitude.
  void Read(bin::istream& stream);
  // The four values separated by tabs.
  void Write(std::wostream& out) const;
  // A non-empty box with the same corners.
  geo::Box_t Box() const;
  // Whether the boxes share latitudes and longitudes, edges included. A box whose west
  // longitude lies east of its east longitude crosses the 180th meridian.
  bool Overlaps(const BoundingBox_t& other) const;

  const Position_t& NE() const { return mNE; }
  const Position_t& SW() const { return mSW; }

 private:
  Position_t mNE;
  Position_t mSW;
};

class Region_t {
 public:
  virtual ~Region_t() = default;
  virtual uint32_t Id() const = 0;
  virtual const std::wstring& Name() const = 0;
  // The total size of the region's maps in bytes.
  virtual uint64_t Size() const = 0;
  virtual uint32_t ParentId() const = 0;
  virtual uint32_t ProductId() const = 0;
  virtual const BoundingBox_t& BoundingBox() const = 0;
  virtual void AddSubRegion(Region_t* region) = 0;
  virtual void Read(bin::istream& stream) = 0;
  virtual void Write(std::wostream& out) const = 0;
  // By product id, then region id.
  virtual bool operator<(const Region_t& other) const = 0;
};

class AbstRegion_t : public Region_t {
 public:
  explicit AbstRegion_t(uint32_t productId) : mProductId(productId) {}
  AbstRegion_t(uint32_t productId, uint32_t id, uint32_t parentId, const BoundingBox_t& box, const std::wstring& name)
      : mProductId(productId), mId(id), mParentId(parentId), mBox(box), mName(name) {}

  uint32_t Id() const override { return mId; }
  const std::wstring& Name() const override { return mName; }
  uint32_t ParentId() const override { return mParentId; }
  uint32_t ProductId() const override { return mProductId; }
  const BoundingBox_t& BoundingBox() const override { return mBox; }
  // A region without sub-regions: a broken precondition.
  void AddSubRegion(Region_t* region) override;
  // The common fields: ids, box and name.
  void Read(bin::istream& stream) override;
  void Write(std::wostream& out) const override;
  bool operator<(const Region_t& other) const override;

 private:
  uint32_t mProductId;
  uint32_t mId = 0;
  uint32_t mParentId = 0;
  BoundingBox_t mBox;
  std::wstring mName;
};

class CompositeRegion_t : public AbstRegion_t {
 public:
  explicit CompositeRegion_t(uint32_t productId);
  uint64_t Size() const override;
  void AddSubRegion(Region_t* region) override;
  void Write(std::wostream& out) const override;
  const RegionDir_t& SubRegions() const { return *mSubRegions; }

 private:
  glo::SmartPtr_t<RegionDir_t> mSubRegions;  // shared by copies
};

class LeafRegion_t : public AbstRegion_t {
 public:
  using Pair_t = std::pair<uint8_t, uint8_t>;
  using File_t = std::pair<uint32_t, std::wstring>;  // size, name

  explicit LeafRegion_t(uint32_t productId) : AbstRegion_t(productId) {}
  uint64_t Size() const override { return mTotalSize; }
  void Read(bin::istream& stream) override;
  void Write(std::wostream& out) const override;

  // The sizes of the map's routing (".NOD") and elevation (".DEM") files.
  uint64_t SizeOfNodFiles() const;
  uint64_t SizeOfDemFiles() const;

  uint16_t RootFileCount() const { return mRootFileCount; }
  uint8_t Disk() const { return mDisk; }
  const std::vector<Pair_t>& RegionPairs() const { return mPairs; }
  uint32_t SearchIndexSize() const { return mSearchIndexSize; }
  const std::vector<File_t>& Files() const { return mFiles; }

 private:
  uint16_t mRootFileCount = 0;
  uint32_t mTotalSize = 0;
  uint8_t mDisk = 0;
  std::vector<Pair_t> mPairs;
  uint32_t mSearchIndexSize = 0;
  std::vector<File_t> mFiles;
};

class RegionDir_t : public glo::RefCounter_t, private glo::NonCopyable_t {
 public:
  using Map_t = std::map<uint32_t, Region_t*>;

  class RegionNotFound_t : public glo::Exception_t {
   public:
    RegionNotFound_t(const char* file, uint16_t line, const std::wstring& message);
  };
  class NeedLandreliefBasemapPatch_t : public RegionNotFound_t {
   public:
    NeedLandreliefBasemapPatch_t(const char* file, uint16_t line, const std::wstring& message);
  };

  // A non-owning directory (a composite region's sub-directory) or, after Read, owning.
  explicit RegionDir_t(uint32_t productId = 0) : mProductId(productId) {}
  ~RegionDir_t() override;

  // Reads every consecutive 'B' and 'L' record of the product file.
  void Read(bin::istream& stream);
  const Region_t& Region(uint32_t id) const;
  // The total size of the top-level regions.
  uint64_t Size() const;
  size_t LeafRegionCount() const;
  // The union of the leaf regions' boxes; empty without leaf regions.
  geo::Box_t BuildBoundingBox() const;
  // Adds a region to a non-owning directory (a present id is kept).
  void AddRegion(Region_t* region);
  void Destroy();
  // The text listing of the regions.
  void Write(std::wostream& out) const;

  uint32_t ProductId() const { return mProductId; }
  void ProductId(uint32_t productId) { mProductId = productId; }
  bool Owning() const { return mOwning; }
  const Map_t& Regions() const { return mRegions; }
  Map_t::const_iterator begin() const { return mRegions.begin(); }
  Map_t::const_iterator end() const { return mRegions.end(); }

 private:
  bool mOwning = false;
  uint32_t mProductId;
  Map_t mRegions;
};

// Which products are fully indexed; products of card installations start as not indexed.
class IndexedProducts_t {
 public:
  bool IsFullyIndexed(uint32_t productId) const;
  void MarkAsIndexed(uint32_t productId);

 private:
  mutable std::map<uint32_t, bool> mIndexed;
};

IndexedProducts_t& IndexedProducts();

}  // namespace tdb
