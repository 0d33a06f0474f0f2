/*
 * Splits wide-text paths into parts and rewrites separators, working on the text alone and never
 * asking the file system. Path_t cuts once in its constructor, and its other methods read or join
 * the stored parts. SplitLastComponent and NormalizePath work on plain strings and share no state.
 */
#include "BASE_Path.h"

namespace base::file {
namespace {

// Each search starts again from the beginning, so "a///b" shrinks to "a//b" and then to "a/b". The
// replacement must not contain the search text, or the loop would not end.
void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
  for (size_t pos = text.find(search); pos != std::wstring::npos; pos = text.find(search)) {
    text.replace(pos, search.size(), replacement);
  }
}

}  // namespace

Path_t::Path_t(const std::wstring& path) {
  std::wstring name;
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) {
    name = path;
  } else {
    mFolder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) {
    mBaseName = name;
  } else {
    // The name "b.tar.gz" gives "b.tar" and ".gz"; ".profile" gives an empty base name.
    mBaseName = name.substr(0, dot);
    mExtension = name.substr(dot);
  }
}

std::wstring Path_t::LastPathComponent() const {
  std::wstring full = Full();
  if (full.empty() || full.back() != L'/') return BaseExtension();
  if (full != L"/") full.pop_back();
  const size_t slash = full.rfind(L'/');
  if (slash != std::wstring::npos && slash + 1 < full.size()) return full.substr(slash + 1);
  return L"/";
}

std::wstring BackslashFreePath(const std::wstring& path) {
  std::wstring result = path;
  const size_t start = result.compare(0, 2, L"\\\\") == 0 ? 2 : 0;
  for (size_t i = start; i < result.size(); ++i) {
    if (result[i] == L'\\') result[i] = L'/';
  }
  return result;
}

std::wstring NormalizePath(const std::wstring& path) {
  std::wstring result = BackslashFreePath(path);
  ReplaceAll(result, L"/./", L"/");
  ReplaceAll(result, L"//", L"/");
  return result;
}

namespace detail {

void SplitLastComponent(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  std::wstring p = path;
  while (p.size() > 1 && p.back() == L'/') p.pop_back();
  if (p == L"/") {
    folder = L"/";
    name = L"/";
    return;
  }
  const size_t slash = p.rfind(L'/');
  if (slash == std::wstring::npos) {
    folder.clear();
    name = p;
  } else {
    // The folder loses its final "/" except at the root, unlike the one Path_t stores: "/a/b"
    // gives "/a", and "/a" gives "/".
    folder = slash == 0 ? std::wstring(L"/") : p.substr(0, slash);
    name = p.substr(slash + 1);
  }
}

}  // namespace detail
}  // namespace base::file
