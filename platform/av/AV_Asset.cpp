/*
 * Reads a media file, or one held in memory, into an Asset_t: tracks with their time ranges,
 * picture geometry and sound format, a duration, and common metadata. Both ways in open an
 * ffmpeg::Input_t and hand it to AssetProbe_t::Read, which walks the streams, derives the duration
 * from the tracks and then looks up the tags. The input lives only for that call; later queries
 * work on the values kept in the asset. The helpers in av_asset convert single FFmpeg values and
 * give an invalid time or 0 for unusable ones instead of failing.
 */
#include "AV_Asset.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "AV_FFmpegInput.h"
#include "BASE_Utf.h"

namespace av {

namespace av_asset {

// Container tags read as common metadata, by common key; the first tag present wins.
struct CommonKey_t {
  const char* key;
  // Tried from left to right; a nullptr ends a row with fewer than three tags.
  const char* tags[3];
};
constexpr CommonKey_t kCommonKeys[] = {
    {gcMetadataCommonKeyCreationDate, {"com.apple.quicktime.creationdate", "creation_time", "date"}},
    {gcMetadataCommonKeyTitle, {"com.apple.quicktime.title", "title", nullptr}},
    {gcMetadataCommonKeyArtist, {"com.apple.quicktime.artist", "artist", nullptr}},
    {gcMetadataCommonKeyAlbumName, {"com.apple.quicktime.album", "album", nullptr}},
    {gcMetadataCommonKeyDescription, {"com.apple.quicktime.description", "description", "comment"}},
    {gcMetadataCommonKeyCopyright, {"com.apple.quicktime.copyright", "copyright", nullptr}},
    {gcMetadataCommonKeyMake, {"com.apple.quicktime.make", "make", nullptr}},
    {gcMetadataCommonKeyModel, {"com.apple.quicktime.model", "model", nullptr}},
    {gcMetadataCommonKeySoftware, {"com.apple.quicktime.software", "encoder", nullptr}},
    {gcMetadataCommonKeyLocation, {"com.apple.quicktime.location.ISO6709", "location", nullptr}},
};

// A text from the file: UTF-8 when it is well-formed, else each byte as its own character.
std::wstring TextOf(const char* bytes) {
  std::wstring text;
  if (base::string::TryFromUtf8(bytes, text)) return text;
  text.clear();
  // The step through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes character 233,
  // not a negative value.
  for (const char* p = bytes; *p != '\0'; ++p) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  return text;
}

// ts units of the time base as a time: at the time base's denominator when its numerator
// is 1, else ts * numerator units of 1/denominator (invalid when that overflows).
Time_t StreamTime(int64_t ts, AVRational base) {
  if (base.num <= 0 || base.den <= 0) return gcTimeInvalid;
  // A 64-bit count times a 32-bit numerator can pass 64 bits, so the product is made in 128 bits
  // and checked before it is narrowed. With a base of 1001/30000, ts 2 gives 2002/30000.
  const __int128 value = static_cast<__int128>(ts) * base.num;
  if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min()) {
    return gcTimeInvalid;
  }
  return Time_t::Make(static_cast<int64_t>(value), base.den);
}

// The shown picture of a w x h picture under the file's display matrix (16.16 fixed point,
// rows a b u / c d v / tx ty w): turned and mirrored as the matrix says, then moved so that
// it starts at the origin.
cg::AffineTransform_t TransformOf(const int32_t* matrix, double width, double height) {
  // Only the four turning and scaling terms come from the matrix; its own translation is replaced
  // below. A quarter turn with a = 0, b = 1, c = -1, d = 0 sends a 1920 x 1080 picture to x from
  // -1080 to 0 and y from 0 to 1920, so tx becomes 1080 and ty 0.
  cg::AffineTransform_t t;
  t.a = matrix[0] / 65536.0;
  t.b = matrix[1] / 65536.0;
  t.c = matrix[3] / 65536.0;
  t.d = matrix[4] / 65536.0;
  const cg::Point_t corners[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  for (const cg::Point_t& corner : corners) {
    const cg::Point_t p = t.Apply(corner);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
  }
  // Negating a zero would give -0.0, so zero is kept as it is.
  t.tx = minX == 0 ? 0 : -minX;
  t.ty = minY == 0 ? 0 : -minY;
  return t;
}

// Units per second of the time base, as a whole number where it divides evenly: 1/600 gives 600
// and 512/15360 gives 30. 1001/30000 does not divide, so its denominator 30000 is given. An
// unusable base gives 0.
int32_t NaturalTimeScale(AVRational base) {
  if (base.num <= 0 || base.den <= 0) return 0;
  if (base.num == 1 || base.den % base.num != 0) return base.den;
  return base.den / base.num;
}

// The average rate comes first and r_frame_rate only stands in when that is unset; 30000/1001
// gives about 29.97, and 0 means neither is known.
float FrameRateOf(const AVStream* stream) {
  for (AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate}) {
    if (rate.num > 0 && rate.den > 0) return static_cast<float>(av_q2d(rate));
  }
  return 0;
}

// Four characters as a media subtype: the first in the highest byte.
uint32_t FourCharCode(const char* text) {
  // A zero character counts as a blank, so "ac3" in a zero-filled buffer gives 'ac3 '.
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<unsigned char>(text[i] != 0 ? text[i] : ' ');
  return code;
}

// The subtype of a sound stream's format: 'aac ' for AAC and '.mp3' for MPEG layer 3 as the
// platform names them, else the file's own tag, else the codec's name cut to four
// characters; 0 when the format is unknown.
uint32_t MediaSubTypeOf(const AVCodecParameters* parameters) {
  switch (parameters->codec_id) {
    case AV_CODEC_ID_NONE:
      return 0;
    case AV_CODEC_ID_AAC:
      return gcAudioSubTypeMPEG4AAC;
    case AV_CODEC_ID_MP3:
      return FourCharCode(".mp3");
    default:
      break;
  }
  if (parameters->codec_tag != 0) {
    // The byte order is turned round: a tag stored as 0x74776F73 reads "sowt" and comes out as
    // 0x736F7774.
    const uint32_t tag = parameters->codec_tag;  // first character in the lowest byte
    const char text[4] = {static_cast<char>(tag & 0xff), static_cast<char>((tag >> 8) & 0xff),
                          static_cast<char>((tag >> 16) & 0xff), static_cast<char>((tag >> 24) & 0xff)};
    return FourCharCode(text);
  }
  // One byte longer than the copy and zero-filled, so the text stays terminated when strncpy cuts
  // a long name.
  char text[5] = {};
  std::strncpy(text, avcodec_get_name(parameters->codec_id), 4);
  return FourCharCode(text);
}

// Bytes of a cover picture bigger than this are not taken.
constexpr int kLargestArtwork = 16 * 1024 * 1024;

}  // namespace av_asset

