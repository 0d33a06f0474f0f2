// The map writer on a small leaves file made here (a whole-zone leaf, a leaf of two zone
// features with a hole, open sea): the same inputs give the same image bytes, and cells
// are split until they keep the limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TZM_Map.h"

namespace {

struct Writer_t {
  std::vector<uint8_t> bytes;
  void U(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Deg(double d) { U(static_cast<uint32_t>(static_cast<int32_t>(d * 11930464.711111112)), 4); }
  void Box(double s, double w, double n, double e) { Deg(s), Deg(w), Deg(n), Deg(e); }
};

std::vector<uint8_t> Leaves() {
  std::vector<std::string> names = {"Europe/Berlin", "Europe/Paris", "America/Sao_Paulo"};
  for (int h = -12; h <= 12; ++h)
    names.push_back(h == 0 ? "Etc/GMT" : "Etc/GMT" + std::string(h > 0 ? "-" : "+") + std::to_string(std::abs(h)));
  Writer_t w;
  w.bytes = {'T', 'Z', 'L', '1'};
  w.U(static_cast<uint32_t>(names.size()), 4);
  for (std::string const& n : names) {
    w.U(static_cast<uint32_t>(n.size()), 1);
    w.bytes.insert(w.bytes.end(), n.begin(), n.end());
  }
  w.U(0, 1), w.Box(50, 10, 52, 12), w.U(0, 2);  // Berlin, whole
  w.U(1, 1), w.Box(-24, -48, -22, -44), w.U(2, 4);
  // Sao Paulo: the leaf's west half with a hole, wiggly so that it needs simplifying.
  w.U(2, 2), w.U(2, 4);
  std::vector<std::pair<double, double>> outer;
  for (int i = 0; i <= 400; ++i) outer.push_back({-24 + i * 0.005, -46 + 0.001 * (i % 2)});
  outer.push_back({-22, -48}), outer.push_back({-24, -48}), outer.push_back(outer.front());
  w.U(static_cast<uint32_t>(outer.size()), 4);
  for (auto [lat, lon] : outer) w.Deg(lat), w.Deg(lon);
  std::vector<std::pair<double, double>> const hole = {{-23.5, -47.5}, {-23.5, -47}, {-23, -47}, {-23, -47.5}, {-23.5, -47.5}};
  w.U(static_cast<uint32_t>(hole.size()), 4);
  for (auto [lat, lon] : hole) w.Deg(lat), w.Deg(lon);
  // Paris: a square east of it.
  w.U(1, 2), w.U(1, 4);
  std::vector<std::pair<double, double>> const sq = {{-23.5, -45.5}, {-23.5, -45}, {-23, -45}, {-23, -45.5}, {-23.5, -45.5}};
  w.U(static_cast<uint32_t>(sq.size()), 4);
  for (auto [lat, lon] : sq) w.Deg(lat), w.Deg(lon);
  w.U(2, 1), w.Box(0, -30, 45, 30);  // sea across three bands
  return w.bytes;
}

std::vector<uint8_t> Read(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TzmMap, SameInputsGiveTheSameBytesAndCellsKeepTheLimits) {
  std::filesystem::path const dir = std::filesystem::temp_directory_path() / ("tzm_map_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> const leaves = Leaves();
  std::ofstream((dir / "leaves.bin").string(), std::ios::binary).write(reinterpret_cast<char const*>(leaves.data()),
                                                                        static_cast<std::streamsize>(leaves.size()));
  tzm::MapOptions_t options;
  options.leaves = (dir / "leaves.bin").string();
  options.cellVertices = 50;
  options.image = (dir / "a.img").string();
  tzm::MapReport_t const a = tzm::MakeTimeZoneMap(options);
  options.image = (dir / "b.img").string();
  tzm::MapReport_t const b = tzm::MakeTimeZoneMap(options);
  EXPECT_EQ(Read((dir / "a.img").string()), Read((dir / "b.img").string()));
  EXPECT_EQ(a.imageBytes, b.imageBytes);
  // Berlin, Paris, Sao Paulo, the five sea bands of the sea leaf and the one beside Sao Paulo.
  EXPECT_EQ(a.zones, 9u);
  EXPECT_LE(a.maxAreaVertices, 65535u);
  EXPECT_LE(a.maxSubdivisionAreas, 4095u);
  EXPECT_GT(a.subdivisions, 256u + 5u);  // the sea cells and the split ones
  // Without splitting: the 400-vertex wiggle of 0.001 degrees is simplified away.
  options.cellVertices = 1000000;
  tzm::MapReport_t const whole = tzm::MakeTimeZoneMap(options);
  EXPECT_LT(whole.maxAreaVertices, 40u);
  std::filesystem::remove_all(dir);
}

TEST(TzmMap, MissingLeavesFileIsAnError) {
  tzm::MapOptions_t options;
  options.leaves = "/nonexistent/leaves.bin";
  options.image = "/nonexistent/x.img";
  EXPECT_THROW(tzm::MakeTimeZoneMap(options), std::runtime_error);
}

}  // namespace
