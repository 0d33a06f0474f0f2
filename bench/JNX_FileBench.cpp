// Writing and reading a JNX raster-map file of 4,000 tiles of 256 x 256 pixels whose JPEG
// images are already encoded (eight different images, each kept as a tile image file in
// the tile form, without the first two bytes of the JPEG stream).
//
// BM_WriteMigration: jnx::File_t::WriteMigration of the file (header, tables written and
// each tile record rewritten with its offset, every image file read and appended).
// BM_PlainWrite (reference): the same image files read and their bytes appended to one new
// file, no tables. Goal: at most 1.5 times the reference.
// BM_ReadAllTiles: jnx::File_t::Read of that file, then ReadTileImage's data path for every
// tile (ReadImageData, not decoded; it opens the file for each call); BM_ReadTables: Read
// alone. BM_PlainRead (reference): the tile tables' byte ranges read with pread from one
// open file. Goal: at most 1.5 times the reference. BM_ReadTileImages: the drawing path,
// ReadTileImage of every tile (one kept stream, images decoded) against
// BM_PlainReadDecode, the same ranges read with pread and decoded by the same decoder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BENCH_Sandbox.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsImage.h"
#include "BIN_StringStream.h"
#include "GDB_JnxOverlayData.h"
#include "JNX_File.h"
#include "THR_Progress.h"

