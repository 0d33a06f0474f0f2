// Clips of a project (trimming, rate, their dictionary, loading the movie, bad frames, the
// track offset check) and the transitions between them (durations, stored form, layers).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "AV_Asset.h"
#include "GDB_Track.h"
#include "KAV_ClipTrackInfo.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfoIntf.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_TestFolder.h"

namespace {

using project_test::Narrow;
using project_test::Wide;
namespace fs = std::filesystem;

class FakeProject_t : public ProjectInfoIntf_t {
 public:
  explicit FakeProject_t(std::wstring root) : root(std::move(root)) {}
  void validateClipTimeRangesIfNeeded() override { ++validations; }
  void invalidateClipTimeRanges() override { ++invalidations; }
  std::wstring rootPath() const override { return root; }
  std::wstring root;
  int validations = 0, invalidations = 0;
};

struct ClipFixture : ::testing::Test {
  tlx::test::TempFolder_t folder{"project_clip_"};
  std::shared_ptr<FakeProject_t> project = std::make_shared<FakeProject_t>(folder.PathOf("Project") + L"/");

  // A record file without a movie, read back as the record of a clip.
  std::wstring Record(const std::string& id, fnd::PlistDictionary_t d = {}) {
    d["Name"] = fnd::PlistValue_t::String(id);
    const std::wstring path = app::AppRawMovieInfosPath() + Wide(id) + L"/movie.plist";
    EXPECT_TRUE(fnd::WritePropertyListFile(Narrow(path), fnd::PlistValue_t::Dictionary(d), fnd::PlistFormat_t::kXml));
    return path;
  }
  static fnd::PlistValue_t Time(int64_t value, int32_t scale) {
    return fnd::PlistValue_t::Dictionary(
        {{"TimeValue", fnd::PlistValue_t::Integer(value)}, {"TimeScale", fnd::PlistValue_t::Integer(scale)}});
  }
  // A clip read from a dictionary with that start and length (seconds), without its movie.
  std::shared_ptr<ClipInfo> Clip(double start, double length, const std::string& id = "clip") {
    if (!fs::exists(Narrow(app::AppRawMovieInfosPath() + Wide(id) + L"/movie.plist"))) Record(id);
    fnd::PlistDictionary_t d;
    d["MovieId"] = fnd::PlistValue_t::String(id);
    if (start != 0) d["Start"] = Time(int64_t(start * 1000), 1000);
    d["TrimmedDuration"] = Time(int64_t(length * 1000), 1000);
    auto clip = ClipInfo::initWithDictionary(d, project, false, {});
    EXPECT_TRUE(clip);
    return clip;
  }
};

double Seconds(av::Time_t t) { return av::GetSeconds(t); }

TEST_F(ClipFixture, TrimmingAndRateFollowTheSourcePiece) {
  auto clip = Clip(4, 20);
  clip->trimLeftAtPercentage(0.25);
  EXPECT_DOUBLE_EQ(Seconds(clip->startTime()), 9);
  EXPECT_DOUBLE_EQ(Seconds(clip->trimmedDuration()), 15);
  clip->trimRightAtPercentage(0.5);
  EXPECT_DOUBLE_EQ(Seconds(clip->trimmedDuration()), 7.5);
  EXPECT_EQ(project->invalidations, 2);
  // Fractions outside 0..1 change nothing.
  clip->trimLeftAtPercentage(1.5);
  clip->trimRightAtPercentage(-0.1);
  EXPECT_DOUBLE_EQ(Seconds(clip->startTime()), 9);
  EXPECT_DOUBLE_EQ(Seconds(clip->trimmedDuration()), 7.5);

  auto rated = Clip(10, 30);
  rated->setPlaybackRate(2);
  EXPECT_DOUBLE_EQ(Seconds(rated->startTime()), 5);
  EXPECT_DOUBLE_EQ(Seconds(rated->trimmedDuration()), 15);
  EXPECT_DOUBLE_EQ(Seconds(rated->originalStartTime()), 10);
  EXPECT_DOUBLE_EQ(Seconds(rated->originalTrimmedDuration()), 30);
  EXPECT_DOUBLE_EQ(Seconds(rated->originalEndTime()), 40);
  rated->setPlaybackRate(1);
  EXPECT_DOUBLE_EQ(Seconds(rated->startTime()), 10);
  EXPECT_DOUBLE_EQ(Seconds(rated->trimmedDuration()), 30);
}

TEST_F(ClipFixture, DurationsAreKeptAtNanosecondsOnceRead) {
  auto clip = Clip(0, 0);
  Record("scaled");
  fnd::PlistDictionary_t d;
  d["MovieId"] = fnd::PlistValue_t::String("scaled");
  d["TrimmedDuration"] = Time(1201, 600);
  clip = ClipInfo::initWithDictionary(d, project, false, {});
  const av::Time_t t = clip->trimmedDuration();
  EXPECT_EQ(t.timescale, 1000000000);
  EXPECT_EQ(t.value, 2001666667);  // 1201/600 s, rounded half away from zero to the finer scale
  EXPECT_TRUE(clip->serializableInfo().at("TrimmedDuration") == Time(2001666667, 1000000000));
}

TEST_F(ClipFixture, DictionaryRoundTripsAndHostileNamesAreRefused) {
  auto clip = Clip(0, 12);
  clip->setVolume(0.5);
  clip->setShowSpeedOverlay(false);
  glo::Optional_t<double> statsStart(3.5);
  clip->setRawStatsTrackStartTime(&statsStart);
  fnd::PlistDictionary_t d = clip->serializableInfo();
  EXPECT_EQ(d.count("Start"), 0u);
  EXPECT_EQ(*d.at("MovieId").GetString(), "clip");
  EXPECT_EQ(d.at("PreviewFilename").GetString()->size(), 40u);  // GUID + ".png"
  auto back = ClipInfo::initWithDictionary(d, project, false, {});
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isEqual(clip.get()));
  EXPECT_FALSE(back->showSpeedOverlay());
  EXPECT_TRUE(back->showAltitudeOverlay());
  EXPECT_EQ(back->rawStatsTrackStartTime()->Value(), 3.5);
  EXPECT_EQ(back->startTime().value, 0);

