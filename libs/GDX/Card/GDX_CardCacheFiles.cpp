/*
 * Keeps what is known of a card product in three cache files that share a folder and the product's
 * hexadecimal id: the product information, the card extents and the clip regions. Each is written
 * as a version, a body and a closing trailer. Product_t::Read takes the id from the file name and
 * checks version and trailer to decide what must be rebuilt; the bodies are read later, the
 * extents and clip regions at first use. During a rebuild the caller fills the lists through the
 * non-const accessors, then calls the matching UpdateComplete method, which writes the file.
 * Readers and writers must keep the same field order.
 */
#include "GDX_CardCacheFiles.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <utility>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "BIN_FileStream.h"
#include "BIN_StringStream.h"
#include "FND_AtomicFile.h"
#include "GDX_CardInstallations.h"
#include "MPL_Exception.h"
#include "TDB_InstalledProducts.h"
#include "TDB_ProductDir.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace gdx_card_cache_files {

const std::wstring kExtentsExtension = L".cext";
const std::wstring kClipRegionsExtension = L".clips";

// Writes a container's element count; 2^32 elements or more cannot be written.
void WriteCount(bin::ostream& out, std::size_t count) {
  // Without this check a count of 2^32 + 1 would be stored as 1, and a reader would take the
  // second element for the data that follows the list.
  if (count > 0xFFFFFFFFull) throw base::except::OutOfRange_t(__FILE__, static_cast<uint16_t>(__LINE__), L"");
  out << static_cast<uint32_t>(count);
}

void WriteAreas(bin::ostream& out, const std::vector<mdb_ual_type_tag>& areas) {
  WriteCount(out, areas.size());
  for (const mdb_ual_type_tag& area : areas) out << area;
}

// Reads a count, then areas up to the first that does not read whole.
void ReadAreas(bin::istream& in, std::vector<mdb_ual_type_tag>& areas) {
  uint32_t count = 0;
  in >> count;
  // The count comes from the file and may be damaged, so the stream's state ends the loop as well;
  // otherwise a false count could run for billions of rounds past the end of the data.
  for (uint32_t i = 0; i < count && in.good(); ++i) {
    mdb_ual_type_tag area;
    in >> area;
    if (in.good()) areas.push_back(std::move(area));
  }
}

// Ends the stream with the trailer and replaces the file with its bytes.
void WriteCacheFile(const std::wstring& path, bin::stringstream& out) {
  // The trailer goes last so that a file cut short lacks it; CheckFileNeedsReindex looks for it in
  // the final four bytes.
  out << gdx::Card::gcCacheFileTrailer;
  const std::vector<unsigned char>& bytes = out.Buffer();
  std::string error;
  // The content is complete in memory by now, so an error while serialising a record leaves the
  // file on disk as it was.
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(path),
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) {
    BASE_THROW(glo::Exception_t, L"Cannot write " + path + L": " + base::string::FromUtf8(error));
  }
}

// Opens a cache file and reads its version; false when that fails or the version differs.
bool OpenCacheFile(bin::ifstream& in, const std::wstring& path, uint16_t expectedVersion) {
  in.open(path);
  uint16_t version = 0;
  in >> version;
  // On success the stream stands just behind the version, where the body begins.
  return in.good() && version == expectedVersion;
}

// Opens the file, checks its version and reads its body; whether all of it read.
template <class Read_t>
bool ReadCacheFile(const std::wstring& path, uint16_t version, Read_t read) {
  bin::ifstream in;
  if (!OpenCacheFile(in, path, version)) return false;
  // Damaged data can make a record's reader throw as well as fail the stream; both count as a file
  // that did not read. The trailer is not looked at here, as Read has checked it through
  // CheckFileNeedsReindex.
  try {
    read(in);
    return in.good();
  } catch (const std::exception&) {
    return false;
  }
}

void DeleteFile(const std::wstring& path) {
  // A file that is missing or cannot be removed is no error here: the callers ask for a rebuild
  // either way.
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(base::string::ToUtf8(path)), ignored);
}

// The base-map folder of a product installed without base map: the program's own product,
// none when the program has none installed.
std::wstring DefaultBaseMapFolder() {
  // Only the missing product is turned into an empty folder; other errors pass on to the caller.
  try {
    return tdb::BundleLocations().DefaultApplicationProduct();
  } catch (const tdb::ProductDir_t::ProductNotFound_t&) {
    return std::wstring();
  }
}

}  // namespace gdx_card_cache_files

