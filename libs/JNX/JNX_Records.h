// The records of a JNX raster-map file and the streams they are read from and written
// to.
//
// File layout (little-endian; texts are UTF-8 with one zero byte; key texts raw bytes
// with one zero byte):
//   header at 0: u32 version, u32 reserved value, s32 north, east, south, west, u32 layer
//     count, u32 reserved, u32 provider id, u32 reserved, u32 reserved, u32 offset of an
//     opaque 788-byte block (0: none), and from version 4 on u32 draw order;
//   layer table: per layer u32 tile count, u32 tile table offset, u32 scale (mm per
//     pixel), and from version 4 on u32 imagery type and a text;
//   supplemental block (SupplementalInfo_t);
//   per layer the tile table (28-byte tile records) and directly after it the
//     supplemental tile table;
//   the tile images: JPEG streams without their first two bytes (0xFF 0xD8);
//   from version 3 on the end marker, the eight bytes "Skyview" and a zero byte.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BIN_FileStream.h"
#include "GDB_JnxProviderLayer.h"
#include "GEO_Box.h"
#include "GLO_SmartPtr.h"

namespace jnx {

// "Skyview" and a zero byte, read as one little-endian 64-bit value.
inline constexpr unsigned long long gcEndOfFile = 0x0077656976796B53ULL;
// The newest file version this system reads; new files get it.
inline constexpr uint32_t gcLatestVersion = 4;
inline constexpr uint32_t gcDefaultDrawOrder = 30;
// Size of the opaque block some files carry; it is skipped unread.
inline constexpr uint32_t gcOpaqueBlockSize = 788;

enum DownloadState_t : int32_t {
  eDownloadWaiting = 0,
  eDownloadStarted = 1,
  eDownloadCancelled = 2,
  eDownloadFailed = 3,
  eDownloadComplete = 4,
};

// Carried between files and overlays; this system gives it no meaning.
using ImageryType_t = uint32_t;

// A stream on a JNX file for reading; texts are UTF-8. The version is set once the
// header's version has been read and tells the record readers which fields exist.
class FileReader_t {
 public:
  // FileOpenException_t with the path when the file cannot be opened.
  explicit FileReader_t(const std::wstring& path, uint32_t version = gcLatestVersion);
  uint32_t Version() const { return mVersion; }
  void Version(uint32_t version) { mVersion = version; }
  bin::ifstream& Stream() { return mStream; }

 private:
  uint32_t mVersion;
  bin::ifstream mStream;
};

// A stream on a JNX file for writing, of the given version; texts are UTF-8.
class FileWriter_t {
 public:
  enum Mode_t { eNewFile, eUpdateInPlace };
  // FileOpenException_t with the path when the file cannot be opened (eUpdateInPlace
  // needs an existing file; eNewFile replaces one).
  FileWriter_t(const std::wstring& path, Mode_t mode, uint32_t version);
  uint32_t Version() const { return mVersion; }
  bin::fstream& Stream() { return mStream; }

 private:
  uint32_t mVersion;
  bin::fstream mStream;
};

class Header_t {
 public:
  explicit Header_t(uint32_t version = gcLatestVersion) : mVersion(version) {}

  // Reads the fields in file order, storing the version in the reader first; stops
  // with the stream failed at the first failure or on a latitude beyond a pole. The
  // draw order is read only from version 4 on (else the held one stays).
  void Read(FileReader_t& reader);
  // Seeks to 0 and writes the fields, the draw order only for writer versions from 4 on.
  // base::except::OutOfRange_t for an empty box.
  void Write(FileWriter_t& writer) const;

  uint32_t mVersion;
  uint32_t mReserved4 = 0;
  geo::Box_t mBox;
  uint32_t mLayerCount = 0;
  uint32_t mReserved28 = 0;
  uint32_t mProviderId = 0;
  uint32_t mReserved36 = 0;
  uint32_t mReserved40 = 0;
  uint32_t mOpaqueBlockOffset = 0;
  uint32_t mDrawOrder = gcDefaultDrawOrder;
};

// A layer table entry; the same form serves the supplemental layers. The layer number
// is not in the entry: it comes from the provider records.
class Layer_t {
 public:
  Layer_t() = default;
  Layer_t(uint32_t tileCount, uint32_t scale, uint32_t layerNumber, ImageryType_t imageryType,
          const std::wstring& text);

