#include "KAV_MediaDescriptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"

namespace kav_media_descriptions {

using fnd::PlistArray_t;
using fnd::PlistDictionary_t;
using fnd::PlistValue_t;

PlistValue_t Dict(PlistDictionary_t dictionary) { return PlistValue_t::Dictionary(std::move(dictionary)); }
PlistValue_t Real(double value) { return PlistValue_t::Real(value); }

// The keys that both kinds of track share.
PlistDictionary_t TrackDictionary(int32_t trackID, av::MediaType_t type, cg::Size_t naturalSize,
                                  float nominalFrameRate, int32_t naturalTimeScale, av::TimeRange_t timeRange) {
  PlistDictionary_t d;
  d["trackID"] = PlistValue_t::Integer(trackID);
  d["mediaType"] = PlistValue_t::String(av::MediaTypeText(type));
  d["naturalSize"] = Dict(kav::DictionaryWithCGSize(naturalSize));
  d["nominalFrameRate"] = Real(nominalFrameRate);
  d["naturalTimeScale"] = Real(static_cast<float>(naturalTimeScale));
  d["timeRange"] = Dict(kav::DictionaryWithCMTimeRange(timeRange));
  return d;
}

PlistValue_t SegmentDictionary(bool empty, const av::TimeMapping_t& mapping) {
  PlistDictionary_t d;
  d["empty"] = PlistValue_t::Boolean(empty);
  d["timeMapping"] = Dict(kav::DictionaryWithCMTimeMapping(mapping));
  return Dict(std::move(d));
}

// The word of a reader's or a writer's status (1 is the reader's "Reading" and the writer's
// "Writing"); other numbers as their decimal text.
std::string StatusWord(int64_t status, const char* busyWord) {
  switch (status) {
    case 0:
      return "Unknown";
    case 1:
      return busyWord;
    case 2:
      return "Completed";
    case 3:
      return "Failed";
    case 4:
      return "Cancelled";
    default:
      return std::to_string(status);
  }
}

PlistValue_t StringArray(const std::vector<std::string>& texts) {
  PlistArray_t array;
  for (const std::string& text : texts) array.push_back(PlistValue_t::String(text));
  return PlistValue_t::Array(std::move(array));
}

bool IsPlainWord(const std::string& text) {
  if (text.empty()) return false;
  for (const unsigned char c : text) {
    if (!std::isalnum(c) && c != '_' && c != '.') return false;
  }
  return true;
}

std::string Quoted(const std::string& text) {
  if (IsPlainWord(text)) return text;
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string RealText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The shortest text that reads back as the same number.
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

void AppendDescription(const PlistValue_t& value, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
  const std::string inner(static_cast<std::size_t>(depth + 1) * 4, ' ');
  switch (value.Type()) {
    case PlistValue_t::Type_t::kBoolean:
      out += *value.GetBoolean() ? "1" : "0";
      break;
    case PlistValue_t::Type_t::kInteger:
      out += std::to_string(*value.GetInteger());
      break;
    case PlistValue_t::Type_t::kReal:
      out += RealText(*value.GetReal());
      break;
    case PlistValue_t::Type_t::kString:
      out += Quoted(*value.GetString());
      break;
    case PlistValue_t::Type_t::kData: {
      out += '<';
      char hex[3];
      for (const uint8_t byte : *value.GetData()) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        out += hex;
      }
      out += '>';
      break;
    }
    case PlistValue_t::Type_t::kDate:
      out += RealText(value.GetDate()->secondsSince1970);
      break;
    case PlistValue_t::Type_t::kArray: {
      const PlistArray_t& array = *value.GetArray();
      if (array.empty()) {
        out += "()";
        break;
      }
      out += "(\n";
      for (std::size_t i = 0; i < array.size(); ++i) {
        out += inner;
        AppendDescription(array[i], depth + 1, out);
        out += i + 1 < array.size() ? ",\n" : "\n";
      }
      out += indent + ")";
      break;
    }
    case PlistValue_t::Type_t::kDictionary: {
      const PlistDictionary_t& dictionary = *value.GetDictionary();
      if (dictionary.empty()) {
        out += "{}";
        break;
      }
      out += "{\n";
      for (const auto& [key, item] : dictionary) {
        out += inner + Quoted(key) + " = ";
        AppendDescription(item, depth + 1, out);
        out += ";\n";
      }
      out += indent + "}";
      break;
    }
  }
}

}  // namespace kav_media_descriptions

