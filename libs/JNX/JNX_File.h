// A JNX raster-map file in memory: header, layers, tiles by layer (spatially indexed by
// tile box) and the supplemental block. The file is read whole, header-only or one layer
// at a time; it is written at once with its images (WriteMigration) or as a skeleton to
// which downloaded images are appended in place (WriteSkeleton, Download*), the tables
// being rewritten at the end so that the layers a device reads list only complete tiles
// (HideFailedDownloads). A tile is complete when it has no download record or its record
// is in state 4; the main table of a layer lists its complete tiles, the supplemental
// table right after it the others.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GEO_BoundingBox.h"
#include "GEO_SpatialMap.h"
#include "GLO_AutoPtr.h"
#include "JNX_Exception.h"
#include "JNX_Records.h"

namespace bin {
class ostream;
}
namespace gdb {
class JnxOverlayData_t;
class JnxTile_t;
}  // namespace gdb
namespace gdi {
class CoreGraphicsImage_t;
}
namespace thr {
class Progress_t;
}

namespace jnx {

class Tile_t : public glo::RefCounter_t {
 public:
  Tile_t(const std::wstring& imagePath, const TileMetadata_t& metadata, uint32_t layerNumber,
         const glo::SmartPtr_t<TileInfo_t>& info);
  ~Tile_t() override;

  const geo::Box_t& MapBox() const { return mMetadata.BoundingBox(); }
  // Where the image lay before it was copied into the file; empty for tiles read.
  const std::wstring& ImagePath() const { return mImagePath; }
  TileMetadata_t& Metadata() { return mMetadata; }
  const TileMetadata_t& Metadata() const { return mMetadata; }
  uint32_t LayerNumber() const { return mLayerNumber; }
  const glo::SmartPtr_t<TileInfo_t>& Info() const { return mInfo; }
  // Complete: no download record, or one in state 4.
  bool IsComplete() const;
  // Set by File_t::ReadTileImage; null before.
  const gdi::CoreGraphicsImage_t* Image() const { return mImage.get(); }
  void Image(glo::AutoPtr<gdi::CoreGraphicsImage_t>& image);

 private:
  std::wstring mImagePath;
  TileMetadata_t mMetadata;
  uint32_t mLayerNumber;
  glo::SmartPtr_t<TileInfo_t> mInfo;
  glo::AutoPtr<gdi::CoreGraphicsImage_t> mImage;
};

struct TileBoundingBoxFunctor_t {
  geo::BoundingBox_t operator()(const glo::SmartPtr_t<Tile_t>& tile) const {
    return geo::BoundingBox_t(tile->MapBox());
  }
};

class File_t : public glo::RefCounter_t {
 public:
  using TileMap_t = geo::SpatialMap_t<uint32_t, glo::SmartPtr_t<Tile_t>, TileBoundingBoxFunctor_t>;
  using Layers_t = std::map<uint32_t, Layer_t>;
  using Tiles_t = std::map<uint32_t, TileMap_t>;

  File_t();
  // A new file for the overlay: its texts, value, provider records, subscription type
  // and box; no layers or tiles until AddTile.
  File_t(uint32_t reservedValue, uint32_t version, const gdb::JnxOverlayData_t& overlay);
  ~File_t() override;
  File_t(const File_t&) = delete;
  File_t& operator=(const File_t&) = delete;

  // ---- Reading ----
  // Header, layers and supplemental block. FileOpenException_t, InvalidFileException_t
  // ("Missing End of File" for a version 3 or 4 file without the end marker),
  // FutureFileException_t for versions above 4; each carries the path.
  void ReadHeader(const std::wstring& path, bool readDownloadRecords);
  // Everything but the images; tiles take the download records in file order, and the
  // next free ids when the records run out.
  void Read(const std::wstring& path);
  // As Read for one layer only, without download records; tile ids are the positions of
  // the records among all tile records of the file.
  void ReadLayer(const std::wstring& path, uint32_t layerNumber);
  // The tile's JPEG stream (0xFF 0xD8 put back in front); bytes unchanged for a tile
  // without image. InvalidFileException_t on any failure.
  void ReadImageData(const Tile_t& tile, std::vector<uint8_t>& bytes) const;
  // Decodes the tile's image into the tile through a stream kept open between calls.
  void ReadTileImage(Tile_t& tile);
  uint32_t LayerCount() const;
  // Searched layer by layer; null when no tile has the id.
  glo::SmartPtr_t<Tile_t> GetTile(uint32_t id) const;
  // Releases the writer and the kept read stream.
  void CloseFile();

