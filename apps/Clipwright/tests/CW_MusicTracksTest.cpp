// The music panel's arithmetic: the track at a playback time (with its 1/70 s look-ahead),
// the position in it, the video section, the steps and seeks, and reordering.
#include <gtest/gtest.h>

#include <string>

#include "CW_MusicTracks.h"

namespace cw_music_tracks_test {

using namespace cw::music;

av::Time_t S(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }
av::Time_t Ns(int64_t nanoseconds) { return av::Time_t::Make(nanoseconds, 1000000000); }

TEST(MusicTracksTest, TrackAtTimeSelectsTheLaterTrackAtAndJustBeforeABoundary) {
  const std::vector<av::Time_t> durations = {S(10), S(20), S(5)};
  struct Case_t {
    av::Time_t time;
    std::size_t index;
  } cases[] = {
      {S(0), 0},
      {S(9.98), 0},                        // more than 1/70 s before the end of track 0
      {Ns(10000000000 - 14285000), 1},     // less than 1/70 s before it
      {S(10), 1},                          // exactly at the boundary
      {S(29.99), 2},
      {S(35), 2},                          // the end of all music
      {S(100), 2},                         // far past it: the last track stays
      {av::Time_t::Make(299, 30), 0},      // at timescale 30 the look-ahead is cut to nothing
  };
  for (const Case_t& c : cases) EXPECT_EQ(TrackIndexAtTime(durations, c.time), c.index) << av::GetSeconds(c.time);
  EXPECT_EQ(TrackIndexAtTime({}, S(3)), 0u);
  EXPECT_EQ(av::Compare(StartOfTrack(durations, 2), S(30)), 0);
  EXPECT_EQ(av::Compare(StartOfTrack(durations, 7), S(35)), 0);
}

TEST(MusicTracksTest, PositionStopsAtTheEndOfTheLastTrackOnly) {
  TrackPosition_t inside = PositionInTrack(S(12.5), S(10), S(5), false);
  EXPECT_DOUBLE_EQ(inside.fraction, 0.5);
  TrackPosition_t past = PositionInTrack(S(40), S(30), S(5), true);
  EXPECT_EQ(av::Compare(past.position, S(5)), 0);
  EXPECT_DOUBLE_EQ(past.fraction, 1.0);
  EXPECT_DOUBLE_EQ(PositionInTrack(S(1), S(0), av::gcTimeZero, true).fraction, 0.0);
}

TEST(MusicTracksTest, VideoSectionIsTheShareThatPlaysUnderTheVideo) {
  EXPECT_DOUBLE_EQ(VideoSectionEnd(S(0), S(10), S(60)), 1.0);
  EXPECT_DOUBLE_EQ(VideoSectionEnd(S(50), S(10), S(60)), 1.0);   // ends exactly with the video
  EXPECT_DOUBLE_EQ(VideoSectionEnd(S(50), S(20), S(60)), 0.5);
  EXPECT_DOUBLE_EQ(VideoSectionEnd(S(70), S(20), S(60)), 0.0);   // starts after the video
}

TEST(MusicTracksTest, StepsStayInsideTheTrack) {
  const av::Time_t frame = av::Time_t::Make(1, 30);
  EXPECT_EQ(av::Compare(StepBack(S(12), S(10)), S(10)), 0);    // less than 5 s after the start
  EXPECT_EQ(av::Compare(StepBack(S(16), S(10)), S(11)), 0);
  EXPECT_EQ(av::Compare(StepBack(S(15), S(10)), S(10)), 0);
  EXPECT_EQ(av::Compare(StepForward(S(12), S(10), S(20), frame), S(17)), 0);
  EXPECT_EQ(av::Compare(StepForward(S(27), S(10), S(20), frame), av::Subtract(S(30), frame)), 0);
  EXPECT_EQ(av::Compare(StepForward(S(25), S(10), S(20), frame), S(30)), 0);  // exactly at the end
  EXPECT_EQ(av::Compare(ScrubTime(S(10), S(20), 0.25, frame), S(15)), 0);
  EXPECT_EQ(av::Compare(ScrubTime(S(10), S(20), 1.0, frame), av::Subtract(S(30), frame)), 0);
}

TEST(MusicTracksTest, ReorderingByIndexAndByDraggedRows) {
  using List = std::vector<std::string>;
  const List tracks = {"t0", "t1", "t2", "t3", "t4"};
  List dropped = tracks;
  EXPECT_EQ(DropRows(dropped, {0, 1}, 3), 1u);
  EXPECT_EQ(dropped, (List{"t2", "t0", "t1", "t3", "t4"}));
  dropped = tracks;
  EXPECT_EQ(DropRows(dropped, {1, 3}, 5), 3u);
  EXPECT_EQ(dropped, (List{"t0", "t2", "t4", "t1", "t3"}));
  dropped = tracks;
  EXPECT_EQ(DropRows(dropped, {3, 4}, 0), 0u);
  EXPECT_EQ(dropped, (List{"t3", "t4", "t0", "t1", "t2"}));

  for (std::size_t to : {3u, 4u}) {
    List moved = tracks;
    EXPECT_FALSE(MoveAtIndexToIndex(moved, 3, to).has_value());
    EXPECT_EQ(moved, tracks);
  }
  List moved = tracks;
  EXPECT_EQ(MoveAtIndexToIndex(moved, 0, 3), 2u);
  EXPECT_EQ(moved, (List{"t1", "t2", "t0", "t3", "t4"}));
  moved = tracks;
  EXPECT_EQ(MoveAtIndexToIndex(moved, 4, 0), 0u);
  EXPECT_EQ(moved, (List{"t4", "t0", "t1", "t2", "t3"}));
  EXPECT_FALSE(MoveAtIndexToIndex(moved, 9, 0).has_value());
}

}  // namespace cw_music_tracks_test
