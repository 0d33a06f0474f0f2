/*
 * Builds the region tree of a product from consecutive 'B' and 'L' records, and answers look-ups,
 * sizes, bounding boxes and listings from it. The directory that reads the records owns the
 * regions in one flat map by id; a composite region holds a second, non-owning directory that
 * points at its children in that map. Parents must therefore come before their children in the
 * stream. A separate shared table remembers which products are fully indexed and asks the product
 * directory when it has no answer yet.
 */
#include "TDB_RegionDir.h"

#include <memory>
#include <ostream>

#include "BIN_Record.h"
#include "TDB_Exception.h"
#include "TDB_ProductDir.h"

namespace tdb_regiondir {

// The one region of the land-relief line whose absence asks for that line's basemap patch.
constexpr uint32_t kLandreliefProductId = 6;
constexpr uint32_t kLandreliefRegionId = 5622024;

[[noreturn]] void Bad(uint16_t line, const wchar_t* message) {
  throw tdb::BadProductInstallation_t(__FILE__, line, L"", message, L"");
}

}  // namespace tdb_regiondir

namespace tdb {

namespace trd = tdb_regiondir;

void Position_t::Write(std::wostream& out) const { out << lat << L'\t' << lon; }

BoundingBox_t::BoundingBox_t(const geo::Box_t& box)
    : mNE{box.NE().Lat(), box.NE().Lon()}, mSW{box.SW().Lat(), box.SW().Lon()} {}

void BoundingBox_t::Read(bin::istream& stream) { stream >> mNE.lat >> mNE.lon >> mSW.lat >> mSW.lon; }

void BoundingBox_t::Write(std::wostream& out) const {
  mNE.Write(out);
  out << L'\t';
  mSW.Write(out);
}

geo::Box_t BoundingBox_t::Box() const {
  return geo::Box_t(geo::Position_t(mNE.lat, mNE.lon), geo::Position_t(mSW.lat, mSW.lon));
}

bool BoundingBox_t::Overlaps(const BoundingBox_t& other) const {
  if (other.mSW.lat > mNE.lat || other.mNE.lat < mSW.lat) return false;
  // Longitudes as arcs running east from the west edge, measured with wrapping
  // arithmetic so that an arc across the 180th meridian is one piece: two arcs meet
  // exactly when the west edge of one lies on the other.
  const auto onArc = [](int32_t lon, const BoundingBox_t& box) {
    // From west 1879048192 to east -1879048192 the wrapped width is 536870912. Longitude
    // -2147483648 lies 268435456 east of the west edge, so it is on the arc; longitude 0 lies
    // 2415919104 east of it, so it is not.
    const uint32_t width = static_cast<uint32_t>(box.mNE.lon) - static_cast<uint32_t>(box.mSW.lon);
    return static_cast<uint32_t>(lon) - static_cast<uint32_t>(box.mSW.lon) <= width;
  };
  // Both directions are tested because one arc may hold the other: with arcs 0 to 100 and 20 to
  // 30, 20 lies on the first but 0 does not lie on the second.
  return onArc(other.mSW.lon, *this) || onArc(mSW.lon, other);
}

void AbstRegion_t::AddSubRegion(Region_t*) { ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__)); }

void AbstRegion_t::Read(bin::istream& stream) {
  stream >> mId >> mParentId;
  mBox.Read(stream);
  stream >> mName;
}

void AbstRegion_t::Write(std::wostream& out) const {
  out << mName << L'\t' << mId << L'\t' << mParentId << L'\t';
  mBox.Write(out);
  out << L'\t';
}

bool AbstRegion_t::operator<(const Region_t& other) const {
  if (ProductId() != other.ProductId()) return ProductId() < other.ProductId();
  return Id() < other.Id();
}

// The sub-directory is only added to, not read into, so it stays non-owning and its regions are
// freed by the directory that read them.
CompositeRegion_t::CompositeRegion_t(uint32_t productId)
    : AbstRegion_t(productId), mSubRegions(new RegionDir_t(0)) {}

uint64_t CompositeRegion_t::Size() const { return mSubRegions->Size(); }

void CompositeRegion_t::AddSubRegion(Region_t* region) { mSubRegions->AddRegion(region); }

