// Whole numbers from wide text, as the older libraries parse fields of dates and tags:
// leading white space skipped, decimal, or hexadecimal after "0x" or "0X"; characters after
// the number are ignored. A text that yields no number, or a value outside the target
// type, throws glo::BadNumberFormat_t with the text and the caller's source position.
#pragma once

#include <cstdint>
#include <string>

namespace glo {

// Defined for the integer types (signed and unsigned, 8 to 64 bits).
template <typename T>
T StringToNum(std::wstring const& text, const char* file, uint16_t line);

}  // namespace glo
