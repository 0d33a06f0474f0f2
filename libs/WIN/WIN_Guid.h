// New globally unique identifiers as text.
#pragma once

#include <string>

namespace win {

// A new random UUID as 36 ASCII characters: upper-case hexadecimal digits in groups
// of 8, 4, 4, 4 and 12 separated by "-".
std::string CreateGUID();

}  // namespace win
