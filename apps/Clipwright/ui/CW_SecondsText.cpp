/*
 * Formats seconds for a text field and reads a number back from text that may have words around
 * it.
 */
#include "CW_SecondsText.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "WIN_ResourceString.h"
#include "BASE_Number.h"

std::wstring SecondsNumberText(double seconds) {
  std::string text = base::number::FormatC("%.4f", seconds);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    // 2.5 prints as "2.5000" and ends as "2.5"; 3 prints as "3.0000" and loses its dot here too.
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
  if (text == "-0") text = "0";
  return std::wstring(text.begin(), text.end());
}

std::wstring LocalizedSecondsText(const std::wstring& number) {
  return win::ResourceString(L"Clipwright", L"params", __FILE__, __LINE__, number);
}

bool ParseSecondsText(const std::wstring& text, double& seconds) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (!(std::iswdigit(c) || c == L'.' || c == L'-' || c == L'+')) continue;
    wchar_t* end = nullptr;
    const double parsed = base::number::WcsToDouble(text.c_str() + i, &end);
    // A lone sign or dot starts no number, so the search moves on.
    if (end == text.c_str() + i) continue;
    if (!std::isfinite(parsed)) return false;
    seconds = parsed;
    return true;
  }
  return false;
}
