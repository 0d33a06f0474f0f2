/*
 * Composes the full message texts for the record type and version exceptions. Each constructor
 * passes its values through a local helper and hands the finished string to the base class, so the
 * text is fixed when the exception is built.
 */
#include "DOC_Exception.h"

#include <cstdio>

#include "DOC_Info.h"

namespace doc {

namespace {

std::wstring RecordTypeMessage(char received, char expected, std::wstring const& message) {
  std::wstring text = L"Encountered an invalid record type. \nEncountered Type: ";
  unsigned char byte = static_cast<unsigned char>(received);
  // The unsigned copy keeps bytes from 0x80 up out of this range even where char is signed. Space
  // to '~' are shown as characters; a tab, for instance, is shown as 9.
  if (byte >= 0x20 && byte < 0x7F) {
    text += static_cast<wchar_t>(byte);
  } else {
    // The byte as a signed 8-bit value widened to 32 bits: 0x80 shows as ffffff80.
    char hex[16];
    // At most eight digits and a NUL are written, which fits the 16 characters.
    std::snprintf(hex, sizeof hex, "%x",
                  static_cast<unsigned int>(static_cast<int32_t>(static_cast<signed char>(received))));
    text += L"Control Character hex value = ";
    text.append(hex, hex + std::char_traits<char>::length(hex));
  }
  text += L"\nExpected Type: ";
  text += static_cast<wchar_t>(static_cast<unsigned char>(expected));
  text += L"\n";
  text += message;
  return text;
}

std::wstring VersionMessage(unsigned short received, unsigned short expected, std::wstring const& message) {
  return L"Encountered an incompatible version.\nReceived Version: " + Version_t(received).String() +
         L"\nExpected Version: " + Version_t(expected).String() + L"\n" + message;
}

}  // namespace

InvalidRecordTypeException_t::InvalidRecordTypeException_t(const char* file, uint16_t line, char received,
                                                           char expected, std::wstring const& message)
    : glo::Exception_t(file, line, RecordTypeMessage(received, expected, message)) {}

InvalidVersionException_t::InvalidVersionException_t(const char* file, uint16_t line, unsigned short received,
                                                     unsigned short expected, std::wstring const& message)
    : glo::Exception_t(file, line, VersionMessage(received, expected, message)) {}

}  // namespace doc
