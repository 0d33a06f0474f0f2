// Line breaks of description texts between GPX files and the program. Both sides use the
// same line break here, so the texts pass unchanged in both directions: CR LF, a lone CR
// and a lone LF stay as they are.
#pragma once

#include <string>

namespace gpxex {

// A text read from a GPX file, as the program holds it.
std::wstring ToHostNewLineFormat(std::wstring text);
// A text of the program, as a GPX file holds it.
std::wstring ToStandardNewLineFormat(std::wstring text);

}  // namespace gpxex