// Builds an Asset_t from an input that is already open; the file constructor and FromMemory share
// it, so both give the same fields apart from the path.
struct AssetProbe_t {
  static Asset_t Read(const ffmpeg::Input_t& input, const std::string& path) {
    using namespace av_asset;
    Asset_t asset;
    asset.mPath = path;
    std::string artwork;
    const AVFormatContext* format = input.Format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVStream* stream = format->streams[i];
      // Skipped streams still count in i, so streamIndex is the index in the file and not the
      // position in mTracks.
      if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {  // cover art, not a track
        const AVPacket& picture = stream->attached_pic;
        const bool known = stream->codecpar->codec_id == AV_CODEC_ID_MJPEG || stream->codecpar->codec_id == AV_CODEC_ID_PNG;
        // The first JPEG or PNG of acceptable size is kept; later ones are passed over because
        // artwork is no longer empty.
        if (known && picture.data != nullptr && picture.size > 0 && picture.size <= kLargestArtwork && artwork.empty()) {
          artwork.assign(reinterpret_cast<const char*>(picture.data), static_cast<std::size_t>(picture.size));
        }
        continue;
      }
      const AVCodecParameters* parameters = stream->codecpar;
      AssetTrack_t track;
      track.streamIndex = static_cast<int>(i);
      // Without a positive id from the container, the stream's position counted from 1 is used, so
      // the ID is above 0.
      track.trackID = stream->id > 0 ? stream->id : static_cast<int32_t>(i + 1);
      track.mediaType = parameters->codec_type == AVMEDIA_TYPE_VIDEO   ? MediaType_t::video
                        : parameters->codec_type == AVMEDIA_TYPE_AUDIO ? MediaType_t::audio
                                                                       : MediaType_t::other;
      const AVRational base = stream->time_base;
      const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
      int64_t length = stream->duration;
      // A stream without a usable length takes the container's, which is in microseconds:
      // 2,500,000 becomes 1500 in a base of 1/600. If that is missing too, or the base is
      // unusable, the length is 0.
      if (length == AV_NOPTS_VALUE || length < 0) {
        length = format->duration != AV_NOPTS_VALUE && format->duration > 0 && base.num > 0 && base.den > 0
                     ? av_rescale_q(format->duration, AV_TIME_BASE_Q, base)
                     : 0;
      }
      track.timeRange = TimeRange_t::Make(StreamTime(start, base), StreamTime(length, base));
      if (track.mediaType == MediaType_t::video) {
        track.naturalSize = cg::Size_t{static_cast<double>(std::max(0, parameters->width)),
                                       static_cast<double>(std::max(0, parameters->height))};
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        // The matrix is nine 32-bit values, so shorter side data is ignored and the track keeps
        // its default transform.
        if (matrix != nullptr && size >= 9 * sizeof(int32_t)) {
          int32_t values[9];
          // The side data is a plain byte buffer; copying it avoids reading integers through a
          // pointer that may not be aligned for them.
          std::memcpy(values, matrix, sizeof values);
          track.preferredTransform = TransformOf(values, track.naturalSize.width, track.naturalSize.height);
        }
        track.nominalFrameRate = FrameRateOf(stream);
      }
      track.naturalTimeScale = NaturalTimeScale(base);
      track.estimatedDataRate = parameters->bit_rate > 0 ? static_cast<float>(parameters->bit_rate) : 0.0f;
      if (track.mediaType == MediaType_t::audio) {
        track.mediaSubType = MediaSubTypeOf(parameters);
        track.channelCount = std::max(0, parameters->ch_layout.nb_channels);
        track.sampleRate = std::max(0, parameters->sample_rate);
      }
      // A single segment that maps the whole range onto itself.
      track.segments.push_back(TimeMapping_t{track.timeRange, track.timeRange});
      asset.mTracks.push_back(std::move(track));
    }

