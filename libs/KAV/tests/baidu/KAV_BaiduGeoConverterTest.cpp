// The converter against a loopback service. The service's base address is read once per
// process, so this program points it at one server that lives as long as the program;
// each test installs the answers it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "KAV_BaiduGeoConverter.h"
#include "KAV_BaiduUtilities.h"
#include "KAV_GeoPositionsCache.h"
#include "TLX_HttpServer.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "../KAV_BaiduTestSupport.h"

namespace kav_baidugeoconvertertest {

using kav_baidu_test::PointAt;
using kav_baidu_test::Text14;
using kav_baidu_test::TrackOf;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

constexpr double kMax = std::numeric_limits<double>::max();
// 2^31 semicircles span 180 degrees, so this is 2^31 / 180. A position of 45 degrees is 536870912
// semicircles, and dividing by this constant gives 45 back.
constexpr double kSemicirclesPerDegree = 11930464.711111112;

// The loopback service and the answers of the running test.
class Service_t : public testing::Environment {
 public:
  static Service_t& Get() { return *sInstance; }

  void SetUp() override {
    // The handler copies the installed answer under the lock and calls the copy after releasing
    // it. A slow answer therefore blocks neither other requests nor a test that installs a new
    // one. With nothing installed the service replies 500.
    mServer = std::make_unique<HttpServer_t>([this](const HttpRequest_t& request) {
      std::function<HttpReply_t(const HttpRequest_t&)> answer;
      {
        std::lock_guard<std::mutex> lock(mMutex);
        answer = mAnswer;
      }
      return answer ? answer(request) : HttpReply_t(500, "");
    });
    mServer->ServeConcurrently();
    // The port is known only once the server exists, so the address is stored after it is created,
    // and before the first test builds a converter.
    win::RegValue_t<std::wstring>(win::SettingsKey(), L"BaiduGeoConverterBaseUrl", std::wstring())
        .Set(L"http://127.0.0.1:" + std::to_wstring(mServer->Port()));
  }
  void TearDown() override { mServer.reset(); }

  // Replaces the answer for requests that arrive from now on; a request whose handler has already
  // copied the old one still finishes with that. The lock pairs with the one in the handler.
  void Answer(std::function<HttpReply_t(const HttpRequest_t&)> answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswer = std::move(answer);
  }
  HttpServer_t& Server() { return *mServer; }

  static Service_t* sInstance;

 private:
  std::unique_ptr<HttpServer_t> mServer;
  std::mutex mMutex;
  std::function<HttpReply_t(const HttpRequest_t&)> mAnswer;
};
// AddGlobalTestEnvironment returns the pointer it was given, typed as the base class, so the cast
// back is valid. The framework owns and deletes the object.
Service_t* Service_t::sInstance = static_cast<Service_t*>(testing::AddGlobalTestEnvironment(new Service_t));

// The default answer: it is computed from the coordinates in the request's own target, so a test
// can work out the same values with Expected.
HttpReply_t FakeAnswer(const HttpRequest_t& request) { return HttpReply_t(200, kav_baidu_test::FakeReply(request.target)); }

// Keeps copies of what is reported. The kinds share one events list, so a test can check which
// reports came, how many, and in what order; the values lie in the list for their kind.
class Listener_t : public kav::BaiduGeoConverterListener_t {
 public:
  void TrackSegmentReady(kav::LatsLonsJson_t& json) override {
    events.push_back("segment");
    segments.push_back(json);
  }
  void TrackReady(std::list<kav::LatsLonsJson_t>& json) override {
    events.push_back("track");
    tracks.push_back(json);
  }
  void LatLonReady(double const& latitude, double const& longitude) override {
    events.push_back("position");
    positions.emplace_back(latitude, longitude);
  }
  std::vector<std::string> events;
  std::vector<kav::LatsLonsJson_t> segments;
  std::vector<std::list<kav::LatsLonsJson_t>> tracks;
  std::vector<std::pair<double, double>> positions;
};

// Runs the main loop until `done` or ten seconds (longer for big tracks) have passed.
bool RunUntil(std::function<bool()> const& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
  // The result tells whether the condition was met. Reports arrive through this loop, so a test
  // that blocked its thread instead would not see them.
  return fnd::RunLoop_t::Current().RunUntil(done, fnd::RunLoopClock_t::now() + limit);
}
void RunFor(std::chrono::milliseconds time) { fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + time); }

