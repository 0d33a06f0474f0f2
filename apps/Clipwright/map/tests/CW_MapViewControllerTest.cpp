// The web map over the real web engine with the stub map page (tests/data/map_stub.html,
// copied as each provider's page into a private pages folder): the commands the page gets,
// read back from its record of them, the page's callbacks into the player and the trim
// panel, the views shown without a track or without internet, provider changes, and the
// China-map converter's late results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CW_ClipInfoWindowController.h"
#include "CW_MapViewController.h"
#include "CW_PlaybackFakes.h"
#include "CW_PlaybackViewController.h"
#include "CW_PreferencesViewController.h"
#include "CW_SelectGpsLogView.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Track.h"
#include "GEO_Position.h"
#include "GUI_SegmentedControl.h"
#include "KAV_TrackJson.h"
#include "NET_Reachability.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_Application.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TLX_UsageCollectorFake.h"
#include "USG_AnalyticsCollector.h"
#include "WK_WebView.h"
#include "TLX_QtWait.h"

namespace cw_map_view_controller_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace cw_playback_fakes;
using V = fnd::PlistValue_t;

constexpr long cStart = 1600000000;
constexpr double cSemicirclesPerDegree = 11930464.711111112;

using tlx::test::WaitFor;

class RecordingCollector_t : public tlx::test::UsageCollectorFake_t {
 public:
  std::vector<std::wstring> heavy;

 protected:
  void RecordHeavy(const std::wstring& key) override { heavy.push_back(key); }
};

class TrackEdit_t : public FakeTrackEdit_t {
 public:
  std::vector<std::string> moves;
  void updateTrackPositionWithPrevTrackIndex(size_t prev, size_t next, double percentage) override {
    moves.push_back(std::to_string(prev) + "-" + std::to_string(next) + (percentage >= 0 && percentage <= 1 ? " ok" : " bad"));
  }
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<ClipInfo>&) override {
    moves.push_back(project ? "project" : "no project");
  }
  void linkTrackFile() override { moves.push_back("link"); }
};

class Trim_t : public FakeTrim_t {
 public:
  Trim_t() { calls = &log; }
  cw::TrackEditPanelIntf_t* trackEditViewController() override { return &edit; }
  TrackEdit_t edit;
  std::vector<std::string> log;
};

// The China-map converter as the test drives it: answers nothing at first and hands the
// listener to the test.
class Converter_t : public MapViewController::BaiduConverterIntf_t {
 public:
  std::list<kav::LatsLonsJson_t> JsonFromTrack(const gdb::Track_t&) override {
    ++trackRequests;
    return converted;
  }
  kav::LatsLonsJson_t JsonFromTrackSegment(const gdb::Track_t&, unsigned) override { return {}; }
  void TransformGPS2Baidu(const geo::Position_t&, double&, double&) override { ++positionRequests; }
  std::list<kav::LatsLonsJson_t> converted;
  int trackRequests = 0;
  int positionRequests = 0;
};

// A track of `count` points heading north with new recording segments at the given points.
gdb::Track_t TrackWithGaps(int count, const std::vector<int>& gaps) {
  gdb::Track_t track;
  for (int i = 0; i < count; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(500000000 + i * 1000, 100000000);
    point.Time.Value(glo::Time_t(cStart + i));
    point.NewSegment = std::find(gaps.begin(), gaps.end(), i) != gaps.end();
    track.push_back(point);
  }
  return track;
}

