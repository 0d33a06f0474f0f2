// Exporting a sound file as AAC in an M4A file, as the platform's export session does with
// its Apple M4A preset: the asset's first audio track over a time range, through an audio
// mix (volume ramps), with the metadata items given (common or iTunes keys, the cover
// picture included). It reads through AssetReader_t and writes through AssetWriter_t, the
// movie export's own reader and writer, so the file is written under a temporary name and
// takes its path only when complete; a cancel or a failure leaves nothing behind.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_Error.h"
#include "AV_TimeRange.h"

namespace av {

inline constexpr char gcAssetExportPresetAppleM4A[] = "AVAssetExportPresetAppleM4A";

// The values match the platform's session statuses.
enum class AssetExportSessionStatus_t { unknown = 0, waiting = 1, exporting = 2, completed = 3, failed = 4, cancelled = 5 };

class AssetExportSession_t {
 public:
  // A session for the asset with the preset; nullptr for another preset or an asset without
  // a path (the reader opens the file again).
  static std::unique_ptr<AssetExportSession_t> Make(std::shared_ptr<const Asset_t> asset, const std::string& presetName);
  // Cancels an export under way and waits for its thread.
  ~AssetExportSession_t();
  AssetExportSession_t(const AssetExportSession_t&) = delete;
  AssetExportSession_t& operator=(const AssetExportSession_t&) = delete;

  const Asset_t& asset() const;
  // Set before exporting. The output path (UTF-8); a file there is replaced when the export
  // completes.
  void setOutputURL(const std::string& utf8Path);
  const std::string& outputURL() const;
  // Only the M4A file type is written.
  void setOutputFileType(const std::string& fileType);
  const std::string& outputFileType() const;
  // Of the asset's timeline; the whole first audio track when not set.
  void setTimeRange(TimeRange_t range);
  // Its parameters name the asset's track IDs and asset times.
  void setAudioMix(const AudioMix_t& mix);
  // Items in the common or the iTunes key space; others are not written.
  const std::vector<MetadataItem_t>& metadata() const;
  void setMetadata(std::vector<MetadataItem_t> items);

  // Starts the export on a thread of the session's; `completion` runs on that thread once
  // the status is completed, failed or cancelled. Only the first call starts anything.
  void exportAsynchronously(std::function<void()> completion);
  // From any thread: stops the export; the status becomes cancelled.
  void cancelExport();

  AssetExportSessionStatus_t status() const;
  std::optional<Error_t> error() const;
  // 0 to 1: the share of the time range read so far.
  float progress() const;

 private:
  AssetExportSession_t();
  struct Impl_t;
  std::shared_ptr<Impl_t> mImpl;
};

}  // namespace av
