/*
 * Copies the state of a live export reader and writer into plain records, with codec settings
 * turned into property-list dictionaries. AssetReaderInfoOf sorts the reader's outputs by concrete
 * class and resolves their track IDs against the reader's composition. AssetWriterInfoOf passes
 * each input to AssetWriterInputInfoOf, which picks the video or audio dictionary. The live
 * objects are taken by const reference.
 */
#include "KAV_ExportMediaInfo.h"

#include <cstdint>

#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"

namespace kav {

namespace kav_export_media_info {

using fnd::PlistDictionary_t;
using fnd::PlistValue_t;

// The settings keys as the export's settings name them.
PlistDictionary_t VideoSettings(const av::VideoOutputSettings_t& settings) {
  PlistDictionary_t d;
  d["AVVideoCodecKey"] = PlistValue_t::String(settings.codec);
  d["AVVideoWidthKey"] = PlistValue_t::Real(settings.width);
  d["AVVideoHeightKey"] = PlistValue_t::Real(settings.height);
  // Without a bit rate the compression dictionary is left out entirely, so a missing key means
  // "not set" and not zero.
  if (settings.averageBitRate) {
    PlistDictionary_t compression;
    compression["AVVideoAverageBitRateKey"] = PlistValue_t::Real(*settings.averageBitRate);
    d["AVVideoCompressionPropertiesKey"] = PlistValue_t::Dictionary(std::move(compression));
  }
  return d;
}

PlistDictionary_t AudioSettings(const av::AudioOutputSettings_t& settings) {
  PlistDictionary_t d;
  d["AVFormatIDKey"] = PlistValue_t::Integer(settings.formatID);
  d["AVNumberOfChannelsKey"] = PlistValue_t::Integer(settings.numberOfChannels);
  d["AVSampleRateKey"] = PlistValue_t::Real(settings.sampleRate);
  // The 12-byte channel layout record: the layout tag, the channel bitmap and the number of
  // channel descriptions, each a 32-bit number in the machine's order.
  const uint32_t layout[3] = {settings.channelLayoutTag, 0, 0};
  // Stored as raw bytes, so the order and 32-bit width of the three array elements are the format:
  // tag at byte 0, bitmap at 4, description count at 8. The last two are zero here.
  d["AVChannelLayoutKey"] = PlistValue_t::Data(layout, sizeof(layout));
  d["AVEncoderBitRateKey"] = PlistValue_t::Integer(settings.encoderBitRate);
  return d;
}

std::vector<AssetTrackRef_t> TracksOf(const av::MutableComposition_t& composition, const std::vector<int32_t>& ids) {
  std::vector<AssetTrackRef_t> tracks;
  for (int32_t id : ids) {
    // An ID the composition does not know is skipped, so the result can be shorter than ids: {1,
    // 5} with no track 5 gives one entry. The order of the remaining tracks follows ids.
    if (const av::MutableCompositionTrack_t* track = composition.trackWithTrackID(id)) tracks.emplace_back(track);
  }
  return tracks;
}

}  // namespace kav_export_media_info

AssetReaderInfo_t AssetReaderInfoOf(const av::AssetReader_t& reader) {
  using namespace kav_export_media_info;
  AssetReaderInfo_t info;
  // Keeps an address and not a copy, which ties the record's lifetime to the reader.
  info.asset = &reader.asset();
  // With no error on the reader, info.error keeps its default value.
  if (auto error = reader.error()) info.error = error->Text();
  info.timeRange = reader.timeRange();
  info.status = static_cast<int64_t>(reader.status());
  for (const auto& output : reader.outputs()) {
    // The output's class, not its media type, decides which record is made, because the
    // composition, mix and track IDs are reached through the derived classes.
    if (const auto* video = dynamic_cast<const av::AssetReaderVideoCompositionOutput_t*>(output.get())) {
      AssetReaderVideoCompositionOutputInfo_t described;
      described.mediaType = av::gcMediaTypeVideo;
      described.videoComposition = video->videoComposition();
      PlistDictionary_t settings;
      settings["PixelFormatType"] = PlistValue_t::Integer(video->pixelFormat());
      described.videoSettings = std::move(settings);
      described.videoTracks = TracksOf(reader.asset(), video->videoTrackIDs());
      info.outputs.emplace_back(std::move(described));
    } else if (const auto* audio = dynamic_cast<const av::AssetReaderAudioMixOutput_t*>(output.get())) {
      AssetReaderAudioMixOutputInfo_t described;
      described.mediaType = av::gcMediaTypeAudio;
      described.audioMix = audio->audioMix();
      described.audioTracks = TracksOf(reader.asset(), audio->audioTrackIDs());
      info.outputs.emplace_back(std::move(described));
    } else {
      // Any other output still gets an entry, with its media type alone, so info.outputs matches
      // the reader's outputs one for one and in the same order.
      info.outputs.emplace_back(AssetReaderOtherOutputInfo_t{av::MediaTypeText(output->mediaType())});
    }
  }
  return info;
}

AssetWriterInputInfo_t AssetWriterInputInfoOf(const av::AssetWriterInput_t& input) {
  using namespace kav_export_media_info;
  AssetWriterInputInfo_t info;
  info.mediaType = av::MediaTypeText(input.mediaType());
  if (input.videoSettings()) info.outputSettings = VideoSettings(*input.videoSettings());
  // Runs after the video test and assigns the same field, so audio settings would win if an input
  // had both. With neither, outputSettings keeps its default.
  if (input.audioSettings()) info.outputSettings = AudioSettings(*input.audioSettings());
  return info;
}

AssetWriterInfo_t AssetWriterInfoOf(const av::AssetWriter_t& writer) {
  AssetWriterInfo_t info;
  info.availableMediaTypes = writer.availableMediaTypes();
  if (auto error = writer.error()) info.error = error->Text();
  for (const auto& input : writer.inputs()) info.inputs.push_back(AssetWriterInputInfoOf(*input));
  info.movieFragmentInterval = writer.movieFragmentInterval();
  info.movieTimeScale = writer.movieTimeScale();
  info.outputFileType = writer.outputFileType();
  info.outputPath = writer.outputPath();
  info.shouldOptimizeForNetworkUse = writer.shouldOptimizeForNetworkUse();
  // The status enumeration is stored as its number, as for the reader, so the numeric values of
  // the enumerators show in the record.
  info.status = static_cast<int64_t>(writer.status());
  return info;
}

}  // namespace kav
