#include "DW_ResourceIcons.h"

#include "WIN_Folders.h"

namespace app {

std::wstring IconResourcePath(const std::wstring& name) {
  const auto dot = name.rfind(L'.');
  const std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
  std::wstring path = win::AppResourcePathNonLocalized(base + L".png");
  if (path.empty()) path = win::AppResourcePathNonLocalized(name);
  return path;
}

}  // namespace app
