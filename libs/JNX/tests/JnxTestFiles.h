// Test data for the JNX tests and the fuzz seeds: JPEG tiles made by the drawing layer's
// encoder, hand-assembled files laid out byte by byte from the format's tables, and files
// written by the library's own writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxTile.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsImage.h"
#include "GEO_Box.h"
#include "JNX_File.h"
#include "THR_Progress.h"

namespace jnx_test_files {

using Bytes = std::vector<unsigned char>;

constexpr int32_t kDegree = 11930465;  // semicircles in one degree, near enough

// A progress whose reports nobody reads.
class SilentProgress_t : public thr::Progress_t {
 public:
  void Update() const override {}
};

inline geo::Box_t Box(int32_t north, int32_t east, int32_t south, int32_t west) {
  return geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
}

// A whole JPEG file of the size, in a colour that depends on the seed.
inline Bytes Jpeg(unsigned width, unsigned height, unsigned seed = 1) {
  gdi::Bitmap_t bitmap(width, height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      *bitmap.At(x, y) = 0xFF000000u | ((seed * 40u + x) & 0xFFu) << 16 | ((y * 3u) & 0xFFu) << 8 | (seed * 90u & 0xFFu);
  gdi::CoreGraphicsImage_t image(bitmap);
  bin::stringstream out;
  image.ImageToJpgStream(out, false);
  return out.Buffer();
}

// Little-endian byte assembly.
struct Assembler_t {
  Bytes bytes;
  Assembler_t& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  Assembler_t& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Assembler_t& U16(uint16_t v) {
    bytes.push_back(static_cast<unsigned char>(v));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
    return *this;
  }
  Assembler_t& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Assembler_t& Text(const std::string& utf8) {
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    bytes.push_back(0);
    return *this;
  }
  Assembler_t& Raw(const Bytes& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
  Assembler_t& EndMarker() {
    const char marker[8] = {'S', 'k', 'y', 'v', 'i', 'e', 'w', 0};
    bytes.insert(bytes.end(), marker, marker + 8);
    return *this;
  }
  std::size_t Size() const { return bytes.size(); }
  void PatchU32(std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
};

struct FixtureOptions_t {
  uint32_t version = 3;
  uint32_t suppVersion = 9;
  bool endMarker = true;
  uint32_t providerRecords = 2;  // for the two layers
  int32_t headerNorth = 2 * kDegree;
  uint32_t providerId = 0;
};

// Two layers (numbers 7 and 2, so the entries pair with 2 and 7), three tiles with
// images in layer 2 (the first of the table) and one in layer 7; no download records.
// Tiles are 16x8 JPEG images.
inline Bytes HandFile(const FixtureOptions_t& o = FixtureOptions_t()) {
  const bool v4 = o.version >= 4;
  const Bytes image = Jpeg(16, 8);
  const Bytes stored(image.begin() + 2, image.end());
  Assembler_t a;
  a.U32(o.version).U32(77).S32(o.headerNorth).S32(2 * kDegree).S32(0).S32(0).U32(2).U32(0).U32(o.providerId).U32(0).U32(0).U32(0);
  if (v4) a.U32(25);
  const std::size_t layerTable = a.Size();
  for (int i = 0; i < 2; ++i) {
    a.U32(i == 0 ? 3 : 1).U32(0).U32(i == 0 ? 5000 : 20000);
    if (v4) a.U32(0).Text("");
  }
  a.U32(o.suppVersion).Text("Stem").Text("B").Text("C").U16(5);
  if (o.suppVersion >= 2) a.Text("D");
  a.U32(o.providerRecords);
  for (uint32_t i = 0; i < o.providerRecords; ++i) a.Text("p").Text("q").Text("r").U32(i == 0 ? 2 : 7);
  std::vector<std::size_t> suppEntries;
  if (o.suppVersion >= 8) {
    a.S32(2).U32(2);
    for (int i = 0; i < 2; ++i) {
      suppEntries.push_back(a.Size());
      a.U32(0).U32(0).U32(0);
      if (v4) a.U32(0).Text("");
    }
    a.U32(0);  // download records
  }
  std::vector<std::size_t> records;
  for (int layer = 0; layer < 2; ++layer) {
    const std::size_t table = a.Size();
    a.PatchU32(layerTable + (v4 ? 17 : 12) * layer + 4, static_cast<uint32_t>(table));
    if (!suppEntries.empty()) a.PatchU32(suppEntries[layer] + 4, static_cast<uint32_t>(table));
    for (int t = 0; t < (layer == 0 ? 3 : 1); ++t) {
      records.push_back(a.Size());
      a.S32((t + 1) * kDegree / 2).S32((t + 1) * kDegree / 2).S32(t * kDegree / 2).S32(t * kDegree / 2);
      a.U16(16).U16(8).U32(static_cast<uint32_t>(stored.size())).U32(0);
    }
  }
  for (std::size_t record : records) {
    a.PatchU32(record + 24, static_cast<uint32_t>(a.Size()));
    a.Raw(stored);
  }
  if (o.endMarker) a.EndMarker();
  return a.bytes;
}

inline gdb::JnxOverlayData_t Overlay(const std::wstring& stem, const geo::Box_t& box) {
  gdb::JnxOverlayData_t::ProviderLayers_t providers;
  providers[1] = gdb::JnxProviderLayer_t(L"one", L"1", L"a", 1);
  providers[3] = gdb::JnxProviderLayer_t(L"three", L"3", L"c", 3);
  return gdb::JnxOverlayData_t(L"", stem, L"T2", L"T3", L"T4", 9, box, providers, false, 0, 0, 0, 30);
}

// An overlay tile of a layer whose image file lies at the path (no image yet for state
// other than complete).
inline gdb::JnxTile_t OverlayTile(const std::wstring& imagePath, uint32_t layer, double metresPerPixel,
                                  const geo::Box_t& box, const std::string& key) {
  gdb::JnxTile_t tile;
  tile.SetImagePath(imagePath, false);
  tile.LayerId(layer);
  tile.Resolution(metresPerPixel);
  tile.ImageSize(16, 16);
  tile.TileBox(box);
  tile.ImageBox(box);
  tile.SourceText(key);
  return tile;
}

}  // namespace jnx_test_files
