// The raster-tile (JNX) overlay readers: overlay records, tiles, provider layers and tile
// keys after a document header, and tile image files.
//
// First byte: bits 0-1 the reader (0 overlay key and record, 1 tile, 2 provider layer and
// tile key, 3 tile image file), bit 2 a document with a side-file folder (the scratch
// folder), bit 3 for reader 3 a clip box of a sliver at the eastern border instead of the
// western half. For reader 3 the rest is the image file of a tile, which is cut, copied
// cut to another box and brought into the tile image form; for the others it is a
// document. Everything a tile writes stays in the scratch folder, which is the workspace.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_JnxProviderLayer.h"
#include "GDB_JnxTile.h"
#include "GDB_JnxTileId.h"
#include "GDB_WorkspaceFilePath.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Workspace.h"

namespace gdb_jnx_overlay {

using Bytes = std::vector<unsigned char>;

std::wstring const& ScratchFolder() {
  static const std::wstring folder =
      base::string::FromUtf8(tlx::fuzz::Scratch_t::Get().Path().string()) + L"/";
  return folder;
}

geo::Box_t Box(int32_t south, int32_t west, int32_t north, int32_t east) {
  return geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
}

// Key and record at the data version of `info` and the given header version, into a
// document of the folder.
Bytes WrittenRecord(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay, doc::Info_t const& info,
                    unsigned short header, std::wstring const& folder) {
  const doc::Info_t at(info.DocumentType(), info.DataVersion(), info.BuildInfo(),
                       glo::Optional_t<doc::AppName_t>(doc::AppName_t(L"Fuzz")), header);
  bin::stringstream stream;
  doc::Output_t out(stream, at, folder);
  key.Write(out);
  overlay.Write(out);
  return stream.Buffer();
}

void Overlay(doc::Input_t& in) {
  gdb::JnxOverlayDataId_t key;
  gdb::JnxOverlayData_t overlay;
  key.Read(in);
  overlay.Read(in);
  if (!in.Stream().good()) return;
  tlx::fuzz::Check(overlay.DownloadState() >= 0 && overlay.DownloadState() <= 4, "a download state of 0 to 4");
  tlx::fuzz::Check(overlay.TotalTiles() >= 0 && overlay.CompleteTiles() >= 0 && overlay.FailedTiles() >= 0,
                   "no negative tile counter");
  tlx::fuzz::Check(!overlay.JnxFilePath().IsKnown() || !gdb::HoldsParentReference(overlay.JnxFilePath().Value()),
                   "the JNX file path never climbs out");
  // Written at the document's header version and read back; compared at header version
  // 102, since below it an absent date carries the current time as its placeholder.
  const doc::Info_t& info = in.Info();
  const unsigned short header = info.HeaderVersion().Value();
  Bytes written;
  Bytes compared;
  try {
    written = WrittenRecord(key, overlay, info, header, in.Folder());
    compared = WrittenRecord(key, overlay, info, 102, in.Folder());
  } catch (base::except::OutOfRange_t const&) {
    return;  // a date beyond 32 bits is refused on writing
  }
  bin::stringstream again(written);
  doc::Input_t reread(again, doc::Info_t(info.DocumentType(), info.DataVersion(), info.BuildInfo(),
                                         glo::Optional_t<doc::AppName_t>(doc::AppName_t(L"Fuzz")), header),
                      false, in.Folder());
  gdb::JnxOverlayDataId_t key2;
  gdb::JnxOverlayData_t overlay2;
  key2.Read(reread);
  overlay2.Read(reread);
  tlx::fuzz::Check(again.good(), "a written overlay reads back");
  tlx::fuzz::Check(WrittenRecord(key2, overlay2, info, 102, in.Folder()) == compared,
                   "an overlay read back writes the same bytes");
}

void Tile(doc::Input_t& in) {
  gdb::JnxTile_t tile;
  tile.Read(in);
  if (!in.Stream().good()) return;
  const std::wstring& path = tile.IsRelative() ? tile.RelativeImagePath() : tile.AbsoluteImagePath();
  tlx::fuzz::Check(!path.empty() && !gdb::HoldsParentReference(path), "a tile path is there and stays inside");
  tlx::fuzz::Check(std::isfinite(tile.Resolution()) && tile.Resolution() >= 0, "a resolution of a tile");
  bin::stringstream stream;
  doc::Output_t out(stream, in.Info(), in.Folder());
  tile.Write(out);
  bin::stringstream again(stream.Buffer());
  doc::Input_t reread(again, in.Info(), false, in.Folder());
  gdb::JnxTile_t tile2;
  tile2.Read(reread);
  tlx::fuzz::Check(again.good(), "a written tile reads back");
  bin::stringstream stream2;
  doc::Output_t out2(stream2, in.Info(), in.Folder());
  tile2.Write(out2);
  tlx::fuzz::Check(stream2.Buffer() == stream.Buffer(), "a tile read back writes the same bytes");
}

void LayerAndKey(doc::Input_t& in) {
  gdb::JnxProviderLayer_t layer;
  gdb::JnxTileId_t key;
  layer.Read(in);
  key.Read(in);
  if (in.Stream().good()) (void)key.String();
}

void ImageFile(uint8_t options, uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  tlx::fuzz::WriteFile(scratch / "tile.jpg", data, size);
  const geo::Box_t image = Box(0, 0, 1600, 1600);
  gdb::JnxTile_t tile;
  tile.SetImagePath(ScratchFolder() + L"tile.jpg", false);
  tile.DownloadState(gdb::JnxTile_t::Started);
  tile.TileBox(image);
  tile.ImageBox(image);
  tile.ClipBox((options & 8u) != 0 ? Box(0, 1590, 1600, 1600) : Box(0, 0, 1600, 800));
  const gdb::JnxTile_t east(tile, Box(0, 800, 1600, 1600), L"copies/");
  tile.DownloadComplete();
  tlx::fuzz::Check(tile.DownloadState() == gdb::JnxTile_t::Completed ||
                       tile.DownloadState() == gdb::JnxTile_t::Failed,
                   "a completed download ends completed or failed");
  (void)east.HasValidImage();
}

}  // namespace gdb_jnx_overlay

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  // The tiles' workspace is fetched once per process: make it the scratch folder first.
  static const bool workspace = [] {
    win::SetAppWorkspace(gdb_jnx_overlay::ScratchFolder());
    return gdb::JnxTile_t::RelativePathRoot() == gdb_jnx_overlay::ScratchFolder();
  }();
  tlx::fuzz::Check(workspace, "the workspace is the scratch folder");
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const unsigned reader = input.options & 3u;
  try {
    if (reader == 3) {
      gdb_jnx_overlay::ImageFile(input.options, input.data, input.size);
    } else {
      bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
      doc::Input_t header(stream, false);
      const std::wstring folder = (input.options & 4u) != 0 ? gdb_jnx_overlay::ScratchFolder() : std::wstring();
      doc::Input_t in(stream, header.Info(), false, folder);
      if (stream.good()) {
        switch (reader) {
          case 0: gdb_jnx_overlay::Overlay(in); break;
          case 1: gdb_jnx_overlay::Tile(in); break;
          default: gdb_jnx_overlay::LayerAndKey(in); break;
        }
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
