/*
 * Turns the text of XML Schema simple types into C++ values and back. Numbers pass through
 * ReadNumber and WriteNumber or WriteFixed, which keep the global locale out of the document. A
 * plain number that cannot be read becomes 0, whereas the fields of dates and durations go through
 * GetNumber or GetDecimalNumber, which check the ok flag and throw. The date and duration readers
 * first cut the text at its separators and then read the pieces. The binary readers take
 * characters in groups of two or four.
 */
#include "XML_TypeConverters.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "BASE_Exception.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "XML_Exception.h"

namespace xml {

namespace xml_typeconverters {

// Standard formatted extraction in the classic locale: leading white space skipped,
// reading stops at the first character that cannot continue the number, no number
// leaves 0, an out-of-range number gives the limit of the type.
template <class T>
T ReadNumber(const std::wstring& text, bool* ok = nullptr) {
  std::wistringstream in(text);
  // A new stream starts with the global locale, whose digit grouping could change how "1,000" is
  // read.
  in.imbue(std::locale::classic());
  T value{};
  in >> value;
  // An out-of-range number sets the fail bit but leaves a limit in value, so it still counts as
  // read: "70000" as uint16_t gives 65535 and ok. "0" passes because the stream has not failed,
  // while "abc" fails and leaves 0, so ok is false.
  if (ok != nullptr) *ok = !in.fail() || value != T{};
  return value;
}

template <class T>
T ReadNumber(const XercesString_t& text) {
  return ReadNumber<T>(XercesToWide(text));
}

template <class T>
XercesString_t WriteNumber(const T& value) {
  std::wostringstream out;
  // With another locale 1000 might be written with a grouping character, at which ReadNumber would
  // stop.
  out.imbue(std::locale::classic());
  out << value;
  return WideToXerces(out.str());
}

// Rounds or pads to the digits asked for and uses no exponent: 90.5 with 3 digits gives "90.500".
XercesString_t WriteFixed(double value, int digits) {
  std::wostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(digits) << value;
  return WideToXerces(out.str());
}

// Does not return, so callers can use the positions they tested without a further check.
[[noreturn]] void BadText(const std::wstring& what, const XercesString_t& text) {
  BASE_THROW(Exception_t, L"Cannot read " + what + L" from '" + XercesToWide(text) + L"'");
}

}  // namespace xml_typeconverters

void stringConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data = XercesToWide(text);
}
XercesString_t stringConverter_t::DataToText(const Data_t& data) { return WideToXerces(data); }

void booleanConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  // The comparison is exact, without trimming or case folding: " true" and "TRUE" both read false.
  data = text == u"true" || text == u"1";
}
XercesString_t booleanConverter_t::DataToText(const Data_t& data) {
  return data ? u"true" : u"false";
}

void byteConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  // Reads 16 bits and keeps the low byte, so "200" is 0xC8 and becomes -56.
  data = static_cast<int8_t>(static_cast<uint8_t>(xml_typeconverters::ReadNumber<int16_t>(text) & 0xFF));
}
XercesString_t byteConverter_t::DataToText(const Data_t& data) {
  return xml_typeconverters::WriteNumber(static_cast<int16_t>(data));
}

void unsignedByteConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  // Here too the low byte is kept: "300" is 0x12C and gives 44.
  data = static_cast<uint8_t>(xml_typeconverters::ReadNumber<uint16_t>(text) & 0xFF);
}
XercesString_t unsignedByteConverter_t::DataToText(const Data_t& data) {
  return xml_typeconverters::WriteNumber(static_cast<uint16_t>(data));
}

void unsignedShortConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data = xml_typeconverters::ReadNumber<uint16_t>(text);
}
XercesString_t unsignedShortConverter_t::DataToText(const Data_t& data) { return xml_typeconverters::WriteNumber(data); }

void unsignedIntConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data = xml_typeconverters::ReadNumber<uint32_t>(text);
}
XercesString_t unsignedIntConverter_t::DataToText(const Data_t& data) { return xml_typeconverters::WriteNumber(data); }

void unsignedLongConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data = xml_typeconverters::ReadNumber<unsigned long long>(text);
}
XercesString_t unsignedLongConverter_t::DataToText(const Data_t& data) {
  return xml_typeconverters::WriteNumber(static_cast<unsigned long long>(data));
}

void positiveIntegerConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  // Zero is not refused here, and text without a number gives 0 as well; the test for it sits in
  // CheckData.
  data = xml_typeconverters::ReadNumber<uint32_t>(text);
}
XercesString_t positiveIntegerConverter_t::DataToText(const Data_t& data) {
  return xml_typeconverters::WriteNumber(data);
}
void positiveIntegerConverter_t::CheckData(Data_t& data) {
  if (data == 0) BASE_THROW(base::except::OutOfRange_t, std::wstring());
}

void floatConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data = xml_typeconverters::ReadNumber<float>(text);
}
XercesString_t floatConverter_t::DataToText(const Data_t& data) { return xml_typeconverters::WriteFixed(data, 7); }

void decimalConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data = xml_typeconverters::ReadNumber<double>(text);
}
XercesString_t decimalConverter_t::DataToText(const Data_t& data) { return xml_typeconverters::WriteFixed(data, 7); }

// ---- dateTime -------------------------------------------------------------------------

uint16_t dateTimeConverter_t::GetNumber(const std::wstring& field) {
  bool ok = false;
  const uint16_t value = xml_typeconverters::ReadNumber<uint16_t>(field, &ok);
  if (!ok) BASE_THROW(Exception_t, L"Cannot read a number from '" + field + L"'");
  return value;
}

void dateTimeConverter_t::TextToData(const XercesString_t& xtext, Data_t& data) {
  const std::wstring text = XercesToWide(xtext);
  const auto npos = std::wstring::npos;
  const size_t dash1 = text.find(L'-');
  // Once a separator is missing, npos is handed down the chain, so the single test of colon2
  // proves that all five were found, in this order.
  const size_t dash2 = dash1 == npos ? npos : text.find(L'-', dash1 + 1);
  const size_t t = dash2 == npos ? npos : text.find(L'T', dash2 + 1);
  const size_t colon1 = t == npos ? npos : text.find(L':', t + 1);
  const size_t colon2 = colon1 == npos ? npos : text.find(L':', colon1 + 1);
  if (colon2 == npos) xml_typeconverters::BadText(L"a date and time", xtext);

  const uint16_t year = GetNumber(text.substr(0, dash1));
  const uint16_t month = GetNumber(text.substr(dash1 + 1, dash2 - dash1 - 1));
  const uint16_t day = GetNumber(text.substr(dash2 + 1, t - dash2 - 1));
  const uint16_t hour = GetNumber(text.substr(t + 1, colon1 - t - 1));
  const uint16_t minute = GetNumber(text.substr(colon1 + 1, colon2 - colon1 - 1));
  // The search starts after the second colon so that the dashes of the date are not taken for an
  // offset sign. Without a zone mark the seconds field runs to the end of the text.
  const size_t zone = text.find_first_of(L"Z+-", colon2 + 1);
  const uint16_t second =
      GetNumber(text.substr(colon2 + 1, zone == npos ? npos : zone - colon2 - 1));

  // Stays 0 for "Z" and for text without a zone, so both are treated alike.
  long offset = 0;
  if (zone != npos && (text[zone] == L'+' || text[zone] == L'-')) {
    const size_t colon3 = text.find(L':', zone + 1);
    const uint16_t hours =
        GetNumber(text.substr(zone + 1, colon3 == npos ? npos : colon3 - zone - 1));
    // An offset without a colon, such as "+02", counts as whole hours.
    const uint16_t minutes = colon3 == npos ? 0 : GetNumber(text.substr(colon3 + 1));
    offset = (static_cast<long>(hours) * 60 + minutes) * 60;
    if (text[zone] == L'-') offset = -offset;
  }

  // A value refused as out of range becomes a default Time_t. The fields are read before this
  // block, so an unreadable one still reaches the caller as Exception_t.
  try {
    glo::Time_t time(year, month, day, hour, minute, second);
    // "10:20:30+02:00" has an offset of 7200 seconds, and subtracting it gives 08:20:30. A minus
    // sign makes the offset negative, which moves the time forward.
    time -= glo::TimeSpan_t(static_cast<double>(offset));
    data = time;
  } catch (const base::except::OutOfRange_t&) {
    data = glo::Time_t();
  }
}

