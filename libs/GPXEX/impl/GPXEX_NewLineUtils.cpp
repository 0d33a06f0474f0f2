/*
 * Both conversions are identities, returning the text they receive.
 */
#include "impl/GPXEX_NewLineUtils.h"

namespace gpxex {

// Returning the by-value parameter moves it, without a second copy.
std::wstring ToHostNewLineFormat(std::wstring text) { return text; }

std::wstring ToStandardNewLineFormat(std::wstring text) { return text; }

}  // namespace gpxex
