// The China map provider's transforms and the conversion service's request addresses.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "KAV_BaiduUtilities.h"
#include "TLX_Spawn.h"
#include "TLX_TestPaths.h"

namespace kav_baidu_utilities_test {

// Checks the coordinate shifts between GPS, GCJ-02 and BD-09 positions and the text of the
// conversion service's request addresses. The shifts are held to fixed values first, then to the
// output of a python3 script that is run as a child process and read line by line. Every transform
// writes its result through two output arguments, so the tests pass locals and compare those
// afterwards. The address tests look at beginnings, endings and lengths, which keeps the access
// key itself out of the expectations.
bool EndsWith(std::wstring const& text, std::wstring const& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(KavBaiduUtilities, AreaBoundsCountAsInside) {
  struct Case_t {
    double lat, lon;
    bool out;
  };
  // The four corners lie exactly on the limits and count as inside. The next four each pass a
  // single limit by 0.00001 with the other coordinate well within, so a wrong comparison on one
  // side fails its own case.
  const std::vector<Case_t> cases = {
      {0.8293, 72.004, false}, {55.8271, 137.8347, false}, {0.8293, 137.8347, false}, {55.8271, 72.004, false},
      {0.82929, 100.0, true},  {30.0, 137.83471, true},    {55.82711, 100.0, true},   {30.0, 72.00399, true},
      {-10.0, 110.0, true},    {30.0, 150.0, true},        {39.9, 116.4, false},
  };
  for (Case_t const& c : cases) EXPECT_EQ(kav::IsOutChina(c.lat, c.lon), c.out) << c.lat << "/" << c.lon;
}

TEST(KavBaiduUtilities, OffsetTermsUseTheShortPiAndTheWholeRoot) {
  EXPECT_DOUBLE_EQ(kav::TransformGPS2MarsLat(0, 0), -100.0);
  EXPECT_DOUBLE_EQ(kav::TransformGPS2MarsLon(0, 0), 300.0);
  // sin(k * pi') is a few 1e-15 off zero, since pi' is not pi.
  EXPECT_NEAR(kav::TransformGPS2MarsLat(0.5, 0), -99.0, 1e-12);
  // At 1 the linear part adds 2 and the root 0.2, giving -97.8. At -1 they add -2 and 0.2, giving
  // -101.8, so the root is taken of the magnitude.
  EXPECT_NEAR(kav::TransformGPS2MarsLat(1, 0), -97.8, 1e-12);
  EXPECT_NEAR(kav::TransformGPS2MarsLat(-1, 0), -101.8, 1e-12);
  // The root term is 0 below |x| = 1 and steps to 0.1 at 1.
  const double below = kav::TransformGPS2MarsLon(0.99999999, 0);
  const double at = kav::TransformGPS2MarsLon(1.0, 0);
  // The smooth terms also move a little over the 1e-8 between the two points, which the tolerance
  // has to absorb.
  EXPECT_NEAR(at - below, 0.1, 1e-5);
}

// The transforms against a computation written apart from this code, in python3.
TEST(KavBaiduUtilities, AgreesWithIndependentScript) {
  int status = -1;
  const std::string output =
      tlx::test::SpawnOutput({"python3", tlx::test::SourceDir() + "/libs/KAV/tests/china_transform.py"}, &status);
  ASSERT_EQ(status, 0);
  std::istringstream lines(output);
  int compared = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind;
    double in1 = 0, in2 = 0, want1 = 0, want2 = 0;
    ASSERT_TRUE(fields >> kind >> in1 >> in2 >> want1 >> want2) << line;
    double got1 = 0, got2 = 0;
    if (kind == "mars") {
      kav::TransformGPS2Mars(in1, in2, got1, got2);
    } else if (kind == "baidu") {
      kav::TransformGPS2Baidu(in1, in2, got1, got2);
    } else if (kind == "m2b") {
      kav::TransformMars2Baidu(in1, in2, got1, got2);
    } else if (kind == "dlat") {
      // These kinds yield one number, so their lines must carry it in both expected columns.
      got1 = got2 = kav::TransformGPS2MarsLat(in1, in2);
    } else if (kind == "dlon") {
      got1 = got2 = kav::TransformGPS2MarsLon(in1, in2);
    } else {
      FAIL() << line;
    }
    EXPECT_NEAR(got1, want1, 1e-9) << line;
    EXPECT_NEAR(got2, want2, 1e-9) << line;
    ++compared;
  }
  // Without this floor, a script that printed nothing and exited with 0 would pass, as the loop
  // would compare nothing.
  EXPECT_GT(compared, 200);
}

TEST(KavBaiduUtilities, KnownPositionsAndUnchangedOutside) {
  double lat = 0, lon = 0;
  kav::TransformGPS2Mars(39.9, 116.4, lat, lon);
  EXPECT_NEAR(lat, 39.901403422200, 1e-9);
  EXPECT_NEAR(lon, 116.406242715028, 1e-9);

  for (auto [inLat, inLon] : {std::pair{48.0, 150.0}, std::pair{-10.0, 110.0}}) {
    kav::TransformGPS2Mars(inLat, inLon, lat, lon);
    // Exact equality, since the input must come back without any arithmetic. The variables still
    // held the previous position's result, so outputs left unwritten would fail here.
    EXPECT_EQ(lat, inLat);
    EXPECT_EQ(lon, inLon);
    kav::TransformGPS2Baidu(inLat, inLon, lat, lon);
    EXPECT_EQ(lat, inLat);
    EXPECT_EQ(lon, inLon);
  }
  // At the origin the radius is 0, leaving just the constant shifts.
  kav::TransformMars2Baidu(0, 0, lat, lon);
  EXPECT_DOUBLE_EQ(lat, 0.006);
  EXPECT_DOUBLE_EQ(lon, 0.0065);
  // Outside the area the BD-09 step still applies to a GCJ-02 position.
  kav::TransformMars2Baidu(-10.0, 110.0, lat, lon);
  EXPECT_NE(lat, -10.0);
  EXPECT_NE(lon, 110.0);

  // The outputs may be the very variables of the inputs.
  double sameLat = 39.9, sameLon = 116.4;
  kav::TransformGPS2Baidu(sameLat, sameLon, sameLat, sameLon);
  double otherLat = 0, otherLon = 0;
  // Separate outputs give the reference. Storing one result before both inputs were read would
  // make the two calls differ.
  kav::TransformGPS2Baidu(39.9, 116.4, otherLat, otherLon);
  EXPECT_EQ(sameLat, otherLat);
  EXPECT_EQ(sameLon, otherLon);
}

TEST(KavBaiduUtilities, RequestAddresses) {
  const std::wstring url = kav::GetBaiduGeoConverterUrl(1, 5);
  EXPECT_TRUE(EndsWith(url, L"&from=1&to=5&coords=")) << std::string(url.begin(), url.end());
  const size_t path = url.find(L"/geoconv/v1/?output=json&ak=");
  ASSERT_NE(path, std::wstring::npos);
  // A scheme and host before the path, the access key after it.
  EXPECT_EQ(url.find(L"https://"), 0u);
  // Strictly greater, so at least one character of key stands between the two fixed parts.
  EXPECT_GT(url.size(), path + std::wcslen(L"/geoconv/v1/?output=json&ak=") + std::wcslen(L"&from=1&to=5&coords="));
  EXPECT_EQ(kav::GetBaiduGeoConverterUrl(1, 5), url);

  const std::wstring v1 = kav::GetBaiduV1GeoConverterUrl(-2, 3);
  EXPECT_TRUE(EndsWith(v1, L"/ag/coord/convert?from=-2&to=3&x="));
  EXPECT_EQ(kav::GetBaiduV1GeoConverterUrl(-2, 3), v1);
  EXPECT_TRUE(EndsWith(kav::GetBaiduV1GeoConverterBatchUrl(0, 12345), L"/ag/coord/convert?mode=1&from=0&to=12345&x="));
  // Both services must share the same scheme and host, whatever they are.
  EXPECT_EQ(v1.substr(0, v1.find(L"/ag/")), url.substr(0, path));
}

}  // namespace kav_baidu_utilities_test
