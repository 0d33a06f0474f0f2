// A photo's GPS tags: opening a photo reads its Exif tags (GPS version, position and
// altitude); the caller sets a position and an altitude, and SaveExifData writes the GPS
// tags (with the modification date, map datum and description) back into the same file.
// One thread at a time per object; destruction writes nothing.
#pragma once

#include <memory>
#include <string>

#include "GEO_Position.h"
#include "GLO_Optional.h"

namespace xif {

class ImageImpl_t;

class Image_t {
 public:
  // Opens the photo and reads its tags. Throws UnknownImage_t when no file is there or the
  // Exif library does not recognise it, InvalidExifData_t for a malformed position, and
  // base::except::OutOfRange_t for a latitude beyond a pole.
  explicit Image_t(const std::wstring& path);
  ~Image_t();
  Image_t(const Image_t&) = delete;
  Image_t& operator=(const Image_t&) = delete;

  const std::wstring& FileName() const;
  // What the photo carries (or what was set since).
  glo::Optional_t<geo::Position_t> Position() const;
  // Stores the position to write; nothing reaches the file before SaveExifData.
  void Position(const geo::Position_t& position);
  // Metres, negative below sea level.
  glo::Optional_t<double> Altitude() const;
  // An unknown value clears the altitude (none is written).
  void Altitude(const glo::Optional_t<double>& altitude);
  // With a position set: writes the GPS version, latitude and longitude with their
  // reference letters, the altitude when set, the modification date, the map datum and
  // the description. Without one: rewrites the tags as they were read. Exif library
  // failures throw ExivError_t.
  void SaveExifData();

 private:
  std::unique_ptr<ImageImpl_t> mImpl;
};

}  // namespace xif