    bool haveEnd = false;
    Time_t latest = gcTimeZero;
    for (const AssetTrack_t& track : asset.mTracks) {
      const Time_t end = GetEnd(track.timeRange);
      if (!end.IsNumeric()) continue;
      // The first numeric end replaces the zero start value outright, so an end before zero is not
      // hidden by it.
      latest = haveEnd ? Maximum(latest, end) : end;
      haveEnd = true;
    }
    // The duration is the latest track end measured from time zero, so a track from 1 s to 5 s
    // gives 5 s. The container's own figure is used only when no track has a numeric end.
    if (haveEnd) {
      asset.mDuration = latest;
    } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
      asset.mDuration = Time_t::Make(format->duration, AV_TIME_BASE);
    }

    for (const CommonKey_t& common : kCommonKeys) {
      for (const char* tag : common.tags) {
        if (tag == nullptr) break;
        // With no flags the whole tag name has to match, but letter case does not matter.
        const AVDictionaryEntry* entry = av_dict_get(format->metadata, tag, nullptr, 0);
        if (entry == nullptr || entry->value == nullptr) continue;
        MetadataItem_t item;
        item.keySpace = gcMetadataKeySpaceCommon;
        item.key = common.key;
        item.stringValue = TextOf(entry->value);
        // The string_view makes this compare the text and not the two pointers.
        if (common.key == std::string_view(gcMetadataCommonKeyCreationDate)) {
          item.dateValue = ParseMetadataDate(entry->value);
        }
        asset.mCommonMetadata.push_back(std::move(item));
        // One item per common key: once a tag is found, the rest of the row is not looked at.
        break;
      }
    }
    if (!artwork.empty()) {
      MetadataItem_t item;
      item.keySpace = gcMetadataKeySpaceCommon;
      item.key = gcMetadataCommonKeyArtwork;
      item.dataValue = std::move(artwork);
      asset.mCommonMetadata.push_back(std::move(item));
    }
    return asset;
  }
};

// What OpenFile or Read throws leaves the constructor, so no half-read asset comes into being.
Asset_t::Asset_t(const std::string& utf8Path) {
  const std::unique_ptr<ffmpeg::Input_t> input = ffmpeg::Input_t::OpenFile(utf8Path);
  *this = AssetProbe_t::Read(*input, utf8Path);
}

// There is no file behind the bytes, so the asset's path is empty.
Asset_t Asset_t::FromMemory(const uint8_t* bytes, std::size_t size) {
  const std::unique_ptr<ffmpeg::Input_t> input = ffmpeg::Input_t::OpenMemory(bytes, size);
  return AssetProbe_t::Read(*input, std::string());
}

