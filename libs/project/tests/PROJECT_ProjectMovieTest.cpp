// The project movie built from real clip movies: where the clips land in the composition,
// the video composition's instructions, the audio mix, the music, the errors of a build
// and the size estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_CompositionRenderer.h"
#include "AV_FramePsnr.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "FND_PropertyList.h"
#include "HUD_GraphicsFactory.h"
#include "KAV_CompositionAdditions.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectComposition.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace project_project_movie_test {

namespace fs = std::filesystem;
using project_test::Narrow;
using project_test::Wide;

double Seconds(av::Time_t t) { return av::GetSeconds(t); }
// A timescale of one million keeps the fractional times used below on whole ticks: 39.99 s becomes
// 39,990,000/1,000,000, so a probe just before a boundary does not round onto it.
av::Time_t At(double s) { return av::Time_t::MakeWithSeconds(s, 1000000); }

// Builds real movies and sound files with small known lengths, so that each test can work out
// positions in the composition by hand. Every test gets a new instance, and therefore its own
// folder and library.
struct ProjectMovie : ::testing::Test {
  // Must stay declared before library: the library's path is taken from this folder during
  // construction, and members are destroyed in reverse order, so the library goes first.
  tlx::test::TempFolder_t folder{"project_movie_"};
  project_test::Library_t library{folder.Path() / "Library"};

  void SetUp() override { fs::create_directories(Narrow(app::AppProjectInfosPath())); }

  // Writes the movie as name.mp4 and saves the record made from it. Names have to differ within a
  // project, or two clips would share one file. The check is an EXPECT because the ASSERT macros
  // need a function returning void; after a failed check the caller receives a null record.
  std::shared_ptr<RawMovieInfo> Record(const std::string& name, av_movie_fixtures::MovieSpec_t spec) {
    auto record = RawMovieInfo::initWithMovieFile(Wide(project_test::MakeMovie(folder.Path() / (name + ".mp4"), spec)));
    EXPECT_TRUE(record);
    if (record) record->serialize();
    return record;
  }
  static av_movie_fixtures::MovieSpec_t Spec(const std::string& seconds, bool audio = false, std::string filter = {}) {
    av_movie_fixtures::MovieSpec_t spec;
    // At 10 frames a second a frame lasts 0.1 s, so clip ends and fades given in whole seconds
    // fall on frame boundaries. The rate is a string so that fractions such as 30000/1001 can be
    // passed too.
    spec.width = 160, spec.height = 120, spec.rate = "10", spec.seconds = seconds, spec.audio = audio;
    spec.videoFilter = std::move(filter);
    return spec;
  }
  // A project of one clip per movie length, joined by cross-fades of `fade` seconds.
  std::shared_ptr<ProjectInfo> Project(const std::vector<std::string>& lengths, float fade, bool audio = false) {
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    // Neighbouring clips get different pictures (plain, mirrored, inverted), so a fade between
    // them really changes the image. The list repeats from the fourth clip on.
    const char* filters[] = {"", "hflip", "negate"};
    for (size_t i = 0; i < lengths.size(); ++i) {
      records.push_back(Record("clip" + std::to_string(i), Spec(lengths[i], audio, filters[i % 3])));
    }
    auto project = ProjectInfo::initWithRawMovieInfos(records);
    // The bound is written i + 1 < size, since size - 1 would wrap round for an empty list. Three
    // clips give two transitions; a fade of 0 gives none and the clips simply follow each other.
    for (size_t i = 0; fade > 0 && i + 1 < lengths.size(); ++i) {
      auto& clips = project->clips();
      auto t = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[i], clips[i + 1], 1, fade);
      // Both clips hold the same transition object, as the outgoing one of the left clip and the
      // incoming one of the right. Setting only one side would leave the pair disagreeing about
      // the overlap.
      clips[i]->setTransitionOut(t);
      clips[i + 1]->setTransitionIn(t);
    }
    return project;
  }
  // A 16 kHz mono 16-bit sound file: exactly 256,000 bits per second.
  std::wstring Music(const std::string& name, int seconds) {
    // The file is named after the argument and ffmpeg's -y overwrites an existing one, so sounds
    // that have to exist side by side need different names.
    const std::string path = (folder.Path() / (name + ".mov")).string();
    EXPECT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                "sine=frequency=330:sample_rate=16000:duration=" + std::to_string(seconds), "-c:a",
                                "pcm_s16le", "-ac", "1", path}),
              0);
    return Wide(path);
  }
};

