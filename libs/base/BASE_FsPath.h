// File-system paths of the standard library made from the libraries' wide paths and back.
// A path is its UTF-8 bytes. A std::filesystem::path is never built from a wide string
// (nor read with wstring()): the standard library converts those through the classic
// locale, which knows only ASCII, and throws on any other character, whatever the
// program's locale. Included only by files that use std::filesystem themselves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace base::file {

// The path whose bytes are the UTF-8 form of the wide path. Values that are no Unicode
// character become U+FFFD.
std::filesystem::path FsPath(std::wstring_view path);
// The wide form of the path, its bytes read as UTF-8 (a malformed byte becomes U+FFFD).
std::wstring WidePath(const std::filesystem::path& path);

}  // namespace base::file
