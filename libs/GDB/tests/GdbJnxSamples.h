// The sample raster-tile overlays, tiles and tile image the JNX tests store and read back,
// shared with the fuzz seed maker so that its seeds are the inputs the tests use.
// Header-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxProviderLayer.h"
#include "GDB_JnxTile.h"
#include "GDB_JnxTileId.h"
#include "GDB_RouteTrail.h"
#include "GEO_Box.h"
#include "GLO_Time.h"

namespace gdb_jnx_samples {

inline geo::Box_t Box(int32_t south, int32_t west, int32_t north, int32_t east) {
  return geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
}

// The image box of the sample tiles: 1600 semicircles square, north-west at (1600, 0).
inline geo::Box_t ImageBox() { return Box(0, 0, 1600, 1600); }

inline gdb::JnxOverlayData_t::ProviderLayers_t Layers() {
  // Filed out of id order, so the written order shows.
  gdb::JnxOverlayData_t::ProviderLayers_t layers;
  layers[7] = gdb::JnxProviderLayer_t(L"x", L"y", L"z", 7);
  layers[3] = gdb::JnxProviderLayer_t(L"a", L"b", L"", 3);
  return layers;
}

// An overlay with every field away from the empty record's value.
inline gdb::JnxOverlayData_t FullOverlay() {
  gdb::JnxOverlayData_t o(L"/ws/JnxFiles/alps.jnx", L"Alps \u00e9", L"C", L"", L"N", 0x0102,
                          Box(-100, -200, 100, 200), Layers(), true, 10, 7, 2, 31);
  o.TileKeys() = {gdb::JnxTileId_t("T1"), gdb::JnxTileId_t("T2")};
  o.Date(glo::Time_t(1600000000L));
  o.NarrowText(std::string("n"));
  o.Number(0x01020304u);
  o.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"trail", 5, 6), 0);
  return o;
}

// A tile stored by a path relative to the workspace, or by an absolute one.
inline gdb::JnxTile_t SampleTile(bool relative) {
  gdb::JnxTile_t tile;
  tile.SetImagePath(relative ? L"GcsOverlays/Alps \u00e9/T1" : L"/data/T1.jpg", relative);
  tile.DownloadState(gdb::JnxTile_t::Cancelled);
  tile.ImageFileSize(1234);
  tile.Resolution(2.5);
  tile.LayerId(3);
  tile.ImageSize(256, 128);
  tile.SourceText("src");
  tile.TileBox(Box(-100, -200, 100, 200));
  tile.ClipBox(Box(0, 0, 50, 50));
  return tile;
}

// A 16 x 16 JPEG in quadrants: red north-west, blue north-east, green south-west, white
// south-east.
inline std::vector<uint8_t> QuadrantJpeg() {
  cg::Image_t image(16, 16);
  static const uint32_t colours[2][2] = {{0xFFFF0000u, 0xFF0000FFu}, {0xFF00FF00u, 0xFFFFFFFFu}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.Row(y)[x] = colours[y / 8][x / 8];
  }
  return cg::EncodeJPEG(image, 95);
}

}  // namespace gdb_jnx_samples
