#include "GDB_Key.h"

namespace gdb {

Key_t::~Key_t() = default;

}  // namespace gdb
