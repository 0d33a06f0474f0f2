#include "GDB_JnxTile.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FND_AtomicFile.h"
#include "FND_RegularFile.h"
#include "GDB_OldOverlay.h"
#include "GDB_WorkspaceFilePath.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GDI_Rect.h"
#include "GEO_BoxWithAlt.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"
#include "WIN_Workspace.h"

namespace gdb {

const std::wstring gcGcsOverlaysFolder = L"GcsOverlays";

namespace gdb_jnx_tile {

namespace fs = std::filesystem;

using Bytes_t = std::vector<uint8_t>;

// The start-of-image marker that the tile image form leaves out.
constexpr uint8_t gcSoi[2] = {0xFF, 0xD8};

using base::file::FsPath;

// The whole file at the path when it is a plain file (a link there is never followed) no
// larger than the 32-bit file size a tile records; false otherwise or when it cannot be
// read whole.
bool ReadPlainFile(std::wstring const& path, Bytes_t& bytes) {
  std::error_code error;
  const fs::path file = FsPath(path);
  const fs::file_status status = fs::symlink_status(file, error);
  if (error || !fs::is_regular_file(status)) return false;
  const uintmax_t size = fs::file_size(file, error);
  if (error || size > UINT32_MAX) return false;
  // Opened as a regular file only: a named pipe put there since the check is refused
  // without blocking.
  std::string read;
  if (!fnd::ReadRegularFile(base::string::ToUtf8(path), read, UINT32_MAX)) return false;
  // A file that changed size while being read is not taken.
  if (read.size() != size) return false;
  bytes.assign(read.begin(), read.end());
  return true;
}

// Replaces the file at the path in one step (a link there is replaced, not written
// through). False when it cannot.
bool WritePlainFile(std::wstring const& path, uint8_t const* data, size_t size) {
  return fnd::WriteFileAtomically(base::string::ToUtf8(path),
                                  std::string_view(reinterpret_cast<char const*>(data), size));
}

// Turns a JPEG file into the tile image form: the same bytes without the first two.
// BadImageStream_t carrying the path when the file cannot be read whole, holds fewer
// than two bytes or cannot be replaced. The two bytes are not checked.
void ObfuscateJpgImage(std::wstring const& path) {
  Bytes_t bytes;
  if (!ReadPlainFile(path, bytes) || bytes.size() < 2) BASE_THROW(gdi::BadImageStream_t, path);
  if (!WritePlainFile(path, bytes.data() + 2, bytes.size() - 2)) BASE_THROW(gdi::BadImageStream_t, path);
}

// The image as JPEG bytes (quality 0.5, no length).
Bytes_t JpegBytes(gdi::CoreGraphicsImage_t const& image) {
  bin::stringstream stream;
  image.ImageToJpgStream(stream, false);
  return stream.Buffer();
}

void WriteJpeg(std::wstring const& path, gdi::CoreGraphicsImage_t const& image) {
  const Bytes_t bytes = JpegBytes(image);
  if (!WritePlainFile(path, bytes.data(), bytes.size())) {
    BASE_THROW(gdi::RenderFailed_t, L"The image could not be written: " + path);
  }
}

// A name that stays one path component.
std::wstring PlainName(std::wstring name) {
  for (wchar_t& c : name) {
    if (c == L'/' || c == L'\\') c = L'_';
  }
  if (name.empty() || name == L"." || name == L"..") return L"_";
  return name;
}

bool IsDownloadState(int32_t state) { return state >= JnxTile_t::NotStarted && state <= JnxTile_t::Completed; }

// The path with every ".." component made "_": appended to the workspace folder it can
// no longer climb out of it.
std::wstring WithoutParentReferences(std::wstring const& path) {
  std::wstring result;
  result.reserve(path.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find_first_of(L"/\\", start);
    const std::wstring_view part(path.data() + start, (end == std::wstring::npos ? path.size() : end) - start);
    result += part == L".." ? std::wstring_view(L"_") : part;
    if (end == std::wstring::npos) return result;
    result += path[end];
    start = end + 1;
  }
}

}  // namespace gdb_jnx_tile

std::wstring GcsOverlayTilePath(std::wstring const& overlayText, std::string const& tileKey) {
  using gdb_jnx_tile::PlainName;
  std::wstring key;
  for (unsigned char c : tileKey) key.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'_');
  return gcGcsOverlaysFolder + L"/" + PlainName(overlayText) + L"/" + PlainName(key);
}

