// Ordering of wide texts for lists the user reads.
#pragma once

#include <string>

namespace base::string {

// Negative, zero or positive as a sorts before, with or after b under the user's locale
// when case is ignored (letters and accents still count), as NoCaseEqual compares.
int NoCaseCompare(const std::wstring& a, const std::wstring& b);

}  // namespace base::string
