// The call stack of the calling thread as text, one frame a line.
#pragma once

#include <string>

namespace base::thread {

std::wstring StackTrace();

}  // namespace base::thread