class MapView : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path pages = folder.Path() / "maps";
    const std::string stub = tlx::test::SourceDir() + "/apps/Clipwright/map/tests/data/map_stub.html";
    for (const char* provider : {"bing", "google", "baidu"}) {
      fs::create_directories(pages / provider);
      fs::copy_file(stub, pages / provider / "index.html");
    }
    MapViewController::SetLocalPagesFolder(pages.string());
    MapViewController::ForgetRecordedUsage();
    net::SetInternetAvailabilityCheck([this] { return online; });
    Defaults().SetObject(V::Integer(0), "Map");
    Defaults().RemoveObject("CurrentBingMapType");
    usg::SetAnalyticsCollector(&collector);
  }
  void TearDown() override {
    usg::SetAnalyticsCollector(nullptr);
    net::SetInternetAvailabilityCheck(nullptr);
    MapViewController::SetLocalPagesFolder("");
    MapViewController::SetPageAddressProvider(nullptr);
    MapViewController::SetBaiduConverterMaker(nullptr);
    MapViewController::SetLinkOpener(nullptr);
    cw::SetEditPanels({});
    Defaults().RemoveObject("Map");
    Defaults().RemoveObject("CurrentBingMapType");
  }
  static fnd::UserDefaults_t& Defaults() { return fnd::UserDefaults_t::Standard(); }

  // The commands the page has recorded so far.
  static std::vector<std::string> Calls(MapViewController& map) {
    const wk::ScriptAnswer_t answer = map.webView().EvaluateJson(L"window.calls || []", 30s);
    std::vector<std::string> calls;
    Json::Value value;
    std::istringstream(answer.json) >> value;
    for (const Json::Value& call : value) calls.push_back(call.asString());
    return calls;
  }
  static std::string Evaluate(MapViewController& map, const std::wstring& expression) {
    return map.webView().EvaluateJson(expression, 30s).json;
  }
  // Waits until the page has recorded a command beginning with `prefix` at least `count` times.
  static bool WaitForCall(MapViewController& map, const std::string& prefix, size_t count = 1) {
    return WaitFor([&] {
      size_t seen = 0;
      for (const std::string& call : Calls(map)) seen += call.rfind(prefix, 0) == 0;
      return seen >= count;
    });
  }
  // The commands after the last one beginning with `marker`.
  static std::vector<std::string> After(const std::vector<std::string>& calls, const std::string& marker) {
    size_t at = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].rfind(marker, 0) == 0) at = i;
    }
    return at == calls.size() ? std::vector<std::string>() : std::vector<std::string>(calls.begin() + at + 1, calls.end());
  }
  static std::vector<std::string> Names(const std::vector<std::string>& calls) {
    std::vector<std::string> names;
    for (const std::string& call : calls) names.push_back(call.substr(0, call.find('[')));
    return names;
  }

  tlx::test::TempFolder_t folder{"cw_map_"};
  RecordingCollector_t collector;
  bool online = true;
};

TEST_F(MapView, AnUnknownProviderLoadsBingAndAShortMapTypeIsSentAsMap) {
  Defaults().SetObject(V::Integer(5), "Map");
  Defaults().SetObject(V::String("m"), "CurrentBingMapType");
  MapViewController map;
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kNoTrack);
  map.updateForTrack(nullptr);
  // No playback controller: the map is wanted even without a track.
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kMap);
  ASSERT_TRUE(map.webViewUrlWasLoaded());
  ASSERT_TRUE(WaitForCall(map, "SetMapControlTitles"));
  EXPECT_EQ(Evaluate(map, L"window.provider"), "\"bing\"");
  map.updateForTrack(nullptr);
  ASSERT_TRUE(WaitForCall(map, "SetMapType"));
  const std::vector<std::string> calls = Calls(map);
  EXPECT_EQ(calls.front(), "Initialize[]");
  EXPECT_EQ(calls[1], "SetMapControlTitles[\"Map\",\"Map\",\"Satellite\"]");
  EXPECT_EQ(After(calls, "SetMapControlTitles"),
            (std::vector<std::string>{"HideTrack[]", "ClearBackgroundTrack[]", "SetMapType[\"map\"]"}));
  // The page's choice of map type is stored.
  map.webView().RunScript(L"console.MapTypeChanged('aerial');");
  ASSERT_TRUE(WaitFor([] { return Defaults().StringForKey("CurrentBingMapType").value_or("") == "aerial"; }));

  // A stored type is the page's text, sent back as it is: quotes, backslashes, a script end
  // and line separators stay inside the text.
  const std::string tricky = "a\"b'c\\</script>\xe2\x80\xa8\xe2\x80\xa9\n');window.hacked=1;('";
  Defaults().SetObject(V::String(tricky), "CurrentBingMapType");
  map.updateForTrack(nullptr);
  ASSERT_TRUE(WaitForCall(map, "SetMapType", 2));
  const std::string sent = Calls(map).back();
  ASSERT_EQ(sent.rfind("SetMapType[", 0), 0u) << sent;
  Json::Value type;
  std::istringstream(sent.substr(sent.find('['))) >> type;
  ASSERT_EQ(type.size(), 1u) << sent;
  EXPECT_EQ(type[0].asString(), tricky);
  EXPECT_EQ(Evaluate(map, L"window.hacked || null"), "null");
}

