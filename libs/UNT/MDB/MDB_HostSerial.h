// The identity of a host handle for what the engine keeps across openings of a tile: a
// number given once when the handle is made and never again in this process, so that two
// handles never answer the same number even when one is made where another was freed.
#pragma once

#include <cstdint>

struct MDB_user_hndl_type_struct;

// A new number, never given before in this process (never 0).
uint64_t mdb_new_host_serial();
// The handle's number; 0 for no handle.
uint64_t mdb_host_serial(MDB_user_hndl_type_struct const* host);
