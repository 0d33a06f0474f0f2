// The composition as plain data: inserts push later content back, removals pull it forward,
// scaling stretches segments with exact times, empty segments fill gaps, tracks are added,
// matched and removed; checked against a plain model of the timeline under random edits.
// Also the audio mix's volumes and the layer instructions' ramps at given times.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "AV_TestMovies.h"
#include "AV_VideoComposition.h"

namespace av_mutable_composition_tests {

using namespace av;

Time_t T(int64_t value, int32_t scale = 1) { return Time_t::Make(value, scale); }
TimeRange_t R(Time_t start, Time_t duration) { return TimeRange_t::Make(start, duration); }
TimeRange_t R(int64_t start, int64_t duration, int32_t scale = 1) { return R(T(start, scale), T(duration, scale)); }

bool Eq(Time_t a, Time_t b) { return Compare(a, b) == 0; }
bool Eq(TimeRange_t a, TimeRange_t b) { return Equal(a, b); }

const Asset_t& Movie() {
  static const Asset_t asset(av_test_movies::Movie("upright.mp4"));
  return asset;
}
const AssetTrack_t& Video() { return *Movie().tracksWithMediaType(MediaType_t::video).front(); }

// "source->target" for each segment, in seconds, "-" for an empty source.
std::string Describe(const MutableCompositionTrack_t& track) {
  std::string text;
  for (const CompositionTrackSegment_t& s : track.segments()) {
    auto sec = [](Time_t t) {
      std::string v = std::to_string(GetSeconds(t));
      v.erase(v.find_last_not_of('0') + 1);
      if (v.back() == '.') v.pop_back();
      return v;
    };
    if (!text.empty()) text += " ";
    if (s.isEmpty()) {
      text += '-';
    } else {
      text += sec(s.timeMapping.source.start);
      text += '+';
      text += sec(s.timeMapping.source.duration);
    }
    text += '>';
    text += sec(s.timeMapping.target.start);
    text += '+';
    text += sec(s.timeMapping.target.duration);
  }
  return text;
}

TEST(AvMutableComposition, EditsMoveLaterContent) {
  struct Case_t {
    const char* name;
    void (*edit)(MutableCompositionTrack_t&);
    const char* expected;
  };
  // Each case starts from source 0..4 s at 0 s.
  const Case_t cases[] = {
      {"insert inside splits and pushes back",
       [](MutableCompositionTrack_t& t) { t.insertTimeRange(R(10, 1), Movie(), Video(), T(1)); },
       "0+1>0+1 10+1>1+1 1+3>2+3"},
      {"insert at the end appends", [](MutableCompositionTrack_t& t) { t.insertTimeRange(R(10, 1), Movie(), Video(), T(4)); },
       "0+4>0+4 10+1>4+1"},
      {"insert after the end leaves an empty gap",
       [](MutableCompositionTrack_t& t) { t.insertTimeRange(R(10, 1), Movie(), Video(), T(6)); },
       "0+4>0+4 ->4+2 10+1>6+1"},
      {"empty range inside", [](MutableCompositionTrack_t& t) { t.insertEmptyTimeRange(R(1, 2, 2)); },
       "0+0.5>0+0.5 ->0.5+1 0.5+3.5>1.5+3.5"},
      {"remove inside pulls forward", [](MutableCompositionTrack_t& t) { t.removeTimeRange(R(1, 2)); },
       "0+1>0+1 3+1>1+1"},
      {"remove past the end stops at the end", [](MutableCompositionTrack_t& t) { t.removeTimeRange(R(3, 10)); },
       "0+3>0+3"},
      {"remove all", [](MutableCompositionTrack_t& t) { t.removeTimeRange(R(0, 4)); }, ""},
      {"scale a middle range to double", [](MutableCompositionTrack_t& t) { t.scaleTimeRange(R(1, 2), T(4)); },
       "0+1>0+1 1+2>1+4 3+1>5+1"},
      {"scale squeezes", [](MutableCompositionTrack_t& t) { t.scaleTimeRange(R(0, 4), T(1)); }, "0+4>0+1"},
      {"scale beyond the end changes nothing", [](MutableCompositionTrack_t& t) { t.scaleTimeRange(R(5, 1), T(3)); },
       "0+4>0+4"},
  };
  for (const Case_t& c : cases) {
    MutableComposition_t composition;
    MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
    track->insertTimeRange(R(0, 4), Movie(), Video(), gcTimeZero);
    c.edit(*track);
    EXPECT_EQ(Describe(*track), c.expected) << c.name;
    EXPECT_TRUE(Eq(composition.duration(), GetEnd(track->timeRange()))) << c.name;
  }
}

TEST(AvMutableComposition, ScalingAndSplittingKeepTimesExact) {
  MutableComposition_t composition;
  MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
  // 20 s at timescale 600, slowed to 3 times its length, then cut in thirds.
  track->insertTimeRange(R(0, 12000, 600), Movie(), Video(), gcTimeZero);
  track->scaleTimeRange(R(0, 12000, 600), T(60));
  EXPECT_TRUE(Eq(composition.duration(), T(60)));
  track->removeTimeRange(R(20, 20));
  ASSERT_EQ(track->segments().size(), 2u);
  const TimeMapping_t second = track->segments()[1].timeMapping;
  // The source time 40 s of movie time shows: 40 / 3 s, kept as an exact fraction where
  // the timescale allows.
  EXPECT_TRUE(Eq(second.target.start, T(20)));
  EXPECT_NEAR(GetSeconds(second.source.start), 40.0 / 3, 1e-3);
  EXPECT_TRUE(Eq(GetEnd(second.source), T(20)));
  EXPECT_TRUE(Eq(composition.duration(), T(40)));
  // Trimming a quarter of 20 s leaves 15 s exactly, at any timescale.
  const Time_t scaled = ScaleTime(T(20), T(3), T(4));
  EXPECT_TRUE(Eq(scaled, T(15)));
  EXPECT_FALSE(scaled.HasBeenRounded());
  EXPECT_TRUE(ScaleTime(T(1), T(1), T(3)).HasBeenRounded());
  const TimeMapping_t map{R(10, 4), R(2, 8)};  // 4 s of source over 8 s: half speed
  EXPECT_TRUE(Eq(SourceTimeForTargetTime(map, T(6)), T(12)));
}

// A plain model: the timeline as one entry per 1/10 s, each the source tenth it shows (-1
// for empty). Random frame-aligned inserts, empty inserts and removals must agree with it.
TEST(AvMutableComposition, RandomEditsAgreeWithAPlainTimeline) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    MutableComposition_t composition;
    MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
    std::vector<int> model;
    for (int step = 0; step < 25; ++step) {
      const int length = static_cast<int>(model.size());
      const int kind = static_cast<int>(random() % 3);
      if (kind == 0 || length == 0) {
        const int at = static_cast<int>(random() % (length + 3));  // may lie past the end
        const int source = static_cast<int>(random() % 500), count = 1 + static_cast<int>(random() % 30);
        track->insertTimeRange(R(source, count, 10), Movie(), Video(), T(at, 10));
        if (at > length) model.resize(at, -1);
        std::vector<int> inserted;
        for (int i = 0; i < count; ++i) inserted.push_back(source + i);
        model.insert(model.begin() + at, inserted.begin(), inserted.end());
      } else if (kind == 1) {
        const int at = static_cast<int>(random() % length), count = 1 + static_cast<int>(random() % 10);
        track->insertEmptyTimeRange(R(at, count, 10));
        model.insert(model.begin() + at, count, -1);
      } else {
        const int at = static_cast<int>(random() % length), count = 1 + static_cast<int>(random() % 20);
        track->removeTimeRange(R(at, count, 10));
        model.erase(model.begin() + at, model.begin() + std::min(length, at + count));
      }
      ASSERT_TRUE(Eq(composition.duration(), T(static_cast<int64_t>(model.size()), 10))) << round << "/" << step;
      for (std::size_t i = 0; i < model.size(); ++i) {
        const Time_t middle = T(static_cast<int64_t>(i) * 2 + 1, 20);
        const CompositionTrackSegment_t* segment = track->segmentForTrackTime(middle);
        ASSERT_NE(segment, nullptr);
        const int shown = segment->isEmpty()
                              ? -1
                              : static_cast<int>(GetSeconds(SourceTimeForTargetTime(segment->timeMapping, middle)) * 10);
        ASSERT_EQ(shown, model[i]) << "round " << round << " step " << step << " at " << i;
      }
      // Segments follow each other without gaps from zero.
      Time_t expected = gcTimeZero;
      for (const CompositionTrackSegment_t& s : track->segments()) {
        ASSERT_TRUE(Eq(s.timeMapping.target.start, expected));
        expected = GetEnd(s.timeMapping.target);
      }
    }
  }
}

