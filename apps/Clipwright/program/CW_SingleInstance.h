// One editor per user: the first start listens on a local socket in the user's runtime
// folder; a later start hands its file arguments to it and ends, so that two editors never
// write one data folder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cw {

class SingleInstance {
 public:
  using OpenFiles_t = std::function<void(const std::vector<std::wstring>& paths)>;

  // The socket's name for this user (its folder is the user's runtime folder).
  explicit SingleInstance(std::string serverName);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another editor runs and took the paths (empty too): this start ends then.
  bool handOverToRunningInstance(const std::vector<std::wstring>& paths);
  // Starts listening; each hand-over calls `openFiles` on the main thread. False (logged)
  // when the socket cannot be made: the editor runs without it.
  bool listen(OpenFiles_t openFiles);

  // The default name: "<$XDG_RUNTIME_DIR>/Clipwright.socket", or "Clipwright-<user id>"
  // without a runtime folder.
  static std::string DefaultServerName();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace cw
