// A fresh folder of the user's own temporary folder (mode 0700, a new random name), removed
// with everything in it when the object goes. Names that come from outside (a link's last
// path component) and files staged under fixed names ("doc.kml") live in one, so that
// they meet nothing of another operation or another user.
#pragma once

#include <string>

namespace kml {

class PrivateFolder_t {
 public:
  // Throws kml::Exception_t when no folder can be made.
  PrivateFolder_t();
  ~PrivateFolder_t();
  PrivateFolder_t(const PrivateFolder_t&) = delete;
  PrivateFolder_t& operator=(const PrivateFolder_t&) = delete;

  // The folder's path, ending with "/".
  const std::wstring& Path() const { return mPath; }

 private:
  std::wstring mPath;
};

}  // namespace kml
