// The track information panel: its summary and further-statistics texts, the stack of its
// pieces, the disclosure button's title and the panel's height as tracks come and go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "CW_TrackInfoViewController.h"
#include "GDB_Track.h"
#include "GLO_Time.h"
#include "MEASUREMENT_Units.h"
#include "OLY_TestUnits.h"
#include "TLX_FakeTimeZone.h"
#include "WIN_ResourceString.h"

namespace cw_track_info_panel_test {

using Panel_t = TrackInfoViewController;
using Values_t = TrackInfoViewController::ExtraValues_t;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }
std::wstring Crl(const wchar_t* key) { return win::ResourceString(L"crl", key); }

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (!text.empty()) {
    const size_t end = text.find(L'\n', start);
    lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return lines;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A 1 Hz track of `count` points from 2015-03-05 12:00 UTC at 45° N 16° E, climbing 1 m a
// point, with a heart rate of 140 and a cadence of 80; `timed` false leaves out the times,
// `rich` false the altitude, heart rate and cadence.
std::unique_ptr<gdb::Track_t> Track(int count, bool timed = true, bool rich = true) {
  auto track = std::make_unique<gdb::Track_t>();
  for (int i = 0; i < count; ++i) {
    gdb::Trackpoint_t point;
    point.Position.LatDegrees(45.0 + i * 0.0001);
    point.Position.LonDegrees(16.0);
    if (timed) point.Time.Value(glo::Time_t(1425556800 + i));
    if (rich) {
      point.Altitude.Value(100.0 + i);
      point.HeartRate.Value(140);
      point.Cadence.Value(80);
    }
    track->push_back(point);
  }
  return track;
}

class TrackInfoPanel : public ::testing::Test {
 protected:
  void SetUp() override { measurement::SetUnits(std::make_shared<oly::test::Units_t>()); }
  void TearDown() override { measurement::SetUnits(nullptr); }
};

TEST_F(TrackInfoPanel, FurtherStatisticsShowOnlyValuesAboveTheThreshold) {
  struct Case_t {
    const char* what;
    Values_t values;
    std::vector<std::wstring> starts;  // the start of each line, in order
  };
  const std::wstring speed = Crl(L"IDS_CRL_62") + L": ";
  const std::wstring heart = Crl(L"IDS_CRL_AVG_HEARTRATE") + L": ";
  const std::wstring cadence = Crl(L"IDS_CRL_AVG_CADENCE") + L": ";
  const std::wstring climb = Crl(L"IDS_CRL_281") + L"/" + Crl(L"IDS_CRL_282") + L": ";
  const std::vector<Case_t> cases = {
      {"speed exactly 0.01", {0.01, {}, {}, {}, {}}, {}},
      {"speed 0.011", {0.011, {}, {}, {}, {}}, {speed}},
      {"heart rate 142.5", {{}, 142.5, {}, {}, {}}, {heart + L"143 " + Crl(L"IDS_CRL_BPM")}},
      {"heart rate 142.49", {{}, 142.49, {}, {}, {}}, {heart + L"142 " + Crl(L"IDS_CRL_BPM")}},
      {"cadence 89.5", {{}, {}, 89.5, {}, {}}, {cadence + L"90 " + Crl(L"IDS_CRL_RPM")}},
      {"ascent 0, descent 3", {{}, {}, {}, 0.0, 3.0}, {climb}},
      {"ascent 0, descent 0", {{}, {}, {}, 0.0, 0.0}, {}},
      {"ascent without descent", {{}, {}, {}, 5.0, {}}, {}},
      {"all four", {5.0, 150.0, 90.0, 12.0, 3.0}, {speed, heart, cadence, climb}},
  };
  for (const Case_t& c : cases) {
    const std::wstring text = Panel_t::extraInfoFromValues(c.values);
    const std::vector<std::wstring> lines = Lines(text);
    ASSERT_EQ(lines.size(), c.starts.size()) << c.what;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.starts[i], 0), 0u) << c.what;
    EXPECT_TRUE(text.empty() || text.back() != L'\n') << c.what;
  }
  // The values in the user's units: 5 m/s is 18 km/h, ascent and descent in feet.
  const std::vector<std::wstring> all = Lines(Panel_t::extraInfoFromValues(cases.back().values));
  EXPECT_NE(all[0].find(L"18"), std::wstring::npos);
  EXPECT_NE(all[0].find(L"km/h"), std::wstring::npos);
  EXPECT_NE(all[3].find(L"ft"), std::wstring::npos);
}

