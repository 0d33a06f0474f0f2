/*
 * Builds a log text from an error and those beneath it; recovery texts and userInfo are left out.
 */
#include "AK_Error.h"

namespace ak {

std::wstring ErrorDescription(const Error_t& error) {
  std::wstring text = L"Error Domain=" + error.domain + L" Code=" + std::to_wstring(error.code);
  if (!error.localizedDescription.empty()) text += L" \"" + error.localizedDescription + L"\"";
  if (!error.localizedFailureReason.empty()) text += L" FailureReason=\"" + error.localizedFailureReason + L"\"";
  // Recurses down the chain, which must therefore never lead back to itself.
  if (error.underlyingError) text += L" UnderlyingError={" + ErrorDescription(*error.underlyingError) + L"}";
  return text;
}

}  // namespace ak
