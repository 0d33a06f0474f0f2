// Text forms of the XML Schema built-in simple types. Each converter reads a value from
// the parser's text (TextToData) and writes a value as text (DataToText). The readers
// are lenient: apart from the cases noted they never reject text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLO_Time.h"
#include "XML_String.h"

namespace xml {

struct stringConverter_t {
  using Data_t = std::wstring;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

// "true" and "1" read true, every other text false.
struct booleanConverter_t {
  using Data_t = bool;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct byteConverter_t {
  using Data_t = int8_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct unsignedByteConverter_t {
  using Data_t = uint8_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct unsignedShortConverter_t {
  using Data_t = uint16_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct unsignedIntConverter_t {
  using Data_t = uint32_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct unsignedLongConverter_t {
  using Data_t = uint64_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct positiveIntegerConverter_t {
  using Data_t = uint32_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
  // Rejects 0 with base::except::OutOfRange_t; run when a value is set from data.
  static void CheckData(Data_t& data);
};

// Written in fixed notation with exactly 7 digits after the point.
struct floatConverter_t {
  using Data_t = float;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

struct decimalConverter_t {
  using Data_t = double;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

// YYYY-MM-DDThh:mm:ss with an optional fraction (dropped) and an optional "Z" or
// +hh:mm / -hh:mm offset; written as UTC text. A field that holds no number throws
// xml::Exception_t.
struct dateTimeConverter_t {
  using Data_t = glo::Time_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
  // The unsigned 16-bit decimal number at the start of the field (after white space);
  // xml::Exception_t when there is none.
  static uint16_t GetNumber(const std::wstring& field);
};

// The XML Schema duration form ("PT90.5S", "P1DT1H"); years and months are skipped.
// Written as "PT<seconds with 3 decimals>S". Text without "P" or with a component whose
// number cannot be read throws xml::Exception_t.
struct durationConverter_t {
  using Data_t = glo::TimeSpan_t;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
  static uint16_t GetNumber(const std::wstring& field);
  static double GetDecimalNumber(const std::wstring& field);
};

struct hexBinaryConverter_t {
  using Data_t = std::vector<unsigned char>;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

// Reading throws xml::Exception_t for a character outside the alphabet, the pad and
// white space, and for text that ends inside a group of four.
struct base64BinaryConverter_t {
  using Data_t = std::vector<unsigned char>;
  static void TextToData(const XercesString_t& text, Data_t& data);
  static XercesString_t DataToText(const Data_t& data);
};

}  // namespace xml
