// Gzip files and in-memory blocks. The in-memory forms go through two temporary files in
// the user's private temporary folder. Every failure is a zip::Exception_t.
#pragma once

#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace zip {

// The most bytes UncompressString gives unless its caller names another bound: far above
// any answer of the services that send gzip data, far below what would exhaust memory.
inline constexpr unsigned long long cDefaultMaxUncompressedBytes = 64ull * 1024 * 1024;

// Writes a gzip file (zlib's default level and standard header) of source at destination.
void CompressFile(std::string const& source, std::string const& destination);

// Expands a gzip file. Without a destination: a path ending in ".gz" is expanded to the
// path without it; any other path is the destination of the path + ".gz".
// The expansion goes to a temporary file beside the destination, which replaces the
// destination only when the whole stream expanded and its checksum matched: on any
// error an existing destination stays as it was. A source that does not begin with the
// gzip signature is an error (it is not copied as it stands).
void UncompressFile(std::string const& path,
                    glo::Optional_t<std::string> const& destination = glo::Optional_t<std::string>());

// The gzip form of the bytes.
void CompressedBuffer(std::vector<unsigned char> const& input, std::vector<unsigned char>& output);
void CompressedString(std::string const& input, std::vector<unsigned char>& output);

// The expanded bytes of a gzip block. Expanding past maxBytes stops with an error, so a
// small block cannot claim an unbounded amount of memory.
void UncompressString(std::vector<unsigned char> const& input, std::string& output,
                      unsigned long long maxBytes = cDefaultMaxUncompressedBytes);

}  // namespace zip
