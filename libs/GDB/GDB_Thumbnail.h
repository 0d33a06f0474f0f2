// The small picture of the photo linked to a waypoint: made once from the photo file,
// at most 128 pixels on its longer side and turned upright, then carried with the
// waypoint.
//
// In a document without a side-file folder (and in documents older than data version
// 144) the picture travels inline as PNG data. In a record file with a folder it lives
// in a file of its own, "<folder>Thumbnails/<GUID>" (the PNG bytes, no extension), named
// by a GUID that the stream carries; such a file is written once per GUID, never
// rewritten, and the picture is read from it only when first needed. Only a well-formed
// GUID text (36 hexadecimal digits and hyphens) ever names a file, a link at the file's
// place is never read through, and clean-ups delete nothing but such a file.
//
// Stream form (V the document's data version; V below 112 is a failed assertion):
//   bool has image; when true:
//     V >= 114: the photo path as a workspace file path;
//     V >= 144 with a side-file folder: the GUID as narrow text;
//     otherwise: the picture as an i32 byte count and that many bytes of PNG.
#pragma once

#include <memory>
#include <string>

#include "GLO_AutoPtr.h"

namespace cg {
class Image_t;
}
namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

// The longer side of a thumbnail made from a photo, in pixels.
inline constexpr int gcThumbnailMaxPixelSize = 128;

class Thumbnail_t {
 public:
  // The picture; copies of a thumbnail share it.
  using Picture_t = std::shared_ptr<const cg::Image_t>;

  // Empty: no picture, photo path, GUID or side file.
  Thumbnail_t();
  // A thumbnail of the photo at the path. A path that is empty or names no readable image
  // gives a thumbnail with the path but no picture and no GUID; no error leaves.
  explicit Thumbnail_t(std::wstring const& photoPath);
  // Takes the picture over (an empty pointer gives no picture) and a new GUID.
  Thumbnail_t(glo::AutoPtr<cg::Image_t>& picture, std::wstring const& photoPath);
  Thumbnail_t(Thumbnail_t const&);
  Thumbnail_t(Thumbnail_t&&) noexcept;
  Thumbnail_t& operator=(Thumbnail_t const&);
  Thumbnail_t& operator=(Thumbnail_t&&) noexcept;
  ~Thumbnail_t();

  // Whether there is a picture, reading it from the side file first when it is not in
  // memory. A side file that is gone clears the side-file path; one that is a link, not
  // a plain file or not a readable image gives false.
  bool HasImage() const;
  // The picture (HasImage() first); empty when there is none.
  Picture_t Image() const;
  std::wstring const& PhotoPath() const { return mPhotoPath; }
  // Names the side file; new whenever a picture is made or read inline.
  std::string const& Guid() const { return mGuid; }
  // Where the picture lies on disk; empty while it lives only in memory.
  std::wstring const& SideFilePath() const { return mSideFilePath; }

  // Reads the stream form into a fresh thumbnail that replaces this one only when the
  // stream is still good afterwards: a damaged picture leaves this thumbnail as it was
  // and the stream failed. A side-file name that is no well-formed GUID is refused (the
  // thumbnail then has no picture).
  void Read(doc::Input_t& in);
  // Writes the stream form; writing to a folder document stores the picture in its side
  // file unless that file is already there. A side file that cannot be written throws
  // win::FileError_t.
  void Write(doc::Output_t& out) const;
  // Reads an inline picture (i32 byte count, PNG bytes) into the thumbnail; a count that
  // is negative or beyond the data, or a picture that does not decode, fails the stream
  // and leaves the thumbnail as it was.
  static void ReadImage(doc::Input_t& in, Thumbnail_t& thumbnail);
  // Writes the picture inline; a thumbnail without picture is a failed assertion, one of
  // 2^31 bytes or more throws base::except::OutOfRange_t.
  void WriteImage(doc::Output_t& out) const;

  // Deletes the side file when there is one and clears the side-file path; the picture in
  // memory stays.
  void Cleanup() const;
  // Detaches a copy from the side file of the item it was copied from: the picture is
  // loaded, a new GUID taken and the side-file path cleared.
  void Duplicate();

 private:
  mutable Picture_t mImage;
  std::wstring mPhotoPath;
  std::string mGuid;
  mutable std::wstring mSideFilePath;
};

// The folder text followed by "Thumbnails/".
std::wstring ThumbnailFolder(std::wstring const& folder);
// "<folder>Thumbnails/<guid>"; empty when the folder is empty or the GUID is not
// well-formed.
std::wstring ThumbnailFilePath(std::wstring const& folder, std::string const& guid);

}  // namespace gdb
