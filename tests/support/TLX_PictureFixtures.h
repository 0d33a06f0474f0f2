// BMP, TGA and TIFF files for tests, written byte by byte (not with the decoder the code
// under test uses), from straight RGBA samples row by row, top row first: BMP of 24 bits
// (no alpha) or 32 bits (B, G, R, A) a pixel, bottom row first as BMP stores it; TGA of
// 32 bits a pixel, uncompressed, top row first; baseline TIFF, uncompressed, one strip,
// RGB or RGBA with unassociated alpha, in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tlx::test {

namespace picture_fixtures {

inline void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

}  // namespace picture_fixtures

inline std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint8_t>& rgba, int bitsPerPixel = 24) {
  using picture_fixtures::PutLE;
  const int bytesPerPixel = bitsPerPixel / 8;
  const int rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
  std::vector<uint8_t> out = {'B', 'M'};
  PutLE(out, 54 + pixelBytes, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);  // the information header
  PutLE(out, static_cast<uint32_t>(width), 4);
  PutLE(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
  PutLE(out, 1, 2);
  PutLE(out, static_cast<uint32_t>(bitsPerPixel), 2);
  PutLE(out, 0, 4);  // no compression
  PutLE(out, pixelBytes, 4);
  PutLE(out, 2835, 4);  // 72 dots an inch
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0]});
      if (bytesPerPixel == 4) out.push_back(p[3]);
    }
    out.resize(start + static_cast<size_t>(rowBytes), 0);
  }
  return out;
}

inline std::vector<uint8_t> MakeTga(int width, int height, const std::vector<uint8_t>& rgba) {
  using picture_fixtures::PutLE;
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0};  // no id, no colour map, true colour
  PutLE(out, 0, 2);
  PutLE(out, 0, 2);
  PutLE(out, static_cast<uint32_t>(width), 2);
  PutLE(out, static_cast<uint32_t>(height), 2);
  out.push_back(32);
  out.push_back(0x28);  // top row first, 8 bits of alpha
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) out.insert(out.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
  return out;
}

inline std::vector<uint8_t> MakeTiff(int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha = true,
                                     bool bigEndian = false) {
  using picture_fixtures::Put;
  const uint32_t samples = withAlpha ? 4 : 3;
  struct Entry_t {
    uint16_t tag;
    uint16_t type;  // 3 SHORT, 4 LONG
    uint32_t count;
    uint32_t value;
  };
  const uint32_t entryCount = withAlpha ? 11 : 10;
  const uint32_t afterDirectory = 8 + 2 + entryCount * 12 + 4;
  const uint32_t bitsAt = afterDirectory;
  const uint32_t pixelsAt = bitsAt + samples * 2;
  const uint32_t pixelBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * samples;
  std::vector<Entry_t> entries = {
      {256, 4, 1, static_cast<uint32_t>(width)}, {257, 4, 1, static_cast<uint32_t>(height)},
      {258, 3, samples, bitsAt},                 {259, 3, 1, 1},
      {262, 3, 1, 2},                            {273, 4, 1, pixelsAt},
      {277, 3, 1, samples},                      {278, 4, 1, static_cast<uint32_t>(height)},
      {279, 4, 1, pixelBytes},                   {284, 3, 1, 1}};
  if (withAlpha) entries.push_back({338, 3, 1, 2});  // unassociated alpha
  std::vector<uint8_t> out;
  if (bigEndian) {
    out = {'M', 'M', 0, 42};
  } else {
    out = {'I', 'I', 42, 0};
  }
  Put(out, 8, 4, bigEndian);
  Put(out, entryCount, 2, bigEndian);
  for (const Entry_t& e : entries) {
    Put(out, e.tag, 2, bigEndian);
    Put(out, e.type, 2, bigEndian);
    Put(out, e.count, 4, bigEndian);
    // A single SHORT sits in the first two bytes of the value field.
    if (e.type == 3 && e.count == 1) {
      Put(out, e.value, 2, bigEndian);
      Put(out, 0, 2, bigEndian);
    } else {
      Put(out, e.value, 4, bigEndian);
    }
  }
  Put(out, 0, 4, bigEndian);  // no next directory
  for (uint32_t i = 0; i < samples; ++i) Put(out, 8, 2, bigEndian);
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    out.insert(out.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    if (withAlpha) out.push_back(rgba[i + 3]);
  }
  return out;
}

}  // namespace tlx::test