  // Semicircles per pixel for a scale in millimetres per pixel.
  static double CalculateSemisPerPixel(uint32_t scale);

  // Both note the stream position as the entry position first; the imagery type and
  // the text exist from version 4 on.
  void Read(FileReader_t& reader);
  void Write(FileWriter_t& writer);

  uint32_t mTileCount = 0;
  uint32_t mTableOffset = 0;
  uint32_t mScale = 0;
  double mSemisPerPixel = 0;
  uint32_t mLayerNumber = 0;
  uint64_t mEntryPosition = 0;
  ImageryType_t mImageryType = 0;
  std::wstring mText;
};

// A 28-byte tile record. A size or offset of 0 means the image is not in the file.
class TileMetadata_t {
 public:
  static constexpr unsigned long gcRecordSize = 28;

  const geo::Box_t& BoundingBox() const { return mBox; }
  // An empty box is a failed assertion.
  void BoundingBox(const geo::Box_t& box);

  // Both note the stream position as the record position first. A latitude beyond a
  // pole fails the stream; writing an empty box raises base::except::OutOfRange_t.
  void Read(FileReader_t& reader);
  void Write(FileWriter_t& writer);

  geo::Box_t mBox;
  uint16_t mWidth = 0;
  uint16_t mHeight = 0;
  uint32_t mSize = 0;
  uint32_t mOffset = 0;
  uint64_t mRecordPosition = 0;
};

// A download record of the supplemental block.
class TileInfo_t : public glo::RefCounter_t {
 public:
  TileInfo_t() = default;
  TileInfo_t(uint32_t id, DownloadState_t state, const std::string& key, const geo::Box_t& tileBox,
             const geo::Box_t& mapBox)
      : mTileId(id), mState(state), mKey(key), mTileBox(tileBox), mMapBox(mapBox) {}

  void PackStrings() { mKey.shrink_to_fit(); }

  // Both note the stream position as the record position first. Boxes: u8 empty flag,
  // then (flag 0) s32 north, s32 east, u8 altitude flag [double], s32 south, s32 west,
  // u8 altitude flag [double]; altitudes are read and dropped and never written. A
  // latitude beyond a pole raises base::except::OutOfRange_t; an empty flag or altitude
  // flag above 1 or a state outside 0 to 4 fails the stream.
  void Read(FileReader_t& reader);
  void Write(FileWriter_t& writer);

  uint32_t mTileId = 0;
  DownloadState_t mState = eDownloadWaiting;
  std::string mKey;
  geo::Box_t mTileBox;
  geo::Box_t mMapBox;
  uint64_t mRecordPosition = 0;
};

// The supplemental block: overlay texts, provider records, supplemental layers and
// download records.
class SupplementalInfo_t {
 public:
  static constexpr uint32_t mcLatestSuppVersion = 9;
  static constexpr int32_t gcDefaultSubscriptionType = 2;

  // Block version 0 or a short read: InvalidFileException_t; above 9:
  // FutureFileException_t "Unknown supplemental info version". Texts 4 from block
  // version 2, subscription type, supplemental layers and download records from 8.
  void Read(FileReader_t& reader, bool readDownloadRecords);
  // Writes block version 9 with everything; FileWriteException_t on a failed stream.
  void Write(FileWriter_t& writer);
  void Clear();

  std::wstring mText1;
  std::wstring mText2;
  std::wstring mText3;
  std::wstring mText4;
  uint16_t mValue = 0;
  std::set<uint32_t> mLayerNumbers;
  std::map<uint32_t, gdb::JnxProviderLayer_t> mProviders;
  int32_t mSubscriptionType = gcDefaultSubscriptionType;
  std::vector<glo::SmartPtr_t<TileInfo_t>> mTileInfos;
  std::map<uint32_t, Layer_t> mSupplementalLayers;
};

}  // namespace jnx
