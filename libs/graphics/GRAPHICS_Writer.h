// Writes bitmaps as PNG files.
#pragma once

#include "GRAPHICS_RenderIntf.h"

namespace graphics {

class Writer_t : public WriterIntf_t {
 public:
  // False for a bitmap not made by this drawing layer, and false with the log line
  // "Failed to write image to path: <path>" when the file cannot be written. The file
  // is replaced as a whole: a failed write leaves an earlier file as it was.
  bool WritePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const override;
  // Encodes the picture and writes it to a temporary file now, so that Write() only gives
  // the file its name; the bitmap and the writer may change or go before Write().
  std::unique_ptr<PreparedPNGIntf_t> PreparePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const override;
};

}  // namespace graphics
