// The host port's open-and-close count (mdb_file_generation) itself, for a reader that
// compares it on every call: one load instead of a call into the host's library, around
// which the caller would keep its arguments in saved registers. Constant-initialised, so
// that it can be read at any time, static initialisation included.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> mdb_file_generation_count;