XercesString_t dateTimeConverter_t::DataToText(const Data_t& data) {
  return WideToXerces(data.StrUtc());
}

// ---- duration -------------------------------------------------------------------------

uint16_t durationConverter_t::GetNumber(const std::wstring& field) {
  return dateTimeConverter_t::GetNumber(field);
}

double durationConverter_t::GetDecimalNumber(const std::wstring& field) {
  bool ok = false;
  const double value = xml_typeconverters::ReadNumber<double>(field, &ok);
  if (!ok) BASE_THROW(Exception_t, L"Cannot read a number from '" + field + L"'");
  return value;
}

void durationConverter_t::TextToData(const XercesString_t& xtext, Data_t& data) {
  const std::wstring text = XercesToWide(xtext);
  const size_t p = text.find(L'P');
  if (p == std::wstring::npos) xml_typeconverters::BadText(L"a duration", xtext);
  // Only a minus directly before the P negates; the test of p keeps the index inside the text.
  const bool negative = p > 0 && text[p - 1] == L'-';

  long days = 0, hours = 0, minutes = 0;
  double seconds = 0;
  bool timePart = false;
  size_t start = p + 1;
  // start marks where the current number begins and moves past each designator. "P1DT2H30M" yields
  // "1" for D and, after the T, "2" for H and "30" for M.
  for (size_t i = p + 1; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'T') {
      timePart = true;
      start = i + 1;
      continue;
    }
    if (c != L'Y' && c != L'M' && c != L'D' && c != L'H' && c != L'S') continue;
    const std::wstring number = text.substr(start, i - start);
    start = i + 1;
    // M means months before the T and minutes after it: "P2M" leaves the span at zero, "PT2M"
    // gives two minutes. Skipped components are not parsed, so bad digits in them do not throw.
    if (!timePart) {
      if (c == L'D') days = GetNumber(number);
      // Years and months are skipped and not counted.
    } else if (c == L'H') {
      hours = GetNumber(number);
    } else if (c == L'M') {
      minutes = GetNumber(number);
    } else if (c == L'S') {
      seconds = GetDecimalNumber(number);
    }
  }
  const glo::TimeSpan_t span(days, hours, minutes, seconds);
  data = negative ? -span : span;
}

XercesString_t durationConverter_t::DataToText(const Data_t& data) {
  const double seconds = data.Seconds();
  // The sign goes before the P, where TextToData looks for it, and the magnitude follows: -90.5
  // seconds gives "-PT90.500S".
  XercesString_t text = seconds < 0 ? u"-PT" : u"PT";
  text += xml_typeconverters::WriteFixed(seconds < 0 ? -seconds : seconds, 3);
  text += u"S";
  return text;
}

// ---- hexBinary ------------------------------------------------------------------------

void hexBinaryConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data.clear();
  // An odd length leaves a last slice of one digit: "abc" gives the bytes 0xAB and 0x0C.
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::wstring slice = XercesToWide(text.substr(i, 2));
    uint16_t value = 0;
    // Without this test extraction would skip a leading blank or accept a sign. Such a pair gives
    // a 0 byte instead, so the number of bytes depends on the text length alone.
    if (!slice.empty() && std::iswxdigit(static_cast<wint_t>(slice[0]))) {
      std::wistringstream in(slice);
      in.imbue(std::locale::classic());
      in >> std::hex >> value;
    }
    data.push_back(static_cast<unsigned char>(value & 0xFF));
  }
}