TEST_F(MapView, ATrackWithTwoGapsIsOneSetTrackAndTwoAddTracks) {
  const gdb::Track_t track = TrackWithGaps(9, {3, 6});
  ASSERT_EQ(kav::JsonFromTrack(track, false).size(), 3u);
  MapViewController map;
  map.updateForTrack(&track);
  ASSERT_TRUE(WaitForCall(map, "SetMapControlTitles"));
  map.updateForTrack(&track);
  ASSERT_TRUE(WaitForCall(map, "SetMapType"));
  const std::vector<std::string> sent = After(Calls(map), "SetMapControlTitles");
  EXPECT_EQ(Names(sent), (std::vector<std::string>{"SetTrack", "AddTrack", "AddTrack", "ShowTrack", "SetMapType"}));
  // The pieces as the page's track text, each sent as two JSON texts.
  const std::list<kav::LatsLonsJson_t> pieces = kav::JsonFromTrack(track, false);
  Json::Value first;
  std::istringstream(sent[0].substr(sent[0].find('['))) >> first;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].asString(), base::string::ToUtf8(pieces.front().lats));
  EXPECT_EQ(first[1].asString(), base::string::ToUtf8(pieces.front().lons));

  // The marker in degrees, and hiding it.
  map.updateTrackPosition(geo::Position_t(500000000, 100000000));
  map.hideMarker();
  ASSERT_TRUE(WaitForCall(map, "HideMarker"));
  const std::vector<std::string> marker = After(Calls(map), "SetMapType");
  ASSERT_EQ(marker.size(), 2u);
  Json::Value position;
  std::istringstream(marker[0].substr(marker[0].find('['))) >> position;
  EXPECT_NEAR(position[0].asDouble(), 500000000 / cSemicirclesPerDegree, 1e-12);
  EXPECT_NEAR(position[1].asDouble(), 100000000 / cSemicirclesPerDegree, 1e-12);
  EXPECT_EQ(marker[1], "HideMarker[]");
}

// The player of a clip with a 25-point log, ready to seek, and its map.
struct Player_t {
  explicit Player_t(project_telemetry_support::TelemetryProjects_t& projects) {
    controller = std::make_unique<PlaybackViewController>(
        [this] {
          auto player = std::make_shared<FakePlayer_t>();
          players.push_back(player.get());
          return player;
        },
        false);
    controller->setMovieView(&view);
    controller->setControls(&controls);
    clip = projects.Record(20, *project_test::MakeTrack(cStart, 25), 0, "ride");
  }
  FakePlayer_t& player() { return *players.back(); }
  void Ready() {
    player().setStatus(av::PlayerStatus_t::readyToPlay);
    player().setItemStatus(av::PlayerItemStatus_t::readyToPlay);
    while (!player().seeks.empty()) player().completeSeek(true);
    player().log.clear();
  }
  std::vector<FakePlayer_t*> players;
  FakeMovieView_t view;
  FakeControls_t controls;
  std::shared_ptr<RawMovieInfo> clip;
  std::unique_ptr<PlaybackViewController> controller;
};

