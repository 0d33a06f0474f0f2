// A hex dump of a byte range for error texts: the contents of a broken argument stack, a
// map record that could not be read.
#pragma once

#include <iosfwd>

namespace glo {

// Writes the bytes [begin, end) in lines of 16. A line is the offset of its first byte in
// (at least) four lower-case hexadecimal digits and ": ", each byte as two lower-case hexadecimal
// digits and a blank, then two blanks, the text column and a line feed; a last, shorter
// line is first padded with three blanks per missing byte. The text column shows the line's
// bytes as characters, a byte that is not printable in ASCII (IsPrintable) as ".", when
// `withText` is true, and is empty otherwise. With the text column, a range whose length is
// a multiple of 16 (none included) ends with one more line of two blanks and a line feed.
void HexValueDump(const unsigned char* begin, const unsigned char* end, std::wostream& out, bool withText);

}  // namespace glo