TEST(AvMutableComposition, TracksAreAddedMatchedAndRemoved) {
  const Asset_t withSound(av_test_movies::Movie("320x240@29.97.mp4"));
  const Asset_t other(av_test_movies::Movie("848x480@120.mp4"));
  MutableComposition_t composition;
  EXPECT_TRUE(Eq(composition.duration(), gcTimeZero));
  composition.insertTimeRange(R(0, 1), withSound, gcTimeZero);
  ASSERT_EQ(composition.tracks().size(), 2u);
  MutableCompositionTrack_t* video = composition.tracksWithMediaType(MediaType_t::video).front();
  EXPECT_EQ(video->naturalSize().width, 320);
  EXPECT_NEAR(video->nominalFrameRate(), 29.97, 0.01);
  // The same movie again goes onto the same tracks; a movie of another size gets its own
  // video track, and the audio track (holding sound) stays one.
  composition.insertTimeRange(R(0, 1), withSound, T(1));
  EXPECT_EQ(composition.tracks().size(), 2u);
  EXPECT_EQ(composition.mutableTrackCompatibleWithTrack(*other.tracksWithMediaType(MediaType_t::video).front()),
            nullptr);
  composition.insertTimeRange(R(0, 1), other, T(1));
  ASSERT_EQ(composition.tracksWithMediaType(MediaType_t::video).size(), 2u);
  // Everything already there moved back by the inserted second: the tracks that the new
  // movie did not use got an empty second.
  EXPECT_EQ(Describe(*video), "0+1>0+1 ->1+1 0+1>2+1");
  EXPECT_EQ(Describe(*composition.tracksWithMediaType(MediaType_t::audio).front()), "0+1>0+1 ->1+1 0+1>2+1");
  EXPECT_TRUE(Eq(composition.duration(), T(3)));

  MutableCompositionTrack_t* added = composition.addMutableTrackWithMediaType(MediaType_t::audio, video->trackID());
  EXPECT_NE(added->trackID(), video->trackID());  // a taken identifier is not reused
  EXPECT_EQ(composition.addMutableTrackWithMediaType(MediaType_t::audio, 77)->trackID(), 77);
  EXPECT_EQ(composition.trackWithTrackID(77)->mediaType(), MediaType_t::audio);
  composition.removeTrack(composition.trackWithTrackID(77));
  EXPECT_EQ(composition.trackWithTrackID(77), nullptr);

  // A copy is deep: editing it leaves the original as it was.
  MutableComposition_t copy = composition;
  copy.removeTimeRange(R(0, 2));
  EXPECT_TRUE(Eq(copy.duration(), T(1)));
  EXPECT_TRUE(Eq(composition.duration(), T(3)));
}

