// Where the timeline's marks go: music bars placed on the clips' cells by where each track
// ends, transition buttons at the seams, title icons on the clips a title overlaps, and
// music names fitted into their bars.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CW_TimelineOverlayView.h"

namespace cw_timeline_marks_test {

using cw::TimelineOverlayView;
using Clip_t = TimelineOverlayView::Clip_t;
using Track_t = TimelineOverlayView::MusicTrack_t;

av::Time_t Seconds(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

// Clips of those lengths played one after the other, cell i at {4 + 120 i, 20, 112, 96}.
std::vector<Clip_t> Clips(const std::vector<double>& lengths) {
  std::vector<Clip_t> clips;
  double start = 0;
  for (size_t i = 0; i < lengths.size(); ++i) {
    clips.push_back(Clip_t{Seconds(lengths[i]), start, start + lengths[i],
                           ak::MakeRect(4 + 120.0 * static_cast<double>(i), 20, 112, 96)});
    start += lengths[i];
  }
  return clips;
}

std::vector<Track_t> Tracks(const std::vector<double>& lengths) {
  std::vector<Track_t> tracks;
  for (size_t i = 0; i < lengths.size(); ++i) tracks.push_back(Track_t{Seconds(lengths[i]), L"t" + std::to_wstring(i)});
  return tracks;
}

TEST(TimelineMarks, MusicBarsFollowWhereTracksEndOnTheStrip) {
  struct Case {
    const char* what;
    std::vector<double> clips, tracks;
    // Left edge, right end point (bar width + 3) and overlap of each bar; the min width.
    std::vector<std::tuple<double, double, bool>> bars;
    double minWidth;
  };
  const std::vector<Case> cases = {
      {"no clips: 72-point bars from x 6", {}, {5, 5, 5}, {{6, 81, false}, {81, 156, false}, {156, 231, false}}, 231},
      // Clip 0 ends at maxX 116: the end point is 116 + 8.
      {"ends exactly at a clip's end", {10, 10}, {10}, {{6, 124, true}}, 124},
      // 2.5 s into clip 1 (x 124, width 112): 124 + 6 + 115 * 0.25 = 158.75.
      {"ends inside a clip, in proportion", {10, 10}, {12.5}, {{6, 158, true}}, 158},
      {"ends at a clip's start edge", {10, 10}, {10, 0.001}, {{6, 124, true}, {124, 130, true}}, 130},
      // The first track past the end still overlaps and ends at the last maxX + 8; later
      // ones are fixed and do not overlap.
      {"runs past the video", {10, 10}, {5, 30, 4, 4},
       {{6, 67, true}, {67, 244, true}, {244, 319, false}, {319, 394, false}}, 394},
      {"no music", {10}, {}, {}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double minWidth = -1;
    const auto bars = TimelineOverlayView::musicInfoRenders(Tracks(c.tracks), Clips(c.clips), minWidth, nullptr);
    ASSERT_EQ(bars.size(), c.bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
      const auto& [left, end, overlaps] = c.bars[i];
      EXPECT_EQ(bars[i].frame, ak::MakeRect(left, 9, end - left - 3, 20)) << i;
      EXPECT_EQ(bars[i].overlapsVideo, overlaps) << i;
      EXPECT_FALSE(bars[i].isSelected);
      EXPECT_EQ(bars[i].name, L"t" + std::to_wstring(i));
    }
    EXPECT_EQ(minWidth, c.minWidth);
  }
}

TEST(TimelineMarks, MusicBarsGetTheirFittedNames) {
  double minWidth = 0;
  const auto bars = TimelineOverlayView::musicInfoRenders(
      Tracks({3}), {}, minWidth, [](const std::wstring& name, ak::Size_t size) {
        return name + L"@" + std::to_wstring(static_cast<int>(size.width));
      });
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].drawnTitle, L"t0@72");
}

TEST(TimelineMarks, OneTransitionButtonPerSeam) {
  const auto clips = Clips({10, 10, 10});
  const auto marks = TimelineOverlayView::transitionInfoRenders(clips, {}, {});
  ASSERT_EQ(marks.size(), 4u);
  // Cells at x 4, 124, 244 (width 112), y 20 to 116: buttons 22 by 20 from the cell's middle.
  EXPECT_EQ(marks[0].frame, ak::MakeRect(4 - 8, 68, 22, 20));          // before the first clip
  EXPECT_EQ(marks[1].frame, ak::MakeRect(116, 68, 22, 20));            // after clip 0
  EXPECT_EQ(marks[2].frame, ak::MakeRect(236, 68, 22, 20));            // after clip 1
  EXPECT_EQ(marks[3].frame, ak::MakeRect(356 - 22 + 8, 68, 22, 20));   // end of the last clip
  for (const auto& mark : marks) EXPECT_EQ(mark.type(), 0) << "no transition object";
  EXPECT_TRUE(TimelineOverlayView::transitionInfoRenders({}, {}, {}).empty());
  EXPECT_EQ(TimelineOverlayView::transitionFrameFromClipFrame(ak::MakeRect(50, 10, 100, 40), 7).origin.x, 0);
}

TEST(TimelineMarks, TitleIconsOnTheClipsATitleOverlaps) {
  const auto clips = Clips({10, 10, 10});  // 0-10, 10-20, 20-30 s
  struct Case {
    const char* what;
    std::vector<TimelineOverlayView::TitleSpan_t> titles;
    std::vector<unsigned> clipsWithIcon;
  };
  const std::vector<Case> cases = {
      {"inside one clip", {{12, 2, 0}}, {1}},
      {"across a seam", {{8, 4, 0}}, {0, 1}},
      {"fade reaches the previous clip", {{10.5, 1, 1}}, {0, 1}},
      {"touching the end of clip 1 counts", {{20, 1, 0}}, {1, 2}},
      {"two titles on one clip give one icon", {{1, 1, 0}, {3, 1, 0}}, {0}},
      {"past the movie", {{40, 1, 1}}, {}},
      {"no titles", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto icons = TimelineOverlayView::titleInfoRenders(clips, c.titles);
    ASSERT_EQ(icons.size(), c.clipsWithIcon.size());
    for (size_t i = 0; i < icons.size(); ++i) {
      const unsigned clip = c.clipsWithIcon[i];
      EXPECT_EQ(icons[i].clipIndex, clip);
      const ak::Rect_t cell = clips[clip].frame;
      EXPECT_EQ(icons[i].frame, ak::MakeRect(cell.MaxX() - 17, cell.MaxY() - 67, 18, 18));
    }
  }
}

TEST(TimelineMarks, LongMusicNamesEndInAnEllipsis) {
  const std::wstring shortName = TimelineOverlayView::drawnStringForMusicTitle(L"Go", ak::Size_t{200, 20});
  EXPECT_EQ(shortName, L"\u266B Go");
  const std::wstring name(60, L'W');
  const std::wstring fitted = TimelineOverlayView::drawnStringForMusicTitle(name, ak::Size_t{90, 20});
  ASSERT_GE(fitted.size(), 3u);
  EXPECT_EQ(fitted.back(), L'\u2026');
  EXPECT_EQ(fitted.substr(0, 3), L"\u266B W");
  EXPECT_LT(fitted.size(), name.size());
  // However narrow the bar, the note and the ellipsis stay.
  const std::wstring narrow = TimelineOverlayView::drawnStringForMusicTitle(name, ak::Size_t{1, 20});
  EXPECT_EQ(narrow, L"\u266B\u2026");
}

}  // namespace cw_timeline_marks_test