TEST_F(MapView, DraggingTheMarkerSeeksTheVideoOrMovesTheAlignment) {
  tlx::test::FakeTimeZone_t timeZone(0);
  project_telemetry_support::TelemetryProjects_t projects("cw_map_drag_");
  Player_t p(projects);
  MapViewController map(p.controller.get());
  p.controller->setMapViewController(&map);
  p.controller->setViewIsInWindow(true);
  p.controller->setMovieInfo(p.clip);
  p.Ready();
  ASSERT_TRUE(WaitForCall(map, "SetTrack"));
  // Three tenths of the way from the eleventh point to the twelfth.
  const double lat10 = (500000000 + 10 * 1000 + 300) / cSemicirclesPerDegree;
  const double lon = 100000000 / cSemicirclesPerDegree;

  // 2 km south of the track's first point: outside the search circle.
  // Numbers written into the script in the C locale: the toolkit sets the user's locale,
  // in which printf-style formatting may write a decimal comma.
  std::ostringstream south;
  south.imbue(std::locale::classic());
  south.precision(17);
  south << "dragMarkerTo(" << 500000000 / cSemicirclesPerDegree - 0.018 << ", " << lon << ");";
  map.webView().RunScript(base::string::FromUtf8(south.str()));
  ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"window.answers.length") == "1"; }));
  EXPECT_EQ(Evaluate(map, L"window.answers[0]"), "[]");
  EXPECT_TRUE(p.player().seeks.empty());
  EXPECT_TRUE(collector.heavy.empty());

  // On the track: the video goes to that place.
  std::ostringstream on;
  on.imbue(std::locale::classic());
  on.precision(17);
  on << "dragMarkerTo(" << lat10 << ", " << lon << ");";
  map.webView().RunScript(base::string::FromUtf8(on.str()));
  ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"window.answers.length") == "2"; }));
  Json::Value answer;
  std::istringstream(Evaluate(map, L"window.answers[1]")) >> answer;
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_NEAR(answer[0].asDouble(), lat10, 1e-6);
  EXPECT_NEAR(answer[1].asDouble(), lon, 1e-6);
  ASSERT_EQ(p.player().seeks.size(), 1u);
  EXPECT_NEAR(av::GetSeconds(p.player().seeks[0].time), 10.3, 0.01);
  EXPECT_EQ(collector.heavy, std::vector<std::wstring>{L"track_map_drag"});

  // While the trim panel realigns the log the alignment moves, not the video; the event is
  // recorded the first time only.
  p.player().completeSeek(true);
  Trim_t trim;
  trim.adjusting = true;
  cw::EditPanels_t panels;
  panels.trim = &trim;
  cw::SetEditPanels(panels);
  for (int drag = 0; drag < 2; ++drag) map.webView().RunScript(base::string::FromUtf8(on.str()));
  ASSERT_TRUE(WaitFor([&] { return trim.edit.moves.size() == 2; }));
  EXPECT_EQ(trim.edit.moves, (std::vector<std::string>{"10-11 ok", "10-11 ok"}));
  EXPECT_TRUE(p.player().seeks.empty());
  EXPECT_EQ(collector.heavy, (std::vector<std::wstring>{L"track_map_drag", L"track_realign_map_drag"}));
  p.controller->setMapViewController(nullptr);
}

TEST_F(MapView, OnTheEditPageAProjectWithoutLogShowsTheNoTrackViewUnlessATrackIsAdjusted) {
  tlx::test::FakeTimeZone_t timeZone(0);
  project_telemetry_support::TelemetryProjects_t projects("cw_map_edit_");
  Player_t p(projects);
  FakeAppDelegate_t app;
  app.edit = p.controller.get();
  auto project = ProjectInfo::initWithRawMovieInfos({projects.Record(5, gdb::Track_t(), 0, "bare")});
  ASSERT_TRUE(project);
  ASSERT_FALSE(project->anyClipsHaveGps());
  MapViewController map(p.controller.get());
  map.updateForMovieInfo(project.get());
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kNoTrack);
  // The add-GPS button opens the log chooser for the selected project.
  Trim_t trim;
  cw::EditPanels_t panels;
  panels.trim = &trim;
  cw::SetEditPanels(panels);
  app.project = project;
  static_cast<QPushButton*>(map.addGpsButton())->click();
  EXPECT_EQ(trim.edit.moves, (std::vector<std::string>{"project", "link"}));
  trim.adjusting = true;
  map.updateForMovieInfo(project.get());
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kMap);
  // Another player (the pop-up) shows the map for it anyway.
  trim.adjusting = false;
  app.edit = nullptr;
  map.updateForMovieInfo(project.get());
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kMap);
}