// Two 10 s clips sharing a 1 s fade last 10 + 10 - 1 = 19 s, and the second starts at 9 s. Between
// 9 and 10 s both are needed at once, which one track cannot hold, so pictures and sound each use
// two tracks.
TEST_F(ProjectMovie, CrossFadeOverlapsClipsOnDifferentTracks) {
  auto project = Project({"10", "10"}, 1.0f, true);
  auto movie = project->movie();
  ASSERT_TRUE(movie) << (project->movieError() ? Narrow(project->movieError()->localizedFailureReason) : "");
  const auto& clips = project->clips();
  EXPECT_DOUBLE_EQ(Seconds(movie->duration()), 19.0);
  EXPECT_DOUBLE_EQ(Seconds(clips[1]->timeRangeInMovie().start), 9.0);
  ASSERT_TRUE(clips[0]->videoAVTrack() && clips[1]->videoAVTrack());
  EXPECT_NE(clips[0]->videoAVTrack()->trackID, clips[1]->videoAVTrack()->trackID);
  ASSERT_TRUE(clips[0]->audioAVTrack() && clips[1]->audioAVTrack());
  EXPECT_NE(clips[0]->audioAVTrack()->trackID, clips[1]->audioAVTrack()->trackID);
  // The same composition until it is dropped; the tracks the clips hold go with it.
  EXPECT_EQ(project->movie(), movie);
  // The test's own reference has to go before the flush; while it is held the composition would
  // stay alive, and its tracks with it.
  movie.reset();
  project->flushMovie();
  EXPECT_FALSE(clips[0]->videoAVTrack());

  // The sound fades across the overlap: out from 9 to 10 s on the first track, in on the second.
  project->movie();
  // The mix is looked up by the track IDs the clips hold, and the flush cleared those, so the
  // movie is built again before this point.
  auto mix = project->audioMix();
  ASSERT_TRUE(mix);
  ASSERT_EQ(mix->inputParameters.size(), 2u);
  const av::AudioMixInputParameters_t* first = mix->parametersForTrackID(clips[0]->audioAVTrack()->trackID);
  const av::AudioMixInputParameters_t* second = mix->parametersForTrackID(clips[1]->audioAVTrack()->trackID);
  ASSERT_TRUE(first && second);
  EXPECT_FLOAT_EQ(first->volumeAtTime(At(5)), 1.0f);
  // Halfway through the 1 s ramp the outgoing sound is at 1 - 0.5 = 0.5. A quarter of the way in,
  // at 9.25 s, the incoming one is at 0.25. Outside the overlap both play at full volume.
  EXPECT_NEAR(first->volumeAtTime(At(9.5)), 0.5f, 1e-3);
  EXPECT_NEAR(second->volumeAtTime(At(9.25)), 0.25f, 1e-3);
  EXPECT_FLOAT_EQ(second->volumeAtTime(At(15)), 1.0f);
}

// Clips start at 0, 9 and 18 s, so the instructions should cover 0-9, 9-10, 10-18, 18-19 and 19-28
// s. A gap or an overlap between two of them would leave a time with no instruction or with two.
TEST_F(ProjectMovie, InstructionsTileTheMovieWithoutGaps) {
  auto project = Project({"10", "10", "10"}, 1.0f);
  auto video = project->videoCompositionForRenderSize({320, 240});
  ASSERT_TRUE(video);
  // Clip, fade, clip, fade, clip.
  ASSERT_EQ(video->instructions.size(), 5u);
  // Carries the end of the previous instruction, which the next one has to start at. The times are
  // compared with av::Compare and not as doubles, so even a difference too small to show in
  // seconds counts.
  av::Time_t t = av::gcTimeZero;
  for (const auto& instruction : video->instructions) {
    EXPECT_EQ(av::Compare(instruction.timeRange.start, t), 0) << Seconds(t);
    t = av::GetEnd(instruction.timeRange);
  }
  EXPECT_EQ(av::Compare(t, project->movie()->duration()), 0);
  EXPECT_DOUBLE_EQ(Seconds(t), 28.0);
  // Index 1 is the first fade, the stretch where two clips are visible and each needs a layer.
  EXPECT_EQ(video->instructions[1].layerInstructions.size(), 2u);
  EXPECT_DOUBLE_EQ(Seconds(video->frameDuration), 0.1);
  EXPECT_EQ(video->frameDuration.timescale, project->movie()->tracksWithMediaType(av::MediaType_t::video)
                                                 .front()->naturalTimeScale());
}

