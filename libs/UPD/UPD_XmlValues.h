// The restricted text values shared by the two update schemas: part numbers, build types,
// transfer types and non-empty texts. A value made in code is checked against its rule
// (base::except::OutOfRange_t with an empty message); a value read from a document is
// taken as it stands, since the validating parse has already held it to the rule.
#pragma once

#include <string>

#include "XML_SchemaBuiltIn.h"
#include "XML_TypeConverters.h"

namespace upd {

// Three, five and two upper-case letters or digits joined by hyphens.
struct PartNumberConverter_t : xml::stringConverter_t {
  static void CheckData(Data_t& data);
};
// "Release", "Beta", "Alpha" or "Internal".
struct BuildTypeConverter_t : xml::stringConverter_t {
  static void CheckData(Data_t& data);
};
// "Serial", "USB" or "Card".
struct TransferTypeConverter_t : xml::stringConverter_t {
  static void CheckData(Data_t& data);
};
// At least one character.
struct NonEmptyStringConverter_t : xml::stringConverter_t {
  static void CheckData(Data_t& data);
};

// A checked text value. Every way of making one from text in code checks it, the narrow
// character pointer form included.
template <class Converter>
class CheckedText_t : public xml::SchemaBuiltIn_t<Converter> {
 public:
  using Base_t = xml::SchemaBuiltIn_t<Converter>;
  using Base_t::Base_t;
  CheckedText_t(const std::wstring& text) : Base_t(text) {}                // NOLINT: a value converts
  CheckedText_t(const wchar_t* text) : Base_t(std::wstring(text ? text : L"")) {}  // NOLINT
};

}  // namespace upd