  // The record is shared through the cache.
  ClipInfo::RawMovieInfoCache_t cache{{clip->rawMovieInfo()->infoPath(), clip->rawMovieInfo()}};
  EXPECT_EQ(ClipInfo::initWithDictionary(d, project, false, cache)->rawMovieInfo(), clip->rawMovieInfo());

  // Volumes closer than 0.01 count as equal.
  back->setVolume(0.505);
  EXPECT_TRUE(back->isEqual(clip.get()));
  back->setVolume(0.52);
  EXPECT_FALSE(back->isEqual(clip.get()));

  for (const char* id : {"..", "../RawMovies/clip", "/etc", ""}) {
    fnd::PlistDictionary_t hostile = d;
    hostile["MovieId"] = fnd::PlistValue_t::String(id);
    EXPECT_FALSE(ClipInfo::initWithDictionary(hostile, project, false, {})) << id;
  }
  d.erase("MovieId");
  EXPECT_FALSE(ClipInfo::initWithDictionary(d, project, false, {}));

}

TEST_F(ClipFixture, NumbersReadInEitherStoredFormAndOtherTypesAreSkipped) {
  Clip(0, 1);
  fnd::PlistDictionary_t d;
  d["MovieId"] = fnd::PlistValue_t::String("clip");
  d["Volume"] = fnd::PlistValue_t::Integer(0);
  d["Rate"] = fnd::PlistValue_t::Integer(2);
  d["StatsTrackStartTime"] = fnd::PlistValue_t::Integer(7);
  d["TrimmedDuration"] = fnd::PlistValue_t::Dictionary(
      {{"TimeValue", fnd::PlistValue_t::Real(12000.9)}, {"TimeScale", fnd::PlistValue_t::Integer(1000)}});
  d["ShowSpeedOverlay"] = fnd::PlistValue_t::String("no");
  d["ShowCadenceOverlay"] = fnd::PlistValue_t::Boolean(false);
  auto clip = ClipInfo::initWithDictionary(d, project, false, {});
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->volume(), 0.0);
  EXPECT_EQ(clip->playbackRate(), 2.0);
  EXPECT_EQ(clip->rawStatsTrackStartTime()->Value(), 7.0);
  // A real time value is cut to its whole part.
  EXPECT_DOUBLE_EQ(Seconds(clip->trimmedDuration()), 12.0);
  EXPECT_TRUE(clip->showSpeedOverlay());
  EXPECT_FALSE(clip->showCadenceOverlay());
}

