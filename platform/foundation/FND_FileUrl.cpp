/*
 * Turns a file URL into a local path by cutting the scheme and decoding the rest in one pass.
 */
#include "FND_FileUrl.h"

#include <string_view>

namespace fnd {

namespace fnd_file_url {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace fnd_file_url

std::string PathOfFileUrl(const std::string& url) {
  constexpr std::string_view kScheme = "file://";
  if (url.rfind(kScheme, 0) != 0) return url;
  std::string path;
  const std::string rest = url.substr(kScheme.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // Both digits must lie inside the text: "%20" gives 2 * 16 + 0 = 32, a space, while "%zz" or a
    // final "%4" is kept as written. Decoded bytes are not scanned again.
    if (rest[i] == '%' && i + 2 < rest.size() && fnd_file_url::HexValue(rest[i + 1]) >= 0 &&
        fnd_file_url::HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(fnd_file_url::HexValue(rest[i + 1]) * 16 + fnd_file_url::HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

}  // namespace fnd