// ---- Paths ----

std::wstring const& JnxTile_t::RelativePathRoot() {
  static const std::wstring root = win::AppWorkspace();
  return root;
}

std::wstring const& JnxTile_t::ImagePath() const {
  if (!mAbsoluteImagePath.empty()) return mAbsoluteImagePath;
  BASE_ASSERT(!mRelativeImagePath.empty());
  mAbsoluteImagePath = RelativePathRoot() + mRelativeImagePath;
  return mAbsoluteImagePath;
}

void JnxTile_t::SetImagePath(std::wstring const& path, bool relative) {
  mRelative = relative;
  if (relative) {
    mRelativeImagePath = path;
    mAbsoluteImagePath.clear();
  } else {
    mAbsoluteImagePath = path;
    mRelativeImagePath.clear();
  }
  mValidImage = false;
}

void JnxTile_t::PackStrings() {
  mRelativeImagePath.shrink_to_fit();
  mAbsoluteImagePath.shrink_to_fit();
  mSourceText.shrink_to_fit();
}

// ---- The image file ----

bool JnxTile_t::HasValidImage() const {
  if (!mValidImage) mValidImage = mDownloadState == Completed && win::FileExists(ImagePath());
  return mValidImage;
}

void JnxTile_t::GetImageInfo() {
  if (HasValidImage() && mImageFileSize == 0) {
    const uint64_t size = win::FileSize(ImagePath());
    mImageFileSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  }
}

void JnxTile_t::DownloadState(DownloadState_t state) {
  mDownloadState = state;
  if (state == Completed) DownloadComplete();
}

void JnxTile_t::DownloadComplete() {
  mDownloadState = Completed;
  if (!mClipBox.IsEmpty()) Clip();
  GetImageInfo();
  try {
    gdb_jnx_tile::ObfuscateJpgImage(ImagePath());
  } catch (gdi::BadImageStream_t const&) {
    mDownloadState = Failed;
  }
}

// The image box is the area the image file covers; X is the part of it inside the clip
// box. The pixels of X are found from the fractions of the image box's extents in single
// precision: x0F is the part of the width west of X, y0F the part of the height north of
// X (image rows run from north to south).
void JnxTile_t::Clip() {
  if (mImageBox.IsEmpty()) mImageBox = mTileBox;
  const geo::Box_t x = mClipBox.Intersect(mImageBox);
  if (!mImageBox.IsEmpty() && !x.IsEmpty() && x.Equals(mImageBox)) return;
  try {
    gdb_jnx_tile::Bytes_t bytes;
    if (!gdb_jnx_tile::ReadPlainFile(ImagePath(), bytes)) {
      BASE_THROW(gdi::InvalidImage_t, L"The tile image could not be read: " + ImagePath());
    }
    bin::stringstream stream(std::move(bytes));
    glo::AutoPtr<gdi::CoreGraphicsImage_t> read =
        gdi::ImageFromStream(stream, static_cast<unsigned long>(stream.Buffer().size()));
    if (read.get() == nullptr) BASE_THROW(gdi::InvalidImage_t, L"The tile image could not be read: " + ImagePath());
    gdi::CoreGraphicsImage_t& image = *read;

    // An empty X throws the empty-box error here.
    const float wF = static_cast<float>(x.Width()) / static_cast<float>(mImageBox.Width());
    const float x0F =
        x.West() == mImageBox.West()
            ? 0.0f
            : 1.0f - static_cast<float>(geo::LonDiff(mImageBox.East(), x.East())) / static_cast<float>(mImageBox.Width()) -
                  wF;
    const float hF = static_cast<float>(x.Height()) / static_cast<float>(mImageBox.Height());
    // The southern edges differ by at most the earth's latitude range: a signed difference.
    const float southDiff = static_cast<float>(static_cast<int64_t>(mImageBox.South()) - x.South());
    const float y0F = x.North() == mImageBox.North()
                          ? 0.0f
                          : southDiff / static_cast<float>(mImageBox.Height()) + 1.0f - hF;

    const float pixelWidth = static_cast<float>(image.Width());
    const float pixelHeight = static_cast<float>(image.Height());
    float left = x0F * pixelWidth;
    float top = y0F * pixelHeight;
    float width = wF * pixelWidth;
    float height = hF * pixelHeight;
    // A sliver of a pixel still gets one pixel, inside the image.
    if (width > 0 && width < 1) {
      width = 1;
      if (left + width > pixelWidth) left = pixelWidth - 1;
    }
    if (height > 0 && height < 1) {
      height = 1;
      if (top + height > pixelHeight) top = pixelHeight - 1;
    }
    if (left < 0 || top < 0 || left + width > pixelWidth || top + height > pixelHeight) return;

    image.Crop(gdi::Rect_t(left, top, width, height));
    gdb_jnx_tile::WriteJpeg(ImagePath(), image);
    mImageBox = x;
    mImageWidth = static_cast<uint16_t>(image.Width());
    mImageHeight = static_cast<uint16_t>(image.Height());
  } catch (gdi::InvalidImage_t const&) {
  } catch (gdi::RenderFailed_t const&) {
  }
}

