// Wide-text paths split into their parts, and the text helpers that clean separators.
#pragma once

#include <string>

namespace base::file {

// A path as prefix (a drive or volume part; always empty here), folder (up to and
// including the last "/"), base name and extension (from the last "." of the file name,
// the "." included). The four parts concatenated give back the path.
class Path_t {
 public:
  Path_t() = default;
  explicit Path_t(const std::wstring& path);

  const std::wstring& Prefix() const { return mPrefix; }
  const std::wstring& Folder() const { return mFolder; }
  const std::wstring& BaseName() const { return mBaseName; }
  const std::wstring& Extension() const { return mExtension; }

  std::wstring Full() const { return mPrefix + mFolder + mBaseName + mExtension; }
  std::wstring BaseExtension() const { return mBaseName + mExtension; }
  // The file name; for a path ending in "/", the last folder name ("/" for the root).
  std::wstring LastPathComponent() const;

 private:
  std::wstring mPrefix;
  std::wstring mFolder;
  std::wstring mBaseName;
  std::wstring mExtension;
};

// Every "\" becomes "/", except a leading pair of backslashes, which stays.
std::wstring BackslashFreePath(const std::wstring& path);
// BackslashFreePath, then "/./" and "//" collapsed to "/".
std::wstring NormalizePath(const std::wstring& path);

namespace detail {
// Splits a path into the folder without its last component ("" when there is none) and
// that last component, trailing "/" ignored; the root splits into "/" and "/".
void SplitLastComponent(const std::wstring& path, std::wstring& folder, std::wstring& name);
}  // namespace detail

}  // namespace base::file
