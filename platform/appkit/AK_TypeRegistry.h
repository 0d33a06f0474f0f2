// The system's registry of file types: the media type a file name's extension stands for,
// as the desktop's shared type database records it.
#pragma once

#include <string>

namespace ak {

// The preferred media type ("video/mp4") for the extension of `fileName` (UTF-8); empty
// when the registry knows none. Only the name is looked at, never the file's contents.
std::string PreferredMimeTypeForFileName(const std::string& fileName);

}  // namespace ak
