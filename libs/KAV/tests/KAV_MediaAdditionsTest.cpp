// The movie helpers of the camera library: the first-picture search, pictures at a time,
// metadata values, the track text, the compatible-track rule with the track insert, and
// the description dictionaries of the logs. Movies are made by ffmpeg in the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "KAV_AssetAdditions.h"
#include "KAV_CompositionAdditions.h"
#include "KAV_MediaDescriptions.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace kav_media_additions_test {

using av::Time_t;
using av::TimeRange_t;
using fnd::PlistDictionary_t;
using fnd::PlistValue_t;

// Builds a time as value over timescale in seconds, so T(120, 600) is 0.2 s and T(1, 10) is 0.1 s.
Time_t T(int64_t value, int32_t timescale) { return Time_t::Make(value, timescale); }

// The movies of these tests, made once per program: black pictures (dark but decodable) at
// 29.97 frames per second, 0.3 s long.
class Movies_t {
 public:
  static Movies_t& Get() {
    // The movies are made on the first call, not at program start, so a test that needs no movie
    // doesn't wait for ffmpeg. If the constructor throws, the static stays unmade and the next
    // call tries again.
    static Movies_t movies;
    return movies;
  }
  // The constructor already calls this through Make, which works because mFolder is set up in the
  // initializer list before the body runs.
  std::string Path(const std::string& name) const { return mFolder.Path().string() + "/" + name; }

 private:
  Movies_t() : mFolder("kav_media_") {
    // The metadata tests read both values back. The creation time is 1622888430 in seconds since
    // 1970, the number expected further down. The second movie gets no metadata, only another
    // size.
    Make("1080.mp4", "1920x1080", {"-metadata", "title=Ride", "-metadata", "creation_time=2021-06-05T10:20:30Z"});
    Make("720.mp4", "1280x720", {});
  }
  void Make(const std::string& name, const std::string& size, const std::vector<std::string>& extra) {
    // At 30000/1001 frames per second a frame lasts about 0.033 s, so 0.3 s gives about nine
    // frames. This is why the duration check below allows 0.04 s.
    std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                        "color=black:size=" + size + ":rate=30000/1001:duration=0.3",
                                        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    // ffmpeg applies output options to the next output file named, so the extra options must come
    // before the path.
    command.insert(command.end(), extra.begin(), extra.end());
    command.push_back(Path(name));
    // A failed run throws, so a missing ffmpeg or encoder shows up as a failure of the test that
    // asked for the movie, not as odd results later.
    if (tlx::test::Spawn(command) != 0) throw std::runtime_error("ffmpeg could not make " + name);
  }
  tlx::test::TempFolder_t mFolder;
};

// Gives a new asset object at each call, though the file behind it is made just once, so tests
// share the file and not the asset.
std::shared_ptr<av::Asset_t> Movie(const std::string& name) {
  return std::make_shared<av::Asset_t>(Movies_t::Get().Path(name));
}

// The asset must have a video track, as the pointer is dereferenced without a check. The result is
// a reference to the library's own track object, and some tests compare its address, so don't turn
// it into a copy. Callers keep the asset alive while they use it.
const av::AssetTrack_t& Video(const av::Asset_t& asset) {
  return *kav::FirstTrackOfMediaType(asset, av::MediaType_t::video);
}

