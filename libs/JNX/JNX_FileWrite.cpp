// Writing JNX files and keeping their download records up to date in place.
#include <cmath>
#include <ios>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "FND_AtomicFile.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxTile.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GDI_Rect.h"
#include "GEO_Semicircle.h"
#include "JNX_File.h"
#include "THR_Progress.h"
#include "WIN_FileOps.h"

namespace jnx {

namespace jnx_file_write {

uint32_t Fit32(uint64_t value) {
  if (value > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  return static_cast<uint32_t>(value);
}

// The whole file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::vector<unsigned char>& bytes) {
  bin::ifstream in(path);
  if (!in.good()) return false;
  bytes.resize(in.size());
  if (bytes.empty()) return true;
  in.BinInput(bytes.data(), bytes.size());
  return in.good();
}

// A progress whose reports nobody reads.
class SilentProgress_t : public thr::Progress_t {
 public:
  void Update() const override {}
};

}  // namespace jnx_file_write

File_t::File_t(uint32_t reservedValue, uint32_t version, const gdb::JnxOverlayData_t& overlay)
    : mHeader(version), mBox(overlay.BoundingBox()), mReservedValue(reservedValue), mVersion(version) {
  mSupplemental.mText1 = overlay.Text1();
  mSupplemental.mText2 = overlay.Text2();
  mSupplemental.mText3 = overlay.Text3();
  mSupplemental.mText4 = overlay.Text4();
  mSupplemental.mValue = overlay.SupplementalNumber();
  mSupplemental.mProviders = {overlay.ProviderLayers().begin(), overlay.ProviderLayers().end()};
}

uint32_t File_t::AddTile(const gdb::JnxTile_t& tile) {
  const uint32_t id = mNextTileId++;
  const geo::Box_t box = mBox.Intersect(tile.TileBox());
  const uint32_t number = tile.LayerId();
  auto layer = mLayers.find(number);
  if (layer == mLayers.end()) {
    const Layer_t made(0, static_cast<uint32_t>(tile.Resolution() * 1000.0), number, 0, std::wstring());
    layer = mLayers.emplace(number, made).first;
    mSupplemental.mLayerNumbers.insert(number);
    mSupplemental.mSupplementalLayers[number] = made;
  }
  ++layer->second.mTileCount;
  // The image box is what the downloaded image covers; the tile box is the part of the
  // overlay it was requested for.
  glo::SmartPtr_t<TileInfo_t> info(new TileInfo_t(id, static_cast<DownloadState_t>(tile.DownloadState()), tile.SourceText(),
                                                  tile.ImageBox(), tile.TileBox()));
  TileMetadata_t metadata;
  metadata.mBox = box;
  metadata.mWidth = tile.ImageWidth();
  metadata.mHeight = tile.ImageHeight();
  metadata.mSize = tile.ImageFileSize();
  metadata.mOffset = 0;
  mTiles[number].emplace(id, glo::SmartPtr_t<Tile_t>(new Tile_t(tile.ImagePath(), metadata, number, info)));
  return id;
}

uint32_t File_t::AddTile(const glo::SmartPtr_t<Tile_t>& tile, const Layer_t& layer) {
  BASE_ASSERT(tile);
  const uint32_t id = mNextTileId++;
  const uint32_t number = tile->LayerNumber();
  auto found = mLayers.find(number);
  if (found == mLayers.end()) {
    found = mLayers.emplace(number, layer).first;
    mSupplemental.mSupplementalLayers[number] = layer;
    mSupplemental.mLayerNumbers.insert(number);
  }
  ++found->second.mTileCount;
  mTiles[number].emplace(id, tile);
  return id;
}

void File_t::PrepareHeader() {
  mHeader.mVersion = mVersion;
  mHeader.mReserved4 = mReservedValue;
  mHeader.mBox = mBox;
  mHeader.mLayerCount = jnx_file_write::Fit32(mLayers.size());
  mHeader.mReserved28 = 0;
  mHeader.mProviderId = 0;
  mHeader.mReserved36 = 0;
  mHeader.mReserved40 = 0;
  mHeader.mOpaqueBlockOffset = 0;
  mHeader.mDrawOrder = mDrawOrder;
}

void File_t::ThrowWrite(const char* file, uint16_t line) const { throw FileWriteException_t(file, line, mPath); }

void File_t::WriteTileTable(FileWriter_t& writer, const TileMap_t& tiles, bool complete, Layer_t& entry) {
  bin::fstream& out = writer.Stream();
  entry.mTableOffset = jnx_file_write::Fit32(out.tellp());
  uint32_t count = 0;
  for (const auto& [id, tile] : tiles) {
    if (tile->IsComplete() != complete) continue;
    tile->Metadata().Write(writer);
    if (!out.good()) ThrowWrite(__FILE__, __LINE__);
    ++count;
  }
  const unsigned long end = jnx_file_write::Fit32(out.tellp());
  entry.mTileCount = count;
  out.seekp(entry.mEntryPosition);
  entry.Write(writer);
  out.seekp(end);
  if (!out.good()) ThrowWrite(__FILE__, __LINE__);
}

void File_t::WriteHeader(FileWriter_t& writer) {
  bin::fstream& out = writer.Stream();
  // A layer without a supplemental entry (a block older than version 8) has no place in
  // the file for its supplemental table: such files are refused, not repaired, and
  // refused before anything is written, so that a file rewritten in place stays as it was.
  for (const auto& [number, tiles] : mTiles) {
    if (mLayers.count(number) == 0 || mSupplemental.mSupplementalLayers.count(number) == 0)
      BASE_THROW(InvalidFileException_t, mPath);
  }
  PrepareHeader();
  mHeader.Write(writer);
  if (!out.good()) ThrowWrite(__FILE__, __LINE__);
  for (auto& [number, layer] : mLayers) {
    layer.Write(writer);
    if (!out.good()) ThrowWrite(__FILE__, __LINE__);
  }
  // Download records in the order of the tile tables below, so that a reader pairs them.
  std::vector<glo::SmartPtr_t<TileInfo_t>>& infos = mSupplemental.mTileInfos;
  infos.clear();
  for (const auto& [number, tiles] : mTiles) {
    for (bool complete : {true, false}) {
      for (const auto& [id, tile] : tiles) {
        if (tile->Info() && tile->IsComplete() == complete) infos.push_back(tile->Info());
      }
    }
  }
  try {
    mSupplemental.Write(writer);
  } catch (FileException_t& e) {
    e.Path(mPath);
    throw;
  }
  if (!out.good()) ThrowWrite(__FILE__, __LINE__);
  for (const auto& [number, tiles] : mTiles) {
    WriteTileTable(writer, tiles, true, mLayers[number]);
    WriteTileTable(writer, tiles, false, mSupplemental.mSupplementalLayers[number]);
  }
}

void File_t::WriteEndMarker(FileWriter_t& writer) {
  writer.Stream() << static_cast<unsigned long long>(gcEndOfFile);
  if (!writer.Stream().good()) ThrowWrite(__FILE__, __LINE__);
}

void File_t::WriteMigration(const std::wstring& path, thr::Progress_t& progress) {
  mPath = path;
  win::EnsureValidPath(path);
  // The file is written beside the path and put in place only when whole: a write that
  // fails or is stopped half-way leaves no file that could pass for a finished one.
  fnd::AtomicFileWriter_t atomic(base::string::ToUtf8(path));
  if (!atomic.Open()) BASE_THROW(FileOpenException_t, path);
  atomic.CloseFd();
  WriteMigrationBody(base::string::FromUtf8(atomic.TempPath()), progress);
  // Without the folder flush: after a crash the path holds the whole file or none, and
  // with none the overlay is simply compacted again.
  if (!atomic.Commit(nullptr, false)) ThrowWrite(__FILE__, __LINE__);
}

void File_t::WriteMigrationBody(const std::wstring& temporary, thr::Progress_t& progress) {
  FileWriter_t writer(temporary, FileWriter_t::eNewFile, mVersion);
  bin::fstream& out = writer.Stream();
  WriteHeader(writer);
  std::vector<unsigned char> bytes;
  for (const auto& [number, tiles] : mTiles) {
    for (const auto& [id, tile] : tiles) {
      if (tile->IsComplete() && jnx_file_write::ReadWholeFile(tile->ImagePath(), bytes)) {
        const unsigned long offset = out.tellp();
        TileMetadata_t& metadata = tile->Metadata();
        metadata.mOffset = jnx_file_write::Fit32(offset);
        metadata.mSize = jnx_file_write::Fit32(bytes.size());
        out.seekp(metadata.mRecordPosition);
        metadata.Write(writer);
        out.seekp(offset);
        if (!bytes.empty()) out.BinOutput(bytes.data(), bytes.size());
        if (!out.good()) ThrowWrite(__FILE__, __LINE__);
      }
      progress.Increment(1);
    }
  }
  WriteEndMarker(writer);
  out.close();
  if (!out.good()) ThrowWrite(__FILE__, __LINE__);
}

void File_t::WriteDemo(const std::wstring& path) {
  jnx_file_write::SilentProgress_t progress;
  progress.Total(100);
  WriteMigration(path, progress);
}

void File_t::WriteSkeleton(const std::wstring& path) {
  mPath = path;
  FileWriter_t writer(path, FileWriter_t::eNewFile, mHeader.mVersion);
  WriteHeader(writer);
  WriteEndMarker(writer);
  writer.Stream().close();
  if (!writer.Stream().good()) ThrowWrite(__FILE__, __LINE__);
}

// ---- Download bookkeeping --------------------------------------------------------------------

void File_t::OpenWriter() {
  ReleaseReadStream();
  if (!mWriter.get()) mWriter.reset(new FileWriter_t(mPath, FileWriter_t::eUpdateInPlace, mHeader.mVersion));
}

void File_t::RewriteInfo(TileInfo_t& info) {
  bin::fstream& out = mWriter->Stream();
  out.seekp(info.mRecordPosition);
  info.Write(*mWriter);
  if (!out.good()) ThrowWrite(__FILE__, __LINE__);
}

void File_t::SetState(uint32_t id, DownloadState_t state) {
  ReleaseReadStream();
  Tile_t* tile = FindTile(id);
  if (tile == nullptr) return;
  BASE_ASSERT(tile->Info());
  OpenWriter();
  tile->Info()->mState = state;
  RewriteInfo(*tile->Info());
}

void File_t::DownloadStarted(uint32_t id) { SetState(id, eDownloadStarted); }
void File_t::DownloadCancelled(uint32_t id) { SetState(id, eDownloadCancelled); }
void File_t::DownloadFailed(uint32_t id) { SetState(id, eDownloadFailed); }

void File_t::RecordFailedDownload(TileInfo_t& info) {
  bin::fstream& out = mWriter->Stream();
  if (out.good()) {
    info.mState = eDownloadFailed;
    out.seekp(info.mRecordPosition);
    info.Write(*mWriter);
  }
  if (!out.good()) ThrowWrite(__FILE__, __LINE__);
}

void File_t::DownloadCompleted(uint32_t id, const std::wstring& imagePath) {
  OpenWriter();
  Tile_t* tile = FindTile(id);
  if (tile == nullptr) return;
  if (!tile->Info()) BASE_THROW(InvalidFileException_t, mPath);
  TileInfo_t& info = *tile->Info();
  TileMetadata_t& metadata = tile->Metadata();
  bin::fstream& out = mWriter->Stream();
  try {
    const geo::Box_t clip = info.mMapBox.Intersect(info.mTileBox);
    std::vector<unsigned char> data;
    if (!info.mTileBox.IsEmpty() && !clip.IsEmpty() && clip == info.mTileBox) {
      if (!jnx_file_write::ReadWholeFile(imagePath, data)) BASE_THROW(Exception_t);
    } else {
      bin::stringstream cut;
      uint16_t width = 0;
      uint16_t height = 0;
      ClipImage(imagePath, cut, info.mTileBox, clip, width, height);
      data = cut.Buffer();
      metadata.mWidth = width;
      metadata.mHeight = height;
    }
    // Fewer than 2 bytes cannot even hold the start-of-image marker: a failed download.
    if (data.size() < 2) BASE_THROW(Exception_t);
    if (mWriter->Version() < 3) {
      out.seekp(0, std::ios_base::end);
    } else {
      out.seekp(-8, std::ios_base::end);
    }
    const uint32_t length = jnx_file_write::Fit32(data.size());
    const uint32_t position = jnx_file_write::Fit32(out.tellp());
    if (!out.good()) ThrowWrite(__FILE__, __LINE__);
    metadata.mOffset = position;
    metadata.mSize = length - 2;
    out.BinOutput(data.data() + 2, length - 2);
    if (!out.good()) ThrowWrite(__FILE__, __LINE__);
    if (mWriter->Version() > 2) WriteEndMarker(*mWriter);
    out.seekp(metadata.mRecordPosition);
    metadata.Write(*mWriter);
    info.mState = eDownloadComplete;
    RewriteInfo(info);
  } catch (FileWriteException_t&) {
    throw;
  } catch (glo::ExitThread_t&) {
    throw;
  } catch (...) {
    RecordFailedDownload(info);
  }
}

bool File_t::QueueFailedDownloads() {
  OpenWriter();
  bool changed = false;
  for (const auto& [number, tiles] : mTiles) {
    for (const auto& [id, tile] : tiles) {
      if (!tile->Info() || tile->Info()->mState != eDownloadFailed) continue;
      tile->Info()->mState = eDownloadWaiting;
      RewriteInfo(*tile->Info());
      changed = true;
    }
  }
  return changed;
}

bool File_t::HasFailedDownloads() const {
  for (const auto& [number, tiles] : mTiles)
    for (const auto& [id, tile] : tiles)
      if (tile->Info() && tile->Info()->mState == eDownloadFailed) return true;
  return false;
}

bool File_t::HasIncompleteDownloads() const {
  for (const auto& [number, tiles] : mTiles)
    for (const auto& [id, tile] : tiles)
      if (!tile->IsComplete()) return true;
  return false;
}

void File_t::HideFailedDownloads() {
  ReleaseReadStream();
  if (mWriter.get()) {
    mWriter->Stream().seekp(0);
  } else {
    OpenWriter();
  }
  WriteHeader(*mWriter);
}

void File_t::AllDownloadsCompleted() {
  HideFailedDownloads();
  CloseFile();
}

void File_t::DrawOrder(uint32_t drawOrder) {
  mDrawOrder = drawOrder;
  mHeader.mDrawOrder = drawOrder;
  FileWriter_t writer(mPath, FileWriter_t::eUpdateInPlace, mHeader.mVersion);
  mHeader.Write(writer);
  if (!writer.Stream().good()) ThrowWrite(__FILE__, __LINE__);
}

// ---- Cutting tile images ---------------------------------------------------------------------

void ClipImage(const std::wstring& imagePath, bin::ostream& out, const geo::Box_t& tileBox,
               const geo::Box_t& clipBox, uint16_t& width, uint16_t& height) {
  try {
    gdi::CoreGraphicsImage_t image(imagePath);
    const float a = static_cast<float>(clipBox.Width());
    const float c = static_cast<float>(clipBox.Height());
    const float b = static_cast<float>(tileBox.Width());
    const float d = static_cast<float>(tileBox.Height());
    const float left = clipBox.West() == tileBox.West()
                           ? 0.0f
                           : 1.0f - static_cast<float>(geo::LonDiff(tileBox.East(), clipBox.East())) / b - a / b;
    // Longitudes: the eastward distance, which wraps at the 180-degree meridian; latitudes
    // differ by at most the earth's latitude range, a signed difference.
    const float top = clipBox.North() == tileBox.North()
                          ? 0.0f
                          : static_cast<float>(int64_t(tileBox.South()) - clipBox.South()) / d + 1.0f - c / d;
    const float imageWidth = static_cast<float>(image.Width());
    const float imageHeight = static_cast<float>(image.Height());
    float x = left * imageWidth;
    float y = top * imageHeight;
    float w = a / b * imageWidth;
    float h = c / d * imageHeight;
    if (w >= 0.0f && w < 1.0f) {
      w = 1.0f;
      if (x + w > imageWidth) x = imageWidth - 1.0f;
    }
    if (h >= 0.0f && h < 1.0f) {
      h = 1.0f;
      if (y + h > imageHeight) y = imageHeight - 1.0f;
    }
    if (!(x >= 0.0f && y >= 0.0f && x + w <= imageWidth && y + h <= imageHeight) || !std::isfinite(x + y + w + h))
      BASE_THROW(Exception_t);
    image.Crop(gdi::Rect_t(x, y, w, h));
    image.ImageToJpgStream(out, false);
    width = static_cast<uint16_t>(image.Width());
    height = static_cast<uint16_t>(image.Height());
  } catch (gdi::InvalidImage_t&) {
    BASE_THROW(Exception_t);
  } catch (gdi::RenderFailed_t&) {
    BASE_THROW(Exception_t);
  }
}

}  // namespace jnx