// A clip deletes its preview when it is removed, trimmed or its track changes, so a stored
// preview name is kept only in the form the clip gives its previews ("<GUID>.png"); any
// other name (another file of the project folder, a name climbing out of it) gives the
// clip a new one, and dropping the preview deletes nothing but the clip's own file.
TEST_F(ClipFixture, OnlyThePreviewFileTheClipNamedIsDeleted) {
  const std::string own = project_test::PreviewName(7);  // 00000000-0000-4000-8000-000000000007.png
  fs::create_directories(folder.Path() / "Project" / "sub");
  // Stored names, each with the file it would name (none when it names nothing).
  const struct {
    const char* stored;
    const char* file;
  } cases[] = {
      {"titles.jsn", "Project/titles.jsn"},
      {"widget_dock.cwk", "Project/widget_dock.cwk"},
      {"project.plist", "Project/project.plist"},
      {"../keep.png", "keep.png"},
      {"sub/00000000-0000-4000-8000-000000000007.png", "Project/sub/00000000-0000-4000-8000-000000000007.png"},
      {"00000000-0000-4000-8000-00000000000a.png", "Project/00000000-0000-4000-8000-00000000000a.png"},
      {"00000000-0000-4000-8000-000000000007.PNG", "Project/00000000-0000-4000-8000-000000000007.PNG"},
      {"00000000-0000-4000-8000-000000000007.png.jsn", "Project/00000000-0000-4000-8000-000000000007.png.jsn"},
      {"00000000000040008000000000000007.png", "Project/00000000000040008000000000000007.png"},
      {"00000000-0000-4000-8000-00000000007.png", "Project/00000000-0000-4000-8000-00000000007.png"},
      {"00000000-0000-4000-8000-0000000000077.png", "Project/00000000-0000-4000-8000-0000000000077.png"},
      {"000000000-000-4000-8000-000000000007.png", "Project/000000000-000-4000-8000-000000000007.png"},
      {".png", "Project/.png"},
      {"", nullptr},
  };
  std::vector<std::wstring> kept;
  for (const auto& c : cases) {
    if (c.file) kept.push_back(folder.MakeTextFile(c.file, "x"));
  }
  for (const auto& c : cases) {
    const std::string name = c.stored;
    fnd::PlistDictionary_t d = Clip(0, 12)->serializableInfo();
    d["PreviewFilename"] = fnd::PlistValue_t::String(name);
    auto clip = ClipInfo::initWithDictionary(d, project, false, {});
    ASSERT_TRUE(clip) << name;
    EXPECT_NE(Narrow(clip->previewImageFilename()), name);
    EXPECT_TRUE(ClipInfo::isPreviewImageFilename(clip->previewImageFilename())) << name;
    // Set directly, such a name deletes nothing either.
    clip->flushPreviewImage();
    clip->setPreviewImageFilename(Wide(name));
    clip->willBeRemovedFromProject();
  }
  for (const std::wstring& file : kept) EXPECT_TRUE(fs::exists(Narrow(file))) << Narrow(file);

  // The clip's own preview file is kept as named and deleted with the clip.
  fnd::PlistDictionary_t d = Clip(0, 12)->serializableInfo();
  d["PreviewFilename"] = fnd::PlistValue_t::String(own);
  auto clip = ClipInfo::initWithDictionary(d, project, false, {});
  EXPECT_EQ(Narrow(clip->previewImageFilename()), own);
  const std::wstring preview = folder.MakeTextFile("Project/" + own, "x");
  clip->willBeRemovedFromProject();
  EXPECT_FALSE(fs::exists(Narrow(preview)));
  for (const std::wstring& file : kept) EXPECT_TRUE(fs::exists(Narrow(file))) << Narrow(file);
}

TEST_F(ClipFixture, OverlaySwitches) {
  auto clip = Clip(0, 1);
  EXPECT_TRUE(clip->showAllOverlays());
  clip->setShowAllOverlays(false);
  EXPECT_FALSE(clip->showAllOverlays());
  clip->setShowCadenceOverlay(true);
  EXPECT_TRUE(clip->showAllOverlays());
}