namespace jnx_filebench {

namespace fs = std::filesystem;

constexpr int kTiles = 4000;
constexpr int kImages = 8;
constexpr int32_t kDegree = 11930465;

bench::Sandbox_t& Sandbox() {
  static bench::Sandbox_t sandbox("jnx");
  return sandbox;
}

std::wstring W(const fs::path& path) { return base::string::FromUtf8(path.string()); }

// The tile image files, in the tile form.
const std::vector<fs::path>& Images() {
  static const std::vector<fs::path> images = [] {
    std::vector<fs::path> paths;
    for (int i = 0; i < kImages; ++i) {
      gdi::Bitmap_t bitmap(256, 256);
      for (unsigned y = 0; y < 256; ++y)
        for (unsigned x = 0; x < 256; ++x)
          *bitmap.At(x, y) = 0xFF000000u | ((x * (i + 1)) & 0xFF) << 16 | ((y + 17 * i) & 0xFF) << 8 | ((x ^ y) & 0xFF);
      bin::stringstream out;
      gdi::CoreGraphicsImage_t(bitmap).ImageToJpgStream(out, false);
      paths.push_back(Sandbox().root / ("tile" + std::to_string(i)));
      std::ofstream file(paths.back(), std::ios::binary);
      file.write(reinterpret_cast<const char*>(out.Buffer().data() + 2), static_cast<std::streamsize>(out.Buffer().size() - 2));
    }
    return paths;
  }();
  return images;
}

class NoProgress_t : public thr::Progress_t {
 public:
  void Update() const override {}
};

void WriteJnx(const fs::path& target) {
  const geo::Box_t box(geo::Position_t(64 * kDegree, 64 * kDegree), geo::Position_t(0, 0));
  gdb::JnxOverlayData_t::ProviderLayers_t providers;
  providers[1] = gdb::JnxProviderLayer_t(L"p", L"q", L"r", 1);
  const gdb::JnxOverlayData_t overlay(L"", L"Bench", L"", L"", L"", 0, box, providers, false, 0, 0, 0, 30);
  jnx::File_t file(0, 4, overlay);
  const jnx::Layer_t layer(0, 5000, 1, 0, L"");
  for (int i = 0; i < kTiles; ++i) {
    jnx::TileMetadata_t metadata;
    const int32_t row = (i / 64) * kDegree / 64;
    const int32_t column = (i % 64) * kDegree;
    metadata.BoundingBox(geo::Box_t(geo::Position_t(row + kDegree / 64, column + kDegree), geo::Position_t(row, column)));
    metadata.mWidth = 256;
    metadata.mHeight = 256;
    file.AddTile(glo::SmartPtr_t<jnx::Tile_t>(new jnx::Tile_t(W(Images()[i % kImages]), metadata, 1, {})), layer);
  }
  NoProgress_t progress;
  file.WriteMigration(W(target), progress);
}

void BM_WriteMigration(benchmark::State& state) {
  Images();
  const fs::path target = Sandbox().root / "write.jnx";
  for (auto _ : state) WriteJnx(target);
  state.counters["MB"] = static_cast<double>(fs::file_size(target)) / 1e6;
}

void BM_PlainWrite(benchmark::State& state) {
  const std::vector<fs::path>& images = Images();
  const fs::path target = Sandbox().root / "plain.bin";
  std::vector<char> bytes;
  for (auto _ : state) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (int i = 0; i < kTiles; ++i) {
      const int in = ::open(images[i % kImages].c_str(), O_RDONLY);
      bytes.resize(fs::file_size(images[i % kImages]));
      if (::read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("read");
      ::close(in);
      if (::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
    }
    ::close(out);
  }
}

const fs::path& ReadTarget() {
  static const fs::path target = [] {
    const fs::path path = Sandbox().root / "read.jnx";
    WriteJnx(path);
    return path;
  }();
  return target;
}

// (offset, size) of every tile image of the read file, in table order.
std::vector<std::pair<uint32_t, uint32_t>> TileRanges() {
  jnx::File_t file;
  file.Read(W(ReadTarget()));
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
  for (const auto& [number, tiles] : file.Tiles())
    for (const auto& [id, tile] : tiles) ranges.emplace_back(tile->Metadata().mOffset, tile->Metadata().mSize);
  return ranges;
}

void BM_ReadAllTiles(benchmark::State& state) {
  const std::wstring path = W(ReadTarget());
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    jnx::File_t file;
    file.Read(path);
    for (const auto& [number, tiles] : file.Tiles())
      for (const auto& [id, tile] : tiles) file.ReadImageData(*tile, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}

// The drawing path: every tile's image read through the kept stream and decoded.
void BM_ReadTileImages(benchmark::State& state) {
  const std::wstring path = W(ReadTarget());
  for (auto _ : state) {
    jnx::File_t file;
    file.Read(path);
    for (const auto& [number, tiles] : file.Tiles())
      for (const auto& [id, tile] : tiles) file.ReadTileImage(*tile);
    file.CloseFile();
  }
}

// The references: the tiles' ranges read with pread, each after the two-byte start mark the
// file leaves out, and with decode also decoded by the same decoder.
void PlainTileReads(benchmark::State& state, bool decode) {
  const std::vector<std::pair<uint32_t, uint32_t>> ranges = TileRanges();
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    const int in = ::open(ReadTarget().c_str(), O_RDONLY);
    for (const auto& [offset, size] : ranges) {
      bytes.resize(size + 2);
      bytes[0] = 0xFF;
      bytes[1] = 0xD8;
      if (::pread(in, bytes.data() + 2, size, offset) != static_cast<ssize_t>(size)) state.SkipWithError("read");
      if (decode) {
        glo::AutoPtr<gdi::CoreGraphicsImage_t> image = gdi::LoadJpgImage(bytes);
        benchmark::DoNotOptimize(image.get());
      }
    }
    ::close(in);
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_PlainReadDecode(benchmark::State& state) { PlainTileReads(state, true); }

// The share of the tables: Read alone, no image read.
void BM_ReadTables(benchmark::State& state) {
  const std::wstring path = W(ReadTarget());
  for (auto _ : state) {
    jnx::File_t file;
    file.Read(path);
    benchmark::DoNotOptimize(file.Tiles().size());
  }
}

void BM_PlainRead(benchmark::State& state) { PlainTileReads(state, false); }

BENCHMARK(BM_WriteMigration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAllTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTileImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace jnx_filebench

BENCHMARK_MAIN();
