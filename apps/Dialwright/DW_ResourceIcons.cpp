#include "DW_ResourceIcons.h"

#include "WIN_Folders.h"

namespace app {

std::wstring IconResourcePath(const std::wstring& name) {
  const auto dot = name.rfind(L'.');
  const std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
  // The program draws its icons as vector images; PDF is not read as an image here, so the
  // base name finds the SVG drawing, else a PNG picture.
  std::wstring path = win::AppResourcePathNonLocalized(base + L".svg");
  if (path.empty()) path = win::AppResourcePathNonLocalized(base + L".png");
  if (path.empty()) path = win::AppResourcePathNonLocalized(name);
  return path;
}

}  // namespace app
