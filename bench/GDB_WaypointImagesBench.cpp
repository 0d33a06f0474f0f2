// The waypoint symbol list: building a thread's list (266 resource images plus a few custom
// symbols with colour key and narrowing) against the plain decoding of the same PNG files,
// and a thread's later requests, which should cost one lookup under a short lock.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_ImageBroadcaster.h"
#include "GDB_WaypointImages.h"

namespace gdb_waypoint_images_bench {

namespace fs = std::filesystem;

// A private home for the user's folders and a custom-symbol folder with four symbols.
fs::path Setup() {
  static const fs::path folder = [] {
    setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
    const fs::path home = fs::temp_directory_path() / "tlx-bench-waypoint-images";
    fs::create_directories(home / "symbols");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    cg::Image_t image(32, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) image.Row(y)[x] = (x + y) % 4 ? 0xFF3060A0u : 0xFFFF00FFu;
    }
    const auto bytes = cg::EncodePNG(image);
    for (const char* name : {"1.png", "2.png", "17.png", "40.png"}) {
      std::ofstream(home / "symbols" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return home / "symbols";
  }();
  return folder;
}

void BM_BuildWaypointList(benchmark::State& state) {
  const std::wstring folder = base::string::FromUtf8(Setup().string()) + L"/";
  for (auto _ : state) {
    gdb::WaypointImages_t list(folder);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_BuildWaypointList)->Unit(benchmark::kMillisecond);

// The reference: reading and decoding the 266 built-in PNG files and nothing else.
void BM_DecodeBuiltInPngs(benchmark::State& state) {
  Setup();
  const fs::path images = fs::path(TLX_SOURCE_DIR) / "resources" / "Images";
  for (auto _ : state) {
    for (int i = 0; i < 266; ++i) {
      std::ifstream in(images / ("wpt_" + std::to_string(i) + ".png"), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      cg::Image_t image = cg::DecodePNG(bytes.data(), bytes.size());
      benchmark::DoNotOptimize(image.Width());
    }
  }
}
BENCHMARK(BM_DecodeBuiltInPngs)->Unit(benchmark::kMillisecond);

void BM_RepeatedRequest(benchmark::State& state) {
  Setup();
  gdb::ImageBroadcaster()->GetWaypointImageList();
  for (auto _ : state) {
    auto list = gdb::ImageBroadcaster()->GetWaypointImageList();
    benchmark::DoNotOptimize(list.Get());
  }
}
BENCHMARK(BM_RepeatedRequest);

}  // namespace gdb_waypoint_images_bench