// The pointers lead into mTracks and the caller does not own them; they hold only while this asset
// exists and its track list is unchanged.
std::vector<const AssetTrack_t*> Asset_t::tracksWithMediaType(MediaType_t type) const {
  std::vector<const AssetTrack_t*> found;
  for (const AssetTrack_t& track : mTracks) {
    if (track.mediaType == type) found.push_back(&track);
  }
  return found;
}

// Tracks that are neither video nor sound have no text of their own and give an empty string.
const char* MediaTypeText(MediaType_t type) {
  switch (type) {
    case MediaType_t::video:
      return gcMediaTypeVideo;
    case MediaType_t::audio:
      return gcMediaTypeAudio;
    case MediaType_t::other:
      break;
  }
  return "";
}

// Seconds from 1970-01-01 UTC. Empty both when the file has no creation date and when its text
// could not be read as one, though the text itself stays in the metadata.
std::optional<double> Asset_t::creationDate() const {
  for (const MetadataItem_t& item : mCommonMetadata) {
    if (item.key == gcMetadataCommonKeyCreationDate) return item.dateValue;
  }
  return std::nullopt;
}

// Takes YYYY-MM-DD, alone or followed by a time, a fraction and a zone; without a zone the time
// counts as UTC. "2024-03-01T12:00:00+01:00" is day 19783, so 19783 * 86400 + 43200 - 3600 =
// 1709290800. Any other form gives nullopt.
std::optional<double> ParseMetadataDate(const std::string& text) {
  // Reads a fixed number of digits at a position.
  auto digits = [&text](std::size_t at, std::size_t count, int& out) {
    // The bounds are checked here, so callers may ask for digits past the end of the text and
    // simply get false.
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length is tested before text[4] and text[7] are read, so a short text is turned away
  // without reading past its end.
  if (!digits(0, 4, year) || text.size() < 10 || text[4] != '-' || !digits(5, 2, month) || text[7] != '-' ||
      !digits(8, 2, day)) {
    return std::nullopt;
  }
  std::size_t at = 10;
  double fraction = 0;
  int offsetSeconds = 0;
  if (at < text.size()) {
    // The separator and HH:MM:SS take nine characters, so a text with a time has at least 19; the
    // length test comes before the colons are looked at.
    if ((text[at] != 'T' && text[at] != ' ') || !digits(at + 1, 2, hour) || text.size() < at + 9 ||
        text[at + 3] != ':' || !digits(at + 4, 2, minute) || text[at + 6] != ':' || !digits(at + 7, 2, second)) {
      return std::nullopt;
    }
    at += 9;
    if (at < text.size() && text[at] == '.') {
      // Each digit counts a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
      double scale = 0.1;
      ++at;
      const std::size_t first = at;
      for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10) {
        fraction += (text[at] - '0') * scale;
      }
      // A point with no digit after it is refused.
      if (at == first) return std::nullopt;
    }
    if (at < text.size() && text[at] == 'Z') {
      ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      const int sign = text[at] == '-' ? -1 : 1;
      int hours = 0, minutes = 0;
      // The zone may be +hh, +hhmm or +hh:mm; "+0530" gives 19800 seconds.
      if (!digits(at + 1, 2, hours)) return std::nullopt;
      at += 3;
      if (at < text.size() && text[at] == ':') ++at;
      if (at < text.size()) {
        if (!digits(at, 2, minutes)) return std::nullopt;
        at += 2;
      }
      if (hours > 23 || minutes > 59) return std::nullopt;
      offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    // Anything left over makes the whole text invalid, so trailing characters are not silently
    // dropped.
    if (at != text.size()) return std::nullopt;
  }
  // Second 60 is let through for leap seconds and counts as the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  // Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
  const int y = year - (month <= 2 ? 1 : 0);
  // Years are counted from March, so a leap day falls at the end of its year; eras are blocks of
  // 400 years, after which the calendar repeats.
  const int era = y / 400;
  const int yearOfEra = y - era * 400;
  // March is month 0 here and February month 11. The 153 is the length of five months from March,
  // and the division gives the days before each month: 0 for March, 31 for April, 61 for May.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 2024-03-01,
  // 5 * 146097 + 8766 - 719468 = 19783.
  const long long days = static_cast<long long>(era) * 146097 + dayOfEra - 719468;
  // The zone offset is subtracted because a clock ahead of UTC shows a later time for the same
  // moment.
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds) + fraction;
}

}  // namespace av
