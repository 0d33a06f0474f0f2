/*
 * Turns numbers into the text of edit fields and typed text back into numbers. The plain formatter
 * is strict and refuses text that is not wholly a number. The formatters built on
 * AFXGenericFormatter are lenient: getObjectValue hands the text to the class's own Parse, keeps
 * the old value if that yields nothing, and moves the result into the limits. Distance, speed and
 * elevation ask for the current unit converter on each call and fall back to the bare number
 * without one. The distance formatter also remembers the unit it last chose, so showing, editing
 * and parsing have to go through the same object.
 */
#include "AFX_Formatters.h"

#include <cmath>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <map>
#include <set>

#include "AK_Application.h"
#include "BASE_String.h"
#include "GLO_WString.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "BASE_Number.h"

namespace afx_formatters {

// The format must take its precision as an argument, followed by one double. Each char is widened
// on its own, which is right for the ASCII text of a number.
std::wstring Printf(const char* format, int precision, double value) {
  const std::string text = base::number::FormatC(format, precision, value);
  return std::wstring(text.begin(), text.end());
}

// The characters each allowed-characters text lets through, built once per text.
const std::set<wchar_t>& AllowedSet(const std::wstring& allowed) {
  // Entries are never removed and a std::map does not move its nodes, so the reference handed out
  // stays valid while further texts are added.
  static std::map<std::wstring, std::set<wchar_t>> cache;  // main thread only
  auto it = cache.find(allowed);
  if (it == cache.end()) it = cache.emplace(allowed, std::set<wchar_t>(allowed.begin(), allowed.end())).first;
  return it->second;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The longest leading part of the text (after spaces) that reads as a decimal number.
std::wstring NumberPrefix(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
  // Digits on both sides of the point are counted together: ".5" and "5." are numbers, while "."
  // and "-" yield an empty text.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == L'.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  size_t end = i;
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    // The exponent is taken only if at least one digit follows it. "12e3 m" gives "12e3", but
    // "12e+" gives "12".
    size_t j = i + 1;
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  return text.substr(start, end - start);
}

// Reads an optional sign and the digits after it, and stops at the first other character: "12.9"
// gives 12, and text without digits gives 0.
int64_t LeadingInteger(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - L'0';
    // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
    // further 7 still fits and reaches the maximum exactly, while an 8 would exceed it and gives
    // the limit for the sign.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
      return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    value = value * 10 + digit;
  }
  // The value is at most the int64 maximum here, so the negation cannot overflow.
  return negative ? -value : value;
}

std::wstring Upper(wchar_t c) { return std::wstring(1, static_cast<wchar_t>(std::towupper(c))); }

std::wstring Lower(const std::wstring& text) {
  std::wstring lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower;
}

}  // namespace afx_formatters

using namespace afx_formatters;

double AFXDoubleValue(const AFXNumber& number) {
  // Integers beyond 2^53 may lose their last digits in a double.
  if (const auto* i = std::get_if<int64_t>(&number)) return static_cast<double>(*i);
  return std::get<double>(number);
}

