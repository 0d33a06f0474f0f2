// The media layer's error domain and the codes of it that the programs look at: the
// catch-all failure of reading or writing a movie, which carries its cause as the error
// underneath, and running out of memory.
#pragma once

namespace av {

inline constexpr char cMediaErrorDomain[] = "com.talvex.av";

inline constexpr long cMediaErrorUnknown = -11800;
inline constexpr long cMediaErrorOutOfMemory = -11801;

}  // namespace av
