/*
 * Converts wide paths to std::filesystem paths and back, with base::string doing the text
 * conversion both ways.
 */
#include "BASE_FsPath.h"

#include "BASE_Utf.h"

namespace base::file {

std::filesystem::path FsPath(std::wstring_view path) { return std::filesystem::path(base::string::ToUtf8(path)); }

std::wstring WidePath(const std::filesystem::path& path) { return base::string::FromUtf8(path.native()); }

}  // namespace base::file
