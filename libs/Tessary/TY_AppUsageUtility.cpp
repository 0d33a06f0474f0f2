#include "TY_AppUsageUtility.h"

#include <cwctype>
#include <sstream>

#include "BASE_Utf.h"
#include "WIN_Md5.h"

std::optional<std::wstring> TYAppUsageUtility::uuidForString(const std::optional<std::wstring>& text, bool uppercase) {
  if (!text) return std::nullopt;
  std::istringstream bytes(base::string::ToUtf8(*text));
  std::wstring digest = win::CreateMD5Sum(bytes);
  // The digits come in lower case; only the letters a-f change.
  if (uppercase) {
    for (wchar_t& c : digest) {
      if (c >= L'a' && c <= L'f') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
  }
  return digest;
}