void CompositeRegion_t::Write(std::wostream& out) const {
  AbstRegion_t::Write(out);
  out << L'\t' << L'\n';
}

void LeafRegion_t::Read(bin::istream& stream) {
  AbstRegion_t::Read(stream);
  uint16_t count = 0;
  stream >> mRootFileCount >> count;
  if (!stream.good()) return;
  mTotalSize = 0;
  // When map installation is not allowed the sizes are still read, to move the stream on to the
  // disk number, but no file is recorded and the total stays 0.
  const bool keep = ProductDir_t::AllowMapInstallation();
  for (unsigned i = 0; i < count && stream.good(); ++i) {
    uint32_t size = 0;
    stream >> size;
    if (!stream.good() || !keep) continue;
    mTotalSize += size;
    mFiles.emplace_back(size, std::wstring());
  }
  stream >> mDisk;
  // The record may end here, after the pair and index size, or after the file names; each peek
  // asks whether bytes remain before reading on.
  if (stream.good() && stream.peek() >= 0) {
    Pair_t pair;
    stream >> pair.first >> pair.second >> mSearchIndexSize;
    if (stream.good()) mPairs.push_back(pair);
  }
  if (stream.good() && stream.peek() >= 0) {
    for (unsigned i = 0; i < count && stream.good(); ++i) {
      if (!keep) {
        // mFiles is empty in this case, so the names are skipped rather than stored by index;
        // otherwise the size loop has already filled all count entries.
        stream.ignore_string();
        continue;
      }
      std::wstring name;
      stream >> name;
      if (stream.good()) mFiles[i].second = name;
    }
  }
  if (stream.good() && stream.peek() >= 0) {
    uint16_t pairs = 0;
    stream >> pairs;
    for (unsigned i = 0; i < pairs && stream.good(); ++i) {
      Pair_t pair;
      stream >> pair.first >> pair.second;
      if (stream.good()) mPairs.push_back(pair);
    }
  }
}

void LeafRegion_t::Write(std::wostream& out) const {
  AbstRegion_t::Write(out);
  out << mTotalSize << L'\t' << unsigned{mDisk} << L'\t' << mSearchIndexSize << L'\t' << mRootFileCount << L'\t';
  for (const Pair_t& pair : mPairs) out << unsigned{pair.first} << L',' << unsigned{pair.second} << L"; ";
  out << L'\t';
  for (const File_t& file : mFiles) out << file.second << L',' << file.first << L"; ";
  out << L'\n';
}

RegionDir_t::RegionNotFound_t::RegionNotFound_t(const char* file, uint16_t line, const std::wstring& message)
    : glo::Exception_t(file, line, message) {}

RegionDir_t::NeedLandreliefBasemapPatch_t::NeedLandreliefBasemapPatch_t(const char* file, uint16_t line,
                                                                        const std::wstring& message)
    : RegionNotFound_t(file, line, message) {}

RegionDir_t::~RegionDir_t() { Destroy(); }

void RegionDir_t::Read(bin::istream& stream) {
  // Set before the first region is stored, so that Destroy frees the regions read so far if a
  // later record throws.
  mOwning = true;
  for (;;) {
    const int next = stream.peek();
    // The next record type is only peeked at, so a record of another kind stays in the stream for
    // the following reader.
    if (next != 'B' && next != 'L') return;
    bin::oldrecord_t record(' ');
    stream >> record;
    if (!stream.good()) return;
    std::unique_ptr<Region_t> region;
    if (record.type() == 'B') {
      region = std::make_unique<CompositeRegion_t>(mProductId);
    } else {
      region = std::make_unique<LeafRegion_t>(mProductId);
    }
    region->Read(record);
    if (!record.good()) trd::Bad(static_cast<uint16_t>(__LINE__), L"Error reading record");
    const uint32_t id = region->Id();
    const uint32_t parentId = region->ParentId();
    // Tested while the unique_ptr still holds the region, so the throw frees it; once in the map,
    // it is freed by Destroy.
    if (mRegions.count(id) != 0) trd::Bad(static_cast<uint16_t>(__LINE__), L"Duplicate region");
    Region_t* held = region.release();
    mRegions.emplace(id, held);
    // The region is already in the map here, so one that names itself as parent would find itself.
    // Refusing that keeps the tree free of loops, in which Size would never end.
    if (parentId != 0) {
      const auto parent = mRegions.find(parentId);
      // A parent must be a composite region read before its child. A leaf region named
      // as a parent comes from the file, so it is refused like a missing parent rather
      // than ending the program.
      if (parent == mRegions.end() || parentId == id ||
          dynamic_cast<CompositeRegion_t*>(parent->second) == nullptr) {
        trd::Bad(static_cast<uint16_t>(__LINE__), L"Can't find parent region");
      }
      parent->second->AddSubRegion(held);
    }
  }
}

