// The user's consent to usage data, and the address of the maker's privacy statement.
#pragma once

#include <optional>
#include <string>

namespace usg {

// The setting "AllowAppAnalytics" of the program's settings key: whether the user allows
// usage data to be collected and sent. Nothing is stored until the user has answered (the
// welcome page or the consent question); without an answer usage data is not allowed.
std::optional<bool> AppAnalyticsChoice();
bool AppAnalyticsAllowed();
void SetAppAnalyticsAllowed(bool allowed);

// The maker's privacy statement in the user's language (from the locale environment; the
// English page for a language without its own). The base address comes from the setting
// "PrivacyPolicyUrl" when it holds one.
std::wstring LocalizedPrivacyPolicyUrl();

}  // namespace usg
