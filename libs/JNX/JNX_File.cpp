#include "JNX_File.h"

#include <utility>

#include "BASE_Exception.h"
#include "GDI_CoreGraphicsImage.h"

namespace jnx {

// ---- Tile ------------------------------------------------------------------------------------

Tile_t::Tile_t(const std::wstring& imagePath, const TileMetadata_t& metadata, uint32_t layerNumber,
               const glo::SmartPtr_t<TileInfo_t>& info)
    : mImagePath(imagePath), mMetadata(metadata), mLayerNumber(layerNumber), mInfo(info) {}

Tile_t::~Tile_t() = default;

bool Tile_t::IsComplete() const { return !mInfo || mInfo->mState == eDownloadComplete; }

void Tile_t::Image(glo::AutoPtr<gdi::CoreGraphicsImage_t>& image) { mImage = image; }

// ---- File: reading ---------------------------------------------------------------------------

File_t::File_t() = default;

File_t::~File_t() = default;

void File_t::ReadHeader(const std::wstring& path, bool readDownloadRecords) {
  mPath = path;
  FileReader_t reader(path);
  bin::ifstream& in = reader.Stream();
  Header_t header;
  header.Read(reader);
  if (!in.good()) BASE_THROW(InvalidFileException_t, path);
  if (header.mVersion > gcLatestVersion) BASE_THROW(FutureFileException_t, path);
  mHeader = header;
  mBox = header.mBox;
  mReservedValue = header.mReserved4;
  mDrawOrder = header.mDrawOrder;
  mVersion = header.mVersion;

  std::vector<Layer_t> entries;
  for (uint64_t i = 0; i < header.mLayerCount; ++i) {
    Layer_t entry;
    entry.Read(reader);
    if (!in.good()) BASE_THROW(InvalidFileException_t, path);
    entries.push_back(entry);
  }
  unsigned long position = in.tellg();
  if (header.mOpaqueBlockOffset != 0) {
    // Skipped unread; it only has to be there.
    if (uint64_t(header.mOpaqueBlockOffset) + gcOpaqueBlockSize > in.size())
      BASE_THROW(InvalidFileException_t, path);
    in.seekg(header.mOpaqueBlockOffset);
    in.ignore(gcOpaqueBlockSize);
    if (!in.good()) BASE_THROW(InvalidFileException_t, path);
    if (position == header.mOpaqueBlockOffset) position = in.tellg();
  }
  in.seekg(position);
  if (!in.good()) BASE_THROW(InvalidFileException_t, path);
  try {
    mSupplemental.Read(reader, readDownloadRecords);
  } catch (FileException_t& e) {
    e.Path(path);
    throw;
  }
  if (mSupplemental.mProviders.size() != entries.size()) BASE_THROW(InvalidFileException_t, path);
  mLayers.clear();
  auto provider = mSupplemental.mProviders.begin();
  for (Layer_t& entry : entries) {
    entry.mLayerNumber = provider->first;
    mLayers[provider->first] = entry;
    ++provider;
  }
  if (mVersion > 2) {
    // unsigned long long: the streams read an unsigned long as a 32-bit value in 8 bytes.
    unsigned long long marker = 0;
    if (in.size() < 8) BASE_THROW(InvalidFileException_t, path, L"Missing End of File");
    in.seekg(in.size() - 8);
    in >> marker;
    if (!in.good() || marker != gcEndOfFile) BASE_THROW(InvalidFileException_t, path, L"Missing End of File");
  }
}

void File_t::Read(const std::wstring& path) {
  mPath = path;
  mNextTileId = 0;
  ReadHeader(path, true);
  const std::vector<glo::SmartPtr_t<TileInfo_t>>& infos = mSupplemental.mTileInfos;
  if (infos.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  mNextTileId = static_cast<uint32_t>(infos.size());
  FileReader_t reader(path, mVersion);
  bin::ifstream& in = reader.Stream();
  mTiles.clear();
  std::size_t nextInfo = 0;
  for (auto& [number, layer] : mLayers) {
    in.seekg(layer.mTableOffset);
    if (!in.good()) BASE_THROW(InvalidFileException_t, path);
    auto supplemental = mSupplemental.mSupplementalLayers.find(number);
    const uint64_t count = uint64_t(layer.mTileCount) +
                           (supplemental == mSupplemental.mSupplementalLayers.end() ? 0 : supplemental->second.mTileCount);
    TileMap_t& tiles = mTiles[number];
    for (uint64_t i = 0; i < count; ++i) {
      TileMetadata_t metadata;
      metadata.Read(reader);
      if (!in.good()) BASE_THROW(InvalidFileException_t, path);
      glo::SmartPtr_t<TileInfo_t> info;
      if (nextInfo < infos.size()) info = infos[nextInfo++];
      const uint32_t id = info ? info->mTileId : mNextTileId++;
      tiles.emplace(id, glo::SmartPtr_t<Tile_t>(new Tile_t(std::wstring(), metadata, number, info)));
    }
  }
}

void File_t::ReadLayer(const std::wstring& path, uint32_t layerNumber) {
  mPath = path;
  ReadHeader(path, false);
  mNextTileId = 0;
  FileReader_t reader(path, mVersion);
  bin::ifstream& in = reader.Stream();
  mTiles.clear();
  for (auto& [number, layer] : mLayers) {
    auto supplemental = mSupplemental.mSupplementalLayers.find(number);
    const uint64_t count = uint64_t(layer.mTileCount) +
                           (supplemental == mSupplemental.mSupplementalLayers.end() ? 0 : supplemental->second.mTileCount);
    if (number != layerNumber) {
      mNextTileId = static_cast<uint32_t>(mNextTileId + count);
      continue;
    }
    TileMap_t& tiles = mTiles[number];
    in.seekg(layer.mTableOffset);
    if (!in.good()) BASE_THROW(InvalidFileException_t, path);
    for (uint64_t i = 0; i < count; ++i) {
      TileMetadata_t metadata;
      metadata.Read(reader);
      if (!in.good()) BASE_THROW(InvalidFileException_t, path);
      tiles.emplace(mNextTileId++, glo::SmartPtr_t<Tile_t>(new Tile_t(std::wstring(), metadata, number, {})));
    }
  }
}

namespace jnx_file {

// Reads the tile's stored bytes behind 0xFF 0xD8 into bytes; false on any failure. The
// range is checked against the file's size before anything is allocated.
bool ReadStoredImage(bin::ifstream& in, const TileMetadata_t& metadata, std::vector<uint8_t>& bytes) {
  if (uint64_t(metadata.mOffset) + metadata.mSize > in.size()) return false;
  bytes.resize(std::size_t(metadata.mSize) + 2);
  bytes[0] = 0xFF;
  bytes[1] = 0xD8;
  in.seekg(metadata.mOffset);
  if (!in.good()) return false;
  in.BinInput(bytes.data() + 2, metadata.mSize);
  return in.good();
}

}  // namespace jnx_file

void File_t::ReadImageData(const Tile_t& tile, std::vector<uint8_t>& bytes) const {
  const TileMetadata_t& metadata = tile.Metadata();
  if (metadata.mSize == 0 || metadata.mOffset == 0) return;
  try {
    bin::ifstream in(mPath);
    if (!in.good() || !jnx_file::ReadStoredImage(in, metadata, bytes)) BASE_THROW(InvalidFileException_t, mPath);
  } catch (InvalidFileException_t&) {
    throw;
  } catch (...) {
    BASE_THROW(InvalidFileException_t, mPath);
  }
}

void File_t::ReadTileImage(Tile_t& tile) {
  const TileMetadata_t& metadata = tile.Metadata();
  if (metadata.mSize == 0 || metadata.mOffset == 0) return;
  try {
    if (!mReadStream.get()) {
      mReadStream.reset(new bin::ifstream(mPath));
    } else {
      mReadStream->clear();
    }
    if (!mReadStream->good() || !jnx_file::ReadStoredImage(*mReadStream, metadata, mImageBuffer))
      BASE_THROW(InvalidFileException_t, mPath);
    glo::AutoPtr<gdi::CoreGraphicsImage_t> image = gdi::LoadJpgImage(mImageBuffer);
    tile.Image(image);
  } catch (InvalidFileException_t&) {
    throw;
  } catch (...) {
    BASE_THROW(InvalidFileException_t, mPath);
  }
}

uint32_t File_t::LayerCount() const {
  if (mLayers.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  return static_cast<uint32_t>(mLayers.size());
}

Tile_t* File_t::FindTile(uint32_t id) const {
  for (const auto& [number, tiles] : mTiles) {
    auto found = tiles.find(id);
    if (found != tiles.end()) return found->second.Get();
  }
  return nullptr;
}

glo::SmartPtr_t<Tile_t> File_t::GetTile(uint32_t id) const { return glo::SmartPtr_t<Tile_t>(FindTile(id)); }

void File_t::ReleaseReadStream() { mReadStream.reset(); }

void File_t::CloseFile() {
  mWriter.reset();
  ReleaseReadStream();
}

}  // namespace jnx
