// Description dictionaries of media objects for the debug and export logs: times, ranges,
// movies and their tracks, compositions, video compositions, audio mixes, and the reader and
// writer of a movie export. Every call gives a new dictionary; a missing object gives an
// empty one, and values that an object does not have leave their keys out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CG_Geometry.h"
#include "FND_PropertyList.h"

namespace av {
class Asset_t;
struct AssetTrack_t;
class MutableComposition_t;
class MutableCompositionTrack_t;
struct VideoComposition_t;
struct VideoCompositionInstruction_t;
class VideoCompositionLayerInstruction_t;
struct AudioMix_t;
}  // namespace av

namespace kav {

// A movie's track or a composition's track.
using AssetTrackRef_t = std::variant<const av::AssetTrack_t*, const av::MutableCompositionTrack_t*>;
// A movie, a composition, or nothing.
using AssetRef_t = std::variant<std::monostate, const av::Asset_t*, const av::MutableComposition_t*>;

// What an export's writer input is described by.
struct AssetWriterInputInfo_t {
  std::string mediaType;  // "vide", "soun", "text", ...; empty when not set
  std::optional<cg::Size_t> naturalSize;  // when the input has one
  std::optional<fnd::PlistDictionary_t> outputSettings;
};

// What an export's writer is described by.
struct AssetWriterInfo_t {
  std::optional<std::vector<std::string>> availableMediaTypes;
  std::optional<std::string> error;  // the error's text
  std::vector<AssetWriterInputInfo_t> inputs;
  av::Time_t movieFragmentInterval = av::gcTimeInvalid;
  int32_t movieTimeScale = 0;
  std::string outputFileType;  // empty when not set
  std::string outputPath;      // UTF-8; empty when not set
  bool shouldOptimizeForNetworkUse = false;
  // 0 unknown (not started), 1 writing, 2 completed, 3 failed, 4 cancelled.
  int64_t status = 0;
};

// An export reader's output of the composition's pictures.
struct AssetReaderVideoCompositionOutputInfo_t {
  std::string mediaType;  // empty when not set
  const av::VideoComposition_t* videoComposition = nullptr;
  std::optional<fnd::PlistDictionary_t> videoSettings;
  std::vector<AssetTrackRef_t> videoTracks;
};

// An export reader's output of the composition's mixed sound.
struct AssetReaderAudioMixOutputInfo_t {
  std::string mediaType;  // empty when not set
  const av::AudioMix_t* audioMix = nullptr;
  std::optional<fnd::PlistDictionary_t> audioSettings;
  std::string audioTimePitchAlgorithm;  // empty when not set
  std::vector<AssetTrackRef_t> audioTracks;
};

// An output of another kind; such outputs are not described.
struct AssetReaderOtherOutputInfo_t {
  std::string mediaType;
};

using AssetReaderOutputInfo_t = std::variant<AssetReaderVideoCompositionOutputInfo_t, AssetReaderAudioMixOutputInfo_t,
                                             AssetReaderOtherOutputInfo_t>;

// What an export's reader is described by.
struct AssetReaderInfo_t {
  AssetRef_t asset;
  std::optional<std::string> error;  // the error's text
  std::vector<AssetReaderOutputInfo_t> outputs;
  av::TimeRange_t timeRange = av::gcTimeRangeInvalid;
  // 0 not started, 1 reading, 2 completed, 3 failed, 4 cancelled.
  int64_t status = 0;
};

// "value", "timescale", and "TimeSeconds" when the time is a number of seconds.
fnd::PlistDictionary_t DictionaryWithCMTime(av::Time_t time);
// "start", "duration", "endTime".
fnd::PlistDictionary_t DictionaryWithCMTimeRange(av::TimeRange_t range);
// "source", "target".
fnd::PlistDictionary_t DictionaryWithCMTimeMapping(const av::TimeMapping_t& mapping);
// "width", "height".
fnd::PlistDictionary_t DictionaryWithCGSize(cg::Size_t size);

fnd::PlistDictionary_t DictionaryWithAVAsset(const av::Asset_t* asset);
fnd::PlistDictionary_t DictionaryWithAVAsset(const av::MutableComposition_t* composition);
fnd::PlistDictionary_t DictionaryWithAVAssetTrack(const av::AssetTrack_t* track);
fnd::PlistDictionary_t DictionaryWithAVAssetTrack(const av::MutableCompositionTrack_t* track);
fnd::PlistArray_t ArrayWithAVAssetTracks(const std::vector<AssetTrackRef_t>& tracks);

fnd::PlistDictionary_t DictionaryWithVideoComposition(const av::VideoComposition_t* videoComposition);
fnd::PlistArray_t ArrayWithVideoCompositionInstructions(
    const std::vector<av::VideoCompositionInstruction_t>& instructions);
fnd::PlistArray_t ArrayWithVideoCompositionLayerInstructions(
    const std::vector<av::VideoCompositionLayerInstruction_t>& layerInstructions);
// Always holds "trackID" (0 without a layer instruction).
fnd::PlistDictionary_t DictionaryWithAVVideoCompositionLayerInstruction(
    const av::VideoCompositionLayerInstruction_t* layerInstruction);
fnd::PlistDictionary_t DictionaryWithAudioMix(const av::AudioMix_t* audioMix);

fnd::PlistDictionary_t DictionaryWithAVAssetReader(const AssetReaderInfo_t* reader);
fnd::PlistDictionary_t DictionaryWithAVAssetReaderVideoCompositionOutput(
    const AssetReaderVideoCompositionOutputInfo_t* output);
fnd::PlistDictionary_t DictionaryWithAVAssetReaderAudioMixOutput(const AssetReaderAudioMixOutputInfo_t* output);
fnd::PlistDictionary_t DictionaryWithAVAssetWriter(const AssetWriterInfo_t* writer);
fnd::PlistDictionary_t DictionaryWithAVAssetWriterInput(const AssetWriterInputInfo_t* input);

// The value as the logs write it: dictionaries in braces with "key = value;" lines in key
// order, arrays in parentheses, texts quoted when they hold more than letters, digits, "_"
// and ".".
std::string DescriptionText(const fnd::PlistValue_t& value);

}  // namespace kav
