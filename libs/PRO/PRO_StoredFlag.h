// Flags of the profiles' settings whose stored byte is neither 0 nor 1: a typed settings
// value reads any other byte as true, so the byte itself is looked at.
#pragma once

#include "WIN_RegValue.h"

namespace pro {

// Stores `repaired` when the flag's stored byte is neither 0 nor 1; true when it did.
bool RepairStoredFlag(win::RegValue_t<bool>& flag, bool repaired);

}  // namespace pro
