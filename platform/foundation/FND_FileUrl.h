// File URLs ("file:///home/a%20b.mp4") and the local paths they name.
#pragma once

#include <string>

namespace fnd {

// The local path (UTF-8 bytes) of a file URL, its percent escapes decoded; a text that is
// not a file URL is taken as a path and returned as it is.
std::string PathOfFileUrl(const std::string& url);

}  // namespace fnd
