#include "KML_PrivateFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "BASE_Utf.h"
#include "KML_Exception.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace kml {

PrivateFolder_t::PrivateFolder_t() {
  std::string pattern = base::string::ToUtf8(win::TempPath()) + "kml-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    BASE_THROW(Exception_t, L"No temporary folder: " + base::string::FromUtf8(std::strerror(errno)));
  }
  mPath = base::string::FromUtf8(pattern) + L"/";
}

PrivateFolder_t::~PrivateFolder_t() {
  try {
    win::RemoveFolderAndContents(mPath);
  } catch (...) {
    // A folder that cannot be removed stays behind in the user's own temporary folder.
  }
}

}  // namespace kml
