// URL query parameters from outside, decoded as bytes and as wide text (the bytes read
// as UTF-8 when they are, else four bytes per character). Decoding never throws; bytes
// without a zero decode back from their encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "BASE_Utf.h"
#include "NET_UriParam.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<char const*>(data), size);
  (void)net::UriDecodeParam(bytes);
  const std::string encoded = net::UriEncodeParam(bytes);
  if (bytes.find('\0') == std::string::npos) {
    tlx::fuzz::Check(net::UriDecodeParam(encoded) == bytes, "encoded parameter decodes back");
  }
  std::wstring text;
  if (!base::string::TryFromUtf8(bytes, text)) {
    text.resize(size / sizeof(wchar_t));
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
  }
  (void)net::UriDecodeParam(text);
  (void)net::UriEncodeParam(text);
  return 0;
}
