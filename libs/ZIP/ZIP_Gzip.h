// Gzip files and in-memory blocks. The in-memory forms go through two temporary files in
// the user's private temporary folder. Every failure is a zip::Exception_t.
#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace zip {

// Writes a gzip file (zlib's default level and standard header) of source at destination.
void CompressFile(std::string const& source, std::string const& destination);

// Expands a gzip file. Without a destination: a path ending in ".gz" is expanded to the
// path without it; any other path is the destination of the path + ".gz".
void UncompressFile(std::string const& path,
                    glo::Optional_t<std::string> const& destination = glo::Optional_t<std::string>());

// The gzip form of the bytes.
void CompressedBuffer(std::vector<unsigned char> const& input, std::vector<unsigned char>& output);
void CompressedString(std::string const& input, std::vector<unsigned char>& output);

// The expanded bytes of a gzip block.
void UncompressString(std::vector<unsigned char> const& input, std::string& output);

}  // namespace zip