class KavBaiduGeoConverter : public testing::Test {
 protected:
  void SetUp() override {
    // Installed afresh for each test, so an answer set by the previous one does not linger. The
    // server counts requests over the whole program, hence the starting count that NewRequests
    // subtracts.
    Service_t::Get().Answer(&FakeAnswer);
    mRequestsBefore = Service_t::Get().Server().RequestCount();
  }
  void TearDown() override { RunFor(std::chrono::milliseconds(20)); }  // lets released workers go

  // Positions no other test has converted: the cache lives as long as the program.
  static std::vector<gdb::Trackpoint_t> FreshPoints(size_t count) {
    // The counter runs on across tests and is never reset, so no position repeats. With a 32-bit
    // int the longitude stays in range for about 1.2 million points (1200000000 + n * 777 must not
    // pass 2147483647); the largest test here takes 150000.
    static std::atomic<int> next{0};
    std::vector<gdb::Trackpoint_t> points;
    for (size_t i = 0; i < count; ++i) {
      const int n = next++;
      points.push_back(PointAt(300000000 + n * 1013, 1200000000 + n * 777));
    }
    return points;
  }
  // The texts the converter gives for the points, made the way the fake service does.
  static kav::LatsLonsJson_t Expected(std::vector<gdb::Trackpoint_t> const& points) {
    // Builds "[ a,b,c ]", with commas between the values and none at the ends.
    kav::LatsLonsJson_t json{L"[ ", L"[ "};
    for (size_t i = 0; i < points.size(); ++i) {
      if (i > 0) {
        json.lats += L",";
        json.lons += L",";
      }
      // The request carries coordinates as text with 14 significant digits, and the fake service
      // computes from that text. Printing and parsing here applies the same rounding; the
      // unrounded quotient could differ in the last digits of the result.
      const double lat = std::strtod(kav_baidu_test::Printf("%.14g", points[i].Position.Lat() / kSemicirclesPerDegree).c_str(), nullptr);
      const double lon = std::strtod(kav_baidu_test::Printf("%.14g", points[i].Position.Lon() / kSemicirclesPerDegree).c_str(), nullptr);
      json.lats += Text14(kav_baidu_test::FakeLat(lat));
      json.lons += Text14(kav_baidu_test::FakeLon(lon));
    }
    json.lats += L" ]";
    json.lons += L" ]";
    return json;
  }
  std::vector<HttpRequest_t> NewRequests() const {
    // The server's list covers the whole program, so the requests counted in SetUp are skipped and
    // those of the running test remain.
    const auto all = Service_t::Get().Server().Requests();
    return std::vector<HttpRequest_t>(all.begin() + static_cast<long>(mRequestsBefore), all.end());
  }

  size_t mRequestsBefore = 0;
};

TEST_F(KavBaiduGeoConverter, ASegmentGoesOutInBatchesOfAHundredAndComesBackInOrder) {
  const auto points = FreshPoints(250);
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  const kav::LatsLonsJson_t now = converter.JsonFromTrackSegment(TrackOf(points), 1);
  EXPECT_EQ(now.lats + now.lons, L"");
  EXPECT_TRUE(converter.Busy());
  // A key is the segment number times 199933 plus the batch number, counted from 1. Segment 1 with
  // three batches gives 199933 + 1, + 2 and + 3.
  EXPECT_EQ(converter.RunningJobKeys(), (std::vector<uint32_t>{199934, 199935, 199936}));
  // The map goes from segment number to its count of batches: 250 positions in hundreds make 100,
  // 100 and 50.
  EXPECT_EQ(converter.BatchCounts(), (std::map<uint32_t, unsigned>{{1, 3}}));
  EXPECT_EQ(converter.JobCount(), 3u);
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  EXPECT_EQ(listener.events, std::vector<std::string>{"segment"});
  const kav::LatsLonsJson_t expected = Expected(points);
  EXPECT_EQ(listener.segments[0].lats, expected.lats);
  EXPECT_EQ(listener.segments[0].lons, expected.lons);
  EXPECT_FALSE(converter.Busy());
  EXPECT_EQ(converter.JobCount(), 0u);

  std::vector<size_t> sizes;
  for (const auto& request : NewRequests()) {
    sizes.push_back(kav_baidu_test::Coordinates(request.target).size());
    EXPECT_EQ(request.target.find("/geoconv/v1/?output=json&ak="), 0u);
    EXPECT_NE(request.target.find("&from=1&to=5&coords="), std::string::npos);
    // Positions are separated by semicolons, and the last one must not be followed by another.
    EXPECT_NE(request.target.back(), ';');
  }
  // Batches are open at the same time and may reach the server in any order, so the sizes are
  // sorted before they are compared.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<size_t>{50, 100, 100}));
}

