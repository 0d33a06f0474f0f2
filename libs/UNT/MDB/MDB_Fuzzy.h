// Byte-string helpers for approximate name matching: a bounded edit distance, an
// approximate substring search over bit masks, splitting a query into words, trimming
// blanks and stripping the blanks and punctuation that name comparisons ignore. They know
// nothing of sort tables (the collation is MDB_Collation.h).
#pragma once

#include <cstdint>

// The Levenshtein distance of a and b (each optionally stripped first, which needs it to be
// shorter than 160 bytes; a longer one is cut to 159) when it is at most the limit, else
// some value above the limit. Lengths count up to 255 bytes; the rest of a longer string is
// not compared. 0, or 1 when memory runs out (no distance stored).
unsigned mdb_fzy_get_edit_distance(char const* a, uint8_t strip_a, char const* b, uint8_t strip_b, uint8_t limit,
                                   uint8_t* distance);

// Removes every blank, hyphen, full stop, apostrophe, double quote, parenthesis, number sign
// and ampersand from s, in place. Always 0.
unsigned mdb_fzy_strip_whitespace(char* s);

// Where in text an occurrence of pattern with at most k errors ends up starting (bit-parallel
// search over k + 1 state words), or none; errors receives the fewest errors of that match.
// An empty pattern gives text itself; a pattern longer than 32 bytes, which the masks cannot
// hold, finds nothing.
char const* mdb_fzy_grep(char const* text, char const* pattern, uint32_t k, uint32_t* errors);

// Splits s in place at blanks, commas and semicolons. tokens receives an array of the words'
// starts (room for the separator runs plus one), buffer the same block, which the caller
// frees with free(); count the number of words. 1 when an argument is missing or memory runs
// out (tokens and buffer are then empty).
unsigned mdb_fzy_tokenize_string(char* s, char*** tokens, void** buffer, uint32_t* count);

// Removes leading and trailing blanks in place and stores the length. 1 without a length.
unsigned mdb_fzy_trim_string(char* s, uint32_t* length);