// Clips of different frame rates overlap on two video tracks: the movie plays one frame of
// the slowest track, at that track's time scale, whichever clip comes first.
TEST_F(ProjectMovie, FrameDurationIsThatOfTheSlowestVideoTrack) {
  // Both orders are tried because a frame duration taken simply from the first track or the first
  // clip would pass in one of them.
  for (const bool slowFirst : {false, true}) {
    std::vector<std::shared_ptr<RawMovieInfo>> records;
    for (const char* rate : {"60000/1001", "30000/1001"}) {
      av_movie_fixtures::MovieSpec_t spec = Spec("2");
      spec.rate = rate;
      // Inserting at the end keeps the fast clip first; inserting at the beginning puts the slow
      // one, made second, in front of it.
      records.insert(slowFirst ? records.begin() : records.end(),
                     Record(std::string("rate") + (rate[0] == '6' ? "60" : "30"), spec));
    }
    auto project = ProjectInfo::initWithRawMovieInfos(records);
    auto& clips = project->clips();
    // The half-second overlap forces the clips onto two video tracks; without it there might be no
    // second track to choose between.
    auto t = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[0], clips[1], 1, 0.5f);
    clips[0]->setTransitionOut(t);
    clips[1]->setTransitionIn(t);
    auto movie = project->movie();
    ASSERT_TRUE(movie);
    const auto tracks = movie->tracksWithMediaType(av::MediaType_t::video);
    ASSERT_EQ(tracks.size(), 2u);
    // The slow track is found by its measured rate and not by its index, since its place depends
    // on the clip order.
    const av::MutableCompositionTrack_t* slow =
        tracks[0]->nominalFrameRate() < tracks[1]->nominalFrameRate() ? tracks[0] : tracks[1];
    ASSERT_NEAR(slow->nominalFrameRate(), 29.97, 0.01) << slowFirst;
    const av::Time_t frame = project->videoCompositionFrameDuration();
    EXPECT_EQ(frame.timescale, slow->naturalTimeScale()) << slowFirst;
    // One frame at 30000/1001 frames a second lasts 1001/30000 s, about 0.0334 s, twice as long as
    // a frame of the other clip.
    EXPECT_NEAR(Seconds(frame), 1001.0 / 30000, 1e-6) << slowFirst;
  }
}

// Each of the first two clips breaks one condition for having sound, speed or volume, and the
// third meets both. All three movies do contain sound, so a missing audio track comes from the
// clip's settings.
TEST_F(ProjectMovie, SoundOnlyAtNormalSpeedAndAudibleVolume) {
  auto project = Project({"4", "4", "4"}, 0, true);
  auto& clips = project->clips();
  clips[0]->setPlaybackRate(2.0);
  clips[1]->setVolume(0);
  // The new playback rate changes the first clip's length and moves the clips after it, so the
  // time ranges are invalidated before the movie is built.
  project->invalidateClipTimeRanges();
  auto movie = project->movie();
  ASSERT_TRUE(movie);
  EXPECT_FALSE(clips[0]->audioAVTrack());
  EXPECT_FALSE(clips[1]->audioAVTrack());
  ASSERT_TRUE(clips[2]->audioAVTrack());
  // The fast clip's pictures are squeezed into its 2 s.
  EXPECT_DOUBLE_EQ(Seconds(clips[1]->timeRangeInMovie().start), 2.0);
  // 4 s at double speed take 2 s, then 4 s and 4 s: 10 s in all, with the third clip starting at 6
  // s.
  EXPECT_DOUBLE_EQ(Seconds(movie->duration()), 10.0);
  const auto audio = movie->tracksWithMediaType(av::MediaType_t::audio);
  ASSERT_EQ(audio.size(), 1u);
  // The single audio track is empty from 0 to 6 s and carries sound from 6 to 10 s, so its range
  // spans the whole movie.
  EXPECT_DOUBLE_EQ(Seconds(audio.front()->timeRange().duration), 10.0);  // empty until the third clip
}

