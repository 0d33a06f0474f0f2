#include "USG_AppAnalyticsReg.h"

#include <cstdlib>

#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace usg {
namespace usg_app_analytics_reg {

constexpr wchar_t kAllowKey[] = L"AllowAppAnalytics";

// The first two letters of the first locale variable that names a language.
std::wstring Language() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value || std::string(value) == "C" || std::string(value) == "POSIX") continue;
    std::wstring language;
    for (const char* c = value; *c && *c != '_' && *c != '.' && *c != ':' && *c != '@' && *c != '-'; ++c)
      language += static_cast<wchar_t>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    if (!language.empty()) return language;
  }
  return L"en";
}

}  // namespace usg_app_analytics_reg

std::optional<bool> AppAnalyticsChoice() {
  win::ConstRegValue_t<bool> value(win::SettingsKey(), usg_app_analytics_reg::kAllowKey, win::gcRegQuietRead);
  if (!value.IsSet()) return std::nullopt;
  return value.TryGet(false);
}

bool AppAnalyticsAllowed() { return AppAnalyticsChoice().value_or(false); }

void SetAppAnalyticsAllowed(bool allowed) {
  win::RegValue_t<bool> value(win::SettingsKey(), usg_app_analytics_reg::kAllowKey, std::nullopt, win::gcRegQuietRead);
  value.Set(allowed);
}

std::wstring LocalizedPrivacyPolicyUrl() {
  win::ConstRegValue_t<std::wstring> setting(win::SettingsKey(), L"PrivacyPolicyUrl", win::gcRegQuietRead);
  std::wstring base = setting.TryGet(std::wstring());
  if (base.empty()) base = L"https://www.talvex.com/privacy";
  const std::wstring language = usg_app_analytics_reg::Language();
  static const wchar_t* const kTranslated[] = {L"de", L"es", L"fr", L"it", L"ja", L"nl", L"zh"};
  for (const wchar_t* translated : kTranslated) {
    if (language == translated) return base + L"/" + language + L"/";
  }
  return base + L"/en/";
}

}  // namespace usg
