// Percent-escaped URIs from outside, the bytes made wide text twice: read as UTF-8 (when
// they are) and taken four bytes per character, so that values outside Unicode reach
// the decoder too. Decoding never throws; text that is valid Unicode without a zero or a
// "://" decodes back from its encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "BASE_Utf.h"
#include "GLO_Uri.h"
#include "TLX_FuzzSupport.h"

namespace glo_uri {

bool RoundTrips(std::wstring const& text) {
  if (text.find(L'\0') != std::wstring::npos || text.find(L"://") != std::wstring::npos) return false;
  for (wchar_t c : text) {
    if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  }
  return true;
}

void Exercise(std::wstring const& text) {
  (void)glo::DecodeUri(text);
  const std::wstring encoded = glo::EncodeUri(text);
  if (RoundTrips(text)) tlx::fuzz::Check(glo::DecodeUri(encoded) == text, "encoded URI decodes back");
}

}  // namespace glo_uri

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  std::wstring text;
  if (base::string::TryFromUtf8(std::string_view(reinterpret_cast<char const*>(data), size), text)) {
    glo_uri::Exercise(text);
  }
  text.assign(size / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
  glo_uri::Exercise(text);
  return 0;
}