TEST_F(MapView, AProviderChangeEmptiesThePageAndTheNextUpdateLoadsTheNewOne) {
  tlx::test::FakeTimeZone_t timeZone(0);
  project_telemetry_support::TelemetryProjects_t projects("cw_map_provider_");
  Player_t p(projects);
  MapViewController map(p.controller.get());
  p.controller->setMapViewController(&map);
  p.controller->setViewIsInWindow(true);
  p.controller->setMovieInfo(p.clip);
  // The page's "MapDidInitialize" makes the player hand the map its clip again.
  ASSERT_TRUE(WaitForCall(map, "SetTrack"));
  EXPECT_EQ(Evaluate(map, L"window.provider"), "\"bing\"");

  Defaults().SetObject(V::Integer(1), "Map");
  notification::DefaultCenter().PostNotification(PreferencesViewController::cMapPreferenceChanged, nullptr);
  EXPECT_FALSE(map.webViewUrlWasLoaded());
  ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"window.provider || null") == "null"; }));
  map.updateForMovieInfo(p.clip.get());
  ASSERT_TRUE(WaitForCall(map, "SetTrack"));
  EXPECT_EQ(Evaluate(map, L"window.provider"), "\"google\"");
  const std::vector<std::string> names = Names(Calls(map));
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
            (std::vector<std::string>{"Initialize", "SetMapControlTitles"}));
  p.controller->setMapViewController(nullptr);
}

TEST_F(MapView, BaiduHidesTheTrackUntilTheConverterReportsIt) {
  Defaults().SetObject(V::Integer(2), "Map");
  std::shared_ptr<Converter_t> converter;
  std::shared_ptr<kav::MapViewBaiduConverterListener> listener;
  MapViewController::SetBaiduConverterMaker([&](std::shared_ptr<kav::MapViewBaiduConverterListener> l) {
    listener = l;
    converter = std::make_shared<Converter_t>();
    return converter;
  });
  const gdb::Track_t track = TrackWithGaps(5, {});
  auto map = std::make_unique<MapViewController>();
  ASSERT_TRUE(listener && converter);
  map->updateForTrack(&track);
  ASSERT_TRUE(WaitForCall(*map, "SetMapControlTitles"));
  EXPECT_EQ(Evaluate(*map, L"window.provider"), "\"baidu\"");
  map->updateForTrack(&track);
  map->updateTrackPosition(geo::Position_t(500000000, 100000000));
  ASSERT_TRUE(WaitForCall(*map, "SetMapType"));
  EXPECT_EQ(Names(After(Calls(*map), "SetMapControlTitles")), (std::vector<std::string>{"HideTrack", "SetMapType"}));
  EXPECT_GE(converter->trackRequests, 2);
  EXPECT_EQ(converter->positionRequests, 1);

  // The converter reports from its own thread; the map draws on the main thread.
  std::list<kav::LatsLonsJson_t> converted{{L"[ 39.9,39.91 ]", L"[ 116.4,116.41 ]"}};
  std::thread([&] {
    listener->TrackReady(converted);
    listener->LatLonReady(39.9, 116.4);
  }).join();
  ASSERT_TRUE(WaitForCall(*map, "SetMarkerPosition"));
  EXPECT_EQ(After(Calls(*map), "SetMapType"),
            (std::vector<std::string>{"SetTrack[\"[ 39.9,39.91 ]\",\"[ 116.4,116.41 ]\"]", "ShowTrack[]",
                                      "SetMarkerPosition[39.9,116.4]"}));

  // Results after the map is gone are dropped.
  map.reset();
  listener->TrackReady(converted);
  listener->LatLonReady(1, 2);
  for (int i = 0; i < 5; ++i) fnd::RunLoop_t::Main().RunOnce(fnd::kCommonRunLoopModes, fnd::RunLoopClock_t::now());
}