int64_t AFXIntegerValue(const AFXNumber& number) {
  if (const auto* i = std::get_if<int64_t>(&number)) return *i;
  // Cuts towards zero, so -2.7 becomes -2.
  const double d = std::trunc(std::get<double>(number));
  if (std::isnan(d)) return 0;
  // The constant is 2^63 as a double, one more than int64 can hold. Converting a double outside
  // the range, or NaN, is undefined, so these cases are settled before the cast.
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// ---- The plain number formatter ----

std::wstring AFXNumberFormatter::stringForObjectValue(const AFXNumber& value) {
  // Integers are printed directly and keep all their digits; doubles are rounded to whole numbers,
  // 2.7 giving "3".
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_wstring(*i);
  return Printf("%.*f", 0, std::get<double>(value));
}

std::wstring AFXNumberFormatter::editingStringForObjectValue(const AFXNumber& value) {
  // The qualified call goes past any override, so the editing text stays the plain number even in
  // a class that shows units.
  return AFXNumberFormatter::stringForObjectValue(value);
}

bool AFXNumberFormatter::getObjectValue(std::optional<AFXNumber>& object, const std::wstring& string,
                                        std::wstring* errorDescription) {
  std::wstring trimmed = string;
  while (!trimmed.empty() && std::iswspace(trimmed.back())) trimmed.pop_back();
  // NumberPrefix skips leading spaces only, which is why the trailing ones are cut first.
  const std::wstring number = NumberPrefix(trimmed);
  const size_t leading = trimmed.find_first_not_of(L" \t\n\r");
  // The number has to fill everything after the leading spaces. " 12 " leaves 3 - 1 = 2 characters
  // and passes; "12 km" leaves 5 against a number of 2 and is refused.
  if (number.empty() || leading == std::wstring::npos || trimmed.size() - leading != number.size()) {
    if (errorDescription) *errorDescription = L"Invalid number";
    return false;
  }
  const double value = base::number::WcsToDouble(number.c_str());
  // Both limits belong to the range. On either failure the object keeps what it held.
  if ((mMinimum && value < AFXDoubleValue(*mMinimum)) || (mMaximum && value > AFXDoubleValue(*mMaximum))) {
    if (errorDescription) *errorDescription = L"Value out of range";
    return false;
  }
  // The result is a double even for text such as "12".
  object = value;
  return true;
}

bool AFXNumberFormatter::isPartialStringValid(const std::wstring& /*partial*/, std::wstring* /*newEditingString*/,
                                              std::wstring* /*errorDescription*/) {
  return true;
}

AFXAttributedString AFXNumberFormatter::attributedStringForObjectValue(const AFXNumber& value,
                                                                       const gui::TextAttributes_t& attributes) {
  // A virtual call, so a derived class gets its own text here without overriding this method.
  return AFXAttributedString{stringForObjectValue(value), attributes};
}

// ---- The kit's formatters ----

double AFXGenericFormatter::LeadingNumber(const std::wstring& text) {
  const std::wstring number = NumberPrefix(text);
  // Text without a number reads as 0 and is not reported as an error.
  return number.empty() ? 0 : base::number::WcsToDouble(number.c_str());
}

std::wstring AFXGenericFormatter::Fixed(double value) const {
  return Printf("%.*f", static_cast<int>(mDecimalPlaces), value);
}

bool AFXGenericFormatter::getObjectValue(std::optional<AFXNumber>& object, const std::wstring& string,
                                         std::wstring* /*errorDescription*/) {
  // When Parse yields nothing, the object keeps its earlier value, which is still checked against
  // the limits below. With a maximum of 100, a parsed 250 becomes 100. The limits are compared
  // with the value after unit conversion, not with the number typed.
  if (std::optional<AFXNumber> parsed = Parse(string)) object = parsed;
  if (object) {
    const double value = AFXDoubleValue(*object);
    if (minimum() && value < AFXDoubleValue(*minimum())) {
      object = minimum();
    } else if (maximum() && value > AFXDoubleValue(*maximum())) {
      object = maximum();
    }
  }
  return true;
}

bool AFXGenericFormatter::isPartialStringValid(const std::wstring& partial, std::wstring* newEditingString,
                                               std::wstring* /*errorDescription*/) {
  // An empty text must pass, or the field could not be cleared while typing.
  if (partial.empty()) return true;
  const std::set<wchar_t>& allowed = AllowedSet(AllowedCharacters());
  std::wstring cleaned;
  for (wchar_t c : partial) {
    if (allowed.count(c)) cleaned += c;
  }
  if (newEditingString) *newEditingString = cleaned;
  // Characters are only ever left out, so an equal length means that nothing changed. "12a" with
  // digits allowed becomes "12", beeps and gives false.
  if (cleaned.size() == partial.size()) return true;
  ak::Beep();
  return false;
}

// Distance.

AFXDistanceFormatter::AFXDistanceFormatter() { mDecimalPlaces = 2; }

std::wstring AFXDistanceFormatter::stringForObjectValue(const AFXNumber& number) {
  const double v = AFXDoubleValue(number);
  const measurement::UnitConverter_t* converter = measurement::Units().DistanceConverter();
  // 0 stands for the major unit, 1 lets the converter choose by the size of the value, and 2
  // stands for the minor unit. Anything else gives an empty text, so the default branch below
  // handles 2 alone.
  if (mUnitSizePreference < 0 || mUnitSizePreference > 2) return {};
  if (!converter) return Fixed(v);
  switch (mUnitSizePreference) {
    case 0: {
      std::wstring text = converter->ToMajorString(v, true, mDecimalPlaces);
      if (mPrintUnits) text += L" " + converter->MajorSuffix();
      return text;
    }
    case 1:
      // Remembered for editing and Parse, which have no other way to know the unit on display. The
      // value must therefore be shown before it is edited.
      mIsMajor = converter->IsMajor(v);
      if (mPrintUnits) return converter->AsString(v, true, mDecimalPlaces);
      return mIsMajor ? converter->ToMajorString(v, true, mDecimalPlaces)
                      : converter->ToMinorString(v, true, mDecimalPlaces);
    default: {
      std::wstring text = converter->ToMinorString(v, true, mDecimalPlaces);
      if (mPrintUnits) text += L" " + converter->MinorSuffix();
      return text;
    }
  }
}

std::wstring AFXDistanceFormatter::editingStringForObjectValue(const AFXNumber& number) {
  const double v = AFXDoubleValue(number);
  const measurement::UnitConverter_t* converter = measurement::Units().DistanceConverter();
  if (mUnitSizePreference < 0 || mUnitSizePreference > 2) return {};
  if (!converter) return Fixed(v);
  // The same choice as in Parse, so the number offered for editing is read back in the unit it was
  // written in.
  const bool major = mUnitSizePreference == 0 || (mUnitSizePreference == 1 && mIsMajor);
  return major ? converter->ToMajorString(v, true, mDecimalPlaces) : converter->ToMinorString(v, true, mDecimalPlaces);
}

std::optional<AFXNumber> AFXDistanceFormatter::Parse(const std::wstring& string) {
  // Yields nothing, so getObjectValue leaves the old value in place.
  if (mUnitSizePreference < 0 || mUnitSizePreference > 2) return std::nullopt;
  const double x = LeadingNumber(string);
  const measurement::UnitConverter_t* converter = measurement::Units().DistanceConverter();
  if (!converter) return x;
  const bool major = mUnitSizePreference == 0 || (mUnitSizePreference == 1 && mIsMajor);
  return major ? converter->MajorToValue(x) : converter->MinorToValue(x);
}

// Speed.

AFXSpeedFormatter::AFXSpeedFormatter() { mDecimalPlaces = 1; }

std::wstring AFXSpeedFormatter::stringForObjectValue(const AFXNumber& number) {
  const double v = AFXDoubleValue(number);
  const measurement::UnitConverter_t* converter = measurement::Units().SpeedConverter();
  if (!converter) return Fixed(v);
  if (mPrintUnits) return converter->AsString(v, true, mDecimalPlaces);
  return converter->ToMajorString(v, true);
}

std::wstring AFXSpeedFormatter::editingStringForObjectValue(const AFXNumber& number) {
  const double v = AFXDoubleValue(number);
  const measurement::UnitConverter_t* converter = measurement::Units().SpeedConverter();
  if (!converter) return Fixed(v);
  // Always in the major unit, matching the MajorToValue in Parse.
  return converter->ToMajorString(v, true, mDecimalPlaces);
}

std::optional<AFXNumber> AFXSpeedFormatter::Parse(const std::wstring& string) {
  const double x = LeadingNumber(string);
  const measurement::UnitConverter_t* converter = measurement::Units().SpeedConverter();
  return converter ? converter->MajorToValue(x) : x;
}

// Elevation.

std::wstring AFXElevationFormatter::stringForObjectValue(const AFXNumber& number) {
  const double v = AFXDoubleValue(number);
  const measurement::UnitConverter_t* converter = measurement::Units().ElevationConverter();
  // Without a converter the elevation is shown as the plain formatter would show it, with no
  // decimals for a double.
  if (!converter) return AFXNumberFormatter::stringForObjectValue(number);
  return converter->AsString(v, true);
}

// Plain numbers.

AFXDistanceFormatterGeo::AFXDistanceFormatterGeo() {
  mDecimalPlaces = 2;
  mPrintUnits = false;
}

std::wstring AFXDistanceFormatterGeo::stringForObjectValue(const AFXNumber& number) {
  // No converter takes part here: the number shown is the number stored, with two decimals unless
  // mDecimalPlaces is changed.
  return Fixed(AFXDoubleValue(number));
}

std::wstring AFXDistanceFormatterGeo::editingStringForObjectValue(const AFXNumber& number) {
  return stringForObjectValue(number);
}

std::optional<AFXNumber> AFXDistanceFormatterGeo::Parse(const std::wstring& string) { return LeadingNumber(string); }

// Longitude.

AFXLongitudeFormatter::AFXLongitudeFormatter() {
  mDecimalPlaces = 4;
  mPrintUnits = false;
}

// The letters come from the text resources; showing, parsing and filtering all take them from here
// and so agree with each other.
std::wstring AFXLongitudeFormatter::EastLetter() {
  return base::string::Resource(L"geo", L"IDS_GEO_211", __FILE__, __LINE__);
}

std::wstring AFXLongitudeFormatter::WestLetter() {
  return base::string::Resource(L"geo", L"IDS_GEO_213", __FILE__, __LINE__);
}

std::wstring AFXLongitudeFormatter::stringForObjectValue(const AFXNumber& number) {
  const double v = AFXDoubleValue(number);
  // The letter takes the place of the sign: -122.25 becomes the west letter followed by 122.2500.
  // Zero counts as east.
  return (v >= 0 ? EastLetter() : WestLetter()) + Fixed(std::fabs(v));
}

std::wstring AFXLongitudeFormatter::editingStringForObjectValue(const AFXNumber& number) {
  return stringForObjectValue(number);
}

std::optional<AFXNumber> AFXLongitudeFormatter::Parse(const std::wstring& string) {
  // Also guards the string[0] below. Clearing the field therefore means longitude 0, not the old
  // value.
  if (string.empty()) return 0.0;
  // Text starting with a digit or a minus is taken as signed degrees without a letter.
  if (glo::IsNumeric(string[0]) || string[0] == L'-') return LeadingNumber(string);
  const double n = LeadingNumber(string.substr(1));
  // The typed letter is raised to upper case, so either case works as long as the resource letter
  // is a single upper-case character.
  const std::wstring letter = Upper(string[0]);
  if (letter == EastLetter()) return n;
  if (letter == WestLetter()) return -n;
  // An unknown first character keeps the value the field had before.
  return std::nullopt;
}

std::wstring AFXLongitudeFormatter::AllowedCharacters() const {
  // Put together at the first call and kept until the program ends. The lower-case letters are
  // included because Parse accepts them.
  static const std::wstring allowed = [] {
    const std::wstring east = EastLetter();
    const std::wstring west = WestLetter();
    return L"0123456789.-" + east + Lower(east) + west + Lower(west);
  }();
  return allowed;
}

// Integer.

AFXIntegerFormatter::AFXIntegerFormatter() { mPrintUnits = false; }

std::wstring AFXIntegerFormatter::stringForObjectValue(const AFXNumber& number) {
  char buffer[64];
  // mDigits is the least width, filled with zeros: with 3, 7 becomes "007" and -7 becomes "-07",
  // while 1234 is not cut.
  std::snprintf(buffer, sizeof buffer, "%0*lld", static_cast<int>(mDigits),
                static_cast<long long>(AFXIntegerValue(number)));
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::wstring AFXIntegerFormatter::editingStringForObjectValue(const AFXNumber& number) {
  return stringForObjectValue(number);
}

// Yields an int64, not a double. "12.9" becomes 12, and a number too large becomes the int64 limit
// before the formatter's own limits apply.
std::optional<AFXNumber> AFXIntegerFormatter::Parse(const std::wstring& string) { return LeadingInteger(string); }
