#include "GDX_ModelClassification.h"

#include <initializer_list>
#include <locale>

namespace gdx {
namespace gdx_model_classification {

// PLACEHOLDER tokens: the maker's model numbers are not known here. They keep the rules
// the classification relies on: each token of list X begins with one of list Y (" 51"
// three times, " 62" twice, " 73" never), the three-digit token of X begins one of its
// four-digit tokens, and no token of list Z contains or lies in a token of X or Y.
constexpr const wchar_t* kNumbersX[] = {L" 510", L" 5105", L" 5120", L" 6200", L" 6250"};
constexpr const wchar_t* kNumbersY[] = {L" 51", L" 62", L" 73"};
constexpr const wchar_t* kNumbersZ[] = {L" 88", L" 94"};

// The two texts upper-cased once by a copy of the global locale.
class Texts_t {
 public:
  Texts_t(const std::wstring& name, const std::wstring& description)
      : mLocale(std::locale()), mName(Upper(name)), mDescription(Upper(description)) {}

  bool Holds(const wchar_t* token) const {
    const std::wstring wanted = Upper(token);
    return mName.find(wanted) != std::wstring::npos || mDescription.find(wanted) != std::wstring::npos;
  }
  template <class List>
  bool HoldsAny(const List& tokens) const {
    for (const wchar_t* token : tokens) {
      if (Holds(token)) return true;
    }
    return false;
  }
  bool HoldsAny(std::initializer_list<const wchar_t*> tokens) const {
    for (const wchar_t* token : tokens) {
      if (Holds(token)) return true;
    }
    return false;
  }

 private:
  std::wstring Upper(std::wstring text) const {
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(mLocale);
    ctype.toupper(text.data(), text.data() + text.size());
    return text;
  }

  std::locale mLocale;
  std::wstring mName;
  std::wstring mDescription;
};

}  // namespace gdx_model_classification

uint32_t ClassifyDeviceModel(const std::wstring& displayName, const std::wstring& modelDescription) {
  namespace mc = gdx_model_classification;
  const mc::Texts_t texts(displayName, modelDescription);
  if (texts.Holds(L"kelvara")) return 1;
  if (texts.Holds(L"trekmap")) {
    if (texts.HoldsAny(mc::kNumbersX)) return 2;
    if (texts.HoldsAny(mc::kNumbersY)) return 8;
    if (texts.HoldsAny(mc::kNumbersZ)) return 9;
    return 2;
  }
  if (texts.Holds(L"quenby")) return 6;
  if (texts.Holds(L"pelmar")) return 3;
  if (texts.HoldsAny({L"sarnibex", L"s\u00e4rnibex"})) return 5;
  if (texts.HoldsAny({L"sarni", L"s\u00e4rni"})) return 4;
  if (texts.HoldsAny({L"tirlo", L"t\u012brlo", L"brevant"})) return 7;
  if (texts.HoldsAny({L"vosk", L"v\u014dsk"})) return 10;
  if (texts.Holds(L"QX")) return 11;
  return 0;
}

}  // namespace gdx
