// The call stack of the calling thread as text, one frame a line.
#pragma once

#include <string>

namespace base::thread {

// The frames of the calling thread (at most 1024), one line each, every line ending with
// a line feed, linkage names demangled.
std::wstring StackTrace();

namespace detail {
// One frame line of the platform with its linkage name demangled (unchanged when there
// is none to demangle).
std::string DemangleStackLine(const std::string& line);
}  // namespace detail

}  // namespace base::thread