TEST_F(MapView, WithoutInternetTheRetryRunsTheUpdateAgain) {
  const gdb::Track_t track = TrackWithGaps(5, {});
  online = false;
  MapViewController map;
  map.updateForTrack(&track);
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kNoInternet);
  online = true;
  static_cast<QPushButton*>(map.retryLoadMapButton())->click();
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kMap);
}

// The page's console keeps its own members beside the callbacks: the page's and the
// provider's warnings and errors are console messages (written to the log), not calls that
// fail; "log" is the bridge's.
TEST_F(MapView, ThePagesConsoleKeepsItsOwnMembers) {
  MapViewController map;
  map.updateForTrack(nullptr);
  ASSERT_TRUE(WaitForCall(map, "SetMapControlTitles"));
  map.webView().RunScript(
      L"try { console.warn('w'); console.error('e'); console.info('i'); window.consoleAnswer = 'ok'; }"
      L" catch (e) { window.consoleAnswer = String(e); }");
  ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"window.consoleAnswer || null") != "null"; }));
  EXPECT_EQ(Evaluate(map, L"window.consoleAnswer"), "\"ok\"");
  // The callbacks are the bridge's and cannot be replaced by the page.
  EXPECT_EQ(Evaluate(map, L"(function () { var before = console.log; try { console.log = null; } catch (e) {}"
                          L" return console.log === before && typeof console.MapDidInitialize === 'function'; })()"),
            "true");
}

// The page's main frame does not scroll: a page larger than the view shows no scroll bars.
TEST_F(MapView, AMapPageLargerThanTheViewShowsNoScrollBars) {
  const fs::path page = folder.Path() / "maps" / "bing" / "index.html";
  fs::remove(page);
  std::ofstream(page) << "<!DOCTYPE html><html><body style='margin:0'><div style='width:3000px;height:5000px'></div>"
                         "<script>window.calls = [];"
                         "window.SetMapControlTitles = function () { window.calls.push('SetMapControlTitles[]'); };"
                         "</script></body></html>\n";
  MapViewController map;
  map.view()->resize(600, 400);
  map.view()->show();
  map.updateForTrack(nullptr);
  ASSERT_TRUE(WaitForCall(map, "SetMapControlTitles"));
  EXPECT_EQ(Evaluate(map, L"[window.innerWidth - document.documentElement.clientWidth,"
                          L" window.innerHeight - document.documentElement.clientHeight]"),
            "[0,0]");
}

// Offline, the program's own page loads but its map never gets ready (the provider's
// script cannot be fetched): the retry requests the page again. A page whose map is ready
// is kept.
TEST_F(MapView, TheRetryRequestsAgainAPageWhoseMapNeverGotReady) {
  const fs::path page = folder.Path() / "maps" / "bing" / "index.html";
  {
    fs::remove(page);
    std::ofstream silent(page);
    silent << "<!DOCTYPE html><html><body><script>\n"
              "window.calls = [];\n"
              "window.Initialize = function () { window.calls.push('Initialize[]'); };\n"
              "window.SetMapControlTitles = function () { window.calls.push('SetMapControlTitles[]'); };\n"
              "</script></body></html>\n";
  }
  const gdb::Track_t track = TrackWithGaps(5, {});
  online = false;
  MapViewController map;
  map.updateForTrack(&track);
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kNoInternet);
  ASSERT_TRUE(WaitForCall(map, "SetMapControlTitles"));
  EXPECT_EQ(Evaluate(map, L"window.provider || null"), "null");

  // Back online, with a page that gets ready.
  fs::remove(page);
  fs::copy_file(tlx::test::SourceDir() + "/apps/Clipwright/map/tests/data/map_stub.html", page);
  online = true;
  static_cast<QPushButton*>(map.retryLoadMapButton())->click();
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kMap);
  ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"window.provider || null") == "\"bing\""; }));
  ASSERT_TRUE(WaitForCall(map, "SetMapControlTitles"));

  // A ready page stays: the retry only updates it.
  ASSERT_TRUE(WaitFor([&] { return map.webViewUrlWasLoaded(); }));
  map.webView().RunScript(L"window.kept = true;");
  ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"window.kept || null") == "true"; }));
  online = false;
  map.updateForTrack(&track);
  EXPECT_EQ(map.shownContent(), MapViewController::Content_t::kNoInternet);
  online = true;
  static_cast<QPushButton*>(map.retryLoadMapButton())->click();
  ASSERT_TRUE(WaitForCall(map, "SetTrack", 2));
  EXPECT_EQ(Evaluate(map, L"window.kept || null"), "true");
}

