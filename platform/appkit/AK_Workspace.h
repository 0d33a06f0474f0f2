// The desktop's workspace services that the programs use: moving files to the trash and
// showing files in the desktop's file manager.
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

// How a request to show files in the file manager was passed on.
enum class FileViewerRoute_t {
  kFileManager,  // the session bus's file manager took the ShowItems call
  kOpenFolder,   // the file manager did not answer: the first file's folder was opened with xdg-open
  kFailed,       // neither worked (logged)
};

// Opens the desktop's file manager with the files selected: the call ShowItems of
// "org.freedesktop.FileManager1" on the session bus, with the files' URLs. When no file
// manager answers it, the folder of the first file is opened with "xdg-open" (run with an
// argument list, never through a shell). Returns at once; `completion`, when given, learns
// on the main thread which way the request went. Main thread only.
void ActivateFileViewerSelectingUrls(const std::vector<std::wstring>& paths,
                                     std::function<void(FileViewerRoute_t route)> completion = nullptr);

// Starts the program with the arguments (an argument list, never through a shell), detached
// from this process. False when it could not be started.
bool LaunchApplication(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace ak