TEST_F(ClipFixture, LoadingTheMovieAndClearingTheTrimming) {
  project_test::FakeActionManager_t actions;
  project_test::Library_t library(folder.Path() / "Library");
  av_movie_fixtures::MovieSpec_t spec;
  spec.seconds = "6";
  spec.rate = "10";
  spec.width = 160, spec.height = 120;
  auto record = RawMovieInfo::initWithMovieFile(Wide(project_test::MakeMovie(folder.Path() / "six.mp4", spec)));
  record->serialize();
  fnd::PlistDictionary_t d;
  d["MovieId"] = fnd::PlistValue_t::String(Narrow(record->uniqueId()));
  auto clip = ClipInfo::initWithDictionary(d, project, true, {});
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->didInitWithMovie());
  EXPECT_EQ(clip->startTime().value, 0);
  EXPECT_DOUBLE_EQ(Seconds(clip->trimmedDuration()), 6);
  EXPECT_DOUBLE_EQ(Seconds(clip->originalDuration()), 6);
  EXPECT_EQ(clip->volume(), 1.0);
  EXPECT_EQ(clip->playbackRate(), 1.0);
  EXPECT_EQ(clip->frameSize().width, 160);
  EXPECT_FALSE(clip->hasTrimming());
  // The bad-frame check ran once: the first picture is at 0.
  EXPECT_FALSE(clip->rawMovieInfo()->checkForBadFrame());
  EXPECT_EQ(av::Compare(clip->rawMovieInfo()->badFramesDuration(), av::gcTimeZero), 0);
  EXPECT_EQ(actions.reports.size(), 1u);

  // Half a second of broken frames moves the start of a clip that began at 0.
  record = clip->rawMovieInfo();
  record->setBadFramesDuration(av::Time_t::Make(1, 2));
  record->setRawMovieAppVersion(2400);
  auto late = ClipInfo::initWithRawMovieInfo(record, project);
  EXPECT_DOUBLE_EQ(Seconds(late->startTime()), 0.5);
  EXPECT_DOUBLE_EQ(Seconds(late->trimmedDuration()), 5.5);
  late->trimLeftAtPercentage(0.5);
  EXPECT_TRUE(late->hasTrimming());
  late->clearTrimming();
  EXPECT_DOUBLE_EQ(Seconds(late->startTime()), 0.5);
  EXPECT_DOUBLE_EQ(Seconds(late->trimmedDuration()), 5.5);
  EXPECT_FALSE(late->hasTrimming());

  // A record whose movie went away: the clip keeps its stored times, no crash.
  fs::remove(folder.Path() / "six.mp4");
  auto gone = ClipInfo::initWithDictionary(late->serializableInfo(), project, true, {});
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->didInitWithMovie());
  EXPECT_DOUBLE_EQ(Seconds(gone->trimmedDuration()), 5.5);
  EXPECT_EQ(gone->frameSize().width, 0);
}