namespace kav {

namespace kmd = kav_media_descriptions;
using fnd::PlistArray_t;
using fnd::PlistDictionary_t;
using fnd::PlistValue_t;

PlistDictionary_t DictionaryWithCMTime(av::Time_t time) {
  PlistDictionary_t d;
  d["value"] = PlistValue_t::Integer(time.value);
  d["timescale"] = PlistValue_t::Integer(time.timescale);
  const double seconds = av::GetSeconds(time);
  if (!std::isnan(seconds)) d["TimeSeconds"] = kmd::Real(seconds);
  return d;
}

PlistDictionary_t DictionaryWithCMTimeRange(av::TimeRange_t range) {
  PlistDictionary_t d;
  d["start"] = kmd::Dict(DictionaryWithCMTime(range.start));
  d["duration"] = kmd::Dict(DictionaryWithCMTime(range.duration));
  d["endTime"] = kmd::Dict(DictionaryWithCMTime(av::Add(range.start, range.duration)));
  return d;
}

PlistDictionary_t DictionaryWithCMTimeMapping(const av::TimeMapping_t& mapping) {
  PlistDictionary_t d;
  d["source"] = kmd::Dict(DictionaryWithCMTimeRange(mapping.source));
  d["target"] = kmd::Dict(DictionaryWithCMTimeRange(mapping.target));
  return d;
}

PlistDictionary_t DictionaryWithCGSize(cg::Size_t size) {
  PlistDictionary_t d;
  d["width"] = kmd::Real(static_cast<float>(size.width));
  d["height"] = kmd::Real(static_cast<float>(size.height));
  return d;
}

PlistDictionary_t DictionaryWithAVAsset(const av::Asset_t* asset) {
  if (asset == nullptr) return {};
  PlistDictionary_t d;
  if (const std::optional<double> date = asset->creationDate()) {
    d["creationDate"] = PlistValue_t::Date(fnd::PlistDate_t{*date});
  }
  std::vector<AssetTrackRef_t> tracks;
  for (const av::AssetTrack_t& track : asset->tracks()) tracks.emplace_back(&track);
  d["tracks"] = PlistValue_t::Array(ArrayWithAVAssetTracks(tracks));
  d["timeRange"] = kmd::Dict(DictionaryWithCMTimeRange(av::TimeRange_t::Make(av::gcTimeZero, asset->duration())));
  d["providesPreciseDurationAndTiming"] = PlistValue_t::Boolean(asset->providesPreciseDurationAndTiming());
  return d;
}

PlistDictionary_t DictionaryWithAVAsset(const av::MutableComposition_t* composition) {
  if (composition == nullptr) return {};
  PlistDictionary_t d;
  std::vector<AssetTrackRef_t> tracks;
  for (const auto& track : composition->tracks()) tracks.emplace_back(track.get());
  d["tracks"] = PlistValue_t::Array(ArrayWithAVAssetTracks(tracks));
  d["timeRange"] =
      kmd::Dict(DictionaryWithCMTimeRange(av::TimeRange_t::Make(av::gcTimeZero, composition->duration())));
  // Segment times are kept exactly.
  d["providesPreciseDurationAndTiming"] = PlistValue_t::Boolean(true);
  return d;
}

PlistDictionary_t DictionaryWithAVAssetTrack(const av::AssetTrack_t* track) {
  if (track == nullptr) return {};
  PlistDictionary_t d = kmd::TrackDictionary(track->trackID, track->mediaType, track->naturalSize,
                                             track->nominalFrameRate, track->naturalTimeScale, track->timeRange);
  if (!track->segments.empty()) {
    PlistArray_t segments;
    for (const av::TimeMapping_t& mapping : track->segments) {
      segments.push_back(kmd::SegmentDictionary(!mapping.source.start.IsValid(), mapping));
    }
    d["segments"] = PlistValue_t::Array(std::move(segments));
  }
  return d;
}

PlistDictionary_t DictionaryWithAVAssetTrack(const av::MutableCompositionTrack_t* track) {
  if (track == nullptr) return {};
  PlistDictionary_t d = kmd::TrackDictionary(track->trackID(), track->mediaType(), track->naturalSize(),
                                             track->nominalFrameRate(), track->naturalTimeScale(), track->timeRange());
  if (!track->segments().empty()) {
    PlistArray_t segments;
    for (const av::CompositionTrackSegment_t& segment : track->segments()) {
      segments.push_back(kmd::SegmentDictionary(segment.isEmpty(), segment.timeMapping));
    }
    d["segments"] = PlistValue_t::Array(std::move(segments));
  }
  return d;
}

PlistArray_t ArrayWithAVAssetTracks(const std::vector<AssetTrackRef_t>& tracks) {
  PlistArray_t array;
  for (const AssetTrackRef_t& track : tracks) {
    array.push_back(kmd::Dict(std::visit([](auto* t) { return DictionaryWithAVAssetTrack(t); }, track)));
  }
  return array;
}

PlistDictionary_t DictionaryWithVideoComposition(const av::VideoComposition_t* videoComposition) {
  if (videoComposition == nullptr) return {};
  PlistDictionary_t d;
  d["frameDuration"] = kmd::Dict(DictionaryWithCMTime(videoComposition->frameDuration));
  d["renderSize"] = kmd::Dict(DictionaryWithCGSize(videoComposition->renderSize));
  d["instructions"] = PlistValue_t::Array(ArrayWithVideoCompositionInstructions(videoComposition->instructions));
  return d;
}

PlistArray_t ArrayWithVideoCompositionInstructions(const std::vector<av::VideoCompositionInstruction_t>& instructions) {
  PlistArray_t array;
  for (const av::VideoCompositionInstruction_t& instruction : instructions) {
    PlistDictionary_t d;
    d["timeRange"] = kmd::Dict(DictionaryWithCMTimeRange(instruction.timeRange));
    d["layerInstructions"] =
        PlistValue_t::Array(ArrayWithVideoCompositionLayerInstructions(instruction.layerInstructions));
    array.push_back(kmd::Dict(std::move(d)));
  }
  return array;
}

PlistArray_t ArrayWithVideoCompositionLayerInstructions(
    const std::vector<av::VideoCompositionLayerInstruction_t>& layerInstructions) {
  PlistArray_t array;
  for (const av::VideoCompositionLayerInstruction_t& layer : layerInstructions) {
    array.push_back(kmd::Dict(DictionaryWithAVVideoCompositionLayerInstruction(&layer)));
  }
  return array;
}

PlistDictionary_t DictionaryWithAVVideoCompositionLayerInstruction(
    const av::VideoCompositionLayerInstruction_t* layerInstruction) {
  PlistDictionary_t d;
  d["trackID"] = PlistValue_t::Integer(layerInstruction ? layerInstruction->trackID() : 0);
  if (layerInstruction == nullptr) return d;
  // The opacity ramp in effect at time zero: one whose range holds it, or one of no
  // duration set there.
  for (const av::OpacityRamp_t& ramp : layerInstruction->opacityRamps()) {
    const bool coversZero = av::ContainsTime(ramp.timeRange, av::gcTimeZero) ||
                            (ramp.timeRange.IsEmpty() && av::Compare(ramp.timeRange.start, av::gcTimeZero) == 0);
    if (!coversZero) continue;
    d["Start Opacity"] = kmd::Real(ramp.start);
    d["End Opacity"] = kmd::Real(ramp.end);
    d["Time Range"] = kmd::Dict(DictionaryWithCMTimeRange(ramp.timeRange));
    break;
  }
  return d;
}

PlistDictionary_t DictionaryWithAudioMix(const av::AudioMix_t* audioMix) {
  if (audioMix == nullptr) return {};
  PlistDictionary_t d;
  if (!audioMix->inputParameters.empty()) {
    PlistArray_t parameters;
    for (const auto& input : audioMix->inputParameters) {
      PlistDictionary_t entry;
      entry["trackID"] = PlistValue_t::Integer(input ? input->trackID() : 0);
      parameters.push_back(kmd::Dict(std::move(entry)));
    }
    d["inputParameters"] = PlistValue_t::Array(std::move(parameters));
  }
  return d;
}

PlistDictionary_t DictionaryWithAVAssetWriterInput(const AssetWriterInputInfo_t* input) {
  if (input == nullptr) return {};
  PlistDictionary_t d;
  if (!input->mediaType.empty()) d["mediaType"] = PlistValue_t::String(input->mediaType);
  if (input->naturalSize) d["naturalSize"] = kmd::Dict(DictionaryWithCGSize(*input->naturalSize));
  if (input->outputSettings) d["outputSettings"] = kmd::Dict(*input->outputSettings);
  return d;
}

PlistDictionary_t DictionaryWithAVAssetReaderVideoCompositionOutput(
    const AssetReaderVideoCompositionOutputInfo_t* output) {
  if (output == nullptr) return {};
  PlistDictionary_t d;
  if (!output->mediaType.empty()) d["mediaType"] = PlistValue_t::String(output->mediaType);
  d["videoComposition"] = kmd::Dict(DictionaryWithVideoComposition(output->videoComposition));
  if (output->videoSettings) d["videoSettings"] = kmd::Dict(*output->videoSettings);
  d["videoTracks"] = PlistValue_t::Array(ArrayWithAVAssetTracks(output->videoTracks));
  return d;
}

PlistDictionary_t DictionaryWithAVAssetReaderAudioMixOutput(const AssetReaderAudioMixOutputInfo_t* output) {
  if (output == nullptr) return {};
  PlistDictionary_t d;
  if (!output->mediaType.empty()) d["mediaType"] = PlistValue_t::String(output->mediaType);
  if (output->audioMix) d["audioMix"] = kmd::Dict(DictionaryWithAudioMix(output->audioMix));
  if (output->audioSettings) d["audioSettings"] = kmd::Dict(*output->audioSettings);
  if (!output->audioTimePitchAlgorithm.empty()) {
    d["audioTimePitchAlgorithm"] = PlistValue_t::String(output->audioTimePitchAlgorithm);
  }
  d["audioTracks"] = PlistValue_t::Array(ArrayWithAVAssetTracks(output->audioTracks));
  return d;
}

PlistDictionary_t DictionaryWithAVAssetReader(const AssetReaderInfo_t* reader) {
  if (reader == nullptr) return {};
  PlistDictionary_t d;
  if (!std::holds_alternative<std::monostate>(reader->asset)) {
    d["asset"] = kmd::Dict(std::visit(
        [](const auto& asset) -> PlistDictionary_t {
          if constexpr (std::is_same_v<std::decay_t<decltype(asset)>, std::monostate>) {
            return {};
          } else {
            return DictionaryWithAVAsset(asset);
          }
        },
        reader->asset));
  }
  if (reader->error) d["error"] = PlistValue_t::String(*reader->error);
  // Outputs of one kind share a key: the last one stays.
  for (const AssetReaderOutputInfo_t& output : reader->outputs) {
    if (const auto* mix = std::get_if<AssetReaderAudioMixOutputInfo_t>(&output)) {
      d["audioMixOutput"] = kmd::Dict(DictionaryWithAVAssetReaderAudioMixOutput(mix));
    } else if (const auto* video = std::get_if<AssetReaderVideoCompositionOutputInfo_t>(&output)) {
      d["videoCompositionOutput"] = kmd::Dict(DictionaryWithAVAssetReaderVideoCompositionOutput(video));
    }
  }
  if (reader->status != 0) d["status"] = PlistValue_t::String(kmd::StatusWord(reader->status, "Reading"));
  d["timeRange"] = kmd::Dict(DictionaryWithCMTimeRange(reader->timeRange));
  return d;
}

PlistDictionary_t DictionaryWithAVAssetWriter(const AssetWriterInfo_t* writer) {
  if (writer == nullptr) return {};
  PlistDictionary_t d;
  if (writer->availableMediaTypes) d["availableMediaTypes"] = kmd::StringArray(*writer->availableMediaTypes);
  if (writer->error) d["error"] = PlistValue_t::String(*writer->error);
  // Inputs of one media type share a key: the last one stays.
  for (const AssetWriterInputInfo_t& input : writer->inputs) {
    std::string key;
    if (input.mediaType == av::gcMediaTypeAudio) {
      key = "audioWriterInput";
    } else if (input.mediaType == av::gcMediaTypeVideo) {
      key = "videoWriterInput";
    } else {
      key = input.mediaType + "WriterInput";
    }
    d[key] = kmd::Dict(DictionaryWithAVAssetWriterInput(&input));
  }
  d["movieFragmentInterval"] = kmd::Dict(DictionaryWithCMTime(writer->movieFragmentInterval));
  d["movieTimeScale"] = PlistValue_t::Integer(writer->movieTimeScale);
  if (!writer->outputFileType.empty()) d["outputFileType"] = PlistValue_t::String(writer->outputFileType);
  if (!writer->outputPath.empty()) d["outputURL"] = PlistValue_t::String(writer->outputPath);
  d["shouldOptimizeForNetworkUse"] = PlistValue_t::Boolean(writer->shouldOptimizeForNetworkUse);
  d["status"] = PlistValue_t::String(kmd::StatusWord(writer->status, "Writing"));
  return d;
}

std::string DescriptionText(const PlistValue_t& value) {
  std::string text;
  kmd::AppendDescription(value, 0, text);
  return text;
}

}  // namespace kav
