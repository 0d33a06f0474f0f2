// One editor per user: the first start listens on a local socket in a folder only the user
// can enter; a later start hands its file arguments to it and ends, so that two editors never
// write one data folder. The first start also holds a lock file in the data folder while it
// runs: when the socket cannot serve, a later start finds the lock held and refuses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cw {

class SingleInstance {
 public:
  using OpenFiles_t = std::function<void(const std::vector<std::wstring>& paths)>;

  // How a start of the editor goes on.
  enum class Start_t {
    kHandedOver,  // an editor of this user runs and took the paths: this start ends
    kFirst,       // no editor runs on the data folder: this start is the editor
    kRefused,     // an editor holds the data folder but cannot be reached: this start ends
  };

  // The socket's path (empty: there is no folder for it; nothing is then listened on).
  explicit SingleInstance(std::string serverName);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another editor of this user runs and took the paths (empty too): this start
  // ends then. Nothing is sent to a socket whose other end belongs to another user.
  bool handOverToRunningInstance(const std::vector<std::wstring>& paths);
  // Hands the paths over, or else takes the lock file of the data folder (created with the
  // folder when missing) and keeps it until this object goes. When another editor holds it,
  // the hand-over is tried again for a few seconds (that editor may still be starting);
  // then the start is refused, with the reason in the log.
  Start_t begin(const std::vector<std::wstring>& paths, const std::string& dataFolder);
  // Starts listening; each hand-over calls `openFiles` on the main thread. False (logged)
  // when the socket cannot be made: the editor runs without it.
  bool listen(OpenFiles_t openFiles);

  // The default path: "<$XDG_RUNTIME_DIR>/Clipwright.socket" when the runtime folder is the
  // user's own and private, else "Clipwright.socket" in the user's own temporary folder
  // (base::file::platform::UserTempFolder); empty when neither is to be had.
  static std::string DefaultServerName();
  // The name of the lock file in the data folder.
  static constexpr const char* kLockFileName = "Clipwright.lock";

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace cw
