// A gzip stream that expands to many zero bytes from very few: the answer of a server that
// means to fill a client's memory or disk. Made a block at a time, so the expanded form
// never lies in memory. Users link zlib.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <string>

namespace tlx::test {

inline std::string GzipOfZeros(size_t size) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
  const std::string zeros(size_t{1} << 20, '\0');
  std::string out;
  char buffer[65536];
  size_t left = size;
  do {
    const size_t chunk = std::min(left, zeros.size());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(chunk);
    left -= chunk;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  } while (left > 0);
  deflateEnd(&stream);
  return out;
}

}  // namespace tlx::test