void JnxTile_t::ClearImages() {
  RemoveWorkspaceFile(ImagePath());
  mDownloadState = NotStarted;
  // The absolute path of a relative tile is only the cache of its resolved path; a tile
  // stored by its absolute path keeps it, having no other.
  if (!mRelativeImagePath.empty()) mAbsoluteImagePath.clear();
  mValidImage = false;
  mImageWidth = 0;
  mImageHeight = 0;
  mImageFileSize = 0;
}

// ---- The clipped copy ----

JnxTile_t::JnxTile_t(JnxTile_t const& tile, geo::Box_t const& box, std::wstring const& folder)
    : mRelative(tile.mRelative),
      mDownloadState(tile.mDownloadState),
      mImageFileSize(tile.mImageFileSize),
      mResolution(tile.mResolution),
      mLayerId(tile.mLayerId),
      mImageWidth(tile.mImageWidth),
      mImageHeight(tile.mImageHeight),
      mSourceText(tile.mSourceText),
      mImageBox(tile.mImageBox),
      mClipBox(box),
      mTileBox(tile.mTileBox),
      mValidImage(tile.mValidImage) {
  using namespace gdb_jnx_tile;
  if (HoldsParentReference(folder)) {
    BASE_THROW(base::except::IllegalArgument_t, L"A tile folder must not leave the workspace: " + folder);
  }
  mRelativeImagePath = folder + base::string::FromUtf8(win::CreateGUID());
  win::EnsureValidPath(ImagePath());

  const geo::Box_t x = box.Intersect(tile.mTileBox);
  Bytes_t bytes;
  if (!tile.mTileBox.IsEmpty() && !x.IsEmpty() && x.Equals(tile.mTileBox)) {
    // The whole tile: its file as it is.
    if (ReadPlainFile(tile.ImagePath(), bytes)) WritePlainFile(ImagePath(), bytes.data(), bytes.size());
  } else if (ReadPlainFile(tile.ImagePath(), bytes)) {
    try {
      bytes.insert(bytes.begin(), std::begin(gcSoi), std::end(gcSoi));
      bin::stringstream stream(std::move(bytes));
      const glo::AutoPtr<gdi::CoreGraphicsImage_t> image =
          gdi::ImageFromStream(stream, static_cast<unsigned long>(stream.Buffer().size()));
      if (image.get() == nullptr) BASE_THROW(gdi::InvalidImage_t, L"The tile image could not be read: " + ImagePath());
      WriteJpeg(ImagePath(), *image);
      Clip();
      GetImageInfo();
      ObfuscateJpgImage(ImagePath());
    } catch (gdi::InvalidImage_t const&) {
    } catch (gdi::RenderFailed_t const&) {
    } catch (gdi::BadImageStream_t const&) {
    }
  }
  PackStrings();
}

