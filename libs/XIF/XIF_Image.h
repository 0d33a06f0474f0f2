// A photo's GPS tags: opening a photo reads its Exif tags (GPS version, position, altitude,
// map datum, description); the caller changes position, altitude and description, and
// SaveExifData writes the GPS tags (with the modification date, map datum and description)
// back into the photo. ExportExifData copies the tags into another image file. Both write
// a tagged copy of the file as it is on disk beside it and rename it over the file, so a
// failure (a full disk, a crash half-way) leaves the file as it was; the file keeps its
// permissions.
// One thread at a time per object; destruction writes nothing.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace gdb {
class Waypoint_t;
class WaypointId_t;
}  // namespace gdb

namespace xif {

class ImageImpl_t;

class Image_t {
 public:
  // Opens the photo and reads its tags. Throws UnknownImage_t when no file is there or the
  // Exif library does not recognise it, InvalidExifData_t for a malformed position,
  // base::except::OutOfRange_t for a latitude beyond a pole, and lets the Exif library's
  // own error through when its metadata cannot be read.
  explicit Image_t(const std::wstring& path);
  ~Image_t();
  Image_t(const Image_t&) = delete;
  Image_t& operator=(const Image_t&) = delete;

  const std::wstring& FileName() const;
  // What the photo carries (or what was set since).
  glo::Optional_t<geo::Position_t> Position() const;
  // Stores the position to write and makes the display name of the datum chosen in the
  // position-format settings the map datum (geo::DatumNameNotFound_t when it has none; the
  // position is stored all the same). Nothing reaches the file before SaveExifData.
  void Position(const geo::Position_t& position);
  // Metres, negative below sea level.
  glo::Optional_t<double> Altitude() const;
  // An unknown value clears the altitude (none is written).
  void Altitude(const glo::Optional_t<double>& altitude);
  const std::wstring& Description() const;
  void Description(const std::wstring& text);
  // The creation time from "Exif.Photo.DateTimeOriginal", read as a time of the computer's
  // own time zone; unset when absent, malformed or before 1970. Parsed anew at every call.
  glo::Optional_t<glo::Time_t> TimeCreated() const;
  // With a position set: writes the GPS version, latitude and longitude with their
  // reference letters, the altitude when set, the modification date, the map datum and
  // the description. Without one: rewrites the tags as they were read. Exif library
  // failures, and a file that can no longer be read, replaced or is no longer of the
  // opened image type, throw ExivError_t.
  void SaveExifData();
  // Replaces the Exif tags of the image file at path by this photo's tags, without the
  // orientation tag. The target must exist and be an image the Exif library recognises
  // (UnknownImage_t otherwise); Exif library failures throw ExivError_t.
  void ExportExifData(const std::wstring& path) const;
  // The photo file can still be opened and is still of the recognised image type.
  bool IsValid() const;
  // A photo waypoint of this photo (it must have a position, else base::except::Assert_t):
  // named after the file with its extension, waypoint type 14, symbol 48, display mode 3,
  // created at the photo's creation time (now when it has none). Not inserted anywhere;
  // the photo is not touched. The caller includes GDB_Waypoint.h and GDB_WaypointId.h.
  std::pair<gdb::WaypointId_t, gdb::Waypoint_t> CreateWaypoint() const;

 private:
  std::unique_ptr<ImageImpl_t> mImpl;
};

}  // namespace xif
