/*
 * Clones gauge files into marked folders, launches the gauge designer and deletes gauges. Cloning
 * and deleting meet in the manifest: CloneGaugeFile writes the new folder's own name into it, and
 * GaugeDeletionTarget takes a custom gauge's whole folder only while that name still matches.
 * DeleteGaugeFile acts on that target and posts the deletion notification itself, whereas cloning
 * posts none and leaves announcing the new file to its caller.
 */
#include "CW_GaugeFileActions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "AK_Workspace.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_OverlayItems.h"
#include "FND_AtomicFile.h"
#include "FND_RunLoop.h"
#include "FND_RegularFile.h"
#include "FND_UserDefaults.h"
#include "GLO_Exception.h"
#include "HUD_EditableWidget.h"
#include "HUD_GaugeWriting.h"
#include "HUD_WidgetFolders.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace cw_gauge_file_actions {

std::string Utf8(const std::wstring& text) { return base::string::ToUtf8(text); }

// The folder part of a path, without its last "/".
std::wstring FolderOf(const std::wstring& path) {
  const std::wstring::size_type slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring LastComponent(const std::wstring& path) {
  const std::wstring::size_type slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool IsLink(const std::wstring& path) {
  // lstat examines the link itself, where stat would follow it; a path that cannot be examined
  // counts as no link.
  struct stat info {};
  return ::lstat(Utf8(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The folder lies strictly inside `root` and neither it nor a folder between them is a link.
bool IsOwnedFolder(const std::wstring& folder, const std::wstring& root) {
  return win::IsPathWithinFolder(folder, root) && !IsLink(folder) && hud::IsReachedWithoutLinks(root, folder);
}

// Whether the folder's ".manifest" names the folder. A read error other than a missing
// file is logged.
bool IsCloneFolder(const std::wstring& folder) {
  std::string content;
  if (!fnd::ReadRegularFile(Utf8(folder + L"/" + oly::cGaugeManifestFileName), content, 4096)) {
    if (errno != ENOENT) {
      std::cerr << "WARNING GaugeDeletionTarget Failed to read the manifest file! " << std::strerror(errno) << std::endl;
    }
    return false;
  }
  std::wstring text;
  // The text must equal the folder's last component exactly, so a folder renamed after cloning, or
  // a manifest with a trailing newline, no longer counts as a clone, and a delete then takes the
  // gauge file alone.
  return base::string::TryFromUtf8(content, text) && text == LastComponent(folder);
}

}  // namespace cw_gauge_file_actions

namespace cw {

void PostGaugeFileNotification(const char* name, const std::wstring& path) {
  notification::DefaultCenter().PostNotification(name, std::make_shared<PathNotificationInfo_t>(path));
}

std::wstring GaugeDesignerPath() {
  if (std::optional<std::string> set = fnd::UserDefaults_t::Standard().StringForKey(cGaugeDesignerPathDefaultsKey)) {
    if (!set->empty()) return base::string::FromUtf8(*set);
  }
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link to the running program cannot be read, the bare name is returned without a
  // folder.
  if (error) return L"Dialwright";
  return base::string::FromUtf8((self.parent_path() / "Dialwright").string());
}

bool OpenInGaugeDesigner(const std::wstring& gaugeFile) {
  const std::wstring program = GaugeDesignerPath();
  if (ak::LaunchApplication(program, {gaugeFile})) return true;
  win::Log(L"WARNING: the gauge designer \"" + program + L"\" could not be started for \"" + gaugeFile + L"\"");
  return false;
}

std::optional<std::wstring> CloneGaugeFile(const std::wstring& gaugeFile, const std::wstring& name) {
  using namespace cw_gauge_file_actions;
  std::error_code missing;
  if (name.empty() || !std::filesystem::is_regular_file(Utf8(gaugeFile), missing)) return std::nullopt;
  std::unique_ptr<hud::EditableWidget_t> gauge;
  try {
    std::wostringstream errors;
    gauge = hud::MakeEditableWidget(gaugeFile, errors);
  } catch (const glo::Exception_t& e) {
    win::Log(L"Clipwright overlay gauge file '" + gaugeFile + L"' failed to load:\n" + e.Message());
  }
  if (!gauge) return std::nullopt;
  // The folder is the name as typed, made one path component: a slash would lead elsewhere,
  // and so would a backslash, which the gauge writing takes for a separator too.
  std::wstring folderName = name;
  for (wchar_t& c : folderName) {
    if (c == L'/' || c == L'\\') c = L'_';
  }
  // The GUID gives two clones of the same name separate folders: "Lap/Best" becomes "Lap_Best-"
  // followed by the GUID.
  folderName += L"-" + base::string::FromUtf8(base::system::CreateStringGUID());
  // No separator is added here, so CustomWidgetsPath has to end in a slash.
  const std::wstring folder = hud::CustomWidgetsPath() + folderName;
  std::wstring fileName = name;
  const std::wstring::size_type dot = fileName.rfind(L'.');
  // Only the exact lower-case extension counts: "Speed.cwg" stays as it is, while "Lap 1.5" has
  // the suffix "5" and becomes "Lap 1.5.cwg".
  if (dot == std::wstring::npos || fileName.substr(dot + 1) != L"cwg") fileName += L".cwg";
  fileName = win::RemoveInvalidFilenameCharacters(fileName, L'_');
  if (!oly::WriteWidget(*gauge, folder, fileName)) return std::nullopt;
  std::string error;
  // The manifest must hold exactly the folder's name, since IsCloneFolder compares the two;
  // without it a later delete removes the gauge file and leaves its folder behind.
  if (!fnd::WriteFileAtomically(Utf8(folder + L"/" + oly::cGaugeManifestFileName), Utf8(folderName), &error)) {
    std::cerr << "ERROR CloneGaugeFile failed to write clone gauge manifest file! " << error << std::endl;
  }
  return folder + L"/" + fileName;
}

std::optional<GaugeDeletionTarget_t> GaugeDeletionTarget(const OverlayGaugeItem& item) {
  using namespace cw_gauge_file_actions;
  const std::wstring file = item.filePath();
  const std::wstring folder = FolderOf(file);
  GaugeDeletionTarget_t target;
  target.path = file;
  if (item.isDownloadedGauge()) {
    target.downloaded = true;
    // A downloaded file lying directly in the root has the root as its folder, which is not
    // strictly inside itself, so the target stays the single file.
    if (IsOwnedFolder(folder, hud::DownloadedWidgetsPath())) {
      target.path = folder;
      target.wholeFolder = true;
    }
    return target;
  }
  if (!item.isCustomGauge()) return std::nullopt;
  if (IsOwnedFolder(folder, hud::CustomWidgetsPath()) && IsCloneFolder(folder)) {
    target.path = folder;
    target.wholeFolder = true;
  }
  return target;
}

void DeleteGaugeFile(const OverlayGaugeItem& item,
                     std::function<void(const std::optional<std::wstring>& error)> completion) {
  const std::optional<GaugeDeletionTarget_t> target = GaugeDeletionTarget(item);
  // Copied now because the completion may run later, when the item behind the reference may
  // already be gone.
  const std::wstring filePath = item.filePath();
  auto finish = [completion = std::move(completion), filePath](const std::optional<std::wstring>& error) {
    if (!error) PostGaugeFileNotification(cCustomGaugeDeletedFromFileSystemNotification, filePath);
    if (completion) completion(error);
  };
  if (!target) {
    finish(L"\"" + filePath + L"\" is not a gauge of your own.");
    return;
  }
  if (target->downloaded) {
    std::error_code error;
    // remove_all reports no error for a path that does not exist, so a gauge that is already gone
    // counts as deleted.
    std::filesystem::remove_all(cw_gauge_file_actions::Utf8(target->path), error);
    std::optional<std::wstring> failure;
    if (error) failure = L"\"" + target->path + L"\": " + base::string::FromUtf8(error.message());
    // The result is posted to the main loop rather than delivered inside this call.
    fnd::RunLoop_t::Main().Post([finish, failure] { finish(failure); });
    return;
  }
  ak::RecycleFiles({target->path}, finish);
}

}  // namespace cw
