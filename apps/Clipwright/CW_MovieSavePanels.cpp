/*
 * Finds an existing folder for the panel to open in, and turns a project name into a single path
 * component.
 */
#include "CW_MovieSavePanels.h"

#include <filesystem>
#include <system_error>

#include "BASE_Utf.h"
#include "BASE_UserFolders.h"
#include "WIN_Folders.h"

namespace app {

std::string MovieSavePanelFolder() {
  std::string folder = base::string::ToUtf8(base::system::UserVideosPath());
  std::error_code error;
  // With the error_code overload, a path that cannot be examined counts as no folder instead of
  // throwing.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
    folder = base::string::ToUtf8(win::UserHomePath(std::wstring()));
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A lone "/" is left whole.
  return folder;
}

std::wstring ProposedMovieFileName(const std::wstring& projectName) {
  std::wstring name = projectName;
  for (wchar_t& c : name) {
    if (c == L'/' || c == L'\0') c = L'-';
  }
  return name;
}

}  // namespace app