TEST_F(ProjectMovie, ClipErrorsNameTheClip) {
  auto project = Project({"2", "2", "2"}, 0);
  auto missing = project->clips()[1]->rawMovieInfo();
  const std::wstring moviePath = missing->moviePath();
  // Renaming the file after the project was made leaves the record valid but its movie missing, so
  // the failure appears only when the movie is built.
  fs::rename(Narrow(moviePath), Narrow(moviePath) + ".gone");
  EXPECT_FALSE(project->movie());
  ASSERT_TRUE(project->movieError());
  // Copied by value, because the later successful build clears the project's error.
  const ProjectError_t error = *project->movieError();
  EXPECT_EQ(error.domain, cProjectErrorDomain);
  EXPECT_EQ(error.code, 201);
  EXPECT_NE(error.localizedFailureReason.find(moviePath), std::wstring::npos);
  // Clips are numbered from 1 in messages, so index 1 reads as 2. The spaces make the number stand
  // alone; a digit inside a path or a name would not satisfy the search.
  EXPECT_NE(error.localizedFailureReason.find(L" 2 "), std::wstring::npos) << Narrow(error.localizedFailureReason);
  EXPECT_NE(error.localizedFailureReason.find(missing->name()), std::wstring::npos);
  EXPECT_FALSE(error.localizedRecoverySuggestion.empty());
  EXPECT_FALSE(project->currentMovie());
  // The next request builds again.
  fs::rename(Narrow(moviePath) + ".gone", Narrow(moviePath));
  EXPECT_TRUE(project->movie());
  EXPECT_FALSE(project->movieError());

  // A movie without pictures: error 202 with the clip's number and name.
  auto sound = std::make_shared<av::Asset_t>(Narrow(
      Wide(project_test::MakeMovie(folder.Path() / "sound.m4a", [] {
        av_movie_fixtures::MovieSpec_t spec;
        spec.video = false, spec.audio = true;
        return spec;
      }()))));
  // The insert is called directly on an empty composition, so the error arrives through the out
  // parameter and not through the project.
  ProjectComposition_t composition;
  ProjectError_t noVideo;
  auto third = project->clips()[2];
  EXPECT_FALSE(third->insertAndScaleVideoTrack(*sound, nullptr, composition, av::gcTimeZero, &noVideo));
  EXPECT_EQ(noVideo.code, 202);
  EXPECT_NE(noVideo.localizedFailureReason.find(L"3"), std::wstring::npos);
  EXPECT_NE(noVideo.localizedFailureReason.find(third->rawMovieInfo()->name()), std::wstring::npos);
}

// A record whose movie cannot be opened without an exception once armed.
class ThrowingRecord_t : public RawMovieInfo {
 public:
  // Off at first, so the project can be set up and built once like any other before the failure is
  // switched on.
  bool armed = false;
  std::shared_ptr<av::Asset_t> movie() override {
    if (armed) throw std::runtime_error("the movie vanished while it was read");
    return RawMovieInfo::movie();
  }
};

// An exception thrown while a clip is being added must not escape from movie(): it becomes error
// 200 naming the clip, and the half-built movie and its music are dropped. A file that is simply
// missing gives 201 instead.
TEST_F(ProjectMovie, FailureWhileAppendingIsErrorTwoHundred) {
  std::vector<std::shared_ptr<RawMovieInfo>> records;
  for (int i = 0; i < 2; ++i) records.push_back(Record("plain" + std::to_string(i), Spec("2")));
  // The record is filled in by hand because initWithMovieFile hands back a plain RawMovieInfo, not
  // this subclass. The base path needs its closing slash, as the file name is kept separately.
  auto throwing = std::make_shared<ThrowingRecord_t>();
  const std::filesystem::path moviePath = project_test::MakeMovie(folder.Path() / "third.mp4", Spec("2"));
  throwing->setMovieBasePath(Wide(moviePath.parent_path().string()) + L"/");
  throwing->setMovieFileName(Wide(moviePath.filename().string()));
  throwing->setName(L"Third record");
  records.push_back(throwing);
  auto project = ProjectInfo::initWithRawMovieInfos(records);
  ASSERT_EQ(project->clips().size(), 3u);
  ASSERT_TRUE(project->movie()) << "the third movie opens before it is armed";
  // Without the flush the next movie() would return the composition already built, and the armed
  // record would never be asked.
  project->flushMovie();
  project->addMusicInfo(MusicInfo::initWithPath(Music("song", 2)));
  throwing->armed = true;
  EXPECT_FALSE(project->movie());
  ASSERT_TRUE(project->movieError());
  const ProjectError_t error = *project->movieError();
  EXPECT_EQ(error.domain, cProjectErrorDomain);
  EXPECT_EQ(error.code, 200);
  EXPECT_NE(error.localizedFailureReason.find(L"3"), std::wstring::npos) << Narrow(error.localizedFailureReason);
  EXPECT_NE(error.localizedFailureReason.find(L"Third record"), std::wstring::npos);
  // The project does have a music entry at this point, so an empty list shows that the failed
  // build kept no music tracks.
  EXPECT_TRUE(project->musicTracks().empty());
  EXPECT_FALSE(project->currentMovie());
}

