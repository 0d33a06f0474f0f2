// What the overlay panel's gauge cells do with gauge files: clone a gauge into a folder of
// its own in the user's custom gauge folder (marked by a ".manifest" file naming that
// folder), open a gauge file in the gauge designer, and delete a custom or downloaded
// gauge. The catalogue learns of clones and deletions through two notifications whose
// payload is the gauge file's path. Main thread, except where a completion says otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "NOTIFICATION_Center.h"

class OverlayGaugeItem;

namespace cw {

// Posted with a PathNotificationInfo_t naming the new gauge file.
inline constexpr const char* cCustomGaugeAddedToFileSystemNotification = "CustomGaugeAddedToFileSystemNotification";
// Posted with a PathNotificationInfo_t naming the removed gauge file.
inline constexpr const char* cCustomGaugeDeletedFromFileSystemNotification =
    "CustomGaugeDeletedFromFileSystemNotification";

class PathNotificationInfo_t : public notification::InfoIntf_t {
 public:
  explicit PathNotificationInfo_t(std::wstring path) : mPath(std::move(path)) {}
  void* Sender() const override { return nullptr; }
  const std::wstring& path() const { return mPath; }

 private:
  std::wstring mPath;
};
void PostGaugeFileNotification(const char* name, const std::wstring& path);

// The user default that names the gauge designer program (a path); the designer's
// bundle identifier of the desktop this program came from has no meaning here.
inline constexpr const char* cGaugeDesignerPathDefaultsKey = "GaugeDesignerPath";
// The designer program: the setting when given, else "Dialwright" beside this program.
std::wstring GaugeDesignerPath();
// Starts the designer with the file as its one argument (an argument list, no shell).
// False, logged, when it could not be started.
bool OpenInGaugeDesigner(const std::wstring& gaugeFile);

// Clones the gauge file under the typed name: folder "<custom folder><name>-<GUID>" ("/"
// in the name replaced by "_"), file "<name>.cwg" (no second extension) with the
// characters file names may not hold replaced by "_", and the marker ".manifest" holding
// the folder's name. The new file's path; none when the gauge does not load or cannot be
// written. A marker that cannot be written is logged and the clone still stands.
std::optional<std::wstring> CloneGaugeFile(const std::wstring& gaugeFile, const std::wstring& name);

// What a delete removes.
struct GaugeDeletionTarget_t {
  std::wstring path;        // the folder or the file
  bool wholeFolder = false;  // the path is the gauge's folder
  bool downloaded = false;   // removed for good rather than moved to the trash
};
// Downloaded gauge: its folder when that lies strictly inside the downloaded gauges folder,
// else (a file lying directly in that folder) the file alone. Custom gauge: its folder when
// it is a clone folder (its ".manifest" names it) strictly inside the custom folder, else
// the file alone. Folders reached through a link are never taken. None for other gauges.
std::optional<GaugeDeletionTarget_t> GaugeDeletionTarget(const OverlayGaugeItem& item);

// Removes the target: a downloaded one at once, a custom one to the trash. `completion`
// runs on the main thread with the error text, or none when the gauge is gone; on success
// the deleted-gauge notification has been posted with the gauge's file path. On failure
// nothing is posted, so the catalogue keeps the items.
void DeleteGaugeFile(const OverlayGaugeItem& item, std::function<void(const std::optional<std::wstring>& error)> completion);

}  // namespace cw
