#include "GDB_Thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_Utf.h"
#include "BIN_Stream.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "DOC_Document.h"
#include "FND_AtomicFile.h"
#include "GDB_TrackSegmentsFile.h"
#include "GDB_Versioned.h"
#include "GDB_WorkspaceFilePath.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"

namespace gdb {

namespace gdb_thumbnail {

namespace fs = std::filesystem;

// The first data version that knows thumbnails at all.
constexpr unsigned short gcFirstVersion = 112;
// From this data version on the photo path is stored.
constexpr unsigned short gcPhotoPathVersion = 114;
// From this data version on a folder document keeps the picture in a side file.
constexpr unsigned short gcSideFileVersion = 144;

// The source position that the thumbnail's failed assertions carry, with the fixed line
// of each check.
constexpr char gcThumbnailSource[] = "libs/GDB/GDB_Thumbnail";
constexpr uint16_t gcWriteImageLine = 58;
constexpr uint16_t gcReadVersionLine = 162;
constexpr uint16_t gcWriteVersionLine = 214;
constexpr uint16_t gcWriteGuidLine = 235;
constexpr wchar_t gcFolderName[] = L"Thumbnails";
// Pictures are stored at the resolution of the screen they were made for.
constexpr double gcDotsPerInch = 72;
// Inline pictures are read in pieces of this size, so that a byte count read from a
// damaged document never allocates more than the document holds.
constexpr std::size_t gcReadPiece = std::size_t{1} << 20;

using base::file::FsPath;

// What lies at the path, links not followed; none when that cannot be told.
fs::file_type TypeAt(std::wstring const& path) {
  std::error_code error;
  const fs::file_type type = fs::symlink_status(FsPath(path), error).type();
  return error && type != fs::file_type::not_found ? fs::file_type::none : type;
}

// Whether anything (a dangling link included) lies at the path. A path that cannot be
// looked at counts as free, so that writing there reports the failure.
bool Occupied(std::wstring const& path) {
  const fs::file_type type = TypeAt(path);
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

// A path this class builds: "<folder>Thumbnails/<well-formed GUID>".
bool IsThumbnailFilePath(std::wstring const& path) {
  const fs::path p = FsPath(path);
  return IsWellFormedGuid(p.filename().string()) && p.parent_path().filename() == "Thumbnails";
}

std::vector<uint8_t> PngBytes(cg::Image_t const& picture) {
  return cg::EncodePNGWithResolution(picture, gcDotsPerInch);
}

// The whole file in place at once (a temporary beside it, flushed, renamed): a failure or
// a kill never leaves half a picture under the GUID's name, which would stand for the
// picture for good.
void WriteSideFile(std::wstring const& path, cg::Image_t const& picture) {
  const std::vector<uint8_t> png = PngBytes(picture);
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(path),
                                std::string_view(reinterpret_cast<char const*>(png.data()), png.size()), &error)) {
    base::except::StreamTextToDebugServer(L"Thumbnail file not written: " + base::string::FromUtf8(error));
    BASE_THROW(win::FileError_t, L"Could not write the thumbnail file.", path);
  }
}

}  // namespace gdb_thumbnail

Thumbnail_t::Thumbnail_t() = default;
Thumbnail_t::Thumbnail_t(Thumbnail_t const&) = default;
Thumbnail_t::Thumbnail_t(Thumbnail_t&&) noexcept = default;
Thumbnail_t& Thumbnail_t::operator=(Thumbnail_t const&) = default;
Thumbnail_t& Thumbnail_t::operator=(Thumbnail_t&&) noexcept = default;
Thumbnail_t::~Thumbnail_t() = default;

Thumbnail_t::Thumbnail_t(std::wstring const& photoPath) : mPhotoPath(photoPath) {
  if (photoPath.empty()) return;
  try {
    mImage = std::make_shared<const cg::Image_t>(
        cg::LoadImageFile(base::string::ToUtf8(photoPath), gcThumbnailMaxPixelSize));
  } catch (cg::ImageError_t const&) {
    // Not an image: the waypoint keeps its photo path and shows no picture.
    return;
  }
  mGuid = win::CreateGUID();
}

Thumbnail_t::Thumbnail_t(glo::AutoPtr<cg::Image_t>& picture, std::wstring const& photoPath)
    : mPhotoPath(photoPath), mGuid(win::CreateGUID()) {
  if (picture.get() != nullptr) mImage.reset(picture.release());
}

bool Thumbnail_t::HasImage() const {
  using namespace gdb_thumbnail;
  if (mImage) return true;
  if (mSideFilePath.empty()) return false;
  const fs::file_type type = TypeAt(mSideFilePath);
  if (type == fs::file_type::not_found) {
    mSideFilePath.clear();
    return false;
  }
  // A link or anything but a plain file is not read through.
  if (type != fs::file_type::regular) return false;
  try {
    mImage = std::make_shared<const cg::Image_t>(cg::LoadImageFile(base::string::ToUtf8(mSideFilePath), 0));
  } catch (cg::ImageError_t const&) {
    base::except::StreamTextToDebugServer(L"Thumbnail file is not a readable picture: " + mSideFilePath);
    return false;
  }
  return true;
}

Thumbnail_t::Picture_t Thumbnail_t::Image() const {
  HasImage();
  return mImage;
}