// The boundary case: a full batch must not be followed by an empty second one.
TEST_F(KavBaiduGeoConverter, ExactlyAHundredPositionsMakeOneRequest) {
  const auto points = FreshPoints(100);
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  converter.JsonFromTrackSegment(TrackOf(points), 1);
  EXPECT_EQ(converter.BatchCounts(), (std::map<uint32_t, unsigned>{{1, 1}}));
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  EXPECT_EQ(NewRequests().size(), 1u);
  EXPECT_EQ(listener.segments.at(0).lats, Expected(points).lats);
}

TEST_F(KavBaiduGeoConverter, ATrackIsReportedOnceWithOneItemPerSegmentAndThenCached) {
  auto points = FreshPoints(7);
  // The marks split the seven points into segments of 3, 2 and 2.
  points[3].NewSegment = true;
  points[5].NewSegment = true;
  const gdb::Track_t track = TrackOf(points);
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  EXPECT_TRUE(converter.JsonFromTrack(track).empty());
  // One batch per segment: 1 * 199933 + 1, 2 * 199933 + 1 and 3 * 199933 + 1.
  EXPECT_EQ(converter.RunningJobKeys(), (std::vector<uint32_t>{199934, 399867, 599800}));
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  // The wait ends at the first report; running on for a while would bring out a second one.
  RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(listener.events, std::vector<std::string>{"track"});
  const std::vector<std::vector<gdb::Trackpoint_t>> segments = {
      {points.begin(), points.begin() + 3}, {points.begin() + 3, points.begin() + 5}, {points.begin() + 5, points.end()}};
  ASSERT_EQ(listener.tracks[0].size(), 3u);
  auto item = listener.tracks[0].begin();
  for (const auto& segment : segments) {
    EXPECT_EQ(item->lats, Expected(segment).lats);
    EXPECT_EQ(item->lons, Expected(segment).lons);
    ++item;
  }

  // Now the cache covers the track: the texts come at once, nothing is requested.
  const size_t requests = Service_t::Get().Server().RequestCount();
  // A covered track is returned directly, and the listener is not called for it, as the unchanged
  // event count below confirms.
  const std::list<kav::LatsLonsJson_t> cached = converter.JsonFromTrack(track);
  ASSERT_EQ(cached.size(), 3u);
  auto reported = listener.tracks[0].begin();
  for (const kav::LatsLonsJson_t& json : cached) {
    EXPECT_EQ(json.lats, reported->lats);
    EXPECT_EQ(json.lons, reported->lons);
    ++reported;
  }
  EXPECT_FALSE(converter.Busy());
  RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(Service_t::Get().Server().RequestCount(), requests);
  EXPECT_EQ(listener.events.size(), 1u);
}

// The kind of report follows the method called, not the number of segments: JsonFromTrack ends in
// TrackReady even if the list holds a single item.
TEST_F(KavBaiduGeoConverter, OneSegmentThroughTheWholeTrackIsATrack) {
  const auto points = FreshPoints(3);
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  converter.JsonFromTrack(TrackOf(points));
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  EXPECT_EQ(listener.events, std::vector<std::string>{"track"});
  ASSERT_EQ(listener.tracks[0].size(), 1u);
  EXPECT_EQ(listener.tracks[0].front().lats, Expected(points).lats);
}

TEST_F(KavBaiduGeoConverter, ASinglePosition) {
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  geo::Position_t position;
  // 45 and 22.5 degrees are whole numbers of semicircles (2^29 and 2^28), so they come back
  // exactly and print as "45" and "22.5" in the request.
  position.LatDegrees(45.0);
  position.LonDegrees(22.5);
  double lat = kMax, lon = kMax;
  converter.TransformGPS2Baidu(position, lat, lon);
  // The call merely starts the request; the outputs hold no result yet, which arrives later
  // through LatLonReady.
  EXPECT_EQ(lat, kMax);
  EXPECT_TRUE(converter.Busy());
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  EXPECT_EQ(listener.events, std::vector<std::string>{"position"});
  EXPECT_EQ(listener.positions[0], std::make_pair(45.25, 23.0));
  const auto requests = NewRequests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& target = requests[0].target;
  // Longitude comes before latitude in the request. The expected tail is 15 characters long, which
  // is the length cut off here.
  EXPECT_EQ(target.substr(target.size() - 15), "&coords=22.5,45");

  // Known now: answered from the cache without a request.
  converter.TransformGPS2Baidu(position, lat, lon);
  EXPECT_EQ(std::make_pair(lat, lon), std::make_pair(45.25, 23.0));
  EXPECT_FALSE(converter.Busy());
  EXPECT_EQ(NewRequests().size(), 1u);
}

