// Thumbnails of photo waypoints: the thumbnail record after a document header, its side
// file "Thumbnails/<GUID>", and photo files made into thumbnails.
//
// First byte: bits 0-1 the reader (0 the record, 1 the side file, 2 a photo file), bit 2
// a document with a side-file folder (the scratch folder). For reader 1 the rest is the
// side file, which a thumbnail stored in the scratch folder loads; for reader 2 it is the
// photo file; otherwise it is a document.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "DOC_Document.h"
#include "GDB_DocInfo.h"
#include "GDB_Thumbnail.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Encoding.h"

namespace gdb_thumbnail_fuzz {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr char kGuid[] = "0F0F0F0F-1111-2222-3333-444455556666";

std::wstring FolderText(fs::path const& folder) { return base::string::FromUtf8(folder.string()) + L"/"; }

Bytes Written(gdb::Thumbnail_t const& t, std::wstring const& folder) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdb::DatabaseInfo(), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  t.Write(out);
  return stream.Buffer();
}

gdb::Thumbnail_t ReadBack(Bytes const& bytes, std::wstring const& folder) {
  bin::stringstream stream(bytes);
  doc::Input_t in(stream, gdb::DatabaseInfo(), false, folder);
  in.Stream().encodingg(win::Utf8Encoding());
  gdb::Thumbnail_t t;
  t.Read(in);
  tlx::fuzz::Check(stream.good(), "a written thumbnail reads back");
  return t;
}

bool SamePixels(gdb::Thumbnail_t::Picture_t const& a, gdb::Thumbnail_t::Picture_t const& b) {
  if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y) {
    for (int x = 0; x < a->Width(); ++x) {
      if (a->Row(y)[x] != b->Row(y)[x]) return false;
    }
  }
  return true;
}

// A side-file path lies in the folder's thumbnail folder and is named by the GUID.
void CheckSideFile(gdb::Thumbnail_t const& t, std::wstring const& folder) {
  if (t.SideFilePath().empty()) return;
  tlx::fuzz::Check(!folder.empty() && t.SideFilePath() == gdb::ThumbnailFilePath(folder, t.Guid()),
                   "a side file lies in the thumbnail folder");
}

// The largest picture sent through the other document forms below. A record may hold any
// picture the decoder takes (up to 2^27 pixels, 512 MiB), and writing one holds two more
// copies of its size: a few kilobytes of such a record would pass the run's memory limit by
// the target's own copies. Thumbnails are made at most 128 pixels a side.
constexpr long long kLargestExercisedPixels = 1LL << 22;

// What a thumbnail with a picture does on its way through the other document forms: it
// travels inline with the same pixels, gets its own file when copied, and its clean-up
// touches its own file alone.
void Exercise(gdb::Thumbnail_t& t, fs::path const& scratch) {
  if (!t.HasImage()) return;
  const gdb::Thumbnail_t::Picture_t picture = t.Image();
  if (static_cast<long long>(picture->Width()) * picture->Height() > kLargestExercisedPixels) return;
  const gdb::Thumbnail_t inlined = ReadBack(Written(t, L""), L"");
  tlx::fuzz::Check(SamePixels(inlined.Image(), picture), "an inline picture keeps its pixels");
  const std::wstring folder = FolderText(scratch);
  gdb::Thumbnail_t copy = t;
  copy.Duplicate();
  const gdb::Thumbnail_t stored = ReadBack(Written(copy, folder), folder);
  CheckSideFile(stored, folder);
  tlx::fuzz::Check(SamePixels(stored.Image(), picture), "a side file keeps its pixels");
  copy.Cleanup();
}

void Record(fs::path const& scratch, bool withFolder, uint8_t const* data, std::size_t size) {
  bin::stringstream stream(Bytes(data, data + size));
  doc::Input_t header(stream, false);
  // The owning waypoint reads a thumbnail only from documents that know them.
  if (!stream.good() || header.Info().DataVersion().Version().Value() < 112) return;
  const std::wstring folder = withFolder ? FolderText(scratch) : std::wstring();
  doc::Input_t in(stream, header.Info(), false, folder);
  in.Stream().encodingg(win::Utf8Encoding());
  gdb::Thumbnail_t t;
  t.Read(in);
  if (!stream.good()) return;
  CheckSideFile(t, folder);
  Exercise(t, scratch);
}

void SideFile(fs::path const& scratch, uint8_t const* data, std::size_t size) {
  tlx::fuzz::WriteFile(scratch / "Thumbnails" / kGuid, data, size);
  const std::wstring folder = FolderText(scratch);
  Bytes record = {1};
  record.insert(record.end(), {'/', 'p', '.', 'j', 'p', 'g', 0});
  record.insert(record.end(), kGuid, kGuid + sizeof kGuid);
  gdb::Thumbnail_t t = ReadBack(record, folder);
  tlx::fuzz::Check(!t.SideFilePath().empty(), "the made record names the side file");
  Exercise(t, scratch);
  t.Cleanup();
}

void Photo(fs::path const& scratch, uint8_t const* data, std::size_t size) {
  tlx::fuzz::WriteFile(scratch / "photo", data, size);
  gdb::Thumbnail_t t(FolderText(scratch) + L"photo");
  if (!t.HasImage()) {
    tlx::fuzz::Check(t.Guid().empty(), "no picture, no GUID");
    return;
  }
  const gdb::Thumbnail_t::Picture_t picture = t.Image();
  tlx::fuzz::Check(picture->Width() <= gdb::gcThumbnailMaxPixelSize && picture->Height() <= gdb::gcThumbnailMaxPixelSize,
                   "a thumbnail fits 128 pixels");
  Exercise(t, scratch);
}

}  // namespace gdb_thumbnail_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  std::filesystem::create_directories(scratch / "Thumbnails");
  try {
    switch (input.options & 3u) {
      case 1: gdb_thumbnail_fuzz::SideFile(scratch.Path(), input.data, input.size); break;
      case 2: gdb_thumbnail_fuzz::Photo(scratch.Path(), input.data, input.size); break;
      default:
        gdb_thumbnail_fuzz::Record(scratch.Path(), (input.options & 4u) != 0, input.data, input.size);
        break;
    }
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
