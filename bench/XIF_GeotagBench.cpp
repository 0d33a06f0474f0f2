// Geotagging a batch of photos from a track: 500 photos (1024x768 JPEGs of about 200 kB,
// each with its original date) taken during a 100,000-point track of one point a second,
// each placed with xif::GetPhotoPosition at its own creation time and tagged with
// xif::UpdatePhotoExifData. The reference, in the same run, is a plain read and rewrite of
// the same photo files (whole file into memory, written back in place). The files are
// made afresh before every iteration, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_Track.h"
#include "XIF_Geotag.h"
#include "XIF_Image.h"

namespace {

constexpr int kPhotos = 500;
constexpr int kPoints = 100000;
constexpr long kStart = 1600000000;  // the track's first second (UTC)

namespace fs = std::filesystem;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("xif-geotag");
  return sandbox;
}

const gdb::Track_t& Track() {
  static const gdb::Track_t track = [] {
    gdb::Track_t made;
    for (int i = 0; i < kPoints; ++i) {
      gdb::Trackpoint_t p;
      p.Position = geo::Position_t(500000000 + i * 300, 100000000 + i * 170);
      p.Time = glo::Time_t(kStart + i);
      p.Altitude = 200.0 + (i % 500) * 0.1;
      made.push_back(p);
    }
    return made;
  }();
  return track;
}

// One photo's bytes: a noisy picture, so that it compresses as a photo does.
const std::vector<uint8_t>& PhotoJpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    cg::Image_t image(1024, 768);
    uint32_t state = 12345;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        state = state * 1664525u + 1013904223u;
        const uint32_t noise = (state >> 24) & 0x3f;
        image.Row(y)[x] = 0xff000000u | ((x / 4 + noise) & 0xff) << 16 | ((y / 3 + noise) & 0xff) << 8 | noise;
      }
    }
    return cg::EncodeJPEG(image, 90);
  }();
  return jpeg;
}

// The photo with its original date: photo i spread evenly over the track's time.
std::vector<uint8_t> DatedPhoto(int i) {
  const std::time_t when = kStart + static_cast<long>(i) * (kPoints - 1) / kPhotos + 1;
  std::tm fields{};
  gmtime_r(&when, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &fields);
  const std::vector<uint8_t>& jpeg = PhotoJpeg();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
#pragma GCC diagnostic pop
  image->readMetadata();
  Exiv2::ExifData exif;
  exif["Exif.Photo.DateTimeOriginal"] = text;
  image->setExifData(exif);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  io.open();
  std::vector<uint8_t> out(static_cast<size_t>(io.size()));
  io.seek(0, Exiv2::BasicIo::beg);
  io.read(out.data(), static_cast<long>(out.size()));
  io.close();
  return out;
}

const std::vector<std::vector<uint8_t>>& Originals() {
  static const std::vector<std::vector<uint8_t>> photos = [] {
    std::vector<std::vector<uint8_t>> made;
    for (int i = 0; i < kPhotos; ++i) made.push_back(DatedPhoto(i));
    return made;
  }();
  return photos;
}

std::vector<fs::path> WritePhotos() {
  const fs::path folder = Sandbox().root / "photos";
  fs::create_directories(folder);
  std::vector<fs::path> paths;
  for (int i = 0; i < kPhotos; ++i) {
    paths.push_back(folder / ("IMG_" + std::to_string(1000 + i) + ".jpg"));
    std::ofstream out(paths.back(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Originals()[i].data()), static_cast<std::streamsize>(Originals()[i].size()));
  }
  return paths;
}

void Prepare() {
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  setenv("TZ", "UTC", 1);
  tzset();
  Sandbox();
  (void)Track();
  (void)Originals();
}

void BM_PlainReadRewrite(benchmark::State& state) {
  Prepare();
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<fs::path> paths = WritePhotos();
    state.ResumeTiming();
    for (const fs::path& path : paths) {
      std::vector<char> content;
      {
        std::ifstream in(path, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
      bytes += static_cast<int64_t>(content.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["photos"] = kPhotos;
}

void BM_GeotagPhotos(benchmark::State& state) {
  Prepare();
  int placed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<fs::path> paths = WritePhotos();
    state.ResumeTiming();
    placed = 0;
    for (const fs::path& path : paths) {
      const std::wstring wide = base::string::FromUtf8(path.string());
      xif::MatchResult_t where;
      {
        xif::Image_t photo(wide);
        where = xif::GetPhotoPosition(photo, Track(), {});
      }
      if (where.first.IsKnown() && xif::UpdatePhotoExifData(where.first.Value(), where.second, L"", wide)) ++placed;
    }
  }
  if (placed != kPhotos) state.SkipWithError("not every photo was placed and tagged");
  state.counters["photos"] = kPhotos;
}

// The track walk alone: each photo's time matched on the track, no file touched.
void BM_TrackMatchOnly(benchmark::State& state) {
  Prepare();
  const std::vector<fs::path> paths = WritePhotos();
  xif::Image_t photo(base::string::FromUtf8(paths.front().string()));
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      const glo::Time_t when(kStart + static_cast<long>(i) * (kPoints - 1) / kPhotos + 1);
      benchmark::DoNotOptimize(xif::TrackMatch(photo, Track(), when));
    }
  }
  state.counters["photos"] = kPhotos;
}

BENCHMARK(BM_PlainReadRewrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GeotagPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TrackMatchOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