namespace gdx::Card {

FileReadErrorException_t::FileReadErrorException_t(const char* file, uint16_t line, const std::wstring& text)
    : glo::Exception_t(file, line, text) {}

const std::wstring& CardProductCacheLocation() {
  static const std::wstring location = win::ApplicationCachePath(L"CardProductCache");
  return location;
}

const std::wstring& CardProductExtension() {
  static const std::wstring extension = L".card";
  return extension;
}

// Pads the id to eight lowercase hexadecimal digits: 300 is 12c, so five zeros go in front and the
// name becomes 0000012c plus the extension. The folder is joined as it stands and must already end
// in a separator.
std::wstring CardCacheFilename(const std::wstring& folder, uint32_t cardProductId, const std::wstring& extension) {
  // Eight characters hold the largest 32-bit id, ffffffff; to_chars writes no terminating zero, so
  // the end pointer marks the length.
  char digits[8];
  const auto end = std::to_chars(digits, digits + 8, cardProductId, 16).ptr;
  std::wstring hex(8 - static_cast<std::size_t>(end - digits), L'0');
  for (const char* c = digits; c != end; ++c) hex += static_cast<wchar_t>(*c);
  return folder + hex + extension;
}

std::wstring CardProductFilename(uint32_t cardProductId) {
  return CardCacheFilename(CardProductCacheLocation(), cardProductId, CardProductExtension());
}
std::wstring CardProductTypFilename(uint32_t cardProductId) {
  return CardCacheFilename(CardProductCacheLocation(), cardProductId, L".typ");
}
std::wstring CardProductMdxFilename(uint32_t cardProductId) {
  return CardCacheFilename(CardProductCacheLocation(), cardProductId, L".mdx");
}
std::wstring CardProductTrailsFilename(uint32_t cardProductId) {
  return CardCacheFilename(CardProductCacheLocation(), cardProductId, L".db");
}

// Tells whether the file has to be built again, and deletes one that exists but has the wrong
// version or no valid trailer. The body itself is not examined, so a file that passes can still
// fail to read later.
bool CheckFileNeedsReindex(const std::wstring& path, uint16_t expectedVersion) {
  using namespace gdx_card_cache_files;
  try {
    if (!win::FileExists(path)) return true;
    std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
    unsigned char version[2] = {0, 0};
    // The version is stored low byte first: the bytes 02 01 give 0x0102, which is 258.
    if (!in.read(reinterpret_cast<char*>(version), 2) ||
        static_cast<uint16_t>(version[0] | (version[1] << 8)) != expectedVersion) {
      // Closed before the removal, because some systems refuse to delete a file that is open.
      in.close();
      DeleteFile(path);
      return true;
    }
    unsigned char trailer[4] = {0, 0, 0, 0};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    bool valid = false;
    // Two bytes of version and four of trailer are the least a whole file can have; in a shorter
    // one the last four bytes would overlap the version or start before the file.
    if (size >= 6) {
      in.seekg(size - 4);
      valid = static_cast<bool>(in.read(reinterpret_cast<char*>(trailer), 4)) &&
              (uint32_t(trailer[0]) | uint32_t(trailer[1]) << 8 | uint32_t(trailer[2]) << 16 |
               uint32_t(trailer[3]) << 24) == gcCacheFileTrailer;
    }
    in.close();
    if (valid) return false;
    DeleteFile(path);
    return true;
  } catch (...) {
    // Whatever went wrong, the file is treated as unusable and a rebuild is asked for, so no
    // exception from the checks reaches the caller.
    DeleteFile(path);
    return true;
  }
}

// Learns the folder and id from the path and sets the three rebuild flags, without reading any
// body. It must run before the other file methods, which build their file names from that folder
// and id.
void Product_t::Read(const std::wstring& path) {
  // Set before anything can throw, so that an error in taking the path apart leaves all three
  // files marked for rebuilding.
  mRebuildProductInfo = mRebuildExtents = mRebuildClipRegions = true;
  const base::file::Path_t split(path);
  mCacheFolder = split.Prefix() + split.Folder();
  const std::string name = base::string::ToUtf8(split.BaseName());
  uint32_t id = 0;
  const auto parsed = std::from_chars(name.data(), name.data() + name.size(), id, 16);
  // The whole base name must be hexadecimal: 0000012c gives 300, while 0000012c-old stops at the
  // dash and gives 0, as does a number too large for 32 bits.
  mCardProductId = parsed.ec == std::errc() && parsed.ptr == name.data() + name.size() ? id : 0;
  mRebuildProductInfo = CheckFileNeedsReindex(path, gcProductInfoFileVersion);
  // The sibling names are derived from the id, so it has to be parsed before these two checks.
  mRebuildExtents = CheckFileNeedsReindex(
      CardCacheFilename(mCacheFolder, mCardProductId, gdx_card_cache_files::kExtentsExtension), gcCardExtentsFileVersion);
  mRebuildClipRegions =
      CheckFileNeedsReindex(CardCacheFilename(mCacheFolder, mCardProductId, gdx_card_cache_files::kClipRegionsExtension),
                            gcClipRegionsFileVersion);
}

void Product_t::WriteProductInfoFile() const {
  BASE_ASSERT(mProduct != nullptr && mBoundingBoxes != nullptr && mMapFiles != nullptr && mMapNames != nullptr);
  using namespace gdx_card_cache_files;
  bin::stringstream out;
  out << gcProductInfoFileVersion;
  mFamily.WriteCardProduct(out);
  mProduct->WriteCardProduct(out);
  // The strings from here on are in UTF-8. The reader switches at the same point, after the family
  // and product records; moving the switch on one side only would garble the text.
  out.encodingp(glo::Optional_t<unsigned int>(win::Utf8Encoding()));
  out << static_cast<int32_t>(mFileSystemType) << mBaseMapImagePath << mMapDataPath;
  WriteCount(out, mBoundingBoxes->size());
  // Ids and counts are written with a fixed width of 32 bits, because the reader takes exactly
  // that many.
  for (const auto& [mapId, box] : *mBoundingBoxes) out << static_cast<uint32_t>(mapId) << box;
  WriteCount(out, mMapFiles->size());
  for (const auto& [mapName, extensions] : *mMapFiles) {
    out << mapName;
    WriteCount(out, extensions.size());
    for (const std::wstring& extension : extensions) out << extension;
  }
  WriteCount(out, mMapNames->size());
  for (const auto& [mapId, mapName] : *mMapNames) out << mapId << mapName;
  for (const Features_t* features : {&mPointFeatures, &mAreaFeatures}) {
    WriteCount(out, features->size());
    for (const mpl::Items_t item : *features) out << item;
  }
  WriteCacheFile(CardCacheFilename(mCacheFolder, mCardProductId, CardProductExtension()), out);
}

// Mirrors the second half of WriteProductInfoFile and fills containers that the caller has
// created. An entry is added only once it has read whole, but entries before a failure stay, so
// the caller must clear up when this returns false. The file system type goes out through the
// parameter, which leaves the member alone until the whole body is known to be good.
bool Product_t::ReadProductInfoBody(bin::istream& in, int32_t& fileSystemType) {
  in.encodingg(glo::Optional_t<unsigned int>(win::Utf8Encoding()));
  in >> fileSystemType >> mBaseMapImagePath >> mMapDataPath;
  uint32_t count = 0;
  in >> count;
  for (uint32_t i = 0; i < count && in.good(); ++i) {
    uint32_t mapId = 0;
    MDB_bbox_type box{};
    in >> mapId >> box;
    if (in.good()) mBoundingBoxes->emplace(mapId, box);
  }
  count = 0;
  in >> count;
  for (uint32_t i = 0; i < count && in.good(); ++i) {
    std::wstring mapName;
    uint32_t extensions = 0;
    in >> mapName >> extensions;
    std::set<std::wstring> read;
    for (uint32_t e = 0; e < extensions && in.good(); ++e) {
      std::wstring extension;
      in >> extension;
      if (in.good()) read.insert(extension);
    }
    // A map whose extension list breaks off is dropped altogether, not kept with part of its
    // extensions.
    if (in.good()) mMapFiles->emplace(mapName, std::move(read));
  }
  count = 0;
  in >> count;
  for (uint32_t i = 0; i < count && in.good(); ++i) {
    uint32_t mapId = 0;
    std::wstring mapName;
    in >> mapId >> mapName;
    if (in.good()) mMapNames->emplace(mapId, mapName);
  }
  for (Features_t* features : {&mPointFeatures, &mAreaFeatures}) {
    features->clear();
    count = 0;
    in >> count;
    for (uint32_t i = 0; i < count && in.good(); ++i) {
      mpl::Items_t item{};
      in >> item;
      if (in.good()) features->insert(item);
    }
  }
  return in.good();
}

// Tells two failures apart: a file that does not open or has another version returns quietly with
// the members untouched, while a damaged one empties the paths, lists and features and throws.
void Product_t::ReadProductInfoFile() {
  bin::ifstream in;
  if (!gdx_card_cache_files::OpenCacheFile(in, CardCacheFilename(mCacheFolder, mCardProductId, CardProductExtension()),
                                            gcProductInfoFileVersion)) {
    return;
  }
  mProduct = std::make_unique<tdb::Product_t>(mCardProductId);
  mBoundingBoxes = std::make_unique<mpl::SpatialBoxIndex_t>();
  mMapFiles = std::make_unique<MapFiles_t>();
  mMapNames = std::make_unique<MapNames_t>();
  bool whole = false;
  int32_t fileSystemType = 0;
  try {
    mFamily.ReadCardProduct(in);
    mProduct->ReadCardProduct(in, gdx_card_cache_files::DefaultBaseMapFolder());
    // Records that do not read whole, or that describe another product (a file copied
    // under another product's name), are as corrupt as a body that does not read: kept,
    // they would enter the product directory a half-read product, or one under another id
    // that the card's removal never takes out again.
    if (in.good() && mProduct->ProductId() == mCardProductId) whole = ReadProductInfoBody(in, fileSystemType);
  } catch (const base::except::OutOfRange_t&) {
    // A value out of its range (a box beyond the poles): the body is damaged.
    whole = false;
  }
  // An empty map data path also counts as corruption, even when all the fields read.
  if (whole && !mMapDataPath.empty()) {
    mFileSystemType = static_cast<tdb::FileSystemType_t>(fileSystemType);
    return;
  }
  mMapDataPath.clear();
  mBaseMapImagePath.clear();
  mBoundingBoxes->clear();
  mMapFiles->clear();
  mMapNames->clear();
  mPointFeatures.clear();
  mAreaFeatures.clear();
  BASE_THROW(FileReadErrorException_t, L"Card file is corrupted.");
}

void Product_t::WriteCardExtentsFile() const {
  bin::stringstream out;
  out << gcCardExtentsFileVersion;
  gdx_card_cache_files::WriteAreas(out, *mCardExtents);
  gdx_card_cache_files::WriteCacheFile(
      CardCacheFilename(mCacheFolder, mCardProductId, gdx_card_cache_files::kExtentsExtension), out);
}

// The layout is nested: the number of maps, then for each map its id and number of layers, then
// for each layer its number and its counted areas. ReadClipRegionsFile walks the same nesting.
void Product_t::WriteClipRegionsFile() const {
  using namespace gdx_card_cache_files;
  bin::stringstream out;
  out << gcClipRegionsFileVersion;
  WriteCount(out, mClipLayers->size());
  for (const auto& [mapId, layers] : *mClipLayers) {
    out << mapId;
    WriteCount(out, layers.size());
    for (const auto& [layer, areas] : layers) {
      out << layer;
      WriteAreas(out, areas);
    }
  }
  WriteCacheFile(CardCacheFilename(mCacheFolder, mCardProductId, kClipRegionsExtension), out);
}

bool Product_t::ReadCardExtentsFile() {
  // Read into a local list and moved over only when whole, so a partial list never reaches the
  // member. A failure empties the member and sets the rebuild flag, after which the non-const
  // accessor hands out the empty list for filling.
  CardExtents_t extents;
  const bool read = gdx_card_cache_files::ReadCacheFile(
      CardCacheFilename(mCacheFolder, mCardProductId, gdx_card_cache_files::kExtentsExtension), gcCardExtentsFileVersion,
      [&](bin::istream& in) { gdx_card_cache_files::ReadAreas(in, extents); });
  if (read) {
    *mCardExtents = std::move(extents);
  } else {
    mRebuildExtents = true;
    mCardExtents->clear();
  }
  return read;
}

bool Product_t::ReadClipRegionsFile() {
  ClipLayers_t clips;
  const bool read = gdx_card_cache_files::ReadCacheFile(
      CardCacheFilename(mCacheFolder, mCardProductId, gdx_card_cache_files::kClipRegionsExtension),
      gcClipRegionsFileVersion, [&](bin::istream& in) {
        uint32_t maps = 0;
        in >> maps;
        for (uint32_t m = 0; m < maps && in.good(); ++m) {
          uint32_t mapId = 0;
          uint32_t layers = 0;
          in >> mapId >> layers;
          for (uint32_t l = 0; l < layers && in.good(); ++l) {
            uint8_t layer = 0;
            in >> layer;
            std::vector<mdb_ual_type_tag> areas;
            gdx_card_cache_files::ReadAreas(in, areas);
            // The map's entry is created only when one of its layers has read whole, so a map
            // stored with no layers does not appear after reading.
            if (in.good()) clips[mapId].emplace(layer, std::move(areas));
          }
        }
      });
  if (read) {
    *mClipLayers = std::move(clips);
  } else {
    mRebuildClipRegions = true;
    mClipLayers->clear();
  }
  return read;
}

// Loads the extents at first use, and must not be called while a rebuild is pending. A failed read
// is not reported here: the caller gets an empty list.
const CardExtents_t& Product_t::CardExtentsList() const {
  BASE_ASSERT(!mRebuildExtents);
  if (mExtentsRead) return *mCardExtents;
  win::SmartCriticalSection_t const hold(&mLock);
  // Tested again under the lock, because another thread may have read the file while this one
  // waited.
  if (!mExtentsRead) {
    if (mCardExtents->empty()) (void)const_cast<Product_t&>(*this).ReadCardExtentsFile();
    // Set after the list is filled, since the test ahead of the lock lets other threads use the
    // list as soon as this is true.
    mExtentsRead = true;
  }
  return *mCardExtents;
}

CardExtents_t& Product_t::CardExtentsList() {
  // The order of the tests matters: during a rebuild the list is returned for filling without
  // touching the file, a filled list is returned as it is, and only then is the file read. Only a
  // failure of that read leads to the throw.
  if (mRebuildExtents || !mCardExtents->empty() || ReadCardExtentsFile()) return *mCardExtents;
  BASE_THROW(mpl::MapCardExtentsException_t, std::wstring());
}

const ClipLayers_t& Product_t::MapClipLayers() const {
  // A pending rebuild gives the layers as they stand, where the extents' const accessor asserts
  // instead.
  if (mRebuildClipRegions || mClipsRead) return *mClipLayers;
  win::SmartCriticalSection_t const hold(&mLock);
  if (!mClipsRead && mClipLayers->empty()) {
    // The throw leaves mClipsRead unset, but the failed read has set the rebuild flag, so the next
    // call returns the empty layers without trying the file again.
    if (!const_cast<Product_t&>(*this).ReadClipRegionsFile()) BASE_THROW(mpl::MapClipLayersException_t, std::wstring());
  }
  mClipsRead = true;
  return *mClipLayers;
}

ClipLayers_t& Product_t::MapClipLayers() {
  // The result can be dropped: a failed read leaves empty layers and the rebuild flag set, which
  // is the state a caller needs to fill them anew.
  if (!mRebuildClipRegions && mClipLayers->empty()) (void)ReadClipRegionsFile();
  return *mClipLayers;
}

// Ends a rebuild once the caller has filled the list. Without one pending it does nothing, so
// extents that came from the file are not written back.
void Product_t::CardExtentsUpdateComplete() {
  if (!mRebuildExtents) return;
  mRebuildExtents = false;
  WriteCardExtentsFile();
}

void Product_t::ClipRegionsUpdateComplete() {
  if (!mRebuildClipRegions) return;
  mRebuildClipRegions = false;
  WriteClipRegionsFile();
  // Reached only when the file has been written; an exception from the write leaves this flag as
  // it was.
  mDelayClipLayers = false;
}

}  // namespace gdx::Card