// Entries are laid end to end and cut at the movie's end: the first fills 0-40 s, the second gets
// the 20 s that remain of its 40, and the third gets nothing. Two entries therefore share one
// track as two segments.
TEST_F(ProjectMovie, MusicFillsTheMovieAndFadesOut) {
  auto project = Project({"30", "30"}, 0);
  auto first = MusicInfo::initWithPath(Music("first", 40));
  auto second = MusicInfo::initWithPath(Music("second", 40), 0.5);
  auto third = MusicInfo::initWithPath(Music("third", 10));
  project->addMusicInfo(first);
  project->addMusicInfo(second);
  project->addMusicInfo(third);  // the movie is full before it
  auto movie = project->movie();
  ASSERT_TRUE(movie);
  EXPECT_DOUBLE_EQ(Seconds(movie->duration()), 60.0);
  auto tracks = project->musicTracks();
  ASSERT_EQ(tracks.size(), 1u);
  const auto& segments = tracks[0]->segments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_DOUBLE_EQ(Seconds(segments[0].timeMapping.target.start), 0);
  EXPECT_DOUBLE_EQ(Seconds(segments[0].timeMapping.target.duration), 40);
  EXPECT_DOUBLE_EQ(Seconds(segments[1].timeMapping.target.start), 40);
  EXPECT_DOUBLE_EQ(Seconds(segments[1].timeMapping.target.duration), 20);
  EXPECT_DOUBLE_EQ(Seconds(segments[1].timeMapping.source.start), 0);
  EXPECT_NE(segments[0].source.path, segments[1].source.path);
  // Lookups by time use the full lengths of the entries, 40 + 40 + 10 = 90 s, and not the 60 s
  // movie. The second entry covers 40-80 s, so it is found at 70 s although the movie has ended. A
  // start belongs to its entry, while the end of the list at 90 s belongs to none.
  EXPECT_EQ(project->musicInfoAtTime(At(70)), second);
  EXPECT_EQ(project->musicInfoAtTime(At(40)), second);
  EXPECT_EQ(project->musicInfoAtTime(At(39.99)), first);
  EXPECT_FALSE(project->musicInfoAtTime(At(90)));
  EXPECT_DOUBLE_EQ(Seconds(project->startTimeOfMusicAtIndex(1)), 40);
  // An index past the last entry gives the end of the whole list, the place where another entry
  // would begin.
  EXPECT_DOUBLE_EQ(Seconds(project->startTimeOfMusicAtIndex(7)), 90);
  // The number of audio tracks is one more than the highest valid index, so it has to give null.
  EXPECT_FALSE(project->musicTrack(static_cast<unsigned>(movie->tracksWithMediaType(av::MediaType_t::audio).size())));

  // 60 s of music at 256,000 bits per second adds 1,920,000 bytes.
  double clips = 0;
  for (const auto& clip : project->clips()) clips += clip->estimatedOutputFileSizeForResolution({160, 120}, 10);
  EXPECT_GT(clips, 0);
  // The clips' own estimates are subtracted, leaving the music's share alone. It counts the 60 s
  // that are heard, not the 90 s of the list.
  EXPECT_NEAR(project->estimatedFileSizeForResolution({160, 120}, 10) - clips, 1920000.0, 1e-3);
  EXPECT_DOUBLE_EQ(project->estimatedDiskSpaceRequiredForResolution({160, 120}, 10),
                   2 * project->estimatedFileSizeForResolution({160, 120}, 10));

  // The second entry plays at its own volume from 40 s; it is not the last entry, so no fade.
  auto mix = project->audioMix();
  const av::AudioMixInputParameters_t* music = mix->parametersForTrackID(tracks[0]->trackID());
  ASSERT_TRUE(music);
  EXPECT_FLOAT_EQ(music->volumeAtTime(At(20)), 1.0f);
  // 59 s lies within the movie's last five seconds, where a fade would already have lowered the
  // volume.
  EXPECT_FLOAT_EQ(music->volumeAtTime(At(59)), 0.5f);

  // Dropping the music tracks drops the composition; the next build puts them back.
  project->removeAllMusicTracks();
  EXPECT_TRUE(project->musicTracks().empty());
  project->movie();
  EXPECT_EQ(project->musicTracks().size(), 1u);
}