TEST_F(ClipFixture, TrackOffsetOutsideTheTrackIsReset) {
  project_test::InstalledReader_t reader;
  project_test::FakeActionManager_t actions;
  fnd::PlistDictionary_t r;
  r["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
  const std::wstring info = Record("offset", r);
  const std::wstring log = app::DeletingLastPathComponent(info) + L"track.gpx";
  std::ofstream(Narrow(log)) << "<gpx/>";
  reader->tracks[L"gpx:" + log] = [] { return project_test::MakeTrack(1000, 101); };  // 100 s
  auto clip = Clip(0, 20, "offset");
  // Without a movie the original duration is zero: offsets from 0 to 100 s are valid.
  struct Case {
    double offset;
    bool reset;
  };
  for (const Case c : {Case{50, false}, Case{100, false}, Case{100.5, true}, Case{-0.5, true}}) {
    clip->rawMovieInfo()->setTrackTimeOffset(c.offset);
    actions.reports.clear();
    clip->validateTrackTimeOffset();
    EXPECT_EQ(clip->rawMovieInfo()->trackTimeOffset(), c.reset ? 0.0 : c.offset) << c.offset;
    EXPECT_EQ(actions.reports.size(), c.reset ? 1u : 0u) << c.offset;
  }
}

TEST_F(ClipFixture, TurningTheRecordsTrackDropsTheClipsPiece) {
  project_test::FakeActionManager_t actions;
  auto clip = Clip(0, 5);
  clip->setCachedTrackInfo(std::make_shared<kav::ClipTrackInfo_t>());
  clip->rawMovieInfo()->setTrackRotated(true);
  EXPECT_FALSE(clip->hasCachedTrack());
  // A clip that is gone no longer hears of its record.
  std::shared_ptr<RawMovieInfo> record = clip->rawMovieInfo();
  clip.reset();
  record->setTrackRotated(false);
}

// The clip's piece of track: from the point at or before its start (after half of the
// incoming transition) to the point at or after its end, with the offsets that place it.
TEST_F(ClipFixture, PieceOfTrackAndIndexOffsets) {
  project_test::InstalledReader_t reader;
  project_test::FakeActionManager_t actions;
  fnd::PlistDictionary_t r;
  r["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
  const std::wstring info = Record("piece", r);
  const std::wstring log = app::DeletingLastPathComponent(info) + L"track.gpx";
  std::ofstream(Narrow(log)) << "<gpx/>";
  reader->tracks[L"gpx:" + log] = [] { return project_test::MakeTrack(1000, 101); };  // 1 Hz, 1000..1100

  auto clip = Clip(10, 20, "piece");
  auto before = Clip(0, 20, "before");
  clip->setTransitionIn(TransitionInfoFactory::sharedFactory().createWithFadeOutClip(before, clip, 1, 2.0f));
  struct Case {
    double trackOffset;
    std::size_t points;
    long firstTime;
    double startOffset;
  };
  // From = 1 s (half the cross-fade) + 10 s + the offset; until = 30 s + the offset.
  for (const Case c : {Case{0, 20, 1011, 0}, Case{0.5, 21, 1011, 0.5}}) {
    clip->rawMovieInfo()->setTrackTimeOffset(c.trackOffset);
    clip->flushTrack();
    const auto& piece = clip->trimmedTrackInfo();
    ASSERT_TRUE(piece && piece->mTrack);
    EXPECT_EQ(&clip->trimmedTrackInfo(), &piece);  // kept until flushed
    EXPECT_EQ(piece->mTrack->PointCount(), c.points) << c.trackOffset;
    EXPECT_EQ(piece->mTrack->begin()->Time.Value().Seconds(), c.firstTime);
    EXPECT_DOUBLE_EQ(piece->mTrackStartOffset, c.startOffset);
    EXPECT_DOUBLE_EQ(piece->mMovieStartTime, 9.0);
    EXPECT_DOUBLE_EQ(piece->mDuration, 19.0);
    EXPECT_DOUBLE_EQ(piece->mRecordedRate, 1.0);
    ASSERT_TRUE(piece->mStatsTrackStartTime.IsKnown());
  }

  clip->rawMovieInfo()->setTrackTimeOffset(0);
  clip->flushTrack();
  struct OffsetCase {
    long start;
    int count;
    bool found;
    int offset;
  };
  for (const OffsetCase c : {OffsetCase{1005, 50, true, 6}, OffsetCase{1020, 10, true, -9},
                             OffsetCase{2000, 5, false, 77}, OffsetCase{1000, 0, false, 77}}) {
    auto other = project_test::MakeTrack(c.start, c.count);
    int offset = 77;
    EXPECT_EQ(clip->getIndexOffsetForTrack(other.get(), &offset), c.found) << c.start;
    EXPECT_EQ(offset, c.offset) << c.start;
  }

  // Without a track the piece is an empty track with the clip's timing.
  auto bare = Clip(4, 6, "bare");
  ASSERT_TRUE(bare->trimmedTrackInfo()->mTrack);
  EXPECT_TRUE(bare->trimmedTrackInfo()->mTrack->empty());
  EXPECT_DOUBLE_EQ(bare->trimmedTrackInfo()->mMovieStartTime, 4.0);
  EXPECT_DOUBLE_EQ(bare->trimmedTrackInfo()->mDuration, 6.0);
  int untouched = 5;
  EXPECT_FALSE(bare->getIndexOffsetForTrack(project_test::MakeTrack(1000, 3).get(), &untouched));
  EXPECT_EQ(untouched, 5);
}

// ---- Transitions ----

TEST_F(ClipFixture, TransitionDurationIsLimitedByItsClipsInSinglePrecision) {
  auto three = Clip(0, 3, "three");
  auto ten = Clip(0, 10, "ten");
  auto four = Clip(0, 4, "four");
  auto& factory = TransitionInfoFactory::sharedFactory();
  struct Case {
    std::shared_ptr<ClipInfo> out, in;
    int type;
    float user;
    float expected;
  };
  {
  const Case cases[] = {
      {three, ten, 1, 2.0f, 1.35f},  // 45 % of 3 s
      {three, ten, 1, 1.0f, 1.0f},   // the user's duration when shorter
      {nullptr, four, 1, 5.0f, 1.8f},
      {four, nullptr, 4, 5.0f, 1.8f},
      {three, ten, 0, 2.0f, 0.0f},  // no transition
  };
  for (const Case& c : cases) {
    auto t = factory.createWithFadeOutClip(c.out, c.in, c.type, c.user);
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->duration(), c.expected) << c.type << " " << c.user;
    EXPECT_EQ(t->isFirstTransition(), c.out == nullptr);
    EXPECT_EQ(t->isLastTransition(), c.in == nullptr);
  }
  }
  // 3 s x 0.45f lies exactly between two floats and rounds to the even one below 1.35f.
  auto t = factory.createWithFadeOutClip(three, ten, 1, 2.0f);
  const float d = t->duration();
  uint32_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  EXPECT_EQ(bits, 0x3FACCCCCu);
  EXPECT_EQ(av::Compare(factory.createWithFadeOutClip(three, ten, 0, 2.0f)->durationTime(), av::gcTimeZero), 0);
  // Trimming a clip shortens its transitions.
  three->trimRightAtPercentage(0.5);
  EXPECT_FLOAT_EQ(t->duration(), 0.675f);
  // The clips are held weakly.
  ten.reset();
  EXPECT_TRUE(t->isLastTransition());
}

TEST_F(ClipFixture, TransitionFactoryAndStoredForm) {
  auto a = Clip(0, 3, "a");
  auto b = Clip(0, 3, "b");
  auto& factory = TransitionInfoFactory::sharedFactory();
  EXPECT_EQ(&factory, &TransitionInfoFactory::sharedFactory());
  EXPECT_FALSE(factory.createWithFadeOutClip(a, a, 1, 1.0f));
  EXPECT_FALSE(factory.createWithFadeOutClip(nullptr, nullptr, 1, 1.0f));
  EXPECT_FALSE(factory.createWithFadeOutClip(a, b, 6, 1.0f));
  EXPECT_FALSE(factory.createWithFadeOutClip(a, b, -1, 1.0f));
  EXPECT_FALSE(factory.createWithFadeOutClip(a, b, nullptr));
  for (int type = 0; type <= 5; ++type) {
    auto t = factory.createWithFadeOutClip(a, b, type, 0.5f);
    const fnd::PlistDictionary_t d = t->serializableInfo();
    EXPECT_EQ(*d.at("type").GetInteger(), type);
    EXPECT_EQ(*d.at("duration").GetReal(), 0.5);
    auto back = factory.createWithFadeOutClip(a, b, &d);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->concreteObj()->type(), type);
    EXPECT_EQ(back->userSpecifiedDuration(), 0.5f);
    EXPECT_EQ(back->hasTransition(), type != 0);
  }
  EXPECT_TRUE(dynamic_cast<TransitionInfoSlideUp*>(
      factory.createWithFadeOutClip(a, b, 4, 0.5f).get()));
  const fnd::PlistDictionary_t empty;
  EXPECT_EQ(factory.createWithFadeOutClip(a, b, &empty)->concreteObj()->type(), 0);
}