TEST_F(TrackInfoPanel, TheSummaryGivesTheLocalStartLengthAndDuration) {
  // The start place is an hour east of Greenwich.
  tlx::test::FakeTimeZone_t zone(3600);
  auto track = Track(121);
  const std::vector<std::wstring> lines = Lines(Panel_t::summaryStringFromTrack(track.get()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(Text(L"start_time_param").substr(0, 5), 0), 0u);
  // 13:00 at the start place, read as it stands.
  const std::wstring local = glo::Time_t(1425556800 + 3600).ToStringUtc(glo::Time_t::eShortDate, glo::Time_t::eShortTime);
  EXPECT_NE(lines[0].find(local), std::wstring::npos);
  ASSERT_FALSE(zone.Questions().empty());
  EXPECT_EQ(zone.Questions().front().utcTime, 1425556800);
  EXPECT_NEAR(static_cast<double>(zone.Questions().front().position.Lat()) / geo::gcSemicirclesPerDegree, 45.0, 1e-6);
  EXPECT_NE(lines[1].find(L"km"), std::wstring::npos);
  EXPECT_EQ(lines[2], win::ResourceString(L"Clipwright", L"duration_param", "", 0,
                                          glo::TimeSpan_t(120).DurationWithRounding(false)));
  // The further statistics of the same track: speed, heart rate, cadence, climb.
  EXPECT_EQ(Lines(Panel_t::extraInfoFromTrack(track.get())).size(), 4u);

  // Without times: the length alone. One timed point: no duration (elapsed time 0).
  EXPECT_EQ(Lines(Panel_t::summaryStringFromTrack(Track(5, false).get())).size(), 1u);
  const std::vector<std::wstring> single = Lines(Panel_t::summaryStringFromTrack(Track(1).get()));
  ASSERT_EQ(single.size(), 2u);
  EXPECT_EQ(single[1].rfind(Text(L"length_param").substr(0, 3), 0), 0u);
}

TEST_F(TrackInfoPanel, ThePiecesStackFromTheBottomAndTheButtonTitleFollowsTheDisclosure) {
  tlx::test::FakeTimeZone_t zone(0);
  QWidget map;
  map.resize(600, 400);
  Panel_t panel;
  panel.view()->setParent(&map);
  ak::SetFrame(panel.view(), ak::MakeRect(10, 10, 240, ak::Frame(panel.view()).size.height));
  map.show();
  Settle();
  const double empty = panel.view()->height();
  EXPECT_EQ(panel.infoButton()->text().toStdWString(), Text(L"more_info"));

  auto track = Track(61);
  panel.updateInfoWithTrack(track.get());
  Settle();
  EXPECT_TRUE(panel.view()->isVisible());
  auto bottomUp = [&] {
    std::vector<QWidget*> pieces;
    for (QWidget* piece : {panel.trackLinkedMoreInfoView(), panel.trackLinkedDisclosureView(),
                           panel.trackLinkedSummaryView()}) {
      if (piece->parentWidget() == panel.trackLinkedView() && !piece->isHidden()) pieces.push_back(piece);
    }
    std::sort(pieces.begin(), pieces.end(),
              [](QWidget* a, QWidget* b) { return ak::Frame(a).origin.y < ak::Frame(b).origin.y; });
    return pieces;
  };
  EXPECT_EQ(bottomUp(), (std::vector<QWidget*>{panel.trackLinkedDisclosureView(), panel.trackLinkedSummaryView()}));
  // The stack fills the container, and the panel grew by it.
  EXPECT_EQ(panel.trackLinkedView()->parentWidget(), panel.containerView());
  EXPECT_EQ(panel.trackLinkedView()->height(), panel.containerView()->height());
  const double closed = panel.view()->height();
  EXPECT_DOUBLE_EQ(closed, empty + panel.trackLinkedView()->height());
  // The pieces touch: each starts where the one below ends.
  EXPECT_DOUBLE_EQ(ak::Frame(panel.trackLinkedSummaryView()).origin.y,
                   ak::Frame(panel.trackLinkedDisclosureView()).MaxY());

  panel.disclosureButton()->click();
  Settle();
  EXPECT_EQ(panel.infoButton()->text().toStdWString(), Text(L"less_info"));
  EXPECT_EQ(bottomUp(), (std::vector<QWidget*>{panel.trackLinkedMoreInfoView(), panel.trackLinkedDisclosureView(),
                                               panel.trackLinkedSummaryView()}));
  EXPECT_DOUBLE_EQ(ak::Frame(panel.trackLinkedMoreInfoView()).origin.y, 0.0);
  EXPECT_DOUBLE_EQ(ak::Frame(panel.trackLinkedDisclosureView()).origin.y,
                   ak::Frame(panel.trackLinkedMoreInfoView()).MaxY());
  EXPECT_GT(panel.view()->height(), closed);
  // The text button works the disclosure too.
  panel.infoButton()->click();
  Settle();
  EXPECT_FALSE(panel.disclosureButton()->isChecked());
  EXPECT_EQ(panel.infoButton()->text().toStdWString(), Text(L"more_info"));
  EXPECT_DOUBLE_EQ(panel.view()->height(), closed);

  // A track with nothing for the further statistics has no disclosure piece, even when on.
  panel.disclosureButton()->click();
  Settle();
  auto bare = Track(3, false, false);
  panel.updateInfoWithTrack(bare.get());
  Settle();
  EXPECT_TRUE(panel.moreInfoTextField()->text().isEmpty());
  EXPECT_EQ(bottomUp(), std::vector<QWidget*>{panel.trackLinkedSummaryView()});

  // An empty track hides the panel and shrinks it by what its container held.
  const double held = panel.trackLinkedView()->height();
  const double before = panel.view()->height();
  gdb::Track_t none;
  panel.updateInfoWithTrack(&none);
  Settle();
  EXPECT_FALSE(panel.view()->isVisible());
  EXPECT_DOUBLE_EQ(panel.view()->height(), before - held);
  EXPECT_EQ(panel.trackLinkedView()->parentWidget() == panel.containerView() && panel.trackLinkedView()->isVisible(),
            false);
}

TEST_F(TrackInfoPanel, ABareTrackLeavesNoClipAndObserversHearOfIt) {
  Panel_t panel;
  int changes = 0;
  panel.setMovieInfoObserver([&] { ++changes; });
  panel.updateInfoWithMovieInfo(nullptr);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(panel.view()->isVisible());
  auto track = Track(2);
  panel.updateInfoWithTrack(track.get());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(panel.movieInfo(), nullptr);
  EXPECT_EQ(panel.currentRawMovieInfo(), nullptr);
  EXPECT_EQ(Panel_t::keyPathsForValuesAffectingValueForKey("currentRawMovieInfo"), std::set<std::string>{"movieInfo"});
  EXPECT_TRUE(Panel_t::keyPathsForValuesAffectingValueForKey("movieInfo").empty());
}

}  // namespace cw_track_info_panel_test
