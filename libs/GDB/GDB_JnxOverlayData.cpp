/*
 * Builds raster-tile overlay records from a JNX file's data or from an older record, and moves
 * them to and from a document stream. Write and Read go through the same fields in the same order
 * behind the same version thresholds, so a change to one needs its mirror in the other. Read fills
 * a local record and hands it over in its last step, which is why its early returns leave the
 * object untouched.
 */
#include "GDB_JnxOverlayData.h"

#include <utility>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_OldOverlay.h"
#include "GDB_OptionalTime.h"
#include "GDB_Versioned.h"
#include "GDB_WorkspaceFilePath.h"
#include "GEO_BoxWithAlt.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_jnx_overlay_data {

// The first data version that stores the box without altitudes.
constexpr unsigned short gcPlainBoxVersion = 144;
// Each threshold is the lowest data version whose stream holds the field. Moving one would shift
// every later field when existing data is read.
constexpr unsigned short gcFlagAVersion = 131;
constexpr unsigned short gcNarrowTextVersion = 133;
constexpr unsigned short gcFlagBVersion = 134;
constexpr unsigned short gcDownloadStateVersion = 135;
constexpr unsigned short gcFilePathVersion = 136;
constexpr unsigned short gcCountersVersion = 137;
constexpr unsigned short gcDrawOrderVersion = 140;
constexpr unsigned short gcExtensionsVersion = 188;

// Throws before writing anything, since a count cut to 32 bits would no longer match the number of
// entries that follow it.
void WriteCount(bin::ostream& s, std::size_t count) {
  if (count > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  s << static_cast<uint32_t>(count);
}

// Relies on the numbering: the two bounds are the lowest and the highest state, so a new state
// outside them would be refused on reading.
bool IsDownloadState(int32_t state) {
  return state >= JnxOverlayData_t::gcDownloadNotFinished && state <= JnxOverlayData_t::gcDownloadComplete;
}

}  // namespace gdb_jnx_overlay_data

// The tile keys start out empty and can be filled through TileKeys(); the old path stays empty and
// the date unknown.
JnxOverlayData_t::JnxOverlayData_t(std::wstring const& filePath, std::wstring const& text1, std::wstring const& text2,
                                   std::wstring const& text3, std::wstring const& text4, uint16_t supplementalNumber,
                                   geo::Box_t const& box, ProviderLayers_t const& providerLayers, bool flagB,
                                   int32_t totalTiles, int32_t completeTiles, int32_t failedTiles, uint32_t drawOrder)
    : mText1(text1),
      mText2(text2),
      mText3(text3),
      mText4(text4),
      mSupplementalNumber(supplementalNumber),
      mBoundingBox(box),
      mProviderLayers(providerLayers),
      mFlagA(false),
      mFlagB(flagB),
      mJnxFilePath(filePath),
      mTotalTiles(totalTiles),
      mCompleteTiles(completeTiles),
      mFailedTiles(failedTiles),
      mDrawOrder(drawOrder) {
  // Summed in 64 bits: two large counters must not wrap.
  const int64_t settled = static_cast<int64_t>(completeTiles) + failedTiles;
  // Of 10 tiles, 7 complete and 2 failed settle 9, so the state is downloading; 7 and 3 settle all
  // 10 with failures, so it is failed; 10 and 0 give complete. With all counters 0 the state is
  // complete too.
  if (settled < totalTiles) {
    mDownloadState = gcDownloading;
  } else if (failedTiles > 0) {
    mDownloadState = gcDownloadFailed;
  } else {
    mDownloadState = gcDownloadComplete;
  }
}

// Members not set here keep their in-class defaults, so flag A is true, unlike in the constructor
// above.
JnxOverlayData_t::JnxOverlayData_t(OldOverlayData_t const& old) : mOldPath(old.path), mDate(old.addedTime) {
  BASE_ASSERT(old.jnxMetadata.IsKnown());
  OldOverlayData_t::JnxMetadata_t const& metadata = old.jnxMetadata.Value();
  mTileKeys.reserve(old.groundOverlays.size());
  for (OldGroundOverlayId_t const& key : old.groundOverlays) mTileKeys.emplace_back(key);
  mText1 = metadata.productName;
  mText2 = metadata.copyright;
  mText3 = metadata.description;
  mText4 = metadata.text;
  mSupplementalNumber = metadata.number;
  mBoundingBox = geo::Box_t(metadata.box);
  // Filed as reading files them: a later layer with the same id replaces an earlier one.
  for (OldOverlayData_t::ProviderLayer_t const& layer : metadata.layers) {
    mProviderLayers[layer.id] = JnxProviderLayer_t(layer.name, layer.copyright, layer.description, layer.id);
  }
  mDownloadState = old.downloadsFinished ? gcDownloadComplete : gcDownloadNotFinished;
}

void JnxOverlayData_t::CleanupJnxFile() const {
  if (!mJnxFilePath.IsKnown()) return;
  try {
    RemoveWorkspaceFile(mJnxFilePath.Value());
  } catch (...) {
    // A file that cannot be removed stays; the record goes anyway.
  }
}

