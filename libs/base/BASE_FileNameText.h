// Wide text of names read from the file system, whose bytes need not be UTF-8 (a card
// written on a system that uses Latin-1): kept byte for byte on the way from the folder walk
// to the open call, and made readable where a person sees them.
#pragma once

#include <string>
#include <string_view>

namespace base::string {

// UTF-8 to wide text as FromUtf8 reads it, except that each byte that is no part of a
// well-formed sequence becomes a stand-in: the lone surrogate U+DC00 plus the byte (U+DC80
// to U+DCFF), which no well-formed text holds. ToUtf8 turns each stand-in back into its
// byte, so the path still names its file, and two such names stay two.
std::wstring FromUtf8Lossless(std::string_view text);
// The text as it is shown to a person: every stand-in of FromUtf8Lossless becomes U+FFFD.
std::wstring Readable(std::wstring_view text);

}  // namespace base::string