// A file with two sound tracks after a file with one: its first track goes on in the first
// music track where the earlier music ends, its second starts a music track of its own at 0.
TEST_F(ProjectMovie, ASecondSoundTrackOfAMusicFileStartsItsOwnMusicTrack) {
  // The first file ends at 10 s and the second lasts 8 s, so its first sound track belongs at
  // 10-18 s of the shared music track and its second at 0-8 s of a new one. The tracks of one file
  // thus do not start together in the movie.
  auto project = Project({"30"}, 0);
  project->addMusicInfo(MusicInfo::initWithPath(Music("one", 10)));
  const std::string two = (folder.Path() / "two.mov").string();
  ASSERT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                              "sine=frequency=330:sample_rate=16000:duration=8", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=16000:duration=8", "-map", "0:a", "-map", "1:a", "-c:a",
                              "pcm_s16le", "-ac", "1", two}),
            0);
  project->addMusicInfo(MusicInfo::initWithPath(Wide(two)));
  auto movie = project->movie();
  ASSERT_TRUE(movie);
  EXPECT_DOUBLE_EQ(Seconds(movie->duration()), 30.0);
  const auto tracks = project->musicTracks();
  ASSERT_EQ(tracks.size(), 2u);
  ASSERT_EQ(tracks[0]->segments().size(), 2u);
  EXPECT_DOUBLE_EQ(Seconds(tracks[0]->segments()[1].timeMapping.target.start), 10);
  EXPECT_DOUBLE_EQ(Seconds(tracks[0]->segments()[1].timeMapping.target.duration), 8);
  ASSERT_EQ(tracks[1]->segments().size(), 1u);
  EXPECT_DOUBLE_EQ(Seconds(tracks[1]->segments()[0].timeMapping.target.start), 0);
  EXPECT_DOUBLE_EQ(Seconds(tracks[1]->segments()[0].timeMapping.target.duration), 8);
}

TEST_F(ProjectMovie, LastMusicItemFadesOverTheLastFiveSeconds) {
  struct Case {
    int firstLength, lastLength;
    bool fades;
  };
  // In the first case the last entry starts at 28 s and is heard for 12 s, enough for a fade from
  // 35 to 40 s. In the second it starts at 36 s, after the fade would have begun, and keeps its
  // volume to the end.
  for (const Case& c : {Case{28, 40, true}, Case{36, 10, false}}) {
    auto project = Project({"40"}, 0);
    project->addMusicInfo(MusicInfo::initWithPath(Music("a" + std::to_string(c.firstLength), c.firstLength)));
    project->addMusicInfo(MusicInfo::initWithPath(Music("b" + std::to_string(c.lastLength), c.lastLength), 0.8));
    ASSERT_TRUE(project->movie());
    auto mix = project->audioMix();
    const auto tracks = project->musicTracks();
    ASSERT_EQ(tracks.size(), 1u);
    const av::AudioMixInputParameters_t* music = mix->parametersForTrackID(tracks[0]->trackID());
    ASSERT_TRUE(music);
    // Half a second either side of the change of entry shows that each plays at its own volume,
    // with no blending between them.
    EXPECT_FLOAT_EQ(music->volumeAtTime(At(c.firstLength - 0.5)), 1.0f) << c.firstLength;
    EXPECT_FLOAT_EQ(music->volumeAtTime(At(c.firstLength + 0.5)), 0.8f) << c.firstLength;
    // The fade scales the entry's own volume: 2.5 s before the end it is 0.8 * 2.5 / 5 = 0.4, and
    // 0.01 s before the end 0.8 * 0.01 / 5 = 0.0016.
    EXPECT_NEAR(music->volumeAtTime(At(37.5)), c.fades ? 0.4f : 0.8f, 1e-4) << c.firstLength;
    EXPECT_NEAR(music->volumeAtTime(At(39.99)), c.fades ? 0.0016f : 0.8f, 1e-3) << c.firstLength;
  }
}

