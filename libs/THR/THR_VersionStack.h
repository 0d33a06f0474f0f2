// A version on a cross-thread call stack: the four numbers as unsigned 16-bit values,
// the fourth pushed first and the first last.
#pragma once

#include "BASE_System.h"
#include "THR_Stack.h"

namespace base::system {

thr::Stack_t& operator<<(thr::Stack_t& stack, const Version_t& version);
thr::Stack_t& operator>>(thr::Stack_t& stack, Version_t& version);

}  // namespace base::system
