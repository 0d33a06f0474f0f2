#include "GFI_Database.h"

namespace gfi {

Database_t::Database_t(gdb::Database_t& database) : mDatabase(database) {}

}  // namespace gfi