// removeMusicInfo returns true only when the file lies in the project folder and no other saved
// entry uses it. Paths have to be resolved first, since a relative and an absolute entry can name
// the same file.
TEST_F(ProjectMovie, RemovingMusicTellsWhetherItsFileMayGo) {
  auto project = Project({"2"}, 0);
  fs::create_directories(Narrow(project->rootPath()));
  const std::wstring inside = project->rootPath() + L"song.mov";
  fs::copy_file(Narrow(Music("song", 2)), Narrow(inside));
  using V = fnd::PlistValue_t;
  auto relative = MusicInfo::initWithDictionary({{"TrackPath", V::String("song.mov")}}, project->rootPath());
  auto absolute = MusicInfo::initWithDictionary({{"TrackPath", V::String(Narrow(inside))}}, project->rootPath());
  auto outside = MusicInfo::initWithPath(Music("outside", 2));
  EXPECT_EQ(relative->trackURL(), inside);

  struct Case {
    std::vector<std::shared_ptr<MusicInfo>> saved;
    std::shared_ptr<MusicInfo> removed;
    bool mayDelete;
  };
  const Case cases[] = {
      {{relative}, relative, true},            // a relative path is matched as the file it names
      {{relative, absolute}, relative, false},  // another entry uses the same file
      {{absolute}, absolute, true},
      {{outside}, outside, false},              // never a file outside the project folder
  };
  for (const Case& c : cases) {
    // Every case sets its own list and saves it before removing, so the answer does not depend on
    // entries left from the case before.
    project->setMusicInfos(c.saved);
    project->serialize();
    EXPECT_EQ(project->removeMusicInfo(c.removed), c.mayDelete) << Narrow(c.removed->storedPath());
    // std::count compares the pointers, so this checks that this very entry has left the list;
    // another entry for the same file may remain.
    EXPECT_EQ(std::count(project->musicInfos().begin(), project->musicInfos().end(), c.removed), 0);
  }
  fs::remove(Narrow(project->rootPath() + L"project.plist"));
  EXPECT_FALSE(project->removeMusicInfo(relative));  // no saved project: keep the file
}

TEST_F(ProjectMovie, EstimatesFollowSizeAndFrameRate) {
  auto project = Project({"2"}, 0);
  auto clip = project->clips()[0];
  ASSERT_TRUE(project->movie());
  const double full = clip->estimatedOutputVideoDataRateForResolution({160, 120}, 10);
  EXPECT_GT(full, 0);
  // 80 x 60 has a quarter of the pixels. Asking for 60 frames a second adds nothing, because the
  // clip has only 10. Asking for 5, as in the next check, halves the rate.
  EXPECT_DOUBLE_EQ(clip->estimatedOutputVideoDataRateForResolution({80, 60}, 60), full / 4);
  EXPECT_DOUBLE_EQ(clip->estimatedOutputVideoDataRateForResolution({160, 120}, 5), full / 2);
  EXPECT_DOUBLE_EQ(project->highestVideoBitRateForResolution({160, 120}, 10), full);
  // Bits per second times 2 s, times 0.125 for bytes. The clip has no sound, so pictures are all
  // that counts.
  EXPECT_NEAR(clip->estimatedOutputFileSizeForResolution({160, 120}, 10), full * 2 * 0.125, 1e-6);
}

