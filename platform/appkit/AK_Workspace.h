// The desktop's workspace services that the programs use: moving files to the trash.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ak {

// Moves the files to the desktop's trash, as the freedesktop trash lays it out: the user's
// trash "$XDG_DATA_HOME/Trash" (the file under "files", its ".trashinfo" with the original
// path and the deletion date under "info"); a file on another volume goes to that volume's
// trash. Every file is tried; `completion` is called later on the main thread with the error text of the
// files that could not be moved (one line each), or nothing when all were moved.
void RecycleFiles(const std::vector<std::wstring>& paths,
                  std::function<void(const std::optional<std::wstring>& error)> completion);

}  // namespace ak
