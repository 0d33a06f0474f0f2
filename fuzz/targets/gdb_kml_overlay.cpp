// The KML overlay readers after a document header: a ground overlay record (its key, then
// the overlay), a KML overlay record (its key, then the record), and the image file of a
// ground overlay, whose size the overlay reads from the file's header.
//
// First byte: bits 0-1 the reader (0 ground overlay, 1 overlay record, 2 image file), bit
// 3 a document with a side-file folder (the scratch folder). For reader 2 the rest is the
// image file; for the others it is a document.
//
// Nothing here deletes files: the clean-ups act on the user's workspace, which a fuzz
// run must not touch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_WorkspaceFilePath.h"
#include "TLX_FuzzSupport.h"
#include "gdb_item_stream.h"
#include "WIN_Encoding.h"

namespace gdb_kml_overlay {

using Bytes = std::vector<unsigned char>;
using tlx::fuzz::gdbitem::Written;
using tlx::fuzz::gdbitem::ReadBack;


void GroundOverlay(doc::Input_t& in) {
  gdb::KmlGroundOverlayId_t key;
  key.Read(in);
  gdb::KmlGroundOverlay_t overlay;
  overlay.Read(in);
  if (!in.Stream().good()) return;
  tlx::fuzz::Check(!gdb::HoldsParentReference(overlay.StoredImagePath()), "an image path never climbs out");
  tlx::fuzz::Check(!gdb::HoldsParentReference(overlay.FilePath()), "a file path never climbs out");
  (void)key.String();
  try {
    (void)overlay.BoundingBox();
    (void)overlay.Rotation();
  } catch (base::except::Exception_t const&) {
  }
  try {
    const std::wstring path = overlay.ImagePath();
    tlx::fuzz::Check(!gdb::HoldsParentReference(path), "a resolved image path never climbs out");
    (void)overlay.HasValidImage();
  } catch (gdb::InvalidOverlay_t const&) {
  }
  // What was read is written and reads back; without a folder (paths stored as they are)
  // it is written again unchanged (compared as bytes: a value that is not a number equals
  // nothing).
  const Bytes bytes = Written(overlay, in);
  gdb::KmlGroundOverlay_t again;
  tlx::fuzz::Check(ReadBack(bytes, in, again), "a written ground overlay reads back");
  if (in.Folder().empty()) {
    tlx::fuzz::Check(Written(again, in) == bytes, "a ground overlay survives writing and reading");
  }
}

void OverlayData(doc::Input_t& in) {
  gdb::KmlOverlayDataId_t key;
  key.Read(in);
  gdb::KmlOverlayData_t data;
  data.Read(in);
  if (!in.Stream().good()) return;
  tlx::fuzz::Check(!gdb::HoldsParentReference(data.FolderPath()), "a folder path never climbs out");
  (void)key.String();
  const Bytes bytes = Written(data, in);
  gdb::KmlOverlayData_t again;
  tlx::fuzz::Check(ReadBack(bytes, in, again), "a written overlay record reads back");
  tlx::fuzz::Check(again.GroundOverlays() == data.GroundOverlays(), "the keys survive writing and reading");
}

void ImageFile(std::filesystem::path const& folder, uint8_t const* data, std::size_t size) {
  const std::filesystem::path file = folder / "i.png";
  tlx::fuzz::WriteFile(file, data, size);
  gdb::KmlGroundOverlay_t overlay;
  overlay.ImagePath(base::string::FromUtf8(file.string()), false, false);
  tlx::fuzz::Check(overlay.HasValidImage(), "a plain file is there");
  tlx::fuzz::Check(overlay.ImageFileSize() == size, "the file size is read");
  tlx::fuzz::Check(overlay.ImageWidth() >= 0 && overlay.ImageHeight() >= 0, "sizes are never negative");
}

}  // namespace gdb_kml_overlay

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const unsigned reader = input.options & 3u;
  try {
    if (reader == 2) {
      gdb_kml_overlay::ImageFile(scratch.Path(), input.data, input.size);
    } else {
      bin::stringstream stream(std::vector<unsigned char>(input.data, input.data + input.size));
      doc::Input_t header(stream, false);
      const std::wstring folder =
          (input.options & 8u) != 0 ? base::string::FromUtf8(scratch.Path().string()) + L"/" : std::wstring();
      doc::Input_t in(stream, header.Info(), false, folder);
      // The record file sets UTF-8 before the key.
      in.Stream().encodingg(win::Utf8Encoding());
      if (stream.good()) {
        if (reader == 0) {
          gdb_kml_overlay::GroundOverlay(in);
        } else {
          gdb_kml_overlay::OverlayData(in);
        }
      }
    }
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