std::shared_ptr<av::AssetTrack_t> VideoTrack(int32_t id, double w, double h, float rate) {
  auto track = std::make_shared<av::AssetTrack_t>();
  track->trackID = id;
  track->mediaType = av::MediaType_t::video;
  track->naturalSize = cg::Size_t{w, h};
  track->nominalFrameRate = rate;
  return track;
}

TEST_F(ClipFixture, TransitionLayersRampOverTheOverlapLessOneFrame) {
  auto a = Clip(0, 3, "a");
  auto b = Clip(0, 3, "b");
  auto trackA = VideoTrack(1, 1280, 720, 30);
  auto trackB = VideoTrack(2, 1280, 720, 30);
  a->setVideoAVTrack(trackA);
  b->setVideoAVTrack(trackB);
  a->setOutputFrameSize({1280, 720});
  b->setOutputFrameSize({1280, 720});
  const cg::Size_t render{1280, 720};
  const av::TimeRange_t range = av::TimeRange_t::Make(av::Time_t::Make(2, 1), av::Time_t::Make(1, 1));
  auto& factory = TransitionInfoFactory::sharedFactory();

  const av::VideoCompositionInstruction_t fade =
      factory.createWithFadeOutClip(a, b, 1, 1.0f)->videoCompositionInstructionForTimeRange(range, render);
  EXPECT_TRUE(av::Equal(fade.timeRange, range));
  ASSERT_EQ(fade.layerInstructions.size(), 2u);
  EXPECT_EQ(fade.layerInstructions[0].trackID(), 2);  // the incoming clip on top
  const av::OpacityRamp_t in = fade.layerInstructions[0].opacityRamps().at(0);
  EXPECT_EQ(in.start, 0.0f);
  EXPECT_EQ(in.end, 1.0f);
  EXPECT_NEAR(av::GetSeconds(in.timeRange.duration), 0.9666666, 1e-6);
  // The outgoing clip stays opaque under the incoming one, so that the two mix without a
  // dip in brightness; alone (the last transition) it fades out to the background.
  EXPECT_TRUE(fade.layerInstructions[1].opacityRamps().empty());
  const av::VideoCompositionInstruction_t fadeOut =
      factory.createWithFadeOutClip(a, nullptr, 1, 1.0f)->videoCompositionInstructionForTimeRange(range, render);
  ASSERT_EQ(fadeOut.layerInstructions.size(), 1u);
  EXPECT_EQ(fadeOut.layerInstructions[0].opacityRamps().at(0).start, 1.0f);
  EXPECT_EQ(fadeOut.layerInstructions[0].opacityRamps().at(0).end, 0.0f);

  // A slide left brings the incoming clip from the right edge; the outgoing one dims to
  // 0.3 when the pictures have the same shape and to 0 when they differ.
  auto slide = factory.createWithFadeOutClip(a, b, 2, 1.0f);
  auto layers = slide->videoCompositionInstructionForTimeRange(range, render).layerInstructions;
  ASSERT_EQ(layers.size(), 2u);
  const av::TransformRamp_t ramp = layers[0].transformRamps().at(0);
  EXPECT_EQ(ramp.start.tx - ramp.end.tx, 1280);
  EXPECT_EQ(ramp.start.ty, ramp.end.ty);
  // frameSize comes from the movie: the outgoing clip dims to 0.3 when the two pictures
  // have the same shape and fades out fully when they differ.
  project_test::Library_t library(folder.Path() / "Library");
  av_movie_fixtures::MovieSpec_t wide;
  wide.width = 320, wide.height = 180;
  const std::wstring fourByThree = Wide(project_test::MakeMovie(folder.Path() / "four3.mp4"));
  auto movieClip = [&](const std::wstring& path, const std::shared_ptr<av::AssetTrack_t>& track) {
    auto clip = ClipInfo::initWithRawMovieInfo(RawMovieInfo::initWithMovieFile(path), project);
    clip->setVideoAVTrack(track);
    return clip;
  };
  auto c = movieClip(fourByThree, trackA);
  auto e = movieClip(fourByThree, trackB);
  auto w = movieClip(Wide(project_test::MakeMovie(folder.Path() / "wide.mp4", wide)), trackB);
  layers = factory.createWithFadeOutClip(c, e, 2, 1.0f)->videoCompositionInstructionForTimeRange(range, render)
               .layerInstructions;
  EXPECT_FLOAT_EQ(layers.at(1).opacityRamps().at(0).end, 0.3f);
  layers = factory.createWithFadeOutClip(c, w, 2, 1.0f)->videoCompositionInstructionForTimeRange(range, render)
               .layerInstructions;
  EXPECT_FLOAT_EQ(layers.at(1).opacityRamps().at(0).end, 0.0f);

  // The last transition slides the outgoing clip out to the left.
  auto last = factory.createWithFadeOutClip(a, nullptr, 2, 1.0f);
  layers = last->videoCompositionInstructionForTimeRange(range, render).layerInstructions;
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].transformRamps().at(0).end.tx - layers[0].transformRamps().at(0).start.tx, -1280);

  // Without a frame rate the layers end one nanosecond early.
  a->setVideoAVTrack(nullptr);
  b->setVideoAVTrack(nullptr);
  const auto plain = factory.createWithFadeOutClip(a, b, 1, 1.0f)->videoCompositionInstructionForTimeRange(range, render);
  EXPECT_EQ(plain.layerInstructions.at(0).opacityRamps().at(0).timeRange.duration.value, 999999999);
}

}  // namespace