  // ---- Writing ----
  uint32_t AddTile(const gdb::JnxTile_t& tile);
  uint32_t AddTile(const glo::SmartPtr_t<Tile_t>& tile, const Layer_t& layer);
  void PrepareHeader();
  // Header, layer table, supplemental block and tile tables, from offset 0.
  void WriteHeader(FileWriter_t& writer);
  void WriteMigration(const std::wstring& path, thr::Progress_t& progress);
  void WriteDemo(const std::wstring& path);
  void WriteSkeleton(const std::wstring& path);

  // ---- Download bookkeeping (in place, writer kept open) ----
  void DownloadStarted(uint32_t id);
  void DownloadCancelled(uint32_t id);
  void DownloadFailed(uint32_t id);
  // Appends the image over the end marker and rewrites the tile's record and download
  // record; an unreadable or undecodable image, or one shorter than 2 bytes, records a
  // failed download instead.
  void DownloadCompleted(uint32_t id, const std::wstring& imagePath);
  bool QueueFailedDownloads();
  bool HasFailedDownloads() const;
  bool HasIncompleteDownloads() const;
  void HideFailedDownloads();
  void AllDownloadsCompleted();
  void DrawOrder(uint32_t drawOrder);

  // ---- Access ----
  const Header_t& Header() const { return mHeader; }
  const SupplementalInfo_t& Supplemental() const { return mSupplemental; }
  SupplementalInfo_t& Supplemental() { return mSupplemental; }
  const Layers_t& Layers() const { return mLayers; }
  const Tiles_t& Tiles() const { return mTiles; }
  const geo::Box_t& Box() const { return mBox; }
  uint32_t ReservedValue() const { return mReservedValue; }
  const std::wstring& Path() const { return mPath; }
  uint32_t NextTileId() const { return mNextTileId; }
  uint32_t DrawOrder() const { return mDrawOrder; }
  uint32_t Version() const { return mVersion; }

 private:
  void OpenWriter();
  void ReleaseReadStream();
  Tile_t* FindTile(uint32_t id) const;
  void SetState(uint32_t id, DownloadState_t state);
  void RewriteInfo(TileInfo_t& info);
  void RecordFailedDownload(TileInfo_t& info);
  // Writes the records of the layer's complete or incomplete tiles and corrects the
  // entry's count and offset in place.
  void WriteTileTable(FileWriter_t& writer, const TileMap_t& tiles, bool complete, Layer_t& entry);
  void WriteEndMarker(FileWriter_t& writer);
  // The whole file with its images, at the temporary path WriteMigration puts in place.
  void WriteMigrationBody(const std::wstring& temporary, thr::Progress_t& progress);
  [[noreturn]] void ThrowWrite(const char* file, uint16_t line) const;

  Header_t mHeader;
  SupplementalInfo_t mSupplemental;
  Layers_t mLayers;
  Tiles_t mTiles;
  geo::Box_t mBox;
  uint32_t mReservedValue = 0;
  std::wstring mPath;
  uint32_t mNextTileId = 0;
  uint32_t mDrawOrder = gcDefaultDrawOrder;
  uint32_t mVersion = gcLatestVersion;
  glo::AutoPtr<FileWriter_t> mWriter;
  glo::AutoPtr<bin::ifstream> mReadStream;
  std::vector<uint8_t> mImageBuffer;
};

// Cuts the image file to the clip box (a part of the tile box) and writes it as JPEG to
// out; width and height become the cut image's size. jnx::Exception_t when the image
// cannot be loaded or written or the cut falls outside it.
void ClipImage(const std::wstring& imagePath, bin::ostream& out, const geo::Box_t& tileBox,
               const geo::Box_t& clipBox, uint16_t& width, uint16_t& height);

}  // namespace jnx
