// Title case for names made from words: every word of letters, digits and apostrophes
// starts with a capital, short trivial words after the first stay lower case, words
// written in capitals (acronyms) are kept, and a leading "MC" is written "Mc".
#pragma once

#include <string>

namespace mpl {

// Rewrites a non-empty text in place; an empty text is left unchanged. The encoding names
// the system encoding the text came from; wide texts are handled alike in every encoding.
void TitleCase(std::wstring& text, unsigned int const& encoding);

}  // namespace mpl
