// One tile of a raster-tile (JNX) overlay: a JPEG image file with the areas it covers,
// its layer and resolution, and the state of its download.
//
// Tile image form: a tile image file holds a JPEG stream without its first two bytes, the
// start-of-image marker 0xFF 0xD8, as the JNX format stores its tiles; putting the two
// bytes back in front gives the JPEG stream. A freshly downloaded (or cut) image is a
// plain JPEG file until DownloadComplete brings it into that form.
//
// The image file is named by a path relative to the application workspace
// (RelativePathRoot() immediately followed by the relative path), or by an absolute path.
// A path read from a document never leaves where it points: a relative path that is
// absolute or holds a ".." component, an absolute path holding "..", and an empty path
// fail the read. The tile's own file operations never follow a link at the image path,
// replace files in one step (temporary file and rename), and delete only inside the
// workspace.
//
// Stream form (every data version; the stream is set to UTF-8 first): bool relative; the
// image path (wide text: the relative one when relative, else the absolute one); i32
// download state; u32 image file size; double resolution; u32 layer id; u16 image width
// and height; the source text (narrow); the tile box, the image box and the clip box,
// each with altitudes. A download state outside 0 to 4 or a resolution that is negative
// or not finite fails the read.
#pragma once

#include <cstdint>
#include <string>

#include "GEO_Box.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct OldGroundOverlay_t;

// "GcsOverlays": the workspace folder of the tile image files.
extern const std::wstring gcGcsOverlaysFolder;

// The relative image path the older records' tiles get: "GcsOverlays/<overlay
// text>/<tile key>". Both names are reduced to plain names first ("/" and "\" become "_";
// an empty name, "." or ".." becomes "_"), so the path never leaves the folder.
std::wstring GcsOverlayTilePath(std::wstring const& overlayText, std::string const& tileKey);

class JnxTile_t {
 public:
  // The numbering of the tile download states of a JNX file.
  enum DownloadState_t : int32_t {
    NotStarted = 0,
    Started = 1,
    Cancelled = 2,
    Failed = 3,
    Completed = 4,
  };

  JnxTile_t() = default;
  // A copy of `tile` cut to `box`, with an image file of its own: `folder` (relative to
  // the workspace, without "..") followed by a new GUID. The image is copied as it is
  // when the box holds the whole tile, else decoded, written as JPEG, cut (Clip) and
  // brought into the tile image form; an image that cannot be read, decoded or written
  // leaves the new tile without a file. base::except::IllegalArgument_t for a folder
  // that is absolute or holds ".."; the empty-box error of Clip passes through.
  JnxTile_t(JnxTile_t const& tile, geo::Box_t const& box, std::wstring const& folder);
  // A tile converted from an older record's tile: its image path as the relative path
  // (a ".." component becomes "_", so the path stays under the workspace), its download
  // state (one outside 0 to 4 becomes NotStarted) and file size, the resolution (0 when
  // negative or not finite), layer, image size and text (as UTF-8) of its tile metadata,
  // its image and clip boxes, and as tile box the metadata's box cut to the clip box
  // (the whole metadata box when the tile is not cut). An older record without tile
  // metadata (a KML ground overlay) is a failed assertion.
  explicit JnxTile_t(OldGroundOverlay_t const& old);
  JnxTile_t(JnxTile_t const&) = default;
  JnxTile_t& operator=(JnxTile_t const&) = default;

  // The application workspace folder, fetched on the first call and kept for the life of
  // the process.
  static std::wstring const& RelativePathRoot();

  // The image file: the absolute path when there is one, else RelativePathRoot()
  // followed by the relative path (kept as the absolute path from then on). A tile
  // without any path is a failed assertion.
  std::wstring const& ImagePath() const;
  // Sets the relative or the absolute path; the other one is cleared.
  void SetImagePath(std::wstring const& path, bool relative);
  std::wstring const& RelativeImagePath() const { return mRelativeImagePath; }
  std::wstring const& AbsoluteImagePath() const { return mAbsoluteImagePath; }
  bool IsRelative() const { return mRelative; }

  DownloadState_t DownloadState() const { return mDownloadState; }
  // Stores the state; Completed runs DownloadComplete.
  void DownloadState(DownloadState_t state);
  uint32_t ImageFileSize() const { return mImageFileSize; }
  void ImageFileSize(uint32_t size) { mImageFileSize = size; }
  double Resolution() const { return mResolution; }
  void Resolution(double metresPerPixel) { mResolution = metresPerPixel; }
  uint32_t LayerId() const { return mLayerId; }
  void LayerId(uint32_t id) { mLayerId = id; }
  uint16_t ImageWidth() const { return mImageWidth; }
  uint16_t ImageHeight() const { return mImageHeight; }
  void ImageSize(uint16_t width, uint16_t height) {
    mImageWidth = width;
    mImageHeight = height;
  }
  std::string const& SourceText() const { return mSourceText; }
  void SourceText(std::string const& text) { mSourceText = text; }
  geo::Box_t const& ImageBox() const { return mImageBox; }
  void ImageBox(geo::Box_t const& box) { mImageBox = box; }
  geo::Box_t const& ClipBox() const { return mClipBox; }
  void ClipBox(geo::Box_t const& box) { mClipBox = box; }
  geo::Box_t const& TileBox() const { return mTileBox; }
  void TileBox(geo::Box_t const& box) { mTileBox = box; }

  // True once the image was found; otherwise whether the download completed and a file
  // lies at ImagePath(). Only a true answer is kept.
  bool HasValidImage() const;
  // With a valid image and an unknown file size: the file size.
  void GetImageInfo();
  // State Completed; the image cut to the clip box when there is one; the file size;
  // the file brought into the tile image form, and state Failed when it cannot be.
  void DownloadComplete();
  // Cuts the image file (a plain JPEG file) down to the clip box; see the source file.
  // An image that cannot be loaded, cut or written changes nothing; a clip box that
  // misses the image box throws base::except::OutOfRange_t.
  void Clip();
  // Deletes the image file (only inside the workspace) and returns the tile to state
  // NotStarted without image size, file size or cached path. A tile whose only path is
  // its absolute path keeps it, so that it can still be written.
  void ClearImages();
  // Trims the storage of the paths and the source text to their lengths.
  void PackStrings();

  void Read(doc::Input_t& in);
  // A tile without any path is a failed assertion.
  void Write(doc::Output_t& out) const;

 private:
  std::wstring mRelativeImagePath;
  mutable std::wstring mAbsoluteImagePath;
  bool mRelative = true;
  DownloadState_t mDownloadState = NotStarted;
  uint32_t mImageFileSize = 0;
  double mResolution = 0;
  uint32_t mLayerId = 0;
  uint16_t mImageWidth = 0;
  uint16_t mImageHeight = 0;
  std::string mSourceText;
  geo::Box_t mImageBox;
  geo::Box_t mClipBox;
  geo::Box_t mTileBox;
  mutable bool mValidImage = false;
};

}  // namespace gdb