// The first-picture search asks at the start and every 0.05 s before the end, and answers
// the actual time of the first picture with a size.
TEST(KavMediaAdditions, FirstImageSearchAsksEveryTwentiethOfASecond) {
  // One search: the range given, which ask succeeds, the times that must be asked for in order,
  // and the answer.
  struct Case {
    const char* label;
    TimeRange_t range;
    int pictureAtAsk;  // the ask (from 1) that yields a picture; 0: none does
    std::vector<double> asked;
    std::optional<double> result;  // the answer's seconds; nothing: the invalid time
  };
  // With 0.2 s the asks are 0, 0.05, 0.10 and 0.15; 0.20 is the end itself and is not asked. The
  // open-ended and invalid ranges have a picture ready at ask 1, so an empty list of asks shows
  // that they are turned down before the search starts, not that it found nothing.
  const std::vector<Case> cases = {
      {"0.2 s without a picture", TimeRange_t::Make(T(0, 600), T(120, 600)), 0, {0, 0.05, 0.10, 0.15}, std::nullopt},
      {"zero range", TimeRange_t::Make(T(0, 600), T(0, 600)), 0, {}, std::nullopt},
      {"picture at the third ask", TimeRange_t::Make(T(600, 600), T(600, 600)), 3, {1.0, 1.05, 1.10}, 1.08},
      {"end at timescale 1 still ends", TimeRange_t::Make(T(0, 1), T(1, 1)), 0,
       {0, .05, .1, .15, .2, .25, .3, .35, .4, .45, .5, .55, .6, .65, .7, .75, .8, .85, .9, .95}, std::nullopt},
      {"open-ended range", TimeRange_t::Make(T(0, 600), av::gcTimePositiveInfinity), 1, {}, std::nullopt},
      {"invalid range", av::gcTimeRangeInvalid, 1, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<Time_t> asked;
    const Time_t found = kav::TimeOfFirstImageForTimeRange(
        [&](Time_t requested, Time_t* actual) {
          // Recorded before the comparison below, so the size is the number of the current ask,
          // counted from 1.
          asked.push_back(requested);
          *actual = Time_t::MakeWithSeconds(av::GetSeconds(requested) - 0.02, 600);
          // A default image has no size and counts as no picture, so the search goes on.
          return static_cast<int>(asked.size()) == c.pictureAtAsk ? cg::Image_t(4, 2) : cg::Image_t();
        },
        c.range);
    // Must stop the test on a mismatch, because the loop below indexes the expected list with the
    // positions of the recorded one.
    ASSERT_EQ(asked.size(), c.asked.size()) << c.label;
    for (std::size_t i = 0; i < asked.size(); ++i) {
      // Compares times by value, so the search may use another timescale. One step of 0.05 s is
      // exactly 30/600, which adds no rounding to the expected times.
      EXPECT_EQ(av::Compare(asked[i], Time_t::MakeWithSeconds(c.asked[i], 600)), 0) << c.label << " ask " << i;
    }
    if (c.result) {
      EXPECT_NEAR(av::GetSeconds(found), *c.result, 1e-9) << c.label;
    } else {
      EXPECT_FALSE(found.IsValid()) << c.label;
    }
  }
}

// On a real movie: a black picture counts; the first video track's end gives no picture.
TEST(KavMediaAdditions, PicturesOfAMovie) {
  const auto asset = Movie("1080.mp4");
  const av::AssetTrack_t& video = Video(*asset);
  // This form takes the asset itself in place of a picture callback and searches its whole time
  // range.
  const Time_t first = kav::TimeOfFirstImageForTimeRange(*asset, kav::AssetTimeRange(*asset));
  ASSERT_TRUE(first.IsNumeric());
  EXPECT_EQ(av::Compare(first, av::gcTimeZero), 0);

  const auto atStart = kav::FrameImageAtTime(*asset, video.timeRange.start);
  ASSERT_TRUE(atStart);
  EXPECT_EQ(atStart->Width(), 1920);
  EXPECT_EQ(atStart->Height(), 1080);
  const Time_t end = av::GetEnd(video.timeRange);
  // The range is half open: 1/600 s before the end still shows the last frame, while the end
  // itself and a time before zero give nothing.
  EXPECT_TRUE(kav::FrameImageAtTime(*asset, av::Subtract(end, T(1, 600))));
  EXPECT_FALSE(kav::FrameImageAtTime(*asset, end));
  EXPECT_FALSE(kav::FrameImageAtTime(*asset, T(-1, 600)));

  // The composition's picture as its video composition renders it.
  av::MutableComposition_t composition;
  std::wstring error;
  // The whole video track goes in at zero, so times in the composition match those of the movie.
  auto* track = kav::InsertTrack(composition, *asset, video, video.timeRange, av::gcTimeZero, {}, &error);
  ASSERT_TRUE(track) << error;
  av::VideoComposition_t render;
  render.renderSize = cg::Size_t{320, 180};
  av::VideoCompositionInstruction_t instruction;
  // The instruction covers the whole track, so the picture asked for at 0.1 s falls inside it.
  instruction.timeRange = track->timeRange();
  // The layer is tied to the composition's track by the ID of the inserted track, not by that of
  // the movie's track.
  instruction.layerInstructions.emplace_back(track->trackID());
  render.instructions.push_back(instruction);
  const auto rendered = kav::FrameImageAtTime(composition, render, T(1, 10));
  ASSERT_TRUE(rendered);
  // The width is that of the render size, not the 1920 of the source frame.
  EXPECT_EQ(rendered->Width(), 320);
}

TEST(KavMediaAdditions, MetadataValuesAndTrackText) {
  const auto asset = Movie("1080.mp4");
  const std::string common = av::gcMetadataKeySpaceCommon;
  EXPECT_EQ(kav::StringValueForTrackMetadataKey(*asset, av::gcMetadataCommonKeyTitle, common, L"clip"), L"Ride");
  // The movie has no artist, so the caller's default comes back.
  EXPECT_EQ(kav::StringValueForTrackMetadataKey(*asset, av::gcMetadataCommonKeyArtist, common, L"nobody"), L"nobody");
  // The title exists, but in the common key space; the same key asked for in another space doesn't
  // match and gives the default.
  EXPECT_EQ(kav::StringValueForTrackMetadataKey(*asset, av::gcMetadataCommonKeyTitle, "other", L"clip"), L"clip");
  EXPECT_EQ(kav::DateValueForTrackMetadataKey(*asset, av::gcMetadataCommonKeyCreationDate, common, std::nullopt),
            std::optional<double>(1622888430));
  // The title "Ride" is present but can't be read as a date, so the default of 7.0 comes back.
  EXPECT_EQ(kav::DateValueForTrackMetadataKey(*asset, av::gcMetadataCommonKeyTitle, common, 7.0),
            std::optional<double>(7.0));
  EXPECT_NEAR(kav::DurationInSeconds(*asset), 0.3, 0.04);

  const av::AssetTrack_t& video = Video(*asset);
  const std::string text = kav::TrackDescription(*asset);
  // The timescale is chosen by ffmpeg when it writes the file, so the expected text takes it from
  // the track and not from a constant.
  const int ts = video.timeRange.duration.timescale;
  char head[128];
  // The expected head uses %f, six decimals, so the library text must print the duration in the
  // same form.
  std::snprintf(head, sizeof head, "trackID = %d, mediaType = vide, duration = %f\n  segment count: 1\n",
                video.trackID, av::GetSeconds(video.timeRange.duration));
  // Searching backwards from position 0 can match only there, so this checks that the text starts
  // with the head. The checks of log text below use the same form.
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  const std::string segment = "    Not Empty; source timerange start: 0.000000 (v/ts: 0/" + std::to_string(ts) + ")";
  EXPECT_NE(text.find(segment + ", duration: "), std::string::npos)
      << text;
  EXPECT_NE(text.find("; target timerange start: 0.000000"), std::string::npos) << text;

  // A range inside the picture track is covered; one past its end is not.
  EXPECT_EQ(kav::TracksContainingTimeRange(*asset, TimeRange_t::Make(T(1, 10), T(1, 10))),
            std::vector<const av::AssetTrack_t*>{&video});
  // This range runs from 0.1 to 1.1 s while the track ends near 0.3 s, so a partial overlap is not
  // enough.
  EXPECT_TRUE(kav::TracksContainingTimeRange(*asset, TimeRange_t::Make(T(1, 10), T(1, 1))).empty());
}

// The compatible-track rule: the composition's own choice unless excluded, then a track of
// the same size and rate that is not excluded, else none, and the insert makes a track.
TEST(KavMediaAdditions, CompatibleTrackRuleAndInsert) {
  const auto big = Movie("1080.mp4");
  const auto small = Movie("720.mp4");
  const av::AssetTrack_t& bigVideo = Video(*big);
  const av::AssetTrack_t& smallVideo = Video(*small);
  const TimeRange_t range = TimeRange_t::Make(av::gcTimeZero, T(1, 10));
  av::MutableComposition_t composition;
  std::wstring error;
  // With no tracks in the composition yet, the insert has to make the first one.
  auto* first = kav::InsertTrack(composition, *big, bigVideo, range, av::gcTimeZero, {}, &error);
  ASSERT_TRUE(first) << error;
  // Excluding the own choice (the first track) with no other track gives a new one.
  auto* second = kav::InsertTrack(composition, *big, bigVideo, range, T(1, 10), {first}, &error);
  ASSERT_TRUE(second) << error;
  EXPECT_NE(second, first);
  EXPECT_EQ(composition.tracks().size(), 2u);

  // Both tracks now have the source's size and rate, and the first is still preferred while it is
  // not excluded.
  EXPECT_EQ(kav::MutableTrackCompatibleWithTrack(composition, &bigVideo, {}), first);
  EXPECT_EQ(kav::MutableTrackCompatibleWithTrack(composition, &bigVideo, {first}), second);
  // With both excluded the rule answers null and adds nothing itself; making a new track is left
  // to InsertTrack.
  EXPECT_EQ(kav::MutableTrackCompatibleWithTrack(composition, &bigVideo, {first, second}), nullptr);

  // An empty track is the own choice of a 1280x720 source; excluded, no track of its size
  // and rate is left, and the insert adds a track.
  auto* empty = composition.addMutableTrackWithMediaType(av::MediaType_t::video);
  EXPECT_EQ(kav::MutableTrackCompatibleWithTrack(composition, &smallVideo, {}), empty);
  // The two tracks left are 1920x1080, so neither fits the 1280x720 source.
  EXPECT_EQ(kav::MutableTrackCompatibleWithTrack(composition, &smallVideo, {empty}), nullptr);
  auto* fourth = kav::InsertTrack(composition, *small, smallVideo, range, av::gcTimeZero, {empty}, &error);
  ASSERT_TRUE(fourth) << error;
  // Four tracks: the two large ones, the empty one and the one just added.
  EXPECT_EQ(composition.tracks().size(), 4u);
  EXPECT_NE(fourth, empty);
  // The new track takes its natural size from the source track.
  EXPECT_EQ(fourth->naturalSize().width, 1280);

  // The capture surrounds just the null call, and the text is compared whole, so an extra line on
  // the error stream fails the test too.
  testing::internal::CaptureStderr();
  EXPECT_EQ(kav::MutableTrackCompatibleWithTrack(composition, nullptr, {}), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Log: We shouldn't be passing a nil aModelTrack into mutableTrackCompatibleWithTrack\n");
}

// A failed insert is logged with the descriptions, gives null (also without an error
// out-parameter), and leaves no track behind.
TEST(KavMediaAdditions, FailedInsertIsLoggedAndUndone) {
  const auto big = Movie("1080.mp4");
  const av::AssetTrack_t& video = Video(*big);
  av::MutableComposition_t composition;
  // Runs the same failure twice, first with no place for the error text and then with one. The
  // string made here is handed to the unique_ptr at the top of the loop body, so a failing check
  // doesn't leak it.
  for (std::wstring* error : {static_cast<std::wstring*>(nullptr), new std::wstring()}) {
    std::unique_ptr<std::wstring> owned(error);
    testing::internal::CaptureStderr();
    // The invalid source range is what makes the insert fail; the track and the target time are
    // good.
    EXPECT_EQ(kav::InsertTrack(composition, *big, video, av::gcTimeRangeInvalid, av::gcTimeZero, {}, error), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("Log: AVMutableComposition.insertTimeRange error: ", 0), 0u) << log;
    EXPECT_NE(log.find("\ntrack inserting into: {\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\ntrack being inserted: {\n"), std::string::npos) << log;
    EXPECT_NE(log.find("mediaType = vide;"), std::string::npos) << log;
    EXPECT_NE(log.find("\ninsertTimeRange: {\n"), std::string::npos) << log;
    // Pins the exact layout of a logged time: keys in sorted order with capitals first, four
    // spaces of indent, one entry per line, and the closing brace followed by a newline.
    EXPECT_NE(log.find("\natTime: {\n    TimeSeconds = 0;\n    timescale = 1;\n    value = 0;\n}\n"), std::string::npos)
        << log;
    if (error) {
      EXPECT_FALSE(error->empty());
    }
    // Checked in both rounds, so the second one is known to start from an empty composition.
    EXPECT_TRUE(composition.tracks().empty());
  }
}

// The value at a path of keys and array indexes ("tracks/0/mediaType"), written as the logs
// write it; nothing when a step is missing.
std::optional<std::string> At(const PlistDictionary_t& dictionary, const std::string& path) {
  PlistValue_t value = PlistValue_t::Dictionary(dictionary);
  std::size_t from = 0;
  // Less-or-equal lets the loop end by stepping past the end. For "tracks/0", of length 8, the
  // first slash is at 6 and from becomes 7; then no slash is found, the step is "0", from becomes
  // 9 and the loop stops.
  while (from <= path.size()) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string step = path.substr(from, slash - from);
    if (const PlistDictionary_t* d = value.GetDictionary()) {
      const auto found = d->find(step);
      if (found == d->end()) return std::nullopt;
      // The new value is built before the old one is replaced, which matters because the found
      // entry lies inside the old value.
      value = PlistValue_t(found->second);
    } else if (const fnd::PlistArray_t* a = value.GetArray()) {
      // A step into an array must be a number; std::stoul throws on other text, so a mistyped path
      // fails loudly and isn't taken for an absent key.
      const std::size_t index = std::stoul(step);
      // An index past the end counts as absent. The "tracks/1" case uses this to show that the
      // movie has a single track.
      if (index >= a->size()) return std::nullopt;
      value = PlistValue_t((*a)[index]);
    } else {
      // Steps remain but the value is neither dictionary nor array, so the path leads nowhere.
      return std::nullopt;
    }
    from = slash + 1;
  }
  // Uses the text form of the logs, so a plain word stays bare while a text with spaces or slashes
  // comes back in quotes, and an empty array reads "()".
  return kav::DescriptionText(value);
}

TEST(KavMediaAdditions, DescriptionDictionaries) {
  const auto asset = Movie("1080.mp4");
  const av::AssetTrack_t& video = Video(*asset);
  av::MutableComposition_t composition;
  std::wstring error;
  // Puts 0.1 s of video at 0.1 s, which leaves a gap before it. The track therefore has an empty
  // segment 0 from 0 to 0.1 s, the video as segment 1, and ends at 0.2 s.
  auto* track = kav::InsertTrack(composition, *asset, video, TimeRange_t::Make(av::gcTimeZero, T(1, 10)), T(1, 10),
                                 {}, &error);
  ASSERT_TRUE(track) << error;

  av::VideoComposition_t videoComposition;
  videoComposition.renderSize = cg::Size_t{640, 360};
  av::VideoCompositionInstruction_t instruction;
  instruction.timeRange = TimeRange_t::Make(av::gcTimeZero, T(1, 5));
  av::VideoCompositionLayerInstruction_t fading(track->trackID());
  fading.setOpacityRamp(1.0f, 0.0f, TimeRange_t::Make(av::gcTimeZero, T(1, 5)));
  av::VideoCompositionLayerInstruction_t late(9);
  // This ramp starts at 0.2 s, just where the instruction ends, and its description is expected to
  // hold no start opacity. Track 9 is not in the composition; the ID is still written as given.
  late.setOpacityRamp(0.0f, 1.0f, TimeRange_t::Make(T(1, 5), T(1, 5)));
  instruction.layerInstructions = {fading, late};
  videoComposition.instructions.push_back(instruction);

  av::AudioMix_t mix;
  mix.inputParameters.push_back(std::make_shared<av::AudioMixInputParameters_t>(3));
  const av::AudioMix_t silentMix;

  kav::AssetReaderInfo_t idle;
  kav::AssetReaderInfo_t reading;
  // Statuses are given as numbers and described as words: the cases expect 1 as Reading and 4 as
  // Cancelled for a reader, while 7 has no word and is written as the number.
  reading.status = 1;
  // Holds the address of a local, so the composition has to outlive the description calls below.
  reading.asset = &composition;
  reading.error = "The file broke off";
  kav::AssetReaderVideoCompositionOutputInfo_t pictures;
  pictures.videoTracks = {track};
  kav::AssetReaderAudioMixOutputInfo_t sound;
  sound.mediaType = av::gcMediaTypeAudio;
  sound.audioMix = &mix;
  // A copy of the first sound output that differs in the pitch algorithm. Both are described under
  // the same key, and the case expecting "Spectral" shows that the later output wins.
  kav::AssetReaderAudioMixOutputInfo_t laterSound = sound;
  laterSound.audioTimePitchAlgorithm = "Spectral";
  reading.outputs = {pictures, sound, laterSound, kav::AssetReaderOtherOutputInfo_t{"meta"}};
  kav::AssetReaderInfo_t odd;
  odd.status = 7;
  kav::AssetReaderInfo_t cancelled;
  cancelled.status = 4;

  kav::AssetWriterInfo_t fresh;
  kav::AssetWriterInfo_t writing;
  writing.status = 1;
  writing.outputPath = "/tmp/movie.mp4";
  writing.outputFileType = "public.mpeg-4";
  writing.movieTimeScale = 600;
  writing.availableMediaTypes = std::vector<std::string>{"vide", "soun"};
  // Two video inputs share one key as well: the expected width of 1920 belongs to the second,
  // which replaces the 1280 of the first.
  writing.inputs = {{av::gcMediaTypeVideo, cg::Size_t{1280, 720}, std::nullopt},
                    {av::gcMediaTypeVideo, cg::Size_t{1920, 1080},
                     PlistDictionary_t{{"AVVideoCodecKey", PlistValue_t::String("avc1")}}},
                    {av::gcMediaTypeAudio, std::nullopt, std::nullopt},
                    {av::gcMediaTypeText, std::nullopt, std::nullopt}};
  kav::AssetWriterInfo_t failed;
  failed.status = 3;

  // The descriptions are built once under names that the cases refer to. Lookups use at(), so a
  // misspelt name throws and does not pass as an empty dictionary.
  const std::map<std::string, PlistDictionary_t> dictionaries = {
      {"invalid", kav::DictionaryWithCMTime(av::gcTimeInvalid)},
      {"time", kav::DictionaryWithCMTime(T(900, 600))},
      {"indefinite", kav::DictionaryWithCMTime(av::gcTimeIndefinite)},
      {"range", kav::DictionaryWithCMTimeRange(TimeRange_t::Make(T(300, 600), T(1, 1)))},
      {"mapping", kav::DictionaryWithCMTimeMapping(
                      {TimeRange_t::Make(T(1, 1), T(2, 1)), TimeRange_t::Make(T(3, 1), T(2, 1))})},
      {"size", kav::DictionaryWithCGSize(cg::Size_t{1920.5, 1080})},
      {"asset", kav::DictionaryWithAVAsset(asset.get())},
      {"no asset", kav::DictionaryWithAVAsset(static_cast<const av::Asset_t*>(nullptr))},
      {"composition", kav::DictionaryWithAVAsset(&composition)},
      {"no track", kav::DictionaryWithAVAssetTrack(static_cast<const av::AssetTrack_t*>(nullptr))},
      {"video composition", kav::DictionaryWithVideoComposition(&videoComposition)},
      {"no layer", kav::DictionaryWithAVVideoCompositionLayerInstruction(nullptr)},
      {"mix", kav::DictionaryWithAudioMix(&mix)},
      {"silent mix", kav::DictionaryWithAudioMix(&silentMix)},
      {"idle reader", kav::DictionaryWithAVAssetReader(&idle)},
      {"reading", kav::DictionaryWithAVAssetReader(&reading)},
      {"odd reader", kav::DictionaryWithAVAssetReader(&odd)},
      {"cancelled reader", kav::DictionaryWithAVAssetReader(&cancelled)},
      {"fresh writer", kav::DictionaryWithAVAssetWriter(&fresh)},
      {"writing", kav::DictionaryWithAVAssetWriter(&writing)},
      {"failed writer", kav::DictionaryWithAVAssetWriter(&failed)},
  };
  // Stands for a key that is left out, so that absence can be compared like a value. It must
  // differ from any text a description could really give.
  const std::string none = "<absent>";
  struct Case {
    const char* dictionary;
    const char* path;
    std::string expected;  // `none`: the key is left out
  };
  const int ts = video.timeRange.duration.timescale;
  // The end times are sums worked out by the library: 300/600 plus 1/1 is expected as 900/600, in
  // the finer timescale, which is 1.5 s; the mapping's target from 3 s for 2 s ends at 5. For an
  // invalid or indefinite time the seconds are left out, though the invalid one still has its
  // value and timescale as 0.
  const std::vector<Case> cases = {
      {"invalid", "value", "0"},
      {"invalid", "timescale", "0"},
      {"invalid", "TimeSeconds", none},
      {"indefinite", "TimeSeconds", none},
      {"time", "TimeSeconds", "1.5"},
      {"time", "timescale", "600"},
      {"range", "start/value", "300"},
      {"range", "duration/timescale", "1"},
      {"range", "endTime/value", "900"},
      {"range", "endTime/timescale", "600"},
      {"range", "endTime/TimeSeconds", "1.5"},
      {"mapping", "source/start/value", "1"},
      {"mapping", "target/endTime/value", "5"},
      {"size", "width", "1920.5"},
      {"size", "height", "1080"},
      {"asset", "creationDate", "1622888430"},
      {"asset", "providesPreciseDurationAndTiming", "1"},
      {"asset", "timeRange/start/value", "0"},
      {"asset", "tracks/0/trackID", std::to_string(video.trackID)},
      {"asset", "tracks/0/mediaType", "vide"},
      {"asset", "tracks/0/naturalSize/width", "1920"},
      {"asset", "tracks/0/naturalTimeScale", std::to_string(ts)},
      {"asset", "tracks/0/segments/0/empty", "0"},
      {"asset", "tracks/1", none},
      {"no asset", "tracks", none},
      {"no track", "trackID", none},
      {"composition", "creationDate", none},
      {"composition", "tracks/0/segments/0/empty", "1"},
      {"composition", "tracks/0/segments/0/timeMapping/target/endTime/TimeSeconds", "0.1"},
      {"composition", "tracks/0/segments/1/empty", "0"},
      {"composition", "tracks/0/segments/1/timeMapping/target/start/value", "1"},
      {"composition", "tracks/0/timeRange/endTime/TimeSeconds", "0.2"},
      {"video composition", "frameDuration/timescale", "30"},
      {"video composition", "renderSize/width", "640"},
      {"video composition", "instructions/0/timeRange/endTime/TimeSeconds", "0.2"},
      {"video composition", "instructions/0/layerInstructions/0/trackID", std::to_string(track->trackID())},
      {"video composition", "instructions/0/layerInstructions/0/Start Opacity", "1"},
      {"video composition", "instructions/0/layerInstructions/0/End Opacity", "0"},
      {"video composition", "instructions/0/layerInstructions/0/Time Range/duration/timescale", "5"},
      {"video composition", "instructions/0/layerInstructions/1/trackID", "9"},
      {"video composition", "instructions/0/layerInstructions/1/Start Opacity", none},
      {"no layer", "trackID", "0"},
      {"mix", "inputParameters/0/trackID", "3"},
      {"silent mix", "inputParameters", none},
      {"idle reader", "status", none},
      {"idle reader", "asset", none},
      {"idle reader", "timeRange/start/timescale", "0"},
      {"reading", "status", "Reading"},
      {"reading", "error", "\"The file broke off\""},
      {"reading", "asset/tracks/0/segments/1/empty", "0"},
      {"reading", "videoCompositionOutput/videoComposition", "{}"},
      {"reading", "videoCompositionOutput/mediaType", none},
      {"reading", "videoCompositionOutput/videoTracks/0/trackID", std::to_string(track->trackID())},
      {"reading", "audioMixOutput/mediaType", "soun"},
      {"reading", "audioMixOutput/audioTimePitchAlgorithm", "Spectral"},
      {"reading", "audioMixOutput/audioMix/inputParameters/0/trackID", "3"},
      {"reading", "audioMixOutput/audioSettings", none},
      {"reading", "audioMixOutput/audioTracks", "()"},
      {"odd reader", "status", "7"},
      {"cancelled reader", "status", "Cancelled"},
      {"fresh writer", "status", "Unknown"},
      {"fresh writer", "outputURL", none},
      {"fresh writer", "outputFileType", none},
      {"fresh writer", "availableMediaTypes", none},
      {"fresh writer", "movieTimeScale", "0"},
      {"fresh writer", "shouldOptimizeForNetworkUse", "0"},
      {"fresh writer", "movieFragmentInterval/TimeSeconds", none},
      {"writing", "status", "Writing"},
      {"writing", "outputURL", "\"/tmp/movie.mp4\""},
      {"writing", "outputFileType", "\"public.mpeg-4\""},
      {"writing", "availableMediaTypes/1", "soun"},
      {"writing", "movieTimeScale", "600"},
      {"writing", "videoWriterInput/naturalSize/width", "1920"},
      {"writing", "videoWriterInput/outputSettings/AVVideoCodecKey", "avc1"},
      {"writing", "audioWriterInput/mediaType", "soun"},
      {"writing", "audioWriterInput/naturalSize", none},
      {"writing", "textWriterInput/mediaType", "text"},
      {"failed writer", "status", "Failed"},
  };
  for (const Case& c : cases) {
    // An absent path becomes the marker here, so one comparison serves both kinds of case.
    const std::optional<std::string> found = At(dictionaries.at(c.dictionary), c.path);
    EXPECT_EQ(found.value_or(none), c.expected) << c.dictionary << ": " << c.path;
  }
  // An idle reader holds only its range.
  EXPECT_EQ(dictionaries.at("idle reader").size(), 1u);
  // A null asset gives an empty dictionary, unlike the null layer instruction above, which still
  // has a track ID of 0.
  EXPECT_TRUE(dictionaries.at("no asset").empty());
  EXPECT_EQ(kav::ArrayWithAVAssetTracks({}).size(), 0u);
}

}  // namespace kav_media_additions_test