// ---- The older record ----

JnxTile_t::JnxTile_t(OldGroundOverlay_t const& old)
    : mRelativeImagePath(gdb_jnx_tile::WithoutParentReferences(old.imagePath)),
      mRelative(true),
      // A state no tile can have would make the record unreadable once written: the
      // tile is downloaded again instead.
      mDownloadState(gdb_jnx_tile::IsDownloadState(old.downloadState) ? static_cast<DownloadState_t>(old.downloadState)
                                                                      : NotStarted),
      mImageFileSize(static_cast<uint32_t>(old.imageFileSize)),
      mImageBox(old.imageBox),
      mClipBox(old.clipBox) {
  BASE_ASSERT(old.jnxTileMetadata.IsKnown());
  OldGroundOverlay_t::JnxTileMetadata_t const& metadata = old.jnxTileMetadata.Value();
  // Reading refuses a resolution that is negative or not finite; 0 is "unknown".
  mResolution = std::isfinite(metadata.resolution) && metadata.resolution >= 0 ? metadata.resolution : 0;
  mLayerId = metadata.layerId;
  mImageWidth = metadata.imageWidth;
  mImageHeight = metadata.imageHeight;
  mSourceText = base::string::ToUtf8(metadata.text);
  // An empty clip box means the tile is not cut: its area is the whole metadata box.
  const geo::Box_t box(metadata.box);
  mTileBox = mClipBox.IsEmpty() ? box : box.Intersect(mClipBox);
  PackStrings();
}

// ---- Stream form ----

void JnxTile_t::Write(doc::Output_t& out) const {
  BASE_ASSERT(!mRelativeImagePath.empty() || !mAbsoluteImagePath.empty());
  bin::ostream& s = out.Stream();
  s.encodingp(win::Utf8Encoding());
  s << mRelative << (mRelative ? mRelativeImagePath : mAbsoluteImagePath) << static_cast<int32_t>(mDownloadState)
    << mImageFileSize << mResolution << mLayerId << mImageWidth << mImageHeight << mSourceText;
  out << geo::BoxWithAlt_t(mTileBox) << geo::BoxWithAlt_t(mImageBox) << geo::BoxWithAlt_t(mClipBox);
}

void JnxTile_t::Read(doc::Input_t& in) {
  using namespace gdb_jnx_tile;
  bin::istream& s = in.Stream();
  s.encodingg(win::Utf8Encoding());
  bool relative = true;
  std::wstring path;
  int32_t state = 0;
  JnxTile_t f;
  s >> relative >> path >> state >> f.mImageFileSize >> f.mResolution >> f.mLayerId >> f.mImageWidth >>
      f.mImageHeight >> f.mSourceText;
  geo::BoxWithAlt_t tileBox;
  geo::BoxWithAlt_t imageBox;
  geo::BoxWithAlt_t clipBox;
  in >> tileBox >> imageBox >> clipBox;
  if (!s.good()) return;
  // A tile without a path cannot be written again, one whose path climbs out would read
  // and replace files elsewhere, and a state or resolution beyond the range cannot come
  // from a tile.
  if (path.empty() || HoldsParentReference(path) || !IsDownloadState(state) || !std::isfinite(f.mResolution) ||
      f.mResolution < 0) {
    s.setstate(bin::ios::errorbit);
    return;
  }
  f.SetImagePath(path, relative);
  f.mDownloadState = static_cast<DownloadState_t>(state);
  f.mTileBox = geo::Box_t(tileBox);
  f.mImageBox = geo::Box_t(imageBox);
  f.mClipBox = geo::Box_t(clipBox);
  *this = std::move(f);
  PackStrings();
}

}  // namespace gdb
