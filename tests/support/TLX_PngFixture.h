// PNG files for tests, written byte by byte with zlib alone (not with the PNG library the
// code under test uses): grey, RGB, palette (with or without transparency) and RGBA,
// 8 bits a channel or 16 (not for palettes), no interlacing.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tlx::test {

struct PngFixture_t {
  enum class Kind_t { grey = 0, rgb = 2, palette = 3, rgba = 6 };
  int width = 0;
  int height = 0;
  Kind_t kind = Kind_t::rgba;
  // Samples row by row: 1 (grey, palette index), 3 (rgb) or 4 (rgba) samples a pixel, each
  // one byte, or two (most significant first) at 16 bits a channel.
  std::vector<uint8_t> samples;
  std::vector<uint8_t> palette{};       // r, g, b per entry
  std::vector<uint8_t> transparency{};  // alpha per palette entry (tRNS), may be empty
  int bitDepth = 8;                     // 8 or 16

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.push_back(static_cast<uint8_t>(bitDepth));
    header.push_back(static_cast<uint8_t>(kind));
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    Chunk(out, "IHDR", header);
    if (kind == Kind_t::palette) {
      Chunk(out, "PLTE", palette);
      if (!transparency.empty()) Chunk(out, "tRNS", transparency);
    }
    const int channels = (kind == Kind_t::rgba ? 4 : kind == Kind_t::rgb ? 3 : 1) * (bitDepth / 8);
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
      raw.push_back(0);  // filter: none
      raw.insert(raw.end(), samples.begin() + y * width * channels, samples.begin() + (y + 1) * width * channels);
    }
    uLongf length = compressBound(raw.size());
    std::vector<uint8_t> packed(length);
    compress(packed.data(), &length, raw.data(), raw.size());
    packed.resize(length);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
  }

  void Write(const std::string& path) const {
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  }
  static void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  }
};

}  // namespace tlx::test
