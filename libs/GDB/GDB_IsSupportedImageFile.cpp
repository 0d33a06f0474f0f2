/*
 * Accepts a path as an image by its extension alone, without opening the file.
 */
#include "GDB_IsSupportedImageFile.h"

#include <cwctype>

#include "BASE_Path.h"
#include "WIN_FileOps.h"

namespace gdb {

bool HasSupportedImageExtension(std::wstring const& path) {
  std::wstring extension = base::file::Path_t(path).Extension();
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  // The entries are upper case with their dot: photo.jpg gives .JPG and matches, while a path
  // without an extension matches none.
  for (wchar_t const* supported : {L".GIF", L".JPE", L".JPEG", L".JPG", L".PNG", L".TIF", L".TIFF"}) {
    if (extension == supported) return true;
  }
  return false;
}

bool IsSupportedImageFile(std::wstring const& path) { return win::FileExists(path) && HasSupportedImageExtension(path); }

}  // namespace gdb