TEST_F(KavBaiduGeoConverter, WhileBusyOnlyTheCacheAnswers) {
  // One position known to the cache.
  const auto known = FreshPoints(1);
  // Saving a finished job by hand puts its position into the cache with made-up results. 1.25 and
  // 2.5 can then come from nowhere but the cache.
  kav::BaiduGeoConvertJob_t job;
  job.batchTrack = TrackOf(known);
  job.lats = L"1.25";
  job.lons = L"2.5";
  kav::GeoPositionsCache_t::Instance().SaveToCache(job);

  Service_t::Get().Answer([](const HttpRequest_t& request) {
    HttpReply_t reply = FakeAnswer(request);
    // The held answer keeps the track's conversion open while the calls below are made.
    reply.holdBodyMs = 300;
    return reply;
  });
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  const auto points = FreshPoints(5);
  converter.JsonFromTrack(TrackOf(points));
  const auto unknown = FreshPoints(1);
  double lat = 0, lon = 0;
  converter.TransformGPS2Baidu(unknown[0].Position, lat, lon);
  // The outputs started at 0, so this shows that the converter itself writes the largest double to
  // say that it has no answer.
  EXPECT_EQ(std::make_pair(lat, lon), std::make_pair(kMax, kMax));
  converter.TransformGPS2Baidu(known[0].Position, lat, lon);
  EXPECT_EQ(std::make_pair(lat, lon), std::make_pair(1.25, 2.5));
  // JsonFromTrack of another track while busy starts nothing either.
  EXPECT_TRUE(converter.JsonFromTrack(TrackOf(FreshPoints(2))).empty());
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(listener.events, std::vector<std::string>{"track"});
  // The one request is that of the five-point track; neither the unknown position nor the second
  // track added another.
  EXPECT_EQ(NewRequests().size(), 1u);
}

// A segment may join a running track, as a later test shows, but not a running single position: it
// gets empty texts, adds no job and is not reported afterwards.
TEST_F(KavBaiduGeoConverter, ASegmentRequestDuringASinglePositionIsRefused) {
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  double lat = kMax, lon = kMax;
  converter.TransformGPS2Baidu(FreshPoints(1)[0].Position, lat, lon);
  const kav::LatsLonsJson_t refused = converter.JsonFromTrackSegment(TrackOf(FreshPoints(4)), 1);
  EXPECT_EQ(refused.lats + refused.lons, L"");
  EXPECT_EQ(converter.JobCount(), 1u);
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(listener.events, std::vector<std::string>{"position"});
  EXPECT_EQ(NewRequests().size(), 1u);
}

TEST_F(KavBaiduGeoConverter, AFailedBatchEndsTheConversionWithoutAReport) {
  const auto points = FreshPoints(250);
  // The first position of the second batch marks its request.
  const std::string second = kav_baidu_test::Printf("%.14g", points[100].Position.Lon() / kSemicirclesPerDegree);
  Service_t::Get().Answer([second](const HttpRequest_t& request) {
    if (request.target.find("coords=" + second + ",") != std::string::npos) return HttpReply_t(500, "");
    HttpReply_t reply = FakeAnswer(request);
    // The other batches answer later than the failing one, so they are still open when the failure
    // arrives.
    reply.holdBodyMs = 100;
    return reply;
  });
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  testing::internal::CaptureStderr();
  converter.JsonFromTrackSegment(TrackOf(points), 1);
  RunUntil([&] { return !converter.Busy(); });
  // Longer than the 100 ms for which the other answers are held: had they not been dropped, they
  // would be reported or logged in this time.
  RunFor(std::chrono::milliseconds(300));
  const std::string log = testing::internal::GetCapturedStderr();
  // Batches are numbered from 1, so the one starting at points[100] is batch 2. The conversion
  // logs the first failure and nothing for the requests it gives up.
  EXPECT_EQ(log, "Log: ResponseReceived Error for Batch: 2\n");
  EXPECT_TRUE(listener.events.empty());
  EXPECT_FALSE(converter.Busy());
  EXPECT_EQ(converter.OpenRequests(), 0u);

  // The next conversion numbers its jobs from 1 again.
  Service_t::Get().Answer(&FakeAnswer);
  converter.JsonFromTrackSegment(TrackOf(FreshPoints(2)), 1);
  EXPECT_EQ(converter.JobCount(), 1u);
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); }));
  EXPECT_EQ(listener.events, std::vector<std::string>{"segment"});
}