XercesString_t hexBinaryConverter_t::DataToText(const Data_t& data) {
  static const char16_t digits[] = u"0123456789abcdef";
  XercesString_t text;
  text.reserve(data.size() * 2);
  for (unsigned char byte : data) {
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

// ---- base64Binary ---------------------------------------------------------------------

void base64BinaryConverter_t::TextToData(const XercesString_t& text, Data_t& data) {
  data.clear();
  // Each character shifts in six bits, and a group of four fills 24, which are taken out from the
  // top byte down. "TWE=" carries 19, 22, 4 and a pad, which makes 0x4D6100; one pad means two
  // bytes, 0x4D and 0x61.
  uint32_t bits = 0;
  int count = 0;  // significant characters in the current group
  int pads = 0;
  for (const char16_t c : text) {
    int value = -1;
    if (c >= u'A' && c <= u'Z') {
      value = c - u'A';
    } else if (c >= u'a' && c <= u'z') {
      value = c - u'a' + 26;
    } else if (c >= u'0' && c <= u'9') {
      value = c - u'0' + 52;
    } else if (c == u'+') {
      value = 62;
    } else if (c == u'/') {
      value = 63;
    } else if (c == u'=') {
      value = 0;
    } else if (c < 0x80 && glo::IsWhitespace(static_cast<char>(c), win::AsciiEncoding())) {
      // White space does not count towards a group, so line breaks may fall anywhere. The 0x80
      // test must precede the cast: 0x2020 cut to a char would be 0x20 and pass for a blank.
      continue;
    } else {
      BASE_THROW(Exception_t, std::wstring());
    }
    if (c == u'=') ++pads;
    // After a pad, the rest of the group adds no bits.
    bits = (bits << 6) | static_cast<uint32_t>(pads > 0 ? 0 : value);
    if (++count == 4) {
      const int bytes = pads == 0 ? 3 : pads == 1 ? 2 : pads == 2 ? 1 : 0;
      for (int i = 0; i < bytes; ++i) {
        data.push_back(static_cast<unsigned char>((bits >> (16 - 8 * i)) & 0xFF));
      }
      // Clearing the pads lets more groups follow a padded one: "TQ==TQ==" gives two bytes.
      bits = 0;
      count = 0;
      pads = 0;
    }
  }
  // Characters are left over, as in "TWE". The data already holds the bytes of the complete
  // groups, so it is not necessarily empty after the throw.
  if (count != 0) BASE_THROW(Exception_t, std::wstring());
}

XercesString_t base64BinaryConverter_t::DataToText(const Data_t& data) {
  static const char16_t alphabet[] =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  XercesString_t text;
  size_t i = 0;
  int groups = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const uint32_t bits = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    text += alphabet[(bits >> 18) & 0x3F];
    text += alphabet[(bits >> 12) & 0x3F];
    text += alphabet[(bits >> 6) & 0x3F];
    text += alphabet[bits & 0x3F];
    // 19 groups make a line of 76 characters. The break is added even when no data follows, so 57
    // bytes give 76 characters and a line break.
    if (++groups == 19) {
      text += u"\r\n";
      groups = 0;
    }
  }
  const size_t rest = data.size() - i;
  if (rest == 1) {
    // The absent bytes count as zero bits: 0x4D alone gives the values 19 and 16, written "TQ==".
    const uint32_t bits = uint32_t(data[i]) << 16;
    text += alphabet[(bits >> 18) & 0x3F];
    text += alphabet[(bits >> 12) & 0x3F];
    text += u"==";
  } else if (rest == 2) {
    const uint32_t bits = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
    text += alphabet[(bits >> 18) & 0x3F];
    text += alphabet[(bits >> 12) & 0x3F];
    text += alphabet[(bits >> 6) & 0x3F];
    text += u"=";
  }
  return text;
}

}  // namespace xml