TEST_F(ProjectMovie, InsertTrackKeepsOffExcludedTracksAndUndoesFailures) {
  const std::string path = project_test::MakeMovie(folder.Path() / "plain.mp4", Spec("2"));
  const av::Asset_t asset(path);
  // A reference into the asset, which therefore has to outlive the inserts below.
  const av::AssetTrack_t& video = *asset.tracksWithMediaType(av::MediaType_t::video).front();
  const av::TimeRange_t range = av::TimeRange_t::Make(av::gcTimeZero, av::Time_t::Make(1, 1));
  av::MutableComposition_t composition;
  std::wstring error;
  auto* first = kav::InsertTrack(composition, asset, video, range, av::gcTimeZero, {}, &error);
  ASSERT_TRUE(first);
  // A compatible track is reused unless it is excluded.
  EXPECT_EQ(kav::InsertTrack(composition, asset, video, range, av::Time_t::Make(1, 1), {}, &error), first);
  // Same place as the insert before, but with the first track excluded, so a new track has to be
  // made.
  auto* second = kav::InsertTrack(composition, asset, video, range, av::Time_t::Make(1, 1), {first}, &error);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // A refused insert reports why and leaves no new track behind.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first iterator stop the line from being read as a function
  // declaration. The bytes are kept in a named string so that they outlive the asset made from
  // them.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const av::Asset_t memory = av::Asset_t::FromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // With both tracks excluded the insert would need a third one, so the count of 2 afterwards
  // shows that no empty track was left when it was refused.
  EXPECT_FALSE(kav::InsertTrack(composition, memory, *memory.tracksWithMediaType(av::MediaType_t::video).front(), range,
                                av::gcTimeZero, {first, second}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(composition.tracks().size(), 2u);
}


// Three 4 s clips with 1 s fades start at 0, 3 and 6 s and last 10 s. The composition's frames are
// compared with ffmpeg's rendering of the same three files, which checks timing and blending
// together.
TEST_F(ProjectMovie, CrossFadesMatchAReferenceRender) {
  auto project = Project({"4", "4", "4"}, 1.0f);
  auto movie = project->movie();
  ASSERT_TRUE(movie);
  auto video = project->videoCompositionForRenderSize({160, 120});
  ASSERT_TRUE(video);
  std::string reference;
  const auto& clips = project->clips();
  auto path = [&](size_t i) { return Narrow(clips[i]->rawMovieInfo()->moviePath()); };
  // The transition's layers ramp over the overlap less one frame (0.9 s at 10 frames a
  // second): xfade mixes the same way with that ramp, P running from 1 to 0 over 1 s.
  const std::string ramp = "min(1,(1-P)/0.9)";
  // The single quotes keep the commas of the expression from being taken as separators between
  // filters. The text ends with the duration so that each use can append its own offset.
  const std::string mix = "xfade=transition=custom:expr='A*(1-" + ramp + ")+B*" + ramp + "':duration=1";
  ASSERT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-i", path(0), "-i", path(1), "-i", path(2),
                              "-filter_complex",
                              // Each input turned into RGB the way a plain decode does it, so that
                              // only the blending is compared.
                              "[0]format=rgb24,format=gbrp[a];[1]format=rgb24,format=gbrp[b];"
                              "[2]format=rgb24,format=gbrp[c];"
                              "[a][b]" + mix + ":offset=3[ab];"
                              "[ab][c]" + mix + ":offset=6,format=rgb24",
                              "-f", "rawvideo", "-"},
                             {.output = &reference}),
            0);
  // Three bytes a pixel make 57,600 bytes a frame, so frame n of the reference starts at n *
  // 57,600.
  const size_t frameBytes = 160 * 120 * 3;
  ASSERT_EQ(reference.size(), frameBytes * 100);  // 10 s at 10 frames per second
  av::CompositionFrameSource_t source(*movie, *video, av::TimeRange_t::Make(av::gcTimeZero, movie->duration()));
  ASSERT_EQ(source.frameCount(), 100u);
  std::vector<cg::Image_t> frames;
  cg::Image_t frame;
  av::Time_t time;
  while (source.Next(frame, time)) frames.push_back(frame.Copy());
  // The comparison below indexes up to frame 99, so a short render has to stop the test here.
  ASSERT_EQ(frames.size(), 100u);
  // Frames of each clip alone (59 and 99 lie a frame before a clip's end, where the source
  // time is a sum of times of unrelated timescales) and frames all through both fades.
  for (int index : {5, 20, 29, 30, 31, 33, 35, 37, 39, 45, 59, 60, 62, 65, 68, 75, 90, 99}) {
    // The fades cover frames 30-39 and 60-69; the other indexes fall where one clip is shown
    // alone, including frames 29 and 59 just before a fade begins.
    const double psnr = av_test::FramePsnr(frames[index], reference.substr(index * frameBytes, frameBytes),
                                            av_test::ReferenceLayout_t::rgb24);
    EXPECT_GE(psnr, 35.0) << "frame " << index;
  }
}

}  // namespace project_project_movie_test