TEST(AvMutableComposition, BadEditsAreRefused) {
  std::ifstream file(av_test_movies::Movie("upright.mp4"), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const Asset_t inMemory = Asset_t::FromMemory(bytes.data(), bytes.size());
  MutableComposition_t composition;
  MutableCompositionTrack_t* video = composition.addMutableTrackWithMediaType(MediaType_t::video);
  MutableCompositionTrack_t* audio = composition.addMutableTrackWithMediaType(MediaType_t::audio);
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"invalid range", [&] { video->insertTimeRange(gcTimeRangeInvalid, Movie(), Video(), gcTimeZero); }},
      {"range before zero", [&] { video->insertTimeRange(R(-1, 1), Movie(), Video(), gcTimeZero); }},
      {"infinite duration",
       [&] { video->insertTimeRange(R(gcTimeZero, gcTimePositiveInfinity), Movie(), Video(), gcTimeZero); }},
      {"negative time", [&] { video->insertTimeRange(R(0, 1), Movie(), Video(), T(-1)); }},
      {"indefinite time", [&] { video->insertTimeRange(R(0, 1), Movie(), Video(), gcTimeIndefinite); }},
      {"pictures on a sound track", [&] { audio->insertTimeRange(R(0, 1), Movie(), Video(), gcTimeZero); }},
      {"movie without a file",
       [&] {
         video->insertTimeRange(R(0, 1), inMemory, *inMemory.tracksWithMediaType(MediaType_t::video).front(),
                                gcTimeZero);
       }},
      {"negative scaled duration", [&] { video->scaleTimeRange(R(0, 1), T(-2)); }},
      {"invalid removal", [&] { composition.removeTimeRange(gcTimeRangeInvalid); }},
  };
  for (const auto& [name, edit] : edits) {
    try {
      edit();
      ADD_FAILURE() << name << " was accepted";
    } catch (const MediaError_t& error) {
      EXPECT_EQ(error.Kind(), MediaError_t::Kind_t::invalidComposition) << name;
    }
  }
  EXPECT_TRUE(video->segments().empty());
  EXPECT_TRUE(Eq(composition.duration(), gcTimeZero));
}

