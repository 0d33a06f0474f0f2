// Whether a file can serve as the photo of a waypoint, judged by its extension.
#pragma once

#include <string>

namespace gdb {

// The extension of the path (from the last "." of its file name), in upper case, is .GIF,
// .JPE, .JPEG, .JPG, .PNG, .TIF or .TIFF.
bool HasSupportedImageExtension(std::wstring const& path);
// A file (not a folder) exists at the path and it has a supported image extension.
bool IsSupportedImageFile(std::wstring const& path);

}  // namespace gdb