void Thumbnail_t::ReadImage(doc::Input_t& in, Thumbnail_t& thumbnail) {
  using namespace gdb_thumbnail;
  bin::istream& s = in.Stream();
  int32_t count = 0;
  s >> count;
  if (!s.good()) return;
  const unsigned long remaining = s.RemainingSize();
  if (count < 0 || static_cast<unsigned long>(count) > remaining) {
    s.setstate(bin::ios::errorbit);
    return;
  }
  std::vector<uint8_t> png;
  for (std::size_t done = 0; done < static_cast<std::size_t>(count) && s.good();) {
    const std::size_t piece = std::min(gcReadPiece, static_cast<std::size_t>(count) - done);
    png.resize(done + piece);
    s.BinInput(png.data() + done, piece);
    done += piece;
  }
  if (!s.good()) return;
  try {
    thumbnail.mImage = std::make_shared<const cg::Image_t>(cg::DecodePNG(png.data(), png.size()));
  } catch (cg::ImageError_t const&) {
    s.setstate(bin::ios::errorbit);
  }
}

void Thumbnail_t::WriteImage(doc::Output_t& out) const {
  using namespace gdb_thumbnail;
  if (!HasImage()) base::except::Assert_t(gcThumbnailSource, gcWriteImageLine);
  const std::vector<uint8_t> png = gdb_thumbnail::PngBytes(*mImage);
  if (png.size() > static_cast<std::size_t>(INT32_MAX)) {
    BASE_THROW(base::except::OutOfRange_t, L"The thumbnail picture is too large to be written.");
  }
  bin::ostream& s = out.Stream();
  s << static_cast<int32_t>(png.size());
  s.BinOutput(png.data(), png.size());
}

void Thumbnail_t::Write(doc::Output_t& out) const {
  using namespace gdb_thumbnail;
  const unsigned short version = DataVersion(out);
  if (version < gcFirstVersion) base::except::Assert_t(gcThumbnailSource, gcWriteVersionLine);
  bin::ostream& s = out.Stream();
  const bool hasImage = HasImage();
  s << hasImage;
  if (!hasImage) return;
  if (version >= gcPhotoPathVersion) WriteWorkspaceFilePath(mPhotoPath, out);
  if (version >= gcSideFileVersion && !out.Folder().empty()) {
    if (mGuid.empty()) base::except::Assert_t(gcThumbnailSource, gcWriteGuidLine);
    s << mGuid;
    mSideFilePath = ThumbnailFilePath(out.Folder(), mGuid);
    // A GUID of this class is always well-formed; the check keeps any other text from
    // naming a file.
    BASE_ASSERT(!mSideFilePath.empty());
    // The file of a GUID holds this picture once written; it is never rewritten.
    if (!Occupied(mSideFilePath)) WriteSideFile(mSideFilePath, *mImage);
    return;
  }
  WriteImage(out);
}

void Thumbnail_t::Read(doc::Input_t& in) {
  using namespace gdb_thumbnail;
  const unsigned short version = DataVersion(in);
  if (version < gcFirstVersion) base::except::Assert_t(gcThumbnailSource, gcReadVersionLine);
  bin::istream& s = in.Stream();
  bool hasImage = false;
  s >> hasImage;
  if (!s.good()) return;
  Thumbnail_t fresh;
  if (hasImage) {
    if (version >= gcPhotoPathVersion) fresh.mPhotoPath = ReadWorkspaceFilePath(in);
    if (version >= gcSideFileVersion && !in.Folder().empty()) {
      std::string guid;
      s >> guid;
      if (IsWellFormedGuid(guid)) {
        // Stored: the picture stays in the file until first needed.
        fresh.mGuid = guid;
        fresh.mSideFilePath = ThumbnailFilePath(in.Folder(), guid);
      } else if (s.good()) {
        base::except::StreamTextToDebugServer(L"Thumbnail record names no valid picture file; its name is ignored.");
      }
    } else if (s.good()) {
      fresh.mGuid = win::CreateGUID();
      ReadImage(in, fresh);
    }
  }
  CommitIfGood(in, *this, std::move(fresh));
}

void Thumbnail_t::Cleanup() const {
  using namespace gdb_thumbnail;
  if (mSideFilePath.empty() || !Occupied(mSideFilePath)) return;
  // Only a file of a thumbnail folder named by a GUID is deleted; a link there is removed
  // itself, never followed, and a folder stays.
  if (IsThumbnailFilePath(mSideFilePath) && TypeAt(mSideFilePath) != fs::file_type::directory) {
    std::error_code error;
    fs::remove(FsPath(mSideFilePath), error);
    if (error) return;
  }
  mSideFilePath.clear();
}

void Thumbnail_t::Duplicate() {
  HasImage();
  mGuid = win::CreateGUID();
  mSideFilePath.clear();
}

std::wstring ThumbnailFolder(std::wstring const& folder) { return folder + gdb_thumbnail::gcFolderName + L"/"; }

std::wstring ThumbnailFilePath(std::wstring const& folder, std::string const& guid) {
  if (folder.empty() || !IsWellFormedGuid(guid)) return std::wstring();
  // A well-formed GUID is plain ASCII without separators: it cannot leave the folder.
  return ThumbnailFolder(folder) + std::wstring(guid.begin(), guid.end());
}

}  // namespace gdb
