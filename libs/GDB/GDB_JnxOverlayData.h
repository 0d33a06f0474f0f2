// A raster-tile (JNX) overlay record of the geodata database: the keys of its tiles (the
// tiles themselves are stored apart, as JnxTile_t), the descriptive texts and provider
// layers of the JNX file, the map area, the state of the tile downloads and the JNX file
// on disk.
//
// Stream form (V the document's data version; wide texts in the stream's current
// encoding, which the key written before the record has set):
//   u32 tile key count, the keys (narrow texts); old path, texts 1 to 4; u16
//   supplemental number; the box (V < 144: with altitudes); u32 provider layer count,
//   the layers in ascending id order; bool "downloads finished" (download state 2, 3 or
//   4); optional date (i32 seconds since 1970);
//   V >= 131: flag A;  V >= 133: optional narrow text;
//   V >= 134: flag B, optional u32 number, optional wide text;
//   V >= 135: i32 download state;
//   V >= 136: UTF-8 from here on; the JNX file path as an optional workspace file path;
//   V >= 137: i32 total, complete and failed tiles;  V >= 140: u32 draw order;
//   V >= 188: the extensions.
// Reading fills a fresh empty record and takes it only when the stream is still good at
// the end. Values no record can hold fail the stream: a download state outside 0 to 4
// or a negative tile counter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GDB_Extensions.h"
#include "GDB_JnxProviderLayer.h"
#include "GDB_JnxTileId.h"
#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct OldOverlayData_t;

class JnxOverlayData_t {
 public:
  using ProviderLayers_t = std::map<uint32_t, JnxProviderLayer_t>;

  // Download states of the overlay, in the numbering of the tile download states.
  static constexpr int32_t gcDownloadNotFinished = 0;
  static constexpr int32_t gcDownloading = 1;
  static constexpr int32_t gcDownloadCancelled = 2;
  static constexpr int32_t gcDownloadFailed = 3;
  static constexpr int32_t gcDownloadComplete = 4;
  static constexpr uint32_t gcDefaultDrawOrder = 30;

  // The empty record: flag A true, download state 4, draw order 30, the rest empty,
  // zero or unknown.
  JnxOverlayData_t() = default;
  // A record made from a JNX file at `filePath`. Flag A is false; the download state
  // follows from the counters: 1 while fewer tiles are settled (complete or failed) than
  // the total, else 3 when some failed, else 4.
  JnxOverlayData_t(std::wstring const& filePath, std::wstring const& text1, std::wstring const& text2,
                   std::wstring const& text3, std::wstring const& text4, uint16_t supplementalNumber,
                   geo::Box_t const& box, ProviderLayers_t const& providerLayers, bool flagB, int32_t totalTiles,
                   int32_t completeTiles, int32_t failedTiles, uint32_t drawOrder);
  // A record converted from an older record of a raster-tile overlay: its tile keys in
  // order (as ASCII), its path as the old path, the texts, supplemental number, box and
  // provider layers of its raster-tile metadata, its date, and the download state 4 when
  // its downloads had finished, else 0. Counters 0, draw order 30, flags A and B as in
  // the empty record, the JNX file path and the other optionals unknown. An older record
  // without raster-tile metadata (a KML overlay) is a failed assertion.
  explicit JnxOverlayData_t(OldOverlayData_t const& old);

  std::vector<JnxTileId_t> const& TileKeys() const { return mTileKeys; }
  std::vector<JnxTileId_t>& TileKeys() { return mTileKeys; }
  std::wstring const& OldPath() const { return mOldPath; }
  std::wstring const& Text1() const { return mText1; }
  std::wstring const& Text2() const { return mText2; }
  std::wstring const& Text3() const { return mText3; }
  std::wstring const& Text4() const { return mText4; }
  uint16_t SupplementalNumber() const { return mSupplementalNumber; }
  geo::Box_t const& BoundingBox() const { return mBoundingBox; }
  ProviderLayers_t const& ProviderLayers() const { return mProviderLayers; }
  bool FlagA() const { return mFlagA; }
  void FlagA(bool flag) { mFlagA = flag; }
  glo::Optional_t<glo::Time_t> const& Date() const { return mDate; }
  void Date(glo::Optional_t<glo::Time_t> const& date) { mDate = date; }
  glo::Optional_t<std::string> const& NarrowText() const { return mNarrowText; }
  void NarrowText(glo::Optional_t<std::string> const& text) { mNarrowText = text; }
  int32_t DownloadState() const { return mDownloadState; }
  void DownloadState(int32_t state) { mDownloadState = state; }
  bool FlagB() const { return mFlagB; }
  glo::Optional_t<uint32_t> const& Number() const { return mNumber; }
  void Number(glo::Optional_t<uint32_t> const& number) { mNumber = number; }
  glo::Optional_t<std::wstring> const& WideText() const { return mWideText; }
  void WideText(glo::Optional_t<std::wstring> const& text) { mWideText = text; }
  glo::Optional_t<std::wstring> const& JnxFilePath() const { return mJnxFilePath; }
  void JnxFilePath(glo::Optional_t<std::wstring> const& path) { mJnxFilePath = path; }
  int32_t TotalTiles() const { return mTotalTiles; }
  int32_t CompleteTiles() const { return mCompleteTiles; }
  int32_t FailedTiles() const { return mFailedTiles; }
  // Sets the three tile counters (no file stores them; they are counted after loading).
  void TileCounts(int32_t totalTiles, int32_t completeTiles, int32_t failedTiles) {
    mTotalTiles = totalTiles;
    mCompleteTiles = completeTiles;
    mFailedTiles = failedTiles;
  }
  uint32_t DrawOrder() const { return mDrawOrder; }
  Extensions_t const& Extensions() const { return mExtensions; }
  Extensions_t& Extensions() { return mExtensions; }

  // The same overlay for a merge: the second text alone decides.
  bool equal(JnxOverlayData_t const& other) const;

  // Deletes the JNX file when its path is known and it lies inside the application
  // workspace (a link there is removed itself, never followed); a file anywhere else is
  // left alone. Never throws.
  void CleanupJnxFile() const;

  // See the top of the file. Write throws base::except::OutOfRange_t for a tile key or
  // provider layer count beyond 32 bits and for a date outside the signed 32-bit range.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  std::vector<JnxTileId_t> mTileKeys;
  std::wstring mOldPath;
  std::wstring mText1;
  std::wstring mText2;
  std::wstring mText3;
  std::wstring mText4;
  uint16_t mSupplementalNumber = 0;
  geo::Box_t mBoundingBox;
  ProviderLayers_t mProviderLayers;
  bool mFlagA = true;
  glo::Optional_t<glo::Time_t> mDate;
  glo::Optional_t<std::string> mNarrowText;
  int32_t mDownloadState = gcDownloadComplete;
  bool mFlagB = false;
  glo::Optional_t<uint32_t> mNumber;
  glo::Optional_t<std::wstring> mWideText;
  glo::Optional_t<std::wstring> mJnxFilePath;
  int32_t mTotalTiles = 0;
  int32_t mCompleteTiles = 0;
  int32_t mFailedTiles = 0;
  uint32_t mDrawOrder = gcDefaultDrawOrder;
  Extensions_t mExtensions;
};

}  // namespace gdb
