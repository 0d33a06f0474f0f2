// The drawing layer's length-prefixed image streams against the plain codecs on the same
// pixels in the same run: 200 photographs of 1200 x 800 pixels (eight distinct pictures
// taken in turn) encoded as PNG and JPEG streams (BM_StreamEncode) and by the codecs
// directly (BM_PlainEncode), then the streams decoded (BM_StreamDecode) against a plain
// decode of the same bytes (BM_PlainDecode). Counter: images per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "GDI_CoreGraphicsImage.h"

namespace gdi_image_bench {

constexpr int kPhotos = 200;
constexpr int kDistinct = 8;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// A photograph-like picture: smooth gradients, shapes and a little noise, so that the
// encoders work as hard as on a camera's picture.
cg::Image_t Photo(int seed) {
  cg::Image_t image(kWidth, kHeight);
  uint32_t noise = 2463534242u + static_cast<uint32_t>(seed) * 7919u;
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* row = image.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const double wave = std::sin((x + seed * 37) * 0.013) * std::cos(y * 0.017 + seed);
      const int r = static_cast<int>(120 + 80 * wave) + static_cast<int>(noise & 7);
      const int g = static_cast<int>(100 + 60 * std::sin(y * 0.005 + seed)) + static_cast<int>((noise >> 3) & 7);
      const int b = ((x / 40 + y / 40 + seed) % 2) != 0 ? 200 : 60;
      row[x] = cg::PackPixel({uint8_t(r), uint8_t(g), uint8_t(b), 255});
    }
  }
  return image;
}

const std::vector<std::shared_ptr<gdi::CoreGraphicsImage_t>>& Photos() {
  static const auto photos = [] {
    std::vector<std::shared_ptr<gdi::CoreGraphicsImage_t>> all;
    for (int i = 0; i < kDistinct; ++i) all.push_back(std::make_shared<gdi::CoreGraphicsImage_t>(Photo(i)));
    return all;
  }();
  return photos;
}

// The streams of the distinct pictures, with their lengths.
const std::vector<std::vector<uint8_t>>& Streams(gdi::ImageType_t type) {
  static std::vector<std::vector<uint8_t>> png, jpeg;
  std::vector<std::vector<uint8_t>>& streams = type == gdi::ImageType_t::png ? png : jpeg;
  if (streams.empty()) {
    for (const auto& photo : Photos()) {
      bin::stringstream out;
      photo->ImageToStream(out, true, type);
      streams.push_back(out.Buffer());
    }
  }
  return streams;
}

void BM_StreamEncode(benchmark::State& state) {
  const auto type = static_cast<gdi::ImageType_t>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      bin::stringstream out;
      Photos()[i % kDistinct]->ImageToStream(out, true, type);
      benchmark::DoNotOptimize(out.Buffer().data());
    }
  }
  state.counters["images_per_s"] = benchmark::Counter(double(kPhotos) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PlainEncode(benchmark::State& state) {
  const auto type = static_cast<gdi::ImageType_t>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      const cg::Image_t& pixels = Photos()[i % kDistinct]->Image();
      std::vector<uint8_t> bytes =
          type == gdi::ImageType_t::png ? cg::EncodePNGWithResolution(pixels, 72) : cg::EncodeJPEG(pixels, 50, 72);
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  state.counters["images_per_s"] = benchmark::Counter(double(kPhotos) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_StreamDecode(benchmark::State& state) {
  const auto& streams = Streams(static_cast<gdi::ImageType_t>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      // The stream holds its own copy of the bytes, as a record's stream does.
      bin::stringstream in(streams[i % kDistinct]);
      const gdi::CoreGraphicsImage_t image(in);
      benchmark::DoNotOptimize(image.Width());
    }
  }
  state.counters["images_per_s"] = benchmark::Counter(double(kPhotos) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PlainDecode(benchmark::State& state) {
  const auto& streams = Streams(static_cast<gdi::ImageType_t>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      const std::vector<uint8_t>& bytes = streams[i % kDistinct];
      cg::Image_t image = cg::DecodeImage(bytes.data() + 4, bytes.size() - 4);
      benchmark::DoNotOptimize(image.Data());
    }
  }
  state.counters["images_per_s"] = benchmark::Counter(double(kPhotos) * state.iterations(), benchmark::Counter::kIsRate);
}

// Argument 0: PNG, 1: JPEG. Alternating stream and plain runs, three repetitions each.
BENCHMARK(BM_StreamEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_StreamDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PlainDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace gdi_image_bench

BENCHMARK_MAIN();