const Region_t& RegionDir_t::Region(uint32_t id) const {
  const auto found = mRegions.find(id);
  if (found != mRegions.end()) return *found->second;
  if (mProductId == trd::kLandreliefProductId && id == trd::kLandreliefRegionId) {
    throw NeedLandreliefBasemapPatch_t(
        __FILE__, static_cast<uint16_t>(__LINE__),
        L"\nPlease install the basemap patch for the land relief maps from the Talvex website.\n");
  }
  std::wstring text;
  // A missing product must not hide the missing region: its message becomes part of this text, and
  // the caller still gets RegionNotFound_t.
  try {
    const std::wstring name = ProductDir().FindProduct(mProductId).Name();
    text = L"\nPlease re-install the following map product: \nProduct Name: " + name;
  } catch (const ProductDir_t::ProductNotFound_t& error) {
    text = L"\n" + error.Message();
  }
  text += L"\nRegion ID: " + std::to_wstring(id);
  throw RegionNotFound_t(__FILE__, static_cast<uint16_t>(__LINE__), text);
}

uint64_t RegionDir_t::Size() const {
  uint64_t total = 0;
  for (const auto& [id, region] : mRegions) {
    // A composite already includes its children, so the owning directory adds top-level regions
    // only: a composite with leaves of 100 and 50 bytes gives 150, not 300. A composite's
    // sub-directory adds all its regions, since each of them has a parent.
    if (!mOwning || region->ParentId() == 0) total += region->Size();
  }
  return total;
}

size_t RegionDir_t::LeafRegionCount() const {
  size_t count = 0;
  for (const auto& [id, region] : mRegions) {
    if (dynamic_cast<const LeafRegion_t*>(region) != nullptr) ++count;
  }
  return count;
}

geo::Box_t RegionDir_t::BuildBoundingBox() const {
  geo::Box_t box;
  for (const auto& [id, region] : mRegions) {
    if (dynamic_cast<const LeafRegion_t*>(region) != nullptr) box = box.Union(region->BoundingBox().Box());
  }
  return box;
}

void RegionDir_t::AddRegion(Region_t* region) {
  BASE_ASSERT(!mOwning);
  mRegions.emplace(region->Id(), region);
}

void RegionDir_t::Destroy() {
  if (mOwning) {
    // The id order of deletion does not matter: a composite's sub-directory is non-owning and only
    // drops its pointers.
    for (auto& [id, region] : mRegions) delete region;
  }
  mRegions.clear();
}

void RegionDir_t::Write(std::wostream& out) const {
  out << L'\n'
      << L"Region\tID\tParent ID\tNE Lat\tNE Lon\tSW Lat\tSW Lon\tSize\tDisk\tMDR Size\tRoot File Count\tRgn,SubRgn\t"
         L"File Name,Size\n";
  for (const auto& [id, region] : mRegions) region->Write(out);
}

bool IndexedProducts_t::IsFullyIndexed(uint32_t productId) const {
  if (productId == NoMapProduct().ProductId()) return true;
  const auto found = mIndexed.find(productId);
  if (found != mIndexed.end()) return found->second;
  bool card = false;
  try {
    card = ProductDir().FindProduct(productId).IsCardProduct();
  } catch (const ProductDir_t::ProductNotFound_t&) {
    ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
  }
  // The answer is cached, so a card product stays not indexed until MarkAsIndexed is called, and
  // later changes in the product directory are not seen.
  mIndexed[productId] = !card;
  return !card;
}

void IndexedProducts_t::MarkAsIndexed(uint32_t productId) { mIndexed[productId] = true; }

IndexedProducts_t& IndexedProducts() {
  static IndexedProducts_t products;
  return products;
}

}  // namespace tdb