TEST(AvAudioMix, VolumesAtTimes) {
  AudioMixInputParameters_t p(3);
  EXPECT_FLOAT_EQ(p.volumeAtTime(T(5)), 1.0f);  // nothing set: full volume
  // As a clip between two cross-fades sets them: in, hold, out; and a later set volume.
  p.setVolumeRampFromStartVolume(0, 0.8f, R(2, 1));
  p.setVolumeRampFromStartVolume(0.8f, 0.8f, R(3, 4));
  p.setVolumeRampFromStartVolume(0.8f, 0, R(7, 1));
  p.setVolume(0.5f, T(20));
  const std::pair<Time_t, float> expected[] = {
      {T(1), 1.0f},  {T(2), 0.0f},  {T(5, 2), 0.4f}, {T(3), 0.8f},  {T(6), 0.8f},
      {T(29, 4), 0.6f}, {T(8), 0.0f}, {T(19), 0.0f}, {T(20), 0.5f}, {T(99), 0.5f},
  };
  for (const auto& [time, volume] : expected) EXPECT_NEAR(p.volumeAtTime(time), volume, 1e-6) << GetSeconds(time);
  ASSERT_EQ(p.volumeRamps().size(), 4u);
  EXPECT_TRUE(Eq(p.volumeRamps()[2].timeRange, R(7, 1)));

  AudioMix_t mix;
  mix.inputParameters.push_back(std::make_shared<AudioMixInputParameters_t>(p));
  EXPECT_EQ(mix.parametersForTrackID(3)->volumeRamps().size(), 4u);
  EXPECT_EQ(mix.parametersForTrackID(4), nullptr);
}

TEST(AvVideoComposition, LayerRampsAtTimes) {
  VideoCompositionLayerInstruction_t layer(1);
  EXPECT_FLOAT_EQ(layer.opacityAtTime(T(3)), 1.0f);
  EXPECT_TRUE(layer.transformAtTime(T(3)).IsIdentity());
  const cg::AffineTransform_t half{0.5, 0, 0, 0.5, 10, 20};
  const cg::AffineTransform_t turned{-1, 0, 0, -1, 320, 240};
  layer.setTransform(half, T(1));
  layer.setTransformRamp(half, turned, R(4, 2));
  layer.setOpacityRamp(1, 0, R(2, 1));
  EXPECT_TRUE(layer.transformAtTime(T(0)).IsIdentity());
  EXPECT_EQ(layer.transformAtTime(T(3)), half);
  const cg::AffineTransform_t between = layer.transformAtTime(T(5));
  EXPECT_DOUBLE_EQ(between.a, -0.25);
  EXPECT_DOUBLE_EQ(between.tx, 165);
  EXPECT_EQ(layer.transformAtTime(T(9)), turned);
  EXPECT_FLOAT_EQ(layer.opacityAtTime(T(5, 2)), 0.5f);
  EXPECT_FLOAT_EQ(layer.opacityAtTime(T(4)), 0.0f);

  VideoComposition_t video;
  video.instructions.push_back(VideoCompositionInstruction_t{R(0, 2), {}});
  video.instructions.push_back(VideoCompositionInstruction_t{R(2, 1), {layer}});
  EXPECT_EQ(video.instructionForTime(T(2)), &video.instructions[1]);
  EXPECT_EQ(video.instructionForTime(T(3)), nullptr);
}