TEST_F(MapView, OnlyHttpsAndTheProgramsOwnPagesAreLoadedAndOnlyWebLinksOpened) {
  const std::string pages = (folder.Path() / "maps").string();
  const std::pair<std::string, bool> addresses[] = {
      {"https://maps.example.com/desktop-harbinel/clipwright/maps/v7/bing/index.html", true},
      {"http://maps.example.com/desktop-harbinel/clipwright/maps/v7/bing/index.html", false},
      {"file://" + pages + "/bing/index.html", true},
      {"file://" + pages + "/../elsewhere.html", false},
      {"file://" + pages + "x/bing/index.html", false},
      {"file://" + pages, false},
      {"file:///etc/passwd", false},
      {"https:///no-host.html", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [address, allowed] : addresses) {
    EXPECT_EQ(MapViewController::isAllowedPageAddress(address), allowed) << address;
  }
  // A page refused is logged without the provider's key it carries.
  MapViewController::SetPageAddressProvider(
      [](int) { return std::string("http://127.0.0.1:9/index.html?key=SeCrEtKeY42"); });
  MapViewController map;
  testing::internal::CaptureStderr();
  map.updateForTrack(nullptr);
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(map.webViewUrlWasLoaded());
  EXPECT_NE(logged.find("http://127.0.0.1:9/index.html?key="), std::string::npos) << logged;
  EXPECT_EQ(logged.find("SeCrEtKeY42"), std::string::npos) << logged;

  std::vector<std::string> opened;
  MapViewController::SetLinkOpener([&](const std::string& url) { opened.push_back(url); });
  for (const char* link : {"https://example.com/a", "HTTP://example.com/b", "file:///etc/passwd", "mailto:x@example.com",
                           "vnd.custom:run"}) {
    map.openLink(link);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a", "HTTP://example.com/b"}));
}

// The log chooser's map has the track information panel and survives a window that
// deletes its view first.
TEST_F(MapView, TheLogChoosersMapMayLoseItsViewToTheWindow) {
  std::unique_ptr<SelectGpsLogMapViewIntf_t> map = MakeSelectGpsLogMap();
  auto* window = new QWidget();
  map->widget()->setParent(window);
  const gdb::Track_t track = TrackWithGaps(4, {});
  map->updateForTrack(track);
  map->hideMarker();
  WaitFor([] { return false; }, 200ms);  // the page starts loading
  delete window;
  map.reset();
}

// The log chooser's map names its own page as the sender of the page's ready notice, which
// the chooser waits for to show its selected log.
TEST_F(MapView, TheLogChoosersMapIsTheSenderOfItsPagesReadyNotice) {
  std::unique_ptr<SelectGpsLogMapViewIntf_t> map = MakeSelectGpsLogMap();
  void* sender = nullptr;
  int observer = 0;
  notification::DefaultCenter().AddObserver(cw::cMapDidInitializeNotification, &observer,
                                            [&sender](const notification::Center_t::InfoPtr_t& info) {
                                              if (info) sender = info->Sender();
                                            });
  map->updateForTrack(TrackWithGaps(4, {}));
  const bool ready = WaitFor([&sender] { return sender != nullptr; });
  notification::DefaultCenter().RemoveObserver(&observer);
  ASSERT_TRUE(ready);
  EXPECT_NE(map->mapWebView(), nullptr);
  EXPECT_EQ(sender, map->mapWebView());
}

// The program's own pages implement every command and, without a key in the settings,
// say so instead of fetching anything.
TEST_F(MapView, TheProgramsOwnPagesImplementTheCommandsAndNeedAKey) {
  MapViewController::SetLocalPagesFolder("");
  for (int provider : {0, 1, 2}) {
    Defaults().SetObject(V::Integer(provider), "Map");
    const std::string address = MapViewController::pageAddress(provider);
    EXPECT_TRUE(MapViewController::isAllowedPageAddress(address)) << address;
    EXPECT_EQ(address.find('?'), std::string::npos) << address;
    MapViewController map;
    map.updateForTrack(nullptr);
    ASSERT_TRUE(WaitFor([&] { return Evaluate(map, L"document.getElementById('message').style.display") == "\"block\""; }))
        << address;
    EXPECT_EQ(Evaluate(map, L"['Initialize','SetMapControlTitles','SetMapType','SetTrack','AddTrack','ShowTrack',"
                            L"'HideTrack','AddBackgroundTrack','ClearBackgroundTrack','SetTrackSegment',"
                            L"'ClearTrackSegment','SetMarkerPosition','HideMarker','SetMarkerDraggable']"
                            L".every(function (n) { return typeof window[n] === 'function'; })"),
              "true");
    // The control titles come from the program.
    EXPECT_EQ(Evaluate(map, L"document.getElementById('types').textContent"), "\"MapSatellite\"");
  }
  // A key in the settings goes to the page, encoded.
  Defaults().SetObject(V::String("a&b=c+d"), "GoogleMapsKey");
  const std::string address = MapViewController::pageAddress(1);
  Defaults().RemoveObject("GoogleMapsKey");
  EXPECT_NE(address.find("/maps/google/index.html?key=a%26b%3Dc%2Bd"), std::string::npos) << address;
}

// The clip information dialog opened and switched to its GPS page before the map's page is
// ready: what it told the map then was lost, and the page's ready notice brings the log
// and the fit to the map.
TEST_F(MapView, TheClipInfoDialogsMapGetsTheLogOnceItsPageIsReady) {
  tlx::test::FakeTimeZone_t timeZone(0);
  project_telemetry_support::TelemetryProjects_t projects("cw_map_clip_info_");
  std::shared_ptr<RawMovieInfo> record = projects.Record(5, TrackWithGaps(6, {}), 0, "dialog");
  ASSERT_TRUE(record && record->track() && !record->track()->empty());
  MapViewController* map = nullptr;
  cw::SetMapViewMaker([&map] {
    auto made = std::make_unique<MapViewController>(nullptr, true);
    map = made.get();
    return made;
  });
  std::unique_ptr<GetInfoDialogWindowController> dialog = GetInfoDialogWindowController::initWithRawMovie(record);
  cw::SetMapViewMaker(nullptr);
  ASSERT_TRUE(dialog && map);
  void* readySender = nullptr;
  int observer = 0;
  notification::DefaultCenter().AddObserver(cw::cMapDidInitializeNotification, &observer,
                                            [&readySender](const notification::Center_t::InfoPtr_t& info) {
                                              if (info) readySender = info->Sender();
                                            });
  dialog->showWindow();
  dialog->infoSegmentedControl()->performClick(1);
  const bool ready = WaitFor([&readySender] { return readySender != nullptr; });
  notification::DefaultCenter().RemoveObserver(&observer);
  ASSERT_TRUE(ready);
  ASSERT_EQ(readySender, map->mapWebView());
  ASSERT_TRUE(WaitForCall(*map, "SetTrack")) << testing::PrintToString(Calls(*map));
  const std::vector<std::string> names = Names(After(Calls(*map), "Initialize"));
  const auto set = std::find(names.begin(), names.end(), "SetTrack");
  ASSERT_NE(set, names.end());
  EXPECT_NE(std::find(set, names.end(), "ShowTrack"), names.end()) << testing::PrintToString(names);
  dialog.reset();
}

}  // namespace cw_map_view_controller_test
