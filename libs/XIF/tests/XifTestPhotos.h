// Photos for the photo-tag tests, and the two independent tools that tag them and read
// them back: exiv2 (exact raw values: "set KEY TYPE VALUE") and exiftool (numeric values
// with -n, and its validation).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GEO_Position.h"
#include "TLX_Spawn.h"

namespace xiftest {

inline std::vector<uint8_t> PlainJpeg() {
  cg::Image_t image(16, 8);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) image.Row(y)[x] = 0xff336699u;
  }
  return cg::EncodeJPEG(image, 90);
}

inline double Degrees(geo::Semicircle_t semicircles) { return semicircles * (180.0 / 2147483648.0); }

inline geo::Position_t At(double latitude, double longitude) {
  geo::Position_t position;
  position.LatDegrees(latitude);
  position.LonDegrees(longitude);
  return position;
}

inline std::string Utf8(const std::wstring& path) { return base::string::ToUtf8(path); }

// Applies exiv2 modify commands ("set Exif.GPSInfo.GPSAltitude Rational 12345/100").
inline void Exiv2Set(const std::wstring& path, const std::vector<std::string>& commands) {
  std::vector<std::string> argv{"exiv2"};
  for (const std::string& command : commands) argv.push_back("-M" + command);
  argv.push_back(Utf8(path));
  ASSERT_EQ(tlx::test::Spawn(argv), 0) << commands.front();
}

// exiftool's numeric value of one tag ("" when absent).
inline std::string ExifToolN(const std::wstring& path, const std::string& tag) {
  std::string value = tlx::test::SpawnOutput({"exiftool", "-n", "-s3", "-" + tag, Utf8(path)});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// exiv2's view of every Exif tag: key to "Type count value".
inline std::map<std::string, std::string> Exiv2Tags(const std::wstring& path) {
  std::map<std::string, std::string> tags;
  std::istringstream lines(tlx::test::SpawnOutput({"exiv2", "-PEkycv", Utf8(path)}));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key, type, count;
    fields >> key >> type >> count;
    std::string value;
    std::getline(fields, value);
    const std::size_t start = value.find_first_not_of(' ');
    tags[key] = type + " " + count + " " + (start == std::string::npos ? "" : value.substr(start));
  }
  return tags;
}

inline std::string Tag(const std::map<std::string, std::string>& tags, const std::string& key) {
  const auto found = tags.find(key);
  return found == tags.end() ? "<none>" : found->second;
}

// Sets TZ for the process (and the tools it starts) while the object lives.
class PinnedZone_t {
 public:
  explicit PinnedZone_t(const char* zone) {
    if (const char* old = std::getenv("TZ")) mOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~PinnedZone_t() {
    if (mOld.empty()) unsetenv("TZ");
    else setenv("TZ", mOld.c_str(), 1);
    tzset();
  }

 private:
  std::string mOld;
};

inline std::string Md5(const std::wstring& path) { return tlx::test::SpawnOutput({"md5sum", Utf8(path)}).substr(0, 32); }

}  // namespace xiftest
