// The editor's data folder in a test process, emptied for a test that needs the program's
// first start. The Application Support folder is found once per process (the first test's
// $XDG_DATA_HOME), so what earlier tests of the program left there would meet this test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "BASE_System.h"

namespace cw_app_data_folder {

// Empties <Application Support>/Talvex/Clipwright and answers it; empty when the user has no
// Application Support folder.
inline std::filesystem::path EmptyAppDataFolder() {
  const std::optional<std::string> support = base::system::UserAppSupportPath();
  if (!support || support->empty() || *support == "/") return {};
  const std::filesystem::path folder = std::filesystem::path(*support) / "Talvex" / "Clipwright";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return folder;
}

}  // namespace cw_app_data_folder
