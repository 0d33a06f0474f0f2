#include "MPL_TitleCase.h"

#include <array>
#include <cwctype>
#include <string_view>

namespace mpl {

namespace mpl_titlecase {

// Short words that stay lower case inside a title. The map products bring their own list;
// until then this one serves.
constexpr std::array<std::wstring_view, 16> kTrivialWords = {L"a",  L"an", L"and", L"as", L"at",  L"by",
                                                             L"for", L"in", L"of",  L"on", L"or",  L"the",
                                                             L"to", L"via", L"with", L"nor"};

bool IsWordChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'\''; }

bool IsTrivial(std::wstring const& lower) {
  for (auto word : kTrivialWords) {
    if (lower == word) return true;
  }
  return false;
}

// A word of two or more letters all in capitals.
bool IsAcronym(std::wstring const& word) {
  int letters = 0;
  for (wchar_t c : word) {
    if (std::iswalpha(static_cast<wint_t>(c)) == 0) continue;
    if (std::iswupper(static_cast<wint_t>(c)) == 0) return false;
    ++letters;
  }
  return letters >= 2;
}

}  // namespace mpl_titlecase

void TitleCase(std::wstring& text, unsigned int const& /*encoding*/) {
  if (text.empty()) return;
  std::size_t i = 0;
  bool firstWord = true;
  while (i < text.size()) {
    if (!mpl_titlecase::IsWordChar(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && mpl_titlecase::IsWordChar(text[end])) ++end;
    std::wstring word = text.substr(i, end - i);
    std::wstring lower = word;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (firstWord && lower.size() > 2 && lower.compare(0, 2, L"mc") == 0 && mpl_titlecase::IsAcronym(word)) {
      // "MCDONALD" at the start becomes "McDonald".
      word = L"Mc" + std::wstring(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(lower[2])))) +
             lower.substr(3);
    } else if (mpl_titlecase::IsAcronym(word) && !firstWord) {
      // kept as written
    } else if (!firstWord && mpl_titlecase::IsTrivial(lower)) {
      word = lower;
    } else if (firstWord && mpl_titlecase::IsAcronym(word)) {
      // kept as written
    } else {
      word = lower;
      word[0] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(word[0])));
    }
    text.replace(i, end - i, word);
    firstWord = false;
    i = end;
  }
}

}  // namespace mpl
