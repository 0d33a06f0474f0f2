#include "TY_AppUsageUtility.h"

#include <cwctype>
#include <sstream>

#include <uuid/uuid.h>

#include "BASE_Utf.h"
#include "DEV_MachineIdentity.h"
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

std::optional<std::wstring> TYAppUsageUtility::getMacAddress(const std::string& routePath,
                                                             const std::string& netClassFolder) {
  const std::optional<std::string> address = dev::PrimaryEthernetAddress(routePath, netClassFolder);
  if (!address) return std::nullopt;
  return base::string::FromUtf8(*address);
}

std::wstring TYAppUsageUtility::GetUUID() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return base::string::FromUtf8(text);
}
