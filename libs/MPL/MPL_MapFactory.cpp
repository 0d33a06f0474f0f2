/*
 * Holds the open state of one map product (sort file, base map, bounding boxes and polygons) and
 * opens the product's maps by region, by image name or by position. ChangeProduct comes first and
 * sets up the sort work area and side files; OpenBaseMap then opens the base map and loads the
 * boxes, and until that is done box lookups come back empty and a search by position alone throws.
 * Maps of the product receive the factory's sort work area and a share of its in-memory sort file.
 * Callers hold counted handles, and when the last one goes the cache disposes of the
 * implementation.
 */
#include "MPL_MapFactory.h"

#include <algorithm>
#include <cwchar>
#include <exception>
#include <locale>
#include <sstream>

#include "BASE_Exception.h"
#include "DSK_Exception.h"
#include "GEO_Position.h"
#include "GLO_Singleton.h"
#include "MDB_HostPort.h"
#include "MDB_SortFile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "MPL_MapSorting.h"
#include "TDB_ProductDir.h"
#include "THR_Cancel.h"

namespace mpl {

namespace mpl_map_factory {

// The product and region lines of the messages of OpenMap.
std::wstring LeafLines(unsigned int productId, unsigned int regionId, glo::Optional_t<unsigned int> const& mapId) {
  // Product 65537, region 12 and map id 7 give "Map product, leaf: 65537, 12" and then "Map id:
  // 7". Without a known map id the second line is left out.
  std::wstring text = L"Map product, leaf: " + std::to_wstring(productId) + L", " + std::to_wstring(regionId) + L"\n";
  if (mapId.IsKnown()) text += L"Map id: " + std::to_wstring(mapId.Value()) + L"\n";
  return text;
}

// "(lat,lon): " with the position in degrees as a wide stream writes them (six significant
// digits, locale-free), then the resolution line.
std::wstring PositionLines(geo::Position_t const& position, unsigned char resolution) {
  std::wostringstream out;
  out.imbue(std::locale::classic());
  // Positions are 32-bit angles in which 2^32 units make a full circle, so this is 2^32 / 360. For
  // example, 536870912 units are 45 degrees.
  constexpr double kPerDegree = 11930464.711111112;
  out << L"(lat,lon): " << position.Lat() / kPerDegree << L", " << position.Lon() / kPerDegree << L"\n"
      << L"Resolution: " << static_cast<unsigned>(resolution) << L"\n";
  return out.str();
}

}  // namespace mpl_map_factory

MapFactoryImpl_t::MapFactoryImpl_t()
    : mUserHandle(new MDB_user_hndl_type_struct), mEncoding(win::AsciiEncoding()) {
  // Close tests the file in this work area, so it has to be initialised even in a factory that
  // never gets a product.
  MDB_init_srt_work_area(&mSortWorkArea);
}

MapFactoryImpl_t::~MapFactoryImpl_t() {
  try {
    Close();
  } catch (...) {
    std::terminate();
  }
}

// With two handles the first release takes the count from 2 to 1 and nothing else happens; the
// second takes it to 0 and gives the factory up. The object may be gone after Delete, so no member
// may be touched after that call.
void MapFactoryImpl_t::RemoveRef() {
  if (mRefCount > 0) --mRefCount;
  if (mRefCount == 0) ThreadsCache().Delete(*this);
}

// Switches to another product, or just closes the current one when the id is 0. If setting up
// fails, the factory is closed again and its id goes back to 0; a second try with the same id is
// then not skipped by the first test.
void MapFactoryImpl_t::ChangeProduct(unsigned int productId) {
  if (productId == mProductId) return;
  Close();
  // Set after Close, which zeroes the id, and before the two setup calls, which read it.
  mProductId = productId;
  if (productId == 0) return;
  try {
    OpenSortWorkArea();
    InitializeSideFiles();
  } catch (...) {
    Close();
    throw;
  }
}

void MapFactoryImpl_t::OpenSortWorkArea() {
  MapSortInfo_t const info = MapSorting().Find(mProductId);
  // A product without a sort file name is no error: the work area stays as Close initialised it.
  if (info.baseName.empty()) return;
  // The upper 16 bits of the product id are the family: 0x00050001 belongs to family 5.
  auto const familyId = static_cast<uint16_t>(mProductId >> 16);
  MapsDatabase_t database;
  if (info.fromDirectory != 0) {
    tdb::Family_t const* family = nullptr;
    try {
      family = &tdb::ProductDir().FindFamily(familyId);
    } catch (tdb::ProductDir_t::ProductNotFound_t const&) {
      ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
    }
    database = MapsDataFactory().OpenMdrDatabase(*family, thr::CancelRequestedFunctor_t());
  } else {
    database = MapsDataFactory().OpenBaseMapDatabase(tdb::ProductDir().FindProduct(mProductId), std::wstring());
  }
  // The file is opened below by name through the user handle alone, so the database and family
  // must be in the handle first.
  mUserHandle->database = database;
  mUserHandle->family_id = familyId;
  std::string const name = info.baseName + ".SRT";
  // The sort area is opened only if the file was. When ready is false the file may still be open,
  // which the cleanup at the end deals with.
  bool const ready = mdb_fopen(mUserHandle.Get(), &mSortWorkArea.file, name.c_str()) == MDB_OK &&
                     MDB_open_srt_work_area(&mSortWorkArea, info.codePage, info.sortId) == MDB_OK;
  mEncoding = info.encoding;
  if (ready && MDB_fopen_chk(mSortWorkArea.file)) {
    // The whole file in memory: the sort work area then takes its tables from there. A
    // failed size or read leaves it reading the file.
    uint32_t const size = mdb_fseek(mSortWorkArea.file, 0, 2);
    if (size != 0 && size != 0xFFFFFFFFu) {
      auto bytes = std::make_shared<std::vector<uint8_t>>(size, 0);
      if (mdb_fread(mSortWorkArea.file, 0, bytes->data(), size, nullptr) == MDB_OK) {
        // Stored only after a complete read. The work area keeps a bare pointer into these bytes,
        // so mSortFile has to live for as long as that pointer is in use.
        mSortFile = std::move(bytes);
        mSortWorkArea.mem_image = mSortFile->data();
        mSortWorkArea.mem_image_sz = size;
      }
    }
    return;
  }
  // Closes a file whose sort area could not be opened, then resets the work area, so that the
  // Close in ChangeProduct's handler does not close the file a second time.
  if (MDB_fopen_chk(mSortWorkArea.file)) mdb_fclose(&mSortWorkArea.file);
  MDB_init_srt_work_area(&mSortWorkArea);
  BASE_THROW(MapException_t, L"Error opening sort file in database: " + database.Path());
}

void MapFactoryImpl_t::InitializeSideFiles() {
  auto const familyId = static_cast<uint16_t>(mProductId >> 16);
  tdb::ProductDir_t const& directory = tdb::ProductDir();
  // FindFamily throws for an unknown family, so its presence is tested first; a product without
  // one simply gets no side files.
  if (directory.Families().count(familyId) == 0) return;
  mSideFiles.LoadFileList(directory.FindFamily(familyId));
}

void MapFactoryImpl_t::ProductRemoved(unsigned int const& productId) {
  if (productId == mProductId) Close();
}

// Takes the factory back to having no product. It may run when nothing is open, as happens from
// the destructor or after a failed ChangeProduct.
void MapFactoryImpl_t::Close() {
  mBaseMap.Close();
  if (MDB_fopen_chk(mSortWorkArea.file)) mdb_fclose(&mSortWorkArea.file);
  // Reset before mSortFile is released, so the work area does not keep a pointer into freed bytes.
  MDB_init_srt_work_area(&mSortWorkArea);
  mSortFile.reset();
  mProductId = 0;
  mProductBoxes.clear();
  mLoadedBoxes.clear();
  mPolys.clear();
  mSearchBox = geo::Box_t();
  mUserHandle->database = MapsDatabase_t();
}

Map_t MapFactoryImpl_t::OpenMapOf(MapsDatabase_t const& database, std::wstring const& name) const {
  Map_t map(mProductId, database, name, mSortWorkArea);
  // The map's copy of the sort work area reads the factory's copy of the sort file.
  if (mSortWorkArea.mem_image != nullptr) map.KeepSortImage(mSortFile);
  return map;
}

void MapFactoryImpl_t::LoadProductBoxes(tdb::Product_t const& product) {
  try {
    MapsDataFactory().LoadProductBoundingBoxes(product, mProductBoxes);
  } catch (...) {
    // An open base map with part of the boxes would pass for ready: the next OpenBaseMap
    // would do nothing, and maps whose boxes were not loaded would never be found.
    mBaseMap.Close();
    mProductBoxes.clear();
    throw;
  }
}

// Does nothing when a base map is already open, even for another position; moving to a better one
// is the task of VerifyBaseMap. A product without a base map directory is left without one, and no
// exception is thrown.
void MapFactoryImpl_t::OpenBaseMap(geo::Position_t const& position, unsigned char resolution,
                                   std::wstring const& mediaName) {
  if (mBaseMap.IsOpen()) return;
  tdb::Product_t const& product = tdb::ProductDir().FindProduct(mProductId);
  if (product.BaseMapDirectory().empty()) return;
  MapsDatabase_t const database = MapsDataFactory().OpenBaseMapDatabase(product, mediaName);
  mBaseMap = OpenMapOf(database, database.FindBestMap(mProductId, position, resolution));
  LoadProductBoxes(product);
}

// Asks the open base map's database which map suits the position and resolution best, and switches
// only if the name differs.
void MapFactoryImpl_t::VerifyBaseMap(geo::Position_t const& position, unsigned char resolution) {
  BASE_ASSERT(mBaseMap.IsOpen());
  // Kept by value, because the map it came from is replaced below.
  MapsDatabase_t const database = mBaseMap.Database();
  std::wstring const name = database.FindBestMap(mProductId, position, resolution);
  if (name == mBaseMap.Name()) return;
  mBaseMap = OpenMapOf(database, name);
  // The loaded boxes were searched with the old map's resolution and the polygons were loaded with
  // the old map, so neither carries over. InitBoundingBoxes has to run again to refill
  // mLoadedBoxes.
  mProductBoxes.clear();
  mLoadedBoxes.clear();
  mPolys.clear();
  mSearchBox = geo::Box_t();
  tdb::Product_t const product = tdb::ProductDir().FindProduct(mProductId);
  LoadProductBoxes(product);
}

// Opens the maps of the region's image in turn, since the id can be compared only once a map is
// open. Without a known map id the first map is returned.
Map_t MapFactoryImpl_t::OpenMap(unsigned int regionId, glo::Optional_t<unsigned int> const& mapId,
                                std::wstring const& mediaName) const {
  std::wstring const imageName = ImageFileBaseName(regionId);
  std::wstring const leaf = mpl_map_factory::LeafLines(mProductId, regionId, mapId);
  try {
    MapsDatabase_t const database = MapsDataFactory().OpenMapsDatabase(mProductId, imageName, mediaName);
    std::vector<std::wstring> names;
    try {
      names = database.FindAllMaps();
    } catch (MapException_t& e) {
      e.AppendToWhat(L"Error finding all maps.\n");
      throw;
    }
    for (std::wstring const& name : names) {
      Map_t map = OpenMapOf(database, name);
      if (!mapId.IsKnown() || map.Id() == mapId.Value()) return map;
    }
    std::wstring text = L"Failed to find map in " + imageName + L"\nMap names (" + std::to_wstring(names.size()) +
                        L"):\n";
    for (std::wstring const& name : names) text += name + L", ";
    BASE_THROW(MapException_t, text + L"\n");
  } catch (dsk::BadStream_t const&) {
    BASE_THROW(MapException_t, L"DSK error opening map: " + leaf);
  } catch (glo::Exception_t& e) {
    e.AppendToWhat(L"Opening map\n" + leaf);
    throw;
  }
}

// Takes the best map the database offers without testing that it covers the position. The overload
// below makes that test itself.
Map_t MapFactoryImpl_t::OpenMapAt(std::wstring const& imageName, geo::Position_t const& position,
                                  std::wstring const& mediaName, unsigned char resolution) const {
  try {
    MapsDatabase_t const database = MapsDataFactory().OpenMapsDatabase(mProductId, imageName, mediaName);
    return OpenMapOf(database, database.FindBestMap(mProductId, position, resolution));
  } catch (dsk::BadStream_t const&) {
    BASE_THROW(MapException_t, L"DSK error opening map at " + mpl_map_factory::PositionLines(position, resolution));
  } catch (glo::Exception_t& e) {
    e.AppendToWhat(L"Opening map at " + mpl_map_factory::PositionLines(position, resolution));
    throw;
  }
}

Map_t MapFactoryImpl_t::OpenMapAt(geo::Position_t const& position, std::wstring const& mediaName,
                                  unsigned char resolution) const {
  try {
    // Without a base map the box lookup would come back empty and look like a position without
    // maps.
    if (!mBaseMap.IsOpen()) BASE_THROW(MapException_t, std::wstring());
    SpatialBoxIndex_t candidates;
    FindBoundingBoxes(geo::Box_t(position, position), candidates);
    std::wstring names;
    for (auto const& entry : candidates) {
      std::wstring const imageName = ImageFileBaseName(entry.first);
      // Noted before the attempt, so that the final message also lists images that failed to open.
      names += imageName + L"\n";
      try {
        Map_t map = OpenMapAt(imageName, position, mediaName, resolution);
        geo::Box_t const extents = map.Extents();
        // The lookup widens its box, so a candidate may lie just beside the position; the map's
        // real extents decide.
        if (!extents.IsEmpty() && extents.Contains(position)) return map;
      } catch (Exception_t const&) {
        // A map that does not open drops out; the next candidate follows.
      }
    }
    BASE_THROW(MapException_t, L"Labels (" + std::to_wstring(candidates.size()) + L"):\n" + names);
  } catch (dsk::BadStream_t const&) {
    BASE_THROW(MapException_t, L"DSK error opening map at " + mpl_map_factory::PositionLines(position, resolution));
  } catch (glo::Exception_t& e) {
    e.AppendToWhat(L"Opening map at " + mpl_map_factory::PositionLines(position, resolution));
    throw;
  }
}

Map_t MapFactoryImpl_t::OpenTimeZoneMap(std::wstring const& path) const {
  return MapsDataFactory().OpenTimeZoneMap(path);
}

void MapFactoryImpl_t::InitBoundingBoxes(geo::Box_t const& box) {
  mSearchBox = box;
  FindBoundingBoxes(box, mLoadedBoxes);
}

void MapFactoryImpl_t::ClearBoundingBoxes() {
  mLoadedBoxes.clear();
  mSearchBox = geo::Box_t();
}

// Replaces the content of index with the product boxes that meet the widened box. A closed base
// map or an empty box leaves it empty.
void MapFactoryImpl_t::FindBoundingBoxes(geo::Box_t const& box, SpatialBoxIndex_t& index) const {
  index.clear();
  if (!mBaseMap.IsOpen() || box.IsEmpty()) return;
  geo::Box_t const wide = ExpandByBasemapResolution(box, mBaseMap);
  // The list of hits is held while it is walked.
  auto const hits = mProductBoxes.find(wide);
  for (auto const& entry : *hits) index.insert(*entry);
}

// Gives the maps around box without those that lie wholly inside excluded. Along one axis, with 0
// to 100 excluded, a map from 10 to 90 is dropped and one from 50 to 150 stays. An empty excluded
// box removes nothing.
void MapFactoryImpl_t::FindBoundingBoxes(geo::Box_t const& box, geo::Box_t const& excluded,
                                         SpatialBoxIndex_t& index) const {
  FindBoundingBoxes(box, index);
  SpatialBoxIndex_t inner;
  FindBoundingBoxes(excluded, inner);
  for (auto const& [regionId, mapBox] : inner) {
    // Tested against excluded itself, because the lookup used a widened box and may also have
    // found maps that reach beyond it.
    if (excluded.Contains(static_cast<geo::Box_t>(mapBox))) index.erase(regionId);
  }
}

// Loads the polygons at the first call. Emptiness is the sign that they are not loaded, so a
// product without any is asked again each time. The reference shows an empty list once Close or
// VerifyBaseMap clears it.
BoundingPolys_t const& MapFactoryImpl_t::BoundingPolys() const {
  if (mPolys.empty()) MapsDataFactory().LoadProductBoundingPolys(mProductId, mBaseMap, mPolys);
  return mPolys;
}

MapFactory_t::MapFactory_t(MapFactoryImpl_t& impl) : mImpl(&impl) { mImpl->AddRef(); }
MapFactory_t::MapFactory_t(MapFactory_t const& other) : mImpl(other.mImpl) { mImpl->AddRef(); }

MapFactory_t::~MapFactory_t() {
  try {
    // An exception leaving a destructor would end the program, so it is dropped here.
    mImpl->RemoveRef();
  } catch (...) {
  }
}

MapFactoryImpl_t& MapFactoryImpl(MapFactory_t const& handle) { return *handle.mImpl; }

MapFactory_t ThreadsCache_t::Shared() { return MapFactory_t(mFactories.GetInstance()); }

// The new factory is not entered in mFactories; the handle returned here is its first owner.
MapFactory_t ThreadsCache_t::Unique() { return MapFactory_t(*new MapFactoryImpl_t); }

void ThreadsCache_t::Delete(MapFactoryImpl_t const& factory) {
  // DeleteInstance reports whether the factory was one of the cached ones. One made by Unique is
  // not, and is deleted here.
  if (!mFactories.DeleteInstance(factory)) delete &factory;
}

ThreadsCache_t& ThreadsCache() { return glo::Singleton<ThreadsCache_t>(); }

MapFactory_t MapFactory() { return ThreadsCache().Shared(); }
MapFactory_t UniqueMapFactory() { return ThreadsCache().Unique(); }

unsigned long TileFileHandleEstimate(MapFactory_t& factory, geo::Box_t const& box) {
  SpatialBoxIndex_t index;
  factory.FindBoundingBoxes(box, index);
  // Counts eight handles for each map box found: three boxes give 24.
  return 8 * index.size();
}

geo::Box_t ExpandByResolution(geo::Box_t const& box, unsigned int maxResolution) {
  // One step at the given resolution: 24 gives a shift of 8 and so 256 units. The remainder keeps
  // the shift below 32, so that 0 gives a step of 1.
  int64_t const d = int64_t{1} << ((32 - maxResolution) % 32);
  int32_t const east = box.East(), west = box.West();
  // Longitude is a circle of 2^32 units, so a sum past the end must come round: 2147483600 + 256
  // becomes -2147483440. The way through unsigned avoids signed overflow.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  int32_t newEast = wrap(int64_t{east} + d), newWest = wrap(int64_t{west} - d);
  // If widening changes which of the two edges is the larger, both go back to their old values and
  // only the latitudes grow. That happens with east 2147483600, west 2147480000 and a step of 256.
  // A box of no width is exempt and may cross the seam.
  if (east != west && (newEast < newWest) != (east < west)) newEast = east, newWest = west;
  // Latitude does not wrap: it stops at 2^30 units, which is 90 degrees, and at the same distance
  // south.
  int64_t const north = std::min<int64_t>(int64_t{box.North()} + d, int64_t{1} << 30);
  int64_t const south = std::max<int64_t>(int64_t{box.South()} - d, -(int64_t{1} << 30));
  return geo::Box_t(geo::Position_t(static_cast<int32_t>(north), newEast),
                    geo::Position_t(static_cast<int32_t>(south), newWest));
}

geo::Box_t ExpandByBasemapResolution(geo::Box_t const& box, Map_t const& baseMap) {
  return ExpandByResolution(box, baseMap.MaxResolution());
}

std::wstring ImageFileBaseName(unsigned int regionId) {
  // A name holds eight characters: a larger id keeps its first eight digits.
  wchar_t name[16] = {};
  // Region 1234 becomes "00001234", and 4294967295 is cut to "42949672". The buffer has room for
  // the ten digits of the largest 32-bit id and the terminator.
  std::swprintf(name, 16, L"%08u", regionId);
  return std::wstring(name).substr(0, 8);
}

}  // namespace mpl
