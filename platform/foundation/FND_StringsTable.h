// The reader of string tables: files of entries `"key" = "value";` with C and C++
// comments, backslash escapes (\n \t \r \" \\ \' \a \b \f \v, octal \ooo and the
// UTF-16 unit escapes \Uhhhh, two of which may form a surrogate pair), unquoted
// words as keys or values, and `"key";` as short for a value equal to the key.
// The file is UTF-8 (with or without a byte order mark) or UTF-16 with a byte order mark.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

using StringsTable_t = std::map<std::string, std::string>;

// The entries of the file content `bytes`, keys and values as UTF-8. Nothing when the
// text is malformed; then `errorLine`, when given, receives the 1-based line of the fault.
// A key given twice keeps its last value.
std::optional<StringsTable_t> ParseStringsTable(std::string_view bytes, unsigned* errorLine = nullptr);

}  // namespace fnd