// The service may answer a batch with an empty result; the batches around it still join
// into one list the map page can read, without an empty place between them.
TEST_F(KavBaiduGeoConverter, ABatchAnsweredWithNoPositionsLeavesNoGapInTheTexts) {
  // The empty batch is tried at the start, in the middle and at the end, since a misplaced comma
  // would show at a different spot in each case.
  for (const size_t empty : {size_t{0}, size_t{1}, size_t{2}}) {
    const auto points = FreshPoints(250);
    const std::string marker =
        kav_baidu_test::Printf("%.14g", points[empty * 100].Position.Lon() / kSemicirclesPerDegree);
    Service_t::Get().Answer([marker](const HttpRequest_t& request) {
      if (request.target.find("coords=" + marker + ",") != std::string::npos) {
        return HttpReply_t(200, "{\"status\":0,\"result\":[]}");
      }
      return FakeAnswer(request);
    });
    Listener_t listener;
    kav::BaiduGeoConverter_t converter(&listener);
    converter.JsonFromTrackSegment(TrackOf(points), 1);
    ASSERT_TRUE(RunUntil([&] { return !listener.events.empty(); })) << "empty batch " << empty + 1;
    // The expected points are those outside the empty batch. For batch index 1 these are 0 to 99
    // and 200 to 249; for index 2 the upper bound 300 is cut to 250, so nothing follows the first
    // 200.
    std::vector<gdb::Trackpoint_t> answered(points.begin(), points.begin() + static_cast<long>(empty * 100));
    answered.insert(answered.end(), points.begin() + static_cast<long>(std::min<size_t>(empty * 100 + 100, 250)),
                    points.end());
    const kav::LatsLonsJson_t expected = Expected(answered);
    ASSERT_EQ(listener.segments.size(), 1u);
    // Comparing inside EXPECT_TRUE makes a mismatch print the batch number and not two lists of up
    // to 200 numbers.
    EXPECT_TRUE(listener.segments[0].lats == expected.lats) << "empty batch " << empty + 1;
    EXPECT_TRUE(listener.segments[0].lons == expected.lons) << "empty batch " << empty + 1;
  }
}