// A composition drawn smaller: the render size and every transform scaled by one factor
// (the aspect kept), opacities unchanged; one that fits already is left as it is.
TEST(AvVideoComposition, ScaledToFitScalesSizeAndTransforms) {
  VideoCompositionLayerInstruction_t layer(1);
  const cg::AffineTransform_t half{0.5, 0, 0, 0.5, 10, 20};
  const cg::AffineTransform_t turned{-1, 0, 0, -1, 320, 240};
  layer.setTransform(half, T(1));
  layer.setTransformRamp(half, turned, R(4, 2));
  layer.setOpacityRamp(1, 0, R(2, 1));
  VideoComposition_t video;
  video.renderSize = cg::Size_t{1920, 1080};
  video.instructions.push_back(VideoCompositionInstruction_t{R(0, 9), {layer, VideoCompositionLayerInstruction_t(2)}});

  const VideoComposition_t small = ScaledToFit(video, cg::Size_t{960, 720});
  EXPECT_EQ(small.renderSize, (cg::Size_t{960, 540}));
  EXPECT_EQ(Compare(small.frameDuration, video.frameDuration), 0);
  ASSERT_EQ(small.instructions.size(), 1u);
  ASSERT_EQ(small.instructions[0].layerInstructions.size(), 2u);
  const VideoCompositionLayerInstruction_t& scaled = small.instructions[0].layerInstructions[0];
  EXPECT_EQ(scaled.trackID(), 1);
  for (const Time_t t : {T(0), T(1), T(3), T(5), T(9)}) {
    const cg::AffineTransform_t original = layer.transformAtTime(t);
    const cg::AffineTransform_t got = scaled.transformAtTime(t);
    SCOPED_TRACE(GetSeconds(t));
    EXPECT_DOUBLE_EQ(got.a, original.a / 2);
    EXPECT_DOUBLE_EQ(got.d, original.d / 2);
    EXPECT_DOUBLE_EQ(got.tx, original.tx / 2);
    EXPECT_DOUBLE_EQ(got.ty, original.ty / 2);
    EXPECT_FLOAT_EQ(scaled.opacityAtTime(t), layer.opacityAtTime(t));
  }
  // A layer without transforms is drawn at the smaller scale alone.
  EXPECT_EQ(small.instructions[0].layerInstructions[1].transformAtTime(T(4)),
            (cg::AffineTransform_t{0.5, 0, 0, 0.5, 0, 0}));
  // Bounds whose factor gives no whole size: the frame maps onto the rounded size exactly,
  // so a full-frame layer fills it edge to edge.
  const VideoComposition_t odd = ScaledToFit(video, cg::Size_t{1280, 715});
  EXPECT_EQ(odd.renderSize, (cg::Size_t{1271, 715}));
  const cg::AffineTransform_t full = odd.instructions[0].layerInstructions[1].transformAtTime(T(4));
  EXPECT_NEAR(full.a * 1920, 1271, 1e-9);
  EXPECT_NEAR(full.d * 1080, 715, 1e-9);
  const cg::AffineTransform_t moved = odd.instructions[0].layerInstructions[0].transformAtTime(T(1));
  EXPECT_NEAR(moved.tx, 10 * 1271.0 / 1920, 1e-9);
  EXPECT_NEAR(moved.ty, 20 * 715.0 / 1080, 1e-9);
  EXPECT_EQ(ScaledToFit(video, cg::Size_t{3840, 2160}).renderSize, video.renderSize);
  EXPECT_EQ(ScaledToFit(video, cg::Size_t{}).renderSize, video.renderSize);
  EXPECT_TRUE(ScaledToFit(video, cg::Size_t{}).instructions[0].layerInstructions[1].transformAtTime(T(4)).IsIdentity());
}

}  // namespace av_mutable_composition_tests
