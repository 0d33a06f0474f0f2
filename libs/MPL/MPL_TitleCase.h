// Title case for names made from words, as the map's upper-case labels and the program's
// name lists want them: a word is a run of letters, digits and apostrophes; leading
// one-character words stay as written; after that every word is treated: a trivial word
// other than the text's first is lowered, an acronym of the list is kept, a leading "MC"
// becomes "Mc" before the capitalized rest, a word that starts with a letter is
// capitalized and one that starts with a digit is lowered. Letters and case mappings are
// ICU's (through glo), the same for every encoding.
#pragma once

#include <cstddef>
#include <string>

namespace mpl {

// Rewrites the text in place; the encoding is not used.
void TitleCase(std::wstring& text, unsigned int const& encoding);
// An 8-bit text in Windows Latin-1 (code page 1252) or UTF-8: decoded, title-cased and
// encoded again into its own bytes (never more than it had; a shorter result is padded
// with zero bytes). Texts in other encodings, and texts that do not decode, stay as they are.
void TitleCase(char* text, unsigned int const& encoding);
void TitleCase(char* text, unsigned int const& encoding, unsigned int size);
// TitleCase(text, encoding) of Latin-1 or UTF-8 for a caller that knows the text: n ASCII bytes
// (no zero among them). readable: the bytes of its buffer that may be read (at least n + 1);
// only the text's own bytes are written.
void TitleCaseAscii(char* text, std::size_t n, std::size_t readable);
// A zero-terminated wide text in place.
void TitleCase(wchar_t* text, unsigned int const& encoding);
// Builds the word lists ahead of their first use.
void InitializeStringTables();

}  // namespace mpl
