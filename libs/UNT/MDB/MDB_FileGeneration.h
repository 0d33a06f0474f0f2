// The host port's open-and-close count (mdb_file_generation) where the host keeps it, for a
// reader that compares it on every call: one load instead of a call into the host's
// library, around which the caller would keep its arguments in saved registers. The word
// lives as long as the process.
#pragma once

#include <atomic>
#include <cstdint>

std::atomic<uint32_t> const* mdb_file_generation_word();
