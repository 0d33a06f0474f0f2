// A movie or sound file as the editor sees it: its duration, its tracks with their time
// ranges, picture sizes, turning, frame rates and data rates, and its common metadata. An
// asset is plain data, read once when it is made (the file is opened, probed and closed);
// pictures are taken from it by an ImageGenerator_t, which opens the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AV_MediaError.h"
#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CG_AffineTransform.h"
#include "CG_Geometry.h"

namespace av {

enum class MediaType_t { video, audio, other };

// The media type texts that descriptions and writers name tracks by.
inline constexpr char gcMediaTypeVideo[] = "vide";
inline constexpr char gcMediaTypeAudio[] = "soun";
inline constexpr char gcMediaTypeText[] = "text";
// "vide" or "soun"; the empty text for a track of another kind, whose kind this layer
// does not keep.
const char* MediaTypeText(MediaType_t type);

// The key space of the common metadata, and its keys.
inline constexpr char gcMetadataKeySpaceCommon[] = "comn";
inline constexpr char gcMetadataCommonKeyCreationDate[] = "creationDate";
inline constexpr char gcMetadataCommonKeyTitle[] = "title";
inline constexpr char gcMetadataCommonKeyArtist[] = "artist";
inline constexpr char gcMetadataCommonKeyAlbumName[] = "albumName";
inline constexpr char gcMetadataCommonKeyDescription[] = "description";
inline constexpr char gcMetadataCommonKeyCopyright[] = "copyright";
inline constexpr char gcMetadataCommonKeyMake[] = "make";
inline constexpr char gcMetadataCommonKeyModel[] = "model";
inline constexpr char gcMetadataCommonKeySoftware[] = "software";
inline constexpr char gcMetadataCommonKeyPublisher[] = "publisher";
inline constexpr char gcMetadataCommonKeyLocation[] = "location";
// The cover picture: its bytes (JPEG or PNG) in dataValue.
inline constexpr char gcMetadataCommonKeyArtwork[] = "artwork";

// The iTunes key space of sound files, and the keys a converted sound file is tagged with.
inline constexpr char gcMetadataKeySpaceiTunes[] = "itsk";
inline constexpr char gcMetadataiTunesKeySongName[] = "\xC2\xA9" "nam";
inline constexpr char gcMetadataiTunesKeyArtist[] = "\xC2\xA9" "ART";
inline constexpr char gcMetadataiTunesKeyAlbum[] = "\xC2\xA9" "alb";
inline constexpr char gcMetadataiTunesKeyCoverArt[] = "covr";

struct MetadataItem_t {
  std::string keySpace;
  std::string key;
  std::wstring stringValue;
  // For dates: seconds since 1970-01-01 00:00:00 UTC, when the text reads as a date.
  std::optional<double> dateValue;
  // For pictures: the encoded picture's bytes.
  std::string dataValue;
};

// The media subtype of AAC sound, as the first format description of a track gives it.
inline constexpr uint32_t gcAudioSubTypeMPEG4AAC = 0x61616320;  // 'aac '

struct AssetTrack_t {
  int32_t trackID = 0;
  MediaType_t mediaType = MediaType_t::other;
  // Where the track's media lies on the movie's timeline, at the track's own timescale.
  TimeRange_t timeRange = gcTimeRangeZero;
  // The stored picture's size in pixels (zero for sound).
  cg::Size_t naturalSize;
  // How the stored picture is shown: turned and mirrored by the file's display matrix, and
  // moved so that the shown picture starts at the origin (y downwards).
  cg::AffineTransform_t preferredTransform;
  // Frames per second (0 when unknown, and for sound).
  float nominalFrameRate = 0;
  int32_t naturalTimeScale = 0;
  // Bits per second (0 when unknown).
  float estimatedDataRate = 0;
  // The media subtype of the track's first format description, as four characters ('aac '
  // for AAC sound, '.mp3' for MPEG layer 3); 0 when the track has no known format.
  uint32_t mediaSubType = 0;
  // Sound: channels and samples per second of the stored sound (0 when unknown).
  int channelCount = 0;
  int sampleRate = 0;
  // One segment showing the whole time range.
  std::vector<TimeMapping_t> segments;
  // The stream's index in the file, for the decoders of this layer.
  int streamIndex = -1;
};

class Asset_t {
 public:
  // Probes the file at the (UTF-8) path. MediaError_t: unreadable when it cannot be opened,
  // notAMovie when its bytes are no movie or sound this layer reads (pictures, texts,
  // playlists), damaged when a movie's structure is cut short or broken.
  explicit Asset_t(const std::string& utf8Path);
  // Probes movie bytes held in memory in the same way; the asset has no path, so no
  // pictures can be taken from it.
  static Asset_t FromMemory(const uint8_t* bytes, std::size_t size);

  // The file's path; empty for an asset read from memory.
  const std::string& path() const { return mPath; }
  // The latest end of the tracks (the container's duration when no track gives one).
  Time_t duration() const { return mDuration; }
  // The files hold no volume or rate of their own: both are 1.
  float preferredVolume() const { return 1.0f; }
  float preferredRate() const { return 1.0f; }
  bool providesPreciseDurationAndTiming() const { return true; }
  const std::vector<AssetTrack_t>& tracks() const { return mTracks; }
  // The tracks of one type, in file order (pointers into this asset).
  std::vector<const AssetTrack_t*> tracksWithMediaType(MediaType_t type) const;
  const std::vector<MetadataItem_t>& commonMetadata() const { return mCommonMetadata; }
  // The date value of the common creation-date item.
  std::optional<double> creationDate() const;

 private:
  Asset_t() = default;
  friend struct AssetProbe_t;

  std::string mPath;
  Time_t mDuration = gcTimeZero;
  std::vector<AssetTrack_t> mTracks;
  std::vector<MetadataItem_t> mCommonMetadata;
};

// The seconds since 1970 of an ISO 8601 date text as movie files carry it
// ("2021-06-05T10:20:30.000000Z", "2021-06-05 12:20:30+0200", "2021-06-05T10:20:30Z");
// nothing for other texts.
std::optional<double> ParseMetadataDate(const std::string& text);

}  // namespace av
