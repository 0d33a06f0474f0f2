// The converter with a plain-http service address that is not this machine's loopback
// host: positions and key would travel unprotected, so nothing is sent. (The address
// names 0.0.0.0, so even a faulty request would not leave the machine.)
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <list>
#include <string>

#include "FND_RunLoop.h"
#include "KAV_BaiduGeoConverter.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"
#include "../KAV_BaiduTestSupport.h"

namespace kav_baidugeoconverterrefusedtest {

// Environments are set up before the first test runs, so the address is stored before there is a
// converter that could read it.
class PlainHttpService_t : public testing::Environment {
 public:
  void SetUp() override {
    win::RegValue_t<std::wstring>(win::SettingsKey(), L"BaiduGeoConverterBaseUrl", std::wstring())
        .Set(L"http://0.0.0.0:1");
  }
};
// Registration happens while the program's globals are initialised, ahead of the test run. The
// framework takes ownership of the object and deletes it.
testing::Environment* const gService = testing::AddGlobalTestEnvironment(new PlainHttpService_t);

class Listener_t : public kav::BaiduGeoConverterListener_t {
 public:
  void TrackSegmentReady(kav::LatsLonsJson_t&) override { ++reports; }
  void TrackReady(std::list<kav::LatsLonsJson_t>&) override { ++reports; }
  void LatLonReady(double const&, double const&) override { ++reports; }
  int reports = 0;
};

TEST(KavBaiduGeoConverterRefused, NothingIsSentAndTheRefusalIsLoggedOnce) {
  Listener_t listener;
  kav::BaiduGeoConverter_t converter(&listener);
  const gdb::Track_t track =
      kav_baidu_test::TrackOf({kav_baidu_test::PointAt(100, 200), kav_baidu_test::PointAt(300, 400)});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(converter.JsonFromTrack(track).empty());
  EXPECT_FALSE(converter.Busy());
  const kav::LatsLonsJson_t segment = converter.JsonFromTrackSegment(track, 1);
  EXPECT_EQ(segment.lats + segment.lons, L"");
  // The start value is the largest double, which is also what a busy converter gives for an
  // unknown position, so the check below holds whether the outputs are left alone or filled.
  double lat = std::numeric_limits<double>::max(), lon = lat;
  converter.TransformGPS2Baidu(geo::Position_t(100, 200), lat, lon);
  EXPECT_EQ(lat, std::numeric_limits<double>::max());
  EXPECT_FALSE(converter.Busy());
  EXPECT_EQ(converter.OpenRequests(), 0u);
  EXPECT_EQ(converter.JobCount(), 0u);
  // A report that was merely queued would be delivered while the loop runs, and the checks below
  // would catch it.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(100));
  // Three calls were refused above, but the captured text is compared as a whole, so a second copy
  // of the line would break the equality.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Log: BaiduGeoConverter_t The conversion service's address is not an https address; nothing is sent.\n");
  EXPECT_EQ(listener.reports, 0);
}

}  // namespace kav_baidugeoconverterrefusedtest
