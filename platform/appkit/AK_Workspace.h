// The desktop's workspace services that the programs use: moving files to the trash.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ak {

// Moves the files to the desktop's trash (the freedesktop trash of the user, or of the
// volume the file is on: the file under "files" with its ".trashinfo" under "info"). Every
// file is tried; `completion` is called later on the main thread with the error text of the
// files that could not be moved (one line each), or nothing when all were moved.
void RecycleFiles(const std::vector<std::wstring>& paths,
                  std::function<void(const std::optional<std::wstring>& error)> completion);

}  // namespace ak
