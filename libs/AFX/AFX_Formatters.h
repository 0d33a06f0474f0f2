// Text formatters that text fields and table cells attach to show, edit, check and read
// back numbers: distances, speeds and elevations in the user's units (values held in the
// quantity's base unit and converted through measurement::Units()), plain numbers,
// longitudes with a hemisphere letter and zero-padded integers. Main thread only.
//
// Parsing never fails: text without a number reads as 0, and the result is clipped to the
// formatter's minimum and maximum. Partly typed text with characters a field does not take
// is cleaned, with a beep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "GUI_TextAttributes.h"

namespace measurement {
class UnitConverter_t;
}

// A number as the platform's number objects hold it: an integer or a real.
using AFXNumber = std::variant<int64_t, double>;
double AFXDoubleValue(const AFXNumber& number);
// A real is truncated toward zero.
int64_t AFXIntegerValue(const AFXNumber& number);

struct AFXAttributedString {
  std::wstring string;
  gui::TextAttributes_t attributes;
};

// The platform's plain number formatter, which the kit's formatters build on: a number
// without decimals, read back from text that is one number.
class AFXNumberFormatter {
 public:
  virtual ~AFXNumberFormatter() = default;

  const std::optional<AFXNumber>& minimum() const { return mMinimum; }
  void setMinimum(std::optional<AFXNumber> minimum) { mMinimum = minimum; }
  const std::optional<AFXNumber>& maximum() const { return mMaximum; }
  void setMaximum(std::optional<AFXNumber> maximum) { mMaximum = maximum; }

  // The display text.
  virtual std::wstring stringForObjectValue(const AFXNumber& value);
  // The text put into the field for editing.
  virtual std::wstring editingStringForObjectValue(const AFXNumber& value);
  // Reads the text into `object`; false (with a description) when it is no number or lies
  // outside the limits.
  virtual bool getObjectValue(std::optional<AFXNumber>& object, const std::wstring& string,
                              std::wstring* errorDescription);
  // Accepts every partly typed text.
  virtual bool isPartialStringValid(const std::wstring& partial, std::wstring* newEditingString,
                                    std::wstring* errorDescription);
  AFXAttributedString attributedStringForObjectValue(const AFXNumber& value, const gui::TextAttributes_t& attributes);

 private:
  std::optional<AFXNumber> mMinimum;
  std::optional<AFXNumber> mMaximum;
};

class AFXGenericFormatter : public AFXNumberFormatter {
 public:
  unsigned decimalPlaces() const { return mDecimalPlaces; }
  void setDecimalPlaces(unsigned places) { mDecimalPlaces = places; }
  bool printUnits() const { return mPrintUnits; }
  void setPrintUnits(bool print) { mPrintUnits = print; }

  // Parses with Parse, clips to the limits and reports success.
  bool getObjectValue(std::optional<AFXNumber>& object, const std::wstring& string,
                      std::wstring* errorDescription) override;
  // Removes the characters the field does not take and beeps; the cleaned text comes
  // back in `newEditingString` and the typed one is rejected.
  bool isPartialStringValid(const std::wstring& partial, std::wstring* newEditingString,
                            std::wstring* errorDescription) override;

  // The leading decimal number of the text (leading spaces skipped; 0 when none).
  static double LeadingNumber(const std::wstring& text);

 protected:
  // The value the text stands for; nothing when it stands for none.
  virtual std::optional<AFXNumber> Parse(const std::wstring& string) = 0;
  // The characters typed text may hold.
  virtual std::wstring AllowedCharacters() const = 0;
  // The number written with the formatter's decimal places.
  std::wstring Fixed(double value) const;

  unsigned mDecimalPlaces = 0;
  bool mPrintUnits = true;
};

class AFXDistanceFormatter : public AFXGenericFormatter {
 public:
  AFXDistanceFormatter();
  int unitSizePreference() const { return mUnitSizePreference; }
  // 0 always the major unit, 1 by the value, 2 always the minor unit.
  void setUnitSizePreference(int preference) { mUnitSizePreference = preference; }
  // The unit of the last display text in the automatic mode.
  bool isMajor() const { return mIsMajor; }

  std::wstring stringForObjectValue(const AFXNumber& value) override;
  std::wstring editingStringForObjectValue(const AFXNumber& value) override;

 protected:
  std::optional<AFXNumber> Parse(const std::wstring& string) override;
  std::wstring AllowedCharacters() const override { return L"0123456789."; }

 private:
  int mUnitSizePreference = 1;
  bool mIsMajor = false;
};

class AFXSpeedFormatter : public AFXGenericFormatter {
 public:
  AFXSpeedFormatter();
  std::wstring stringForObjectValue(const AFXNumber& value) override;
  std::wstring editingStringForObjectValue(const AFXNumber& value) override;

 protected:
  std::optional<AFXNumber> Parse(const std::wstring& string) override;
  std::wstring AllowedCharacters() const override { return L"0123456789."; }
};

// Shows the value with its unit; editing and reading back are the plain formatter's.
class AFXElevationFormatter : public AFXNumberFormatter {
 public:
  std::wstring stringForObjectValue(const AFXNumber& value) override;

  unsigned decimalPlaces() const { return mDecimalPlaces; }
  void setDecimalPlaces(unsigned places) { mDecimalPlaces = places; }
  bool printUnits() const { return mPrintUnits; }
  void setPrintUnits(bool print) { mPrintUnits = print; }

 private:
  unsigned mDecimalPlaces = 0;  // not read
  bool mPrintUnits = true;      // not read: the unit is always shown
};

// A plain number without unit conversion.
class AFXDistanceFormatterGeo : public AFXGenericFormatter {
 public:
  AFXDistanceFormatterGeo();
  std::wstring stringForObjectValue(const AFXNumber& value) override;
  std::wstring editingStringForObjectValue(const AFXNumber& value) override;

 protected:
  std::optional<AFXNumber> Parse(const std::wstring& string) override;
  std::wstring AllowedCharacters() const override { return L"0123456789.-"; }
};

// A longitude: the east or west letter followed by the absolute value.
class AFXLongitudeFormatter : public AFXGenericFormatter {
 public:
  AFXLongitudeFormatter();
  std::wstring stringForObjectValue(const AFXNumber& value) override;
  std::wstring editingStringForObjectValue(const AFXNumber& value) override;

  // The hemisphere letters (string table "geo").
  static std::wstring EastLetter();
  static std::wstring WestLetter();

 protected:
  std::optional<AFXNumber> Parse(const std::wstring& string) override;
  std::wstring AllowedCharacters() const override;
};

// An integer zero-padded to a number of digits.
class AFXIntegerFormatter : public AFXGenericFormatter {
 public:
  AFXIntegerFormatter();
  unsigned digits() const { return mDigits; }
  void setDigits(unsigned digits) { mDigits = digits; }

  std::wstring stringForObjectValue(const AFXNumber& value) override;
  std::wstring editingStringForObjectValue(const AFXNumber& value) override;

 protected:
  std::optional<AFXNumber> Parse(const std::wstring& string) override;
  std::wstring AllowedCharacters() const override { return L"0123456789.-"; }

 private:
  unsigned mDigits = 2;
};
