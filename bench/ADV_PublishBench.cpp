// Publishing an adventure.
//
// BM_Publish: an adventure with a 100,000-point main track, 300 waypoints and 50 photo
// waypoints whose photos are 4000 x 3000 JPEGs is published: the publish folder made
// anew, CreateGpxFile (the track thinned to 40,000 points and written as GPX 1.1),
// CreatePreviewTrack (thinned to 1,000 points, record file) and ResamplePhotos (each photo
// measured, then loaded twice scaled while decoding: a 1200-pixel copy and a 200 x 200 web
// preview, both with the photo's Exif data).
//
// Reference BM_WriterAndDecodes: the GPX writer alone on the same database (all 100,000
// points) plus one full-size decode of each photo by the drawing layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "MAP_HeightsProvider.h"
#include "THR_Cancel.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace {

// Made before main: data, settings and caches of the run stay in a private folder.
bench::Sandbox_t gSandbox("adv-publish", 0, TLX_SOURCE_DIR "/resources");

constexpr int gcTrackPoints = 100000;
constexpr int gcWaypoints = 300;
constexpr int gcPhotos = 50;

gdb::TrackId_t TrackKey() { return gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)); }

gdb::WaypointId_t Key(std::wstring const& name, int type) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

// A winding walk: thinning keeps a good share of its points.
gdb::Track_t Track() {
  gdb::Track_t track;
  for (int i = 0; i < gcTrackPoints; ++i) {
    gdb::Trackpoint_t point;
    double const t = i * 0.01;
    point.Position = geo::Position_t(536870912 + i * 300 + static_cast<int>(20000 * std::sin(t)),
                                     134217728 + static_cast<int>(20000 * std::cos(t * 1.3)));
    point.Time = glo::Time_t(1.0e9 + i);
    point.Altitude = 100.0 + 50 * std::sin(t * 0.7);
    track.push_back(point);
  }
  return track;
}

// A 4000 x 3000 photo of soft colour ramps with a little texture.
std::vector<std::uint8_t> Photo() {
  cg::Image_t image(4000, 3000);
  for (int y = 0; y < 3000; ++y) {
    for (int x = 0; x < 4000; ++x) {
      std::uint32_t const r = static_cast<std::uint32_t>((x * 255) / 4000) ^ ((x * y) & 7);
      std::uint32_t const g = static_cast<std::uint32_t>((y * 255) / 3000);
      std::uint32_t const b = static_cast<std::uint32_t>(((x + y) * 255) / 7000);
      image.Row(y)[x] = 0xff000000u | (r << 16) | (g << 8) | b;
    }
  }
  return cg::EncodeJPEG(image, 85);
}

class NoHeights_t : public location::ThreadSafeHeightsProviderIntf_t {
 public:
  glo::Optional_t<double> QueryHeight(std::uint32_t, geo::Position_t const&) override { return {}; }
  void FinishQueries() override {}
};

struct Fixture_t {
  std::filesystem::path root;
  std::vector<std::wstring> photos;
  std::unique_ptr<adv::Adventure_t> adventure;
};

Fixture_t& Fixture() {
  static Fixture_t fixture = [] {
    Fixture_t f;
    f.root = gSandbox.root;
    std::wstring const data = base::string::FromUtf8((f.root / "data").string());
    adv::InstallCurrentVersionPathProvider([data] { return data; });
    std::filesystem::create_directories(f.root / "photos");
    std::vector<std::uint8_t> const photo = Photo();
    for (int p = 0; p < gcPhotos; ++p) {
      std::filesystem::path const path = f.root / "photos" / ("photo" + std::to_string(p) + ".jpg");
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(photo.data()),
                                                  static_cast<std::streamsize>(photo.size()));
      f.photos.push_back(base::string::FromUtf8(path.string()));
    }
    f.adventure = std::make_unique<adv::Adventure_t>(TrackKey(), Track(), L"", "publish-bench");
    gdb::Database_t& db = f.adventure->Database();
    for (int w = 0; w < gcWaypoints; ++w) {
      gdb::Waypoint_t waypoint(geo::Position_t(536870912 + w * 100000, 134217728 + 5000));
      waypoint.Description(L"Waypoint " + std::to_wstring(w));
      db.wpt_insert(Key(L"W" + std::to_wstring(w), 0), waypoint);
    }
    for (int p = 0; p < gcPhotos; ++p) {
      gdb::Waypoint_t waypoint(geo::Position_t(536870912 + p * 600000, 134217728));
      waypoint.PhotoPath(f.photos[static_cast<std::size_t>(p)]);
      db.wpt_insert(Key(L"P" + std::to_wstring(p), 14), waypoint);
    }
    db.transaction_complete();
    return f;
  }();
  return fixture;
}

void BM_Publish(benchmark::State& state) {
  Fixture_t& f = Fixture();
  thr::CancelRequestedFunctor_t const never;
  NoHeights_t heights;
  for (auto _ : state) {
    f.adventure->CreatePublishFolder();
    f.adventure->CreateGpxFile(heights, never);
    f.adventure->CreatePreviewTrack(never);
    f.adventure->ResamplePhotos(never);
  }
  std::error_code ignored;
  state.counters["gpx_MB"] =
      static_cast<double>(std::filesystem::file_size(
          base::string::ToUtf8(f.adventure->PublishFolderPath() + L"adventure.gpx"), ignored)) /
      1e6;
}

// The three steps on their own, to tell where the time goes.
void BM_GpxFile(benchmark::State& state) {
  Fixture_t& f = Fixture();
  thr::CancelRequestedFunctor_t const never;
  NoHeights_t heights;
  f.adventure->CreatePublishFolder();
  for (auto _ : state) f.adventure->CreateGpxFile(heights, never);
}

void BM_PreviewTrack(benchmark::State& state) {
  Fixture_t& f = Fixture();
  thr::CancelRequestedFunctor_t const never;
  f.adventure->CreatePublishFolder();
  for (auto _ : state) f.adventure->CreatePreviewTrack(never);
}

void BM_Photos(benchmark::State& state) {
  Fixture_t& f = Fixture();
  thr::CancelRequestedFunctor_t const never;
  f.adventure->CreatePublishFolder();
  for (auto _ : state) f.adventure->ResamplePhotos(never);
}

void BM_WriterAndDecodes(benchmark::State& state) {
  Fixture_t& f = Fixture();
  thr::CancelRequestedFunctor_t const never;
  for (auto _ : state) {
    std::ostringstream text;
    gpxex::WriteDocument(text, f.adventure->Database(), never, gpxex::WriteExtensionMode_t(0));
    benchmark::DoNotOptimize(text.str().size());
    for (std::wstring const& photo : f.photos) {
      cg::Image_t const image = cg::LoadImageFile(base::string::ToUtf8(photo), 0);
      benchmark::DoNotOptimize(image.Width());
    }
  }
}

BENCHMARK(BM_Publish)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GpxFile)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PreviewTrack)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Photos)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_WriterAndDecodes)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