void JnxOverlayData_t::Write(doc::Output_t& out) const {
  using namespace gdb_jnx_overlay_data;
  bin::ostream& s = out.Stream();
  const unsigned short version = DataVersion(out);
  WriteCount(s, mTileKeys.size());
  for (JnxTileId_t const& key : mTileKeys) key.Write(out);
  s << mOldPath << mText1 << mText2 << mText3 << mText4 << mSupplementalNumber;
  if (version >= gcPlainBoxVersion) {
    out << mBoundingBox;
  } else {
    out << geo::BoxWithAlt_t(mBoundingBox);
  }
  WriteCount(s, mProviderLayers.size());
  for (auto const& [id, layer] : mProviderLayers) layer.Write(out);
  // True means only that downloading has ended, not that it succeeded. Below version 135 nothing
  // more is stored, so a cancelled or failed download reads back as complete.
  s << (mDownloadState == gcDownloadCancelled || mDownloadState == gcDownloadFailed ||
        mDownloadState == gcDownloadComplete);
  out << mDate;
  WriteField(out, Since(gcFlagAVersion), mFlagA);
  WriteOptionalField(out, Since(gcNarrowTextVersion), mNarrowText);
  if (version >= gcFlagBVersion) {
    s << mFlagB;
    WriteOptional(out, mNumber);
    WriteOptional(out, mWideText);
  }
  WriteField(out, Since(gcDownloadStateVersion), mDownloadState);
  if (version >= gcFilePathVersion) {
    // Must come after the texts above, which use the encoding the stream arrived with, and before
    // the path. Read switches at the same point.
    s.encodingp(win::Utf8Encoding());
    WriteOptionalWorkspaceFilePath(mJnxFilePath, out);
  }
  if (version >= gcCountersVersion) s << mTotalTiles << mCompleteTiles << mFailedTiles;
  WriteField(out, Since(gcDrawOrderVersion), mDrawOrder);
  WriteField(out, Since(gcExtensionsVersion), mExtensions);
}

void JnxOverlayData_t::Read(doc::Input_t& in) {
  using namespace gdb_jnx_overlay_data;
  bin::istream& s = in.Stream();
  const unsigned short version = DataVersion(in);
  JnxOverlayData_t f;
  uint32_t count = 0;
  s >> count;
  // One key at a time: a count beyond the stream's bytes fails on reading, before it
  // could make anything large.
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    JnxTileId_t key;
    key.Read(in);
    if (s.good()) f.mTileKeys.push_back(std::move(key));
  }
  s >> f.mOldPath >> f.mText1 >> f.mText2 >> f.mText3 >> f.mText4 >> f.mSupplementalNumber;
  if (!s.good()) return;
  if (version >= gcPlainBoxVersion) {
    in >> f.mBoundingBox;
  } else {
    geo::BoxWithAlt_t box;
    in >> box;
    // Converted only after a whole read, so a half-filled box is never used.
    if (s.good()) f.mBoundingBox = geo::Box_t(box);
  }
  count = 0;
  s >> count;
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    JnxProviderLayer_t layer;
    layer.Read(in);
    // A repeated id replaces the earlier layer, so the map can hold fewer layers than the count
    // says. The move is only a cast until the assignment runs, so the id is still intact when it
    // is looked up.
    if (s.good()) f.mProviderLayers[layer.Id()] = std::move(layer);
  }
  bool finished = false;
  s >> finished;
  // A provisional state: from version 135 the exact one read below replaces it, for example
  // turning complete into failed.
  f.mDownloadState = finished ? gcDownloadComplete : gcDownloadNotFinished;
  in >> f.mDate;
  if (!s.good()) return;
  ReadField(in, Since(gcFlagAVersion), f.mFlagA);
  ReadOptionalField(in, Since(gcNarrowTextVersion), f.mNarrowText);
  if (version >= gcFlagBVersion) {
    s >> f.mFlagB;
    ReadOptional(in, f.mNumber);
    ReadOptional(in, f.mWideText);
  }
  // The range is checked only for a state that was really read; a 5, for example, fails the stream
  // and the whole record is dropped.
  if (ReadField(in, Since(gcDownloadStateVersion), f.mDownloadState) && s.good() &&
      !IsDownloadState(f.mDownloadState)) {
    s.setstate(bin::ios::errorbit);
  }
  if (version >= gcFilePathVersion && s.good()) {
    s.encodingg(win::Utf8Encoding());
    f.mJnxFilePath = ReadOptionalWorkspaceFilePath(in);
  }
  if (version >= gcCountersVersion) {
    s >> f.mTotalTiles >> f.mCompleteTiles >> f.mFailedTiles;
    // Streams below version 137 leave the counters at the 0 of the fresh record.
    if (s.good() && (f.mTotalTiles < 0 || f.mCompleteTiles < 0 || f.mFailedTiles < 0)) {
      s.setstate(bin::ios::errorbit);
    }
  }
  ReadField(in, Since(gcDrawOrderVersion), f.mDrawOrder);
  if (s.good()) ReadField(in, Since(gcExtensionsVersion), f.mExtensions);
  // The only place where this object changes, so every check that can fail the stream has to come
  // before it.
  CommitIfGood(in, *this, std::move(f));
}

}  // namespace gdb