TEST_F(KavBaiduGeoConverter, AnAnswerHeldPastTheConnectionTimeOut) {
  Service_t::Get().Answer([](const HttpRequest_t& request) {
    HttpReply_t reply = FakeAnswer(request);
    // This must stay longer than the converter's own time-out; a shorter hold would let the answer
    // through and the segment would be reported.
    reply.holdBodyMs = 4000;
    return reply;
  });
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  testing::internal::CaptureStderr();
  converter.JsonFromTrackSegment(TrackOf(FreshPoints(3)), 1);
  EXPECT_TRUE(RunUntil([&] { return !converter.Busy(); }));
  const std::string log = testing::internal::GetCapturedStderr();
  // A time-out ends the conversion like a failed batch, without a report, but with a log line of
  // its own.
  EXPECT_EQ(log, "Log: BaiduGeoConverter_t ConnectionTimedOut.\n");
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(KavBaiduGeoConverter, ALoneSegmentJoiningATrackIsReportedApart) {
  Service_t::Get().Answer([](const HttpRequest_t& request) {
    HttpReply_t reply = FakeAnswer(request);
    reply.holdBodyMs = 200;
    return reply;
  });
  auto points = FreshPoints(250);
  // Segment 1 gets 150 positions and so two batches; segment 2 gets the other 100 and so one.
  points[150].NewSegment = true;
  const auto lone = FreshPoints(120);
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  converter.JsonFromTrack(TrackOf(points));
  // The map view asks for the selected segment under number 1 while the track converts.
  converter.JsonFromTrackSegment(TrackOf(lone), 1);
  // The lone segment's 120 positions need two batches as well. They are not added to number 1,
  // whose count would then be 4, so the track still knows when it is complete.
  EXPECT_EQ(converter.BatchCounts(), (std::map<uint32_t, unsigned>{{1, 2}, {2, 1}}));
  ASSERT_TRUE(RunUntil([&] { return listener.events.size() == 2; }));
  RunFor(std::chrono::milliseconds(50));
  std::vector<std::string> events = listener.events;
  // Either conversion may finish first, so the two events are compared without regard to order.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"segment", "track"}));
  EXPECT_EQ(listener.segments[0].lats, Expected(lone).lats);
  ASSERT_EQ(listener.tracks[0].size(), 2u);
  // The track's own first segment is intact: the lone segment's texts, sent under the same number,
  // were not mixed into it.
  EXPECT_EQ(listener.tracks[0].front().lats, Expected({points.begin(), points.begin() + 150}).lats);
  EXPECT_EQ(listener.tracks[0].back().lons, Expected({points.begin() + 150, points.end()}).lons);
  EXPECT_FALSE(converter.Busy());
}

TEST_F(KavBaiduGeoConverter, AHugeTrackKeepsFewRequestsOpenAndCompletes) {
  const auto points = FreshPoints(150000);
  // An answer an earlier test held past the client's time-out may still hold a connection:
  // count from when the server has none open.
  const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Service_t::Get().Server().OpenNow() > 0 && std::chrono::steady_clock::now() < waitUntil) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Service_t::Get().Server().OpenNow(), 0);
  // The peak is cleared after the wait, because a connection left from an earlier test would
  // otherwise count towards this test's maximum.
  Service_t::Get().Server().ResetMostAtOnce();
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  converter.JsonFromTrack(TrackOf(points));
  EXPECT_EQ(converter.OpenRequests(), kav::BaiduGeoConverter_t::cMaxOpenRequests);
  // 150000 positions make 1500 batches. The loop has not run since the call, so no batch has
  // finished and those beyond the limit are still waiting.
  EXPECT_EQ(converter.HeldBackBatches(), 1500u - kav::BaiduGeoConverter_t::cMaxOpenRequests);
  // A failed batch ends the conversion without a report: stop waiting then, too.
  ASSERT_TRUE(RunUntil([&] { return !listener.events.empty() || !converter.Busy(); }, std::chrono::seconds(300)));
  ASSERT_EQ(listener.events, std::vector<std::string>{"track"});
  ASSERT_EQ(listener.tracks[0].size(), 1u);
  const kav::LatsLonsJson_t expected = Expected(points);
  EXPECT_TRUE(listener.tracks[0].front().lats == expected.lats);
  EXPECT_TRUE(listener.tracks[0].front().lons == expected.lons);
  // The held-back batches were sent later, each of them once.
  EXPECT_EQ(NewRequests().size(), 1500u);
  EXPECT_LE(Service_t::Get().Server().MostAtOnce(), 8);
}

// The host has to match as a whole: "127.0.0.1.example.com" begins like the loopback address but
// is another machine. The scheme is compared without regard to case, and an address with no
// scheme, or an empty one, is refused.
TEST(KavBaiduGeoConverterService, OnlyHttpsOrTheLoopbackHost) {
  struct Case_t {
    const wchar_t* url;
    bool allowed;
  };
  const Case_t cases[] = {
      {L"https://api.example.com/geoconv/v1/?output=json&ak=K&from=1&to=5&coords=", true},
      {L"HTTPS://api.example.com/geoconv", true},
      {L"http://127.0.0.1:8080/geoconv", true},
      {L"http://localhost/geoconv", true},
      {L"http://api.example.com/geoconv", false},
      {L"http://127.0.0.1.example.com/geoconv", false},
      {L"ftp://api.example.com/geoconv", false},
      {L"api.example.com/geoconv", false},
      {L"", false},
  };
  for (const Case_t& c : cases) {
    // The message names the failing address. The range constructor narrows character by character,
    // which suffices for the plain ASCII texts above.
    EXPECT_EQ(kav::BaiduGeoConverter_t::IsAllowedServiceUrl(c.url), c.allowed) << std::string(c.url, c.url + wcslen(c.url));
  }
}

}  // namespace kav_baidugeoconvertertest
